#pragma once
// One edit of an editing session's edit list, as the user made it: values only, no media. Each
// edit applies to the timeline as it stands after the edits before it (a trim's times are on
// that timeline, not the original clip's). Plain values: any thread.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "operations/curves/SpeedCurve.h"

namespace velora::editing {

// The whole timeline at `factor` (0.25 … 2); `smooth` builds the pictures in between below 1×.
struct SpeedEdit {
    double factor = 1.0;
    bool smooth = false;
    friend bool operator==(const SpeedEdit&, const SpeedEdit&) = default;
};

// The timeline along a speed curve: a named preset, or points (seconds of the timeline as it
// stands, speeds 0.25 … 4). Exactly one of the two is set.
struct CurveEdit {
    std::string preset;
    std::vector<curves::CurvePoint> points;
    bool smooth = false;
    friend bool operator==(const CurveEdit&, const CurveEdit&) = default;
};

// The timeline played backwards, picture and sound.
struct ReverseEdit {
    friend bool operator==(const ReverseEdit&, const ReverseEdit&) = default;
};

// Keeps [startSeconds, endSeconds) of the timeline as it stands.
struct TrimEdit {
    double startSeconds = 0;
    double endSeconds = 0;
    friend bool operator==(const TrimEdit&, const TrimEdit&) = default;
};

// Every picture through a filter of the strip (its title, "Noir", or platform name).
struct FilterEdit {
    std::string name;
    friend bool operator==(const FilterEdit&, const FilterEdit&) = default;
};

// The timeline's sound replaced by music: a catalogue track's title or a sound file's path.
struct MusicEdit {
    std::string track;
    friend bool operator==(const MusicEdit&, const MusicEdit&) = default;
};

using Edit = std::variant<SpeedEdit, CurveEdit, ReverseEdit, TrimEdit, FilterEdit, MusicEdit>;

// The kinds, in the order the editor's tool bar and undo tooltips name them.
enum class EditKind { speed, curve, reverse, trim, filter, music };
EditKind editKind(const Edit& edit);
// "Speed", "Curve", "Reverse", "Trim", "Filter", "Music" (the undo tooltip's "Undo Trim").
const char* editKindName(EditKind kind);

// Why `edit` cannot apply to a timeline of `timelineSeconds`, in a sentence for the user
// (factor or curve out of range, a trim outside the timeline or empty, an unknown filter);
// nothing when it can. Music is checked where its file is opened.
std::optional<std::string> checkEdit(const Edit& edit, double timelineSeconds);

// The ordered edits of a session on one source clip.
struct EditList {
    std::string source;  // the original clip's path, absolute once loaded
    std::vector<Edit> edits;
    friend bool operator==(const EditList&, const EditList&) = default;
};

}  // namespace velora::editing
