/*
 * Decides whether one edit can be applied to a timeline of a given length, and names edits by
 * kind. checkEdit picks the checker for the type the variant holds; a checker returns nothing when
 * the edit passes, or a sentence saying why it is refused. Nothing is rendered or changed here,
 * and the timeline length matters only to curves and trims.
 */
#include "editing/Edit.h"

#include <cmath>
#include <type_traits>

#include "imaging/FilterTable.h"
#include "operations/SpeedChange.h"
#include "operations/TrimRange.h"
#include "operations/curves/CurvePresets.h"

namespace velora::editing {
namespace {

// A trim may end this much past the timeline's end: the timeline's length is computed in doubles
// and the trim range is counted in milliseconds.
constexpr double kTrimEndToleranceSeconds = 0.001;

std::optional<std::string> checkSpeed(const SpeedEdit& edit) {
    // NaN compares false with both limits and would pass the range check below, so non-finite
    // factors are refused first.
    if (!std::isfinite(edit.factor)) {
        return "The speed must be a number between " + doubleText(kMinimumSpeedFactor) + "x and " +
               doubleText(kMaximumSpeedFactor) + "x.";
    }
    // Both limits are themselves allowed speeds.
    if (edit.factor < kMinimumSpeedFactor || edit.factor > kMaximumSpeedFactor) {
        return "The speed must be between " + doubleText(kMinimumSpeedFactor) + "x and " +
               doubleText(kMaximumSpeedFactor) + "x, not " + doubleText(edit.factor) + "x.";
    }
    return std::nullopt;
}

std::optional<std::string> checkCurve(const CurveEdit& edit, double timelineSeconds) {
    // Exactly one source must be given. With neither there is no curve to build, and with both it
    // would be unclear which one counts; past these two checks, an empty preset means that points
    // are present.
    if (edit.preset.empty() && edit.points.empty()) {
        return std::string("A speed curve needs a preset or points.");
    }
    if (!edit.preset.empty() && !edit.points.empty()) {
        return std::string("A speed curve takes either a preset or points, not both.");
    }
    std::string reason;
    if (!edit.preset.empty()) {
        const curves::CurvePreset* preset = curves::findCurvePreset(edit.preset);
        if (!preset) {
            return "There is no speed curve called \"" + edit.preset + "\".";
        }
        // The curve is built only to learn whether it can be, and is then dropped. A preset holds
        // fractions, so the timeline's length is needed to turn it into a curve; on failure the
        // builder's own reason is passed on.
        if (!curves::SpeedCurve::fromFractions(preset->fractions, timelineSeconds, &reason)) {
            return reason;
        }
        return std::nullopt;
    }
    // Custom points go to make instead of fromFractions, checked against the same timeline length.
    if (!curves::SpeedCurve::make(edit.points, timelineSeconds, &reason)) {
        return reason;
    }
    return std::nullopt;
}

std::optional<std::string> checkTrim(const TrimEdit& edit, double timelineSeconds) {
    const std::string range =
        doubleText(edit.startSeconds) + " s to " + doubleText(edit.endSeconds) + " s";
    // Must precede the comparisons: with a NaN end, both tests below would be false and the trim
    // would be accepted.
    if (!std::isfinite(edit.startSeconds) || !std::isfinite(edit.endSeconds)) {
        return std::string("A trim needs a start and an end in seconds.");
    }
    // Equal ends are refused too, as the range would be empty.
    if (edit.endSeconds <= edit.startSeconds) {
        return "The trim from " + range + " keeps nothing: its end must come after its start.";
    }
    // Only the end has a tolerance. On a 10 s timeline an end of 10.0005 passes and 10.002 is
    // refused, while a start of -0.0005 is refused as well. The start needs no upper limit, since
    // it is already known to lie before the end.
    if (edit.startSeconds < 0 || edit.endSeconds > timelineSeconds + kTrimEndToleranceSeconds) {
        return "The trim from " + range + " lies outside the clip, which is " +
               labelText(timelineSeconds) + " s long at that point.";
    }
    return std::nullopt;
}

std::optional<std::string> checkFilter(const FilterEdit& edit) {
    if (!imaging::findFilter(edit.name)) {
        return "There is no filter called \"" + edit.name + "\".";
    }
    return std::nullopt;
}

std::optional<std::string> checkMusic(const MusicEdit& edit) {
    // Only a missing track is caught here; the check does not open the file.
    if (edit.track.empty()) {
        return std::string("No music track was chosen.");
    }
    return std::nullopt;
}

}  // namespace

// The kind follows from the type the variant holds, settled at compile time for each alternative.
EditKind editKind(const Edit& edit) {
    return std::visit(
        [](const auto& value) {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, SpeedEdit>) {
                return EditKind::speed;
            } else if constexpr (std::is_same_v<Value, CurveEdit>) {
                return EditKind::curve;
            } else if constexpr (std::is_same_v<Value, ReverseEdit>) {
                return EditKind::reverse;
            } else if constexpr (std::is_same_v<Value, TrimEdit>) {
                return EditKind::trim;
            } else if constexpr (std::is_same_v<Value, FilterEdit>) {
                return EditKind::filter;
            } else {
                // Stops the build when a new alternative is added to the variant without its own
                // branch, instead of letting it pass as music.
                static_assert(std::is_same_v<Value, MusicEdit>);
                return EditKind::music;
            }
        },
        edit);
}

const char* editKindName(EditKind kind) {
    switch (kind) {
        case EditKind::speed:
            return "Speed";
        case EditKind::curve:
            return "Curve";
        case EditKind::reverse:
            return "Reverse";
        case EditKind::trim:
            return "Trim";
        case EditKind::filter:
            return "Filter";
        case EditKind::music:
            return "Music";
    }
    // Reached only by a value that is none of the enumerators.
    return "Edit";
}

std::optional<std::string> checkEdit(const Edit& edit, double timelineSeconds) {
    // The lambda's return type is spelled out because std::visit needs the same type from every
    // alternative, and the reverse branch alone would deduce std::nullopt_t.
    return std::visit(
        [timelineSeconds](const auto& value) -> std::optional<std::string> {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, SpeedEdit>) {
                return checkSpeed(value);
            } else if constexpr (std::is_same_v<Value, CurveEdit>) {
                return checkCurve(value, timelineSeconds);
            } else if constexpr (std::is_same_v<Value, ReverseEdit>) {
                // Reversing has no settings that could be wrong.
                return std::nullopt;
            } else if constexpr (std::is_same_v<Value, TrimEdit>) {
                return checkTrim(value, timelineSeconds);
            } else if constexpr (std::is_same_v<Value, FilterEdit>) {
                return checkFilter(value);
            } else {
                return checkMusic(value);
            }
        },
        edit);
}

}  // namespace velora::editing
