// The result screen: on load it saves the movie into the photo library as the user allowed, plays
// it and confirms with a toast; it shares, opens the developer page (https only), pauses when it
// leaves and goes back to the editor.

#include "ResultScreenFixture.h"

#include "platform/player/Player.h"
#include "platform/player/PlayerView.h"
#include "platform/services/ShareSheetRow.h"
#include "result/ElidedPathLabel.h"
#include "result/ToastLabel.h"
#include "ui/Tags.h"
#include "ui/ToolButton.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>

#include <optional>

namespace {

using velora::platform::PhotoAuthorization;
using velora::platform::ShareSheet;
using velora::result::RateShareController;
using velora::testing::readAll;
using velora::testing::ResultScreenFixture;
using SaveState = RateShareController::SaveState;

// Table entries without a toast of their own expect the saved toast, which names the folder.
constexpr const char* savedText = nullptr;
// Compared word for word with the toast, both when the answer was refused earlier and when it is
// refused now, so a change of wording on the screen has to be made here too.
constexpr char notAllowedText[] =
    "Not saved: Velora isn't allowed to add videos to Photos. Use Share to save a copy.";

// Runs the deletions that deleteLater() has queued. They normally wait for control to return to
// the event loop, which a test body does not do by itself; the null receiver means the queued
// deletions of all objects are delivered.
void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One starting permission and what the save on load must make of it. The fields from questions on
// are expectations, except that toast may be null for the text that depends on the scratch folder
// and so cannot stand in a constant table.
struct SaveCase {
    const char* name;
    PhotoAuthorization before;
    // Empty where no question is expected; the test then skips the step that answers.
    std::optional<bool> answer;  // what the user answers when asked
    // The total after two result screens, not one: the same number is checked again once the
    // second screen has finished, which proves that the answer was remembered.
    int questions;
    // The number of files in the photos folder afterwards, 0 or 1. Anything above 0 also switches
    // on the checks of the location label, the folder button and the second screen's toast.
    int savedCopies;
    PhotoAuthorization after;
    SaveState state;
    const char* toast;
};

// The first two cases start with a settled permission and expect no question. The last two start
// undecided and differ only in the answer: true gives one copy and Authorized, false gives no copy
// and Denied, each after one question.
const SaveCase saveCases[] = {
    {"Authorised",
     PhotoAuthorization::Authorized,
     {},
     0,
     1,
     PhotoAuthorization::Authorized,
     SaveState::Saved,
     savedText},
    {"Denied",
     PhotoAuthorization::Denied,
     {},
     0,
     0,
     PhotoAuthorization::Denied,
     SaveState::NotAllowed,
     notAllowedText},
    {"AskedAndAllowed", PhotoAuthorization::NotDetermined, true, 1, 1,
     PhotoAuthorization::Authorized, SaveState::Saved, savedText},
    {"AskedAndRefused", PhotoAuthorization::NotDetermined, false, 1, 0, PhotoAuthorization::Denied,
     SaveState::NotAllowed, notAllowedText},
};

class SaveOnLoadTest : public ResultScreenFixture, public ::testing::TestWithParam<SaveCase> {};

// Follows one screen from load to the end of its save, then presents a second one for the same
// movie. The checks before the answer is given describe the screen while the save is still open,
// so they are the same for all four cases.
TEST_P(SaveOnLoadTest, SavesAsAllowedPlaysAtOnceAndTheToastTellsTheOutcome) {
    const SaveCase& c = GetParam();
    // Has to come before presentResult(), because the screen starts its save as it loads and would
    // otherwise meet the wrong permission.
    settings_.setPhotoLibraryAuthorization(c.before);
    const QByteArray original = readAll(movie());

    RateShareController* screen = presentResult();
    ASSERT_TRUE(screen->isVisible());
    ASSERT_NE(screen->avplayer, nullptr);
    EXPECT_TRUE(screen->avplayer->isPlaying()) << "the movie plays while the save runs";
    EXPECT_EQ(screen->avplayer->currentItemPath(), movie());
    EXPECT_EQ(screen->avplayer->status(), Player::Status::readyToPlay);
    PlayerView* view = screen->playerController;
    EXPECT_EQ(view->player(), screen->avplayer);
    EXPECT_TRUE(view->showsPlaybackControls());
    EXPECT_EQ(view->backgroundColor(), QColor(Qt::transparent));
    EXPECT_EQ(view->parentWidget(), screen->playerView.data());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), screen->playerView->rect());
    const QString savedToast = QStringLiteral("Video saved successfully in %1.").arg(photos());
    // The label holds the success text from the start, even in the cases that end refused. Only
    // its alpha of 0 keeps that text from being seen, so the outcome must replace it before the
    // toast fades in.
    EXPECT_EQ(screen->toastLbl->text(), savedToast);
    EXPECT_EQ(screen->toastLbl->alpha(), 0.0) << "not before half a second";
    EXPECT_FALSE(screen->showInFolderBtn->isVisible()) << "nothing to show before the save";

    if (c.answer) {
        // The question may come after presentResult() has returned, so the answer is held back
        // until the fixture has counted it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return questions_ == 1; }, 5000));
        pendingAnswer_(*c.answer);
    }
    // An assertion that stops the test, since everything below reads the outcome. Any state other
    // than Saving ends the wait, so a wrong outcome fails at once in the next check instead of
    // running into the time limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->saveState() != SaveState::Saving; }, 20000));
    EXPECT_EQ(screen->saveState(), c.state);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->avplayer->currentTime().seconds() > 0; }))
        << "the movie moves on";
    // Waits for the end of the fade: a value such as 0.5 on the way up keeps it waiting. The text
    // is read only after that, when it is what the user sees.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->toastLbl->alpha() == 1.0; }, 5000))
        << "the toast shows whatever became of the save";
    EXPECT_TRUE(screen->toastLbl->isVisible());
    EXPECT_EQ(screen->toastLbl->text(), c.toast ? QString::fromLatin1(c.toast) : savedToast);

    // Where the copy went, and the way to it beside Share.
    const bool saved = c.savedCopies > 0;
    EXPECT_EQ(screen->savedLocationLbl->isVisible(), saved);
    EXPECT_EQ(screen->showInFolderBtn->isVisible(), saved);
    if (saved) {
        // Stops here if there is no copy, because front() must not be called on an empty list.
        ASSERT_EQ(photosFiles().size(), 1);
        const QString copy = QDir(photos()).filePath(photosFiles().front());
        EXPECT_EQ(screen->savedPath(), copy);
        EXPECT_EQ(screen->savedLocationLbl->toolTip(), copy);
        EXPECT_TRUE(screen->savedLocationLbl->text().startsWith(QStringLiteral("Saved to ")));
        EXPECT_EQ(screen->showInFolderBtn->y(), screen->shareBtn->y()) << "beside Share";
        QTest::mouseClick(screen->showInFolderBtn.data(), Qt::LeftButton);
        EXPECT_EQ(desktop_->revealed, QList<QString>{copy}) << "the file manager shows the copy";
    }

    EXPECT_EQ(questions_, c.questions);
    EXPECT_EQ(settings_.photoLibraryAuthorization(), c.after);
    ASSERT_EQ(photosFiles().size(), c.savedCopies) << photosFiles().join(' ').toStdString();
    for (const QString& name : photosFiles()) {
        EXPECT_NE(name, QStringLiteral("SpeedVideo.m4v")) << "saved under a new name";
        EXPECT_EQ(readAll(QDir(photos()).filePath(name)), original);
    }
    EXPECT_EQ(readAll(movie()), original) << "the working movie stays where it is";

    // Another save of the same movie later: the answer is remembered, and a saved movie is not
    // copied again; the screen says where it already is.
    const QStringList before = photosFiles();
    // The first screen is dismissed and really deleted before the second is made, so that only one
    // result screen is alive and the second has to rely on what was stored, not on the first one's
    // memory.
    ASSERT_TRUE(screen->dismissViewController(false));
    runDeferredDeletes();
    RateShareController* again = presentResult();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->saveState() != SaveState::Saving; }, 20000));
    // The state is the same as the first time even though nothing is copied now: a movie that was
    // saved before counts as Saved again, while the list of files stays unchanged.
    EXPECT_EQ(again->saveState(), c.state);
    EXPECT_EQ(questions_, c.questions) << "asked at most once";
    EXPECT_EQ(photosFiles(), before);
    if (saved) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return again->toastLbl->alpha() == 1.0; }, 5000));
        EXPECT_EQ(again->toastLbl->text(), RateShareController::alreadySavedToastText(photos()));
        EXPECT_EQ(again->savedPath(), QDir(photos()).filePath(before.front()));
        EXPECT_TRUE(again->showInFolderBtn->isVisible());
    }
}

