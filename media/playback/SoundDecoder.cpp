/*
 * Turns each decoded frame into at most one interleaved chunk. The frame is resampled to the
 * output's rate, channels and sample type, loses the samples before the seek target, and is pushed
 * to the worker under the request's generation. A failure is stored under the mutex and reported
 * as the end of the stream, so error() is what tells the two apart.
 */
#include "media/playback/SoundDecoder.h"

#include <algorithm>

extern "C" {
#include <libavutil/opt.h>
}

namespace media {

std::unique_ptr<SoundDecoder> SoundDecoder::open(const std::string& path, const AssetTrack& track,
                                                 const SoundFormat& format, MediaError* error) {
    if (format.sampleRate <= 0 || format.channels <= 0) {
        if (error) {
            *error = {MediaErrorCode::invalidArgument, "The sound output format is not valid."};
        }
        return nullptr;
    }
    std::unique_ptr<StreamDecoder> decoder = StreamDecoder::open(path, track.streamIndex, error);
    if (!decoder) {
        return nullptr;
    }
    std::unique_ptr<SoundDecoder> sound(new SoundDecoder(std::move(decoder), format));
    return sound;
}

SoundDecoder::SoundDecoder(std::unique_ptr<StreamDecoder> decoder, const SoundFormat& format)
    : SoundSource(worker_, format), decoder_(std::move(decoder)) {}

std::optional<MediaError> SoundDecoder::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void SoundDecoder::position(const SeekRequest& request) {
    decoder_->seek(request.target);
    resampler_.reset();  // nothing of the old position may leak into the new one
}

// Keeps the resampler while the input's rate, sample format and channel layout stay the same, and
// builds a new one otherwise. After position() there is none, so the next frame builds it.
bool SoundDecoder::configureResampler(const AVFrame& frame) {
    if (resampler_ && frame.sample_rate == inputRate_ && frame.format == inputFormat_ &&
        av_channel_layout_compare(&frame.ch_layout, &input_.layout) == 0) {
        return true;
    }
    av_channel_layout_uninit(&input_.layout);
    if (av_channel_layout_copy(&input_.layout, &frame.ch_layout) < 0) {
        return false;
    }
    inputRate_ = frame.sample_rate;
    inputFormat_ = frame.format;
    AVChannelLayout outputLayout{};
    av_channel_layout_default(&outputLayout, format_.channels);
    SwrContext* raw = nullptr;
    AVSampleFormat outputFormat =
        format_.sampleType == SampleType::float32 ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
    int result =
        swr_alloc_set_opts2(&raw, &outputLayout, outputFormat, format_.sampleRate, &input_.layout,
                            static_cast<AVSampleFormat>(inputFormat_), inputRate_, 0, nullptr);
    av_channel_layout_uninit(&outputLayout);
    // The handle takes the context before either result is checked, so it is freed even when
    // swr_init fails.
    resampler_.reset(raw);
    return result >= 0 && swr_init(raw) >= 0;
}

DecodeStep SoundDecoder::decodeNext(const SeekRequest& request) {
    std::optional<DecodedFrame> decoded = decoder_->next();
    if (!decoded) {
        if (decoder_->error()) {
            // decoder_ belongs to the decoder thread; the copy under the lock is what other
            // threads read through error().
            std::lock_guard lock(mutex_);
            error_ = decoder_->error();
        }
        return DecodeStep::endOfStream;
    }
    const AVFrame& frame = *decoded->frame;
    if (!configureResampler(frame)) {
        std::lock_guard lock(mutex_);
        error_ = MediaError{MediaErrorCode::decodeFailed, "The sound could not be converted."};
        return DecodeStep::endOfStream;
    }
    // An upper bound that also counts samples the resampler still holds from earlier frames; the
    // chunk is cut to the real count after converting.
    int capacity = swr_get_out_samples(resampler_.get(), frame.nb_samples);
    SoundChunk chunk;
    chunk.bytes.resize(static_cast<size_t>(std::max(0, capacity)) * format_.bytesPerFrame());
    uint8_t* output = chunk.bytes.data();
    int converted = swr_convert(resampler_.get(), &output, capacity,
                                const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    // Zero means the resampler kept the input for later, so there is nothing to queue yet.
    if (converted <= 0) {
        return DecodeStep::more;
    }
    chunk.bytes.resize(static_cast<size_t>(converted) * format_.bytesPerFrame());
    chunk.start = decoded->time;
    chunk.generation = request.generation;
    if (chunk.start < request.target) {
        // The seek went back to a frame before the target: drop the samples before it.
        double skipSeconds = (request.target - chunk.start).seconds();
        // Rounded to the nearest frame: a chunk starting 0.010 s before the target at 48000 Hz
        // skips 480 frames, which is 3840 bytes in stereo float32.
        auto skipFrames = static_cast<int64_t>(skipSeconds * format_.sampleRate + 0.5);
        // The whole chunk lies before the target, so decoding goes on without queueing it.
        if (skipFrames >= converted) {
            return DecodeStep::more;
        }
        chunk.bytes.erase(chunk.bytes.begin(),
                          chunk.bytes.begin() + skipFrames * format_.bytesPerFrame());
        chunk.start = request.target;
    }
    return worker_.push(std::move(chunk), request.generation) ? DecodeStep::more
                                                              : DecodeStep::superseded;
}

}  // namespace media
