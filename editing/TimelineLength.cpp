/*
 * Folds the edits in list order, each resulting length being what the next edit is checked against
 * and computed from: 10 s at speed 2 is 5 s, and a trim from 1 to 4 then leaves 3 s.
 */
#include "editing/TimelineLength.h"

#include <algorithm>
#include <memory>
#include <type_traits>

#include "operations/curves/CurvePresets.h"

namespace velora::editing {
namespace {

// Null when the named preset is not found; the points count only when no preset is named.
std::shared_ptr<const curves::SpeedCurve> curveOver(const CurveEdit& edit, double seconds) {
    if (!edit.preset.empty()) {
        const curves::CurvePreset* preset = curves::findCurvePreset(edit.preset);
        return preset ? curves::SpeedCurve::fromFractions(preset->fractions, seconds) : nullptr;
    }
    return curves::SpeedCurve::make(edit.points, seconds);
}

double lengthAfter(const Edit& edit, double seconds) {
    // The branches below divide by the factor and dereference the curve without tests of their
    // own, so this check must come first.
    if (checkEdit(edit, seconds)) {
        return seconds;
    }
    return std::visit(
        [seconds](const auto& value) {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, SpeedEdit>) {
                return seconds / value.factor;
            } else if constexpr (std::is_same_v<Value, CurveEdit>) {
                return curveOver(value, seconds)->targetSecondsFor(seconds);
            } else if constexpr (std::is_same_v<Value, TrimEdit>) {
                return std::min(value.endSeconds, seconds) - value.startSeconds;
            } else {
                return seconds;
            }
        },
        edit);
}

}  // namespace

double timelineSecondsAfter(const EditList& list, double sourceSeconds, size_t editCount) {
    double seconds = sourceSeconds;
    // Brings the SIZE_MAX default down to the whole list.
    const size_t count = std::min(editCount, list.edits.size());
    for (size_t i = 0; i < count; ++i) {
        seconds = lengthAfter(list.edits[i], seconds);
    }
    return seconds;
}

}  // namespace velora::editing
