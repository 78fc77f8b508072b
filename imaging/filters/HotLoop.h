#pragma once
// VELORA_HOT_LOOP marks the functions that hold the filters' inner loops. With GCC on x86-64 each
// is compiled twice, for the baseline vector unit (SSE2) and for AVX2, and the loader picks the
// one the processor has: twice the lanes where they exist, and no change in the processors the
// program runs on. Results do not change either: each sample goes through the same operations in
// the same order (no fused multiply-add, no reordered sums). ThreadSanitizer builds take the
// baseline only: the loader runs the choosing function before the sanitizer's runtime is up.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define VELORA_HOT_LOOP [[gnu::target_clones("avx2", "default")]]
#else
#define VELORA_HOT_LOOP
#endif
