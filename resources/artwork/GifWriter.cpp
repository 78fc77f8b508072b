/*
 * Encodes indexed images into a GIF that repeats without end. writeGif hands the work to encode,
 * which opens the muxer, the encoder and the output file, writes the header, then sends one frame
 * at a time and drains the finished packets into the muxer. A null frame flushes the encoder
 * before the trailer is written. Negative FFmpeg codes become exceptions through check, so the
 * owning handles clean up before writeGif deletes the file and rethrows.
 */
#include "GifWriter.h"

#include <QFile>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "media/FfmpegHandles.h"

namespace velora::artwork {
namespace {

struct OutputCloser {
    void operator()(AVFormatContext* context) const {
        // pb is still null when encode fails before avio_open, and it has to be closed while the
        // context that holds it exists.
        if (context->pb) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};

void check(int code, const std::string& what) {
    // Zero and positive codes are successes; avformat_write_header, for one, may return 1.
    if (code < 0) {
        throw std::runtime_error(what + ": " + media::ffmpegErrorText(code));
    }
}

void encode(const std::string& path, const QVector<QImage>& frames, int centiseconds) {
    if (frames.isEmpty()) {
        throw std::runtime_error("no frames");
    }
    const QSize size = frames.front().size();
    AVFormatContext* raw = nullptr;
    check(avformat_alloc_output_context2(&raw, nullptr, "gif", path.c_str()), "gif muxer");
    std::unique_ptr<AVFormatContext, OutputCloser> output(raw);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_GIF);
    if (!codec) {
        throw std::runtime_error("this FFmpeg has no GIF encoder");
    }
    media::CodecContextPtr encoder(avcodec_alloc_context3(codec));
    encoder->width = size.width();
    encoder->height = size.height();
    encoder->pix_fmt = AV_PIX_FMT_PAL8;
    encoder->time_base = {1, 100};
    check(avcodec_open2(encoder.get(), codec, nullptr), "gif encoder");
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (!stream) {
        throw std::runtime_error("cannot add a stream");
    }
    check(avcodec_parameters_from_context(stream->codecpar, encoder.get()), "stream parameters");
    stream->time_base = encoder->time_base;
    check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), "open " + path);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "loop", "0", 0);  // for ever
    const int headerCode = avformat_write_header(output.get(), &options);
    // Freed before the code is checked, since check may throw past it.
    av_dict_free(&options);
    check(headerCode, "gif header");

    media::PacketPtr packet = media::makePacket();
    auto drain = [&] {
        while (true) {
            const int code = avcodec_receive_packet(encoder.get(), packet.get());
            // EAGAIN means the encoder wants another frame; EOF comes only after the flush.
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) {
                return;
            }
            check(code, "encode");
            packet->duration = centiseconds;
            // The muxer may have changed the stream's time base in the header, so times are
            // converted here. The duration is set first because this call rescales it too.
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            check(av_interleaved_write_frame(output.get(), packet.get()), "write");
        }
    };
    for (int i = 0; i < frames.size(); ++i) {
        const QImage& image = frames[i];
        if (image.format() != QImage::Format_Indexed8 || image.size() != size) {
            throw std::runtime_error("frames must be indexed and of one size");
        }
        media::FramePtr frame = media::makeFrame();
        frame->format = AV_PIX_FMT_PAL8;
        frame->width = size.width();
        frame->height = size.height();
        check(av_frame_get_buffer(frame.get(), 0), "frame");
        for (int y = 0; y < size.height(); ++y) {
            // Copied row by row because the two buffers may pad their lines differently.
            std::copy_n(image.constScanLine(y), size.width(),
                        frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0]);
        }
        auto* palette = reinterpret_cast<uint32_t*>(frame->data[1]);
        // Entries beyond the image's colour table stay 0, which is fully transparent.
        std::fill_n(palette, 256, 0u);
        const QVector<QRgb> colours = image.colorTable();
        std::copy_n(colours.begin(), std::min<qsizetype>(colours.size(), 256), palette);
        frame->pts = static_cast<int64_t>(i) * centiseconds;
        check(avcodec_send_frame(encoder.get(), frame.get()), "encode");
        drain();
    }
    check(avcodec_send_frame(encoder.get(), nullptr), "flush");
    drain();
    check(av_write_trailer(output.get()), "gif trailer");
}

}  // namespace

void writeGif(const QString& path, const QVector<QImage>& frames, int centiseconds) {
    try {
        encode(path.toStdString(), frames, centiseconds);
    } catch (...) {
        // Unwinding has already closed the file by now.
        QFile::remove(path);
        throw;
    }
}

}  // namespace velora::artwork
