// The export's picture slots: material no faster than 60 pictures a second keeps every picture
// whatever its container did to the times; faster material keeps at most one picture per slot,
// evenly.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "media/export/PictureSlots.h"

namespace {

struct SlotsCase {
    const char* name;
    int count;
    std::function<double(int)> seconds;  // picture i's time
    std::vector<int> kept;               // the pictures kept among the first few, in order
    int keptCount;                       // of all `count`
};

void PrintTo(const SlotsCase& c, std::ostream* out) {
    *out << c.name;
}

class PictureSlotsTest : public ::testing::TestWithParam<SlotsCase> {};

TEST_P(PictureSlotsTest, KeepsWhatFitsSixtyASecond) {
    const SlotsCase& c = GetParam();
    media::PictureSlots slots;
    std::vector<int> kept;
    for (int i = 0; i < c.count; ++i) {
        if (slots.keep(media::Time::fromSeconds(c.seconds(i), 90000))) {
            kept.push_back(i);
        }
    }
    EXPECT_EQ(static_cast<int>(kept.size()), c.keptCount);
    kept.resize(std::min(kept.size(), c.kept.size()));
    EXPECT_EQ(kept, c.kept);
}

// 30 pictures a second stored in milliseconds (0, 33, 67, 100, ...), at twice the speed.
double millisecondsHalved(int i) {
    return std::round(i * 1000.0 / 30.0) / 1000.0 / 2.0;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureSlotsTest,
    ::testing::Values(
        SlotsCase{"thirty_in_milliseconds_at_twice_the_speed",
                  90,
                  millisecondsHalved,
                  {0, 1, 2, 3, 4, 5},
                  90},
        // 90 kHz ticks from a millisecond clock: 2970 and 3060 ticks apart, at twice the speed.
        SlotsCase{"ticks_with_jitter_at_twice_the_speed",
                  600,
                  [](int i) { return std::round(i * 1000.0 / 30.0) * 90 / 90000.0 / 2.0; },
                  {0, 1, 2, 3},
                  600},
        // A phone's uneven rhythm: now and then a picture 13 ms after the one before.
        SlotsCase{
            "uneven_thirty",
            110,
            [](int i) { return i / 30.0 + (i % 4 == 1 ? 0.011 : 0) - (i % 7 == 3 ? 0.009 : 0); },
            {0, 1, 2, 3},
            110},
        SlotsCase{"sixty", 120, [](int i) { return i / 60.0; }, {0, 1, 2}, 120},
        // Twice 59.94 and twice 60 a second: every other picture.
        SlotsCase{"twice_59_94", 180, [](int i) { return i * 1.001 / 120.0; }, {0, 2, 4, 6}, 90},
        SlotsCase{"one_hundred_twenty", 240, [](int i) { return i / 120.0; }, {0, 2, 4, 6}, 120},
        // 90 and 80 a second: the first picture in each 60th of a second.
        SlotsCase{"ninety", 90, [](int i) { return i / 90.0; }, {0, 2, 3, 5, 6}, 60},
        SlotsCase{"eighty", 80, [](int i) { return i / 80.0; }, {0, 2, 3, 4, 6}, 60},
        // 66 a second: nearly a slot apart each, but never more than one slot ahead.
        SlotsCase{"sixty_six", 66, [](int i) { return i / 66.0; }, {0, 1, 2, 3}, 61}),
    [](const ::testing::TestParamInfo<SlotsCase>& param) { return param.param.name; });

}  // namespace
