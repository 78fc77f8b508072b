#pragma once
// A rating prompt inside a real phone-sized host widget, with "isRate" and the review history in a
// scratch settings file, a recording web-page opener, a recording feedback mail, a switchable
// network, and the loopback rating service. Animations land at once.

#include "LoopbackRatingServer.h"
#include "result/rating/RatingFlag.h"
#include "result/rating/RatingPopup.h"
#include "result/rating/RatingPrompt.h"
#include "result/rating/ReviewRequester.h"
#include "ui/Animation.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace velora::testing {

class RatingPromptFixture : public ::testing::Test {
  protected:
    static constexpr int hostWidth = 390;
    static constexpr int hostHeight = 844;
    static constexpr char servicePath[] = "/ratingapi.php";

    RatingPromptFixture() {
        ui::setAnimationsInstant(true);
        host_.resize(hostWidth, hostHeight);
        host_.show();
    }
    ~RatingPromptFixture() override { ui::setAnimationsInstant(false); }

    // A new prompt in the host, as a new result screen makes one. The previous one goes.
    rating::RatingPrompt& makePrompt(
        std::optional<QString> displayName = QStringLiteral("Velora")) {
        prompt_.reset();
        prompt_ = std::make_unique<rating::RatingPrompt>(
            rating::RatingServices{.ratingFlag = flag_,
                                   .reviewRequester = reviews_,
                                   .ratingServiceURL = server_.url(QLatin1String(servicePath)),
                                   .bundleDisplayName = std::move(displayName),
                                   .network = testNetwork()},
            &host_, [this] { ++feedbackMails_; });
        return *prompt_;
    }

    // The switchable network, with short limits.
    rating::RatingNetwork testNetwork() {
        return {.isNetworkReachable = [this] { return reachable_; },
                .serviceLimits = {.timeoutMs = 1500, .maxBodyBytes = 4096, .maxRedirects = 3}};
    }

    // Load step 2, then waits until the service's answer (if asked) has been acted on.
    void loadAndWait(rating::RatingPrompt& prompt) {
        prompt.prepareRatingPopup();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return prompt.ratingCheckState() != rating::RatingCheckState::Waiting; },
            20'000));
    }

    void serve(const QByteArray& json) { server_.serveJson(QLatin1String(servicePath), json); }

    // Writes "isRate" as another run of the app would have left it.
    void storeIsRate(bool isRate) {
        QSettings(settingsFile_, QSettings::IniFormat).setValue(QStringLiteral("isRate"), isRate);
    }
    bool storedIsRate() const {
        return QSettings(settingsFile_, QSettings::IniFormat)
            .value(QStringLiteral("isRate"), false)
            .toBool();
    }

    // Where the popup's bottom edge is, relative to the host's bottom edge (0: flush).
    static int bottomOffset(const rating::RatingPopup& popup) {
        return popup.geometry().bottom() + 1 - hostHeight;
    }

    QTemporaryDir dir_;
    const QString settingsFile_ = dir_.filePath(QStringLiteral("Velora.conf"));
    rating::RatingFlag flag_{settingsFile_};
    QList<QUrl> openedPages_;
    rating::ReviewRequester reviews_{settingsFile_,
                                     QUrl(QStringLiteral("https://velora.example/review")),
                                     [this](const QUrl& page) {
                                         openedPages_.append(page);
                                         return true;
                                     }};
    LoopbackRatingServer server_;
    bool reachable_ = true;
    int feedbackMails_ = 0;
    QWidget host_;
    std::unique_ptr<rating::RatingPrompt> prompt_;
};

}  // namespace velora::testing
