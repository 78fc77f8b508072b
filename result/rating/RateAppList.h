#pragma once
// The rating service's list: one record per app and publisher account, the strict decoding of the
// service's body, and the choice it makes for this app. Plain values; any thread.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace velora::rating {

// One entry of the rating service's list.
struct iOSRateAppList {
    QString appName;      // "appName": the display name of the app the entry is for
    QString accountName;  // "accountName": the publisher account it belongs to
    qint64 isCheck = 0;   // "isCheck": 1 asks for a rating, anything else does not

    friend bool operator==(const iOSRateAppList&, const iOSRateAppList&) = default;
};

// The publisher account whose entries count.
inline constexpr char ratingAccountName[] = "QZ";
// The name an app without a display name goes by.
inline constexpr char unknownAppName[] = "(unknown app name)";

// The body as a JSON array of records with the string keys "appName" and "accountName" and the
// integer key "isCheck" (other keys ignored). Nothing when the body is not such an array or any
// element lacks a key or has a value of another type: one bad element rejects the whole list.
std::optional<std::vector<iOSRateAppList>> decodeRateAppList(const QByteArray& body);

// The app's display name as the list names it: `bundleDisplayName`, or unknownAppName without one.
QString ratingDisplayName(const std::optional<QString>& bundleDisplayName);

enum class RatingDecision {
    ShowPopup,  // the entry asks for a rating and the user has not rated
    HidePopup,  // the entry says no, or the user has already rated
    NoEntry,    // no entry for this app and account: nothing changes
};

// Takes the first entry for `displayName` and the account "QZ" (exact, case-sensitive).
RatingDecision decideRatingPopup(const std::vector<iOSRateAppList>& list,
                                 const QString& displayName, bool isRate);

}  // namespace velora::rating
