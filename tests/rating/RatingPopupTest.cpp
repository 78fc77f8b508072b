// The popup's actions on real widgets: sliding in and away, the three moods and what they set,
// and where the action button leads (review request or feedback mail) with the "isRate" flag.

#include "RatingPromptFixture.h"

#include "result/rating/FittingLabel.h"
#include "result/rating/SuggestionButton.h"
#include "ui/ToolButton.h"

#include <QLabel>

namespace velora::testing {
namespace {

using rating::RatingPopup;
using State = ui::ToolButton::State;

// The tests tell the moods apart by button tag: 600 needs help, 601 gives a suggestion, 602 is
// happy. Animations are instant in the fixture, so positions can be read straight after a call,
// except where the code queues its work first.
class RatingPopupTest : public RatingPromptFixture {
  protected:
    // A result screen whose service said yes: the popup is in place.
    rating::RatingPrompt& shownPrompt() {
        // The entry matches the fixture's default display name and the account, with isCheck 1.
        // The stored "isRate" must be false as well, or the decision is to hide and the visibility
        // check below fails.
        serve(R"([{"appName":"Velora","accountName":"QZ","isCheck":1}])");
        // This destroys the fixture's previous prompt, so a reference from an earlier call dangles
        // from here on.
        rating::RatingPrompt& prompt = makePrompt();
        loadAndWait(prompt);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void
        // and this one returns a reference.
        EXPECT_TRUE(prompt.rateView()->isVisible());
        return prompt;
    }

    static void tapMood(rating::RatingPrompt& prompt, int tag) {
        QTest::mouseClick(prompt.rateView()->moodButton(tag), Qt::LeftButton);
    }
};

// Calls the prompt's show and hide directly, so neither the service nor "isRate" plays a part.
TEST_F(RatingPopupTest, ShowSlidesInAndHideTakesAway) {
    rating::RatingPrompt& prompt = makePrompt();
    RatingPopup& popup = *prompt.rateView();
    EXPECT_FALSE(popup.isVisible());
    // The offset is positive below the host, while the constraint holds the same distance negated.
    // With a host 844 high, an offset of 550 puts the popup's bottom edge at 1394.
    EXPECT_EQ(bottomOffset(popup), 550) << "starts away below the host";

    prompt.showRatingPopup();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.ratebottomConstraints->constant(), 0);
    EXPECT_EQ(bottomOffset(popup), 0);

    // Hiding both moves the popup away and makes it invisible, unlike Cancel, which just moves it.
    prompt.hideRatingPopup();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.ratebottomConstraints->constant(), -550);
    EXPECT_EQ(bottomOffset(popup), 550);
}

