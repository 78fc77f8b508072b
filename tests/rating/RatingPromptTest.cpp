// Whether a result screen offers the rating popup: asked of the loopback rating service over the
// real network path, decided by the first entry for this app and the account "QZ" and by "isRate";
// without network nothing is asked; a bad answer leaves the popup hidden.

#include "RatingPromptFixture.h"

#include "result/rating/FittingLabel.h"
#include "result/rating/RatingPopup.h"

#include <QTimer>

namespace velora::testing {
namespace {

using rating::RatingCheckState;
using rating::RatingDecision;
using rating::RatingPopup;
using rating::RatingServiceFailure;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class RatingPromptTest : public RatingPromptFixture {};

// One row of the decision table: the list the service sends, the display name handed to the prompt
// (nothing: the app has none), the flag stored before loading, and the decision expected.
struct ServiceCase {
    const char* what;
    QByteArray list;
    std::optional<QString> displayName;
    bool isRate;
    std::optional<RatingDecision> decision;  // nothing: the list was rejected
};

TEST_F(RatingPromptTest, TheServiceAnswerDecidesThePopup) {
    const QString velora = QStringLiteral("Velora");
    // An entry counts when both app name and account match, and the first such entry decides. One
    // malformed element rejects the whole list, even when a good match comes before it. The row
    // with "(unknown app name)" needs the json delimiter, because the text contains a closing
    // parenthesis followed by a quote, which would end a plain raw string early.
    const ServiceCase cases[] = {
        {"two matching entries: the first wins",
         R"([{"appName":"Velora","accountName":"QZ","isCheck":1},
             {"appName":"Velora","accountName":"QZ","isCheck":0}])",
         velora, false, RatingDecision::ShowPopup},
        {"two matching entries: the first wins, hiding",
         R"([{"appName":"Velora","accountName":"QZ","isCheck":0},
             {"appName":"Velora","accountName":"QZ","isCheck":1}])",
         velora, false, RatingDecision::HidePopup},
        {"the right app with another account is ignored",
         R"([{"appName":"Velora","accountName":"XY","isCheck":1}])", velora, false,
         RatingDecision::NoEntry},
        {"isCheck 2 hides", R"([{"appName":"Velora","accountName":"QZ","isCheck":2}])", velora,
         false, RatingDecision::HidePopup},
        {"isCheck 0 hides", R"([{"appName":"Velora","accountName":"QZ","isCheck":0}])", velora,
         false, RatingDecision::HidePopup},
        {"an element without isCheck rejects the list",
         R"([{"appName":"Velora","accountName":"QZ","isCheck":1},
             {"appName":"Other","accountName":"QZ"}])",
         velora, false, std::nullopt},
        {"no display name: only the unknown name matches",
         R"json([{"appName":"Velora","accountName":"QZ","isCheck":1},
             {"appName":"(unknown app name)","accountName":"QZ","isCheck":1}])json",
         std::nullopt, false, RatingDecision::ShowPopup},
        {"no display name: the app's own entry does not match",
         R"([{"appName":"Velora","accountName":"QZ","isCheck":1}])", std::nullopt, false,
         RatingDecision::NoEntry},
        {"already rated: still asked, and can only hide",
         R"([{"appName":"Velora","accountName":"QZ","isCheck":1}])", velora, true,
         RatingDecision::HidePopup},
    };
    for (const ServiceCase& each : cases) {
        serve(each.list);
        // Has to come before the load, which is when the prompt reads the flag.
        storeIsRate(each.isRate);
        // The server's log keeps growing over the cases, so each one is measured against the count
        // at its start.
        const int asked = static_cast<int>(server_.requestedPaths().size());
        rating::RatingPrompt& prompt = makePrompt(each.displayName);
        loadAndWait(prompt);
        EXPECT_TRUE(prompt.isnetWork) << each.what;
        // Exactly one request per load, also when the app is already rated: the flag changes the
        // decision, not whether the service is asked.
        EXPECT_EQ(server_.requestedPaths().size(), asked + 1) << each.what;
        // NoEntry and an empty decision are different results. The first means a valid list
        // without a match, the second means that there was no usable list.
        EXPECT_EQ(prompt.ratingDecision(), each.decision) << each.what;
        if (!each.decision) {
            EXPECT_EQ(prompt.ratingServiceFailure(), RatingServiceFailure::NotAList) << each.what;
        }
        const RatingPopup& popup = *prompt.rateView();
        // An empty optional compares unequal to ShowPopup, so a rejected list falls under hidden
        // together with HidePopup and NoEntry.
        const bool shown = each.decision == RatingDecision::ShowPopup;
        EXPECT_EQ(popup.isVisible(), shown) << each.what;
        // The constraint and the real geometry are both checked, since a constant that was set but
        // not laid out would leave the widget where it was.
        EXPECT_EQ(popup.ratebottomConstraints->constant(),
                  shown ? RatingPopup::shownBottom : RatingPopup::awayBottom)
            << each.what;
        EXPECT_EQ(bottomOffset(popup), shown ? 0 : 550) << each.what;
        EXPECT_FALSE(prompt.currentseletedIndex.has_value()) << each.what;
    }
}

