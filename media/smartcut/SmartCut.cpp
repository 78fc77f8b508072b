#include "media/smartcut/SmartCut.h"

#include <algorithm>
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
#include "media/threads/UsableCores.h"

namespace media {
namespace smartcut {
namespace {

MediaError cancelledError() {
    return {MediaErrorCode::cancelled, "The export was cancelled."};
}

// Rounding up keeps comparisons with picture ticks exact: 0.5 s in a 1/25 base is 12.5 and becomes
// 13, so the picture at tick 12 (0.48 s) lies before a start or an end set there.
int64_t ticksRoundedUp(Time time, AVRational timeBase) {
    return av_rescale_rnd(time.value, timeBase.den,
                          static_cast<int64_t>(time.timeScale) * timeBase.num, AV_ROUND_UP);
}

// An HEVC end of sequence: the picture after it starts decoding afresh.
constexpr uint8_t kEndOfSequenceUnit[] = {36 << 1, 1};
// A view of static storage, so it may sit in any list of units.
const NalUnit kEndOfSequence(kEndOfSequenceUnit);

// Puts `before` ahead of the packet's units and `after` behind them.
bool addUnits(AVPacket* packet, const std::vector<NalUnit>& before,
              const std::vector<NalUnit>& after, int lengthSize) {
    // The payload is rebuilt in a fresh packet that takes over the old one's times and flags. The
    // original is released only once the new one is complete, so a failure leaves it as it was.
    std::vector<uint8_t> data = joinLengthPrefixed(before, lengthSize);
    data.insert(data.end(), packet->data, packet->data + packet->size);
    const std::vector<uint8_t> tail = joinLengthPrefixed(after, lengthSize);
    data.insert(data.end(), tail.begin(), tail.end());
    PacketPtr grown = makePacket();
    if (av_new_packet(grown.get(), static_cast<int>(data.size())) < 0 ||
        av_packet_copy_props(grown.get(), packet) < 0) {
        return false;
    }
    std::copy(data.begin(), data.end(), grown->data);
    av_packet_unref(packet);
    av_packet_move_ref(packet, grown.get());
    return true;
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
    // Encodes the parts before and after the copied one; false (with `error_`) on failure.
    bool encodeEnds(std::optional<EncodedStretch>& head, std::optional<EncodedStretch>& tail);
    // The encoder threads for the edges of the pictures shown in `stretches`.
    int edgeThreads(const std::vector<StretchTicks>& stretches) const;
    // The configuration record of the output track; nothing when the parts' parameter sets
    // cannot live together (or, with `error_`, on failure).
    std::optional<std::vector<uint8_t>> sampleEntryRecord(std::optional<EncodedStretch>& head,
                                                          std::optional<EncodedStretch>& tail);
    void appendCopiedTimes(std::vector<int64_t>& ptsInDecodeOrder) const;
    bool openOutput(const std::vector<uint8_t>& record);
    bool writeStretch(std::optional<EncodedStretch>& stretch);
    // What the check of the result expects.
    void expect();
    bool writePicture(AVPacket* packet, int64_t sourcePts);
    bool writeSoundUntil(double seconds);
    bool copyMiddle();
    // HEVC: the source's parameter sets ahead of the first copied picture, an end of sequence
    // after the last when re-encoded pictures follow.
    bool prepareCopied(AVPacket* packet, size_t position, size_t lastCopied);
    void report() {
        if (job_.reportProgress && totalPictures_ > 0) {
            job_.reportProgress(static_cast<float>(picturesDone_) /
                                static_cast<float>(totalPictures_));
        }
    }

    // Both are held by reference and must outlive the writer.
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
    // Set by sampleEntryRecord for HEVC and read while copying, so the record must be made first.
    bool endsCopyWithSequenceEnd_ = false;
    CutExpectation expectation_;
    std::optional<MediaError> error_;
};

Attempt SmartCutWriter::write() {
    MediaError error;
    scan_ = scanSource(source_.input.get(), source_.pictureStream, source_.codec,
                       source_.lengthSize, source_.sound, &error);
    if (!scan_) {
        return error.code == MediaErrorCode::unsupported ? Attempt::notSpliceable : fail(error);
    }
    if (source_.avc && scan_->inBandSetIds.count(static_cast<uint32_t>(source_.reencodedSetId))) {
        return Attempt::notSpliceable;
    }
    const AVRational timeBase = source_.pictureTimeBase;
    std::optional<CutPlan> plan = planCut(scan_->pictures, ticksRoundedUp(source_.start, timeBase),
                                          ticksRoundedUp(source_.end, timeBase));
    if (!plan) {
        return Attempt::notSpliceable;
    }
    plan_ = *plan;
    std::optional<EncodedStretch> head;
    std::optional<EncodedStretch> tail;
    if (!encodeEnds(head, tail)) {
        return Attempt::failed;
    }
    std::optional<std::vector<uint8_t>> record = sampleEntryRecord(head, tail);
    if (!record) {
        return error_ ? Attempt::failed : Attempt::notSpliceable;
    }
    // Every picture's output time, in decode order, gives the decode times of the whole.
    std::vector<int64_t> ptsInDecodeOrder;
    auto appendStretchTimes = [&](const std::optional<EncodedStretch>& stretch) {
        for (size_t i = 0; stretch && i < stretch->packets.size(); ++i) {
            ptsInDecodeOrder.push_back(stretch->packets[i]->pts - plan_.start);
        }
    };
    appendStretchTimes(head);
    appendCopiedTimes(ptsInDecodeOrder);
    appendStretchTimes(tail);
    times_ = PictureTimes(ptsInDecodeOrder, plan_.end - plan_.start);
    if (!times_.isValid()) {
        return Attempt::notSpliceable;
    }
    totalPictures_ = ptsInDecodeOrder.size();
    if (!openOutput(*record) || !writeStretch(head) || !copyMiddle() || !writeStretch(tail) ||
        !writeSoundUntil(std::numeric_limits<double>::infinity())) {
        return Attempt::failed;
    }
    if (!muxer_->finish(&error)) {
        return fail(error);
    }
    expect();
    return Attempt::written;
}

bool SmartCutWriter::encodeEnds(std::optional<EncodedStretch>& head,
                                std::optional<EncodedStretch>& tail) {
    // One encoder at a time, with every usable core, and one decoder with a second one waiting,
    // so the cut never holds more than the re-encoding one would. Their packets wait in memory
    // while the middle is copied.
    const StretchSource stretchSource{source_.path, source_.pictureStream, &*scan_,
                                      source_.lengthSize, source_.codec};
    std::vector<std::pair<StretchTicks, std::optional<EncodedStretch>*>> ends;
    if (plan_.start < plan_.copyFrom) {
        ends.push_back({{plan_.start, plan_.copyFrom}, &head});
    }
    if (plan_.copyTo < plan_.end) {
        ends.push_back({{plan_.copyTo, plan_.end}, &tail});
    }
    auto encode = [&](size_t first, size_t last, VideoEncoderSettings settings) {
        std::vector<StretchTicks> stretches;
        for (size_t i = first; i < last; ++i) {
            stretches.push_back(ends[i].first);
        }
        settings.threadCount = edgeThreads(stretches);
        MediaError error;
        std::optional<std::vector<EncodedStretch>> encoded =
            encodeStretches(stretchSource, stretches, settings, job_.cancelled, &error);
        if (!encoded) {
            error_ = error;
            return false;
        }
        for (size_t i = first; i < last; ++i) {
            *ends[i].second = std::move((*encoded)[i - first]);
        }
        return true;
    };
    if (source_.codec == PictureCodec::h264) {
        // Both ends have the same settings: one encoder takes them, each from an IDR picture. The
        // tail first: it starts on a key frame, and the head's lead-in decodes meanwhile.
        std::reverse(ends.begin(), ends.end());
        return encode(0, ends.size(), source_.encoder);
    }
    // HEVC: the head has no B-pictures, so it has an encoder of its own.
    const bool hasHead = !ends.empty() && ends.front().second == &head;
    return encode(0, hasHead ? 1 : 0, source_.encoderBeforeCopy) &&
           encode(hasHead ? 1 : 0, ends.size(), source_.encoder);
}

int SmartCutWriter::edgeThreads(const std::vector<StretchTicks>& stretches) const {
    // x264 keeps a picture in work per thread: threads beyond the edges' pictures would only add
    // their frames to the memory and their start and finish to the time.
    const auto pictures =
        std::count_if(scan_->pictures.begin(), scan_->pictures.end(), [&](const PicturePacket& p) {
            return std::any_of(stretches.begin(), stretches.end(), [&](const StretchTicks& s) {
                return p.pts >= s.from && p.pts < s.to;
            });
        });
    return static_cast<int>(std::clamp<std::ptrdiff_t>(pictures, 1, usableCores()));
}

std::optional<std::vector<uint8_t>> SmartCutWriter::sampleEntryRecord(
    std::optional<EncodedStretch>& head, std::optional<EncodedStretch>& tail) {
    if (source_.avc) {
        // One record holds the source's parameter sets and the re-encoded parts' beside them.
        AvcConfig config = *source_.avc;
        for (const std::optional<EncodedStretch>* stretch : {&head, &tail}) {
            // Returning nothing without setting `error_` makes write() report the source as not
            // spliceable, not as failed.
            if (*stretch && !config.addSets(splitStartCodes((*stretch)->parameterSets))) {
                return std::nullopt;
            }
        }
        return config.serialize();
    }
    // HEVC: each part brings its own parameter sets; the head ends its sequence so that the
    // copied part starts afresh.
    for (std::optional<EncodedStretch>* stretch : {&head, &tail}) {
        // The sets go ahead of the first packet in decode order, where a decoder meets them before
        // the pictures that use them.
        if (*stretch &&
            !addUnits((*stretch)->packets.front().get(), splitStartCodes((*stretch)->parameterSets),
                      {}, source_.lengthSize)) {
            error_ = MediaError{MediaErrorCode::encodeFailed, "Out of memory."};
            return std::nullopt;
        }
    }
    // A head of a single packet gets both additions: its sets in front and the end of sequence
    // behind.
    if (head && !addUnits(head->packets.back().get(), {}, {kEndOfSequence}, source_.lengthSize)) {
        error_ = MediaError{MediaErrorCode::encodeFailed, "Out of memory."};
        return std::nullopt;
    }
    // The copy needs an end of sequence of its own only when a re-encoded tail follows it.
    endsCopyWithSequenceEnd_ = tail.has_value();
    return source_.hevc->record;
}

void SmartCutWriter::appendCopiedTimes(std::vector<int64_t>& ptsInDecodeOrder) const {
    // Must choose the same pictures in the same order as copyMiddle, or the times handed out there
    // will not match.
    for (size_t p = plan_.copyFirst; p < plan_.copyLast; ++p) {
        if (plan_.isCopied(scan_->pictures[p])) {
            ptsInDecodeOrder.push_back(scan_->pictures[p].pts - plan_.start);
        }
    }
}

bool SmartCutWriter::openOutput(const std::vector<uint8_t>& record) {
    MediaError error;
    muxer_ = Muxer::create(job_.path, job_.fileType, &error);
    if (!muxer_) {
        error_ = error;
        return false;
    }
    // The source's stream description with the record that covers every part.
    CodecParametersPtr picture(avcodec_parameters_alloc());
    if (!picture || avcodec_parameters_copy(picture.get(), source_.pictureParameters.get()) < 0) {
        error_ = MediaError{MediaErrorCode::encodeFailed, "Out of memory."};
        return false;
    }
    av_freep(&picture->extradata);
    // FFmpeg expects zeroed padding behind the extradata, which is left out of its size, and frees
    // the buffer itself, hence its own allocator. The old buffer is freed first because the
    // pointer is overwritten.
    picture->extradata =
        static_cast<uint8_t*>(av_mallocz(record.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!picture->extradata) {
        error_ = MediaError{MediaErrorCode::encodeFailed, "Out of memory."};
        return false;
    }
    std::copy(record.begin(), record.end(), picture->extradata);
    picture->extradata_size = static_cast<int>(record.size());
    pictureStream_ = muxer_->addStream(picture.get(), source_.pictureTimeBase);
    if (source_.sound) {
        soundStream_ = muxer_->addStream(source_.soundParameters.get(), source_.soundTimeBase);
    }
    if (!pictureStream_ || (source_.sound && !soundStream_)) {
        error_ = MediaError{MediaErrorCode::writeFailed, "The movie could not be written."};
        return false;
    }
    // Set before the header is written, since the header carries the stream descriptions.
    muxer_->setPreferredTransform(pictureStream_, source_.preferredTransform);
    if (!muxer_->writeHeader(job_.optimizeForNetwork, &error)) {
        error_ = error;
        return false;
    }
    return true;
}

bool SmartCutWriter::writeStretch(std::optional<EncodedStretch>& stretch) {
    for (size_t i = 0; stretch && i < stretch->packets.size(); ++i) {
        AVPacket* packet = stretch->packets[i].get();
        // The packet's time is still in source ticks here; writePicture replaces it with the
        // output time.
        if (!writePicture(packet, packet->pts)) {
            return false;
        }
    }
    return true;
}

void SmartCutWriter::expect() {
    const AVRational timeBase = source_.pictureTimeBase;
    // As many pictures as the source shows in the range: a part that lost one fails the check.
    expectation_.pictureCount = static_cast<size_t>(std::count_if(
        scan_->pictures.begin(), scan_->pictures.end(),
        [&](const PicturePacket& p) { return p.pts >= plan_.start && p.pts < plan_.end; }));
    expectation_.pictureSeconds = av_q2d(timeBase) * static_cast<double>(plan_.end - plan_.start);
    // The longest picture sets the tolerance, so a source with uneven frame times is not failed
    // for one long frame.
    expectation_.frameSeconds = av_q2d(timeBase) * static_cast<double>(times_.longestDuration());
    if (source_.sound) {
        const AVCodecParameters* sound = source_.soundParameters.get();
        expectation_.soundEndSeconds = (source_.sound->to - source_.start).seconds();
        // With 1024 samples a frame at 48000 Hz this is about 0.021 s; where the frame size is
        // unknown, 0.05 s stands in for it.
        expectation_.soundFrameSeconds =
            sound->sample_rate > 0 && sound->frame_size > 0
                ? static_cast<double>(sound->frame_size) / sound->sample_rate
                : 0.05;
    }
}

bool SmartCutWriter::writePicture(AVPacket* packet, int64_t sourcePts) {
    // Tested for each picture, so a cancel takes effect within one packet.
    if (job_.cancelled) {
        error_ = cancelledError();
        return false;
    }
    const PictureTimes::Slot slot = times_.next();
    // Catches a packet that is not the one whose time was planned here. Past the last slot next()
    // gives -1, which matches no valid output time.
    if (slot.pts != sourcePts - plan_.start) {
        error_ = MediaError{MediaErrorCode::decodeFailed, "The pictures came out of order."};
        return false;
    }
    packet->pts = slot.pts;
    packet->dts = slot.dts;
    packet->duration = slot.duration;
    packet->stream_index = pictureStream_->index;
    packet->pos = -1;
    // A source packet may be flagged as needed for decoding but not for showing; in the output
    // every picture written is shown.
    packet->flags &= ~AV_PKT_FLAG_DISCARD;
    const double seconds = av_q2d(source_.pictureTimeBase) * static_cast<double>(slot.dts);
    MediaError error;
    // Sound due by this picture's decode time goes out first, which keeps the two streams
    // interleaved. A first decode time below zero, as reordering gives, holds back sound that
    // starts at zero.
    if (!writeSoundUntil(seconds) || !muxer_->write(packet, source_.pictureTimeBase, &error)) {
        // writeSoundUntil has already set `error_` when it failed; only the muxer's own error is
        // still to be stored.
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
    // The shift and the end are in the sound stream's ticks: a start of 2 s in a 1/48000 base
    // shifts by 96000, so a packet at 97024 is written at 1024.
    const int64_t shift = streamTicks(source_.start, timeBase);
    const int64_t end = streamTicks(source_.sound->to, timeBase);
    std::vector<PacketPtr>& sound = scan_->sound;
    while (nextSound_ < sound.size()) {
        AVPacket* packet = sound[nextSound_].get();
        // A packet due exactly at the limit is still written; the rest wait for the next call,
        // which resumes at `nextSound_`.
        if (av_q2d(timeBase) * static_cast<double>(packet->pts - shift) > seconds) {
            break;
        }
        // The last packet plays only up to the range's end; the file's edit list says so.
        if (nextSound_ + 1 == sound.size() && packet->pts + packet->duration > end &&
            end > packet->pts) {
            // Done before the shift, while both times are on the source's clock: with an end of
            // 100000, a last packet at 99500 lasting 1024 is cut to 500.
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

bool SmartCutWriter::prepareCopied(AVPacket* packet, size_t position, size_t lastCopied) {
    if (!source_.hevc) {
        return true;  // H.264: the record holds every part's parameter sets
    }
    std::vector<NalUnit> before;
    // The first position is itself copied, since its time is `copyFrom`, so the source's sets go
    // out exactly once, just after the head's end of sequence if there is one.
    if (position == plan_.copyFirst) {
        for (const std::vector<uint8_t>& set : source_.hevc->parameterSets) {
            before.emplace_back(set);
        }
    }
    std::vector<NalUnit> after;
    // Compared with the last picture really copied, not the last position: positions at the end
    // may hold leading pictures that are skipped, and the unit would be lost with them.
    if (position == lastCopied && endsCopyWithSequenceEnd_) {
        after.push_back(kEndOfSequence);
    }
    if ((!before.empty() || !after.empty()) &&
        !addUnits(packet, before, after, source_.lengthSize)) {
        error_ = MediaError{MediaErrorCode::encodeFailed, "Out of memory."};
        return false;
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
    // The step back comes before the test, so the search leaves copyFirst itself: with key frames
    // at 0, 50 and 100 and a copy from 100, it stops at 50. A copy from 0 stays at 0.
    while (seekFrom > 0 && !pictures[--seekFrom].isKeyFrame) {
    }
    // The landing point need not be exact, because the loop below passes over packets until the
    // first copied picture turns up.
    av_seek_frame(raw, source_.pictureStream, pictures[seekFrom].dts, AVSEEK_FLAG_BACKWARD);
    size_t lastCopied = plan_.copyFirst;
    for (size_t p = plan_.copyFirst; p < plan_.copyLast; ++p) {
        lastCopied = plan_.isCopied(pictures[p]) ? p : lastCopied;
    }
    PacketPtr packet = makePacket();
    size_t position = plan_.copyFirst;
    bool found = false;
    while (position < plan_.copyLast && av_read_frame(raw, packet.get()) >= 0) {
        const PicturePacket& expected = pictures[position];
        if (!found) {
            // The key flag is required besides the time, as only a key frame can open the copied
            // part.
            found = packet->pts == expected.pts && (packet->flags & AV_PKT_FLAG_KEY);
        }
        if (found) {
            // From the first match on, packets must follow the scan one for one; a difference
            // would pair a picture with another's time.
            if (packet->pts != expected.pts) {
                error_ = MediaError{MediaErrorCode::decodeFailed,
                                    "The clip reads differently the second time."};
                return false;
            }
            if (plan_.isCopied(expected) && !(prepareCopied(packet.get(), position, lastCopied) &&
                                              writePicture(packet.get(), expected.pts))) {
                return false;
            }
            // Leading pictures that are not copied advance the position too, because the scan
            // lists them in the same decode order.
            ++position;
        }
        av_packet_unref(packet.get());
    }
    // A read error ends the loop just as the end of the file does, so both are caught by the
    // position falling short.
    if (position != plan_.copyLast) {
        error_ = MediaError{MediaErrorCode::decodeFailed, "The clip ended before its index did."};
        return false;
    }
    return true;
}

}  // namespace
}  // namespace smartcut

std::optional<MediaError> runSmartCutOrTranscode(const ExportJob& job, CutMethod& used) {
    // Set first, so that each way out except a checked smart cut reports a re-encode.
    used = CutMethod::reencode;
    std::optional<smartcut::SpliceSource> source = smartcut::describeSpliceSource(job);
    if (source) {
        smartcut::SmartCutWriter writer(job, *source);
        const smartcut::Attempt attempt = writer.write();
        // Asked before the attempt is judged: a cancelled cut must not go on to a full transcode.
        if (job.cancelled) {
            return smartcut::cancelledError();
        }
        std::string why;
        // The file is probed only when the writer finished it; the other outcomes skip the check.
        if (attempt == smartcut::Attempt::written &&
            smartcut::meetsExpectation(job.path, writer.expectation(), &why)) {
            used = CutMethod::smartCut;
            return std::nullopt;
        }
        // Failures of the attempt are logged and not returned, since the transcode below may still
        // succeed. A source that cannot be spliced falls through without a message.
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