TEST_F(RatingPopupTest, EachMoodSetsItsTextsAndShrinksTheRow) {
    const struct {
        int tag;
        const char* heading;
        const char* subheading;
        const char* title;
    } table[] = {
        {600, "Need Help", "Don't worry, we are here to help you.", "ASK FOR HELP"},
        {601, "Give Suggestion", "Or maybe, ask for new feature", "SEND"},
        {602, "Thank You", "Please write a review on the App Store", "Rate Now"},
    };
    rating::RatingPrompt& prompt = shownPrompt();
    RatingPopup& popup = *prompt.rateView();
    // Taken before the first tap, so all three moods are compared with the untouched layout and
    // not with the mood before.
    const int rowTopBefore = popup.moodButton(600)->y();
    // The moods are tapped one after another on the same popup. The layout values must come out
    // the same after the second and third tap, which shows that the shrinking does not add up.
    for (const auto& mood : table) {
        tapMood(prompt, mood.tag);
        EXPECT_EQ(prompt.currentseletedIndex, mood.tag);
        for (int tag : {600, 601, 602}) {
            // Selection is exclusive: tapping 601 must also deselect 600. The failure message
            // names the tapped mood, not the button being looked at.
            EXPECT_EQ(popup.moodButton(tag)->isSelected(), tag == mood.tag) << mood.tag;
            EXPECT_EQ(popup.moodButton(tag)->size(), QSize(44, 44)) << mood.tag;
        }
        EXPECT_EQ(popup.instructionLbl->text(), QLatin1String(mood.heading));
        EXPECT_EQ(popup.instructionLbl2->text(), QLatin1String(mood.subheading));
        EXPECT_EQ(popup.suggestionBtn->text(), QLatin1String(mood.title));
        // The long instruction gives up both its text and its height, which makes room for the row
        // to move up.
        EXPECT_TRUE(popup.mainInstruction->text().isEmpty());
        EXPECT_EQ(popup.mainInstruction->height(), 0);
        EXPECT_EQ(popup.rategoodbtnverticleConstraints, -35);
        EXPECT_EQ(popup.maininstrucverticlaconstrints, 5);
        EXPECT_EQ(popup.goodbtnWidthCOnstraints, 44);
        EXPECT_EQ(popup.goodBtnHeightConstraints, 44);
        EXPECT_EQ(popup.mainInstrucHeightConstraints, 0);
        EXPECT_LT(popup.moodButton(600)->y(), rowTopBefore) << "the row moved up";
        EXPECT_EQ(popup.suggestionBtn->cornerRadius(), 6);
        EXPECT_EQ(popup.suggestionBtn->backgroundColor(), QColor(85, 85, 85));
        // The border keeps a width of 2 but is fully transparent, so width and colour have to be
        // checked separately.
        EXPECT_EQ(popup.suggestionBtn->borderColor().alpha(), 0);
        EXPECT_EQ(popup.suggestionBtn->borderWidth(), 2);
        EXPECT_EQ(bottomOffset(popup), 0) << "the card stays on the host's bottom edge";
    }
}

TEST_F(RatingPopupTest, HappyThenNeedsHelpLeavesTheTitleWhite) {
    rating::RatingPrompt& prompt = shownPrompt();
    RatingPopup& popup = *prompt.rateView();
    const QColor sceneColour = popup.suggestionBtn->titleColor(State::Normal);
    // If the scene's colour were already white, the later checks could not tell a kept colour from
    // a changed one.
    ASSERT_NE(sceneColour, QColor(Qt::white));

    tapMood(prompt, 600);
    EXPECT_EQ(popup.suggestionBtn->titleColor(State::Normal), sceneColour)
        << "need help keeps the scene's colour";
    tapMood(prompt, 602);
    EXPECT_EQ(popup.suggestionBtn->titleColor(State::Normal), QColor(Qt::white));
    // The same tap as the first one gives another colour: 600 sets the texts but not the title
    // colour, so the white left by 602 stays. The result depends on the order of taps.
    tapMood(prompt, 600);
    EXPECT_EQ(popup.suggestionBtn->titleColor(State::Normal), QColor(Qt::white));
    EXPECT_EQ(popup.suggestionBtn->text(), QStringLiteral("ASK FOR HELP"));
    // What is drawn: the title's pixels are white on the dark grey button.
    const QImage drawn = popup.suggestionBtn->grab().toImage();
    // Walks along the middle row of the image until it meets one pixel of pure white. Smoothed
    // glyph edges blend with the grey and do not count.
    bool whitePixel = false;
    for (int x = 0; x < drawn.width() && !whitePixel; ++x) {
        whitePixel = drawn.pixelColor(x, drawn.height() / 2) == QColor(Qt::white);
    }
    EXPECT_TRUE(whitePixel);
}

TEST_F(RatingPopupTest, TheActionButtonBeforeAnyMoodRequestsAReview) {
    rating::RatingPrompt& prompt = shownPrompt();
    // Without this, a flag that was already set would make the check after the click pass for
    // nothing.
    ASSERT_FALSE(storedIsRate());
    QTest::mouseClick(prompt.rateView()->suggestionBtn, Qt::LeftButton);
    EXPECT_EQ(openedPages_, QList<QUrl>{QUrl(QStringLiteral("https://velora.example/review"))});
    EXPECT_TRUE(storedIsRate());
    EXPECT_EQ(feedbackMails_, 0);
    EXPECT_TRUE(prompt.rateView()->isVisible()) << "the popup stays where it is";
    EXPECT_EQ(bottomOffset(*prompt.rateView()), 0);
}

