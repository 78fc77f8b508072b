#pragma once
// What choosing each tool does to the editor screen before the tool's own work: which tool is
// marked, which panel it opens, the music choices, the preview and the two sliding panels. A
// table, read by VideoEditController::selectTool. Any thread (plain data).

#include <optional>

namespace velora::editor {

enum class Tool { speed, filter, reverse, trim, music };

// The tool panels. At most one is open; choosing a tool closes any other without applying it.
enum class Panel { none, speed, filter, trim };

// Constants of the sliding panels' bottom constraints.
namespace panel {
inline constexpr double speedShown = -80;
inline constexpr double speedHidden = 300;
inline constexpr double filterShown = 0;
inline constexpr double filterHidden = 300;
}  // namespace panel

enum class MusicChoices { hidden, shown };
enum class PreviewChange { unchanged, paused };

struct ToolSelection {
    Tool tool;
    Panel opens;  // none for the tools without a panel of their own (reverse, music)
    MusicChoices musicChoices;
    PreviewChange preview;
    // New panel constants (animated); nothing = not touched.
    std::optional<double> speedPanel;
    std::optional<double> filterPanel;
};

// The row of `tool`.
const ToolSelection& toolSelection(Tool tool);

// Save is offered whenever neither the speed nor the filter panel is open: those two show
// results that are not applied yet.
bool isSaveOffered(Panel open);

}  // namespace velora::editor
