#pragma once
// Checks on a generated chirp sound: that it plays forwards or backwards, channel by channel,
// judged by its pitch (zero crossings) and loudness in short windows across it.
#include <gtest/gtest.h>

#include <vector>

namespace velora::testing {

enum class Direction { forwards, backwards };

// Expects `sound` (one vector per channel, `sampleRate` per second) to be the generator's chirp
// played in `direction`.
void expectChirp(const std::vector<std::vector<float>>& sound, int sampleRate, Direction direction);

}  // namespace velora::testing
