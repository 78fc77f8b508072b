/*
 * Makes small H.264 and AAC test clips whose pictures tell which frame they are, and reads that
 * back from what a player shows. The writer opens its encoders and the MP4 file, then feeds
 * pictures and a tone in step, drains both encoders and finishes the file. A still clip codes the
 * frame index as a flat grey, a moving one as the place of a bright bar. The readers at the end
 * undo those two codings, so the luma formula and the pattern must change together with them.
 */
#include "TestClips.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "media/FfmpegHandles.h"
#include "media/Transform.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

namespace {

constexpr int kMarkerSide = 16;
constexpr int kSampleRate = 44100;

// Luma of frame i: steps of 5 stay apart after compression and the RGB conversion.
constexpr int kLumaStep = 5;
// Frame 0 has luma 20 and frame 39 has 215, below the marker's 235. From index 44 on the value
// would pass 235, the top of limited range, and the greys would no longer tell frames apart.
int lumaOfFrame(int index) {
    return 20 + kLumaStep * index;
}

// The still ground under a moving bar: horizontal stripes (the same across every row, so the
// bar stands out against one grey in each row), texture for the motion to hold on to.
int stripeLuma(int row) {
    // Stays between 40 and 140, so a bar at 235 is the brightest thing in each row.
    return static_cast<int>(std::lround(90 + 50 * std::sin(0.4 * row)));
}

// FFmpeg reports failure as a negative number; zero and positive results pass. The step's name
// leads the exception's text.
void check(int result, const char* what) {
    if (result < 0) {
        throw std::runtime_error(std::string(what) + ": " + media::ffmpegErrorText(result));
    }
}

// The file must be closed before its context is freed, since the context holds the handle. The
// handle is null when construction failed before the file was opened.
struct OutputCloser {
    void operator()(AVFormatContext* context) const {
        if (context->pb) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};

class ClipWriter {
  public:
    ClipWriter(const std::string& path, const ClipSpec& spec) : spec_(spec) {
        AVFormatContext* raw = nullptr;
        check(avformat_alloc_output_context2(&raw, nullptr, "mp4", path.c_str()), "output");
        output_.reset(raw);
        openVideo();
        if (spec.withSound) {
            openSound();
        }
        // The streams must all be added by now, because the header describes them.
        check(avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE), "open");
        check(avformat_write_header(output_.get(), nullptr), "header");
    }

    // Writes the whole clip; call it once, as it ends by draining the encoders. At 30 fps each
    // picture makes 1470 samples due, so with AAC blocks of 1024 the first picture is followed by
    // two blocks and the second by one.
    void write() {
        int64_t soundSamples =
            static_cast<int64_t>(spec_.frameCount) * kSampleRate / spec_.framesPerSecond;
        int64_t samplesWritten = 0;
        for (int i = 0; i < spec_.frameCount; ++i) {
            writePicture(i);
            // Keep the sound level with the pictures so the file interleaves.
            int64_t soundDue = static_cast<int64_t>(i + 1) * kSampleRate / spec_.framesPerSecond;
            while (audio_ && samplesWritten < std::min(soundDue, soundSamples)) {
                samplesWritten += writeSound(samplesWritten, soundSamples);
            }
        }
        // The encoders still hold delayed pictures and sound, which must reach the file before the
        // trailer closes it.
        flush(video_.get(), videoStream_);
        if (audio_) {
            flush(audio_.get(), audioStream_);
        }
        check(av_write_trailer(output_.get()), "trailer");
    }

