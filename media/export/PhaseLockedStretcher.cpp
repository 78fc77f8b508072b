#include "media/export/PhaseLockedStretcher.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

namespace media {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Within this of a ratio of 1 onsets are left as they come: the frames barely move apart.
constexpr double kNearlyUnchanged = 0.05;
// Faster than 2x the frames beside a passage could not make up for it within half a frame's hop,
// and the onsets would have to be known too far ahead: there onsets only start afresh.
constexpr double kFastestPassage = 0.5;
// Peaks this far below the frame's loudest (-100 dB in power) are noise and turn with a
// neighbour.
constexpr float kPeakFloor = 1e-10f;

// out = a x b for `count` complex numbers stored as (re, im) pairs; written out so that it
// vectorises (std::complex's operator checks for infinities one by one).
void multiply(const float* a, const float* b, float* out, int count) {
    for (int k = 0; k < count; ++k) {
        const float re = a[2 * k] * b[2 * k] - a[2 * k + 1] * b[2 * k + 1];
        const float im = a[2 * k] * b[2 * k + 1] + a[2 * k + 1] * b[2 * k];
        out[2 * k] = re;
        out[2 * k + 1] = im;
    }
}

float wrapped(float phase) {
    constexpr auto kCircle = static_cast<float>(kTwoPi);
    return phase - kCircle * std::nearbyint(phase / kCircle);
}

// About 85 ms (4096 samples at 44.1 and 48 kHz): long enough to hold the partials of a chord
// apart, which a 2048-sample frame blurs into a wavering loudness (bench/stretch: 4.7 dB of waver
// on a held chord at 0.25x against 2.2 in the source; the log-spectral distance to the source 10
// dB against 1.5). Attacks, which a long frame smears, play at their own speed instead.
int frameLengthFor(int sampleRate) {
    int length = 256;
    while (length < sampleRate / 12) {
        length *= 2;
    }
    return length;
}

struct AlignedFloats {
    explicit AlignedFloats(size_t count)
        : data(static_cast<float*>(av_calloc(count, sizeof(float)))) {
        if (!data) {
            throw std::bad_alloc();
        }
    }
    ~AlignedFloats() { av_free(data); }
    AlignedFloats(const AlignedFloats&) = delete;
    AlignedFloats& operator=(const AlignedFloats&) = delete;
    float* data;
};

}  // namespace

// FFmpeg's real transforms and their aligned buffers.
struct PhaseLockedStretcher::Transforms {
    explicit Transforms(int size)
        : real(static_cast<size_t>(size) + 2), complex(static_cast<size_t>(size) + 2) {
        float forwardScale = 1.0f;
        float inverseScale = 1.0f / static_cast<float>(size);
        if (av_tx_init(&forward, &forwardRun, AV_TX_FLOAT_RDFT, 0, size, &forwardScale, 0) < 0 ||
            av_tx_init(&inverse, &inverseRun, AV_TX_FLOAT_RDFT, 1, size, &inverseScale, 0) < 0) {
            av_tx_uninit(&forward);
            av_tx_uninit(&inverse);
            throw std::runtime_error("The sound stretcher's transform could not start.");
        }
    }
    ~Transforms() {
        av_tx_uninit(&forward);
        av_tx_uninit(&inverse);
    }
    Transforms(const Transforms&) = delete;
    Transforms& operator=(const Transforms&) = delete;

    // real -> spectrum (bins complex values).
    void toSpectrum() { forwardRun(forward, complex.data, real.data, sizeof(float)); }
    // spectrum -> real; overwrites the spectrum.
    void toSound() { inverseRun(inverse, real.data, complex.data, sizeof(AVComplexFloat)); }
    std::complex<float>* bins() { return reinterpret_cast<std::complex<float>*>(complex.data); }

    AVTXContext* forward = nullptr;
    AVTXContext* inverse = nullptr;
    av_tx_fn forwardRun = nullptr;
    av_tx_fn inverseRun = nullptr;
    AlignedFloats real;
    AlignedFloats complex;
};

