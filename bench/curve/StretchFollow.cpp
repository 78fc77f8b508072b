// How exactly the sound stretcher follows a speed curve, with Rubber Band's offline key-frame map
// against its real-time engine given a new ratio every block: clicks at known source times go
// through each, and the program prints how far from the curve's map each comes out, how far a
// 440 Hz tone's pitch strays while the speed sweeps from 0.25x to 4x, and the CPU time each takes.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "media/export/AudioStretcher.h"
#include "operations/curves/CurvePresets.h"

namespace {

using namespace velora::curves;
// Signals, stretcher and measurements share this rate, so a sample index divided by it is a time
// in seconds.
constexpr int kRate = 44100;

// A test sound, with the centre of each click in source seconds; the list stays empty for a tone.
struct Signal {
    media::PlanarBuffer samples;
    std::vector<double> clickSeconds;
};

// The first click sits half a spacing in, so 8 s at 0.2 s gives 40 clicks, from 0.1 s to 7.9 s.
// Writes are not bounds-checked: half the spacing must exceed the 88 samples a click reaches to
// either side.
Signal clicks(double seconds, double every) {
    Signal signal{media::makePlanarBuffer({kRate, 2}, static_cast<size_t>(seconds * kRate)), {}};
    for (double centre = every / 2; centre < seconds; centre += every) {
        signal.clickSeconds.push_back(centre);
        // 88 samples are just under 2 ms, where the raised cosine falls to zero, so the burst has
        // no hard edges. It is symmetric about its centre, which makes its centre of energy the
        // click's time.
        for (int i = -88; i <= 88; ++i) {
            double offset = i / static_cast<double>(kRate);
            double shape = 0.5 * (1 + std::cos(std::numbers::pi * offset / 0.002));
            auto at = static_cast<size_t>(std::lround(centre * kRate) + i);
            for (auto& channel : signal.samples) {
                channel[at] = static_cast<float>(0.8 * shape *
                                                 std::cos(2 * std::numbers::pi * 2000 * offset));
            }
        }
    }
    return signal;
}

Signal tone(double seconds) {
    Signal signal{media::makePlanarBuffer({kRate, 2}, static_cast<size_t>(seconds * kRate)), {}};
    for (size_t i = 0; i < signal.samples[0].size(); ++i) {
        float value = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * i / kRate));
        signal.samples[0][i] = signal.samples[1][i] = value;
    }
    return signal;
}

struct Run {
    media::PlanarBuffer output;
    double cpuSeconds;
};

Run stretch(const Signal& signal, const SpeedCurve& curve, media::CurveFollowing following) {
    const auto inputFrames = static_cast<int64_t>(signal.samples[0].size());
    media::StretchCurve stretchCurve;
    stretchCurve.inputFrames = inputFrames;
    stretchCurve.following = following;
    // Samples to seconds, through the curve, and back: if the curve puts source second 1 at 0.5 s,
    // input sample 44100 maps to 22050.
    stretchCurve.outputSampleFor = [&curve](double inputSample) {
        return curve.targetSecondsFor(inputSample / kRate) * kRate;
    };
    // The study pass has its own cursor, separate from the processing loop below. It lives across
    // calls, and once the signal is used up the reader appends nothing and returns 0.
    size_t studied = 0;
    stretchCurve.readForStudy = [&](media::PlanarBuffer& out, size_t frames) {
        size_t take = std::min(frames, signal.samples[0].size() - studied);
        for (size_t c = 0; c < out.size(); ++c) {
            out[c].insert(out[c].end(), signal.samples[c].begin() + studied,
                          signal.samples[c].begin() + studied + take);
        }
        studied += take;
        return take;
    };
    const auto outputFrames = std::llround(curve.targetSecondsFor(curve.sourceSeconds()) * kRate);
    // The clock starts before the stretcher is built, so work done in its constructor counts too.
    const auto start = std::clock();
    media::AudioStretcher stretcher({kRate, 2}, stretchCurve, outputFrames);
    Run run{media::makePlanarBuffer({kRate, 2}, 0), 0};
    // 8 s is 352800 samples: 86 full blocks and a last one of 544, the one passed with the final
    // flag set.
    for (size_t at = 0; at < signal.samples[0].size(); at += 4096) {
        size_t take = std::min<size_t>(4096, signal.samples[0].size() - at);
        media::PlanarBuffer block = media::makePlanarBuffer({kRate, 2}, 0);
        for (size_t c = 0; c < block.size(); ++c) {
            block[c].assign(signal.samples[c].begin() + at, signal.samples[c].begin() + at + take);
        }
        stretcher.process(block, take, at + take >= signal.samples[0].size(), run.output);
    }
    run.cpuSeconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    return run;
}

