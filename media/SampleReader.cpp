/*
 * Lists the samples of one stream in presentation order and uses the key frames among them to
 * decode frames from a requested time. open() pairs a decoder with a scan() of the file, while
 * readTable() scans and hands the table over. scan() reads the packets, mends or replaces their
 * presentation times, sorts, and only then derives the key frames and the earliest decode time,
 * which readFrames() seeks by. Each read moves the one decoder, so reads on the same reader must
 * not overlap.
 */
#include "media/SampleReader.h"

#include <algorithm>

#include "media/Asset.h"
#include "media/decode/TimelineOrigin.h"

namespace media {

std::unique_ptr<SampleReader> SampleReader::open(const std::string& path, int streamIndex,
                                                 MediaError* error) {
    std::unique_ptr<SampleReader> reader(new SampleReader());
    reader->decoder_ = StreamDecoder::open(path, streamIndex, error);
    if (!reader->decoder_ || !reader->scan(path, streamIndex, error)) {
        return nullptr;
    }
    return reader;
}

std::optional<std::vector<SampleInfo>> SampleReader::readTable(const std::string& path,
                                                               int streamIndex, MediaError* error) {
    SampleReader reader;
    if (!reader.scan(path, streamIndex, error)) {
        return std::nullopt;
    }
    return std::move(reader.samples_);
}

// Appends to samples_ and keyFrames_ without clearing them, so it must run once, on a new reader.
bool SampleReader::scan(const std::string& path, int streamIndex, MediaError* error) {
    // A demuxer of its own, so that the decoder's stays where it is.
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        if (error) {
            *error = {MediaErrorCode::unreadableFile,
                      "The file \"" + path + "\" could not be opened."};
        }
        return false;
    }
    InputFormatPtr format(raw);
    // The file may have changed since the decoder opened it.
    if (avformat_find_stream_info(raw, nullptr) < 0 ||
        static_cast<unsigned>(streamIndex) >= raw->nb_streams) {
        if (error) {
            *error = {MediaErrorCode::unreadableFile,
                      "The file \"" + path + "\" could not be read."};
        }
        return false;
    }
    // Containers with this flag expect presentation times in a seek, the others decode times;
    // readFrames() picks the key frame's time accordingly.
    seeksByPresentationTime_ = raw->iformat->flags & AVFMT_SEEK_TO_PTS;
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        raw->streams[i]->discard =
            static_cast<int>(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    AVRational base = raw->streams[streamIndex]->time_base;
    const Time origin = timelineOrigin(raw);
    auto toTime = [base, origin](int64_t ticks) {
        return timeFromStreamTicks(ticks, base.num, base.den) - origin;
    };
    PacketPtr packet = makePacket();
    bool untimed = false;             // some pictures' packets carry no presentation time
    std::vector<int64_t> shownTicks;  // each sample's presentation time, in the stream's ticks
    // A read error ends the table where the file stops being readable, as it ends playback.
    while (av_read_frame(raw, packet.get()) >= 0) {
        bool shown = packet->stream_index == streamIndex &&
                     !(packet->flags & AV_PKT_FLAG_DISCARD) &&
                     (packet->pts != AV_NOPTS_VALUE || packet->dts != AV_NOPTS_VALUE);
        if (shown) {
            // A packet with one time lends it to the other below. For video, a single missing
            // presentation time makes the whole table come from the decoder instead.
            untimed = untimed || packet->pts == AV_NOPTS_VALUE;
            int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            shownTicks.push_back(pts);
            samples_.push_back(SampleInfo{toTime(pts), toTime(dts),
                                          toTime(std::max<int64_t>(0, packet->duration)),
                                          (packet->flags & AV_PKT_FLAG_KEY) != 0});
        }
        av_packet_unref(packet.get());
    }
    const AVStream* stream = raw->streams[streamIndex];
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        // A damaged time far from its neighbours' lies between them, as the decoder has it.
        const AVRational rate =
            stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        // One frame's length in stream ticks: 30 frames per second in a 1/90000 time base gives
        // 3000. Without a known rate it is 1.
        const int64_t frameTicks =
            rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), base) : 1;
        for (size_t i = 1; i + 1 < shownTicks.size(); ++i) {
            if (PictureReorder::isSpike(shownTicks[i - 1], shownTicks[i], shownTicks[i + 1],
                                        frameTicks)) {
                // The midpoint of the neighbours: 3000 and 9000 give 6000. It also serves as the
                // left neighbour in the next step. Both lists are still in packet order, so index
                // i means the same sample in each; this must stay ahead of the sort.
                shownTicks[i] = shownTicks[i - 1] + (shownTicks[i + 1] - shownTicks[i - 1]) / 2;
                samples_[i].presentationTime = toTime(shownTicks[i]);
            }
        }
    }
    if (untimed && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        // The pictures show at times the decoder gives them (AVI's reordered pictures at those
        // of the packets that bring them out), not at their packets' own: the table is theirs.
        if (!decoder_ && !(decoder_ = StreamDecoder::open(path, streamIndex, error))) {
            return false;
        }
        samples_ = decodedSamples();
    }
    auto byPresentation = [](const SampleInfo& a, const SampleInfo& b) {
        return a.presentationTime < b.presentationTime;
    };
    // Samples with equal times keep their order. keyFrames_, filled from this list below, is
    // thereby sorted too, as the binary search in keyFrameBefore() requires.
    std::stable_sort(samples_.begin(), samples_.end(), byPresentation);
    if (!samples_.empty()) {
        earliestDecodeTime_ = samples_.front().decodeTime;
    }
    for (const SampleInfo& sample : samples_) {
        earliestDecodeTime_ = min(earliestDecodeTime_, sample.decodeTime);
        if (sample.isKeyFrame) {
            keyFrames_.push_back(sample);
        }
    }
    return true;
}

