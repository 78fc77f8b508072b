/*
 * Reads a clip's packets once, from demuxer to end, and builds the index that the cut is planned
 * from. Each picture packet leaves only its times and flags, in the order read; key pictures are
 * also split into units to see whether decoding can start there and, for H.264, which parameter
 * set identifiers they carry. Sound packets go through a collector that keeps references to those
 * the range needs. The overload taking a path opens and probes the file, then hands over to the
 * one that takes an open context.
 */
#include "media/smartcut/SourceScan.h"

#include "media/Asset.h"

namespace media::smartcut {
namespace {

Time packetTime(int64_t ticks, AVRational timeBase) {
    return timeFromStreamTicks(ticks, timeBase.num, timeBase.den);
}

// Keeps the sound packets that play within [from, to), and the one before the first of them.
class SoundCollector {
  public:
    // Range, stream and list are not copied: all three must outlive the collector.
    SoundCollector(const SoundRange& range, const AVStream* stream, std::vector<PacketPtr>& into)
        : range_(range), stream_(stream), into_(into) {}

    void take(const AVPacket* packet) {
        if (packet->pts == AV_NOPTS_VALUE) {
            return;
        }
        // A packet without a duration gets the codec's frame length, or 0 when that is unknown
        // too.
        const int64_t frameTicks = packet->duration > 0 ? packet->duration : frameTicks_();
        const Time start = packetTime(packet->pts, stream_->time_base);
        const Time end = packetTime(packet->pts + frameTicks, stream_->time_base);
        if (start >= range_.to) {
            return;
        }
        PacketPtr copy(av_packet_clone(packet));
        if (!copy) {
            return;
        }
        av_packet_free_side_data(copy.get());
        copy->duration = frameTicks;
        // A later packet replaces the waiting one, so just the last before the range survives.
        // With packets of 1024 ticks and a range from tick 3000, the one at 1024 ends at 2048 and
        // waits; the one at 2048 ends at 3072, so both are kept.
        if (end <= range_.from) {
            before_ = std::move(copy);
            return;
        }
        // Moving empties `before_`, so the early packet is added once, ahead of the first one
        // inside the range.
        if (before_) {
            into_.push_back(std::move(before_));
        }
        into_.push_back(std::move(copy));
    }

  private:
    int64_t frameTicks_() const {
        const AVCodecParameters* codec = stream_->codecpar;
        if (codec->frame_size <= 0 || codec->sample_rate <= 0) {
            return 0;
        }
        // 1024 samples at 48000 Hz in a time base of 1/1000 come to 21 ticks.
        return av_rescale_q(codec->frame_size, AVRational{1, codec->sample_rate},
                            stream_->time_base);
    }

    const SoundRange& range_;
    const AVStream* stream_;
    std::vector<PacketPtr>& into_;
    PacketPtr before_;
};

// The identifiers of the SPS (after profile and level) and PPS (first) units among `units`.
void noteParameterSetIds(const std::vector<NalUnit>& units, std::set<uint32_t>& ids) {
    for (NalUnit unit : units) {
        const int type = nalType(PictureCodec::h264, unit);
        if (type == 7 || type == 8) {
            // An SPS has its one-byte header and three bytes of profile, constraints and level
            // before the identifier, hence bit 32; in a PPS it follows the header directly. Both
            // kinds share one set of identifiers.
            if (std::optional<uint32_t> id = readUnsignedExpGolomb(unit, type == 7 ? 32 : 8)) {
                ids.insert(*id);
            }
        }
    }
}

}  // namespace

std::optional<SourceScan> scanSource(const std::string& path, int pictureStream, PictureCodec codec,
                                     int lengthSize, const std::optional<SoundRange>& soundRange,
                                     MediaError* error) {
    auto fail = [&](MediaErrorCode code, const std::string& text) -> std::optional<SourceScan> {
        if (error) {
            *error = {code, text};
        }
        return std::nullopt;
    };
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        return fail(MediaErrorCode::unreadableFile, "The file \"" + path + "\" could not be read.");
    }
    // Takes ownership at once, so every return below closes the file. The scan can outlive it, as
    // the sound packets hold their own references to their data.
    InputFormatPtr input(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) {
        return fail(MediaErrorCode::unreadableFile, "The file \"" + path + "\" could not be read.");
    }
    return scanSource(raw, pictureStream, codec, lengthSize, soundRange, error);
}

