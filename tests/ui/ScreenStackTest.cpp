// Screens in the main window: the order of the load/appear/disappear hooks and of the
// completions around present and dismiss, what stays alive, and the registry.

#include "ui/Animation.h"
#include "ui/MainWindow.h"
#include "ui/ScreenRegistry.h"
#include "ui/ScreenStack.h"
#include "ui/ViewController.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using velora::ui::MainWindow;
using velora::ui::ScreenRegistry;
using velora::ui::ViewController;

using Log = std::vector<std::string>;

// Writes each hook into a shared log, so the test can read the order across screens.
class RecordingScreen : public ViewController {
  public:
    // The log is kept by reference and must outlive the screen, while the name is the screen's
    // own.
    RecordingScreen(std::string name, Log& log) : name_(std::move(name)), log_(log) {}

  protected:
    void viewDidLoad() override { log_.push_back(name_ + ".load"); }
    // The animated flag becomes part of the entry, so comparing the log also checks that the flag
    // was passed on.
    void viewWillAppear(bool animated) override {
        log_.push_back(name_ + ".appear" + (animated ? "(animated)" : ""));
    }
    void viewWillDisappear(bool animated) override {
        log_.push_back(name_ + ".disappear" + (animated ? "(animated)" : ""));
    }

  private:
    std::string name_;
    Log& log_;
};

// Delivers the deletions queued by deleteLater() now, so that a QPointer can be checked on the
// next line without depending on when the event loop would get to them.
void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs each test twice, with the parameter choosing between immediate and animated transitions.
// The expected hooks and their order are the same; only the suffix differs.
class ScreenStackTest : public ::testing::TestWithParam<bool> {
  protected:
    bool animated() const { return GetParam(); }
    std::string suffix() const { return animated() ? "(animated)" : ""; }

    // Waits for a completion (animated transitions end on the event loop).
    void waitFor(const bool& flag) {
        // The flag is taken by reference so that the completion's write is seen. If the transition
        // has already finished, this returns without waiting.
        ASSERT_TRUE(QTest::qWaitFor([&] { return flag; }, 5000));
    }

    // Declared before the window so that it is destroyed after it: screens the window still holds
    // refer to this log.
    Log log_;
    MainWindow window_;
};

TEST_P(ScreenStackTest, HooksAndCompletionsComeInOrderAndPresentersStayAlive) {
    auto* home = new RecordingScreen("home", log_);
    window_.setRootViewController(home);
    // Loading happens when the root is set, but appearing waits for the window to be shown.
    EXPECT_THAT(log_, ElementsAre("home.load")) << "loads at once, appears with the window";
    window_.show();
    EXPECT_THAT(log_, ElementsAre("home.load", "home.appear"));
    EXPECT_EQ(window_.size(), MainWindow::defaultSize);

    log_.clear();
    auto* editor = new RecordingScreen("editor", log_);
    bool presented = false;
    ASSERT_TRUE(home->presentViewController(editor, animated(), [&] {
        // The completion writes to the same log as the hooks, so its place after them is checked
        // too.
        log_.push_back("present.completion");
        presented = true;
    }));
    waitFor(presented);
    // The new screen loads before the old one is told to leave, and the completion comes last.
    EXPECT_THAT(log_, ElementsAre("editor.load", "home.disappear" + suffix(),
                                  "editor.appear" + suffix(), "present.completion"));
    EXPECT_EQ(window_.topViewController(), editor);
    EXPECT_EQ(editor->presentingViewController(), home);
    EXPECT_EQ(home->presentedViewController(), editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->geometry(), window_.centralWidget()->rect());
    EXPECT_FALSE(home->isVisible()) << "covered, but alive underneath";

    // Twice over the editor: it loads once and appears again each time it is uncovered.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        log_.clear();
        auto* result = new RecordingScreen("result", log_);
        bool resultShown = false;
        ASSERT_TRUE(editor->presentViewController(result, animated(), [&] { resultShown = true; }));
        waitFor(resultShown);

        // Turns null when the screen is deleted, so the test can tell closed from destroyed.
        QPointer<ViewController> closed(result);
        bool dismissed = false;
        // Called on the top screen, dismiss closes that screen itself. Inside the completion the
        // editor must already be uncovered and free to present again, while the closed screen
        // still exists.
        ASSERT_TRUE(result->dismissViewController(animated(), [&] {
            log_.push_back("dismiss.completion");
            EXPECT_FALSE(closed.isNull()) << "deleted later, not under the completion";
            EXPECT_FALSE(result->isVisible());
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->presentedViewController(), nullptr);
            dismissed = true;
        }));
        waitFor(dismissed);
        // There is no "editor.load" in either round: being uncovered makes a screen appear again,
        // but does not load it again.
        EXPECT_THAT(log_, ElementsAre("result.load", "editor.disappear" + suffix(),
                                      "result.appear" + suffix(), "result.disappear" + suffix(),
                                      "editor.appear" + suffix(), "dismiss.completion"));
        runDeferredDeletes();
        EXPECT_TRUE(closed.isNull());
        EXPECT_EQ(window_.topViewController(), editor);
    }

    // The presenter closes what it presents; home is the top again and loads nothing new.
    log_.clear();
    QPointer<ViewController> closedEditor(editor);
    bool backHome = false;
    // Called on a screen that presents another, dismiss closes the presented one and the caller
    // stays.
    ASSERT_TRUE(home->dismissViewController(animated(), [&] { backHome = true; }));
    waitFor(backHome);
    EXPECT_THAT(log_, ElementsAre("editor.disappear" + suffix(), "home.appear" + suffix()));
    runDeferredDeletes();
    EXPECT_TRUE(closedEditor.isNull());
    EXPECT_EQ(window_.topViewController(), home);
    EXPECT_TRUE(home->isVisible());
}

