/*
 * Writes small test clips whose content tells where it belongs, and reads that content back from
 * finished files. Each picture carries its index and track number as a grid of black and white
 * blocks, and the sound is a rising tone that also grows louder, so a position shows in both pitch
 * and volume. writeClip opens the encoders, adds the streams, writes the header, encodes all
 * pictures and then the sound, and ends with the trailer. One Writer holds the output, the first
 * error and the picture durations along the way. The reading side repeats the block layout and
 * check byte of the drawing side, so the two must change together.
 */
#include "tests/reverse/ClipGenerator.h"

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>

#include "media/AudioFile.h"
#include "media/FfmpegHandles.h"
#include "media/StreamDecoder.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

namespace velora::testing {
namespace {

// Ticks per second for picture times. Common frame rates come out whole: at 30 frames per second a
// picture lasts 3000 ticks.
constexpr int kPictureTimeScale = 90000;
// Eight columns by four rows give 32 blocks, one for each bit of the mark.
constexpr int kColumns = 8;
constexpr int kRows = 4;
// How long the last picture shows, as no next picture sets its end.
constexpr double kLastFrameSeconds = 1.0 / 30;

// avformat_free_context() doesn't close the file, so that is done first. The file handle is null
// if writing stopped before the file was opened.
struct OutputCloser {
    void operator()(AVFormatContext* format) const {
        if (format->pb) {
            avio_closep(&format->pb);
        }
        avformat_free_context(format);
    }
};
using OutputPtr = std::unique_ptr<AVFormatContext, OutputCloser>;

// Bits of one frame: index (16), track (8), and a check byte, one block each.
uint32_t frameBits(int index, int track) {
    // Only the low byte of the index enters the check. Index 5 on track 1 gives 5 ^ 1 = 4,
    // inverted 0xFB, and the mark 0xFB010005. The inversion keeps a black picture from passing as
    // index 0 of track 0, whose check byte is 0xFF.
    auto check = static_cast<uint32_t>(~(index ^ track) & 0xFF);
    return static_cast<uint32_t>(index & 0xFFFF) | static_cast<uint32_t>(track & 0xFF) << 16 |
           check << 24;
}

// Needs a picture at least 8 wide and 4 high, otherwise a block size of zero would be divided by.
void drawFrame(AVFrame* frame, int index, int track) {
    uint32_t bits = frameBits(index, track);
    int blockWidth = frame->width / kColumns;
    int blockHeight = frame->height / kRows;
    for (int y = 0; y < frame->height; ++y) {
        for (int x = 0; x < frame->width; ++x) {
            // Blocks are numbered row by row, so the third block of the second row is bit 10. The
            // limits give leftover pixels to the last block: at width 100 a block is 12 wide, and
            // x = 97 would otherwise fall in column 8.
            int bit = std::min(y / blockHeight, kRows - 1) * kColumns +
                      std::min(x / blockWidth, kColumns - 1);
            // White and black lie far apart, so lossy coding can't easily carry a block over the
            // reader's threshold of 125.
            frame->data[0][y * frame->linesize[0] + x] = (bits >> bit) & 1 ? 235 : 16;
        }
    }
    // The colour planes have half the width and height, and 128 is neutral grey.
    for (int plane = 1; plane < 3; ++plane) {
        for (int y = 0; y < frame->height / 2; ++y) {
            std::fill_n(frame->data[plane] + y * frame->linesize[plane], frame->width / 2, 128);
        }
    }
}

// A sine with changing pitch needs the integral of the frequency; frequency times time would rise
// twice as fast. For channel 0 over 2 seconds the slope is 600, so after 1 second 300 + 300 = 600
// cycles have passed.
double chirpPhase(int channel, double seconds, double totalSeconds) {
    // The integral of chirpFrequency over [0, seconds].
    double start = chirpFrequency(channel, 0, totalSeconds);
    double end = chirpFrequency(channel, totalSeconds, totalSeconds);
    double slope = (end - start) / totalSeconds;
    return 2 * std::numbers::pi * (start * seconds + slope * seconds * seconds / 2);
}

struct Writer {
    OutputPtr format;
    std::string failure;

    // Keeps the first error only, since later ones tend to follow from it. The result speaks for
    // this call alone, not for earlier failures.
    bool check(int result, const std::string& what) {
        if (result < 0 && failure.empty()) {
            failure = what + ": " + media::ffmpegErrorText(result);
        }
        return result >= 0;
    }

