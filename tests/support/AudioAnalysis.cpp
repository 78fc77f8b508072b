// Measurements on decoded sound: dominant frequency, level, where it starts and ends.
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "ClipReader.h"

namespace velora::fixtures {

namespace {

// In-place iterative radix-2 FFT; data.size() is a power of two.
void fft(std::vector<std::complex<double>>& data) {
    const size_t n = data.size();
    // Puts the items in bit-reversed order, which the in-place passes below need. j is i with its
    // bits mirrored, counted up by carrying from the top bit down: for n = 8 it runs 4, 2, 6, 1,
    // 5, 3, 7. Swapping just when i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j |= bit;
        if (i < j) {
            std::swap(data[i], data[j]);
        }
    }
    // Each pass joins neighbouring transforms of length / 2 into ones of length, so the last pass
    // yields the whole spectrum. The twiddle turns by step from one k to the next, which saves a
    // sine and cosine per item.
    for (size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step =
            std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(length));
        for (size_t start = 0; start < n; start += length) {
            std::complex<double> twiddle = 1.0;
            for (size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> even = data[start + k];
                const std::complex<double> odd = data[start + k + length / 2] * twiddle;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                twiddle *= step;
            }
        }
    }
}

// Power of the windowed signal at cyclesPerSample (Goertzel): one cosine for all samples.
double powerAt(const std::vector<double>& windowed, double cyclesPerSample) {
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * cyclesPerSample);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (const double x : windowed) {
        const double current = x + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // The squared magnitude follows from the last two states alone, so no complex arithmetic is
    // needed.
    return previous * previous + beforePrevious * beforePrevious -
           coefficient * previous * beforePrevious;
}

}  // namespace

// Finds the strongest FFT bin, then refines it on the windowed samples between the bins. Fewer
// than 64 samples, a rate of zero or less, or silence give 0.
double dominantFrequencyHz(const std::vector<float>& samples, int sampleRate) {
    constexpr size_t kMinimumSamples = 64;
    if (samples.size() < kMinimumSamples || sampleRate <= 0) {
        return 0.0;
    }
    // A Hann window keeps leakage from the signal's cut ends away from the peak.
    const size_t count = samples.size();
    std::vector<double> windowed(count);
    for (size_t i = 0; i < count; ++i) {
        // Dividing by count - 1 brings the window to zero at both ends; the minimum length above
        // keeps that divisor from being zero.
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                                 static_cast<double>(count - 1));
        windowed[i] = hann * static_cast<double>(samples[i]);
    }
    size_t size = 1;
    // The FFT needs a power of two, so 3000 samples are padded with zeros to 4096. The padding
    // narrows the bin spacing without altering the spectrum's shape, so powerAt can work on the
    // unpadded samples.
    while (size < count) {
        size <<= 1;
    }
    std::vector<std::complex<double>> spectrum(windowed.begin(), windowed.end());
    spectrum.resize(size);
    fft(spectrum);
    size_t peak = 0;
    double peakPower = 0.0;
    // For real input the upper half mirrors the lower one, so the search stops at size / 2.
    for (size_t bin = 1; bin < size / 2; ++bin) {  // bin 0 is the constant offset
        const double power = std::norm(spectrum[bin]);
        if (power > peakPower) {
            peakPower = power;
            peak = bin;
        }
    }
    // No bin had any power, as with digital silence.
    if (peak == 0) {
        return 0.0;
    }
    // The true peak lies within one bin of the coarse one, inside the window's main lobe where
    // the power rises to a single maximum: a golden-section search finds it.
    double low = (static_cast<double>(peak) - 1.0) / static_cast<double>(size);
    double high = (static_cast<double>(peak) + 1.0) / static_cast<double>(size);
    // With this ratio one of the two probes can be reused after each cut, so an iteration costs a
    // single powerAt call.
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double left = high - ratio * (high - low);
    double right = low + ratio * (high - low);
    double leftPower = powerAt(windowed, left);
    double rightPower = powerAt(windowed, right);
    // Each cut keeps 0.618 of the interval; 40 of them shrink it to about 4e-9 of its first width.
    for (int iteration = 0; iteration < 40; ++iteration) {
        if (leftPower < rightPower) {
            low = left;
            left = right;
            leftPower = rightPower;
            right = low + ratio * (high - low);
            rightPower = powerAt(windowed, right);
        } else {
            high = right;
            right = left;
            rightPower = leftPower;
            left = high - ratio * (high - low);
            leftPower = powerAt(windowed, left);
        }
    }
    // The search runs in cycles per sample, so the middle of the interval times the rate gives Hz.
    return 0.5 * (low + high) * sampleRate;
}

double rmsLevel(const std::vector<float>& samples) {
    if (samples.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (const float sample : samples) {
        sum += static_cast<double>(sample) * static_cast<double>(sample);
    }
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

double soundOnsetSeconds(const DecodedAudio& audio, double threshold) {
    size_t first = std::numeric_limits<size_t>::max();
    for (const auto& channel : audio.samples) {
        // Stopping at first means that a later channel can only move the onset earlier, and a hit
        // ends the scan of its channel.
        for (size_t i = 0; i < channel.size() && i < first; ++i) {
            if (std::abs(static_cast<double>(channel[i])) > threshold) {
                first = i;
            }
        }
    }
    if (first == std::numeric_limits<size_t>::max() || audio.sampleRate <= 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return audio.startSeconds + static_cast<double>(first) / audio.sampleRate;
}

double soundEndSeconds(const DecodedAudio& audio, double threshold) {
    size_t end = 0;  // one past the last loud sample
    for (const auto& channel : audio.samples) {
        // Scans backwards and stops at the latest end found so far. Using i - 1 as the index lets
        // the unsigned counter reach 0 without wrapping.
        for (size_t i = channel.size(); i > end; --i) {
            if (std::abs(static_cast<double>(channel[i - 1])) > threshold) {
                end = i;
            }
        }
    }
    // A loud sample at index 0 already makes end 1, so 0 can stand for none found.
    if (end == 0 || audio.sampleRate <= 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return audio.startSeconds + static_cast<double>(end) / audio.sampleRate;
}

}  // namespace velora::fixtures
