#include "media/Asset.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "media/ColourMatrix.h"
#include "media/FfmpegHandles.h"
#include "media/PictureLimits.h"
#include "media/decode/DataEnd.h"
#include "media/decode/PictureLag.h"
#include "media/decode/TimelineOrigin.h"

extern "C" {
#include <libavutil/display.h>
}

namespace media {
namespace {

MediaError makeError(MediaErrorCode code, std::string text) {
    return {code, std::move(text)};
}

// Prefers the average rate and falls back to r_frame_rate when there is none: 30000/1001 gives
// about 29.97. A rate without a positive denominator gives 0, which readsToDeclaredEnd() takes as
// unknown.
double frameRateOf(const AVStream* stream) {
    AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
}

// Tries three sources in turn: the stream's own bit rate, the indexed sample sizes over `seconds`,
// then the rate of the whole container, which covers its other streams too. 1,000,000 indexed
// bytes over 8 seconds give 1,000,000 bits per second. A track of zero length skips the division.
double dataRateOf(const AVFormatContext* format, const AVStream* stream, double seconds) {
    if (stream->codecpar->bit_rate > 0) {
        return static_cast<double>(stream->codecpar->bit_rate);
    }
    // Sum the index's sample sizes when the container keeps one (MP4, MOV).
    int64_t bytes = 0;
    int entries = avformat_index_get_entries_count(const_cast<AVStream*>(stream));
    for (int i = 0; i < entries; ++i) {
        bytes += avformat_index_get_entry(const_cast<AVStream*>(stream), i)->size;
    }
    if (bytes > 0 && seconds > 0) {
        return static_cast<double>(bytes) * 8.0 / seconds;
    }
    return format->bit_rate > 0 ? static_cast<double>(format->bit_rate) : 0.0;
}

// Whether a track ends where its data does rather than where the file declares.
// `frameSeconds`: a picture track's usual picture time (0 for sound).
bool dataEndStands(const AVFormatContext& format, double frameSeconds, Time declaredEnd,
                   Time dataEnd) {
    if (declaresFarBeyond(declaredEnd, dataEnd)) {
        return true;
    }
    const AVDurationEstimationMethod method = format.duration_estimation_method;
    if (!holdsPictures(&format)) {
        // A sound ends with its last sample, before its encoder's padding; a length guessed from
        // the bit rate gives way to the data either way.
        return dataEnd < declaredEnd || method == AVFMT_DURATION_FROM_BITRATE;
    }
    // Estimated lengths miss pictures reordered past the last timestamps; a picture track's
    // declared end may cut off a last picture that lasts nothing: one that starts where the
    // track is said to end, whose data (given a picture's time) goes on for a whole picture.
    return dataEnd > declaredEnd &&
           (method == AVFMT_DURATION_FROM_PTS ||
            (frameSeconds > 0 && (dataEnd - declaredEnd).seconds() >= 0.95 * frameSeconds));
}

// A track whose clock cannot tick faster than once in ten minutes (an AVI header's scale with a
// flipped byte says each picture lasts hours or days): no recording is timed so, and every tool
// would render days of pictures or overflow the result's timestamps.
std::optional<MediaError> implausibleTiming(const std::string& path, const AVStream& stream) {
    constexpr double kLongestTickSeconds = 600;
    const double tick = av_q2d(stream.time_base);
    if (stream.time_base.den > 0 && tick <= kLongestTickSeconds) {
        return std::nullopt;
    }
    char length[48];
    if (tick < 86400) {
        std::snprintf(length, sizeof length, "%.1f hours", tick / 3600);
    } else {
        std::snprintf(length, sizeof length, "%.1f days", tick / 86400);
    }
    const bool picture = stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    return makeError(MediaErrorCode::decodeFailed,
                     "The file \"" + path + "\" is damaged: its header says each " +
                         (picture ? "picture" : "piece of its sound") + " lasts " + length + ".");
}

}  // namespace

PixelAspect plausiblePixelAspect(int num, int den) {
    // Anything but a plausible stretch is square (a damaged header says 0:1 or 65535:1).
    if (num <= 0 || den <= 0 || num > 10 * den || den > 10 * num) {
        return {};
    }
    AVRational shape{};
    // Lowest terms make equal shapes compare equal as PixelAspect: 128:90 and 64:45 both become
    // 64:45.
    av_reduce(&shape.num, &shape.den, num, den, 65535);
    return {shape.num, shape.den};
}

// A time base of 1/n maps directly, so 45000 ticks of 1/90000 stay 45000 at scale 90000, half a
// second. Any other numerator is multiplied in: 3 ticks of 1001/30000 are 0.1001 s.
Time timeFromStreamTicks(int64_t ticks, int timeBaseNum, int timeBaseDen) {
    if (timeBaseNum == 1) {
        return {ticks, timeBaseDen};
    }
    return multiplyByRatio(Time{ticks, timeBaseDen}, timeBaseNum, 1);
}

std::shared_ptr<const Asset> Asset::open(const std::string& path, MediaError* error) {
    auto fail = [&](MediaErrorCode code, std::string text) -> std::shared_ptr<const Asset> {
        if (error) {
            *error = makeError(code, std::move(text));
        }
        return nullptr;
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return fail(MediaErrorCode::fileNotFound, "The file \"" + path + "\" doesn't exist.");
    }
    if (!S_ISREG(info.st_mode)) {
        return fail(MediaErrorCode::unreadableFile, "\"" + path + "\" is not a file.");
    }
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        return fail(
            MediaErrorCode::unreadableFile,
            "The file \"" + path + "\" could not be opened: it is not a movie or sound file.");
    }
    InputFormatPtr format(raw);
    // libavformat shows any text file as a picture (ANSI art); no such file is a movie.
    if (std::string(format->iformat->name) == "tty") {
        return fail(
            MediaErrorCode::unreadableFile,
            "The file \"" + path + "\" could not be opened: it is not a movie or sound file.");
    }
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        return fail(MediaErrorCode::unreadableFile,
                    "The file \"" + path + "\" could not be read: it is damaged.");
    }

    std::shared_ptr<Asset> asset(new Asset());
    asset->path_ = path;
    asset->containerName_ = format->iformat->name;
    Time formatDuration = format->duration > 0 ? Time{format->duration, AV_TIME_BASE} : kCMTimeZero;
    Time assetEnd = kCMTimeZero;
    const Time origin = timelineOrigin(format.get());

    int trackID = 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        AVCodecParameters* par = stream->codecpar;
        bool isVideo = par->codec_type == AVMEDIA_TYPE_VIDEO &&
                       !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
        bool isAudio = par->codec_type == AVMEDIA_TYPE_AUDIO;
        if (!isVideo && !isAudio) {
            continue;
        }
        if (isVideo && !isSanePictureSize(par->width, par->height)) {
            continue;  // no usable picture in this track
        }
        if (isAudio && (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0)) {
            continue;
        }
        if (std::optional<MediaError> damage = implausibleTiming(path, *stream)) {
            if (error) {
                *error = *damage;
            }
            return nullptr;
        }
        AssetTrack track;
        track.trackID = ++trackID;
        track.streamIndex = static_cast<int>(i);
        track.mediaType = isVideo ? MediaType::video : MediaType::audio;
        const AVCodecDescriptor* descriptor = avcodec_descriptor_get(par->codec_id);
        track.codecName = descriptor ? descriptor->name : "unknown";

        Time start = stream->start_time != AV_NOPTS_VALUE
                         ? timeFromStreamTicks(stream->start_time, stream->time_base.num,
                                               stream->time_base.den) -
                               origin
                         : kCMTimeZero;
        Time duration = stream->duration > 0
                            ? timeFromStreamTicks(stream->duration, stream->time_base.num,
                                                  stream->time_base.den)
                            : formatDuration - start;
        if (start < kCMTimeZero) {
            // Encoder priming before zero is not part of the presentation.
            duration = duration + start;
            start = Time{0, start.timeScale};
        }
        if (duration < kCMTimeZero) {
            duration = kCMTimeZero;
        }
        track.timeRange = {start, duration};
        if (isVideo) {
            track.naturalSize = {static_cast<double>(par->width), static_cast<double>(par->height)};
            size_t matrixBytes = 0;
            const uint8_t* matrix =
                av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &matrixBytes);
            if (matrix && matrixBytes >= 9 * sizeof(int32_t)) {
                track.preferredTransform = Transform::fromDisplayMatrix(
                    reinterpret_cast<const int32_t*>(matrix), track.naturalSize);
            }
            track.nominalFrameRate = frameRateOf(stream);
            if (track.nominalFrameRate > kMaxPlausibleFrameRate && stream->nb_frames > 1) {
                char rate[32];
                std::snprintf(rate, sizeof rate, "%.0f", track.nominalFrameRate);
                return fail(MediaErrorCode::decodeFailed,
                            "The file \"" + path + "\" is damaged: its pictures would come " +
                                rate + " a second.");
            }
            track.colour = colourOf(*par);
            const AVRational shape = stream->sample_aspect_ratio.num > 0
                                         ? stream->sample_aspect_ratio
                                         : par->sample_aspect_ratio;
            track.pixelAspect = plausiblePixelAspect(shape.num, shape.den);
            const Time lag = pictureLag(format.get(), static_cast<int>(i));
            track.timeRange.start = track.timeRange.start + lag;
        } else {
            track.channelCount = par->ch_layout.nb_channels;
            track.sampleRate = par->sample_rate;
        }
        asset->tracks_.push_back(track);
    }
    if (asset->tracks_.empty()) {
        return fail(MediaErrorCode::unreadableFile,
                    "The file \"" + path + "\" holds no picture or sound we can play.");
    }
    // A track declaring far more than its data holds is as long as its data; so is one whose
    // estimated length falls short of it, and a sound file's track (see dataEndStands).
    std::vector<Time> declaredEnds(format->nb_streams);
    for (const AssetTrack& track : asset->tracks_) {
        declaredEnds[static_cast<size_t>(track.streamIndex)] = track.timeRange.end() + origin;
    }
    const std::vector<std::optional<Time>> dataEnds = readDataEnds(format.get(), declaredEnds);
    for (AssetTrack& track : asset->tracks_) {
        const std::optional<Time>& dataEnd = dataEnds[static_cast<size_t>(track.streamIndex)];
        const Time declaredEnd = track.timeRange.end() + origin;
        const double frameSeconds =
            track.mediaType == MediaType::video && track.nominalFrameRate > 0
                ? 1.0 / track.nominalFrameRate
                : 0.0;
        if (dataEnd && dataEndStands(*format, frameSeconds, declaredEnd, *dataEnd)) {
            track.timeRange.duration = max(kCMTimeZero, *dataEnd - origin - track.timeRange.start);
        }
        track.estimatedDataRate = dataRateOf(format.get(), format->streams[track.streamIndex],
                                             track.timeRange.duration.seconds());
        assetEnd = max(assetEnd, track.timeRange.end());
    }
    asset->duration_ = assetEnd;
    return asset;
}

std::vector<AssetTrack> Asset::tracksWithMediaType(MediaType type) const {
    std::vector<AssetTrack> result;
    for (const AssetTrack& track : tracks_) {
        if (track.mediaType == type) {
            result.push_back(track);
        }
    }
    return result;
}

// A picture's time is when it starts to show, so even the last one lies before the end. At 25
// frames per second the allowance is 0.25 + 2 * 0.04 = 0.33 s: for a track ending at 10 s, a last
// picture at 9.7 s passes and one at 9.6 s does not. `lastPictureTime` must be on the same
// timeline as the track's range.
bool readsToDeclaredEnd(const AssetTrack& track, Time lastPictureTime) {
    constexpr double kSlackSeconds = 0.25;
    const double frameSeconds = track.nominalFrameRate > 0 ? 1.0 / track.nominalFrameRate : 0.0;
    return lastPictureTime.seconds() + kSlackSeconds + 2 * frameSeconds >=
           track.timeRange.end().seconds();
}

MediaError damagedFileError(const std::string& path, double readableSeconds) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", readableSeconds);
    return {
        MediaErrorCode::decodeFailed,
        "The file \"" + path + "\" is damaged: it cannot be read past " + seconds + " seconds."};
}

}  // namespace media