// Energy-weighted centre of the sound within [from, to) seconds.
double centreOfEnergy(const std::vector<float>& samples, double from, double to) {
    // Clamped first, because a negative time cannot be converted to an unsigned index.
    auto first = static_cast<size_t>(std::max(0.0, from * kRate));
    auto last = std::min(samples.size(), static_cast<size_t>(to * kRate));
    double weight = 0, sum = 0;
    for (size_t i = first; i < last; ++i) {
        double value = static_cast<double>(samples[i]);
        double energy = value * value;
        weight += energy;
        sum += energy * static_cast<double>(i);
    }
    // A window without sound has no centre and gives NaN, which carries into the mean click error.
    return weight > 0 ? sum / weight / kRate : std::nan("");
}

// The frequency of a pure tone from its interpolated zero crossings.
double toneFrequency(const std::vector<float>& samples, size_t from, size_t count) {
    double first = 0, last = 0;
    int crossings = 0;
    for (size_t i = from + 1; i < from + count && i < samples.size(); ++i) {
        // Zero counts as positive, so a sample of exactly 0 between two signs makes one crossing,
        // not two.
        if ((samples[i - 1] < 0) != (samples[i] < 0)) {
            double before = static_cast<double>(samples[i - 1]);
            double after = static_cast<double>(samples[i]);
            // A straight line between the two samples: -0.1 then 0.3 crosses a quarter of the way
            // along. Their signs differ, so the divisor is never 0.
            double at = static_cast<double>(i - 1) + before / (before - after);
            if (crossings == 0) {
                first = at;
            }
            last = at;
            ++crossings;
        }
    }
    // Crossings lie half a period apart: 41 of them over 2004.5 samples are 40 half periods in
    // 45.5 ms, or 440 Hz. Two or fewer give 0, which the caller counts as a 100 % error.
    return crossings > 2 ? (crossings - 1) / (2 * (last - first) / kRate) : 0;
}

void measure(const char* name, media::CurveFollowing following) {
    double worstClick = 0, sumClick = 0;
    int clickCount = 0;
    double cpu = 0;
    for (const CurvePreset& preset : curvePresets()) {
        Signal signal = clicks(8.0, 0.2);
        auto curve = SpeedCurve::fromFractions(preset.fractions, 8.0);
        Run run = stretch(signal, *curve, following);
        cpu += run.cpuSeconds;
        for (size_t i = 0; i < signal.clickSeconds.size(); ++i) {
            double expected = curve->targetSecondsFor(signal.clickSeconds[i]);
            // The search window is 0.1 s of source to each side, mapped through the curve, so it
            // widens where the sound is slowed. Being half the click spacing, neighbouring windows
            // meet without overlapping; change the two together.
            double before = curve->targetSecondsFor(signal.clickSeconds[i] - 0.1);
            double after = curve->targetSecondsFor(signal.clickSeconds[i] + 0.1);
            double found = centreOfEnergy(run.output[0], before, after);
            double error = std::abs(found - expected) * 1000;
            worstClick = std::max(worstClick, error);
            sumClick += error;
            ++clickCount;
        }
    }
    Signal sine = tone(6.0);
    auto sweep = SpeedCurve::make({{0, 0.25}, {3, 4}, {6, 0.25}}, 6.0);
    Run run = stretch(sine, *sweep, following);
    double worstPitch = 0;
    const size_t window = 2048;
    // Skips the first window and stops while more than a window remains after the measured one,
    // keeping the output's edges out of the figure.
    for (size_t at = window; at + 2 * window < run.output[0].size(); at += window) {
        double frequency = toneFrequency(run.output[0], at, window);
        worstPitch = std::max(worstPitch, std::abs(frequency / 440 - 1) * 100);
    }
    std::printf(
        "%-16s clicks: worst %6.2f ms, mean %5.2f ms (%d)   pitch: worst %5.2f %%   cpu "
        "%5.2f s\n",
        name, worstClick, sumClick / clickCount, clickCount, worstPitch, cpu);
}

}  // namespace

int main() {
    std::printf(
        "every preset on 8 s of clicks (one per 0.2 s); a 440 Hz tone swept 0.25x-4x-0.25x "
        "over 6 s, 46 ms windows\n");
    measure("key-frame map", media::CurveFollowing::keyFrameMap);
    measure("per-block ratio", media::CurveFollowing::perBlockRatio);
}