TEST_F(RatingPromptTest, ShowingPreparesThePopup) {
    serve(R"([{"appName":"Velora","accountName":"QZ","isCheck":1}])");
    rating::RatingPrompt& prompt = makePrompt();
    loadAndWait(prompt);
    const RatingPopup& popup = *prompt.rateView();
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.mainInstruction->text(),
              QStringLiteral("We tried to make this app helpful and easy to use.Please select "
                             "how you feel."));
    EXPECT_TRUE(popup.mainInstruction->adjustsFontSizeToFitWidth());
    // The preferred size is an upper bound: fitting may shrink the font but must not enlarge it.
    EXPECT_LE(popup.mainInstruction->font().pixelSize(),
              popup.mainInstruction->preferredPixelSize());
    EXPECT_EQ(popup.layerStyle().cornerRadius, 10);
    EXPECT_EQ(popup.layerStyle().shadowRadius, 1);
    EXPECT_EQ(popup.layerStyle().shadowOffset, QPointF(-1, 1));
    EXPECT_EQ(popup.layerStyle().shadowColor, QColor(85, 85, 85));
    // On top of the host, inside it, as wide as it.
    EXPECT_EQ(popup.geometry().left(), 0);
    EXPECT_EQ(popup.width(), hostWidth);
    // The bottom edge is flush with the host, so a top below 844 / 2 = 422 means that the card
    // takes up less than half of the screen.
    EXPECT_GT(popup.geometry().top(), hostHeight / 2);
}

TEST_F(RatingPromptTest, WithoutNetworkNothingIsAsked) {
    // A yes answer is ready, so if the popup stays hidden it is because of the missing network and
    // not because of the list.
    serve(R"([{"appName":"Velora","accountName":"QZ","isCheck":1}])");
    reachable_ = false;
    rating::RatingPrompt& prompt = makePrompt();
    // Returns without an answer, because the wait ends on any state other than Waiting, and
    // Offline is one.
    loadAndWait(prompt);
    QTest::qWait(200);  // a request, had one been made, would have reached the server by now
    EXPECT_FALSE(prompt.isnetWork);
    EXPECT_EQ(prompt.ratingCheckState(), RatingCheckState::Offline);
    EXPECT_TRUE(server_.requestedPaths().isEmpty());
    EXPECT_FALSE(prompt.rateView()->isVisible());
    EXPECT_TRUE(prompt.rateView()->mainInstruction->text().isEmpty())
        << "without network the popup is not even styled";
}