    // Each picture's duration by its time, for the packets: the container's track lasts to the
    // end of the last picture only when its packet says how long it shows.
    std::map<int64_t, int64_t> durations;

    // Writes out whatever packets the encoder has ready. Wanting more input and having reached the
    // end both count as success.
    bool drain(AVCodecContext* encoder, AVStream* stream) {
        media::PacketPtr packet = media::makePacket();
        while (true) {
            int result = avcodec_receive_packet(encoder, packet.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
                return true;
            }
            if (!check(result, "encode")) {
                return false;
            }
            // The lookup must come before the rescaling, while the packet's time is still in the
            // encoder's ticks. It goes by time because B-frames make packets leave in another
            // order than the pictures went in. Sound packets are left out, as their sample counts
            // could match a picture's time by chance.
            if (auto found = durations.find(packet->pts);
                encoder->codec_type == AVMEDIA_TYPE_VIDEO && found != durations.end()) {
                packet->duration = found->second;
            }
            // The muxer may have changed the stream's time base when the header was written, so
            // the present value is used. The duration is converted along with the times.
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's data and leaves the packet blank, ready for the
            // next round.
            if (!check(av_interleaved_write_frame(format.get(), packet.get()), "write")) {
                return false;
            }
        }
    }
};

// Returns null if the encoder can't be opened. Everything set here has to be in place before
// avcodec_open2().
media::CodecContextPtr openPictureEncoder(const ClipSpec& spec, bool globalHeader) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    media::CodecContextPtr encoder(avcodec_alloc_context3(codec));
    encoder->width = spec.width;
    encoder->height = spec.height;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = {1, kPictureTimeScale};
    encoder->gop_size = spec.keyFrameInterval;
    encoder->keyint_min = spec.keyFrameInterval;
    encoder->max_b_frames = spec.bFrames;
    encoder->thread_count = 1;
    // Such containers keep the codec's parameters in their own header instead of in the stream.
    if (globalHeader) {
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    av_opt_set(encoder->priv_data, "preset", "veryfast", 0);
    // Without scene-cut detection the encoder adds no key frames of its own where the block
    // pattern changes, so the spacing follows keyFrameInterval.
    av_opt_set(encoder->priv_data, "x264-params",
               spec.openGop ? "scenecut=0:open-gop=1" : "scenecut=0", 0);
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0) {
        return nullptr;
    }
    return encoder;
}

media::CodecContextPtr openSoundEncoder(const ClipSpec& spec, bool globalHeader) {
    bool pcm = spec.sound == SoundKind::pcm;
    const AVCodec* codec = avcodec_find_encoder(pcm ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_AAC);
    media::CodecContextPtr encoder(avcodec_alloc_context3(codec));
    // The sample format decides how writeClip lays out the samples: interleaved for PCM, one plane
    // per channel for AAC.
    encoder->sample_fmt = pcm ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = spec.sampleRate;
    av_channel_layout_default(&encoder->ch_layout, spec.channels);
    // One tick per sample, so a frame's time is simply the number of its first sample.
    encoder->time_base = {1, spec.sampleRate};
    encoder->bit_rate = 192000;
    if (globalHeader) {
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0) {
        return nullptr;
    }
    return encoder;
}

}  // namespace

std::vector<double> evenFrameTimes(int count, double fps, double start) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        // Computed afresh from the index, so rounding errors don't add up over a long clip.
        times.push_back(start + i / fps);
    }
    return times;
}

// Rises in a straight line: channel 1 goes from 500 to 2000 Hz and passes 1250 Hz halfway. The
// total must not be zero.
double chirpFrequency(int channel, double seconds, double totalSeconds) {
    double start = 300.0 + 200.0 * channel;
    double end = 1500.0 + 500.0 * channel;
    return start + (end - start) * seconds / totalSeconds;
}

// Grows from 0.1 to 0.8 and so stays below full scale, which keeps the 16-bit conversion from
// overflowing.
double chirpAmplitude(double seconds, double totalSeconds) {
    return 0.1 + 0.7 * seconds / totalSeconds;
}