std::vector<SampleInfo> SampleReader::decodedSamples() {
    std::vector<SampleInfo> samples;
    // Runs the decoder on to where it gives no more frames; readFrames() seeks afterwards, so the
    // position left behind does no harm.
    while (std::optional<DecodedFrame> decoded = decoder_->next()) {
        const Time decodeTime = decoder_->packetDecodeTime(*decoded->frame).value_or(decoded->time);
        samples.push_back(
            SampleInfo{decoded->time, decodeTime, kCMTimeZero, decoded->frame->key_frame != 0});
    }
    return samples;
}

// With key frames at 0, 2 and 4 s and a time of 3 s, two lie at or before it: 0 earlier gives the
// one at 2 s, 1 earlier the one at 0 s, and 2 earlier nothing. The check also keeps the unsigned
// index from wrapping below zero.
const SampleInfo* SampleReader::keyFrameBefore(Time time, size_t keyFramesEarlier) const {
    auto after =
        std::upper_bound(keyFrames_.begin(), keyFrames_.end(), time,
                         [](Time t, const SampleInfo& key) { return t < key.presentationTime; });
    size_t atOrBefore = static_cast<size_t>(after - keyFrames_.begin());
    if (atOrBefore <= keyFramesEarlier) {
        return nullptr;
    }
    return &keyFrames_[atOrBefore - 1 - keyFramesEarlier];
}

// Delivers the frames from `from` up to but not including `to`. True means that `to` or the end
// was reached; false means a failure, or that the sink stopped, which leaves `error` untouched.
bool SampleReader::readFrames(Time from, std::optional<Time> to, const FrameSink& sink,
                              MediaError* error) {
    // A seek that lands past `from` (an index that disagrees with the packets) is tried once
    // more from the key frame before; after that the frames that do come are delivered.
    for (size_t keyFramesEarlier = 0;; ++keyFramesEarlier) {
        const SampleInfo* key = keyFrameBefore(from, keyFramesEarlier);
        // When no key frame lies at or before `from`, reading starts at the earliest decode time;
        // an empty table skips the seek.
        bool seeked =
            key ? decoder_->seek(seeksByPresentationTime_ ? key->presentationTime : key->decodeTime,
                                 key->presentationTime)
                : (samples_.empty() || decoder_->seek(earliestDecodeTime_));
        if (!seeked) {
            if (error) {
                *error = {MediaErrorCode::decodeFailed, "The file could not be read from there."};
            }
            return false;
        }
        bool first = true;
        bool retry = false;
        while (std::optional<DecodedFrame> decoded = decoder_->next()) {
            // For `from` at 5 s and a key frame at 4 s, a first frame at 6 s means the seek went
            // too far. Only the first frame is tested, before the sink has had one, so the retry
            // delivers nothing twice.
            if (first && decoded->time > from && keyFramesEarlier == 0 && key &&
                keyFrameBefore(from, 1)) {
                retry = true;
                break;
            }
            first = false;
            if (to && decoded->time >= *to) {
                return true;
            }
            // Frames between the key frame and `from` must be decoded, since later ones may build
            // on them, but are not delivered.
            if (decoded->time < from) {
                continue;
            }
            if (!sink(std::move(*decoded))) {
                return false;
            }
        }
        if (retry) {
            continue;
        }
        // The loop ends alike at the end of the stream and on a decoding failure; only the
        // decoder's error tells them apart.
        if (decoder_->error()) {
            if (error) {
                *error = *decoder_->error();
            }
            return false;
        }
        return true;
    }
}

}  // namespace media
