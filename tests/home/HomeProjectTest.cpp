// Projects from the home screen: the Open a project button and Ctrl+O ask the picker for projects,
// a picked project opens the editor on its clip with its edits, a bad one gets its one message and
// opens nothing; and the offer to restore an edit a crash left unsaved.

#include "HomeScreenFixture.h"
#include "editing/EditingSession.h"
#include "editing/ProjectFile.h"
#include "editing/SessionRecovery.h"
#include "operations/WorkingFiles.h"
#include "ui/ProgressOverlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

using velora::app::HomeViewController;
using velora::editing::EditList;
using velora::editing::FilterEdit;
using velora::editing::ReverseEdit;
using velora::editing::SessionRecovery;
using velora::editing::SpeedEdit;
using velora::editing::TrimEdit;
using velora::editor::VideoEditController;

// These names are compared as whole lists, so a test checks which types the picker is asked for
// and also their order.
const QString movieType = QStringLiteral("public.movie");
const QString projectType = QStringLiteral("velora.project");

// Adds to the home screen fixture a clip to edit and helpers that put edit lists on disk: saved
// projects beside the clip, abandoned sessions in the recovery folder. offerButton() then finds
// the answers in the restore offer by their text.
class HomeProjectTest : public velora::testing::HomeScreenTest {
  protected:
    void SetUp() override {
        // The base comes first, because it sets the data folder and registers the editor that the
        // home screen opens.
        HomeScreenTest::SetUp();
        // The clip lasts 1 second, which is the length the trims below are measured against.
        clip_ = makeMovie("clip.mp4", velora::fixtures::Container::Mp4).toStdString();
    }

    // A project beside the clip, written as Save project writes it.
    std::string saveProject(const EditList& list, const std::string& name = "edits.velora") {
        std::string error;
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value; the error
        // text says why a write failed.
        EXPECT_TRUE(velora::editing::writeProject(list, scratch_.file(name), &error)) << error;
        return scratch_.file(name);
    }

    // The files a session killed while editing `list` leaves in the recovery folder: its list
    // and its lock, which no process holds any more.
    std::string leaveAbandonedSession(const EditList& list, const std::string& name) {
        // The file names are appended to this without a separator, so it has to end with a slash.
        const std::string folder = SessionRecovery::directory();
        std::filesystem::create_directories(folder);
        // The temporary stream creates an empty file and closes it at once. Nothing locks it,
        // which is what marks the session as abandoned.
        std::ofstream(folder + name + ".lock");
        const std::string path = folder + name + ".velora";
        // The stream is closed at the end of this statement, so the whole list is on disk before
        // the path is returned.
        std::ofstream(path) << velora::editing::projectJson(list);
        return path;
    }

    // The editor opens a project under the overlay, rendering its list from the original.
    void waitForTheEditorsRender() {
        // Events keep running during the wait, up to two minutes. On a timeout the ASSERT leaves
        // only this helper, and the test goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window_.progressOverlay().isShown(); }, 120000));
    }

    // Ctrl+O as the user types it, into the active window.
    void pressCtrlO() {
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        QWidget* focus = QApplication::focusWidget();
        // Keys go to the widget with the focus, as real typing would; the window itself stands in
        // when nothing has it.
        QTest::keyClick(focus != nullptr ? focus : &window_, Qt::Key_O, Qt::ControlModifier);
    }

    // Needs an offer to exist already. Returns null when no button has exactly this text, which
    // one test uses to show that Restore is absent.
    QAbstractButton* offerButton(HomeViewController* home, const QString& text) {
        for (QAbstractButton* button : home->restoreOffer->buttons()) {
            if (button->text() == text) {
                return button;
            }
        }
        return nullptr;
    }

    std::string clip_;
};