TEST_P(ScreenStackTest, RefusesWhatCannotBeDoneWithoutRunningTheCompletion) {
    auto* home = new RecordingScreen("home", log_);
    window_.setRootViewController(home);
    window_.show();
    // Shared by both refused calls, so it stays false only if neither of them runs its completion.
    bool completionRan = false;
    EXPECT_FALSE(home->dismissViewController(animated(), [&] { completionRan = true; }))
        << "the root has nothing to close";

    auto* editor = new RecordingScreen("editor", log_);
    bool presented = false;
    ASSERT_TRUE(home->presentViewController(editor, animated(), [&] { presented = true; }));
    waitFor(presented);
    auto* second = new RecordingScreen("second", log_);
    // Presenting hands the screen over even when the answer is false: it is deleted later, so the
    // caller must neither keep using it nor delete it.
    QPointer<ViewController> refused(second);
    EXPECT_FALSE(home->presentViewController(second, animated(), [&] { completionRan = true; }))
        << "home already presents the editor";
    runDeferredDeletes();
    EXPECT_TRUE(refused.isNull()) << "a refused screen is not leaked";
    EXPECT_FALSE(completionRan);
    EXPECT_EQ(window_.topViewController(), editor);
}

TEST_P(ScreenStackTest, ClosingAScreenAlsoClosesEverythingAboveIt) {
    auto* home = new RecordingScreen("home", log_);
    window_.setRootViewController(home);
    window_.show();
    auto* editor = new RecordingScreen("editor", log_);
    auto* music = new RecordingScreen("music", log_);
    // Instant transitions let both presents finish inside their calls, so the stack of three is
    // built without waiting. The mode is switched off again before the dismissals, where the test
    // parameter decides.
    velora::ui::setAnimationsInstant(true);
    home->presentViewController(editor, true);
    editor->presentViewController(music, true);
    velora::ui::setAnimationsInstant(false);

    log_.clear();
    QPointer<ViewController> closedEditor(editor);
    QPointer<ViewController> closedMusic(music);
    bool dismissed = false;
    ASSERT_TRUE(editor->dismissViewController(animated(), [&] { dismissed = true; }));
    waitFor(dismissed);
    // The stack was home, editor, music. Dismissing from the editor removes music alone.
    EXPECT_EQ(window_.topViewController(), editor) << "editor closed what it presents";
    EXPECT_THAT(log_, ElementsAre("music.disappear" + suffix(), "editor.appear" + suffix()));

    // Presented without animation so that it is in place on return; its hooks are then cleared
    // from the log.
    ASSERT_TRUE(editor->presentViewController(new RecordingScreen("music2", log_), false));
    log_.clear();
    dismissed = false;
    // Two screens close in one step, editor and music2, with one pair of hooks and one completion.
    ASSERT_TRUE(home->dismissViewController(animated(), [&] { dismissed = true; }));
    waitFor(dismissed);
    EXPECT_THAT(log_, ElementsAre("music2.disappear" + suffix(), "home.appear" + suffix()))
        << "only the visible screen disappears; the covered editor is already out of sight";
    runDeferredDeletes();
    EXPECT_TRUE(closedEditor.isNull());
    EXPECT_TRUE(closedMusic.isNull());
    EXPECT_EQ(window_.topViewController(), home);
}

INSTANTIATE_TEST_SUITE_P(AnimatedAndNot, ScreenStackTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             // GoogleTest appends this to the test name, so it must be unique for
                             // each parameter and use only letters, digits and underscores.
                             return param.param ? "Animated" : "Immediate";
                         });

TEST(ScreenRegistryTest, MakesScreensByIdentifierWithTheServicesItWasGiven) {
    struct Greeter {
        std::string greeting;
    };
    class GreetingScreen : public ViewController {
      public:
        explicit GreetingScreen(const Greeter& service) : greeting(service.greeting) {}
        std::string greeting;
    };
    Log log;
    // The factories below capture the greeter and the log by reference, so both are declared
    // before the registry and outlive it.
    Greeter greeter{"hello"};
    ScreenRegistry registry;
    // Registered by enumerator but looked up by text below, so the two spellings have to
    // correspond.
    registry.registerScreen(velora::ui::ScreenId::RateShareController,
                            [&greeter] { return std::make_unique<GreetingScreen>(greeter); });
    registry.registerScreen(velora::ui::ScreenId::MusicViewController,
                            [&log] { return std::make_unique<RecordingScreen>("music", log); });

    // The typed form returns the screen as the requested class, which lets the test read its
    // greeting without a cast.
    const auto result = registry.instantiate<GreetingScreen>("RateShareController");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->greeting, "hello");
    EXPECT_FALSE(result->isViewLoaded()) << "loading waits for presentation";

    const auto music = registry.instantiateViewControllerWithIdentifier("MusicViewController");
    EXPECT_NE(dynamic_cast<RecordingScreen*>(music.get()), nullptr);
    // Making a screen runs none of its hooks; an entry here would mean that viewDidLoad ran too
    // early.
    EXPECT_TRUE(log.empty());

    // An identifier nobody registered gives null, as an empty one does, so callers have to check
    // the result.
    EXPECT_EQ(registry.instantiateViewControllerWithIdentifier("VideoEditController"), nullptr);
    EXPECT_EQ(registry.instantiateViewControllerWithIdentifier(""), nullptr);
    EXPECT_EQ(registry.instantiate<GreetingScreen>("MusicViewController"), nullptr)
        << "a screen of another class is not handed out as this one";
    EXPECT_TRUE(registry.contains("RateShareController"));
    EXPECT_FALSE(registry.contains("VideoEditController"));
}

}  // namespace
