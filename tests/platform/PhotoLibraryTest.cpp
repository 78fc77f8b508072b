// The photo library: a folder that receives copies of real movies under new names, only with the
// user's permission, asked for once.

#include "platform/services/PhotoLibrary.h"

#include "platform/services/Settings.h"
#include "ui/MainQueue.h"

#include "ClipMaker.h"
#include "ClipReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using velora::fixtures::ClipSpec;
using velora::fixtures::makeClip;
using velora::fixtures::ScratchDir;
using velora::platform::PhotoAuthorization;
using velora::platform::PhotoLibrary;
using velora::platform::PhotoLibraryError;
using velora::platform::Settings;
using Kind = PhotoLibraryError::Kind;

// A file that cannot be opened gives an empty array, which then fails the comparison with a real
// movie's bytes.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What one addVideo completion delivered, and whether it ran on the GUI thread. The default value,
// neither success nor error, stands for a completion that never came.
struct Added {
    bool success = false;
    QString savedPath;
    std::optional<PhotoLibraryError> error;
    bool onGuiThread = false;
    bool alreadySaved = false;
};

class PhotoLibraryTest : public ::testing::Test {
  protected:
    // The members exist before this body runs, so scratch_ can already give paths. The folder
    // setting keeps the saved copies inside the scratch folder.
    PhotoLibraryTest() {
        ClipSpec spec;
        spec.durationSeconds = 1.0;
        makeClip(scratch_.file("clip.mp4"), spec);
        QSettings raw(settingsFile(), QSettings::IniFormat);
        raw.setValue(QStringLiteral("photoLibrary/folder"), photos());
    }

    QString settingsFile() const { return QString::fromStdString(scratch_.file("Velora.conf")); }
    QString photos() const { return QString::fromStdString(scratch_.file("Videos/Velora")); }
    QString clip() const { return QString::fromStdString(scratch_.file("clip.mp4")); }
    // Hidden files are listed too, so a leftover under a dotted name would be counted. A folder
    // that does not exist gives an empty list.
    QStringList photosFiles() const { return QDir(photos()).entryList(QDir::Files | QDir::Hidden); }

    // An asker that keeps the question open until the test answers it.
    PhotoLibrary::Asker asker() {
        // The answer function is stored rather than called, so a test can look at the state while
        // the question is still open. The lambda holds this fixture's address, so the fixture must
        // outlive the library that uses it.
        return [this](QWidget*, std::function<void(bool)> answer) {
            ++questions_;
            pendingAnswer_ = std::move(answer);
        };
    }

    Added add(PhotoLibrary& library, const QString& path) {
        std::optional<Added> added;
        library.addVideo(
            path, [&](bool success, const QString& savedPath,
                      const std::optional<PhotoLibraryError>& error, bool alreadySaved) {
                added = Added{success, savedPath, error, velora::ui::isMainThread(), alreadySaved};
            });
        // qWaitFor keeps the event loop running, which lets completions queued for this thread
        // arrive. After 20 seconds the check fails and the caller gets the default value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return added.has_value(); }, 20000));
        return added.value_or(Added{});
    }

    // Must stay ahead of settings_, whose initialiser asks scratch_ for the settings file's path.
    ScratchDir scratch_;
    Settings settings_{settingsFile()};
    int questions_ = 0;
    std::function<void(bool)> pendingAnswer_;
};