PhaseLockedStretcher::PhaseLockedStretcher(const AudioFormat& format, double timeRatio,
                                           int64_t outputFrames)
    : format_(format),
      channels_(static_cast<size_t>(std::max(1, format.channels))),
      ratio_(timeRatio > 0 ? timeRatio : 1.0),
      size_(frameLengthFor(format.sampleRate)),
      half_(size_ / 2),
      bins_(size_ / 2 + 1),
      onsets_(static_cast<size_t>(size_ / 16)),
      remaining_(std::max<int64_t>(0, outputFrames)) {
    // A quarter of the frame out per frame when slowing down, an eighth when speeding up, so that
    // the input hop stays within a quarter of a frame at 2x, and within half a frame where a
    // passage makes up for the time its onset took (beyond it a partial's frequency could no
    // longer be told from its phase).
    int overlap = ratio_ >= 1.0 ? 4 : 8;
    while (overlap < 32 && static_cast<double>(size_) / overlap / ratio_ > size_ / 4.0) {
        overlap *= 2;
    }
    hop_ = size_ / overlap;
    inputHop_ = hop_ / ratio_;
    // The frames on either side of a passage cover their share of the input at half the plain
    // speed at the least (slowing down), or at 2 / ratio - 1 times it at most (speeding up).
    if (std::abs(ratio_ - 1.0) > kNearlyUnchanged && ratio_ >= kFastestPassage) {
        bend_ = ratio_ > 1.0 ? std::max<double>(half_, 2.0 * half_ * (ratio_ - 1.0)) : half_;
    }

    // Hann windows in and out: their product overlapped at `overlap` adds up to 3/8 x overlap.
    window_.resize(static_cast<size_t>(size_));
    synthesisWindow_.resize(window_.size());
    const double gain = 0.375 * overlap;
    for (int n = 0; n < size_; ++n) {
        const double w = 0.5 - 0.5 * std::cos(kTwoPi * n / size_);
        window_[static_cast<size_t>(n)] = static_cast<float>(w);
        synthesisWindow_[static_cast<size_t>(n)] = static_cast<float>(w / gain);
    }
    transforms_ = std::make_unique<Transforms>(size_);
    const auto bins = static_cast<size_t>(bins_);
    spectra_.assign(channels_, std::vector<std::complex<float>>(bins));
    mid_.resize(bins);
    previousMid_.resize(bins);
    previousOut_.resize(bins);
    rotation_.resize(bins);
    magnitude_.resize(bins);
    input_.assign(channels_, {});
    sum_.assign(channels_, {});
    // The first frame whose window reaches output sample 0.
    frame_ = -(half_ / hop_) + 1;
    sumBase_ = frame_ * hop_ - half_;
}

PhaseLockedStretcher::~PhaseLockedStretcher() = default;

double PhaseLockedStretcher::inputFor(double y) const {
    for (const Passage& passage : passages_) {
        if (y < passage.from) {
            break;
        }
        if (y > passage.to) {
            continue;
        }
        const double onset = static_cast<double>(passage.onset);
        const double inStart = passage.outputAt - half_;
        const double inEnd = passage.outputAt + half_;
        if (y < inStart) {
            const double share = (y - passage.from) / (inStart - passage.from);
            const double start = passage.from / ratio_;
            return start + share * (onset - half_ - start);
        }
        if (y <= inEnd) {
            return onset + (y - passage.outputAt);
        }
        const double share = (y - inEnd) / (passage.to - inEnd);
        const double start = onset + half_;
        return start + share * (passage.to / ratio_ - start);
    }
    return y / ratio_;
}

double PhaseLockedStretcher::inputNeededFor(double y) const {
    // The frame itself may run up to half a frame ahead of the plain ratio near a passage; and
    // onsets must be known as far ahead as a passage reaches back.
    const double frame = y / ratio_ + size_;
    const double onsets = bend_ > 0 ? (y + half_ + bend_) / ratio_ + size_ / 8.0 : 0.0;
    return std::max(frame, onsets);
}

void PhaseLockedStretcher::takeOnsets() {
    const double nextFrame = static_cast<double>(frame_ * hop_);
    for (int64_t onset : onsets_.onsets()) {
        const double at = static_cast<double>(onset) * ratio_;
        const double from = at - half_ - bend_;
        if (bend_ > 0 && from > lastPassageEnd_ && from > nextFrame) {
            passages_.push_back({onset, at, from, at + half_ + bend_, false});
            lastPassageEnd_ = passages_.back().to;
        } else {
            restarts_.push_back(onset);
        }
    }
    onsets_.onsets().clear();
}

void PhaseLockedStretcher::process(const PlanarBuffer& input, size_t frames, bool final,
                                   PlanarBuffer& output) {
    if (frames > 0) {
        mix_.assign(input[0].begin(), input[0].begin() + static_cast<std::ptrdiff_t>(frames));
        for (size_t c = 0; c < channels_; ++c) {
            const std::vector<float>& from = input[std::min(c, input.size() - 1)];
            input_[c].insert(input_[c].end(), from.begin(),
                             from.begin() + static_cast<std::ptrdiff_t>(frames));
            if (c > 0) {
                for (size_t i = 0; i < frames; ++i) {
                    mix_[i] += from[i];
                }
            }
        }
        onsets_.feed(mix_.data(), frames);
        fed_ += static_cast<int64_t>(frames);
    }
    final_ = final_ || final;
    while (remaining_ > 0 && (final_ || static_cast<double>(fed_) >=
                                            inputNeededFor(static_cast<double>(frame_ * hop_)))) {
        runFrame(output);
    }
}

