/*
 * Sets up a libavcodec bit-stream filter and pushes packets through it. create() copies the
 * stream's parameters, time base and options in and then initialises the context; that order
 * matters, because initialising fixes the output parameters that parameters() and timeBase() give.
 * filter() then sends one packet and passes on whatever comes out, reusing a single output packet.
 */
#include "media/BitstreamFilter.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace media {
namespace {

MediaError filterError(const std::string& name, const std::string& what) {
    return {MediaErrorCode::unsupported, "The stream filter " + name + " " + what + "."};
}

}  // namespace

std::unique_ptr<BitstreamFilter> BitstreamFilter::create(
    const std::string& name, const AVCodecParameters* input, AVRational timeBase,
    const std::map<std::string, std::string>& options, MediaError* error) {
    auto fail = [&](const std::string& what) {
        if (error) {
            *error = filterError(name, what);
        }
        return nullptr;
    };
    const AVBitStreamFilter* kind = av_bsf_get_by_name(name.c_str());
    if (!kind) {
        return fail("is not available");
    }
    AVBSFContext* raw = nullptr;
    if (av_bsf_alloc(kind, &raw) < 0) {
        return fail("could not be set up");
    }
    // Owned from here on, so each failing return below frees the context.
    BsfPtr context(raw);
    if (avcodec_parameters_copy(context->par_in, input) < 0) {
        return fail("could not be set up");
    }
    context->time_base_in = timeBase;
    for (const auto& [option, value] : options) {
        if (av_opt_set(context->priv_data, option.c_str(), value.c_str(), 0) < 0) {
            return fail("does not take " + option + "=" + value);
        }
    }
    if (int result = av_bsf_init(context.get()); result < 0) {
        return fail("refused the stream: " + ffmpegErrorText(result));
    }
    return std::unique_ptr<BitstreamFilter>(new BitstreamFilter(std::move(context)));
}

bool BitstreamFilter::filter(AVPacket* packet, const Sink& sink, MediaError* error) {
    const std::string name = context_->filter->name;
    if (int result = av_bsf_send_packet(context_.get(), packet); result < 0) {
        if (error) {
            *error = filterError(name, "failed: " + ffmpegErrorText(result));
        }
        return false;
    }
    while (true) {
        // One packet in may give none, one or several out. EAGAIN means the filter wants more
        // input, EOF that it is drained; both are a normal end.
        int result = av_bsf_receive_packet(context_.get(), output_.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return true;
        }
        if (result < 0) {
            if (error) {
                *error = filterError(name, "failed: " + ffmpegErrorText(result));
            }
            return false;
        }
        const bool taken = sink(output_.get());
        // Emptied whether or not the sink succeeded, so a sink must take its own reference to keep
        // the data. When the sink fails, `error` is left untouched.
        av_packet_unref(output_.get());
        if (!taken) {
            return false;
        }
    }
}

}  // namespace media
