/*
 * Opens the review page through the supplied opener, at most three times in any 365 days, and
 * keeps the times as text in an INI file. A request first reads the times still inside the window,
 * gives up silently when they fill the limit, and writes the list back only once the opener has
 * reported success. Since the list written is the filtered one plus the new time, expired entries
 * drop out of the file then.
 */
#include "result/rating/ReviewRequester.h"

#include <QStringList>

#include <algorithm>

namespace velora::rating {
namespace {

constexpr char requestsKey[] = "reviewRequests";

}  // namespace

ReviewRequester::ReviewRequester(const QString& settingsFilePath, QUrl reviewPageURL,
                                 WebPageOpener openWebPage, Clock now)
    : settings_(settingsFilePath, QSettings::IniFormat),
      reviewPageURL_(std::move(reviewPageURL)),
      openWebPage_(std::move(openWebPage)),
      now_(std::move(now)) {}

QList<QDateTime> ReviewRequester::recentRequests() const {
    // Picks up what another QSettings on the same file has written since the last read.
    settings_.sync();
    const QDateTime windowStart = now_().addDays(-windowDays);
    QList<QDateTime> recent;
    for (const QString& text : settings_.value(requestsKey).toStringList()) {
        const QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
        // A time in the future (a clock set back) still counts: the limit must not reset.
        if (when.isValid() && when > windowStart) {
            recent.append(when);
        }
    }
    std::sort(recent.begin(), recent.end());
    return recent;
}

void ReviewRequester::requestReview() {
    QList<QDateTime> recent = recentRequests();
    if (recent.size() >= maxRequestsPerWindow) {
        return;
    }
    // A missing or failing opener leaves the history as it was, so the attempt uses up none of the
    // three.
    if (!openWebPage_ || !openWebPage_(reviewPageURL_)) {
        return;
    }
    recent.append(now_());
    QStringList texts;
    for (const QDateTime& when : recent) {
        texts.append(when.toUTC().toString(Qt::ISODateWithMs));
    }
    settings_.setValue(requestsKey, texts);
    settings_.sync();
}

}  // namespace velora::rating
