/*
 * Produces spoken lines by running an external speech program and reading back the WAV file it
 * writes. speak() starts the program and waits for it, decodes the file to mono at the project's
 * sample rate, deletes it, and then levels and centres the voice between short silences. Failures
 * on the way are thrown as std::runtime_error. The scratch path is used during the call, so calls
 * that overlap need different paths.
 */
#include "Speech.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "media/FfmpegHandles.h"

extern "C" {
#include <libavutil/opt.h>
}

// POSIX leaves it to the program to declare this; run() passes it on so that the child inherits
// the environment.
extern char** environ;

namespace velora::sounds {
namespace {

constexpr double kLeadInSeconds = 0.15;
constexpr double kTailSeconds = 0.35;

// Runs the program with its arguments, without a shell, and waits for it.
void run(const std::vector<std::string>& arguments) {
    // Holds pointers into the strings of arguments, which must stay unchanged until the spawn
    // returns. The list must not be empty, and its first entry is the program.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn() does not search PATH, so the first argument has to be a usable path.
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + arguments.front());
    }
    int status = 0;
    // Death by a signal counts as failure, as does a non-zero exit code. A program that could not
    // be executed may also show up here, as exit code 127.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(arguments.front() + " failed");
    }
}

// The whole first sound stream of `path`, as mono float samples at 44.1 kHz.
Mono decodeToMono(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    // Takes ownership after a successful open; on failure avformat_open_input() has already freed
    // the context.
    media::InputFormatPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        throw std::runtime_error("cannot read " + path);
    }
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) {
        throw std::runtime_error(path + " holds no sound");
    }
    media::CodecContextPtr decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar);
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        throw std::runtime_error("cannot decode " + path);
    }
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext* rawResampler = nullptr;
    if (swr_alloc_set_opts2(&rawResampler, &mono, AV_SAMPLE_FMT_FLT, kSampleRate,
                            &decoder->ch_layout, decoder->sample_fmt, decoder->sample_rate, 0,
                            nullptr) < 0) {
        throw std::runtime_error("cannot resample " + path);
    }
    media::SwrPtr resampler(rawResampler);
    if (swr_init(resampler.get()) < 0) {
        throw std::runtime_error("cannot resample " + path);
    }

    Mono samples;
    // Appends one decoded frame to samples, resampled. A null frame feeds in nothing and fetches
    // what the resampler still holds.
    auto convert = [&](const AVFrame* frame) {
        const int inputCount = frame ? frame->nb_samples : 0;
        // An upper bound that includes samples buffered earlier. The vector grows by this much and
        // is then trimmed to what was really written; a conversion error adds nothing.
        const int capacity = swr_get_out_samples(resampler.get(), inputCount);
        if (capacity <= 0) {
            return;
        }
        const size_t before = samples.size();
        samples.resize(before + static_cast<size_t>(capacity));
        // Taken after resize(), which may move the storage.
        auto* out = reinterpret_cast<uint8_t*>(samples.data() + before);
        const int converted = swr_convert(
            resampler.get(), &out, capacity,
            frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inputCount);
        samples.resize(before + static_cast<size_t>(std::max(0, converted)));
    };
    media::PacketPtr packet = media::makePacket();
    media::FramePtr frame = media::makeFrame();
    auto drain = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            convert(frame.get());
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        // Packets of other streams are skipped but still have to be released below.
        if (packet->stream_index == stream) {
            avcodec_send_packet(decoder.get(), packet.get());
            drain();
        }
        av_packet_unref(packet.get());
    }
    // The order matters at the end: a null packet makes the decoder give up its delayed frames,
    // and then convert(nullptr) empties the resampler. Otherwise the last moments of speech would
    // be lost.
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    convert(nullptr);
    return samples;
}

}  // namespace

Voice voiceForLine(size_t index) {
    static const Voice voices[] = {
        {"en-us+m3", 150, 50}, {"en-us+f3", 165, 60}, {"en-gb+m4", 155, 40}, {"en-us+f2", 140, 55},
        {"en-gb+f4", 150, 70}, {"en-us+m7", 150, 45}, {"en-gb+m2", 145, 50}, {"en-us+f5", 155, 55},
    };
    return voices[index % std::size(voices)];
}

Stereo speak(const std::string& espeakPath, const std::string& text, const Voice& voice,
             const std::string& scratchWav) {
    // The text travels as a single argument and no shell is involved, so spaces and quotes in it
    // need no escaping.
    run({espeakPath, "-v", voice.name, "-s", std::to_string(voice.wordsPerMinute), "-p",
         std::to_string(voice.pitch), "-w", scratchWav, text});
    Mono spoken = decodeToMono(scratchWav);
    ::unlink(scratchWav.c_str());
    if (spoken.empty()) {
        throw std::runtime_error("espeak-ng said nothing for \"" + text + "\"");
    }
    float peak = 0;
    for (float sample : spoken) {
        peak = std::max(peak, std::abs(sample));
    }
    // Brings the loudest sample to 0.85: a peak of 0.5 gives a gain of 1.7. Pure silence keeps a
    // gain of 1, which avoids a division by zero.
    const float gain = peak > 0 ? 0.85f / peak : 1.0f;
    // Leaves 0.15 s before the voice and 0.35 s after it, together 22050 samples at 44.1 kHz.
    Stereo line(static_cast<size_t>((kLeadInSeconds + kTailSeconds) * kSampleRate) + spoken.size());
    for (float& sample : spoken) {
        sample *= gain;
    }
    line.mix(spoken, kLeadInSeconds, 1.0f, 0.0f);
    // mix() places a centred voice at -3 dB per side; bring it back to full level.
    for (size_t i = 0; i < line.frames(); ++i) {
        // A peak of 0.85 drops to about 0.6 in mix() and returns to 0.85 here.
        line.left[i] *= std::numbers::sqrt2_v<float>;
        line.right[i] *= std::numbers::sqrt2_v<float>;
    }
    return line;
}

}  // namespace velora::sounds