// The case's name becomes the last part of the test's name. GoogleTest accepts only letters,
// digits and underscores there and needs each name to be unique, which new table rows must
// respect.
INSTANTIATE_TEST_SUITE_P(Authorisations, SaveOnLoadTest, ::testing::ValuesIn(saveCases),
                         [](const auto& param) { return std::string(param.param.name); });

class RateShareControllerTest : public ResultScreenFixture, public ::testing::Test {
  protected:
    // Grants the permission before each test presents its screen, so the save runs through without
    // a question. A test that needs another permission sets it again before presentResult().
    void SetUp() override {
        settings_.setPhotoLibraryAuthorization(PhotoAuthorization::Authorized);
    }
};

TEST_F(RateShareControllerTest, ShowInFolderOpensTheFolderWithoutAFileManagerThatSelects) {
    // With no file manager able to select a file, the button must fall back to opening the folder
    // itself, so the expected address is that of photos() and not of the copy in it.
    desktop_->canReveal = false;
    RateShareController* screen = presentResult();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->saveState() == SaveState::Saved; }, 20000));
    QTest::mouseClick(screen->showInFolderBtn.data(), Qt::LeftButton);
    EXPECT_EQ(desktop_->opened, QList<QUrl>{QUrl::fromLocalFile(photos())});
}