  private:
    void openVideo() {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec) {
            throw std::runtime_error("libx264 is missing");
        }
        videoStream_ = avformat_new_stream(output_.get(), nullptr);
        video_.reset(avcodec_alloc_context3(codec));
        video_->width = spec_.width;
        video_->height = spec_.height;
        video_->pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick is one picture, so a frame's index serves as its timestamp.
        video_->time_base = {1, spec_.framesPerSecond};
        video_->framerate = {spec_.framesPerSecond, 1};
        video_->gop_size = spec_.keyFrameInterval;
        video_->max_b_frames = 2;
        video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(video_->priv_data, "preset", "veryfast", 0);
        av_opt_set(video_->priv_data, "crf", "10", 0);
        // Without scene cuts x264 adds no key frames of its own, which keeps them at the interval
        // the tests count on.
        av_opt_set(video_->priv_data, "x264-params", "scenecut=0", 0);
        check(avcodec_open2(video_.get(), codec, nullptr), "x264");
        check(avcodec_parameters_from_context(videoStream_->codecpar, video_.get()), "params");
        videoStream_->time_base = video_->time_base;
        // The pictures are coded unturned; the rotation exists only as a display matrix that the
        // player has to apply.
        if (spec_.rotationDegrees % 360 != 0) {
            auto* matrix = reinterpret_cast<int32_t*>(av_stream_new_side_data(
                videoStream_, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
            media::Transform::rotation(spec_.rotationDegrees, {static_cast<double>(spec_.width),
                                                               static_cast<double>(spec_.height)})
                .toDisplayMatrix(matrix);
        }
    }

    void openSound() {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        audioStream_ = avformat_new_stream(output_.get(), nullptr);
        audio_.reset(avcodec_alloc_context3(codec));
        audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio_->sample_rate = kSampleRate;
        av_channel_layout_default(&audio_->ch_layout, 2);
        audio_->bit_rate = 128000;
        audio_->time_base = {1, kSampleRate};
        audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(audio_.get(), codec, nullptr), "aac");
        check(avcodec_parameters_from_context(audioStream_->codecpar, audio_.get()), "params");
        audioStream_->time_base = audio_->time_base;
    }

    void writePicture(int index) {
        media::FramePtr frame = media::makeFrame();
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = spec_.width;
        frame->height = spec_.height;
        check(av_frame_get_buffer(frame.get(), 0), "frame");
        for (int y = 0; y < spec_.height; ++y) {
            for (int x = 0; x < spec_.width; ++x) {
                // The marker wins over the bar and shows which coded corner is the top left. It
                // stays clear of the centre, where the frame's grey is read.
                const bool marker = x < kMarkerSide && y < kMarkerSide;
                const bool bar = spec_.barStep > 0 && x >= spec_.barStep * index &&
                                 x < spec_.barStep * index + kBarWidth;
                frame->data[0][y * frame->linesize[0] + x] =
                    static_cast<uint8_t>(marker || bar       ? 235
                                         : spec_.barStep > 0 ? stripeLuma(y)
                                                             : lumaOfFrame(index));
            }
        }
        // Neutral chroma leaves pure grey. The planes are half as wide and high, so the clip's
        // sides should be even.
        for (int plane = 1; plane < 3; ++plane) {
            for (int y = 0; y < spec_.height / 2; ++y) {
                std::fill_n(frame->data[plane] + y * frame->linesize[plane], spec_.width / 2,
                            uint8_t{128});
            }
        }
        frame->pts = index;
        encode(video_.get(), videoStream_, frame.get());
    }

    int64_t writeSound(int64_t firstSample, int64_t totalSamples) {
        media::FramePtr frame = media::makeFrame();
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = kSampleRate;
        av_channel_layout_default(&frame->ch_layout, 2);
        // The last block may be short: one second is 43 blocks of 1024 and a rest of 68. The
        // caller keeps firstSample below the total, so a block is never empty.
        frame->nb_samples =
            static_cast<int>(std::min<int64_t>(audio_->frame_size, totalSamples - firstSample));
        check(av_frame_get_buffer(frame.get(), 0), "sound frame");
        for (int channel = 0; channel < 2; ++channel) {
            auto* samples = reinterpret_cast<float*>(frame->data[channel]);
            for (int i = 0; i < frame->nb_samples; ++i) {
                // Time counts from the clip's start, so the tone runs on without a jump between
                // blocks.
                double t = static_cast<double>(firstSample + i) / kSampleRate;
                samples[i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 440.0 * t));
            }
        }
        frame->pts = firstSample;
        encode(audio_.get(), audioStream_, frame.get());
        return frame->nb_samples;
    }

