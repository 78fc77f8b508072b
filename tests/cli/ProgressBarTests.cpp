// The progress bar's time left: at the pace so far, once enough is done to tell.
#include <gtest/gtest.h>

#include "cli/ProgressBar.h"

namespace {

struct RemainingCase {
    double elapsedSeconds;
    float fraction;
    const char* text;
};

TEST(ProgressBarTest, TellsTheTimeLeftOnceItCanBeTold) {
    const RemainingCase cases[] = {
        {0.5, 0.5f, ""},             // under a second: too early
        {10.0, 0.01f, ""},           // under 2 %: too early
        {10.0, 0.5f, "0:10 left"},   // as long again
        {30.0, 0.25f, "1:30 left"},  // three times as long again
        {10.0, 0.3f, "0:24 left"},   // 23.3 s, rounded up
        {3600.0, 0.5f, "1:00:00 left"},
        {10.0, 1.0f, ""},  // done
    };
    for (const RemainingCase& c : cases) {
        EXPECT_EQ(velora::cli::remainingTimeText(c.elapsedSeconds, c.fraction), c.text)
            << c.elapsedSeconds << " s at " << c.fraction;
    }
}

}  // namespace
