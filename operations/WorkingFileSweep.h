#pragma once
// Removes the working files nothing can reach any more: filter results (Documents/EffectVideo*)
// that are neither kept nor open in any process, and the partial files (".<name>.partial-*") that
// renders of ended processes left anywhere under Documents. The working files under fixed names
// and everything else stay. Any thread; several sweeps at once are harmless.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace velora {

struct SweepOptions {
    // Paths that stay whatever the rest says (the editor's current clip).
    std::vector<std::filesystem::path> keep;
    // Files changed more recently stay: a render of another process may have made its file
    // without having opened it yet.
    std::chrono::seconds settle{60};
};

// Sweeps `documents` (the Documents folder) as above; gives the paths it removed.
std::vector<std::filesystem::path> sweepUnreachableWorkingFiles(
    const std::filesystem::path& documents, const SweepOptions& options = {});

// Every file some process of this machine holds open, as far as /proc shows them (the user's own
// processes at least).
std::vector<std::filesystem::path> filesOpenInAnyProcess();

}  // namespace velora