TEST_F(RateShareControllerTest, ShareActsOnTheSavedMovieAndConfirmsWhatWasDone) {
    RateShareController* screen = presentResult();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->saveState() == SaveState::Saved; }, 20000));
    const QString saved = screen->savedPath();
    ASSERT_FALSE(saved.isEmpty());
    chosenCopyPath_ = QString::fromStdString(scratch_.file("Desktop/For Ana.m4v"));
    QTest::mouseClick(screen->shareBtn.data(), Qt::LeftButton);
    // Good only until the chosen activity is done: shareSheet() then returns null, and the next
    // click on Share needs a fresh lookup. That is why the later steps ask the screen again
    // instead of reusing this pointer.
    ShareSheet* sheet = screen->shareSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->parentWidget(), screen);
    EXPECT_EQ(sheet->geometry(), screen->rect());

    QTest::mouseClick(sheet->row(ShareSheet::Activity::SaveCopy), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shareSheet() == nullptr; }, 20000));
    EXPECT_EQ(readAll(chosenCopyPath_), readAll(movie()));
    EXPECT_EQ(screen->toastLbl->text(), QStringLiteral("Copy saved as “%1”.").arg(chosenCopyPath_));
    EXPECT_EQ(screen->toastLbl->alpha(), 1.0);

    QTest::mouseClick(screen->shareBtn.data(), Qt::LeftButton);
    ASSERT_NE(screen->shareSheet(), nullptr);
    QTest::mouseClick(screen->shareSheet()->row(ShareSheet::Activity::CopyPath), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shareSheet() == nullptr; }, 5000));
    // The saved movie, not the working file that the next edit overwrites.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), saved);

    QTest::mouseClick(screen->shareBtn.data(), Qt::LeftButton);
    ASSERT_NE(screen->shareSheet(), nullptr);
    QTest::mouseClick(screen->shareSheet()->row(ShareSheet::Activity::ShowInFolder),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shareSheet() == nullptr; }, 5000));
    EXPECT_EQ(desktop_->revealed, QList<QString>{saved});
}

TEST_F(RateShareControllerTest, ShareWaitsForTheSaveAndFallsBackToTheMovieWhereNoneWasSaved) {
    settings_.setPhotoLibraryAuthorization(PhotoAuthorization::Denied);
    RateShareController* screen = presentResult();
    // Before the save has ended there is no sheet: it could only act on the working file.
    ASSERT_EQ(screen->saveState(), SaveState::Saving);
    QTest::mouseClick(screen->shareBtn.data(), Qt::LeftButton);
    EXPECT_EQ(screen->shareSheet(), nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return screen->saveState() == SaveState::NotAllowed; }, 20000));
    // Nothing saved: the sheet acts on the movie itself, its save is the way to keep it.
    QTest::mouseClick(screen->shareBtn.data(), Qt::LeftButton);
    ASSERT_NE(screen->shareSheet(), nullptr);
    QTest::mouseClick(screen->shareSheet()->row(ShareSheet::Activity::CopyPath), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shareSheet() == nullptr; }, 5000));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), movie());
}

// A developer page as found in the settings file, the tag of the widget that sends the click, and
// whether the page may open.
struct MoreAppsCase {
    const char* name;
    const char* developerPage;
    int senderTag;
    bool opens;
};

// Each refused row has one reason to fail. Http differs from Https only in its scheme, and
// OtherSender uses the page that Https opens, so only its tag 7 can keep it closed.
const MoreAppsCase moreAppsCases[] = {
    {"Https", "https://apps.example.org/velora", 800, true},
    {"Http", "http://apps.example.org/velora", 800, false},
    {"Garbage", "::not a url::", 800, false},
    {"Empty", "", 800, false},
    {"Script", "javascript:alert(1)", 800, false},
    {"OtherSender", "https://apps.example.org/velora", 7, false},
};

