// The sound stretcher at one ratio against its peers on the same generated sound: Velora's
// phase-locked vocoder, Rubber Band's finer engine with its short window (what Velora used
// before), and ffmpeg's atempo filter (run as a command on the same samples). For each factor it
// prints the CPU time each takes on 30 s of a stereo chord, the pitch of a held tone, how much a
// held chord's loudness wavers, and where a click lands with how loud what comes before and
// after it is.
#include <rubberband/RubberBandStretcher.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "media/export/PhaseLockedStretcher.h"

extern "C" {
#include <libavutil/tx.h>
}

namespace {

// Builds synthetic test sounds, runs them through three time-stretching engines behind one
// function type, and prints one row of measurements per factor and engine. The factor is a speed:
// the engines get 1 / factor as the length ratio, so 0.25 turns 30 s into 120 s. The generators
// make two-channel planar sound at one fixed rate, and an engine run hands back the stretched
// sound with the CPU seconds it cost. The measuring functions then look at single channels,
// mapping an output time t to source time t × factor. Nothing here runs in parallel, which the
// per-thread and per-child CPU clocks and the shared transform in the spectrum code rely on.
constexpr int kRate = 48000;
constexpr double kPi = std::numbers::pi;
using Planar = media::PlanarBuffer;

Planar silence(double seconds) {
    return Planar(2, std::vector<float>(static_cast<size_t>(seconds * kRate), 0.0f));
}

// A 440 Hz tone on the left, 880 Hz on the right.
Planar tones(double seconds) {
    Planar sound = silence(seconds);
    for (size_t i = 0; i < sound[0].size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        sound[0][i] = static_cast<float>(0.5 * std::sin(2 * kPi * 440 * t));
        sound[1][i] = static_cast<float>(0.5 * std::sin(2 * kPi * 880 * t));
    }
    return sound;
}

// An A major chord with a few harmonics each, slightly different in each channel.
Planar chord(double seconds) {
    // The peak stays within 0.5, so nothing clips: three roots × 0.08 × (1 + 1/2 + 1/3 + 1/4) =
    // 0.5.
    Planar sound = silence(seconds);
    const double roots[] = {220.0, 277.18, 329.63};
    for (size_t i = 0; i < sound[0].size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double left = 0;
        double right = 0;
        for (double root : roots) {
            for (int harmonic = 1; harmonic <= 4; ++harmonic) {
                const double level = 0.08 / harmonic;
                left += level * std::sin(2 * kPi * root * harmonic * t);
                // The phase offset grows with the harmonic number, so the right channel differs
                // from the left in phase alone and has the same partials at the same levels. An
                // engine has to keep that relation between the channels.
                right += level * std::sin(2 * kPi * root * harmonic * t + 0.3 * harmonic);
            }
        }
        sound[0][i] = static_cast<float>(left);
        sound[1][i] = static_cast<float>(right);
    }
    return sound;
}

// 4 ms clicks of 2 kHz, one every `every` seconds, the first at every / 2.
Planar clicks(double seconds, double every, std::vector<double>& at) {
    // Appends the centre of every click to `at`, in source seconds, for clickMarks to look up
    // later. With 6 s and one click a second the centres are 0.5, 1.5, … 5.5.
    Planar sound = silence(seconds);
    // The 0.01 s margin keeps the last click's 96 samples (2 ms) after its centre inside the
    // buffer, as the writes below are not bounds-checked. `every` / 2 must likewise be at least 2
    // ms for the first click.
    for (double centre = every / 2; centre + 0.01 < seconds; centre += every) {
        at.push_back(centre);
        for (int i = -96; i <= 96; ++i) {
            const double offset = i / static_cast<double>(kRate);
            // A raised cosine: 1 at the centre and 0 at ±2 ms, which is i = ±96, so the click
            // starts and ends without a step that would spread its spectrum.
            const double shape = 0.5 * (1 + std::cos(kPi * offset / 0.002));
            const auto index = static_cast<size_t>(std::lround(centre * kRate) + i);
            const auto value = static_cast<float>(0.8 * shape * std::cos(2 * kPi * 2000 * offset));
            sound[0][index] = sound[1][index] = value;
        }
    }
    return sound;
}

// Counts the calling thread alone, so work that an engine did on threads of its own would not show
// in the difference of two readings.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The running total, user and system, of child processes that have ended and been waited for.
// std::system waits for its command, so the difference of a reading before and one after is that
// command's cost, shell included.
double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// What an engine run gives back: the stretched sound as two planar channels, and the CPU time in
// seconds.
struct Result {
    Planar sound;
    double cpu = 0;
};

using Stretch = std::function<Result(const Planar&, double factor)>;

// Feeds the sound in blocks of 4096 frames, as a streaming caller would, and tells the stretcher
// up front how many frames the output should have. Building the stretcher and copying the blocks
// both count towards the CPU time.
Result velora(const Planar& input, double factor) {
    const double start = threadCpuSeconds();
    const auto frames = static_cast<int64_t>(input[0].size());
    media::PhaseLockedStretcher stretcher({kRate, 2}, 1.0 / factor,
                                          static_cast<int64_t>(std::llround(frames / factor)));
    Result result{Planar(2), 0};
    constexpr size_t kBlock = 4096;
    for (size_t from = 0; from < input[0].size(); from += kBlock) {
        const size_t count = std::min(kBlock, input[0].size() - from);
        Planar block(2);
        for (size_t c = 0; c < 2; ++c) {
            block[c].assign(input[c].begin() + static_cast<std::ptrdiff_t>(from),
                            input[c].begin() + static_cast<std::ptrdiff_t>(from + count));
        }
        // The last argument but one marks the final block. For 30 s, 1,440,000 frames, that is the
        // 352nd, holding the remaining 2,304 frames.
        stretcher.process(block, count, from + count >= input[0].size(), result.sound);
    }
    result.cpu = threadCpuSeconds() - start;
    return result;
}

// Rubber Band as Velora ran it at one ratio: real-time, finer engine, short window, channels
// together, its start pad given and its start delay dropped.
Result rubberBand(const Planar& input, double factor) {
    using RB = RubberBand::RubberBandStretcher;
    const double start = threadCpuSeconds();
    RB stretcher(kRate, 2,
                 RB::OptionProcessRealTime | RB::OptionEngineFiner | RB::OptionChannelsTogether |
                     RB::OptionWindowShort,
                 1.0 / factor, 1.0);
    constexpr size_t kBlock = 1024;
    // Has to come before the first process call, and no later call may pass more than this many
    // frames; the pad and input loops both cap their counts at kBlock.
    stretcher.setMaxProcessSize(kBlock);
    std::vector<float> zeros(kBlock, 0.0f);
    const float* pad[2] = {zeros.data(), zeros.data()};
    // In real-time mode the library leaves the start padding to the caller. The silence goes in
    // ahead of the sound, in pieces of at most kBlock, and the output it causes is dropped again
    // in `collect`.
    for (size_t given = 0; given < stretcher.getPreferredStartPad();) {
        const size_t count = std::min(kBlock, stretcher.getPreferredStartPad() - given);
        stretcher.process(pad, count, false);
        given += count;
    }
    // Output frames still to be thrown away before the sound proper begins. `collect` counts this
    // down across calls, because the delay can be longer than one retrieval.
    auto drop = static_cast<long>(stretcher.getStartDelay());
    const auto wanted = static_cast<size_t>(std::llround(input[0].size() / factor));
    Result result{Planar(2), 0};
    std::vector<float> left(16384);
    std::vector<float> right(16384);
    auto collect = [&] {
        // available() falls to -1 once the final block has been fully read, so the test is for
        // more than zero rather than for non-zero.
        while (stretcher.available() > 0) {
            const size_t count = std::min<size_t>(left.size(), stretcher.available());
            float* out[2] = {left.data(), right.data()};
            const size_t got = stretcher.retrieve(out, count);
            // Drops the smaller of what is left to drop and what just arrived. With 3000 to drop
            // and 1024 frames per retrieval, two retrievals vanish whole and the third loses 952
            // frames and keeps 72.
            const auto skip = static_cast<size_t>(std::min<long>(drop, static_cast<long>(got)));
            drop -= static_cast<long>(skip);
            result.sound[0].insert(result.sound[0].end(), left.begin() + static_cast<long>(skip),
                                   left.begin() + static_cast<long>(got));
            result.sound[1].insert(result.sound[1].end(), right.begin() + static_cast<long>(skip),
                                   right.begin() + static_cast<long>(got));
        }
    };
    for (size_t from = 0; from < input[0].size(); from += kBlock) {
        const size_t count = std::min(kBlock, input[0].size() - from);
        const float* in[2] = {input[0].data() + from, input[1].data() + from};
        stretcher.process(in, count, from + count >= input[0].size());
        collect();
    }
    // Cuts a surplus tail or pads with silence, so that the result has the length the factor asks
    // for.
    for (auto& channel : result.sound) {
        channel.resize(wanted, 0.0f);
    }
    result.cpu = threadCpuSeconds() - start;
    return result;
}

// Runs ffmpeg on raw interleaved float samples with the given filter; gives its output and the
// CPU time it took.
Result runFfmpeg(const Planar& input, const std::string& filter) {
    // The process id keeps two benches running at once from sharing files. Within one process the
    // names repeat, which works because the runs follow one another and remove their files at the
    // end.
    const std::string folder = "/tmp/velora-stretch-" + std::to_string(getpid());
    const std::string in = folder + "-in.raw";
    const std::string out = folder + "-out.raw";
    {
        std::vector<float> interleaved(input[0].size() * 2);
        for (size_t i = 0; i < input[0].size(); ++i) {
            interleaved[2 * i] = input[0][i];
            interleaved[2 * i + 1] = input[1][i];
        }
        FILE* file = std::fopen(in.c_str(), "wb");
        std::fwrite(interleaved.data(), sizeof(float), interleaved.size(), file);
        std::fclose(file);
    }
    // The rate and channel count are spelled out here and must follow kRate and the interleaving
    // above. The samples are raw floats in the host's byte order, which f32le matches on a
    // little-endian machine.
    const std::string command = "ffmpeg -v error -y -f f32le -ar 48000 -ac 2 -i " + in + " -af " +
                                filter + " -f f32le " + out;
    const double before = childCpuSeconds();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
    // The second reading is taken here, after the command has ended and before its output is read
    // back. It therefore covers ffmpeg's start-up, decoding and writing as well as the filter.
    Result result{Planar(2), childCpuSeconds() - before};
    FILE* file = std::fopen(out.c_str(), "rb");
    float pair[2];
    while (std::fread(pair, sizeof(float), 2, file) == 2) {
        result.sound[0].push_back(pair[0]);
        result.sound[1].push_back(pair[1]);
    }
    std::fclose(file);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return result;
}

std::string atempoChain(double factor) {
    std::string chain;
    while (factor < 0.5) {
        chain += "atempo=0.5,";
        factor /= 0.5;
    }
    return chain + "atempo=" + std::to_string(factor);
}

Result atempo(const Planar& input, double factor) {
    // ffmpeg's own reading and writing of the samples, measured alone, is not the filter's.
    const double plain = runFfmpeg(input, "anull").cpu;
    Result result = runFfmpeg(input, atempoChain(factor));
    // The two runs are timed separately and vary a little, so a cheap filter could come out below
    // zero; the floor keeps it at 0.
    result.cpu = std::max(0.0, result.cpu - plain);
    return result;
}

// The strongest frequency near `expected`, from a fine scan of the spectrum of 8192 samples.
double pitchNear(const std::vector<float>& samples, size_t from, double expected) {
    constexpr size_t kLength = 8192;
    // Too little sound for a whole window gives 0, a value that the scan itself cannot return for
    // a positive `expected`.
    if (from + kLength > samples.size()) {
        return 0;
    }
    double best = 0;
    // Starting below zero lets the first frequency win even when its power is 0, so pure silence
    // reports the low end of the scan: 396 for an expected 440.
    double bestPower = -1;
    // Covers ±10 % in steps of 0.05 %: for 440 Hz, from 396 to 484 in steps of 0.22 Hz. The bins
    // of an 8192-point transform lie 5.86 Hz apart, too coarse to show a small pitch error.
    for (double f = expected * 0.9; f <= expected * 1.1; f += expected * 0.0005) {
        double re = 0;
        double im = 0;
        for (size_t i = 0; i < kLength; ++i) {
            // A Hann window, which keeps the cut edges of the excerpt from leaking power into
            // neighbouring frequencies.
            const double w = 0.5 - 0.5 * std::cos(2 * kPi * i / kLength);
            re += w * static_cast<double>(samples[from + i]) * std::cos(2 * kPi * f * i / kRate);
            im += w * static_cast<double>(samples[from + i]) * std::sin(2 * kPi * f * i / kRate);
        }
        if (re * re + im * im > bestPower) {
            bestPower = re * re + im * im;
            best = f;
        }
    }
    return best;
}

// Mean power in dB over `length` seconds starting at `seconds`, relative to a mean square of 1; a
// sine of amplitude 0.5 reads about -9. A stretch that does not fit inside the samples reads -200,
// the same as digital silence, so callers can scan past the ends without checks.
double levelDb(const std::vector<float>& samples, double seconds, double length) {
    const auto from = static_cast<long>(seconds * kRate);
    const auto count = static_cast<long>(length * kRate);
    if (from < 0 || from + count > static_cast<long>(samples.size())) {
        return -200;
    }
    double sum = 0;
    for (long i = from; i < from + count; ++i) {
        const auto value = static_cast<double>(samples[static_cast<size_t>(i)]);
        sum += value * value;
    }
    return 10 * std::log10(sum / static_cast<double>(count) + 1e-20);
}

// How far the loudness of a held sound moves, in dB from its quietest to its loudest 20 ms,
// over the middle half.
double waver(const std::vector<float>& samples) {
    const double seconds = static_cast<double>(samples.size()) / kRate;
    double low = 1e9;
    double high = -1e9;
    // The steps equal the window length, so the 20 ms pieces follow on without overlap. The outer
    // quarters are left out because an engine's start and end would count as wavering.
    for (double t = seconds / 4; t < seconds * 3 / 4; t += 0.02) {
        const double level = levelDb(samples, t, 0.02);
        low = std::min(low, level);
        high = std::max(high, level);
    }
    return high - low;
}

// The spectrum's level in dB of 4096 samples centred at `centre` (Hann window).
std::vector<double> spectrumDb(const std::vector<float>& samples, long centre) {
    constexpr int kLength = 4096;
    // Made on the first call and kept for the life of the process, as the setup is costly beside
    // one transform. Sharing it through statics means calls must not overlap.
    static AVTXContext* context = nullptr;
    static av_tx_fn transform = nullptr;
    if (!context) {
        float scale = 1.0f;
        av_tx_init(&context, &transform, AV_TX_FLOAT_RDFT, 0, kLength, &scale, AV_TX_UNALIGNED);
    }
    // A real transform of 4096 samples gives 2049 complex bins, or 4098 floats, hence the two
    // extra. The input starts as zeros, so the part of a frame that reaches beyond the sound
    // counts as silence.
    std::vector<float> frame(kLength + 2, 0.0f);
    std::vector<float> bins(kLength + 2, 0.0f);
    for (int n = 0; n < kLength; ++n) {
        const long at = centre - kLength / 2 + n;
        if (at >= 0 && at < static_cast<long>(samples.size())) {
            frame[static_cast<size_t>(n)] =
                static_cast<float>(static_cast<double>(samples[static_cast<size_t>(at)]) *
                                   (0.5 - 0.5 * std::cos(2 * kPi * n / kLength)));
        }
    }
    transform(context, bins.data(), frame.data(), sizeof(float));
    std::vector<double> level(kLength / 2 + 1);
    for (size_t k = 0; k < level.size(); ++k) {
        const double re = static_cast<double>(bins[2 * k]);
        const double im = static_cast<double>(bins[2 * k + 1]);
        // The small addend stops the logarithm at -120 dB for an empty bin.
        level[k] = 10 * std::log10(re * re + im * im + 1e-12);
    }
    return level;
}

// How far the stretched sound's spectrum lies from the source's at the matching time: the root
// mean square difference in dB over the bins within 50 dB of the source frame's loudest,
// averaged over frames away from the ends (the log-spectral distance).
double spectralDistance(const std::vector<float>& source, const std::vector<float>& stretched,
                        double factor) {
    double total = 0;
    int frames = 0;
    const auto length = static_cast<long>(stretched.size());
    // Frames start an eighth in and stop an eighth before the end, and advance by half a window,
    // so neighbours overlap by 2048 samples.
    for (long y = length / 8; y < length * 7 / 8; y += 2048) {
        // Output position times factor is the source position: at factor 0.25, output sample 48000
        // is compared with source sample 12000. A stretcher that drifts in time is thus measured
        // against the wrong moment and scores worse.
        const std::vector<double> want =
            spectrumDb(source, static_cast<long>(std::lround(static_cast<double>(y) * factor)));
        const std::vector<double> got = spectrumDb(stretched, y);
        const double loudest = *std::max_element(want.begin(), want.end());
        double sum = 0;
        int bins = 0;
        for (size_t k = 0; k < want.size(); ++k) {
            // A bin counts if either side is loud enough, so energy the stretcher adds where the
            // source is quiet is charged too. Bins faint in both are skipped, since large dB
            // differences there would not be heard.
            if (want[k] > loudest - 50 || got[k] > loudest - 50) {
                const double difference = got[k] - want[k];
                sum += difference * difference;
                ++bins;
            }
        }
        if (bins > 0) {
            total += std::sqrt(sum / bins);
            ++frames;
        }
    }
    return frames > 0 ? total / frames : 0;
}

// A held chord with a sung line over it (vibrato, a slow glide) and a soft drum every 0.5 s:
// something of everything a clip's sound holds.
Planar mixture(double seconds) {
    Planar sound = chord(seconds);
    for (auto& channel : sound) {
        for (auto& value : channel) {
            value *= 0.5f;
        }
    }
    // The voice's phase is summed sample by sample because its pitch moves; multiplying the
    // current pitch by the time would give the wrong frequency. The harmonics use multiples of the
    // same phase and stay in tune with it.
    double phase = 0;
    // A fixed seed makes the noise, and so the whole mixture, the same on every run.
    unsigned noise = 12345;
    for (size_t i = 0; i < sound[0].size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The glide runs between 330 and 550 Hz over 10 s, with a vibrato of ±1 % at 5.5 Hz on
        // top.
        const double pitch = 440 * (1 + 0.25 * std::sin(2 * kPi * 0.1 * t)) *
                             (1 + 0.01 * std::sin(2 * kPi * 5.5 * t));
        phase += 2 * kPi * pitch / kRate;
        double voice = 0;
        for (int harmonic = 1; harmonic <= 5; ++harmonic) {
            voice += 0.06 / harmonic * std::sin(harmonic * phase);
        }
        const double sinceHit = std::fmod(t, 0.5);
        // A linear congruential generator that relies on unsigned wrap-around. The shift below
        // drops the low 8 bits, the least random ones, and the remaining 24 bits are scaled to -1
        // up to just under 1.
        noise = noise * 1664525u + 1013904223u;
        const double white = (static_cast<double>(noise >> 8) / 8388608.0) - 1.0;
        // An 80 Hz thump with noise at half its level, falling to about a third every 25 ms. By
        // the next hit it has faded to nothing, so the restart leaves no audible cut.
        const double hit =
            0.3 * std::exp(-sinceHit * 40) * (white * 0.5 + std::sin(2 * kPi * 80 * sinceHit));
        // The sum stays below 1: at most 0.25 from the halved chord, 0.14 from the voice and 0.45
        // from the drum.
        sound[0][i] += static_cast<float>(voice + hit);
        sound[1][i] += static_cast<float>(0.8 * voice + hit);
    }
    return sound;
}

// Each field holds the worst case over the clicks. The echo fields start huge so that the first
// click replaces them; a higher value means quieter surroundings.
struct ClickMarks {
    double worstLate = 0;  // ms from the expected time, the largest
    double preEcho = 1e9;  // dB below the click, the smallest over all clicks
    double postEcho = 1e9;
};

ClickMarks clickMarks(const std::vector<float>& samples, const std::vector<double>& at,
                      double factor) {
    ClickMarks marks;
    for (double source : at) {
        // Source times are divided by the speed: the click at 1.5 s is expected at 3 s for factor
        // 0.5 and at 0.75 s for factor 2.
        const double expected = source / factor;
        double peak = -200;
        double peakAt = expected;
        // Looks 100 ms either way in 0.5 ms steps. `t` is the start of the 5 ms window, so peakAt
        // is where the loudest window begins. If nothing rises above -200, peakAt stays at the
        // expected time.
        for (double t = expected - 0.1; t < expected + 0.1; t += 0.0005) {
            if (double level = levelDb(samples, t, 0.005); level > peak) {
                peak = level;
                peakAt = t;
            }
        }
        double before = -200;
        // Stops 20 ms short of the peak so that the click itself is not taken for its echo. The
        // reach of 250 ms stays clear of the neighbours: at factor 2, clicks 1 s apart land 0.5 s
        // apart.
        for (double t = peakAt - 0.25; t < peakAt - 0.02; t += 0.001) {
            before = std::max(before, levelDb(samples, t, 0.005));
        }
        double after = -200;
        for (double t = peakAt + 0.02; t < peakAt + 0.25; t += 0.001) {
            after = std::max(after, levelDb(samples, t, 0.005));
        }
        marks.worstLate = std::max(marks.worstLate, std::abs(peakAt - expected) * 1000);
        // The loudest moment nearby decides: a click at -10 dB with at most -50 dB before it gives
        // 40.
        marks.preEcho = std::min(marks.preEcho, peak - before);
        marks.postEcho = std::min(marks.postEcho, peak - after);
    }
    return marks;
}

}  // namespace

