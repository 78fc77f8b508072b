#include "editor/ToolSelection.h"

namespace velora::editor {
namespace {

constexpr auto musicHidden = MusicChoices::hidden;
constexpr auto musicShown = MusicChoices::shown;
constexpr auto pause = PreviewChange::paused;
constexpr auto keepPlaying = PreviewChange::unchanged;
constexpr std::optional<double> untouched;

// In the order of Tool. The panel a tool leaves alone has been closed before its row applies.
const ToolSelection rows[] = {
    {Tool::speed, Panel::speed, musicHidden, pause, panel::speedShown, panel::filterHidden},
    {Tool::filter, Panel::filter, musicHidden, pause, panel::speedHidden, panel::filterShown},
    {Tool::reverse, Panel::none, musicHidden, pause, panel::speedHidden, panel::filterHidden},
    {Tool::trim, Panel::trim, musicHidden, pause, panel::speedHidden, panel::filterHidden},
    {Tool::music, Panel::none, musicShown, keepPlaying, untouched, untouched},
};

}  // namespace

const ToolSelection& toolSelection(Tool tool) {
    return rows[static_cast<int>(tool)];
}

bool isSaveOffered(Panel open) {
    return open != Panel::speed && open != Panel::filter;
}

}  // namespace velora::editor