// Returns an empty string on success, otherwise the text of the first failure. A failed call can
// leave a partial file behind.
std::string writeClip(const std::string& path, const ClipSpec& spec) {
    Writer writer;
    AVFormatContext* raw = nullptr;
    if (!writer.check(
            avformat_alloc_output_context2(&raw, nullptr, spec.container.c_str(), path.c_str()),
            "container")) {
        return writer.failure;
    }
    // From here on the writer owns the context, and each early return closes and frees it; `raw`
    // is only a shorthand.
    writer.format.reset(raw);
    bool globalHeader = raw->oformat->flags & AVFMT_GLOBALHEADER;

    std::vector<media::CodecContextPtr> pictureEncoders;
    std::vector<AVStream*> pictureStreams;
    for (int t = 0; t < spec.pictureTracks; ++t) {
        pictureEncoders.push_back(openPictureEncoder(spec, globalHeader));
        if (!pictureEncoders.back()) {
            return "the H.264 encoder did not open";
        }
        AVStream* stream = avformat_new_stream(raw, nullptr);
        avcodec_parameters_from_context(stream->codecpar, pictureEncoders.back().get());
        stream->time_base = {1, kPictureTimeScale};
        // Only the last picture track is rotated; with several tracks the earlier ones stay
        // upright.
        if (t + 1 == spec.pictureTracks && spec.rotationDegrees != 0) {
            auto* matrix = reinterpret_cast<int32_t*>(
                av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
            av_display_rotation_set(matrix, spec.rotationDegrees);  // it takes clockwise degrees
        }
        pictureStreams.push_back(stream);
    }
    media::CodecContextPtr soundEncoder;
    AVStream* soundStream = nullptr;
    if (spec.sound != SoundKind::none) {
        soundEncoder = openSoundEncoder(spec, globalHeader);
        if (!soundEncoder) {
            return "the sound encoder did not open";
        }
        soundStream = avformat_new_stream(raw, nullptr);
        avcodec_parameters_from_context(soundStream->codecpar, soundEncoder.get());
        soundStream->time_base = {1, spec.sampleRate};
    }
    // The header describes the streams, so all of them must exist by now. If the file can't be
    // opened, the header isn't tried.
    if (!writer.check(avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE), "open") ||
        !writer.check(avformat_write_header(raw, nullptr), "header")) {
        return writer.failure;
    }

    for (int t = 0; t < spec.pictureTracks; ++t) {
        AVCodecContext* encoder = pictureEncoders[static_cast<size_t>(t)].get();
        for (size_t i = 0; i < spec.frameTimes.size(); ++i) {
            media::FramePtr frame = media::makeFrame();
            frame->format = AV_PIX_FMT_YUV420P;
            frame->width = spec.width;
            frame->height = spec.height;
            av_frame_get_buffer(frame.get(), 0);
            drawFrame(frame.get(), static_cast<int>(i), t);
            frame->pts = std::llround(spec.frameTimes[i] * kPictureTimeScale);
            double next = i + 1 < spec.frameTimes.size() ? spec.frameTimes[i + 1]
                                                         : spec.frameTimes[i] + kLastFrameSeconds;
            // Frame times must rise, or this becomes zero or negative. Times 0 and 0.1 give the
            // first picture 9000 ticks and the last one 3000. Both ends are rounded before
            // subtracting, so neighbouring pictures meet without a gap.
            writer.durations[frame->pts] = std::llround(next * kPictureTimeScale) - frame->pts;
            if (!writer.check(avcodec_send_frame(encoder, frame.get()), "encode") ||
                !writer.drain(encoder, pictureStreams[static_cast<size_t>(t)])) {
                return writer.failure;
            }
        }
        // A null frame tells the encoder that no more input comes. It then gives out the pictures
        // it still holds back, which would otherwise be missing from the end of the clip.
        avcodec_send_frame(encoder, nullptr);
        if (!writer.drain(encoder, pictureStreams[static_cast<size_t>(t)])) {
            return writer.failure;
        }
    }

    if (soundEncoder) {
        // Without a length of its own the sound lasts as long as the pictures; frameTimes must
        // then not be empty.
        double seconds =
            spec.soundSeconds > 0 ? spec.soundSeconds : spec.frameTimes.back() + kLastFrameSeconds;
        auto total = static_cast<int64_t>(std::llround(seconds * spec.sampleRate));
        // PCM sets no frame size, so 1024 is used. One second at 44100 Hz makes 43 full frames and
        // a last one of 68 samples.
        int frameSize = soundEncoder->frame_size > 0 ? soundEncoder->frame_size : 1024;
        for (int64_t start = 0; start < total; start += frameSize) {
            media::FramePtr frame = media::makeFrame();
            frame->format = soundEncoder->sample_fmt;
            frame->sample_rate = spec.sampleRate;
            av_channel_layout_copy(&frame->ch_layout, &soundEncoder->ch_layout);
            frame->nb_samples = static_cast<int>(std::min<int64_t>(frameSize, total - start));
            av_frame_get_buffer(frame.get(), 0);
            for (int i = 0; i < frame->nb_samples; ++i) {
                // Counted from the start of the clip, not of the frame, so the tone runs on
                // smoothly across frames.
                double t = static_cast<double>(start + i) / spec.sampleRate;
                for (int c = 0; c < spec.channels; ++c) {
                    double value = chirpAmplitude(t, seconds) * std::sin(chirpPhase(c, t, seconds));
                    if (spec.sound == SoundKind::pcm) {
                        reinterpret_cast<int16_t*>(frame->data[0])[i * spec.channels + c] =
                            static_cast<int16_t>(std::lround(value * 32767));
                    } else {
                        reinterpret_cast<float*>(frame->data[c])[i] = static_cast<float>(value);
                    }
                }
            }
            frame->pts = start;
            if (!writer.check(avcodec_send_frame(soundEncoder.get(), frame.get()), "encode") ||
                !writer.drain(soundEncoder.get(), soundStream)) {
                return writer.failure;
            }
        }
        avcodec_send_frame(soundEncoder.get(), nullptr);
        if (!writer.drain(soundEncoder.get(), soundStream)) {
            return writer.failure;
        }
    }
    // Comes after the encoders are emptied, because nothing can be written after the trailer. The
    // file itself is closed as the writer goes out of scope.
    writer.check(av_write_trailer(raw), "trailer");
    return writer.failure;
}

