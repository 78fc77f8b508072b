// The rating service's list is decoded strictly (one bad element rejects it all), and the first
// entry for this app and the account "QZ" decides.

#include "result/rating/RateAppList.h"

#include <gtest/gtest.h>

#include <ostream>

namespace velora::rating {

// Lets GoogleTest print readable entries when a comparison fails. It must stay in the type's own
// namespace, outside the unnamed one below, to be found by argument-dependent lookup.
void PrintTo(const iOSRateAppList& entry, std::ostream* out) {
    *out << '{' << entry.appName.toStdString() << ", " << entry.accountName.toStdString() << ", "
         << entry.isCheck << '}';
}

namespace {

// expected tells two outcomes apart: nullopt means the body was rejected, while an empty list
// means it was valid and held no records.
struct DecodeCase {
    const char* what;
    QByteArray body;
    std::optional<std::vector<iOSRateAppList>> expected;
};

using List = std::vector<iOSRateAppList>;

TEST(RateAppListTest, DecodesOnlyWellFormedLists) {
    // The accepted rows come first and mark the limits of tolerance: unknown keys are ignored, and
    // 2.0 counts as the integer 2. The rows after the empty list must be rejected. 1.5 is not
    // whole, and 1e300 is whole but far too large to convert. In the first rejected row the
    // leading record is valid, so a decoder that merely skipped bad elements would return one
    // entry and fail.
    const DecodeCase cases[] = {
        {"two records, other keys ignored",
         R"([{"appName":"Velora","accountName":"QZ","isCheck":1,"extra":[1,2]},
             {"appName":"Other","accountName":"AB","isCheck":0}])",
         List{{"Velora", "QZ", 1}, {"Other", "AB", 0}}},
        {"an integer written with a zero fraction",
         R"([{"appName":"A","accountName":"B","isCheck":2.0}])", List{{"A", "B", 2}}},
        {"negative isCheck", R"([{"appName":"A","accountName":"B","isCheck":-1}])",
         List{{"A", "B", -1}}},
        {"empty list", "[]", List{}},
        {"an element without isCheck rejects the list",
         R"([{"appName":"Velora","accountName":"QZ","isCheck":1},{"appName":"A","accountName":"B"}])",
         std::nullopt},
        {"isCheck as a string", R"([{"appName":"Velora","accountName":"QZ","isCheck":"1"}])",
         std::nullopt},
        {"isCheck as a boolean", R"([{"appName":"Velora","accountName":"QZ","isCheck":true}])",
         std::nullopt},
        {"isCheck with a fraction", R"([{"appName":"Velora","accountName":"QZ","isCheck":1.5}])",
         std::nullopt},
        {"isCheck beyond exact integers",
         R"([{"appName":"Velora","accountName":"QZ","isCheck":1e300}])", std::nullopt},
        {"appName as a number", R"([{"appName":7,"accountName":"QZ","isCheck":1}])", std::nullopt},
        {"accountName null", R"([{"appName":"Velora","accountName":null,"isCheck":1}])",
         std::nullopt},
        {"keys in another case", R"([{"AppName":"Velora","accountname":"QZ","isCheck":1}])",
         std::nullopt},
        {"snake-case keys", R"([{"app_name":"Velora","account_name":"QZ","is_check":1}])",
         std::nullopt},
        {"an element that is not an object",
         R"([{"appName":"A","accountName":"B","isCheck":1}, 3])", std::nullopt},
        {"an object instead of a list", R"({"appName":"Velora","accountName":"QZ","isCheck":1})",
         std::nullopt},
        {"HTML", "<html><body>Not here</body></html>", std::nullopt},
        {"truncated JSON", R"([{"appName":"Velora","accountName":"QZ","isCh)", std::nullopt},
        {"trailing garbage", R"([] [])", std::nullopt},
        {"empty body", "", std::nullopt},
    };
    for (const DecodeCase& each : cases) {
        // Compares the whole optional, so the order of the records and each of their fields count.
        // EXPECT_EQ lets the remaining rows run after a mismatch, and the row's text says which
        // one failed.
        EXPECT_EQ(decodeRateAppList(each.body), each.expected) << each.what;
    }
}

// displayName is the name before ratingDisplayName has been applied, so nullopt stands for an app
// without one. isRate tells whether the user has already rated.
struct DecisionCase {
    const char* what;
    List list;
    std::optional<QString> displayName;
    bool isRate;
    RatingDecision expected;
};

TEST(RateAppListTest, TheFirstEntryForThisAppAndAccountDecides) {
    // NoEntry differs from HidePopup: it means that no record matched, not that a matching one
    // said no. In the first "first match wins" row, "Other" is passed over and the "Velora" record
    // with isCheck 0 decides, although a later one has 1. The isCheck 2 row pins down that only 1
    // asks for the popup, not just any non-zero value. The "qz" row shows that the account is
    // compared case-sensitively too.
    const DecisionCase cases[] = {
        {"asks, not rated", {{"Velora", "QZ", 1}}, "Velora", false, RatingDecision::ShowPopup},
        {"asks, already rated", {{"Velora", "QZ", 1}}, "Velora", true, RatingDecision::HidePopup},
        {"isCheck 0", {{"Velora", "QZ", 0}}, "Velora", false, RatingDecision::HidePopup},
        {"isCheck 2", {{"Velora", "QZ", 2}}, "Velora", false, RatingDecision::HidePopup},
        {"first match wins (hide)",
         {{"Other", "QZ", 1}, {"Velora", "QZ", 0}, {"Velora", "QZ", 1}},
         "Velora",
         false,
         RatingDecision::HidePopup},
        {"first match wins (show)",
         {{"Velora", "QZ", 1}, {"Velora", "QZ", 0}},
         "Velora",
         false,
         RatingDecision::ShowPopup},
        {"another account is skipped",
         {{"Velora", "AB", 0}, {"Velora", "QZ", 1}},
         "Velora",
         false,
         RatingDecision::ShowPopup},
        {"only another account", {{"Velora", "qz", 1}}, "Velora", false, RatingDecision::NoEntry},
        {"names compare case-sensitively",
         {{"velora", "QZ", 1}},
         "Velora",
         false,
         RatingDecision::NoEntry},
        {"empty list", {}, "Velora", false, RatingDecision::NoEntry},
        {"no display name: the unknown name matches",
         {{"Velora", "QZ", 0}, {"(unknown app name)", "QZ", 1}},
         std::nullopt,
         false,
         RatingDecision::ShowPopup},
        {"no display name: nothing else matches",
         {{"Velora", "QZ", 1}},
         std::nullopt,
         false,
         RatingDecision::NoEntry},
    };
    for (const DecisionCase& each : cases) {
        // The name goes through ratingDisplayName first, so the rows test both functions together.
        // With nullopt it yields "(unknown app name)", which a list entry can match like an
        // ordinary name; the last row shows that it does not act as a wildcard.
        EXPECT_EQ(decideRatingPopup(each.list, ratingDisplayName(each.displayName), each.isRate),
                  each.expected)
            << each.what;
    }
}

}  // namespace
}  // namespace velora::rating
