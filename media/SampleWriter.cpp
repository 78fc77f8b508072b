/*
 * Encodes pictures into a single-track movie that is committed to its path only after every
 * closing step has succeeded. Creation builds the output file, muxer, encoder, stream and header
 * in that order, each needing the one before. append() passes pictures through the encoder to the
 * muxer, and finish() drains the encoder, ends the movie and commits the file. Once finish() has
 * been called, whatever its result, both refuse further work.
 */
#include "media/SampleWriter.h"

#include "media/ColourMatrix.h"
#include "media/export/Muxer.h"
#include "media/export/MuxerSink.h"
#include "media/export/OutputFile.h"
#include "media/export/VideoEncoder.h"

namespace media {

std::unique_ptr<SampleWriter> SampleWriter::create(const std::string& path,
                                                   const SampleWriterSettings& settings,
                                                   MediaError* error) {
    if (settings.width <= 0 || settings.height <= 0) {
        if (error) {
            *error = {MediaErrorCode::invalidArgument, "The picture size is not valid."};
        }
        return nullptr;
    }
    std::unique_ptr<SampleWriter> writer(new SampleWriter());
    writer->output_ = std::make_unique<OutputFile>(path);
    // A constructor has no return value, so its failure is asked for here.
    if (writer->output_->error()) {
        if (error) {
            *error = *writer->output_->error();
        }
        return nullptr;
    }
    writer->muxer_ = Muxer::create(writer->output_->temporaryPath(), settings.fileType, error);
    if (!writer->muxer_) {
        return nullptr;
    }
    VideoEncoderSettings encoderSettings;
    encoderSettings.width = settings.width;
    encoderSettings.height = settings.height;
    encoderSettings.frameRate = settings.frameRate;
    // Without a source, the encoder settings keep their own defaults for colour and pixel shape.
    if (settings.colourSource) {
        encoderSettings.colour = colourOf(*settings.colourSource);
        encoderSettings.pixelAspect =
            plausiblePixelAspect(settings.colourSource->sample_aspect_ratio.num,
                                 settings.colourSource->sample_aspect_ratio.den);
    }
    encoderSettings.averageBitRate = settings.averageBitRate;
    // The container decides whether the codec's headers go into a global header, so the muxer must
    // exist before the encoder.
    writer->encoder_ =
        VideoEncoder::create(encoderSettings, writer->muxer_->needsGlobalHeader(), error);
    if (!writer->encoder_) {
        return nullptr;
    }
    writer->stream_ = writer->muxer_->addStream(writer->encoder_->context());
    if (!writer->stream_) {
        if (error) {
            *error = {MediaErrorCode::writeFailed, "The movie could not be written."};
        }
        return nullptr;
    }
    // The track's transform has to be in place before the header is written.
    writer->muxer_->setPreferredTransform(writer->stream_, settings.preferredTransform);
    if (!writer->muxer_->writeHeader(false, error)) {
        return nullptr;
    }
    return writer;
}

SampleWriter::~SampleWriter() = default;

bool SampleWriter::append(const AVFrame* picture, Time presentationTime, Time duration,
                          MediaError* error) {
    if (finished_) {
        return false;
    }
    return encoder_->encode(picture, presentationTime, duration,
                            muxerSink(*muxer_, stream_->index, error), error);
}

bool SampleWriter::finish(MediaError* error) {
    if (finished_) {
        return false;
    }
    // Set before the work starts, so a failed finish is not repeated on an encoder already
    // flushed.
    finished_ = true;
    bool flushed = encoder_->flush(muxerSink(*muxer_, stream_->index, error), error);
    // Each step runs only if the one before succeeded, so an incomplete movie is not committed.
    return flushed && muxer_->finish(error) && output_->commit(error);
}

}  // namespace media
