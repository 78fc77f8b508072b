#include "media/smartcut/SpliceSource.h"

#include <algorithm>

#include "media/ColourMatrix.h"

namespace media::smartcut {
namespace {

// The track's one stretch of media, when it has exactly one and plays it at its own rate.
const CompositionSegment* onlyUnscaledMedia(const CompositionTrack& track) {
    // Empty edits are passed over, but a second stretch of media gives null, as does a changed
    // rate, such as 4 s of source played in 2 s.
    const CompositionSegment* media = nullptr;
    for (const CompositionSegment& segment : track.segments()) {
        if (segment.isEmptyEdit()) {
            continue;
        }
        if (media || segment.source.duration != segment.target.duration) {
            return nullptr;
        }
        media = &segment;
    }
    return media;
}

// Turns the profile number of the H.264 record into the name x264 knows it by. Null makes
// describeAvc refuse the source.
const char* x264ProfileFor(int profileIdc) {
    switch (profileIdc) {
        case 66:
            return "baseline";
        case 77:
            return "main";
        case 100:
            return "high";
        default:
            return nullptr;  // 10-bit, 4:2:2, 4:4:4 and the rest do not splice with our encoder
    }
}

// H.264: re-encoded parts under parameter set identifiers the source does not use, all sets in
// the track's one configuration record.
bool describeAvc(const std::vector<uint8_t>& record, SpliceSource& source) {
    // Both the profile and a free identifier must be found before anything is written to the
    // source.
    std::optional<AvcConfig> config = AvcConfig::parse(record);
    const char* profile = config ? x264ProfileFor(config->profileIdc) : nullptr;
    std::optional<int> setId = config ? config->unusedSetId() : std::nullopt;
    if (!profile || !setId) {
        return false;
    }
    source.codec = PictureCodec::h264;
    source.lengthSize = config->lengthSize;
    source.avc = std::move(config);
    source.reencodedSetId = *setId;
    source.encoder.profile = profile;
    // Level 40 with free identifier 1 gives "level=40:sps-id=1". The level is read through
    // source.avc because config has been moved from by now.
    source.encoder.encoderParams =
        "level=" + std::to_string(source.avc->levelIdc) + ":sps-id=" + std::to_string(*setId);
    return true;
}

// HEVC (Main, 8-bit 4:2:0): each part brings its parameter sets in its stream; re-encoded parts
// are closed groups at the source's level.
bool describeHevc(const std::vector<uint8_t>& record, SpliceSource& source) {
    std::optional<HevcConfig> config = HevcConfig::parse(record);
    constexpr int kMainProfile = 1;
    if (!config || config->profileIdc != kMainProfile || config->chromaFormat != 1 ||
        config->bitDepthLuma != 8 || config->bitDepthChroma != 8) {
        return false;
    }
    source.codec = PictureCodec::hevc;
    source.lengthSize = config->lengthSize;
    // Taken before the move below, which leaves config without dependable contents.
    const int level = config->levelIdc;
    source.hevc = std::move(config);
    source.encoder.encodesHevc = true;
    source.encoder.profile = "main";
    // HEVC stores thirty times the level, so 123 gives 123 / 30 = 4 and 3 / 3 = 1, written "4.1",
    // and 120 gives "4.0".
    source.encoder.encoderParams = "level-idc=" + std::to_string(level / 30) + "." +
                                   std::to_string(level % 30 / 3) +
                                   ":open-gop=0:repeat-headers=0:log-level=error";
    return true;
}

bool copiesInto(FileType type, AVCodecID codec) {
    const AVOutputFormat* format =
        av_guess_format(type == FileType::quickTimeMovie ? "mov" : "mp4", nullptr, nullptr);
    // The query can also answer with a negative number when the muxer cannot tell. Only a clear 1
    // counts as yes.
    return format && avformat_query_codec(format, codec, FF_COMPLIANCE_NORMAL) == 1;
}

// Null when allocation or copying fails; describeSpliceSource checks for that once, at its end.
CodecParametersPtr copyOf(const AVCodecParameters* parameters) {
    CodecParametersPtr copy(avcodec_parameters_alloc());
    if (copy && avcodec_parameters_copy(copy.get(), parameters) < 0) {
        copy.reset();
    }
    return copy;
}

}  // namespace

std::optional<SpliceSource> describeSpliceSource(const ExportJob& job) {
    if ((job.fileType != FileType::mpeg4 && job.fileType != FileType::quickTimeMovie) ||
        job.audioMix || (job.frameHandler && *job.frameHandler)) {
        return std::nullopt;
    }
    const CompositionTrack* pictures = firstTrackWithMedia(job.composition, MediaType::video);
    const CompositionSegment* picture = pictures ? onlyUnscaledMedia(*pictures) : nullptr;
    if (!picture || picture->target.start != kCMTimeZero) {
        return std::nullopt;
    }
    SpliceSource source;
    source.path = picture->asset->path();
    source.pictureStream = picture->sourceTrack.streamIndex;
    source.start = picture->source.start;
    source.end = picture->source.end();
    source.preferredTransform = pictures->preferredTransform;
    const std::string container = picture->asset->containerName();
    if (container.find("mp4") == std::string::npos &&
        container.find("matroska") == std::string::npos) {
        return std::nullopt;
    }

    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, source.path.c_str(), nullptr, nullptr) < 0) {
        return std::nullopt;
    }
    source.input.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0 ||
        static_cast<unsigned>(source.pictureStream) >= raw->nb_streams) {
        return std::nullopt;
    }
    const AVStream* stream = raw->streams[source.pictureStream];
    const AVCodecParameters* codec = stream->codecpar;
    const AVRational aspect = codec->sample_aspect_ratio;
    if (codec->format != AV_PIX_FMT_YUV420P || codec->width % 2 != 0 || codec->height % 2 != 0 ||
        (aspect.num != 0 && aspect.num != aspect.den)) {
        return std::nullopt;
    }
    const std::vector<uint8_t> record(codec->extradata, codec->extradata + codec->extradata_size);
    if (codec->codec_id == AV_CODEC_ID_H264) {
        if (!describeAvc(record, source)) {
            return std::nullopt;
        }
    } else if (codec->codec_id == AV_CODEC_ID_HEVC) {
        if (!describeHevc(record, source)) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    source.pictureParameters = copyOf(codec);
    source.pictureTimeBase = stream->time_base;
    source.encoder.width = codec->width;
    source.encoder.height = codec->height;
    source.encoder.frameRate = picture->sourceTrack.nominalFrameRate;
    source.encoder.colour = colourOf(*source.pictureParameters);
    source.encoder.keepsFullRange = true;  // its pictures sit between the source's own
    source.encoderBeforeCopy = source.encoder;
    if (source.codec == PictureCodec::hevc) {
        // The copied part starts a new sequence, and a decoder drops the pictures that wait to be
        // shown when it opens on a CRA picture: before it, no picture may wait for a later one.
        source.encoderBeforeCopy.encoderParams += ":bframes=0";
    }

    // The sound, when there is one, must be the same stretch of the same file, copyable as it is.
    if (const CompositionTrack* sounds = firstTrackWithMedia(job.composition, MediaType::audio)) {
        const CompositionSegment* sound = onlyUnscaledMedia(*sounds);
        if (!sound || sound->asset->path() != source.path ||
            sound->target.start - sound->source.start != picture->target.start - source.start ||
            static_cast<unsigned>(sound->sourceTrack.streamIndex) >= raw->nb_streams) {
            return std::nullopt;
        }
        const AVStream* soundStream = raw->streams[sound->sourceTrack.streamIndex];
        if (!copiesInto(job.fileType, soundStream->codecpar->codec_id)) {
            return std::nullopt;
        }
        source.sound =
            SoundRange{sound->sourceTrack.streamIndex, sound->source.start, sound->source.end()};
        source.soundParameters = copyOf(soundStream->codecpar);
        source.soundTimeBase = soundStream->time_base;
    }
    if (!source.pictureParameters || (source.sound && !source.soundParameters)) {
        return std::nullopt;
    }
    return source;
}

}  // namespace media::smartcut
