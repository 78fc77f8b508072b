// The picture types: owned pixels, borrowed memory with any stride, and the checks applyFilter
// makes on what it is given.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "TestPictures.h"
#include "imaging/ApplyFilter.h"
#include "imaging/Image.h"

namespace imaging {
namespace {

using test::pixelAt;
using test::Rgba;

TEST(Image, OwnsPackedTransparentBlackPixels) {
    Image picture(5, 3);
    EXPECT_EQ(picture.width(), 5);
    EXPECT_EQ(picture.height(), 3);
    EXPECT_EQ(picture.strideBytes(), 20);
    EXPECT_FALSE(picture.isEmpty());
    // Rows are packed, so two rows of 5 pixels at 4 bytes each put row 2 exactly 2 × 20 = 40 bytes
    // after row 0.
    EXPECT_EQ(picture.row(2) - picture.row(0), 40);
    EXPECT_EQ(pixelAt(picture, 4, 2), (Rgba{0, 0, 0, 0}));
    EXPECT_TRUE(Image().isEmpty());
    // A negative size is an error, unlike the picture without pixels that the default constructor
    // gives.
    EXPECT_THROW(Image(-1, 4), std::invalid_argument);
}

TEST(Image, CopiesAreDeep) {
    Image original = test::flatPicture(2, 2, {10, 20, 30, 255});
    Image copy = original;
    copy.row(0)[0] = 99;
    EXPECT_EQ(pixelAt(original, 0, 0).r, 10);
    EXPECT_EQ(pixelAt(copy, 0, 0).r, 99);
}

TEST(ImageView, WrapsForeignMemoryWithPaddedRows) {
    // 3 × 2 pixels in rows of 16 bytes: 12 of pixels, 4 of padding the view must skip.
    std::vector<std::uint8_t> memory(32, 7);
    ImageView view{memory.data(), 3, 2, 16};
    // Green of pixel 2 is byte 2 × 4 + 1 = 9 of its row, and row 1 starts at byte 16 of the
    // memory, not at 12.
    view.row(1)[2 * kBytesPerPixel + 1] = 200;  // green of pixel (2, 1)
    EXPECT_EQ(memory[16 + 9], 200);

    const Image packed = Image::copyOf(view);
    EXPECT_EQ(packed.strideBytes(), 12);
    EXPECT_EQ(pixelAt(packed, 2, 1), (Rgba{7, 200, 7, 7}));
    EXPECT_EQ(pixelAt(packed, 0, 0), (Rgba{7, 7, 7, 7}));
}

TEST(ImageView, WellFormedNeedsRoomForEveryRow) {
    std::uint8_t memory[64] = {};
    EXPECT_TRUE(isWellFormed(ConstImageView(memory, 4, 4, 16)));
    // Four pixels need 16 bytes, so with a stride of 12 the last pixel of a row would also be the
    // first of the next.
    EXPECT_FALSE(isWellFormed(ConstImageView(memory, 4, 4, 12)));  // rows overlap
    EXPECT_FALSE(isWellFormed(ConstImageView(nullptr, 4, 4, 16)));
    EXPECT_FALSE(isWellFormed(ConstImageView(memory, -1, 4, 16)));
    EXPECT_TRUE(isWellFormed(ConstImageView(nullptr, 0, 0, 0)));  // the empty picture
}

TEST(ApplyFilter, RefusesMalformedViewsAndDifferentSizes) {
    Image source = test::flatPicture(8, 8, {1, 2, 3, 255});
    Image smaller(8, 7);
    FilterWorkspace workspace;
    EXPECT_THROW(applyFilter(FilterId::boxBlur, source, smaller.view(), workspace),
                 std::invalid_argument);
    // Rows of 8 pixels take 32 bytes, but this stride is 4. The sizes match the output's, so the
    // stride alone is the reason to refuse.
    const ConstImageView overlappingRows(source.row(0), 8, 8, 4);
    Image output(8, 8);
    EXPECT_THROW(applyFilter(FilterId::sepiaTone, overlappingRows, output.view(), workspace),
                 std::invalid_argument);
    // Valid ids run from 0 to kFilterCount - 1, so this is the first number past them. Both
    // pictures are well formed and of equal size, which leaves the id as the only cause for the
    // exception.
    EXPECT_THROW(applyFilter(static_cast<FilterId>(kFilterCount), source, output.view(), workspace),
                 std::invalid_argument);
}

TEST(ApplyFilter, EmptyPictureGivesEmptyPicture) {
    const FilterResult result = applyFilter("CIGaussianBlur", Image());
    // Nothing to filter counts as success: the result holds an image without pixels, not the
    // noOutput status.
    ASSERT_EQ(result.status, FilterStatus::filtered);
    ASSERT_TRUE(result.image.has_value());
    EXPECT_TRUE(result.image->isEmpty());
}

}  // namespace
}  // namespace imaging
