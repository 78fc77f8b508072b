#pragma once
// The filter table: the 22 entries of the filter strip in their fixed order, each with its button
// title and its platform filter name. Entry 0 ("Original", "None") is no filter at all.
// Constant data: any thread.
#include <array>
#include <optional>
#include <string_view>

namespace imaging {

// The value is the entry's index in the table, which is also the strip button's tag.
enum class FilterId {
    original,
    sharpenLuminance,
    photoEffectChrome,
    photoEffectFade,
    photoEffectInstant,
    photoEffectNoir,
    photoEffectProcess,
    photoEffectTonal,
    photoEffectTransfer,
    sepiaTone,
    colorClamp,
    colorInvert,
    colorMonochrome,
    spotLight,
    colorPosterize,
    boxBlur,
    discBlur,
    gaussianBlur,
    maskedVariableBlur,
    medianFilter,
    motionBlur,
    noiseReduction,
};

inline constexpr int kFilterCount = 22;

struct FilterEntry {
    FilterId id;
    std::string_view title;         // the strip button's label, e.g. "Noir"
    std::string_view platformName;  // e.g. "CIPhotoEffectNoir"; "None" for the original
};

const std::array<FilterEntry, kFilterCount>& filterTable();
const FilterEntry& filterEntry(FilterId id);

// The entry whose platform name or title is exactly `name` ("CIPhotoEffectNoir" or "Noir").
std::optional<FilterId> findFilter(std::string_view name);

}  // namespace imaging