// The context stays the caller's, but is left read to its end and with its streams' discard
// settings changed.
std::optional<SourceScan> scanSource(AVFormatContext* raw, int pictureStream, PictureCodec codec,
                                     int lengthSize, const std::optional<SoundRange>& soundRange,
                                     MediaError* error) {
    auto fail = [&](MediaErrorCode code, const std::string& text) -> std::optional<SourceScan> {
        if (error) {
            *error = {code, text};
        }
        return std::nullopt;
    };
    // The cast turns a negative sound index into a huge number, so this comparison refuses it as
    // well.
    if (pictureStream < 0 || static_cast<unsigned>(pictureStream) >= raw->nb_streams ||
        (soundRange && static_cast<unsigned>(soundRange->streamIndex) >= raw->nb_streams)) {
        return fail(MediaErrorCode::unreadableFile,
                    std::string("The file \"") + raw->url + "\" could not be read.");
    }
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        const bool wanted = static_cast<int>(i) == pictureStream ||
                            (soundRange && static_cast<int>(i) == soundRange->streamIndex);
        raw->streams[i]->discard = wanted ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    SourceScan scan;
    scan.pictureTimeBase = raw->streams[pictureStream]->time_base;
    std::optional<SoundCollector> sound;
    if (soundRange) {
        scan.soundTimeBase = raw->streams[soundRange->streamIndex]->time_base;
        // The collector writes straight into `scan.sound`, so `scan` must stay in place until
        // reading is over.
        sound.emplace(*soundRange, raw->streams[soundRange->streamIndex], scan.sound);
    }
    PacketPtr packet = makePacket();
    while (av_read_frame(raw, packet.get()) >= 0) {
        if (packet->stream_index == pictureStream) {
            if (packet->pts == AV_NOPTS_VALUE) {
                // The code matters: the smart cut takes `unsupported` as a source it cannot
                // splice, and other codes as a failure.
                return fail(MediaErrorCode::unsupported, "A picture of the clip has no time.");
            }
            PicturePacket entry;
            entry.pts = packet->pts;
            // `copyMiddle` seeks by this value, so a packet without a decode time lends its
            // presentation time.
            entry.dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            entry.duration = packet->duration;
            entry.isKeyFrame = packet->flags & AV_PKT_FLAG_KEY;
            if (entry.isKeyFrame) {
                // Other pictures are not split, so a wrong length in one of them goes unnoticed
                // here and their `startsSequence` keeps its default.
                std::optional<std::vector<NalUnit>> units = splitLengthPrefixed(
                    std::span<const uint8_t>(packet->data, static_cast<size_t>(packet->size)),
                    lengthSize);
                if (!units) {
                    return fail(MediaErrorCode::unsupported,
                                "A picture of the clip is not in the form it should be.");
                }
                entry.startsSequence = startsFreshSequence(codec, *units);
                if (codec == PictureCodec::h264) {
                    noteParameterSetIds(*units, scan.inBandSetIds);
                }
            }
            scan.pictures.push_back(entry);
        } else if (sound && packet->stream_index == soundRange->streamIndex) {
            // (The probe's packets come first, of whichever stream they are.)
            sound->take(packet.get());
        }
        // The packet is reused for the next read, so its data is released here; the collector has
        // cloned what it keeps.
        av_packet_unref(packet.get());
    }
    return scan;
}

}  // namespace media::smartcut