TEST_F(PhotoLibraryTest, AMovieIsSavedOnceAsACompleteCopyAndStaysWhereItWas) {
    settings_.setPhotoLibraryAuthorization(PhotoAuthorization::Authorized);
    PhotoLibrary library(settings_, asker());
    const QByteArray original = readAll(clip());
    const QDateTime modified = QFileInfo(clip()).lastModified();
    // Another movie: the same picture, another sound.
    const QString other = QString::fromStdString(scratch_.file("other.mp4"));
    ClipSpec otherSpec;
    otherSpec.durationSeconds = 1.0;
    otherSpec.audioFrequencyHz = 660;
    makeClip(other.toStdString(), otherSpec);
    const QByteArray changed = readAll(other);
    // If both movies had the same bytes, the third add below would prove nothing about telling
    // movies apart.
    ASSERT_NE(changed, original);

    // The order matters: the second add can be recognised as a repeat only because the first copy
    // is already there.
    const Added first = add(library, clip());
    const Added second = add(library, clip());
    const Added third = add(library, other);

    for (const Added& added : {first, second, third}) {
        ASSERT_TRUE(added.success) << added.error->localizedDescription.toStdString();
        EXPECT_TRUE(added.onGuiThread) << "completions come back to the GUI thread";
        EXPECT_EQ(QFileInfo(added.savedPath).absolutePath(), photos());
        EXPECT_TRUE(QFileInfo(added.savedPath).fileName().startsWith(QStringLiteral("Velora ")));
        EXPECT_TRUE(added.savedPath.endsWith(QStringLiteral(".mp4")));
    }
    EXPECT_EQ(readAll(first.savedPath), original);
    EXPECT_FALSE(first.alreadySaved);
    // The same movie again: no second copy, the first one named.
    EXPECT_TRUE(second.alreadySaved);
    EXPECT_EQ(second.savedPath, first.savedPath);
    // A different movie is a new copy.
    EXPECT_FALSE(third.alreadySaved);
    EXPECT_NE(third.savedPath, first.savedPath);
    EXPECT_EQ(readAll(third.savedPath), changed);
    // Three adds leave two files, and as hidden files count, no partial copy stays behind.
    EXPECT_EQ(photosFiles().size(), 2) << photosFiles().join(' ').toStdString();
    EXPECT_EQ(readAll(clip()), original);
    EXPECT_EQ(QFileInfo(clip()).lastModified(), modified);
    EXPECT_EQ(questions_, 0) << "saving never asks; asking is requestAuthorization's";
}

TEST_F(PhotoLibraryTest, WithoutPermissionNothingIsSaved) {
    // A question not yet answered counts like a refusal: saving ends with AccessDenied and does
    // not put the question itself.
    for (const PhotoAuthorization status :
         {PhotoAuthorization::Denied, PhotoAuthorization::NotDetermined}) {
        settings_.setPhotoLibraryAuthorization(status);
        PhotoLibrary library(settings_, asker());
        const Added added = add(library, clip());
        EXPECT_FALSE(added.success);
        ASSERT_TRUE(added.error.has_value());
        EXPECT_EQ(added.error->kind, Kind::AccessDenied);
        EXPECT_TRUE(photosFiles().isEmpty());
        EXPECT_EQ(questions_, 0);
    }
}

TEST_F(PhotoLibraryTest, WhatIsNotAMovieOrCannotBeWrittenIsReported) {
    settings_.setPhotoLibraryAuthorization(PhotoAuthorization::Authorized);
    PhotoLibrary library(settings_, asker());
    const QString notes = QString::fromStdString(scratch_.file("notes.mp4"));
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not a movie");
    // Closing writes the text out, so the copy made below and the library both find the full
    // content.
    text.close();
    ClipSpec soundOnly;
    soundOnly.withVideo = false;
    soundOnly.durationSeconds = 1.0;
    const QString song = QString::fromStdString(scratch_.file("song.m4a"));
    makeClip(song.toStdString(), soundOnly);

    const QString ansiArt = QString::fromStdString(scratch_.file("notes.txt"));
    ASSERT_TRUE(QFile::copy(notes, ansiArt));  // FFmpeg reads .txt files as pictures
    // Text under a movie's name, text under its own, sound without a picture and a missing file
    // all have to end as the same kind of error.
    for (const QString& path :
         {notes, ansiArt, song, QString::fromStdString(scratch_.file("gone.mp4"))}) {
        const Added added = add(library, path);
        ASSERT_TRUE(added.error.has_value()) << path.toStdString();
        EXPECT_EQ(added.error->kind, Kind::NotAMovie) << path.toStdString();
    }
    EXPECT_TRUE(photosFiles().isEmpty());

    // The folder's place is taken by a plain file: the folder cannot be made.
    QSettings raw(settingsFile(), QSettings::IniFormat);
    // The new folder lies below notes.mp4, a plain file, so no such folder can be created.
    raw.setValue(QStringLiteral("photoLibrary/folder"), notes + QStringLiteral("/Velora"));
    // Writes the changed folder to the file before the next Settings object is built from it.
    raw.sync();
    Settings moved(settingsFile());
    PhotoLibrary blocked(moved, asker());
    // This clip is a real movie and was not saved before, so the error can only come from the
    // folder.
    const Added refused = add(blocked, clip());
    ASSERT_TRUE(refused.error.has_value());
    EXPECT_EQ(refused.error->kind, Kind::SaveFailed);
    EXPECT_TRUE(refused.error->localizedDescription.contains(QStringLiteral("notes.mp4")))
        << refused.error->localizedDescription.toStdString();
}

