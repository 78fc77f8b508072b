#include <algorithm>

#include "media/decode/TimelineOrigin.h"
#include "media/export/ExportJob.h"
#include "media/export/Muxer.h"

namespace media {
namespace {

// AV_TIME_BASE_Q is a C compound literal, which C++ compilers need not take.
constexpr AVRational kMicroseconds{1, AV_TIME_BASE};

// Copies the packets of one composition track's segments, in order, retimed to the timeline.
class PacketCopier {
  public:
    PacketCopier(const CompositionTrack& track, AVStream* output)
        : track_(track), output_(output), packet_(makePacket()) {}

    // The next packet (times in `timeBase()`), or false at the end; `error` set on failure.
    bool next(AVPacket* out, std::optional<MediaError>& error) {
        while (true) {
            if (!input_ && !openNextSegment(error)) {
                return false;
            }
            int result = av_read_frame(input_.get(), packet_.get());
            if (result < 0) {
                input_.reset();
                continue;
            }
            if (packet_->stream_index != segment_->sourceTrack.streamIndex ||
                packet_->pts == AV_NOPTS_VALUE) {
                av_packet_unref(packet_.get());
                continue;
            }
            AVStream* in = input_->streams[packet_->stream_index];
            Time time =
                timeFromStreamTicks(packet_->pts, in->time_base.num, in->time_base.den) - origin_;
            if (time >= segment_->source.end()) {
                av_packet_unref(packet_.get());
                input_.reset();
                continue;
            }
            // Sound starts on the packet that reaches the range's start: one that ends right
            // there still goes along, since it carries an encoder's priming (its samples are
            // skipped again) and the decoder rebuilds the next packet from it. Pictures start
            // on the key frame before the range, since a copy cannot start between key frames.
            bool isVideo = track_.mediaType() == MediaType::video;
            bool keyFrameLeadIn = isVideo && (started_ || (packet_->flags & AV_PKT_FLAG_KEY));
            bool soundLeadIn = !isVideo && packet_->duration > 0 &&
                               time + timeFromStreamTicks(packet_->duration, in->time_base.num,
                                                          in->time_base.den) >=
                                   segment_->source.start;
            if (time < segment_->source.start && !keyFrameLeadIn && !soundLeadIn) {
                av_packet_unref(packet_.get());
                continue;
            }
            started_ = true;
            // Shift from source time to composition time, in the input's own time base.
            Time shift = segment_->target.start - segment_->source.start - origin_;
            int64_t shiftTicks = av_rescale_q(std::llround(shift.seconds() * AV_TIME_BASE),
                                              kMicroseconds, in->time_base);
            av_packet_move_ref(out, packet_.get());
            out->pts += shiftTicks;
            if (out->dts != AV_NOPTS_VALUE) {
                out->dts += shiftTicks;
            }
            out->stream_index = output_->index;
            out->pos = -1;
            timeBase_ = in->time_base;
            lastTime_ = av_q2d(timeBase_) *
                        static_cast<double>(out->dts != AV_NOPTS_VALUE ? out->dts : out->pts);
            return true;
        }
    }

    AVRational timeBase() const { return timeBase_; }
    double lastSeconds() const { return lastTime_; }

    // Gives the track's last packet (times in `timeBase`) the rest of the track's time when the
    // source did not say how long it shows, so that the copy is as long as the track.
    void closeLastPacket(AVPacket* last, AVRational timeBase) const {
        const auto& segments = track_.segments();
        auto media = std::find_if(segments.rbegin(), segments.rend(),
                                  [](const CompositionSegment& s) { return !s.isEmptyEdit(); });
        if (last->duration > 0 || last->pts == AV_NOPTS_VALUE || media == segments.rend()) {
            return;
        }
        const int64_t endTicks = av_rescale_q(
            std::llround(media->target.end().seconds() * AV_TIME_BASE), kMicroseconds, timeBase);
        if (endTicks > last->pts) {
            last->duration = endTicks - last->pts;
        }
    }

