// The review request opens the review page at most three times in any 365 days, remembers it
// across runs, and counts only the times the page actually opened.

#include "result/rating/ReviewRequester.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velora::rating {
namespace {

class ReviewRequesterTest : public ::testing::Test {
  protected:
    ReviewRequester make() {
        return ReviewRequester(
            settingsFile_, reviewPage_,
            [this](const QUrl& page) {
                if (!opens_) {
                    return false;
                }
                opened_.append(page);
                return true;
            },
            [this] { return now_; });
    }

    QTemporaryDir dir_;
    const QString settingsFile_ = dir_.filePath(QStringLiteral("Velora.conf"));
    const QUrl reviewPage_{QStringLiteral("https://velora.example/review")};
    QDateTime now_ = QDateTime(QDate(2026, 1, 10), QTime(12, 0), Qt::UTC);
    bool opens_ = true;
    QList<QUrl> opened_;
};

TEST_F(ReviewRequesterTest, OpensThePageAtMostThreeTimesInAYear) {
    ReviewRequester requester = make();
    const int dayOffsets[] = {0, 40, 200, 300, 364};  // the last two fall inside the first's year
    for (int offset : dayOffsets) {
        now_ = QDateTime(QDate(2026, 1, 10), QTime(12, 0), Qt::UTC).addDays(offset);
        requester.requestReview();
    }
    EXPECT_EQ(opened_, QList<QUrl>(3, reviewPage_));

    // A year after the first request, one more fits; a fresh object (a new run) knows the rest.
    now_ = QDateTime(QDate(2026, 1, 10), QTime(12, 0), Qt::UTC).addDays(366);
    ReviewRequester nextRun = make();
    EXPECT_EQ(nextRun.recentRequests().size(), 2);
    nextRun.requestReview();
    nextRun.requestReview();
    EXPECT_EQ(opened_.size(), 4);
}

TEST_F(ReviewRequesterTest, APageThatDidNotOpenIsNotCounted) {
    ReviewRequester requester = make();
    opens_ = false;
    for (int i = 0; i < 5; ++i) {
        requester.requestReview();
    }
    EXPECT_TRUE(requester.recentRequests().isEmpty());
    opens_ = true;
    requester.requestReview();
    EXPECT_EQ(opened_.size(), 1);
    EXPECT_EQ(requester.recentRequests(), QList<QDateTime>{now_});
}

TEST_F(ReviewRequesterTest, AClockSetBackDoesNotResetTheLimit) {
    ReviewRequester requester = make();
    for (int i = 0; i < 3; ++i) {
        requester.requestReview();
    }
    now_ = now_.addDays(-30);
    requester.requestReview();
    EXPECT_EQ(opened_.size(), 3);
}

}  // namespace
}  // namespace velora::rating