    // One frame in may give no packet or several out, as the encoder looks ahead. A null frame
    // starts the draining, after which the encoder takes no more frames.
    void encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
        check(avcodec_send_frame(codec, frame), "encode");
        media::PacketPtr packet = media::makePacket();
        while (avcodec_receive_packet(codec, packet.get()) == 0) {
            if (codec == video_.get()) {
                packet->duration = 1;  // one frame: the track's duration counts the last one
            }
            // The muxer may have picked another time base when it wrote the header, so the
            // duration set above has to be in codec ticks and be rescaled too.
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            check(av_interleaved_write_frame(output_.get(), packet.get()), "write");
        }
    }

    void flush(AVCodecContext* codec, AVStream* stream) { encode(codec, stream, nullptr); }

    ClipSpec spec_;
    // Owns both streams, so the raw stream pointers below must not outlive it or be freed.
    std::unique_ptr<AVFormatContext, OutputCloser> output_;
    media::CodecContextPtr video_;
    media::CodecContextPtr audio_;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
};

}  // namespace

// The file is closed only when the writer goes out of scope, so it is ready to read once this
// returns. Failures come out as std::runtime_error.
void writeClip(const std::string& path, const ClipSpec& spec) {
    av_log_set_level(AV_LOG_ERROR);
    ClipWriter writer(path, spec);
    writer.write();
}

// Only names a path and adds the extension; the same name gives the same path throughout the run.
std::string clipPath(const std::string& name) {
    // One folder per test process (ctest runs several at once), removed when it ends.
    static const QTemporaryDir folder = [] {
        const char* root = std::getenv("VELORA_TEST_TMP");
        QString base = root ? QString::fromLocal8Bit(root) : QDir::tempPath();
        // QTemporaryDir does not create missing parent folders.
        QDir().mkpath(base);
        return QTemporaryDir(base + "/player-XXXXXX");
    }();
    return folder.filePath(QString::fromStdString(name + ".mp4")).toStdString();
}

// Frame 10 has luma 70, which shows as grey 63.
int shownGreyOfFrame(int index) {
    // Limited-range luma as a player shows it.
    return static_cast<int>(std::lround((lumaOfFrame(index) - 16) * 255.0 / 219.0));
}

// Reads the centre because it stays put however the clip is turned. Grey 63 gives luma 70.1 and so
// index 10. Grey 200 rounds to index 34, whose own grey is 203; that is over the limit of about
// 2.9, so the answer is -1.
int frameIndexShown(const QImage& picture) {
    if (picture.isNull()) {
        return -1;
    }
    QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    double grey = (centre.red() + centre.green() + centre.blue()) / 3.0;
    double luma = grey * 219.0 / 255.0 + 16.0;
    int index = static_cast<int>(std::lround((luma - 20.0) / kLumaStep));
    // The nearest frame's grey, within half a step (scaled pictures come out up to two levels
    // dark); anything further is not a frame of the clip.
    return std::abs(shownGreyOfFrame(index) - grey) < kLumaStep * 255.0 / 219.0 / 2 ? index : -1;
}

// Takes the mean column weighted by brightness, so a bar with soft edges or between two pixels
// still gets a fractional place. The middle row lies below the marker, and its stripe is one even
// grey.
double barCentreShown(const QImage& picture) {
    if (picture.isNull()) {
        return -1;
    }
    const int row = picture.height() / 2;
    std::vector<int> greys;
    for (int x = 0; x < picture.width(); ++x) {
        const QColor colour = picture.pixelColor(x, row);
        greys.push_back((colour.red() + colour.green() + colour.blue()) / 3);
    }
    // The grey around the bar: the darkest of the row (the frames' greys stay far below white).
    const int background = *std::min_element(greys.begin(), greys.end());
    double weight = 0;
    double weighted = 0;
    for (int x = 0; x < picture.width(); ++x) {
        const int above = greys[static_cast<size_t>(x)] - background;
        // Small differences are compression noise; counted across the whole row they would pull
        // the centre towards the middle.
        if (above > 24) {
            weight += above;
            // Half a column is added to use pixel centres: columns 48 to 55, equally bright, give
            // 52.
            weighted += above * (x + 0.5);
        }
    }
    return weight > 0 ? weighted / weight : -1;
}
