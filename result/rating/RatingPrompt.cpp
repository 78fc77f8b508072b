/*
 * Drives the rating popup from the load-time check to the user's final choice. Preparing refreshes
 * the stored flag, tests the network and starts a request; its answer arrives later from the event
 * loop and shows the popup or keeps it away. A mood tap records the chosen tag and rearranges the
 * card, and the action button later reads that tag to choose between mail and review. The flag is
 * stored on the review path and when the feedback mail closes, but not when the popup is closed.
 */
#include "result/rating/RatingPrompt.h"

#include "result/rating/FittingLabel.h"
#include "result/rating/Moods.h"
#include "result/rating/RatingFlag.h"
#include "result/rating/RatingPopup.h"
#include "result/rating/ReviewRequester.h"
#include "result/rating/SuggestionButton.h"
#include "ui/Animation.h"
#include "ui/MainQueue.h"
#include "ui/ToolButton.h"

#include <QLabel>

namespace velora::rating {
namespace {

using ui::ToolButton;

// The platform's dark grey (a third of white).
constexpr QColor darkGray{85, 85, 85};

constexpr char question[] =
    "We tried to make this app helpful and easy to use.Please select how you feel.";

constexpr int slideInMs = 1000;
constexpr int slideInDelayMs = 500;
// Serves as both the fade's length and the delay before the popup moves away, so the two end
// together.
constexpr int dissolveMs = 1000;

QString text(std::string_view view) {
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

}  // namespace

// The popup is a child of the host, not of the prompt, so the destructor has to delete it. If it
// is already gone, the QPointer is null and the delete does nothing.
RatingPrompt::RatingPrompt(RatingServices services, QWidget* host,
                           FeedbackMailPresenter presentFeedbackMail)
    : QObject(host),
      services_(std::move(services)),
      presentFeedbackMail_(std::move(presentFeedbackMail)),
      rateView_(new RatingPopup(host)) {
    connect(rateView_, &RatingPopup::moodTapped, this,
            [this](QWidget* button) { rateToolAction(button); });
    connect(rateView_, &RatingPopup::closeTapped, this,
            [this] { cancelRatingPopup(rateView_->closeBtn); });
    connect(rateView_, &RatingPopup::suggestionTapped, this,
            [this] { suggestionClick(rateView_->suggestionBtn); });
}

RatingPrompt::~RatingPrompt() {
    delete rateView_.data();  // the popup goes with the prompt that runs it
}

void RatingPrompt::prepareRatingPopup() {
    // Comes before the request, because ratingServiceAnswered() decides with this in-memory copy.
    services_.ratingFlag.refresh();
    rateView_->hide();
    // An empty function counts as unreachable.
    isnetWork = services_.network.isNetworkReachable && services_.network.isNetworkReachable();
    if (!isnetWork) {
        // This path ends without ratingCheckFinished(); the state is the sign that nothing was
        // asked.
        checkState_ = RatingCheckState::Offline;
        return;
    }
    rateView_->mainInstruction->setText(QString::fromLatin1(question));
    rateView_->mainInstruction->setAdjustsFontSizeToFitWidth(true);
    rateView_->setLayerStyle({.cornerRadius = 10,
                              .shadowRadius = 1,
                              .shadowOffset = QPointF(-1, 1),
                              .shadowColor = darkGray});
    checkRatingService();
}

void RatingPrompt::checkRatingService() {
    // One question at a time: a new one replaces (and cancels) the one running.
    delete client_;
    // Deleting the old client also drops its requests and their callbacks, so a late answer cannot
    // overwrite the state set below.
    client_ = new RatingServiceClient(services_.network.serviceLimits, this);
    checkState_ = RatingCheckState::Waiting;
    decision_.reset();
    failure_.reset();
    // Even a URL that fetch() rejects is reported through a zero timer, so the state is still
    // Waiting when this method returns. The client is a child of the prompt, so the callback
    // cannot outlive `this`.
    client_->fetch(services_.ratingServiceURL,
                   [this](const RatingServiceResult& result) { ratingServiceAnswered(result); });
}

void RatingPrompt::ratingServiceAnswered(const RatingServiceResult& result) {
    if (const auto* failure = std::get_if<RatingServiceFailure>(&result)) {
        // A failure leaves the popup as prepareRatingPopup() left it: hidden.
        failure_ = *failure;
    } else {
        decision_ = decideRatingPopup(std::get<std::vector<iOSRateAppList>>(result),
                                      ratingDisplayName(services_.bundleDisplayName),
                                      services_.ratingFlag.isRate());
        if (*decision_ == RatingDecision::ShowPopup) {
            showRatingPopup();
        } else if (*decision_ == RatingDecision::HidePopup) {
            hideRatingPopup();
        }
    }
    // Set before the signal, so that a receiver reads the finished state together with the
    // decision or failure.
    checkState_ = RatingCheckState::Finished;
    emit ratingCheckFinished();
}

void RatingPrompt::showRatingPopup() {
    // Made visible while still below the host's edge, so the slide is what brings it into view.
    // With the delay it arrives after 1.5 s.
    rateView_->show();
    rateView_->raise();
    rateView_->ratebottomConstraints->animateConstant(
        RatingPopup::shownBottom, {slideInMs, slideInDelayMs, QEasingCurve::InQuad});
}

void RatingPrompt::hideRatingPopup() {
    rateView_->hide();
    // The constant goes back too, so the next showRatingPopup() slides in from below again.
    rateView_->ratebottomConstraints->setConstant(RatingPopup::awayBottom);
}

// Closing does not store "isRate", so a later load may offer the popup again.
void RatingPrompt::cancelRatingPopup(QObject*) {
    ui::runOnMain(QPointer<RatingPopup>(rateView_), [popup = rateView_] {
        // A cross-dissolve: the popup fades out where it is, and when the fade ends it is away
        // (the constant reads -550 from the start), opaque again for a later showing.
        ui::animateProperty(popup, "opacity", 0.0, {dissolveMs, 0, QEasingCurve::Linear}, [popup] {
            // The fade ends a second later, when the popup may already be deleted; the captured
            // QPointer is null then.
            if (popup) {
                popup->setOpacity(1.0);
            }
        });
        // A duration of 0 after the 1000 ms delay makes this a jump at the end of the fade, not a
        // visible slide.
        popup->ratebottomConstraints->animateConstant(RatingPopup::awayBottom,
                                                      {0, dissolveMs, QEasingCurve::Linear});
    });
}

void RatingPrompt::rateToolAction(QWidget* sender) {
    const auto* button = qobject_cast<ToolButton*>(sender);
    // A null sender, another kind of widget or an unknown tag all end up as a null mood.
    const Mood* mood = button != nullptr ? moodWithTag(button->tag()) : nullptr;
    if (mood == nullptr || rateView_->moodButton(mood->tag) != button) {
        return;  // only the popup's own mood buttons choose a mood
    }
    // Clears all the buttons first, so exactly one is selected however often the user changes
    // mood.
    for (const Mood& each : moods) {
        rateView_->moodButton(each.tag)->setSelected(false);
    }
    rateView_->moodButton(mood->tag)->setSelected(true);
    // suggestionClick() reads this tag to choose its action.
    currentseletedIndex = mood->tag;

    RatingPopup& popup = *rateView_;
    // These values make the card compact: the question starts at 83 with no height, the mood row
    // at 83 + 50 - 35 = 98 and the action button at 98 + 44 + 28 = 170. The popup shrinks from 348
    // to 252. Choosing another mood sets the same sizes again, so only the first tap changes the
    // height.
    popup.rategoodbtnverticleConstraints = -35;
    popup.maininstrucverticlaconstrints = 5;
    popup.goodbtnWidthCOnstraints = 44;
    popup.goodBtnHeightConstraints = 44;
    popup.mainInstrucHeightConstraints = 0;
    popup.mainInstruction->setText(QString());
    popup.instructionLbl->setText(text(mood->heading));
    popup.instructionLbl2->setText(text(mood->subheading));
    popup.suggestionBtn->setText(text(mood->actionTitle));
    styleSuggestionButton(mood->tag);
    // Comes last, because the new constants have no effect until the layout runs.
    popup.layoutIfNeeded();
}

void RatingPrompt::styleSuggestionButton(int tag) {
    SuggestionButton& button = *rateView_->suggestionBtn;
    button.setCornerRadius(6);
    button.setBackgroundColor(darkGray);
    button.setBorderColor(Qt::transparent);
    button.setBorderWidth(2);
    // Only the happy mood sets the title colour; the others keep whatever it is by then.
    if (tag == happyTag) {
        // Happy first and then another mood keeps white; another mood first keeps the highlight
        // colour from buildScene().
        button.setTitleColor(ToolButton::State::Normal, Qt::white);
    }
}

void RatingPrompt::suggestionClick(QObject*) {
    // Without a chosen mood this is null, and the button goes to the review request.
    const Mood* mood = currentseletedIndex ? moodWithTag(*currentseletedIndex) : nullptr;
    if (mood != nullptr && mood->action == MoodAction::FeedbackMail) {
        if (presentFeedbackMail_) {
            presentFeedbackMail_();
        }
        // The flag is not stored yet on this path; feedbackMailFinished() does that once the mail
        // has closed.
        return;
    }
    services_.reviewRequester.requestReview();
    // Stored as soon as the request is made, whatever the user then does with it.
    services_.ratingFlag.setIsRate();
}

void RatingPrompt::feedbackMailFinished() {
    services_.ratingFlag.setIsRate();
}

}  // namespace velora::rating
