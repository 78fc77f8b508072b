// A track's colour tags are read as the file gives them when FFmpeg knows them, and as
// unspecified when a damaged stream puts any other number there.
#include "media/ColourMatrix.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Stores a raw number in an enum field the way a demuxer fed a damaged header does.
template <typename Field>
void storeRaw(Field& field, int value) {
    std::memcpy(&field, &value, sizeof field);
}

TEST(ColourOf, KeepsKnownTagsAndTurnsUnknownNumbersIntoUnspecified) {
    struct Case {
        int primaries, transfer, matrix, range;
        media::PictureColour expected;
    };
    const Case cases[] = {
        {AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, {1, 1, 1, 1}},
        {AVCOL_PRI_BT2020,
         AVCOL_TRC_ARIB_STD_B67,
         AVCOL_SPC_BT2020_NCL,
         AVCOL_RANGE_JPEG,
         {9, 18, 9, 2}},
        {97, 200, 97, -1, {2, 2, 2, 0}},  // what a damaged H.264 header handed over
        {15, 19, 15, 3, {2, 2, 2, 0}},    // between or past the named numbers
    };
    for (const Case& c : cases) {
        AVCodecParameters parameters{};
        storeRaw(parameters.color_primaries, c.primaries);
        storeRaw(parameters.color_trc, c.transfer);
        storeRaw(parameters.color_space, c.matrix);
        storeRaw(parameters.color_range, c.range);
        const media::PictureColour colour = media::colourOf(parameters);
        EXPECT_EQ(colour.primaries, c.expected.primaries) << c.primaries;
        EXPECT_EQ(colour.transfer, c.expected.transfer) << c.transfer;
        EXPECT_EQ(colour.matrix, c.expected.matrix) << c.matrix;
        EXPECT_EQ(colour.range, c.expected.range) << c.range;
    }
}

}  // namespace