TEST_F(RatingPopupTest, TheActionButtonLeadsWhereTheMoodSays) {
    const struct {
        int tag;
        int feedbackMails;
        int reviewPages;
    } table[] = {{600, 1, 0}, {601, 1, 0}, {602, 0, 1}};
    for (const auto& mood : table) {
        // Cleared before the prompt is made, because the prompt reads the flag at load and a
        // stored true would keep the popup hidden.
        storeIsRate(false);
        // The mail counter and the page list belong to the fixture and outlive the prompt, so
        // without a reset the counts would run on from one mood to the next.
        feedbackMails_ = 0;
        openedPages_.clear();
        rating::RatingPrompt& prompt = shownPrompt();
        tapMood(prompt, mood.tag);
        QTest::mouseClick(prompt.rateView()->suggestionBtn, Qt::LeftButton);
        EXPECT_EQ(feedbackMails_, mood.feedbackMails) << mood.tag;
        EXPECT_EQ(openedPages_.size(), mood.reviewPages) << mood.tag;
        // The mail sets the flag only when it closes; the review request at once.
        EXPECT_EQ(storedIsRate(), mood.reviewPages == 1) << mood.tag;
    }
}

TEST_F(RatingPopupTest, ClosingTheFeedbackMailSetsIsRate) {
    rating::RatingPrompt& prompt = shownPrompt();
    tapMood(prompt, 601);
    QTest::mouseClick(prompt.rateView()->suggestionBtn, Qt::LeftButton);
    ASSERT_EQ(feedbackMails_, 1);
    ASSERT_FALSE(storedIsRate());
    // The fixture's feedback mail is a callback that just counts, so the test has to report the
    // closing itself.
    prompt.feedbackMailFinished();  // cancelled, sent or failed alike
    EXPECT_TRUE(storedIsRate());
    EXPECT_TRUE(openedPages_.isEmpty());

    // The next result screen still asks the service, and the answer only hides.
    rating::RatingPrompt& next = makePrompt();
    // The server still gives the yes answer set up by shownPrompt(), so it is the stored flag that
    // turns showing into hiding. The first prompt is gone by now and must not be used.
    loadAndWait(next);
    EXPECT_EQ(next.ratingDecision(), rating::RatingDecision::HidePopup);
    EXPECT_FALSE(next.rateView()->isVisible());
}

TEST_F(RatingPopupTest, CancelMovesThePopupAwayWithoutHidingIt) {
    rating::RatingPrompt& prompt = shownPrompt();
    RatingPopup& popup = *prompt.rateView();
    tapMood(prompt, 602);
    QTest::mouseClick(popup.closeBtn, Qt::LeftButton);
    // The dissolve is scheduled on the main queue.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return popup.ratebottomConstraints->constant() == -550; }, 5000));
    EXPECT_EQ(bottomOffset(popup), 550);
    // The top edge is at 844 + 550 minus the popup's height, so this holds as long as the card is
    // no taller than 550.
    EXPECT_GE(popup.geometry().top(), hostHeight) << "entirely below the host";
    EXPECT_TRUE(popup.isVisible()) << "moved away, not hidden";
    EXPECT_EQ(popup.opacity(), 1.0) << "opaque again after the dissolve";
    // A mood had been chosen, yet closing counts neither as a review nor as feedback, so a later
    // screen may ask again.
    EXPECT_FALSE(storedIsRate());
    EXPECT_TRUE(openedPages_.isEmpty());
}

TEST_F(RatingPopupTest, OnlyThePopupsMoodButtonsChooseAMood) {
    rating::RatingPrompt& prompt = shownPrompt();
    // Carries the tag of a real mood button but is not part of the popup, so a check by tag alone
    // would accept it. The close button is the opposite case: part of the popup, but no mood.
    ui::ToolButton stranger;
    stranger.setTag(600);
    prompt.rateToolAction(&stranger);
    prompt.rateToolAction(prompt.rateView()->closeBtn);
    EXPECT_FALSE(prompt.currentseletedIndex.has_value());
    // 64 is the width before any mood; a mood that got through would have made it 44.
    EXPECT_EQ(prompt.rateView()->goodbtnWidthCOnstraints, 64);
}

}  // namespace
}  // namespace velora::testing