class MoreAppsTest : public ResultScreenFixture, public ::testing::TestWithParam<MoreAppsCase> {};

TEST_P(MoreAppsTest, OpensOnlyAnHttpsDeveloperPageAndStaysSelected) {
    const MoreAppsCase& c = GetParam();
    // The temporary QSettings is destroyed at the end of this statement and writes the file then,
    // so the address is on disk before the screen is presented.
    QSettings(settingsFile(), QSettings::IniFormat)
        .setValue(QStringLiteral("developerPageURL"), QString::fromLatin1(c.developerPage));
    RateShareController* screen = presentResult();
    EXPECT_EQ(screen->moreBtn->tag(), 800);
    EXPECT_FALSE(screen->moreBtn->isSelected());

    // The real button carries tag 800 and can be clicked. For another tag the handler is called
    // directly with a plain widget, and the button must still end up selected, though it was not
    // the sender.
    if (c.senderTag == RateShareController::moreAppsTag) {
        QTest::mouseClick(screen->moreBtn.data(), Qt::LeftButton);
    } else {
        QWidget other;
        velora::ui::setTag(&other, c.senderTag);
        screen->moreclick(&other);
    }
    EXPECT_TRUE(screen->moreBtn->isSelected());
    if (c.opens) {
        EXPECT_EQ(desktop_->opened, QList<QUrl>{QUrl(QString::fromLatin1(c.developerPage))});
    } else {
        // The message is evaluated only when the check fails, that is when the list has an entry,
        // so front() is not called on an empty list.
        EXPECT_TRUE(desktop_->opened.isEmpty())
            << desktop_->opened.front().toString().toStdString();
    }
    // Comes after the opened pages were compared, because another tap may open the page once more.
    QTest::mouseClick(screen->moreBtn.data(), Qt::LeftButton);
    EXPECT_TRUE(screen->moreBtn->isSelected()) << "a second tap leaves it selected";
}

INSTANTIATE_TEST_SUITE_P(Pages, MoreAppsTest, ::testing::ValuesIn(moreAppsCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(RateShareControllerTest, LeavingPausesComingBackDoesNotResumeAndBackDismisses) {
    RateShareController* screen = presentResult();
    // The more-apps button is centred each time the screen appears.
    screen->moreBtnHorizontalConstraint = 60;
    auto* cover = new velora::ui::ViewController;
    ASSERT_TRUE(screen->presentViewController(cover, false));
    // Taken from the player view, since the screen has let go of its own pointer by now. Holding a
    // share keeps the player alive for the checks below.
    const std::shared_ptr<Player> player = screen->playerController->player();
    EXPECT_EQ(screen->avplayer, nullptr) << "released when the screen disappears";
    ASSERT_NE(player, nullptr) << "the player view keeps its player";
    EXPECT_FALSE(player->isPlaying());
    const double pausedAt = player->currentTime().seconds();
    // Gives a player that was still running time to move on; the position can be compared exactly
    // because a paused one does not change it.
    QTest::qWait(300);
    EXPECT_EQ(player->currentTime().seconds(), pausedAt);

    ASSERT_TRUE(cover->dismissViewController(false));
    QTest::qWait(300);
    EXPECT_FALSE(player->isPlaying()) << "no playback on its own when coming back";
    EXPECT_EQ(player->currentTime().seconds(), pausedAt);
    // Back from the 60 set above, which shows that centring happens on each appearance and not
    // just on load.
    EXPECT_EQ(screen->moreBtnHorizontalConstraint, 0);
    const QWidget* strip = screen->moreBtn->parentWidget();
    // One pixel of tolerance covers whole-number rounding: the centre of a strip 390 wide is (0 +
    // 389) / 2 = 194.
    EXPECT_NEAR(screen->moreBtn->geometry().center().x(), strip->rect().center().x(), 1);

    QTest::mouseClick(screen->backBtn.data(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Queued deletions are run on each pass, because the dismissal may finish only after
            // some turns of the event loop. Once result_ is null, the screen pointer above must no
            // longer be used.
            runDeferredDeletes();
            return result_.isNull();
        },
        5000))
        << "the dismissed screen is released";
    EXPECT_EQ(window_.topViewController(), editor_);
    EXPECT_TRUE(editor_->isVisible());
    EXPECT_TRUE(QFile::exists(movie()));
}

}  // namespace
