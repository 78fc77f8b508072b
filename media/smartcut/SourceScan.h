#pragma once
// One pass over a source file before a smart cut: the decode-order table of its picture packets
// (times, key flags, whether a new sequence may start there) and the sound packets of the range
// to keep, held in memory. One thread.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "media/FfmpegHandles.h"
#include "media/MediaError.h"
#include "media/Time.h"
#include "media/smartcut/NalUnits.h"

namespace media::smartcut {

struct PicturePacket {
    int64_t pts = 0;  // stream ticks
    int64_t dts = 0;
    int64_t duration = 0;
    bool isKeyFrame = false;
    bool startsSequence = false;  // an IDR / IRAP picture: a spliced-in part may end before it
};

struct SoundRange {
    int streamIndex = 0;
    Time from;  // source times
    Time to;
};

struct SourceScan {
    AVRational pictureTimeBase{1, 1};
    std::vector<PicturePacket> pictures;  // decode order
    // H.264: the identifiers of the parameter sets the key frames carry in the stream (a
    // re-encoded part must not take them over).
    std::set<uint32_t> inBandSetIds;
    AVRational soundTimeBase{1, 1};
    // The sound packets that play within the range, with the one before them (a decoder needs
    // it to warm up), in decode order.
    std::vector<PacketPtr> sound;
};

// Reads every packet of `pictureStream` and the sound packets of `soundRange`. Gives nothing (and
// fills `error`) when the file cannot be read or a picture packet has no time or cannot be split
// into NAL units of `lengthSize`-byte lengths.
std::optional<SourceScan> scanSource(const std::string& path, int pictureStream, PictureCodec codec,
                                     int lengthSize, const std::optional<SoundRange>& soundRange,
                                     MediaError* error);
// The same on a file opened and probed already (avformat_find_stream_info), read on from where
// it stands: from its start when nothing but the probe has read it yet.
std::optional<SourceScan> scanSource(AVFormatContext* input, int pictureStream, PictureCodec codec,
                                     int lengthSize, const std::optional<SoundRange>& soundRange,
                                     MediaError* error);

}  // namespace media::smartcut