void PhaseLockedStretcher::runFrame(PlanarBuffer& output) {
    takeOnsets();
    const double y = static_cast<double>(frame_ * hop_);
    while (!passages_.empty() && passages_.front().to < y) {
        passages_.pop_front();
    }
    const auto centre = static_cast<int64_t>(std::llround(inputFor(y)));
    bool afresh = !haveHistory_ || centre <= previousCentre_;
    for (Passage& passage : passages_) {
        if (!passage.entered && centre + half_ > passage.onset) {
            passage.entered = true;
            afresh = true;
        }
    }
    while (!restarts_.empty() &&
           static_cast<double>(restarts_.front()) <= static_cast<double>(centre) + inputHop_ / 2) {
        restarts_.pop_front();
        afresh = true;
    }

    const int64_t start = centre - half_;
    float* real = transforms_->real.data;
    // The frame's part that lies inside the samples held; the rest (before the start, past the
    // end) is silence.
    const int64_t held = static_cast<int64_t>(input_.front().size());
    const int lo = static_cast<int>(std::clamp<int64_t>(inputBase_ - start, 0, size_));
    const int hi = static_cast<int>(std::clamp<int64_t>(inputBase_ + held - start, lo, size_));
    std::fill(mid_.begin(), mid_.end(), std::complex<float>());
    float* mid = reinterpret_cast<float*>(mid_.data());
    for (size_t c = 0; c < channels_; ++c) {
        const float* samples = input_[c].data() + (start - inputBase_);
        std::fill(real, real + lo, 0.0f);
        for (int n = lo; n < hi; ++n) {
            real[n] = samples[n] * window_[static_cast<size_t>(n)];
        }
        std::fill(real + hi, real + size_, 0.0f);
        transforms_->toSpectrum();
        const float* bins = reinterpret_cast<const float*>(transforms_->bins());
        std::copy_n(bins, 2 * bins_, reinterpret_cast<float*>(spectra_[c].data()));
        for (int k = 0; k < 2 * bins_; ++k) {
            mid[k] += bins[k];
        }
    }
    if (afresh) {
        std::fill(rotation_.begin(), rotation_.end(), std::complex<float>(1.0f, 0.0f));
    } else {
        lockPhases(centre - previousCentre_);
    }

    const int64_t outStart = frame_ * hop_ - half_;
    const auto needed = static_cast<size_t>(outStart + size_ - sumBase_);
    const float* turn = reinterpret_cast<const float*>(rotation_.data());
    for (size_t c = 0; c < channels_; ++c) {
        multiply(reinterpret_cast<const float*>(spectra_[c].data()), turn,
                 reinterpret_cast<float*>(transforms_->bins()), bins_);
        transforms_->toSound();
        std::vector<float>& sum = sum_[c];
        if (sum.size() < needed) {
            sum.resize(needed, 0.0f);
        }
        float* into = sum.data() + (outStart - sumBase_);
        for (int n = 0; n < size_; ++n) {
            into[n] += real[n] * synthesisWindow_[static_cast<size_t>(n)];
        }
    }
    std::copy(mid_.begin(), mid_.end(), previousMid_.begin());
    multiply(mid, turn, reinterpret_cast<float*>(previousOut_.data()), bins_);
    previousCentre_ = centre;
    haveHistory_ = true;
    ++frame_;
    // Every later frame starts at or after this output sample, and reads from its input sample on.
    emitUpTo(frame_ * hop_ - half_, output);
    dropConsumedInput(centre - half_);
}

