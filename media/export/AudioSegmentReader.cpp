/*
 * Turns a segment's source range into a fixed number of output samples, computed once from the
 * range's duration. read() pulls decoded frames through decodeMore(), which resamples them, cuts
 * them to the range and queues them in `pending_`. Counters in output samples tie the two
 * together: `position_` for what has been resampled, `delivered_` for what has been handed out.
 * Whatever the source fails to supply is made up with silence, so the promised length holds even
 * after an error.
 */
#include "media/export/AudioSegmentReader.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/opt.h>
}

namespace media {

AudioSegmentReader::AudioSegmentReader(const CompositionSegment& segment, const AudioFormat& format)
    : format_(format), source_(segment.source), pending_(makePlanarBuffer(format, 0)) {
    totalFrames_ = std::llround(segment.source.duration.seconds() * format.sampleRate);
    MediaError openError;
    decoder_ =
        StreamDecoder::open(segment.asset->path(), segment.sourceTrack.streamIndex, &openError);
    if (!decoder_) {
        // With the source marked as ended, decodeMore() never touches the null decoder, and read()
        // gives silence for the whole range.
        error_ = openError;
        sourceEnded_ = true;
        return;
    }
    if (source_.start > segment.sourceTrack.timeRange.start) {
        decoder_->seek(source_.start);
    }
}

AudioSegmentReader::~AudioSegmentReader() {
    // A channel layout may own a heap-allocated map, and the plain struct doesn't free it by
    // itself.
    av_channel_layout_uninit(&inputLayout_);
}

bool AudioSegmentReader::configureResampler(const AVFrame* frame) {
    // A resampler is built for one input rate, sample format and layout, so a change partway
    // through the track needs a new one.
    if (resampler_ && frame->sample_rate == inputRate_ && frame->format == inputFormat_ &&
        av_channel_layout_compare(&frame->ch_layout, &inputLayout_) == 0) {
        return true;
    }
    // Zeroed first: av_channel_layout_copy uninits its destination, and a stack-garbage layout
    // that looks custom would have its "map" (any pointer left on the stack) freed.
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, format_.channels);
    AVChannelLayout inLayout{};
    // An unspecified layout carries only a channel count, so the default for that count stands in:
    // two channels are taken as stereo.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&inLayout, frame->ch_layout.nb_channels);
    } else {
        av_channel_layout_copy(&inLayout, &frame->ch_layout);
    }
    SwrContext* raw = nullptr;
    int result = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_FLTP, format_.sampleRate,
                                     &inLayout, static_cast<AVSampleFormat>(frame->format),
                                     frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    // Owned before the result is checked, so that a context whose setup fails is freed too.
    resampler_.reset(raw);
    if (result < 0 || swr_init(raw) < 0) {
        av_channel_layout_uninit(&inLayout);
        error_ = MediaError{MediaErrorCode::decodeFailed, "The sound could not be converted."};
        return false;
    }
    av_channel_layout_uninit(&inputLayout_);
    // The struct copy hands over any map `inLayout` owns, so `inLayout` must not be uninitialised
    // after this.
    inputLayout_ = inLayout;
    inputRate_ = frame->sample_rate;
    inputFormat_ = frame->format;
    return true;
}

bool AudioSegmentReader::decodeMore() {
    if (sourceEnded_) {
        return false;
    }
    std::optional<DecodedFrame> decoded = decoder_->next();
    if (!decoded) {
        if (decoder_->error()) {
            error_ = decoder_->error();
        }
        sourceEnded_ = true;
        return false;
    }
    AVFrame* frame = decoded->frame.get();
    // True asks read() to try again, so an empty frame is passed over, while a failed resampler
    // setup has set `error_` and ends the loop.
    if (frame->nb_samples <= 0 || !configureResampler(frame)) {
        return !error_;
    }
    if (!positioned_) {
        // Where the first decoded sample falls relative to the range's start, in output samples.
        position_ = std::llround((decoded->time - source_.start).seconds() * format_.sampleRate);
        positioned_ = true;
        // Sound that starts late is preceded by silence, to the range's end at most, counted
        // rather than stored: a damaged file may put its first sound hours ahead.
        const int64_t queuedEnd = delivered_ + static_cast<int64_t>(pending_[0].size());
        silenceAhead_ = std::max<int64_t>(0, std::min(position_, totalFrames_) - queuedEnd);
    }
    // An upper bound that counts samples still held inside the resampler; the real number comes
    // from swr_convert.
    int capacity = swr_get_out_samples(resampler_.get(), frame->nb_samples);
    PlanarBuffer converted = makePlanarBuffer(format_, static_cast<size_t>(std::max(capacity, 0)));
    std::vector<uint8_t*> pointers;
    for (auto& channel : converted) {
        pointers.push_back(reinterpret_cast<uint8_t*>(channel.data()));
    }
    int count = swr_convert(resampler_.get(), pointers.data(), capacity,
                            const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    // The resampler may hold back its first samples; there is more to decode, so this isn't the
    // end.
    if (count <= 0) {
        return true;
    }
    // Keep only what lies within the range: [0, totalFrames_) in output samples.
    int64_t first = std::max<int64_t>(0, -position_);
    // With `totalFrames_` 1000, `position_` 900 and 1024 samples converted, `last` is 100 and the
    // rest is dropped. At the other end, a frame that starts 441 samples before the range has
    // `position_` -441, so `first` skips 441.
    int64_t last = std::min<int64_t>(count, totalFrames_ - position_);
    if (last > first) {
        for (size_t c = 0; c < pending_.size(); ++c) {
            pending_[c].insert(pending_[c].end(), converted[c].begin() + first,
                               converted[c].begin() + last);
        }
    }
    position_ += count;
    // The range is covered, so later calls needn't decode the remainder of the track.
    if (position_ >= totalFrames_) {
        sourceEnded_ = true;
    }
    return true;
}

size_t AudioSegmentReader::read(PlanarBuffer& output, size_t frames) {
    int64_t owed = totalFrames_ - delivered_;
    // Never more than the range still owes, so a finished reader gives 0.
    frames = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(frames), owed));
    while (static_cast<int64_t>(pending_[0].size()) + silenceAhead_ <
               static_cast<int64_t>(frames) &&
           decodeMore()) {
    }
    // The order is leading silence, queued sound, then padding. For 4096 samples with 1000 of
    // silence owed and 2000 queued after the source has ended, that makes 1000 zeros, 2000 samples
    // and 1096 zeros.
    size_t silence =
        static_cast<size_t>(std::min<int64_t>(silenceAhead_, static_cast<int64_t>(frames)));
    silenceAhead_ -= static_cast<int64_t>(silence);
    size_t fromSource = std::min(frames - silence, pending_[0].size());
    for (size_t c = 0; c < output.size(); ++c) {
        output[c].insert(output[c].end(), silence, 0.0f);
        output[c].insert(output[c].end(), pending_[c].begin(),
                         pending_[c].begin() + static_cast<std::ptrdiff_t>(fromSource));
        pending_[c].erase(pending_[c].begin(),
                          pending_[c].begin() + static_cast<std::ptrdiff_t>(fromSource));
        // A source shorter than its range ends in silence.
        output[c].insert(output[c].end(), frames - silence - fromSource, 0.0f);
    }
    // Padding counts as delivered, which is what lets finished() become true when the source runs
    // short.
    delivered_ += static_cast<int64_t>(frames);
    return frames;
}

}  // namespace media
