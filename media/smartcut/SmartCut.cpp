#include "media/smartcut/SmartCut.h"

#include <algorithm>
#include <future>
#include <limits>

extern "C" {
#include <libavutil/log.h>
}
#include "media/export/Muxer.h"
#include "media/smartcut/CutCheck.h"
#include "media/smartcut/CutPlan.h"
#include "media/smartcut/EdgeEncoder.h"
#include "media/smartcut/PictureTimes.h"
#include "media/smartcut/SpliceSource.h"

namespace media {
namespace smartcut {
namespace {

MediaError cancelledError() {
    return {MediaErrorCode::cancelled, "The export was cancelled."};
}

int64_t ticksRoundedUp(Time time, AVRational timeBase) {
    return av_rescale_rnd(time.value, timeBase.den,
                          static_cast<int64_t>(time.timeScale) * timeBase.num, AV_ROUND_UP);
}

// How the attempt ended: written (and worth checking), not possible for this source (re-encode
// instead), or stopped by an error or a cancel.
enum class Attempt { written, notSpliceable, failed };

class SmartCutWriter {
  public:
    SmartCutWriter(const ExportJob& job, const SpliceSource& source) : job_(job), source_(source) {}

    Attempt write();
    const CutExpectation& expectation() const { return expectation_; }
    const std::optional<MediaError>& error() const { return error_; }

  private:
    Attempt fail(MediaError error) {
        error_ = std::move(error);
        return Attempt::failed;
    }
    bool writePicture(AVPacket* packet, int64_t sourcePts);
    bool writeSoundUntil(double seconds);
    bool copyMiddle();
    void report() {
        if (job_.reportProgress && totalPictures_ > 0) {
            job_.reportProgress(static_cast<float>(picturesDone_) /
                                static_cast<float>(totalPictures_));
        }
    }