void PhaseLockedStretcher::lockPhases(int64_t hop) {
    const float* mid = reinterpret_cast<const float*>(mid_.data());
    float* m = magnitude_.data();
    float loudest = 0.0f;
    for (int k = 0; k < bins_; ++k) {
        m[k] = mid[2 * k] * mid[2 * k] + mid[2 * k + 1] * mid[2 * k + 1];
        loudest = std::max(loudest, m[k]);
    }
    const float floor = std::max(loudest * kPeakFloor, 1e-30f);
    peaks_.clear();
    for (int k = 1; k + 1 < bins_; ++k) {
        if (m[k] > floor && m[k] > m[k - 1] && m[k] >= m[k + 1] && (k < 2 || m[k] > m[k - 2]) &&
            (k + 2 >= bins_ || m[k] >= m[k + 2])) {
            peaks_.push_back(k);
        }
    }
    if (peaks_.empty()) {
        std::fill(rotation_.begin(), rotation_.end(), std::complex<float>(1.0f, 0.0f));
        return;
    }
    const auto binStep = static_cast<float>(kTwoPi / size_);
    const auto hopSamples = static_cast<float>(hop);
    size_t regionStart = 0;
    for (size_t i = 0; i < peaks_.size(); ++i) {
        const auto peak = static_cast<size_t>(peaks_[i]);
        // The partial's frequency from how far its phase moved over the input hop, and its
        // phase in the output moved as far over the output hop.
        const std::complex<float> now = mid_[peak];
        const std::complex<float> before = previousMid_[peak];
        const float moved = std::atan2(now.imag() * before.real() - now.real() * before.imag(),
                                       now.real() * before.real() + now.imag() * before.imag());
        // The bin's own advance over the hop, reduced to one turn first to keep float precise.
        const float expected = wrapped(static_cast<float>(
            std::fmod(static_cast<double>(peak) * static_cast<double>(hop) / size_, 1.0) * kTwoPi));
        const float frequency =
            binStep * static_cast<float>(peak) + wrapped(moved - expected) / hopSamples;
        const std::complex<float> out = previousOut_[peak];
        const float outLevel = std::abs(out);
        const float nowLevel = std::sqrt(m[peak]);
        std::complex<float> turn(1.0f, 0.0f);
        if (outLevel > 0.0f && nowLevel > 0.0f) {
            // Only the advance past whole turns matters: reduced likewise.
            const float advance = wrapped(static_cast<float>(
                std::fmod(static_cast<double>(frequency) * hop_ / kTwoPi, 1.0) * kTwoPi));
            const std::complex<float> step(std::cos(advance), std::sin(advance));
            const std::complex<float> from = out / outLevel;
            const std::complex<float> back = std::conj(now) / nowLevel;
            const std::complex<float> partial(
                from.real() * step.real() - from.imag() * step.imag(),
                from.real() * step.imag() + from.imag() * step.real());
            turn = {partial.real() * back.real() - partial.imag() * back.imag(),
                    partial.real() * back.imag() + partial.imag() * back.real()};
        }
        size_t regionEnd = static_cast<size_t>(bins_);
        if (i + 1 < peaks_.size()) {
            // The bins up to the quietest one before the next peak follow this peak.
            const auto next = static_cast<size_t>(peaks_[i + 1]);
            regionEnd = static_cast<size_t>(
                std::min_element(magnitude_.begin() + static_cast<std::ptrdiff_t>(peak) + 1,
                                 magnitude_.begin() + static_cast<std::ptrdiff_t>(next)) -
                magnitude_.begin() + 1);
        }
        std::fill(rotation_.begin() + static_cast<std::ptrdiff_t>(regionStart),
                  rotation_.begin() + static_cast<std::ptrdiff_t>(regionEnd), turn);
        regionStart = regionEnd;
    }
}

void PhaseLockedStretcher::emitUpTo(int64_t end, PlanarBuffer& output) {
    const int64_t from = std::max(emitted_, sumBase_);
    const int64_t to = std::min(end, emitted_ + remaining_);
    if (to > from && from >= 0) {
        for (size_t c = 0; c < output.size(); ++c) {
            const std::vector<float>& sum = sum_[std::min(c, channels_ - 1)];
            const auto first = sum.begin() + static_cast<std::ptrdiff_t>(from - sumBase_);
            output[c].insert(output[c].end(), first,
                             first + static_cast<std::ptrdiff_t>(to - from));
        }
        remaining_ -= to - from;
        emitted_ = to;
    } else if (to > from) {
        // Output samples before 0 only fill the first frames' windows.
        emitted_ = std::max<int64_t>(emitted_, 0);
    }
    const int64_t drop =
        std::min<int64_t>(end - sumBase_, static_cast<int64_t>(sum_.front().size()));
    if (drop > 0) {
        for (auto& sum : sum_) {
            sum.erase(sum.begin(), sum.begin() + static_cast<std::ptrdiff_t>(drop));
        }
        sumBase_ += drop;
    }
}

void PhaseLockedStretcher::dropConsumedInput(int64_t keepFrom) {
    const int64_t drop = keepFrom - inputBase_;
    // In large steps, so that the kept samples move rarely.
    if (drop < 4 * size_) {
        return;
    }
    const int64_t available = static_cast<int64_t>(input_.front().size());
    const int64_t count = std::min(drop, available);
    for (auto& samples : input_) {
        samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(count));
    }
    inputBase_ += count;
}

}  // namespace media