  private:
    bool openNextSegment(std::optional<MediaError>& error) {
        const auto& segments = track_.segments();
        while (nextSegment_ < segments.size() && segments[nextSegment_].isEmptyEdit()) {
            ++nextSegment_;
        }
        if (nextSegment_ >= segments.size()) {
            return false;
        }
        segment_ = &segments[nextSegment_++];
        AVFormatContext* raw = nullptr;
        if (avformat_open_input(&raw, segment_->asset->path().c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(raw, nullptr) < 0) {
            avformat_close_input(&raw);
            error = MediaError{MediaErrorCode::unreadableFile,
                               "The file \"" + segment_->asset->path() + "\" could not be read."};
            return false;
        }
        input_.reset(raw);
        started_ = false;
        origin_ = timelineOrigin(raw);
        AVStream* in = raw->streams[segment_->sourceTrack.streamIndex];
        // Sound from a little earlier, to find the packet that leads into the range (above).
        const Time leadIn = track_.mediaType() == MediaType::audio ? Time{1, 2} : kCMTimeZero;
        int64_t ticks = av_rescale_q(
            std::llround((segment_->source.start + origin_ - leadIn).seconds() * AV_TIME_BASE),
            kMicroseconds, in->time_base);
        // A file just opened reads from its start; a seek to before it fails in some
        // demuxers (AVI) and leaves them wherever their search stopped, past the start.
        const int64_t first = in->start_time != AV_NOPTS_VALUE ? in->start_time : 0;
        if (ticks > first && av_seek_frame(raw, in->index, ticks, AVSEEK_FLAG_BACKWARD) < 0) {
            av_seek_frame(raw, in->index, INT64_MIN, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
        }
        return true;
    }

    const CompositionTrack& track_;
    AVStream* output_;
    PacketPtr packet_;
    InputFormatPtr input_;
    const CompositionSegment* segment_ = nullptr;
    size_t nextSegment_ = 0;
    int64_t started_ = false;
    Time origin_ = kCMTimeZero;  // the input's zero, in its file times
    AVRational timeBase_{1, 1};
    double lastTime_ = 0;
};

bool isScaled(const CompositionTrack& track) {
    return std::any_of(track.segments().begin(), track.segments().end(),
                       [](const CompositionSegment& s) {
                           return !s.isEmptyEdit() && s.source.duration != s.target.duration;
                       });
}

}  // namespace

std::optional<MediaError> runPassthrough(const ExportJob& job) {
    std::vector<const CompositionTrack*> tracks;
    if (job.fileType != FileType::appleM4A) {
        if (const CompositionTrack* video =
                firstTrackWithMedia(job.composition, MediaType::video)) {
            tracks.push_back(video);
        }
    }
    if (const CompositionTrack* sound = firstTrackWithMedia(job.composition, MediaType::audio)) {
        tracks.push_back(sound);
    }
    if (tracks.empty()) {
        return MediaError{MediaErrorCode::noSuchTrack, "There is no picture or sound to export."};
    }
    MediaError error;
    auto muxer = Muxer::create(job.path, job.fileType, &error);
    if (!muxer) {
        return error;
    }
    std::vector<std::unique_ptr<PacketCopier>> copiers;
    for (const CompositionTrack* track : tracks) {
        if (isScaled(*track)) {
            return MediaError{MediaErrorCode::unsupported,
                              "A scaled track cannot be copied as it is."};
        }
        // The stream's parameters come from the source file of the track's first media (empty
        // edits may come before or after it: sound shorter than the picture ends in one).
        const CompositionSegment& media =
            *std::find_if(track->segments().begin(), track->segments().end(),
                          [](const CompositionSegment& s) { return !s.isEmptyEdit(); });
        const AssetTrack& source = media.sourceTrack;
        AVFormatContext* raw = nullptr;
        const std::string& path = media.asset->path();
        if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
            return MediaError{MediaErrorCode::unreadableFile,
                              "The file \"" + path + "\" could not be read."};
        }
        InputFormatPtr probe(raw);
        avformat_find_stream_info(raw, nullptr);
        AVStream* in = raw->streams[source.streamIndex];
        if (avformat_query_codec(
                av_guess_format(job.fileType == FileType::appleM4A ? "ipod" : "mp4", nullptr,
                                nullptr),
                in->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1) {
            return MediaError{
                MediaErrorCode::unsupported,
                "The media in \"" + path + "\" cannot be copied into this kind of file."};
        }
        AVStream* out = muxer->addStream(in->codecpar, in->time_base);
        if (!out) {
            return MediaError{MediaErrorCode::writeFailed, "The movie could not be written."};
        }
        muxer->setPreferredTransform(out, track->preferredTransform);
        copiers.push_back(std::make_unique<PacketCopier>(*track, out));
    }
    if (!muxer->writeHeader(job.optimizeForNetwork, &error)) {
        return error;
    }
    // Merge the tracks by time so that the file interleaves them.
    std::vector<PacketPtr> heads;
    std::vector<PacketPtr> spares;
    std::optional<MediaError> readError;
    for (auto& copier : copiers) {
        PacketPtr packet = makePacket();
        heads.push_back(copier->next(packet.get(), readError) ? std::move(packet) : nullptr);
        spares.push_back(makePacket());
    }
    double total = job.composition.duration().seconds();
    while (!readError) {
        if (job.cancelled) {
            return MediaError{MediaErrorCode::cancelled, "The export was cancelled."};
        }
        size_t earliest = heads.size();
        for (size_t i = 0; i < heads.size(); ++i) {
            if (heads[i] && (earliest == heads.size() ||
                             copiers[i]->lastSeconds() < copiers[earliest]->lastSeconds())) {
                earliest = i;
            }
        }
        if (earliest == heads.size()) {
            break;
        }
        PacketCopier& copier = *copiers[earliest];
        const double seconds = copier.lastSeconds();
        const AVRational timeBase = copier.timeBase();
        // The packet after this one is read first: only then is it known whether this is the
        // track's last, whose duration the file needs.
        const bool more = copier.next(spares[earliest].get(), readError);
        if (!more && !readError) {
            copier.closeLastPacket(heads[earliest].get(), timeBase);
        }
        if (!muxer->write(heads[earliest].get(), timeBase, &error)) {
            return error;
        }
        if (job.reportProgress && total > 0) {
            job.reportProgress(static_cast<float>(std::clamp(seconds / total, 0.0, 1.0)));
        }
        if (more) {
            std::swap(heads[earliest], spares[earliest]);
        } else {
            heads[earliest].reset();
        }
    }
    if (readError) {
        return readError;
    }
    if (!muxer->finish(&error)) {
        return error;
    }
    return std::nullopt;
}

}  // namespace media
