// The filter table's order, titles and names, lookup by either, and what callers get for a name
// nobody knows and for the filter that has no output.
#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "TestPictures.h"
#include "imaging/ApplyFilter.h"
#include "imaging/FilterTable.h"

namespace imaging {
namespace {

// Three things must agree for each row: its position in the table, the number behind its id, and
// the entry filterEntry finds for that id. Noir, for example, is row 5 here, so
// FilterId::photoEffectNoir must have the value 5. Inserting or moving an entry therefore means
// changing the enum and this list together.
TEST(FilterTable, HasTheStripEntriesInOrder) {
    // The list holds 22 rows. If kFilterCount were smaller, the extra rows would not compile; if
    // it were larger, the tail would be filled with empty pairs, which the title comparison then
    // sees.
    constexpr std::pair<std::string_view, std::string_view> kExpected[kFilterCount] = {
        {"Original", "None"},
        {"Luminance", "CISharpenLuminance"},
        {"Chrome", "CIPhotoEffectChrome"},
        {"Fade", "CIPhotoEffectFade"},
        {"Instant", "CIPhotoEffectInstant"},
        {"Noir", "CIPhotoEffectNoir"},
        {"Process", "CIPhotoEffectProcess"},
        {"Tonal", "CIPhotoEffectTonal"},
        {"Transfer", "CIPhotoEffectTransfer"},
        {"SepiaTone", "CISepiaTone"},
        {"ColorClamp", "CIColorClamp"},
        {"ColorInvert", "CIColorInvert"},
        {"ColorMonochrome", "CIColorMonochrome"},
        {"SpotLight", "CISpotLight"},
        {"ColorPosterize", "CIColorPosterize"},
        {"BoxBlur", "CIBoxBlur"},
        {"DiscBlur", "CIDiscBlur"},
        {"GaussianBlur", "CIGaussianBlur"},
        {"MaskedVariableBlur", "CIMaskedVariableBlur"},
        {"MedianFilter", "CIMedianFilter"},
        {"MotionBlur", "CIMotionBlur"},
        {"NoiseReduction", "CINoiseReduction"},
    };
    const auto& table = filterTable();
    for (int i = 0; i < kFilterCount; ++i) {
        const FilterEntry& entry = table[static_cast<std::size_t>(i)];
        EXPECT_EQ(static_cast<int>(entry.id), i);
        EXPECT_EQ(entry.title, kExpected[i].first);
        EXPECT_EQ(entry.platformName, kExpected[i].second);
        // The addresses are compared, not the contents, so filterEntry has to hand out the table's
        // own element; returning an equal copy would fail.
        EXPECT_EQ(&filterEntry(entry.id), &entry);
    }
}

TEST(FilterTable, FindsByPlatformNameOrTitleExactly) {
    EXPECT_EQ(findFilter("CIPhotoEffectNoir"), FilterId::photoEffectNoir);
    EXPECT_EQ(findFilter("Noir"), FilterId::photoEffectNoir);
    EXPECT_EQ(findFilter("None"), FilterId::original);
    EXPECT_EQ(findFilter("Original"), FilterId::original);
    EXPECT_EQ(findFilter("CIMaskedVariableBlur"), FilterId::maskedVariableBlur);
    // Case counts, and so does the whole length: "CISepia" is only the beginning of "CISepiaTone"
    // and must not match it.
    EXPECT_EQ(findFilter("noir"), std::nullopt);
    EXPECT_EQ(findFilter("CISepia"), std::nullopt);
    EXPECT_EQ(findFilter(""), std::nullopt);
}

TEST(ApplyFilter, UnknownNameGivesNoImage) {
    // This name has the usual CI form but no row in the table, and the caller learns that from the
    // status instead of an exception.
    const FilterResult result = applyFilter("CIPixellate", test::colourfulPicture(16, 16));
    EXPECT_EQ(result.status, FilterStatus::unknownName);
    EXPECT_FALSE(result.image.has_value());
}

TEST(ApplyFilter, OriginalGivesTheSourceUnchanged) {
    const Image source = test::colourfulPicture(24, 16);
    for (std::string_view name : {"None", "Original"}) {
        const FilterResult result = applyFilter(name, source);
        // An assertion that stops the test is needed here, because the next line dereferences the
        // optional image.
        ASSERT_EQ(result.status, FilterStatus::filtered) << name;
        EXPECT_TRUE(test::samePixels(*result.image, source)) << name;
    }
}

TEST(ApplyFilter, MaskedVariableBlurWithoutMaskHasNoOutput) {
    const Image source = test::colourfulPicture(24, 16);
    const FilterResult result = applyFilter("CIMaskedVariableBlur", source);
    EXPECT_EQ(result.status, FilterStatus::noOutput);
    EXPECT_FALSE(result.image.has_value());

    // Into a frame: told so, and the frame is left exactly as it was.
    Image frame = test::flatPicture(24, 16, {9, 8, 7, 255});
    // The overload for a caller's frame takes an id, not a name, and returns the bare status,
    // since the pixels would go into the frame.
    FilterWorkspace workspace;
    EXPECT_EQ(applyFilter(FilterId::maskedVariableBlur, source, frame.view(), workspace),
              FilterStatus::noOutput);
    EXPECT_TRUE(test::samePixels(frame, test::flatPicture(24, 16, {9, 8, 7, 255})));
}

}  // namespace
}  // namespace imaging
