#pragma once
// The rating prompt of the result screen: on load it decides, through the rating service and the
// "isRate" flag, whether to offer the popup; then it runs the popup's actions (moods, close,
// action button) and sends the user to the review request or the feedback mail. GUI thread only.

#include "result/rating/NetworkReachability.h"
#include "result/rating/RateAppList.h"
#include "result/rating/RatingPopup.h"
#include "result/rating/RatingServiceClient.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace velora::rating {

class RatingFlag;
class ReviewRequester;

// How the prompt reaches the rating service; tests put in a network of their own.
struct RatingNetwork {
    std::function<bool()> isNetworkReachable = &rating::isNetworkReachable;
    RatingServiceLimits serviceLimits = {};
};

// What the prompt works with. The references must outlive it.
struct RatingServices {
    RatingFlag& ratingFlag;  // "isRate"
    ReviewRequester& reviewRequester;
    QUrl ratingServiceURL;
    // The app's display name; the list knows an app without one as "(unknown app name)".
    std::optional<QString> bundleDisplayName;
    RatingNetwork network = {};
};

// How far the load's question to the rating service got.
enum class RatingCheckState {
    NotStarted,  // before prepareRatingPopup()
    Offline,     // the network was not reachable: nothing was asked
    Waiting,     // the request is running
    Finished,    // answered, or failed: see ratingDecision() and ratingServiceFailure()
};

class RatingPrompt : public QObject {
    Q_OBJECT

  public:
    // Presents the feedback mail from the result screen, which becomes the composer's delegate.
    using FeedbackMailPresenter = std::function<void()>;

    // Builds the popup (hidden, moved away) inside `host`, the result screen, and is owned by it.
    RatingPrompt(RatingServices services, QWidget* host, FeedbackMailPresenter presentFeedbackMail);
    ~RatingPrompt() override;

    // The popup.
    RatingPopup* rateView() const { return rateView_; }
    // Tag of the mood chosen last; none until a mood button is tapped.
    std::optional<int> currentseletedIndex;
    // The network was reachable when the screen loaded.
    bool isnetWork = false;

    // Step 2 of the result screen's load: refreshes the in-memory "isRate", hides the popup,
    // tests reachability and, when reachable, styles the popup and asks the rating service.
    void prepareRatingPopup();
    // Starts the request and returns at once; the answer shows or hides the popup later.
    void checkRatingService();

    // Slides the popup in: visible, bottom 0 over 1.0 s after 0.5 s, ease-in.
    void showRatingPopup();
    // Hidden and moved away (-550) at once.
    void hideRatingPopup();

    // Actions of the popup's buttons.
    void rateToolAction(QWidget* sender);
    void cancelRatingPopup(QObject* sender);
    void suggestionClick(QObject* sender);

    // The feedback mail opened from the result screen has closed, whatever its result: the user
    // is not asked again.
    void feedbackMailFinished();

    RatingCheckState ratingCheckState() const { return checkState_; }
    // The service's answer for this app, once it came.
    std::optional<RatingDecision> ratingDecision() const { return decision_; }
    // Why the service gave no usable answer, when it did not.
    std::optional<RatingServiceFailure> ratingServiceFailure() const { return failure_; }

  signals:
    // The rating service's question has ended (answered or failed).
    void ratingCheckFinished();

  private:
    void ratingServiceAnswered(const RatingServiceResult& result);
    void styleSuggestionButton(int tag);

    RatingServices services_;
    FeedbackMailPresenter presentFeedbackMail_;
    QPointer<RatingPopup> rateView_;
    RatingServiceClient* client_ = nullptr;
    RatingCheckState checkState_ = RatingCheckState::NotStarted;
    std::optional<RatingDecision> decision_;
    std::optional<RatingServiceFailure> failure_;
};

}  // namespace velora::rating
