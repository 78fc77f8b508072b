#pragma once
// Sixteen rows of a plane side by side, and back: the single-channel blurs run their passes along
// x over sixteen rows at once (one vector lane each), which needs each line element to hold the
// sixteen rows' samples of one column. Transposed in 16 × 16 blocks with vector shuffles.
#include <cstdint>

namespace imaging::kernels {

inline constexpr int kInterleavedRows = 16;

// out[i · 16 + r] = rows[r][clamp(lineStart + i, readFirst, readEnd − 1)] for i in [0, count):
// the line from lineStart on, the samples outside [readFirst, readEnd) repeating its ends.
void interleaveRows(const std::uint8_t* const rows[kInterleavedRows], int lineStart, int count,
                    int readFirst, int readEnd, std::uint8_t* out);

// rows[r][x] = line[x · 16 + r] for x in [0, count).
void deinterleaveRows(const float* line, int count, float* const rows[kInterleavedRows]);

}  // namespace imaging::kernels
