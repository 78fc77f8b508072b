// Which files the editor opens: only a readable movie with a picture; everything else is refused
// with a reason and no editor.

#include "EditorHarness.h"
#include "editor/ClipCheck.h"
#include "support/ClipMaker.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velora::editor::testing {
namespace {

// Builds files that look alike by name but differ in content, then asks clipRefusal about each
// path and opens the same path through the harness, so the check's answer and the screen's
// behaviour are held to agree. One harness serves the whole table, so a row must leave its window
// at the root controller for the next.
TEST(ClipCheckTest, OnlyReadableMoviesWithAPictureOpenTheEditor) {
    EditorHarness harness;
    const std::string movie = harness.makeClip("clip.mp4");
    const std::string text = harness.scratch.file("notes.mp4");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is checked.
    std::ofstream(text) << "this is not a movie";
    const std::string empty = harness.scratch.file("empty.mov");
    // Opening for output is enough to create the file, which stays at zero bytes.
    std::ofstream(empty).close();
    fixtures::ClipSpec soundOnly;
    soundOnly.withVideo = false;
    const std::string sound = harness.scratch.file("sound.m4a");
    fixtures::makeClip(sound, soundOnly);
    const std::string picture = harness.scratch.file("still.png");
    QImage(64, 48, QImage::Format_RGB32).save(QString::fromStdString(picture));
    // A directory with a movie's extension, so the name alone cannot settle the answer.
    const std::string folder = harness.scratch.file("folder.mp4");
    std::filesystem::create_directory(folder);

    struct Case {
        std::string path;
        const char* reasonWords;  // nullptr: opens
    };
    const Case cases[] = {{movie, nullptr},
                          {harness.scratch.file("missing.mp4"), "does not exist"},
                          {folder, "is a folder"},
                          {text, "its name says it is a video, but its contents are not one"},
                          {empty, "is not a video Velora can open"},
                          {sound, "has no picture"},
                          {picture, "still picture"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (const std::optional<QString> refusal = clipRefusal(QString::fromStdString(c.path))) {
            // One sentence, which says nothing against the file's own name.
            EXPECT_FALSE(refusal->contains(QLatin1Char('('))) << refusal->toStdString();
            EXPECT_TRUE(refusal->endsWith(QLatin1Char('.')) &&
                        !refusal->endsWith(QStringLiteral(".).")))
                << refusal->toStdString();
            EXPECT_FALSE(refusal->contains(QStringLiteral("not a movie")))
                << refusal->toStdString();
        }
        const std::optional<QString> refusal = clipRefusal(QString::fromStdString(c.path));
        // An assertion rather than an expectation: past this point a row with reasonWords
        // dereferences refusal, which must hold a value.
        ASSERT_EQ(refusal.has_value(), c.reasonWords != nullptr)
            << refusal.value_or("").toStdString();
        VideoEditController* editor = harness.openEditor(c.path);
        if (c.reasonWords == nullptr) {
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->currentURL, fileUrl(c.path));
            // Leaves the editor before the next row, since refused rows expect the root controller
            // on top.
            editor->backBtn(nullptr);
            continue;
        }
        EXPECT_TRUE(refusal->contains(QString::fromLatin1(c.reasonWords)))
            << refusal->toStdString();
        EXPECT_EQ(editor, nullptr);
        EXPECT_EQ(harness.window.topViewController(), harness.window.rootViewController());
    }
}

}  // namespace
}  // namespace velora::editor::testing
