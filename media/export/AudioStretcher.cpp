#include "media/export/AudioStretcher.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace media {

namespace {

using RB = RubberBand::RubberBandStretcher;

// Along a curve: the finer (R3) engine keeps speech and music natural at every ratio from 0.25 to
// 4, and follows a new ratio every block (bench/curve). Its short window halves its cost with no
// measurable pitch error; the pitch never changes, so the engine's resampler is left out. At one
// ratio PhaseLockedStretcher takes its place: on 30 s of a stereo chord at 48 kHz slowed to
// 0.25x this engine took 2.0 s of CPU against 0.18 s (bench/stretch), the whole of what set the
// speed render behind ffmpeg's.
constexpr RB::Options kEngineOptions =
    RB::OptionEngineFiner | RB::OptionChannelsTogether | RB::OptionWindowShort;
// Key frames of a curve's map, one per this many input samples (about 23 ms at 44.1 kHz).
constexpr int64_t kKeyFrameStep = 1024;
// Along a curve the real-time engine gets its ratio this often (every 5.8 ms at 44.1 kHz; at
// 512 samples and more a tone swept from 0.25x to 4x strays by over 1 % in pitch).
constexpr size_t kCurveBlock = 256;

}  // namespace

AudioStretcher::AudioStretcher(const AudioFormat& format, double timeRatio, int64_t outputFrames)
    : format_(format),
      steady_(std::make_unique<PhaseLockedStretcher>(format, timeRatio, outputFrames)),
      remaining_(outputFrames) {}

void AudioStretcher::padStart() {
    // Silence ahead of the sound lets the engine start clean, and its output (the start delay)
    // is dropped again; without it the engine's delay would come off the sound's end instead.
    const size_t pad = stretcher_->getPreferredStartPad();
    toDiscard_ = static_cast<int64_t>(stretcher_->getStartDelay());
    std::vector<float> silence(maxBlock_, 0.0f);
    std::vector<const float*> pointers(static_cast<size_t>(format_.channels), silence.data());
    for (size_t given = 0; given < pad;) {
        const size_t block = std::min(maxBlock_, pad - given);
        stretcher_->process(pointers.data(), block, false);
        given += block;
    }
}

AudioStretcher::AudioStretcher(const AudioFormat& format, StretchCurve curve, int64_t outputFrames)
    : format_(format), curve_(std::move(curve)), remaining_(outputFrames) {
    const double overall = curve_.inputFrames > 0 ? static_cast<double>(outputFrames) /
                                                        static_cast<double>(curve_.inputFrames)
                                                  : 1.0;
    const auto rate = static_cast<size_t>(format.sampleRate);
    const auto channels = static_cast<size_t>(format.channels);
    if (curve_.following == CurveFollowing::keyFrameMap) {
        stretcher_ = std::make_unique<RB>(rate, channels, kEngineOptions | RB::OptionProcessOffline,
                                          overall, 1.0);
        stretcher_->setExpectedInputDuration(static_cast<size_t>(curve_.inputFrames));
        stretcher_->setMaxProcessSize(maxBlock_);
        std::map<size_t, size_t> keyFrames;
        for (int64_t in = kKeyFrameStep; in < curve_.inputFrames; in += kKeyFrameStep) {
            double out = std::round(curve_.outputSampleFor(static_cast<double>(in)));
            keyFrames[static_cast<size_t>(in)] = static_cast<size_t>(std::max(0.0, out));
        }
        stretcher_->setKeyFrameMap(keyFrames);
        study();
        return;
    }
    maxBlock_ = kCurveBlock;
    double startRatio = curve_.outputSampleFor(1.0) - curve_.outputSampleFor(0.0);
    stretcher_ = std::make_unique<RB>(rate, channels, kEngineOptions | RB::OptionProcessRealTime,
                                      startRatio, 1.0);
    stretcher_->setMaxProcessSize(maxBlock_);
    // The engine analyses the input about one start pad behind the newest sample, so the ratio
    // for a block is taken there (measured best by bench/curve: half or twice the pad follow the
    // map two to six times less exactly).
    curveLag_ = static_cast<int64_t>(stretcher_->getPreferredStartPad());
    padStart();
}

void AudioStretcher::study() {
    PlanarBuffer block = makePlanarBuffer(format_, 0);
    std::vector<const float*> pointers(static_cast<size_t>(format_.channels));
    while (curve_.readForStudy) {
        for (auto& channel : block) {
            channel.clear();
        }
        size_t got = curve_.readForStudy(block, 16384);
        if (got == 0) {
            break;
        }
        for (size_t c = 0; c < pointers.size(); ++c) {
            pointers[c] = block[c].data();
        }
        stretcher_->study(pointers.data(), got, false);
    }
    stretcher_->study(nullptr, 0, true);
}

void AudioStretcher::followCurve(int64_t from, int64_t to) {
    if (!curve_.outputSampleFor || curve_.following != CurveFollowing::perBlockRatio ||
        to <= from) {
        return;
    }
    const auto start = static_cast<double>(from - curveLag_);
    const auto end = static_cast<double>(to - curveLag_);
    double ratio = (curve_.outputSampleFor(end) - curve_.outputSampleFor(start)) / (end - start);
    stretcher_->setTimeRatio(ratio);
}

AudioStretcher::~AudioStretcher() = default;

void AudioStretcher::process(const PlanarBuffer& input, size_t frames, bool final,
                             PlanarBuffer& output) {
    if (steady_) {
        steady_->process(input, frames, final, output);
        return;
    }
    std::vector<const float*> pointers(static_cast<size_t>(format_.channels));
    size_t offset = 0;
    do {
        size_t block = std::min(maxBlock_, frames - offset);
        for (size_t c = 0; c < pointers.size(); ++c) {
            pointers[c] = input[c].data() + offset;
        }
        followCurve(fed_, fed_ + static_cast<int64_t>(block));
        fed_ += static_cast<int64_t>(block);
        offset += block;
        bool last = final && offset >= frames;
        stretcher_->process(pointers.data(), block, last);
        collect(output);
    } while (offset < frames);
    if (final) {
        finished_ = true;
        collect(output);
        // The engine may give a few samples fewer than owed: pad with silence.
        if (remaining_ > 0) {
            for (auto& channel : output) {
                channel.insert(channel.end(), static_cast<size_t>(remaining_), 0.0f);
            }
            remaining_ = 0;
        }
    }
}

void AudioStretcher::collect(PlanarBuffer& output) {
    std::vector<float*> pointers(static_cast<size_t>(format_.channels));
    std::vector<std::vector<float>> scratch(pointers.size());
    while (true) {
        int available = stretcher_->available();
        if (available <= 0) {
            return;
        }
        size_t count = static_cast<size_t>(available);
        for (size_t c = 0; c < pointers.size(); ++c) {
            scratch[c].resize(count);
            pointers[c] = scratch[c].data();
        }
        size_t got = stretcher_->retrieve(pointers.data(), count);
        size_t skip = static_cast<size_t>(std::min<int64_t>(toDiscard_, static_cast<int64_t>(got)));
        toDiscard_ -= static_cast<int64_t>(skip);
        size_t keep =
            static_cast<size_t>(std::min<int64_t>(remaining_, static_cast<int64_t>(got - skip)));
        remaining_ -= static_cast<int64_t>(keep);
        for (size_t c = 0; c < pointers.size(); ++c) {
            output[c].insert(output[c].end(),
                             scratch[c].begin() + static_cast<std::ptrdiff_t>(skip),
                             scratch[c].begin() + static_cast<std::ptrdiff_t>(skip + keep));
        }
    }
}

}  // namespace media
