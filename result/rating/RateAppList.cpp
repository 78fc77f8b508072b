/*
 * Turns the service's reply into a decision about the popup in two separate steps.
 * decodeRateAppList checks the whole body and yields either a complete list or nothing;
 * decideRatingPopup then searches that list with the name from ratingDisplayName and the user's
 * rated state.
 */
#include "result/rating/RateAppList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace velora::rating {
namespace {

// JSON numbers arrive as doubles; an integer is one with no fraction that a double holds exactly.
std::optional<qint64> integerValue(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    constexpr double largestExact = 9007199254740992.0;  // 2^53
    const double number = value.toDouble();
    // So 1.0 is accepted as 1 while 1.5 is refused. The bound also keeps the cast below within the
    // range of qint64.
    if (std::trunc(number) != number || std::fabs(number) > largestExact) {
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

std::optional<iOSRateAppList> decodeRecord(const QJsonValue& element) {
    if (!element.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = element.toObject();
    const QJsonValue appName = object.value(QLatin1String("appName"));
    const QJsonValue accountName = object.value(QLatin1String("accountName"));
    const std::optional<qint64> isCheck = integerValue(object.value(QLatin1String("isCheck")));
    if (!appName.isString() || !accountName.isString() || !isCheck) {
        return std::nullopt;
    }
    return iOSRateAppList{appName.toString(), accountName.toString(), *isCheck};
}

}  // namespace

std::optional<std::vector<iOSRateAppList>> decodeRateAppList(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // An empty array passes and gives an empty list, which is different from the empty result for
    // a malformed body.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    const QJsonArray array = document.array();
    std::vector<iOSRateAppList> list;
    list.reserve(static_cast<std::size_t>(array.size()));
    for (const QJsonValue& element : array) {
        std::optional<iOSRateAppList> record = decodeRecord(element);
        if (!record) {
            return std::nullopt;
        }
        list.push_back(std::move(*record));
    }
    return list;
}

QString ratingDisplayName(const std::optional<QString>& bundleDisplayName) {
    // Only a missing name is replaced; one that is present but empty is kept.
    return bundleDisplayName.value_or(QString::fromLatin1(unknownAppName));
}

RatingDecision decideRatingPopup(const std::vector<iOSRateAppList>& list,
                                 const QString& displayName, bool isRate) {
    const QString account = QString::fromLatin1(ratingAccountName);
    for (const iOSRateAppList& entry : list) {
        if (entry.appName == displayName && entry.accountName == account) {
            // The first match settles it, so later duplicates are ignored. With isCheck 1 the
            // popup shows only if isRate is false; with 0 or 2 it is hidden either way.
            return entry.isCheck == 1 && !isRate ? RatingDecision::ShowPopup
                                                 : RatingDecision::HidePopup;
        }
    }
    return RatingDecision::NoEntry;
}

}  // namespace velora::rating
