#include "media/export/RetimedCopy.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <variant>

#include "media/BitstreamFilter.h"
#include "media/decode/CopiedPictures.h"
#include "media/decode/TimelineOrigin.h"
#include "media/export/CodecLevels.h"
#include "media/export/ExportJob.h"
#include "media/export/Muxer.h"
#include "media/export/SoundOutput.h"

namespace media {
namespace {

// Speeds are kept as fractions with terms up to this: the speed table's (1/4 … 2) exactly.
constexpr int kMaxSpeedTerm = 1000;

MediaError unsupported(std::string text) {
    return {MediaErrorCode::unsupported, std::move(text)};
}

InputFormatPtr openInput(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        return nullptr;
    }
    InputFormatPtr input(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) {
        return nullptr;
    }
    return input;
}

// The picture rate the container gives (frames per second), or 0/1.
AVRational frameRateOf(const AVStream* stream) {
    AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    return rate.num > 0 && rate.den > 0 ? rate : AVRational{0, 1};
}

AVRational speedFraction(double speed) {
    return av_d2q(speed, kMaxSpeedTerm);
}

// The level the stream's header declares (from the MP4-style avcC / hvcC record), or nothing
// when its parameter sets are not in the header in that form.
std::optional<int> declaredLevel(const AVCodecParameters& parameters) {
    const uint8_t* data = parameters.extradata;
    const int size = parameters.extradata_size;
    if (!data || size < 1 || data[0] != 1) {
        return std::nullopt;
    }
    if (parameters.codec_id == AV_CODEC_ID_H264 && size >= 7) {
        return data[3];
    }
    if (parameters.codec_id == AV_CODEC_ID_HEVC && size >= 23) {
        return data[12];
    }
    return std::nullopt;
}

std::string rateText(double framesPerSecond) {
    const double rounded = std::round(framesPerSecond * 100.0) / 100.0;
    std::string text = std::to_string(rounded);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

// uncopiablePictures reads every packet and decodes a picture; the check before an export and
// the export itself ask it of the same file a moment apart, so its answers are kept for as long
// as the file keeps its size and modification time.
std::optional<std::string> uncopiablePicturesOnce(const std::string& path, int streamIndex) {
    struct Answer {
        std::uintmax_t size;
        std::filesystem::file_time_type modified;
        std::optional<std::string> reason;
    };
    static std::mutex mutex;
    static std::map<std::pair<std::string, int>, Answer> answers;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    const std::filesystem::file_time_type modified =
        error ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(path, error);
    if (error) {
        return uncopiablePictures(path, streamIndex);
    }
    const std::pair<std::string, int> key{path, streamIndex};
    {
        std::lock_guard lock(mutex);
        auto found = answers.find(key);
        if (found != answers.end() && found->second.size == size &&
            found->second.modified == modified) {
            return found->second.reason;
        }
    }
    std::optional<std::string> reason = uncopiablePictures(path, streamIndex);
    std::lock_guard lock(mutex);
    if (answers.size() >= 16) {
        answers.clear();
    }
    answers[key] = {size, modified, reason};
    return reason;
}

// What the copy of `stream` at `speed` writes into the stream's header.
struct TimingRewrite {
    std::string filter;  // h264_metadata or hevc_metadata
    std::map<std::string, std::string> options;
};

// The check and the rewrite together: why `stream` cannot be copied at `speed`, or how.
std::variant<std::string, TimingRewrite> planRewrite(const AVFormatContext& file,
                                                     const AVStream& stream, double speed) {
    const AVCodecParameters& parameters = *stream.codecpar;
    const bool h264 = parameters.codec_id == AV_CODEC_ID_H264;
    if (!h264 && parameters.codec_id != AV_CODEC_ID_HEVC) {
        const char* name = avcodec_get_name(parameters.codec_id);
        return std::string("its pictures are ") + (name ? name : "of an unknown kind") +
               ", not H.264 or HEVC";
    }
    // MP4 and QuickTime give every packet its decode time; Matroska and the others leave it out
    // where pictures are reordered, and a copy cannot make them up without decoding.
    if (std::string_view(file.iformat->name).find("mp4") == std::string_view::npos) {
        return "its container (" + std::string(file.iformat->name) +
               ") does not keep the pictures' decode times";
    }
    if (std::optional<std::string> reason = uncopiablePicturesOnce(file.url, stream.index)) {
        return *reason;
    }
    const std::optional<int> level = declaredLevel(parameters);
    if (!level) {
        return std::string("its stream keeps its parameter sets outside the file's header");
    }
    const AVRational sourceRate = frameRateOf(&stream);
    if (sourceRate.num <= 0) {
        return std::string("its picture rate is unknown");
    }
    AVRational outputRate = av_mul_q(sourceRate, speedFraction(speed));
    const double framesPerSecond = av_q2d(outputRate);
    if (framesPerSecond > kMaxCopiedFrameRate + 1e-9) {
        return "its pictures would run at " + rateText(framesPerSecond) + " a second, above " +
               rateText(kMaxCopiedFrameRate);
    }
    const LevelCodec codec = h264 ? LevelCodec::h264 : LevelCodec::hevc;
    const std::optional<int> needed =
        levelHolding(codec, parameters.width, parameters.height, framesPerSecond);
    if (!needed) {
        return "no " + std::string(h264 ? "H.264" : "HEVC") + " level holds " +
               std::to_string(parameters.width) + "×" + std::to_string(parameters.height) +
               " pictures at " + rateText(framesPerSecond) + " a second";
    }
    TimingRewrite rewrite;
    rewrite.filter = h264 ? "h264_metadata" : "hevc_metadata";
    // H.264 counts its ticks in fields (two to a frame), HEVC in pictures.
    AVRational tickRate = h264 ? av_mul_q(outputRate, AVRational{2, 1}) : outputRate;
    rewrite.options["tick_rate"] =
        std::to_string(tickRate.num) + "/" + std::to_string(tickRate.den);
    // fixed_frame_rate_flag stays as the source has it: a constant speed keeps a constant rate
    // constant (and FFmpeg's writer refuses to set it on a stream without HRD parameters, whose
    // low_delay_hrd_flag it then infers the other way).
    if (!levelHolds(codec, *level, parameters.width, parameters.height, framesPerSecond)) {
        if (std::optional<int> raised =
                levelHolding(codec, parameters.width, parameters.height, framesPerSecond, *level)) {
            rewrite.options["level"] = std::to_string(*raised);
        }
    }
    return rewrite;
}

// Room for the index of a copy of `pictures` packets and `soundSeconds` of AAC: more than the
// most a sample costs in the sample tables (size, time, reordering offset, key flag, and a chunk
// offset and sample-to-chunk entry of its own), beside the tracks' and the file's headers.
// Nothing when the source does not say how many pictures it has.
int64_t reservedIndexBytes(const AVStream& pictures, double soundSeconds, int soundRate) {
    constexpr int64_t kBytesPerSample = 64;
    constexpr int64_t kHeaders = 16 * 1024;
    if (pictures.nb_frames <= 0) {
        return 0;
    }
    const auto soundPackets =
        soundRate > 0 ? static_cast<int64_t>(std::ceil(soundSeconds * soundRate / 1024.0)) + 4 : 0;
    return (pictures.nb_frames + soundPackets) * kBytesPerSample + kHeaders;
}

const CompositionSegment* onlyMediaSegment(const CompositionTrack& track) {
    const CompositionSegment* found = nullptr;
    for (const CompositionSegment& segment : track.segments()) {
        if (segment.isEmptyEdit()) {
            continue;
        }
        if (found) {
            return nullptr;
        }
        found = &segment;
    }
    return found;
}

}  // namespace

std::optional<std::string> retimedCopyRefusal(const std::string& path, const AssetTrack& picture,
                                              double speed) {
    if (!std::isfinite(speed) || speed <= 0) {
        return "the speed is not a number above zero";
    }
    InputFormatPtr input = openInput(path);
    if (!input || picture.streamIndex < 0 ||
        picture.streamIndex >= static_cast<int>(input->nb_streams)) {
        return "the file cannot be read";
    }
    auto plan = planRewrite(*input, *input->streams[picture.streamIndex], speed);
    if (const std::string* reason = std::get_if<std::string>(&plan)) {
        return *reason;
    }
    return std::nullopt;
}

namespace {

// The copy, its index kept at the start in room reserved for it when `reserveIndex`; a finish
// that fails there sets `indexDidNotFit`.
std::optional<MediaError> copyRetimed(const ExportJob& job, bool reserveIndex,
                                      bool& indexDidNotFit) {
    const CompositionTrack* track = firstTrackWithMedia(job.composition, MediaType::video);
    const CompositionSegment* segment = track ? onlyMediaSegment(*track) : nullptr;
    if (!segment || segment->source.start != kCMTimeZero || segment->target.start != kCMTimeZero) {
        return unsupported("Only a whole clip at one speed can have its pictures copied.");
    }
    // The speed as the composition has it, so that the pictures end where the sound does.
    AVRational speed{0, 1};
    av_reduce(&speed.num, &speed.den,
              segment->source.duration.value * segment->target.duration.timeScale,
              segment->target.duration.value * segment->source.duration.timeScale, kMaxSpeedTerm);
    const std::string& path = segment->asset->path();
    InputFormatPtr input = openInput(path);
    if (!input) {
        return MediaError{MediaErrorCode::unreadableFile,
                          "The file \"" + path + "\" could not be read."};
    }
    AVStream* in = input->streams[segment->sourceTrack.streamIndex];
    auto plan = planRewrite(*input, *in, av_q2d(speed));
    if (const std::string* reason = std::get_if<std::string>(&plan)) {
        return unsupported("The pictures cannot be copied: " + *reason + ".");
    }
    const TimingRewrite& rewrite = std::get<TimingRewrite>(plan);

    // Output ticks of the input's base divided by the speed's numerator, so every time scales
    // exactly: t / speed = (ticks × den) × tb.num / (tb.den × num).
    AVRational timeBase{0, 1};
    if (!av_reduce(&timeBase.num, &timeBase.den, in->time_base.num,
                   static_cast<int64_t>(in->time_base.den) * speed.num, INT32_MAX)) {
        return unsupported("The pictures' times cannot be scaled exactly.");
    }
    MediaError error;
    auto filter =
        BitstreamFilter::create(rewrite.filter, in->codecpar, timeBase, rewrite.options, &error);
    if (!filter) {
        return error;
    }
    auto muxer = Muxer::create(job.path, job.fileType, &error);
    if (!muxer) {
        return error;
    }
    AVStream* out = muxer->addStream(filter->parameters(), timeBase);
    if (!out) {
        return MediaError{MediaErrorCode::writeFailed, "The movie could not be written."};
    }
    out->avg_frame_rate = av_mul_q(frameRateOf(in), speed);
    muxer->setPreferredTransform(out, track->preferredTransform);
    std::unique_ptr<SoundOutput> sound =
        SoundOutput::create(job, *muxer, &error, SoundWork::besideCopy);
    if (firstTrackWithMedia(job.composition, MediaType::audio) && !sound) {
        return error;
    }
    // The index kept at the start spares the second pass over the whole file that moving it
    // there at the end would take.
    const int64_t indexRoom = reserveIndex
                                  ? reservedIndexBytes(*in, sound ? sound->endSeconds() : 0.0,
                                                       sound ? sound->sampleRate() : 0)
                                  : 0;
    if (!muxer->writeHeader(job.optimizeForNetwork, &error, indexRoom)) {
        return error;
    }
    if (sound) {
        sound->start();
    }
    const double totalSeconds =
        std::max(segment->target.duration.seconds(), sound ? sound->endSeconds() : 0.0);
    auto report = [&](double seconds) {
        if (job.reportProgress && totalSeconds > 0) {
            job.reportProgress(static_cast<float>(std::clamp(seconds / totalSeconds, 0.0, 1.0)));
        }
    };

    const Time origin = timelineOrigin(input.get());
    const int64_t originTicks =
        av_rescale_q(origin.value, AVRational{1, origin.timeScale}, in->time_base);
    const int64_t endTicks =
        av_rescale_q(segment->source.duration.value,
                     AVRational{1, segment->source.duration.timeScale}, in->time_base) +
        originTicks;
    auto scaled = [&](int64_t ticks) {
        return ticks == AV_NOPTS_VALUE ? ticks : (ticks - originTicks) * speed.den;
    };
    BitstreamFilter::Sink write = [&](AVPacket* packet) {
        packet->stream_index = out->index;
        const double seconds =
            av_q2d(timeBase) *
            static_cast<double>(packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts);
        if (sound && !sound->writeUntil(seconds, &error)) {
            return false;
        }
        report(seconds);
        return muxer->write(packet, timeBase, &error);
    };
    PacketPtr packet = makePacket();
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (job.cancelled) {
            return MediaError{MediaErrorCode::cancelled, "The export was cancelled."};
        }
        if (packet->stream_index != in->index) {
            av_packet_unref(packet.get());
            continue;
        }
        if (packet->pts == AV_NOPTS_VALUE) {
            return unsupported("A picture without a time cannot be copied.");
        }
        if (packet->pts >= endTicks) {
            av_packet_unref(packet.get());
            continue;
        }
        packet->pts = scaled(packet->pts);
        packet->dts = scaled(packet->dts);
        packet->duration *= speed.den;
        packet->pos = -1;
        if (!filter->filter(packet.get(), write, &error)) {
            return error;
        }
    }
    if (!filter->filter(nullptr, write, &error)) {
        return error;
    }
    if (sound) {
        if (std::optional<MediaError> soundError = sound->writeRest(report)) {
            return soundError;
        }
    }
    if (job.cancelled) {
        return MediaError{MediaErrorCode::cancelled, "The export was cancelled."};
    }
    if (!muxer->finish(&error)) {
        indexDidNotFit = indexRoom > 0;
        return error;
    }
    report(totalSeconds);
    return std::nullopt;
}

}  // namespace

std::optional<MediaError> runRetimedCopy(const ExportJob& job) {
    bool indexDidNotFit = false;
    std::optional<MediaError> failure = copyRetimed(job, true, indexDidNotFit);
    // The room comes from the source's own count of pictures; where that fell short of the
    // packets it holds, the copy is made again with the index moved to the start afterwards.
    if (failure && indexDidNotFit && !job.cancelled) {
        failure = copyRetimed(job, false, indexDidNotFit);
    }
    return failure;
}

}  // namespace media
