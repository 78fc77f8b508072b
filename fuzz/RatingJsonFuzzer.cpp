// Decodes the input as the rating service's body and, when it is a list, makes the popup's choice.
#include <algorithm>

#include "fuzz/FuzzInput.h"
#include "result/rating/RateAppList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velora::rating;
    // This constructor copies the bytes, and the explicit length keeps a zero byte in the input
    // from ending the body early.
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<std::vector<iOSRateAppList>> list = decodeRateAppList(body);
    if (!list) {
        return 0;
    }
    const QString name = ratingDisplayName(QStringLiteral("Velora"));
    RatingDecision decision = decideRatingPopup(*list, name, false);
    // Only the last argument differs from the call above, so that flag alone has to rule out the
    // popup, whatever the list holds.
    velora::fuzz::check(decideRatingPopup(*list, name, true) != RatingDecision::ShowPopup,
                        "a user who rated is never asked again");
    if (decision == RatingDecision::ShowPopup) {
        // The search stops at the first entry that matches both name and account, so among
        // duplicates only that one is held to isCheck == 1.
        const iOSRateAppList& first =
            *std::find_if(list->begin(), list->end(), [&](const iOSRateAppList& entry) {
                return entry.appName == name && entry.accountName == ratingAccountName;
            });
        velora::fuzz::check(first.isCheck == 1, "only an entry that asks shows the popup");
    }
    return 0;
}
