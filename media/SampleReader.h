#pragma once
// Reads one track of a file sample by sample: its sample table (every frame's presentation
// time, duration and key-frame flag, read from the packets alone, without decoding, unless the
// container leaves the pictures' times to the decoder) and the
// decoded frames of any stretch of presentation time, decoded from the key frame before it.
// One thread at a time.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/StreamDecoder.h"

namespace media {

struct SampleInfo {
    Time presentationTime;
    Time decodeTime;
    Time duration;  // zero when the file does not say
    bool isKeyFrame = false;
};

class SampleReader {
  public:
    // Scans the packets of stream `streamIndex`; gives nothing (and fills `error`) when the file
    // cannot be read or its decoder cannot be opened.
    static std::unique_ptr<SampleReader> open(const std::string& path, int streamIndex,
                                              MediaError* error = nullptr);

    // The same sample table alone (samples()), without a decoder unless the container leaves the
    // pictures' times to it; nothing (and `error`) when the file cannot be read.
    static std::optional<std::vector<SampleInfo>> readTable(const std::string& path,
                                                            int streamIndex,
                                                            MediaError* error = nullptr);

    // Every sample that plays, in presentation order (samples the container marks as cut away
    // by its edit list are left out).
    const std::vector<SampleInfo>& samples() const { return samples_; }
    const AVCodecParameters* codecParameters() const { return decoder_->stream()->codecpar; }

    // Receives one decoded frame; false stops the read.
    using FrameSink = std::function<bool(DecodedFrame frame)>;
    // Decodes the frames whose presentation time lies in [from, to) (to the end of the stream
    // when `to` is empty) and hands them to `sink` in presentation order. Decoding starts at
    // the key frame at or before `from`, so the frames before it cost decoding time but are not
    // delivered. False on a decoding error (in `error`) or when `sink` stopped the read.
    bool readFrames(Time from, std::optional<Time> to, const FrameSink& sink,
                    MediaError* error = nullptr);

  private:
    SampleReader() = default;
    // Reads the table of stream `streamIndex` (opening the decoder only when it must give the
    // times); false, with `error`, when the file cannot be read.
    bool scan(const std::string& path, int streamIndex, MediaError* error);
    // The table as the decoder gives it, decoding the whole stream once.
    std::vector<SampleInfo> decodedSamples();
    // The key frame `keyFramesEarlier` before the last one that shows at or before `time`;
    // nothing when there is no such key frame.
    const SampleInfo* keyFrameBefore(Time time, size_t keyFramesEarlier) const;

    std::unique_ptr<StreamDecoder> decoder_;
    std::vector<SampleInfo> samples_;
    std::vector<SampleInfo> keyFrames_;  // in presentation order
    Time earliestDecodeTime_ = kCMTimeZero;
    bool seeksByPresentationTime_ = false;  // the container's seek index (else decode times)
};

}  // namespace media
