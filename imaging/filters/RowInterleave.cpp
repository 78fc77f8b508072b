#include "imaging/filters/RowInterleave.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace imaging::kernels {
namespace {

constexpr int kRows = kInterleavedRows;

#if defined(__SSE2__)
// out[c · 16 + r] = rows[r][first + c] for c in [0, 16).
void transposeBlock(const std::uint8_t* const rows[kRows], int first, std::uint8_t* out) {
    __m128i a[kRows];
    for (int r = 0; r < kRows; ++r) {
        a[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + first));
    }
    // Four rounds, each interleaving pairs of vectors in units twice as wide as the last: after
    // round k, every unit of 2^(k+1) bytes holds one column of 2^(k+1) rows.
    __m128i b[kRows];
    for (int i = 0; i < kRows / 2; ++i) {
        b[i] = _mm_unpacklo_epi8(a[2 * i], a[2 * i + 1]);
        b[i + 8] = _mm_unpackhi_epi8(a[2 * i], a[2 * i + 1]);
    }
    for (int i = 0; i < kRows / 2; ++i) {
        a[i] = _mm_unpacklo_epi16(b[2 * i], b[2 * i + 1]);
        a[i + 8] = _mm_unpackhi_epi16(b[2 * i], b[2 * i + 1]);
    }
    for (int i = 0; i < kRows / 2; ++i) {
        b[i] = _mm_unpacklo_epi32(a[2 * i], a[2 * i + 1]);
        b[i + 8] = _mm_unpackhi_epi32(a[2 * i], a[2 * i + 1]);
    }
    for (int i = 0; i < kRows / 2; ++i) {
        a[i] = _mm_unpacklo_epi64(b[2 * i], b[2 * i + 1]);
        a[i + 8] = _mm_unpackhi_epi64(b[2 * i], b[2 * i + 1]);
    }
    // The rounds leave column c in vector (c & 1) · 8 + (c >> 1 & 1) · 4 + (c >> 2 & 1) · 2 +
    // (c >> 3 & 1): its bits reversed.
    for (int c = 0; c < kRows; ++c) {
        const int at = ((c & 1) << 3) | ((c & 2) << 1) | ((c & 4) >> 1) | ((c & 8) >> 3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c * kRows), a[at]);
    }
}
#endif

}  // namespace

void interleaveRows(const std::uint8_t* const rows[kRows], int lineStart, int count, int readFirst,
                    int readEnd, std::uint8_t* out) {
    int i = 0;
    const auto scalarUpTo = [&](int end) {
        for (; i < end; ++i) {
            const int x = std::clamp(lineStart + i, readFirst, readEnd - 1);
            for (int r = 0; r < kRows; ++r) {
                out[i * kRows + r] = rows[r][x];
            }
        }
    };
    // Where the line lies inside [readFirst, readEnd), whole blocks of columns at once.
    const int insideFirst = std::clamp(readFirst - lineStart, 0, count);
    const int insideEnd = std::clamp(readEnd - lineStart, insideFirst, count);
    scalarUpTo(insideFirst);
#if defined(__SSE2__)
    for (; i + kRows <= insideEnd; i += kRows) {
        transposeBlock(rows, lineStart + i, out + i * kRows);
    }
#endif
    scalarUpTo(count);
}

void deinterleaveRows(const float* line, int count, float* const rows[kRows]) {
    int x = 0;
#if defined(__SSE2__)
    // Blocks of four columns and four rows at a time.
    for (; x + 4 <= count; x += 4) {
        for (int r = 0; r < kRows; r += 4) {
            __m128 c0 = _mm_loadu_ps(line + (x + 0) * kRows + r);
            __m128 c1 = _mm_loadu_ps(line + (x + 1) * kRows + r);
            __m128 c2 = _mm_loadu_ps(line + (x + 2) * kRows + r);
            __m128 c3 = _mm_loadu_ps(line + (x + 3) * kRows + r);
            _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
            _mm_storeu_ps(rows[r + 0] + x, c0);
            _mm_storeu_ps(rows[r + 1] + x, c1);
            _mm_storeu_ps(rows[r + 2] + x, c2);
            _mm_storeu_ps(rows[r + 3] + x, c3);
        }
    }
#endif
    for (; x < count; ++x) {
        for (int r = 0; r < kRows; ++r) {
            rows[r][x] = line[x * kRows + r];
        }
    }
}

}  // namespace imaging::kernels