// Averages 25 pixels around each block's centre, away from edges blurred by coding. Blocks must be
// at least five pixels each way, or the samples reach into a neighbour.
FrameMark readFrameMark(const AVFrame* picture) {
    int blockWidth = picture->width / kColumns;
    int blockHeight = picture->height / kRows;
    uint32_t bits = 0;
    for (int bit = 0; bit < kColumns * kRows; ++bit) {
        int centreX = (bit % kColumns) * blockWidth + blockWidth / 2;
        int centreY = (bit / kColumns) * blockHeight + blockHeight / 2;
        int sum = 0;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                sum += picture->data[0][(centreY + dy) * picture->linesize[0] + centreX + dx];
            }
        }
        if (sum / 25 > 125) {
            bits |= uint32_t{1} << bit;
        }
    }
    int index = static_cast<int>(bits & 0xFFFF);
    int track = static_cast<int>((bits >> 16) & 0xFF);
    // Builds the mark again from what was read; a single wrong bit makes it differ, and a default
    // FrameMark is returned instead.
    if (frameBits(index, track) != bits) {
        return {};
    }
    return {index, track};
}

// A file that can't be opened gives an empty list, just like a stream without pictures.
std::vector<ShownFrame> readFrames(const std::string& path, int streamIndex) {
    std::vector<ShownFrame> frames;
    auto decoder = media::StreamDecoder::open(path, streamIndex);
    if (!decoder) {
        return frames;
    }
    while (auto decoded = decoder->next()) {
        frames.push_back({decoded->time.seconds(), readFrameMark(decoded->frame.get())});
    }
    return frames;
}

// Returns one list of samples per channel. If the file can't be opened there are no channels at
// all and the sample rate is left untouched; the pointer may be null.
std::vector<std::vector<float>> readSound(const std::string& path, int* sampleRate) {
    auto reader = media::AudioFileReader::open(path);
    if (!reader) {
        return {};
    }
    if (sampleRate) {
        *sampleRate = reader->processingFormat().sampleRate;
    }
    std::vector<std::vector<float>> sound(static_cast<size_t>(reader->processingFormat().channels));
    media::PlanarBuffer block;
    // A count of zero ends the loop. Only that many values are taken from each channel, since the
    // last block can be shorter than 4096.
    while (size_t frames = reader->read(block, 4096)) {
        for (size_t c = 0; c < sound.size(); ++c) {
            sound[c].insert(sound[c].end(), block[c].begin(),
                            block[c].begin() + static_cast<ptrdiff_t>(frames));
        }
    }
    return sound;
}

// In MP4 and QuickTime files the first box starts with four bytes of size and four of type, and
// the major brand follows at byte 8. A missing or shorter file leaves zero bytes in the result,
// which still has length four.
std::string fileBrand(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char header[12] = {};
    file.read(header, sizeof header);
    return std::string(header + 8, 4);
}

}  // namespace velora::testing
