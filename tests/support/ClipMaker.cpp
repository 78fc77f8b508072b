/*
 * Turns a clip description into a finished movie file through libavformat. makeClip checks the
 * whole description first, then writeClip sets up the muxer, adds picture tracks before the sound
 * track and writes the header. A single loop then interleaves them by letting the track that is
 * furthest behind in time encode next, until no track has anything left. The tracks are then
 * finished and the trailer closes the file. An exception during writing removes whatever is at the
 * path and is passed on, while a description refused by the checks leaves an existing file alone.
 */
#include "ClipMaker.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "TrackEncoders.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace velora::fixtures {

namespace {

// FFmpeg's name for the MKV muxer is "matroska", so this differs from nameOf(Container), which
// gives "mkv". A value outside the enum falls past the switch and throws.
const char* muxerNameOf(Container container) {
    switch (container) {
        case Container::Mp4:
            return "mp4";
        case Container::Mov:
            return "mov";
        case Container::Mkv:
            return "matroska";
        case Container::WebM:
            return "webm";
    }
    throw std::invalid_argument("unknown container");
}

AVCodecID codecIdOf(VideoCodec codec) {
    switch (codec) {
        case VideoCodec::H264:
            return AV_CODEC_ID_H264;
        case VideoCodec::Hevc:
            return AV_CODEC_ID_HEVC;
        case VideoCodec::Vp9:
            return AV_CODEC_ID_VP9;
        case VideoCodec::Mpeg4:
            return AV_CODEC_ID_MPEG4;
    }
    throw std::invalid_argument("unknown video codec");
}

AVCodecID codecIdOf(AudioCodec codec) {
    switch (codec) {
        case AudioCodec::Aac:
            return AV_CODEC_ID_AAC;
        case AudioCodec::Mp3:
            return AV_CODEC_ID_MP3;
        case AudioCodec::Opus:
            return AV_CODEC_ID_OPUS;
        case AudioCodec::Pcm16:
            return AV_CODEC_ID_PCM_S16LE;
    }
    throw std::invalid_argument("unknown audio codec");
}

// Callers build the message before the condition is tested, so any nameOf() inside it runs even
// when the check passes.
void require(bool condition, const std::string& message) {
    if (!condition) {
        throw std::runtime_error("makeClip: " + message);
    }
}

// What each muxer of FFmpeg 5.1 writes (VP9 and Opus only in the MPEG-4 brand of the ISO format,
// PCM only in QuickTime's; WebM only VP9 and Opus).
bool holds(Container container, VideoCodec codec) {
    switch (container) {
        case Container::Mp4:
        case Container::Mkv:
            return true;
        case Container::Mov:
            return codec != VideoCodec::Vp9;
        case Container::WebM:
            return codec == VideoCodec::Vp9;
    }
    // Reached only by a value outside the enum, which counts as holding nothing.
    return false;
}

bool holds(Container container, AudioCodec codec) {
    switch (container) {
        case Container::Mp4:
            return codec != AudioCodec::Pcm16;
        case Container::Mov:
            return codec != AudioCodec::Opus;
        case Container::Mkv:
            return true;
        case Container::WebM:
            return codec == AudioCodec::Opus;
    }
    return false;
}

// The type of Codec selects both the holds() and the nameOf() overload. VP9 in QuickTime gives
// "makeClip: mov cannot hold vp9".
template <typename Codec>
void requireContainerHolds(Container container, Codec codec) {
    require(holds(container, codec),
            std::string(nameOf(container)) + " cannot hold " + nameOf(codec));
}

// H.264 and HEVC encoders subsample chroma by whole pixel pairs; the others pad the picture.
bool takesOddSides(const ClipSpec& spec) {
    if (spec.videoCodec == VideoCodec::Mpeg4 || spec.videoCodec == VideoCodec::Vp9) {
        return true;
    }
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(
        spec.pixelFormat < 0 ? AV_PIX_FMT_YUV420P : static_cast<AVPixelFormat>(spec.pixelFormat));
    // The shifts are 1 and 1 for yuv420p, so odd sides are refused, and 0 and 0 for yuv444p, so
    // they pass. An unknown format number has no descriptor and counts as refusing them.
    return format && format->log2_chroma_w == 0 && format->log2_chroma_h == 0;
}

// Refuses what cannot be written or read back faithfully, before any file is touched.
void validate(const ClipSpec& spec) {
    require(spec.withVideo || spec.withAudio, "a clip needs a picture or a sound track");
    // The finite test is what stops infinity, which would pass the comparison with 0.
    require(std::isfinite(spec.durationSeconds) && spec.durationSeconds > 0,
            "the duration must be positive");
    require(std::isfinite(spec.startOffsetSeconds) && spec.startOffsetSeconds >= 0,
            "the start offset must not be negative");
    // Picture settings are checked only when there is a picture, so a sound-only clip may carry
    // any values in them.
    if (spec.withVideo) {
        require(spec.width >= 32 && spec.height >= 32, "the picture must be at least 32 x 32");
        require((spec.width % 2 == 0 && spec.height % 2 == 0) || takesOddSides(spec),
                "odd sides need MPEG-4 part 2, VP9 or a picture without chroma subsampling");
        require(std::isfinite(spec.frameRate) && spec.frameRate > 0 && spec.frameRate <= 240,
                "the frame rate must be in (0, 240]");
        require(spec.videoTrackCount >= 1 && spec.videoTrackCount <= kMaxVideoTracks,
                "videoTrackCount must be 1 or 2");
        require(spec.keyframeInterval >= 1, "the keyframe interval must be at least 1");
        require(spec.rotationDegrees == 0 || spec.rotationDegrees == 90 ||
                    spec.rotationDegrees == 180 || spec.rotationDegrees == 270,
                "the rotation must be 0, 90, 180 or 270 degrees");
        // The Matroska muxer of FFmpeg 5.1 drops the display matrix.
        require(spec.rotationDegrees == 0 || spec.container == Container::Mp4 ||
                    spec.container == Container::Mov,
                std::string(nameOf(spec.container)) + " cannot store a rotation");
        // Counted only after duration and rate are known to be finite and positive.
        const int frames = VideoTiming::of(spec).frameCount;
        require(frames >= 1, "the clip must have at least one frame");
        // With 2048 frames the first track ends at index 2047 and the second begins at 2048; one
        // more frame would make the two ranges overlap.
        require(frames <= kTrackIndexOffset,
                "a picture track holds at most " + std::to_string(kTrackIndexOffset) + " frames");
        requireContainerHolds(spec.container, spec.videoCodec);
    }
    if (spec.withAudio) {
        require(spec.sampleRate >= 8000 && spec.sampleRate <= 192000,
                "the sample rate must be in [8000, 192000]");
        require(spec.channels >= 1 && spec.channels <= 8, "channels must be in [1, 8]");
        // The start must lie strictly before the end, or the sound would have no length: 2.0 in a
        // 2.0 s clip is refused.
        require(std::isfinite(spec.audioStartSeconds) && spec.audioStartSeconds >= 0 &&
                    spec.audioStartSeconds < spec.durationSeconds,
                "the sound must start within the clip");
        requireContainerHolds(spec.container, spec.audioCodec);
    }
}

void writeClip(const std::string& path, const ClipSpec& spec) {
    AVFormatContext* allocated = nullptr;
    check(avformat_alloc_output_context2(&allocated, nullptr, muxerNameOf(spec.container),
                                         path.c_str()),
          "makeClip: cannot set up the muxer");
    // From here the context is released on every way out, including the throws below.
    OutputPtr output(allocated);
    // Matroska would otherwise move every track later by the audio encoder's priming, which it
    // cannot mark for skipping; this way pictures start exactly at the offset and the priming
    // samples come before the sound's start (at negative times when the offset is 0).
    output->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;

    // Declared after output, so the tracks are destroyed before the context they were made with.
    std::vector<std::unique_ptr<TrackEncoder>> tracks;
    if (spec.withVideo) {
        for (int track = 0; track < spec.videoTrackCount; ++track) {
            tracks.push_back(makeVideoTrack(*output, spec, track));
        }
    }
    if (spec.withAudio) {
        tracks.push_back(makeAudioTrack(*output, spec));
    }
    check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), "makeClip: cannot create " + path);
    // The header describes the streams, so every track must have been added by now.
    check(avformat_write_header(output.get(), nullptr), "makeClip: cannot start " + path);
    for (;;) {
        TrackEncoder* behind = nullptr;
        for (const auto& track : tracks) {
            // The strict comparison lets the earlier track win a tie, so a picture goes before
            // sound of the same time. With the picture at 0.033 s and the sound at 0.021 s, the
            // sound encodes next.
            if (behind == nullptr || track->nextSeconds() < behind->nextSeconds()) {
                behind = track.get();
            }
        }
        // behind holds the smallest time, so infinity here means that every track is done.
        if (behind == nullptr || std::isinf(behind->nextSeconds())) {
            break;
        }
        behind->encodeNext();
    }
    // Must come before the trailer, after which no packet can be written.
    for (const auto& track : tracks) {
        track->finish();
    }
    check(av_write_trailer(output.get()), "makeClip: cannot finish " + path);
}

}  // namespace

const char* nameOf(Container container) {
    return container == Container::Mkv ? "mkv" : muxerNameOf(container);
}

const char* nameOf(VideoCodec codec) {
    return avcodec_get_name(codecIdOf(codec));
}

const char* nameOf(AudioCodec codec) {
    return avcodec_get_name(codecIdOf(codec));
}

void makeClip(const std::string& path, const ClipSpec& spec) {
    validate(spec);
    try {
        writeClip(path, spec);
    } catch (...) {
        // The error_code overload keeps a failed removal from throwing and hiding the original
        // exception. writeClip's locals are already destroyed at this point.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        throw;
    }
}

}  // namespace velora::fixtures