// The button asks for projects only, while Ctrl+O asks for movies and projects together. Each
// request is cancelled before the next step, and the last check shows that cancelling opens
// nothing.
TEST_F(HomeProjectTest, TheProjectButtonAndCtrlOAskForProjects) {
    HomeViewController* home = showHome();
    ASSERT_TRUE(home->projectButton);
    EXPECT_TRUE(home->projectButton->isVisible());
    EXPECT_EQ(home->projectButton->text(), QStringLiteral("Open a project"));

    QTest::mouseClick(home->projectButton, Qt::LeftButton);
    ASSERT_EQ(sources_.requests.size(), 1u);
    EXPECT_EQ(sources_.requests.back().mediaTypes, QStringList{projectType});
    sources_.cancel();

    pressCtrlO();
    ASSERT_EQ(sources_.requests.size(), 2u);
    EXPECT_EQ(sources_.requests.back().mediaTypes, (QStringList{movieType, projectType}));
    sources_.cancel();
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

// Follows a list from a saved file through the picker into the editor's projectEdits, then into
// its session once the render is over. It must come out equal at both places and count as saved.
TEST_F(HomeProjectTest, APickedProjectOpensTheEditorOnItsClipWithItsEdits) {
    // The order matters: at half speed the 1-second clip lasts 2 seconds, so a trim from 0.5 to
    // 1.5 seconds lies inside it.
    const EditList list{clip_, {SpeedEdit{0.5}, FilterEdit{"Noir"}, TrimEdit{0.5, 1.5}}};
    const std::string project = saveProject(list);
    HomeViewController* home = showHome();
    QTest::mouseClick(home->projectButton, Qt::LeftButton);
    sources_.pick(QUrl::fromLocalFile(QString::fromStdString(project)));
    // The cast gives null both when nothing is presented and when it is some other screen, so the
    // next assertion covers both.
    auto* editor = dynamic_cast<VideoEditController*>(home->presentedViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedUrl, QUrl::fromLocalFile(QString::fromStdString(clip_)));
    ASSERT_TRUE(editor->projectEdits);
    EXPECT_EQ(*editor->projectEdits, list);
    EXPECT_FALSE(home->refusalAlert);
    // The session's list is compared only after the overlay has gone, when the render has
    // finished.
    waitForTheEditorsRender();
    EXPECT_EQ(editor->session().list(), list);
    EXPECT_FALSE(editor->hasUnsavedEdits()) << "a saved project's edits are saved";
}

TEST_F(HomeProjectTest, ABadProjectGetsItsOneMessageAndOpensNothing) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Each text fails for its own reason: one is cut off, one has a version of 7 where the others
    // have 1, one names a clip that is not there. In the last, the 1-second clip at double speed
    // lasts 0.5 seconds, so a trim ending at 0.9 runs past its end.
    const Case cases[] = {
        {"not JSON", "{\"velora\": 1,"},
        {"newer", R"({"velora": 7, "source": "clip.mp4", "edits": []})"},
        {"moved source", R"({"velora": 1, "source": "moved.mp4", "edits": []})"},
        {"trim outside", R"({"velora": 1, "source": "clip.mp4",
                             "edits": [{"speed": 2.0}, {"trim": {"start": 0, "end": 0.9}}]})"},
    };
    HomeViewController* home = showHome();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string project = scratch_.file("bad.velora");
        // Every pass writes the same path; opening the stream empties the file, so nothing of the
        // previous case remains.
        std::ofstream(project) << c.text;
        std::string expected;
        // The reader's own message is the expected one, so the alert has to repeat it word for
        // word under a heading that is the same for all cases.
        ASSERT_FALSE(velora::editing::readProject(project, &expected));

        pressCtrlO();
        sources_.pick(QUrl::fromLocalFile(QString::fromStdString(project)));
        EXPECT_EQ(home->presentedViewController(), nullptr);
        ASSERT_TRUE(home->refusalAlert);
        EXPECT_EQ(home->refusalAlert->text(), QStringLiteral("Can't open this project"));
        EXPECT_EQ(home->refusalAlert->informativeText(), QString::fromStdString(expected));
        // Closed before the next pass, so that the next Ctrl+O is not typed while this alert is
        // still up.
        home->refusalAlert->close();
    }
}

// With no file left in the recovery folder, offerRestore() returns false and no box is made.
TEST_F(HomeProjectTest, NothingIsOfferedWhenNoSessionWasAbandoned) {
    HomeViewController* home = showHome();
    EXPECT_FALSE(home->offerRestore());
    EXPECT_FALSE(home->restoreOffer);
}

// Unlike a picked project, a restored list counts as unsaved, and its file leaves the recovery
// folder when the editor takes the list over.
TEST_F(HomeProjectTest, RestoreOpensTheEditorOnTheAbandonedList) {
    // Two edits, so that the offer's text has to use the plural and give the count.
    const EditList list{clip_, {ReverseEdit{}, FilterEdit{"Noir"}}};
    const std::string left = leaveAbandonedSession(list, "session-killed");
    HomeViewController* home = showHome();
    ASSERT_TRUE(home->offerRestore());
    ASSERT_TRUE(home->restoreOffer);
    EXPECT_TRUE(home->restoreOffer->isVisible());
    EXPECT_EQ(home->restoreOffer->text(), QStringLiteral("Restore your last edit?"));
    EXPECT_TRUE(
        home->restoreOffer->informativeText().contains(QStringLiteral("\u201cclip.mp4\u201d")))
        << home->restoreOffer->informativeText().toStdString();
    EXPECT_TRUE(
        home->restoreOffer->informativeText().contains(QStringLiteral("The 2 edits you made")));

    QAbstractButton* restore = offerButton(home, QStringLiteral("Restore"));
    ASSERT_NE(restore, nullptr);
    restore->click();
    auto* editor = dynamic_cast<VideoEditController*>(home->presentedViewController());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->projectEdits);
    EXPECT_EQ(*editor->projectEdits, list);
    EXPECT_FALSE(std::filesystem::exists(left)) << "restored, it is the new editor's to keep";
    waitForTheEditorsRender();
    EXPECT_EQ(editor->session().list(), list);
    // The editor keeps the list in an autosave of its own, which is no abandoned session.
    EXPECT_TRUE(SessionRecovery::abandonedSessions().empty());

    // The restored edits were never saved: Back asks rather than throwing them away.
    EXPECT_TRUE(editor->hasUnsavedEdits());
    editor->backBtn(nullptr);
    QCoreApplication::processEvents();
    // The question is looked up as a child of the editor, after pending events have had a chance
    // to run.
    auto* question = editor->findChild<QMessageBox*>();
    ASSERT_NE(question, nullptr) << "Back asks";
    EXPECT_EQ(question->text(), QStringLiteral("Save your edits?"));
    EXPECT_EQ(home->presentedViewController(), editor) << "nothing happens before the answer";
}

