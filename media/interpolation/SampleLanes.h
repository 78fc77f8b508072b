#pragma once
// Four samples of a plane (8- or 16-bit) as four floats and back, for the warp's inner loops: with
// SSE2's widening and packing on x86, with the compiler's generic vector conversions elsewhere.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace media::interpolation {

constexpr int kLanes = 4;
using Floats = float __attribute__((vector_size(kLanes * sizeof(float))));

#if defined(__SSE2__)

inline Floats loadLanes(const uint8_t* samples) {
    int32_t bytes;
    std::memcpy(&bytes, samples, sizeof(bytes));
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero);
    return Floats(_mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero)));
}

inline Floats loadLanes(const uint16_t* samples) {
    const __m128i words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples));
    return Floats(_mm_cvtepi32_ps(_mm_unpacklo_epi16(words, _mm_setzero_si128())));
}

// Rounds to the nearest sample value (the values are never negative).
inline void storeLanes(Floats values, uint8_t* samples) {
    const __m128i whole = _mm_cvttps_epi32(__m128(values + 0.5f));
    const __m128i words = _mm_packs_epi32(whole, whole);
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(samples, &bytes, sizeof(bytes));
}

inline void storeLanes(Floats values, uint16_t* samples) {
    // SSE2 packs only with signed saturation: shift the range down, pack, and shift it back.
    const __m128i whole =
        _mm_sub_epi32(_mm_cvttps_epi32(__m128(values + 0.5f)), _mm_set1_epi32(32768));
    const __m128i words = _mm_xor_si128(_mm_packs_epi32(whole, whole), _mm_set1_epi16(-32768));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(samples), words);
}

#else

template <typename Sample>
Floats loadLanes(const Sample* samples) {
    using Lanes = Sample __attribute__((vector_size(kLanes * sizeof(Sample))));
    Lanes lanes;
    std::memcpy(&lanes, samples, sizeof(lanes));
    return __builtin_convertvector(lanes, Floats);
}

template <typename Sample>
void storeLanes(Floats values, Sample* samples) {
    using Ints = int32_t __attribute__((vector_size(kLanes * sizeof(int32_t))));
    using Lanes = Sample __attribute__((vector_size(kLanes * sizeof(Sample))));
    const Lanes lanes =
        __builtin_convertvector(__builtin_convertvector(values + 0.5f, Ints), Lanes);
    std::memcpy(samples, &lanes, sizeof(lanes));
}

#endif

}  // namespace media::interpolation