// Usage: stretch-compare [--engine NAME] [FACTOR...]   (default factors 0.25 0.5 2)
int main(int argc, char** argv) {
    std::vector<double> factors;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        // Arguments other than --engine and its name are read as factors, in any order. The given
        // factors replace the defaults rather than adding to them.
        if (std::string(argv[i]) == "--engine" && i + 1 < argc) {
            only = argv[++i];
        } else {
            factors.push_back(std::atof(argv[i]));
        }
    }
    if (factors.empty()) {
        factors = {0.25, 0.5, 2.0};
    }
    // The sounds are made once and passed on as const, so the engines get identical input at every
    // factor.
    const Planar held = chord(30.0);
    const Planar tone = tones(4.0);
    std::vector<double> clickTimes;
    const Planar clicking = clicks(6.0, 1.0, clickTimes);
    const std::pair<const char*, Stretch> engines[] = {
        {"velora", velora}, {"rubberband", rubberBand}, {"atempo", atempo}};
    std::printf(
        "48 kHz stereo; CPU on 30 s of a chord; pitch of 440/880 Hz tones; clicks 4 ms "
        "of 2 kHz every 1 s\n");
    const Planar mixed = mixture(20.0);
    std::printf(
        "waver: the held chord's loudness from its quietest to its loudest 20 ms (%.2f dB "
        "unstretched); distance: log-spectral distance to the source in dB, on the chord "
        "and on a mixture of chord, voice and drums\n",
        waver(held[0]));
    std::printf("%6s %-10s %7s %9s %9s %8s %8s %8s %8s %9s %9s\n", "factor", "engine", "cpu s",
                "440 Hz at", "880 Hz at", "waver dB", "chord", "mixture", "click ms", "pre dB",
                "post dB");
    for (double factor : factors) {
        for (const auto& [name, run] : engines) {
            if (!only.empty() && only != name) {
                continue;
            }
            // The held chord's output serves three columns: CPU time, waver and chord distance.
            // The CPU times of the other runs are not printed. For atempo each run starts ffmpeg
            // twice, so a row costs eight ffmpeg processes.
            const Result cost = run(held, factor);
            const Result pitch = run(tone, factor);
            const Result click = run(clicking, factor);
            // Pitch is read from the middle of the output, away from the start and end. At factor
            // 2 the 4 s tone leaves 96,000 samples, so the 8192-sample window from 48,000 fits.
            const size_t middle = pitch.sound[0].size() / 2;
            const ClickMarks marks = clickMarks(click.sound[0], clickTimes, factor);
            const Result mixedOut = run(mixed, factor);
            // The 440 Hz tone is read from the left channel and the 880 Hz one from the right,
            // matching how they were generated. The other measures use the left channel alone.
            std::printf("%6.2f %-10s %7.3f %9.2f %9.2f %8.2f %8.2f %8.2f %8.1f %9.1f %9.1f\n",
                        factor, name, cost.cpu, pitchNear(pitch.sound[0], middle, 440.0),
                        pitchNear(pitch.sound[1], middle, 880.0), waver(cost.sound[0]),
                        spectralDistance(held[0], cost.sound[0], factor),
                        spectralDistance(mixed[0], mixedOut.sound[0], factor), marks.worstLate,
                        marks.preEcho, marks.postEcho);
        }
    }
    return 0;
}
