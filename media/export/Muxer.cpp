/*
 * Wraps one libavformat output context, from opening the file to closing it. The calls go in
 * order: create, addStream for each track, writeHeader, write for each packet, then finish.
 * libavformat and I/O errors after the context exists pass through fail, which turns them into a
 * MediaError; the context and its open file belong to the object until finish or the destructor
 * releases them.
 */
#include "media/export/Muxer.h"

#include <cerrno>

#include "media/export/OutputFile.h"

extern "C" {
#include <libavutil/display.h>
}

namespace media {
namespace {

const char* muxerName(FileType type) {
    switch (type) {
        case FileType::mpeg4:
            return "mp4";
        case FileType::quickTimeMovie:
            return "mov";
        case FileType::appleM4A:
            return "ipod";  // libavformat's M4A muxer
    }
    // Reached by a value that no case above handles.
    return "mp4";
}

}  // namespace

std::unique_ptr<Muxer> Muxer::create(const std::string& path, FileType type, MediaError* error) {
    std::unique_ptr<Muxer> muxer(new Muxer());
    muxer->path_ = path;
    // On failure the context stays null, which the destructor checks for when the half-built muxer
    // is dropped.
    if (avformat_alloc_output_context2(&muxer->format_, nullptr, muxerName(type), path.c_str()) <
        0) {
        if (error) {
            *error = {MediaErrorCode::unsupported, "The output format is not available."};
        }
        return nullptr;
    }
    int result = avio_open(&muxer->format_->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        muxer->fail(result, error);
        return nullptr;
    }
    return muxer;
}

// Writes no trailer: a muxer dropped before finish leaves an incomplete file. After finish, pb is
// already null, so the file is not closed twice.
Muxer::~Muxer() {
    if (format_) {
        if (format_->pb) {
            avio_closep(&format_->pb);
        }
        avformat_free_context(format_);
    }
}

bool Muxer::needsGlobalHeader() const {
    return format_->oformat->flags & AVFMT_GLOBALHEADER;
}

AVStream* Muxer::addStream(const AVCodecContext* encoder) {
    AVStream* stream = avformat_new_stream(format_, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder) < 0) {
        return nullptr;
    }
    // Only a hint: writing the header may replace it, so write() reads the stream's base afresh
    // for each packet.
    stream->time_base = encoder->time_base;
    if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        stream->avg_frame_rate = encoder->framerate;
    }
    return stream;
}

AVStream* Muxer::addStream(const AVCodecParameters* parameters, AVRational timeBase) {
    AVStream* stream = avformat_new_stream(format_, nullptr);
    if (!stream || avcodec_parameters_copy(stream->codecpar, parameters) < 0) {
        return nullptr;
    }
    stream->codecpar->codec_tag = 0;  // let the muxer pick the tag its container uses
    stream->time_base = timeBase;
    return stream;
}

void Muxer::setPreferredTransform(AVStream* stream, const Transform& transform) {
    if (transform.isIdentity()) {
        return;
    }
    auto* matrix = reinterpret_cast<int32_t*>(
        av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
    if (matrix) {
        transform.toDisplayMatrix(matrix);
    }
}

// Returns false in every case, so that callers can return its result directly. AVUNERROR restores
// the positive errno that writeError expects: AVERROR(ENOSPC), -28 on Linux, becomes 28 again.
bool Muxer::fail(int result, MediaError* error) {
    if (error) {
        if (result == AVERROR(ENOSPC) || result == AVERROR(EDQUOT) || result == AVERROR(EACCES) ||
            result == AVERROR(EROFS) || result == AVERROR(EPERM)) {
            *error = writeError(AVUNERROR(result), path_);
        } else {
            *error = {MediaErrorCode::writeFailed,
                      "The movie could not be written: " + ffmpegErrorText(result) + "."};
        }
    }
    return false;
}

bool Muxer::writeHeader(bool optimizeForNetwork, MediaError* error, int64_t reservedIndexBytes) {
    AVDictionary* options = nullptr;
    if (optimizeForNetwork && reservedIndexBytes > 0) {
        av_dict_set_int(&options, "moov_size", reservedIndexBytes, 0);
    } else if (optimizeForNetwork) {
        av_dict_set(&options, "movflags", "+faststart", 0);
    }
    int result = avformat_write_header(format_, &options);
    // The header call leaves the options it did not recognise in the dictionary, so it is freed on
    // success and failure alike.
    av_dict_free(&options);
    if (result < 0) {
        return fail(result, error);
    }
    headerWritten_ = true;
    return true;
}

bool Muxer::write(AVPacket* packet, AVRational from, MediaError* error) {
    AVStream* stream = format_->streams[packet->stream_index];
    // For example, a pts of 3 in 1/30 becomes 1536 in 1/15360.
    av_packet_rescale_ts(packet, from, stream->time_base);
    int result = av_interleaved_write_frame(format_, packet);
    if (result < 0) {
        return fail(result, error);
    }
    // Output is buffered, so a failed disk write may show up only here, after the call itself has
    // succeeded.
    if (format_->pb->error < 0) {
        return fail(format_->pb->error, error);
    }
    return true;
}

bool Muxer::finish(MediaError* error) {
    if (finished_ || !headerWritten_) {
        return false;
    }
    // Set before the trailer is written, so that a failed attempt is not repeated.
    finished_ = true;
    int result = av_write_trailer(format_);
    if (result < 0) {
        return fail(result, error);
    }
    avio_flush(format_->pb);
    // Read before closing, which frees the I/O context and nulls the pointer.
    int ioError = format_->pb->error;
    result = avio_closep(&format_->pb);
    if (ioError < 0) {
        return fail(ioError, error);
    }
    if (result < 0) {
        return fail(result, error);
    }
    return true;
}

}  // namespace media