// The parameter is the user's answer: true allows, false refuses.
class PhotoLibraryQuestionTest : public PhotoLibraryTest,
                                 public ::testing::WithParamInterface<bool> {};

TEST_P(PhotoLibraryQuestionTest, TheUserIsAskedOnceAndTheAnswerIsKept) {
    const bool allow = GetParam();
    const PhotoAuthorization expected =
        allow ? PhotoAuthorization::Authorized : PhotoAuthorization::Denied;
    PhotoLibrary library(settings_, asker());
    ASSERT_EQ(library.authorizationStatus(), PhotoAuthorization::NotDetermined);

    std::vector<PhotoAuthorization> answers;
    auto record = [&](PhotoAuthorization status) { answers.push_back(status); };
    // Both requests are made before any answer, so the second has to join the open question. No
    // window is needed, because the test's asker ignores its widget.
    library.requestAuthorization(nullptr, record);
    library.requestAuthorization(nullptr, record);
    EXPECT_EQ(questions_, 1) << "one question, however many wait for it";
    ASSERT_TRUE(pendingAnswer_);
    // One answer must settle both waiting requests, and the callbacks may arrive later through the
    // event loop.
    pendingAnswer_(allow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, 5000));
    EXPECT_EQ(answers, (std::vector<PhotoAuthorization>{expected, expected}));
    // A fresh Settings object on the same path is used, rather than the fixture's own.
    EXPECT_EQ(Settings(settingsFile()).photoLibraryAuthorization(), expected)
        << "the answer is in the settings file";

    // A second library on the same settings acts as the next start of the program: it must answer
    // from what was stored, without a question.
    PhotoLibrary nextRun(settings_, asker());
    nextRun.requestAuthorization(nullptr, record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 3; }, 5000));
    EXPECT_EQ(answers.back(), expected);
    EXPECT_EQ(questions_, 1) << "never asked again";
}

// One way to end the dialog and the authorization it must lead to.
struct DialogCase {
    const char* name;
    const char* button;  // clicked; nullptr: the dialog is closed with Escape
    PhotoAuthorization answer;
};

const DialogCase dialogCases[] = {
    {"Allow", "Allow", PhotoAuthorization::Authorized},
    {"DontAllow", "Don't Allow", PhotoAuthorization::Denied},
    {"Escape", nullptr, PhotoAuthorization::Denied},
};

class PhotoLibraryDialogTest : public PhotoLibraryTest,
                               public ::testing::WithParamInterface<DialogCase> {};

TEST_P(PhotoLibraryDialogTest, TheDialogOverTheWindowGivesTheAnswer) {
    QWidget window;
    window.resize(390, 844);
    window.show();
    PhotoLibrary library(settings_);  // the real question
    std::optional<PhotoAuthorization> answer;
    library.requestAuthorization(&window, [&](PhotoAuthorization status) { answer = status; });

    // findChild looks only below the window, so the box has to be its descendant and exist as soon
    // as requestAuthorization returns.
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    // The simulated click or key press is sent only once the box is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("Velora")));
    EXPECT_FALSE(answer.has_value()) << "the question does not block; the answer comes later";
    if (GetParam().button) {
        QAbstractButton* button = nullptr;
        for (QAbstractButton* each : box->buttons()) {
            // Buttons are found by the text the user reads, so a changed label fails at the null
            // check below.
            if (each->text() == QLatin1String(GetParam().button)) {
                button = each;
            }
        }
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        QTest::keyClick(box, Qt::Key_Escape);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_EQ(*answer, GetParam().answer);
    // The answer must also be the library's own status, not just the value passed to the callback.
    EXPECT_EQ(library.authorizationStatus(), GetParam().answer);
}

// GoogleTest does not accept apostrophes or spaces in test names, which is why each case carries a
// plain name such as DontAllow beside its button text.
INSTANTIATE_TEST_SUITE_P(Buttons, PhotoLibraryDialogTest, ::testing::ValuesIn(dialogCases),
                         [](const auto& param) { return std::string(param.param.name); });

INSTANTIATE_TEST_SUITE_P(Answers, PhotoLibraryQuestionTest, ::testing::Values(true, false),
                         [](const auto& param) { return param.param ? "Allow" : "DontAllow"; });

}  // namespace
