// The rating popup on the real result screen: presented over a stand-in editor through the screen
// registry, asking the loopback rating service named in the settings file. The popup slides in
// over the screen, a happy user is sent to the review page through the URL opener and not asked
// again, and closing the popup only moves it away.

#include "LoopbackRatingServer.h"
#include "ResultScreenFixture.h"

#include "result/rating/RatingPopup.h"
#include "result/rating/SuggestionButton.h"
#include "ui/Animation.h"
#include "ui/ToolButton.h"

#include <QCoreApplication>

namespace velora::testing {
namespace {

using rating::RatingCheckState;
using rating::RatingPopup;

constexpr char servicePath[] = "/ratingapi.php";
constexpr char reviewPage[] = "https://store.example.org/velora/review";

class ResultScreenRatingTest : public ResultScreenFixture, public ::testing::Test {
  protected:
    ResultScreenRatingTest() {
        ui::setAnimationsInstant(true);
        QSettings raw(settingsFile(), QSettings::IniFormat);
        raw.setValue(QStringLiteral("ratingServiceURL"), server_.url(QLatin1String(servicePath)));
        raw.setValue(QStringLiteral("reviewPageURL"), QString::fromLatin1(reviewPage));
        raw.sync();
        result::registerResultScreen(
            registry_, {settings_, library_, opener_, {}, {[this] { return reachable_; }, {}}});
        server_.serveJson(QLatin1String(servicePath),
                          R"([{"appName":"Other","accountName":"QZ","isCheck":0},
                              {"appName":"Velora","accountName":"QZ","isCheck":1}])");
    }
    ~ResultScreenRatingTest() override { ui::setAnimationsInstant(false); }

    // Presents a new result screen and waits until the rating service's answer was acted on.
    result::RateShareController& presentAndWait() {
        result::RateShareController& screen = *presentResult();
        rating::RatingPrompt* prompt = screen.ratingPrompt();
        EXPECT_NE(prompt, nullptr);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return prompt->ratingCheckState() != RatingCheckState::Waiting; }, 20'000));
        return screen;
    }

    void closeResult() {
        ASSERT_TRUE(result_->dismissViewController(false));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool storedIsRate() const {
        return QSettings(settingsFile(), QSettings::IniFormat)
            .value(QStringLiteral("isRate"), false)
            .toBool();
    }

    LoopbackRatingServer server_;
    bool reachable_ = true;
};

TEST_F(ResultScreenRatingTest, AHappyUserGoesToTheReviewPageAndIsNotAskedAgain) {
    result::RateShareController& screen = presentAndWait();
    RatingPopup& popup = *screen.ratingPrompt()->rateView();
    EXPECT_TRUE(screen.ratingPrompt()->isnetWork);
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.parentWidget(), &screen);
    EXPECT_EQ(popup.geometry().bottom() + 1, screen.height()) << "in place at the bottom";
    EXPECT_EQ(popup.width(), screen.width());
    ui::ToolButton* happy = popup.moodButton(602);
    EXPECT_EQ(screen.childAt(happy->mapTo(&screen, happy->rect().center())), happy)
        << "nothing of the screen covers the popup";

    QTest::mouseClick(popup.moodButton(602), Qt::LeftButton);
    EXPECT_EQ(popup.suggestionBtn->text(), QStringLiteral("Rate Now"));
    QTest::mouseClick(popup.suggestionBtn, Qt::LeftButton);
    EXPECT_EQ(desktop_->opened, QList<QUrl>{QUrl(QString::fromLatin1(reviewPage))});
    EXPECT_TRUE(storedIsRate());
    EXPECT_TRUE(popup.isVisible());

    // The next result screen asks again; the answer can only hide the popup now.
    closeResult();
    result::RateShareController& next = presentAndWait();
    EXPECT_EQ(server_.requestedPaths().size(), 2);
    EXPECT_EQ(next.ratingPrompt()->ratingDecision(), rating::RatingDecision::HidePopup);
    EXPECT_FALSE(next.ratingPrompt()->rateView()->isVisible());
}

TEST_F(ResultScreenRatingTest, ClosingMovesThePopupAwayAndTheNextScreenOffersItAgain) {
    result::RateShareController& screen = presentAndWait();
    RatingPopup& popup = *screen.ratingPrompt()->rateView();
    ASSERT_TRUE(popup.isVisible());
    QTest::mouseClick(popup.closeBtn, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return popup.ratebottomConstraints->constant() == -550; }, 5000));
    EXPECT_GE(popup.geometry().top(), screen.height());
    EXPECT_TRUE(popup.isVisible());
    EXPECT_FALSE(storedIsRate());

    closeResult();
    result::RateShareController& next = presentAndWait();
    EXPECT_TRUE(next.ratingPrompt()->rateView()->isVisible());
    EXPECT_EQ(next.ratingPrompt()->rateView()->ratebottomConstraints->constant(), 0);
}

TEST_F(ResultScreenRatingTest, OfflineTheServiceIsNotAsked) {
    reachable_ = false;
    result::RateShareController& screen = presentAndWait();
    EXPECT_FALSE(screen.ratingPrompt()->isnetWork);
    EXPECT_FALSE(screen.ratingPrompt()->rateView()->isVisible());
    QTest::qWait(200);
    EXPECT_TRUE(server_.requestedPaths().isEmpty());
}

}  // namespace
}  // namespace velora::testing
