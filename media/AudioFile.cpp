/*
 * Moves sound between files and caller-sized blocks through one pending block on each side. The
 * reader refills its block with a decoded frame converted to planar float and copies from it until
 * the request is met. The writer fills its block to the encoder's frame size, encodes it and
 * passes the packets to the muxer. Its file reaches its final path only through finish(), which
 * has to be the last call.
 */
#include "media/AudioFile.h"

#include <algorithm>
#include <cstring>

#include "media/Asset.h"
#include "media/export/AudioEncoder.h"
#include "media/export/Muxer.h"
#include "media/export/MuxerSink.h"
#include "media/export/OutputFile.h"

namespace media {

// Errors from Asset::open() and the decoder pass through to the caller unchanged. Of several sound
// tracks, the first in file order is taken.
std::unique_ptr<AudioFileReader> AudioFileReader::open(const std::string& path, MediaError* error) {
    std::shared_ptr<const Asset> asset = Asset::open(path, error);
    if (!asset) {
        return nullptr;
    }
    std::vector<AssetTrack> sounds = asset->tracksWithMediaType(MediaType::audio);
    if (sounds.empty()) {
        if (error) {
            *error = {MediaErrorCode::noSuchTrack, "The file \"" + path + "\" has no sound."};
        }
        return nullptr;
    }
    std::unique_ptr<AudioFileReader> reader(new AudioFileReader());
    reader->decoder_ = StreamDecoder::open(path, sounds.front().streamIndex, error);
    if (!reader->decoder_) {
        return nullptr;
    }
    const AssetTrack& sound = sounds.front();
    reader->format_ = {sound.sampleRate, sound.channelCount};
    // Turns the track's length into frames: 2.5 s at 48000 Hz allows 120000. A length of zero
    // leaves the limit unset, and reading then goes on until the decoder ends.
    if (sound.timeRange.duration.value > 0) {
        reader->framesLeft_ = sound.timeRange.duration.convertScale(sound.sampleRate).value;
    }
    reader->pending_ = makePlanarBuffer(reader->format_, 0);
    return reader;
}

AudioFileReader::~AudioFileReader() {
    // The layout copied in decodeMore() may own memory; releasing one that was never filled does
    // no harm.
    av_channel_layout_uninit(&converterInput_);
}

// Overwrites `pending_`, so read() calls it only once everything there has been handed out. At the
// plain end of the stream `error_` takes the decoder's empty error.
bool AudioFileReader::decodeMore() {
    std::optional<DecodedFrame> decoded = decoder_->next();
    if (!decoded) {
        error_ = decoder_->error();
        return false;
    }
    AVFrame* frame = decoded->frame.get();
    bool sameInput = converter_ && frame->format == converterInputFormat_ &&
                     frame->sample_rate == converterInputRate_ &&
                     av_channel_layout_compare(&frame->ch_layout, &converterInput_) == 0;
    if (!sameInput) {
        // Made at the first frame and again only if the stream changes its layout mid-way.
        AVChannelLayout output{};
        // The output side is fixed by `format_`, so a stream that changes its rate or channels
        // mid-way still reaches the caller in the format announced at opening.
        av_channel_layout_default(&output, format_.channels);
        SwrContext* raw = nullptr;
        int result = swr_alloc_set_opts2(
            &raw, &output, AV_SAMPLE_FMT_FLTP, format_.sampleRate, &frame->ch_layout,
            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&output);
        // Handed over before the check, so that a context which fails to initialise is still
        // freed. When allocation fails, the check stops before swr_init().
        converter_.reset(raw);
        if (result < 0 || swr_init(raw) < 0) {
            error_ = MediaError{MediaErrorCode::decodeFailed, "The sound could not be converted."};
            return false;
        }
        av_channel_layout_uninit(&converterInput_);
        av_channel_layout_copy(&converterInput_, &frame->ch_layout);
        converterInputFormat_ = frame->format;
        converterInputRate_ = frame->sample_rate;
    }
    // An upper bound that includes samples the converter still holds. The channels are sized to
    // it, and only the count swr_convert() returns is valid afterwards.
    int capacity = swr_get_out_samples(converter_.get(), frame->nb_samples);
    if (capacity < 0) {
        error_ = MediaError{MediaErrorCode::decodeFailed, "The sound could not be converted."};
        return false;
    }
    std::vector<uint8_t*> planes;
    for (std::vector<float>& channel : pending_) {
        channel.resize(static_cast<size_t>(capacity));
        planes.push_back(reinterpret_cast<uint8_t*>(channel.data()));
    }
    int converted =
        swr_convert(converter_.get(), planes.data(), capacity,
                    const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (converted < 0) {
        error_ = MediaError{MediaErrorCode::decodeFailed, "The sound could not be converted."};
        return false;
    }
    // May be 0 while the converter holds samples back; read() then simply decodes another frame.
    pendingFrames_ = static_cast<size_t>(converted);
    pendingOffset_ = 0;
    return true;
}

// With 500 frames left in the track, a request for 1024 is cut to 500, which drops the padding
// behind the last sample.
size_t AudioFileReader::read(PlanarBuffer& into, size_t maxFrames) {
    if (framesLeft_) {
        maxFrames = std::min(maxFrames, static_cast<size_t>(std::max<int64_t>(0, *framesLeft_)));
    }
    into.resize(static_cast<size_t>(format_.channels));
    for (std::vector<float>& channel : into) {
        // Channels only grow, so a reused buffer can be longer than what was read; the returned
        // count says how much is new.
        if (channel.size() < maxFrames) {
            channel.resize(maxFrames);
        }
    }
    size_t filled = 0;
    while (filled < maxFrames) {
        if (pendingOffset_ == pendingFrames_ && !decodeMore()) {
            break;
        }
        size_t count = std::min(maxFrames - filled, pendingFrames_ - pendingOffset_);
        for (size_t c = 0; c < into.size(); ++c) {
            std::memcpy(into[c].data() + filled, pending_[c].data() + pendingOffset_,
                        count * sizeof(float));
        }
        filled += count;
        pendingOffset_ += count;
    }
    if (framesLeft_) {
        *framesLeft_ -= static_cast<int64_t>(filled);
    }
    // Zero means the end or a failure, and error() tells which. Frames copied earlier in a call
    // that fails are not reported.
    return error_ ? 0 : filled;
}

// The steps depend on each other: the muxer writes to the output's temporary path, the encoder
// must know whether the muxer wants global headers, the stream is described by the encoder, and
// the header needs the stream.
std::unique_ptr<AudioFileWriter> AudioFileWriter::create(const std::string& path,
                                                         const AudioFormat& format,
                                                         MediaError* error) {
    // A rate counts as one AAC has only if aacSampleRateFor() gives it back unchanged.
    if (format.channels <= 0 || format.sampleRate <= 0 ||
        aacSampleRateFor(format.sampleRate) != format.sampleRate) {
        if (error) {
            *error = {MediaErrorCode::unsupported,
                      "AAC cannot carry sound at " + std::to_string(format.sampleRate) + " Hz."};
        }
        return nullptr;
    }
    std::unique_ptr<AudioFileWriter> writer(new AudioFileWriter());
    writer->output_ = std::make_unique<OutputFile>(path);
    if (writer->output_->error()) {
        if (error) {
            *error = *writer->output_->error();
        }
        return nullptr;
    }
    writer->muxer_ = Muxer::create(writer->output_->temporaryPath(), FileType::appleM4A, error);
    if (!writer->muxer_) {
        return nullptr;
    }
    writer->encoder_ = AudioEncoder::create(format, writer->muxer_->needsGlobalHeader(), error);
    if (!writer->encoder_) {
        return nullptr;
    }
    AVStream* stream = writer->muxer_->addStream(writer->encoder_->context());
    if (!stream) {
        if (error) {
            *error = {MediaErrorCode::writeFailed, "The sound file could not be written."};
        }
        return nullptr;
    }
    writer->streamIndex_ = stream->index;
    if (!writer->muxer_->writeHeader(false, error)) {
        return nullptr;
    }
    // Holds exactly one encoder frame; its channel count is also what write() checks its input
    // against.
    writer->pending_ = makePlanarBuffer(format, writer->encoder_->frameSize());
    return writer;
}

// Defined here because the header only forward-declares the types its unique_ptr members must
// delete.
AudioFileWriter::~AudioFileWriter() = default;

bool AudioFileWriter::encodePending(MediaError* error) {
    bool encoded =
        encoder_->encode(pending_, pendingFrames_, muxerSink(*muxer_, streamIndex_, error), error);
    // Reset even after a failure, so that the block is not encoded twice and write() finds room
    // again.
    pendingFrames_ = 0;
    return encoded;
}

bool AudioFileWriter::write(const PlanarBuffer& samples, size_t frames, MediaError* error) {
    if (finished_ || samples.size() != pending_.size()) {
        if (error) {
            *error = {MediaErrorCode::invalidArgument, "The sound does not fit this file."};
        }
        return false;
    }
    size_t frameSize = encoder_->frameSize();
    size_t done = 0;
    while (done < frames) {
        // Never 0, since a full block is encoded and emptied at once. With a frame size of 1024
        // and 1000 pending, 100 new frames split into 24, which complete the block, and 76, which
        // wait for the next call.
        size_t count = std::min(frames - done, frameSize - pendingFrames_);
        for (size_t c = 0; c < samples.size(); ++c) {
            std::memcpy(pending_[c].data() + pendingFrames_, samples[c].data() + done,
                        count * sizeof(float));
        }
        pendingFrames_ += count;
        done += count;
        if (pendingFrames_ == frameSize && !encodePending(error)) {
            return false;
        }
    }
    return true;
}

bool AudioFileWriter::finish(MediaError* error) {
    if (finished_) {
        return false;
    }
    // Set before any work, so that write() and a second finish() are refused even if this one
    // fails.
    finished_ = true;
    if (pendingFrames_ > 0 && !encodePending(error)) {
        return false;
    }
    // The order matters: the encoder's delayed packets go out first, then the muxer completes the
    // file, then it is moved into place. A failure at one step skips the rest, so an incomplete
    // file is not committed.
    return encoder_->flush(muxerSink(*muxer_, streamIndex_, error), error) &&
           muxer_->finish(error) && output_->commit(error);
}

}  // namespace media
