/*
 * Draws a single stderr line that is overwritten in place, with a bar, a percentage and an
 * estimate of the time left. The clock starts when the bar is constructed, so the estimate
 * measures from there. The last line drawn is kept to skip identical redraws, to blank out
 * leftovers and to tell finish whether there is a line to end.
 */
#include "cli/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velora::cli {

std::string remainingTimeText(double elapsedSeconds, float fraction) {
    // The negated comparisons also turn away NaN, and the lower bound on fraction keeps the
    // division below away from zero.
    if (!(fraction >= 0.02f) || !(elapsedSeconds >= 1.0) || fraction >= 1.0f) {
        return {};
    }
    const double done = static_cast<double>(fraction);
    // For example, 65 s elapsed at 0.5 leaves 65 * 0.5 / 0.5 = 65 s, shown as "1:05 left". The cap
    // of 359999 s is 99:59:59.
    const double remaining = elapsedSeconds * (1.0 - done) / done;
    const auto seconds = static_cast<long long>(std::ceil(std::min(remaining, 359999.0)));
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld left", seconds / 3600,
                      seconds / 60 % 60, seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld left", seconds / 60, seconds % 60);
    }
    return text;
}

ProgressBar::ProgressBar(std::string label)
    : label_(std::move(label)), enabled_(::isatty(STDERR_FILENO)) {}

void ProgressBar::update(float fraction) {
    if (!enabled_) {
        return;
    }
    const int percent = static_cast<int>(std::clamp(fraction, 0.0f, 1.0f) * 100.0f);
    constexpr int kWidth = 30;
    // At 50 percent, 15 of the 30 cells are filled; the division rounds down, so the last cell
    // fills only at 100.
    const int filled = percent * kWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '-');
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char line[256];
    std::snprintf(line, sizeof line, "%s [%s] %3d%%  %s", label_.c_str(), bar.c_str(), percent,
                  remainingTimeText(elapsed, fraction).c_str());
    if (line == lastLine_) {
        return;
    }
    // Spaces over what a longer previous line left.
    const size_t width = std::string(line).size();
    const std::string padding(lastLine_.size() > width ? lastLine_.size() - width : 0, ' ');
    lastLine_ = line;
    std::fprintf(stderr, "\r%s%s", line, padding.c_str());
    std::fflush(stderr);
}

void ProgressBar::finish() {
    if (enabled_ && !lastLine_.empty()) {
        std::fprintf(stderr, "\n");
        lastLine_.clear();
    }
}

}  // namespace velora::cli
