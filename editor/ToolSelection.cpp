#include "editor/ToolSelection.h"

namespace velora::editor {
namespace {

constexpr auto saveHidden = SaveButtonChange::hidden;
constexpr auto saveUnchanged = SaveButtonChange::unchanged;
constexpr auto musicHidden = MusicChoices::hidden;
constexpr auto musicShown = MusicChoices::shown;
constexpr auto pause = PreviewChange::paused;
constexpr auto keepPlaying = PreviewChange::unchanged;
constexpr std::optional<double> untouched;

// In the order of Tool.
const ToolSelection rows[] = {
    {Tool::speed, saveHidden, musicHidden, pause, panel::speedShown, untouched},
    {Tool::filter, saveHidden, musicHidden, pause, panel::speedHidden, panel::filterShown},
    {Tool::reverse, saveUnchanged, musicHidden, pause, panel::speedHidden, panel::filterHidden},
    {Tool::trim, saveUnchanged, musicHidden, pause, panel::speedHidden, panel::filterHidden},
    {Tool::music, saveUnchanged, musicShown, keepPlaying, untouched, untouched},
};

}  // namespace

const ToolSelection& toolSelection(Tool tool) {
    return rows[static_cast<int>(tool)];
}

}  // namespace velora::editor