// The list holds a single edit, so the offer uses its singular wording. Later leaves the file in
// place, which is why a second call offers it again; Discard deletes it, and a third call finds
// nothing.
TEST_F(HomeProjectTest, DiscardRemovesTheAbandonedListAndLaterKeepsIt) {
    const std::string left = leaveAbandonedSession({clip_, {SpeedEdit{2.0}}}, "session-killed");
    HomeViewController* home = showHome();

    ASSERT_TRUE(home->offerRestore());
    EXPECT_TRUE(
        home->restoreOffer->informativeText().contains(QStringLiteral("The edit you made can")))
        << home->restoreOffer->informativeText().toStdString();
    QAbstractButton* later = offerButton(home, QStringLiteral("Later"));
    ASSERT_NE(later, nullptr);
    later->click();
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(left));

    ASSERT_TRUE(home->offerRestore());
    QAbstractButton* discard = offerButton(home, QStringLiteral("Discard"));
    ASSERT_NE(discard, nullptr);
    discard->click();
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(SessionRecovery::abandonedSessions().empty());
    EXPECT_FALSE(home->offerRestore());
}

TEST_F(HomeProjectTest, AfterADiscardTheNextAbandonedListIsOffered) {
    const std::string older = leaveAbandonedSession({clip_, {ReverseEdit{}}}, "session-older");
    const std::string newer =
        leaveAbandonedSession({clip_, {FilterEdit{"Noir"}, ReverseEdit{}}}, "session-newer");
    const auto now = std::filesystem::file_time_type::clock::now();
    // The files are written moments apart, so their times are set by hand: the older two hours
    // back, the newer one hour back. The offers can then be expected newest first.
    std::filesystem::last_write_time(older, now - std::chrono::hours(2));
    std::filesystem::last_write_time(newer, now - std::chrono::hours(1));
    HomeViewController* home = showHome();
    ASSERT_TRUE(home->offerRestore());
    // The number of edits tells which list is shown: two for the newer, one for the older.
    EXPECT_TRUE(home->restoreOffer->informativeText().contains(QStringLiteral("The 2 edits")));
    offerButton(home, QStringLiteral("Discard"))->click();
    EXPECT_FALSE(std::filesystem::exists(newer));
    // The second offer comes without another call to offerRestore(), some time after the click, so
    // the test waits. The pointer may be null between the two boxes and is checked first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return home->restoreOffer && home->restoreOffer->isVisible(); }, 5000));
    EXPECT_TRUE(home->restoreOffer->informativeText().contains(QStringLiteral("The edit you")));
    offerButton(home, QStringLiteral("Discard"))->click();
    EXPECT_FALSE(std::filesystem::exists(older));
    // Gives a third offer the chance to appear before the test checks that there is none.
    QCoreApplication::processEvents();
    EXPECT_FALSE(home->restoreOffer && home->restoreOffer->isVisible()) << "nothing is left";
}

TEST_F(HomeProjectTest, AnAbandonedListWhoseClipIsGoneSaysWhyAndCanOnlyBeDiscarded) {
    // A copy is used and removed once the list is written, so the list names a clip that did
    // exist, and the fixture's own clip stays.
    std::filesystem::copy_file(clip_, scratch_.file("elsewhere.mp4"));
    const std::string left =
        leaveAbandonedSession({scratch_.file("elsewhere.mp4"), {ReverseEdit{}}}, "session-old");
    std::filesystem::remove(scratch_.file("elsewhere.mp4"));
    HomeViewController* home = showHome();
    ASSERT_TRUE(home->offerRestore());
    EXPECT_EQ(offerButton(home, QStringLiteral("Restore")), nullptr);
    EXPECT_TRUE(home->restoreOffer->informativeText().contains(QStringLiteral("is missing")))
        << home->restoreOffer->informativeText().toStdString();
    offerButton(home, QStringLiteral("Discard"))->click();
    EXPECT_FALSE(std::filesystem::exists(left));
}

}  // namespace
