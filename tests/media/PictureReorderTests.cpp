// The decoder's reorder window: pictures leave in presentation order however the decoder returns
// them, none is lost, pictures without a timestamp take one from their neighbours, and a packet
// that never becomes a picture holds nothing up for long.
#include <gtest/gtest.h>

#include <vector>

#include "media/decode/PictureReorder.h"

namespace {

using media::PictureReorder;

constexpr int64_t kNone = AV_NOPTS_VALUE;

// One step of a decoder's life: a packet sent (its time), or a picture returned (its time).
struct Step {
    enum Kind { packet, picture } kind;
    int64_t ticks;
};

struct ReorderCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<int64_t> expected;  // times given out, in order, the stream drained at the end
    // How many pictures leave before the drain: all but those that wait for the next anchor
    // packet (one showing later than all before it) to be sure nothing shows before them.
    size_t leftBeforeDrain;
};

void PrintTo(const ReorderCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

Step packet(int64_t ticks) {
    return {Step::packet, ticks};
}
Step picture(int64_t ticks) {
    return {Step::picture, ticks};
}

class PictureReorderTest : public ::testing::TestWithParam<ReorderCase> {};

TEST_P(PictureReorderTest, GivesEveryPictureOnceInPresentationOrder) {
    const ReorderCase& c = GetParam();
    PictureReorder reorder(10);
    std::vector<int64_t> left;
    auto take = [&](bool draining) {
        while (auto out = reorder.pop(draining)) {
            ASSERT_NE(out->frame, nullptr);
            left.push_back(out->ticks);
        }
    };
    for (const Step& step : c.steps) {
        if (step.kind == Step::packet) {
            reorder.packetSent(step.ticks);
        } else {
            reorder.push(media::makeFrame(), step.ticks);
        }
        take(false);
    }
    EXPECT_EQ(left.size(), c.leftBeforeDrain);
    take(true);
    EXPECT_EQ(left, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureReorderTest,
    ::testing::Values(
        ReorderCase{"in_order_with_no_delay",
                    {packet(0), picture(0), packet(10), picture(10), packet(20), picture(20)},
                    {0, 10, 20},
                    2},
        // Decode order I0 P30 B10 B20, returned as soon as decoded (reordering declared as none).
        ReorderCase{"returned_in_decode_order",
                    {packet(0), picture(0), packet(30), picture(30), packet(10), picture(10),
                     packet(20), picture(20)},
                    {0, 10, 20, 30},
                    1},
        // Under-declared pyramid: 40 comes back before 20, 10 and 30, which were sent after it.
        ReorderCase{"deeper_than_declared",
                    {packet(0), packet(40), packet(20), picture(0), packet(10), picture(40),
                     packet(30), picture(20), picture(10), picture(30)},
                    {0, 10, 20, 30, 40},
                    1},
        // The container gives no times (AVI's pictures before B-frames): the picture after 20
        // follows it, the first ones lead up to the first time.
        ReorderCase{"missing_times_from_neighbours",
                    {packet(kNone), picture(kNone), packet(kNone), picture(kNone), packet(20),
                     picture(20), packet(kNone), picture(kNone)},
                    {0, 10, 20, 30},
                    2},
        ReorderCase{"no_times_at_all",
                    {packet(kNone), picture(kNone), packet(kNone), picture(kNone)},
                    {0, 10},
                    0},
        // A packet the decoder dropped (sent before 30's, never returned) stops holding 30 back
        // as soon as 30 comes out; a field's second packet likewise.
        ReorderCase{
            "dropped_packet_holds_nothing",
            {packet(0), picture(0), packet(10), packet(20), packet(30), picture(10), picture(30)},
            {0, 10, 30},
            2},
        // The packets carry their decode times as presentation times (I0 P3 B1 B2 P6 B4 B5 at
        // 0, 10, 20, ...): the decoder's order is the true one, and the n-th picture it returns
        // shows at the n-th packet time, those that waited for a time of their own included.
        ReorderCase{"decode_times_as_presentation_times",
                    {packet(0), packet(10), picture(0), packet(20), picture(20), packet(30),
                     picture(30), packet(40), picture(10), packet(50), picture(50), packet(60),
                     picture(60), picture(40)},
                    {0, 10, 20, 30, 40, 50, 60},
                    7},
        // One damaged time, far after the pictures around it: it shows between them.
        ReorderCase{"one_damaged_time",
                    {packet(0), picture(0), packet(10), picture(10), packet(20), picture(20),
                     packet(5000), picture(5000), packet(40), picture(40), packet(50), picture(50)},
                    {0, 10, 20, 30, 40, 50},
                    5},
        // Two pictures at one time both leave.
        ReorderCase{"equal_times",
                    {packet(0), picture(0), packet(0), picture(0), packet(10), picture(10)},
                    {0, 0, 10},
                    2}),
    [](const ::testing::TestParamInfo<ReorderCase>& param) { return param.param.name; });

TEST(PictureReorder, AHeldBackPictureLeavesOnceTheWindowIsFull) {
    // A packet that shows before everything after it but never comes out: after a window's worth
    // of pictures the earliest leaves anyway, so nothing waits forever.
    PictureReorder reorder(1);
    reorder.packetSent(0);
    std::vector<int64_t> left;
    for (int64_t t = 1; t <= 40; ++t) {
        reorder.packetSent(t);
        reorder.push(media::makeFrame(), t);
        while (auto out = reorder.pop(false)) {
            left.push_back(out->ticks);
        }
    }
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.front(), 1);
    EXPECT_LE(40 - static_cast<int64_t>(left.size()),
              static_cast<int64_t>(PictureReorder::kMaxHeldPictures));
    // A picture too late for its place still leaves, at the time of the one before it.
    reorder.push(media::makeFrame(), 0);
    while (auto out = reorder.pop(true)) {
        left.push_back(out->ticks);
    }
    EXPECT_EQ(left.size(), 41u);
    EXPECT_TRUE(std::is_sorted(left.begin(), left.end()));
}

}  // namespace