TEST_F(RatingPromptTest, ABadServiceLeavesThePopupHiddenAndTheScreenRunning) {
    using Kind = LoopbackResponse::Kind;
    const QByteArray yes = R"([{"appName":"Velora","accountName":"QZ","isCheck":1}])";
    // The redirect's target holds a valid yes list, so following the redirect would produce a
    // decision instead of the expected failure.
    server_.serveJson(QStringLiteral("/moved.php"), yes);
    // The fixture's limits shape these cases: silence ends after 1500 ms and the endless body is
    // dropped once it passes 4096 bytes, both far inside the 20 seconds the loop below waits.
    const struct {
        const char* what;
        LoopbackResponse response;
        RatingServiceFailure failure;
    } cases[] = {
        {"timeout", LoopbackResponse::of(Kind::Silent), RatingServiceFailure::Timeout},
        {"huge body", LoopbackResponse::of(Kind::Endless), RatingServiceFailure::TooLarge},
        {"redirect to another host",
         LoopbackResponse::redirect(302,
                                    server_.urlByName(QStringLiteral("/moved.php")).toEncoded()),
         RatingServiceFailure::RedirectRefused},
        {"not JSON", LoopbackResponse::withBody("<html>Sorry</html>"),
         RatingServiceFailure::NotAList},
    };
    for (const auto& each : cases) {
        server_.serve(QLatin1String(servicePath), each.response);
        rating::RatingPrompt& prompt = makePrompt();
        // Called directly and not through loadAndWait(), which would run the event loop and lose
        // the chance to see the Waiting state.
        prompt.prepareRatingPopup();
        // prepareRatingPopup() came back before the answer; the event loop keeps running.
        EXPECT_EQ(prompt.ratingCheckState(), RatingCheckState::Waiting) << each.what;
        bool timerRan = false;
        // A zero timer fires as soon as the event loop turns, so it stays unfired if the prompt
        // blocks the thread until the request is over.
        QTimer::singleShot(0, &host_, [&] { timerRan = true; });
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return prompt.ratingCheckState() == RatingCheckState::Finished; }, 20'000));
        EXPECT_TRUE(timerRan) << each.what;
        EXPECT_EQ(prompt.ratingServiceFailure(), each.failure) << each.what;
        // A failure leaves the decision empty rather than turning it into HidePopup, so the two
        // can still be told apart.
        EXPECT_FALSE(prompt.ratingDecision().has_value()) << each.what;
        EXPECT_FALSE(prompt.rateView()->isVisible()) << each.what;
    }
    // Looked at after all cases: the redirect has to be refused before its target is asked, not
    // after the answer has come.
    EXPECT_FALSE(server_.requestedPaths().contains(QStringLiteral("/moved.php")));
}

TEST_F(RatingPromptTest, TheDecisionUsesTheCopyReadAtLoad) {
    rating::RatingPrompt& prompt = makePrompt();
    // The delay of 300 ms leaves time to set the flag while the request runs, and stays well under
    // the limit of 1500 ms, so the answer still arrives.
    server_.serve(
        QLatin1String(servicePath),
        LoopbackResponse::late(R"([{"appName":"Velora","accountName":"QZ","isCheck":1}])", 300));
    prompt.prepareRatingPopup();
    // Rated elsewhere while the request runs: this screen's decision does not change.
    flag_.setIsRate();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return prompt.ratingCheckState() == RatingCheckState::Finished; }, 20'000));
    EXPECT_EQ(prompt.ratingDecision(), RatingDecision::ShowPopup);
    EXPECT_TRUE(prompt.rateView()->isVisible());

    // The next screen reads the flag again and only hides.
    rating::RatingPrompt& next = makePrompt();
    // The service still answers yes, 300 ms late, so the flag is all that differs from the first
    // screen.
    loadAndWait(next);
    EXPECT_EQ(next.ratingDecision(), RatingDecision::HidePopup);
    EXPECT_FALSE(next.rateView()->isVisible());
}

}  // namespace
}  // namespace velora::testing
