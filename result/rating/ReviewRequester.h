#pragma once
// What stands for the platform's review request: opens Velora's review page in the browser, and,
// like the platform's request, at most three times in any 365 days, silently ignoring the rest.
// The times it opened the page are kept in the settings file. The caller gets no answer, as with
// the platform's request. GUI thread only.

#include <QDateTime>
#include <QList>
#include <QSettings>
#include <QUrl>

#include <functional>

namespace velora::rating {

class ReviewRequester {
  public:
    // Opens a web page; false when it could not (the URL opener refuses anything but https).
    using WebPageOpener = std::function<bool(const QUrl& page)>;
    using Clock = std::function<QDateTime()>;

    static constexpr int maxRequestsPerWindow = 3;
    static constexpr int windowDays = 365;

    // Keeps its history under "reviewRequests" in the settings file `settingsFilePath` (INI).
    ReviewRequester(const QString& settingsFilePath, QUrl reviewPageURL, WebPageOpener openWebPage,
                    Clock now = &QDateTime::currentDateTimeUtc);

    // Opens the review page unless the page was opened maxRequestsPerWindow times within the
    // last windowDays days.
    void requestReview();

    // When the page was opened within the current window, oldest first.
    QList<QDateTime> recentRequests() const;

  private:
    mutable QSettings settings_;
    QUrl reviewPageURL_;
    WebPageOpener openWebPage_;
    Clock now_;
};

}  // namespace velora::rating
