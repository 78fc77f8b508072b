/*
 * Holds the fixed list of filters and answers lookups by id, by title and by platform name. A
 * compile-time check ties each entry's position to its id, which lets a lookup by id index the
 * array directly, while names are found by a scan. The table is constant, so the references and
 * text views handed out stay valid for the whole run.
 */
#include "imaging/FilterTable.h"

namespace imaging {
namespace {

constexpr std::array<FilterEntry, kFilterCount> kTable{{
    {FilterId::original, "Original", "None"},
    {FilterId::sharpenLuminance, "Luminance", "CISharpenLuminance"},
    {FilterId::photoEffectChrome, "Chrome", "CIPhotoEffectChrome"},
    {FilterId::photoEffectFade, "Fade", "CIPhotoEffectFade"},
    {FilterId::photoEffectInstant, "Instant", "CIPhotoEffectInstant"},
    {FilterId::photoEffectNoir, "Noir", "CIPhotoEffectNoir"},
    {FilterId::photoEffectProcess, "Process", "CIPhotoEffectProcess"},
    {FilterId::photoEffectTonal, "Tonal", "CIPhotoEffectTonal"},
    {FilterId::photoEffectTransfer, "Transfer", "CIPhotoEffectTransfer"},
    {FilterId::sepiaTone, "SepiaTone", "CISepiaTone"},
    {FilterId::colorClamp, "ColorClamp", "CIColorClamp"},
    {FilterId::colorInvert, "ColorInvert", "CIColorInvert"},
    {FilterId::colorMonochrome, "ColorMonochrome", "CIColorMonochrome"},
    {FilterId::spotLight, "SpotLight", "CISpotLight"},
    {FilterId::colorPosterize, "ColorPosterize", "CIColorPosterize"},
    {FilterId::boxBlur, "BoxBlur", "CIBoxBlur"},
    {FilterId::discBlur, "DiscBlur", "CIDiscBlur"},
    {FilterId::gaussianBlur, "GaussianBlur", "CIGaussianBlur"},
    {FilterId::maskedVariableBlur, "MaskedVariableBlur", "CIMaskedVariableBlur"},
    {FilterId::medianFilter, "MedianFilter", "CIMedianFilter"},
    {FilterId::motionBlur, "MotionBlur", "CIMotionBlur"},
    {FilterId::noiseReduction, "NoiseReduction", "CINoiseReduction"},
}};

// If boxBlur and discBlur were swapped, index 15 would hold id 16 and the build would stop.
// Without this check, filterEntry would return the wrong title without any error.
constexpr bool indexedById() {
    for (int i = 0; i < kFilterCount; ++i) {
        if (static_cast<int>(kTable[static_cast<std::size_t>(i)].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(indexedById(), "each entry sits at the index its FilterId names");

}  // namespace

const std::array<FilterEntry, kFilterCount>& filterTable() {
    return kTable;
}

const FilterEntry& filterEntry(FilterId id) {
    // Bounds are checked by at(), which throws std::out_of_range. A negative id is caught too,
    // since the cast turns it into a huge index.
    return kTable.at(static_cast<std::size_t>(id));
}

// The comparison is exact and case-sensitive. No title or platform name appears twice in the
// table, so the order of the scan does not affect the result.
std::optional<FilterId> findFilter(std::string_view name) {
    for (const FilterEntry& entry : kTable) {
        if (entry.platformName == name || entry.title == name) {
            return entry.id;
        }
    }
    return std::nullopt;
}

}  // namespace imaging