    const ExportJob& job_;
    const SpliceSource& source_;
    std::optional<SourceScan> scan_;
    CutPlan plan_;
    std::unique_ptr<Muxer> muxer_;
    AVStream* pictureStream_ = nullptr;
    AVStream* soundStream_ = nullptr;
    PictureTimes times_;
    size_t nextSound_ = 0;
    size_t picturesDone_ = 0;
    size_t totalPictures_ = 0;
    CutExpectation expectation_;
    std::optional<MediaError> error_;
};

Attempt SmartCutWriter::write() {
    const AVRational timeBase = source_.pictureTimeBase;
    MediaError error;
    scan_ = scanSource(source_.path, source_.pictureStream, source_.codec,
                       source_.config.lengthSize, source_.sound, &error);
    if (!scan_) {
        return error.code == MediaErrorCode::unsupported ? Attempt::notSpliceable : fail(error);
    }
    const int64_t start = ticksRoundedUp(source_.start, timeBase);
    const int64_t end = ticksRoundedUp(source_.end, timeBase);
    std::optional<CutPlan> plan = planCut(scan_->pictures, start, end);
    if (!plan) {
        return Attempt::notSpliceable;
    }
    plan_ = *plan;

    // The two ends first, side by side (each decodes and encodes on its own): their packets
    // wait in memory while the middle is copied.
    const StretchSource stretchSource{source_.path, source_.pictureStream, &*scan_,
                                      source_.config.lengthSize};
    MediaError tailError;
    std::future<std::optional<EncodedStretch>> tailWork;
    if (plan_.copyTo < plan_.end) {
        tailWork = std::async(std::launch::async, [&] {
            return encodeStretch(stretchSource, plan_.copyTo, plan_.end, source_.encoder,
                                 job_.cancelled, &tailError);
        });
    }
    std::optional<EncodedStretch> head;
    if (plan_.start < plan_.copyFrom) {
        head = encodeStretch(stretchSource, plan_.start, plan_.copyFrom, source_.encoder,
                             job_.cancelled, &error);
    }
    std::optional<EncodedStretch> tail = tailWork.valid() ? tailWork.get() : std::nullopt;
    if (plan_.start < plan_.copyFrom && !head) {
        return fail(error);
    }
    if (plan_.copyTo < plan_.end && !tail) {
        return fail(tailError);
    }
    AvcConfig config = source_.config;
    for (const std::optional<EncodedStretch>* stretch : {&head, &tail}) {
        if (*stretch && !config.addSets(splitStartCodes((*stretch)->parameterSets))) {
            return Attempt::notSpliceable;
        }
    }

    // Every picture's output time, in decode order, gives the decode times of the whole.
    std::vector<int64_t> ptsInDecodeOrder;
    for (const std::optional<EncodedStretch>* stretch : {&head}) {
        if (*stretch) {
            for (const PacketPtr& packet : (*stretch)->packets) {
                ptsInDecodeOrder.push_back(packet->pts - plan_.start);
            }
        }
    }
    for (size_t p = plan_.copyFirst; p < plan_.copyLast; ++p) {
        if (plan_.isCopied(scan_->pictures[p])) {
            ptsInDecodeOrder.push_back(scan_->pictures[p].pts - plan_.start);
        }
    }
    if (tail) {
        for (const PacketPtr& packet : tail->packets) {
            ptsInDecodeOrder.push_back(packet->pts - plan_.start);
        }
    }
    times_ = PictureTimes(ptsInDecodeOrder, plan_.end - plan_.start);
    if (!times_.isValid()) {
        return Attempt::notSpliceable;
    }
    totalPictures_ = ptsInDecodeOrder.size();

    muxer_ = Muxer::create(job_.path, job_.fileType, &error);
    if (!muxer_) {
        return fail(error);
    }
    const std::vector<uint8_t> record = config.serialize();
    av_freep(&source_.pictureParameters->extradata);
    source_.pictureParameters->extradata =
        static_cast<uint8_t*>(av_mallocz(record.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!source_.pictureParameters->extradata) {
        return fail({MediaErrorCode::encodeFailed, "Out of memory."});
    }
    std::copy(record.begin(), record.end(), source_.pictureParameters->extradata);
    source_.pictureParameters->extradata_size = static_cast<int>(record.size());
    pictureStream_ = muxer_->addStream(source_.pictureParameters.get(), timeBase);
    if (source_.sound) {
        soundStream_ = muxer_->addStream(source_.soundParameters.get(), source_.soundTimeBase);
    }
    if (!pictureStream_ || (source_.sound && !soundStream_)) {
        return fail({MediaErrorCode::writeFailed, "The movie could not be written."});
    }
    muxer_->setPreferredTransform(pictureStream_, source_.preferredTransform);
    if (!muxer_->writeHeader(job_.optimizeForNetwork, &error)) {
        return fail(error);
    }

    if (head) {
        for (PacketPtr& packet : head->packets) {
            if (!writePicture(packet.get(), packet->pts)) {
                return Attempt::failed;
            }
        }
    }
    if (!copyMiddle()) {
        return Attempt::failed;
    }
    if (tail) {
        for (PacketPtr& packet : tail->packets) {
            if (!writePicture(packet.get(), packet->pts)) {
                return Attempt::failed;
            }
        }
    }
    if (!writeSoundUntil(std::numeric_limits<double>::infinity()) || !muxer_->finish(&error)) {
        return error_ ? Attempt::failed : fail(error);
    }

    expectation_.pictureCount = totalPictures_;
    expectation_.pictureSeconds = av_q2d(timeBase) * static_cast<double>(plan_.end - plan_.start);
    expectation_.frameSeconds = av_q2d(timeBase) * static_cast<double>(times_.longestDuration());
    if (source_.sound) {
        const AVCodecParameters* sound = source_.soundParameters.get();
        expectation_.soundEndSeconds = (source_.sound->to - source_.start).seconds();
        expectation_.soundFrameSeconds =
            sound->sample_rate > 0 && sound->frame_size > 0
                ? static_cast<double>(sound->frame_size) / sound->sample_rate
                : 0.05;
    }
    return Attempt::written;
}

bool SmartCutWriter::writePicture(AVPacket* packet, int64_t sourcePts) {
    if (job_.cancelled) {
        error_ = cancelledError();
        return false;
    }
    const PictureTimes::Slot slot = times_.next();
    if (slot.pts != sourcePts - plan_.start) {
        error_ = MediaError{MediaErrorCode::decodeFailed, "The pictures came out of order."};
        return false;
    }
    packet->pts = slot.pts;
    packet->dts = slot.dts;
    packet->duration = slot.duration;
    packet->stream_index = pictureStream_->index;
    packet->pos = -1;
    packet->flags &= ~AV_PKT_FLAG_DISCARD;
    const double seconds = av_q2d(source_.pictureTimeBase) * static_cast<double>(slot.dts);
    MediaError error;
    if (!writeSoundUntil(seconds) || !muxer_->write(packet, source_.pictureTimeBase, &error)) {
        if (!error_) {
            error_ = error;
        }
        return false;
    }
    ++picturesDone_;
    report();
    return true;
}

bool SmartCutWriter::writeSoundUntil(double seconds) {
    if (!soundStream_) {
        return true;
    }
    const AVRational timeBase = source_.soundTimeBase;
    const int64_t shift = streamTicks(source_.start, timeBase);
    const int64_t end = streamTicks(source_.sound->to, timeBase);
    std::vector<PacketPtr>& sound = scan_->sound;
    while (nextSound_ < sound.size()) {
        AVPacket* packet = sound[nextSound_].get();
        if (av_q2d(timeBase) * static_cast<double>(packet->pts - shift) > seconds) {
            break;
        }
        // The last packet plays only up to the range's end; the file's edit list says so.
        if (nextSound_ + 1 == sound.size() && packet->pts + packet->duration > end &&
            end > packet->pts) {
            packet->duration = end - packet->pts;
        }
        packet->pts -= shift;
        packet->dts = packet->pts;
        packet->stream_index = soundStream_->index;
        packet->pos = -1;
        MediaError error;
        if (!muxer_->write(packet, timeBase, &error)) {
            error_ = error;
            return false;
        }
        ++nextSound_;
    }
    return true;
}

bool SmartCutWriter::copyMiddle() {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, source_.path.c_str(), nullptr, nullptr) < 0) {
        error_ = MediaError{MediaErrorCode::unreadableFile,
                            "The file \"" + source_.path + "\" could not be read."};
        return false;
    }
    InputFormatPtr input(raw);
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        raw->streams[i]->discard =
            static_cast<int>(i) == source_.pictureStream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    // From the key frame before the first copied picture, so that the seek cannot overshoot it.
    const std::vector<PicturePacket>& pictures = scan_->pictures;
    size_t seekFrom = plan_.copyFirst;
    while (seekFrom > 0 && !pictures[--seekFrom].isKeyFrame) {
    }
    av_seek_frame(raw, source_.pictureStream, pictures[seekFrom].dts, AVSEEK_FLAG_BACKWARD);
    PacketPtr packet = makePacket();
    size_t position = plan_.copyFirst;
    bool found = false;
    while (position < plan_.copyLast && av_read_frame(raw, packet.get()) >= 0) {
        const PicturePacket& expected = pictures[position];
        if (!found) {
            found = packet->pts == expected.pts && (packet->flags & AV_PKT_FLAG_KEY);
        }
        if (found) {
            if (packet->pts != expected.pts) {
                error_ = MediaError{MediaErrorCode::decodeFailed,
                                    "The clip reads differently the second time."};
                return false;
            }
            if (plan_.isCopied(expected) && !writePicture(packet.get(), expected.pts)) {
                return false;
            }
            ++position;
        }
        av_packet_unref(packet.get());
    }
    if (position != plan_.copyLast) {
        error_ = MediaError{MediaErrorCode::decodeFailed, "The clip ended before its index did."};
        return false;
    }
    return true;
}

}  // namespace
}  // namespace smartcut

std::optional<MediaError> runSmartCutOrTranscode(const ExportJob& job, CutMethod& used) {
    used = CutMethod::reencode;
    std::optional<smartcut::SpliceSource> source = smartcut::describeSpliceSource(job);
    if (source) {
        smartcut::SmartCutWriter writer(job, *source);
        const smartcut::Attempt attempt = writer.write();
        if (job.cancelled) {
            return smartcut::cancelledError();
        }
        std::string why;
        if (attempt == smartcut::Attempt::written &&
            smartcut::meetsExpectation(job.path, writer.expectation(), &why)) {
            used = CutMethod::smartCut;
            return std::nullopt;
        }
        if (attempt == smartcut::Attempt::written) {
            av_log(nullptr, AV_LOG_INFO, "smart cut result failed its check (%s); re-encoding\n",
                   why.c_str());
        } else if (attempt == smartcut::Attempt::failed && writer.error()) {
            av_log(nullptr, AV_LOG_INFO, "smart cut failed (%s); re-encoding\n",
                   writer.error()->localizedDescription.c_str());
        }
    }
    return runTranscode(job);
}

}  // namespace media
