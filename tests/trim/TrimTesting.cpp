/*
 * Predicts, drives and checks trims for the tests. Clips are written with numbered frames;
 * keptFrames works out which numbers a range should keep, and frameIndexOf reads the number back
 * from a picture. A trim is started either by mouse events on the slider or directly through
 * trimFile, which blocks until the export ends. No state is kept between calls.
 */
#include "TrimTesting.h"

#include "media/Asset.h"
#include "operations/TrimClip.h"
#include "support/ClipReader.h"

#include <QTest>
#include <QTransform>

#include <cmath>
#include <future>
#include <stdexcept>

namespace velora::trimtesting {

KeptFrames keptFrames(float startSeconds, float endSeconds, double frameRate) {
    const double startMs = std::llround(static_cast<double>(startSeconds) * 1000);
    const double endMs = std::llround(static_cast<double>(endSeconds) * 1000);
    // Frame i starts at i / rate and is shown until the next one starts; the small slack keeps a
    // start exactly on a frame on it.
    const int first = static_cast<int>(std::floor(startMs * frameRate / 1000 + 1e-9));
    // The end is exclusive: 2700 ms at 30 a second gives 81, so frame 80 is the last, while 2710
    // ms gives 81.3 and keeps frame 81.
    const int last = static_cast<int>(std::ceil(endMs * frameRate / 1000 - 1e-9)) - 1;
    return {first, last, first / frameRate};
}

int frameIndexOf(const QImage& picture, int counterClockwiseDegrees) {
    if (picture.isNull()) {
        return -1;
    }
    // Undoes the turn first, then makes one byte per pixel; rows may be padded, hence bytesPerLine
    // beside the width.
    QImage grey = picture.transformed(QTransform().rotate(-counterClockwiseDegrees))
                      .convertToFormat(QImage::Format_Grayscale8);
    return fixtures::readFrameIndex(grey.constBits(), static_cast<int>(grey.bytesPerLine()),
                                    grey.width(), grey.height());
}

void dragThumb(RangeSlider& slider, Thumb thumb, const std::vector<int>& stepsPx) {
    const double value = thumb == Thumb::lower ? slider.lowerValue() : slider.upperValue();
    // Found once, before the press: steps are pixels from the previous point, so {-30, 80} ends 50
    // px right of the start even if the slider's range changes meanwhile.
    QPoint at(static_cast<int>(std::lround(slider.positionForValue(value))), slider.height() / 2);
    QTest::mousePress(&slider, Qt::LeftButton, {}, at);
    for (const int step : stepsPx) {
        at.rx() += step;
        QTest::mouseMove(&slider, at);
    }
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, at);
}

std::string writeClip(const std::string& path, const fixtures::ClipSpec& spec) {
    fixtures::makeClip(path, spec);
    return path;
}

media::CutMethod trimFile(const std::string& source, float startSeconds, float endSeconds,
                          const std::string& output, media::CutMethod method) {
    TrimOptions options;
    options.outputPath = output;
    options.log = [](const std::string&) {};
    options.cutMethod = method;
    std::promise<std::optional<media::MediaError>> done;
    auto session = trimClip(
        media::Asset::open(source), startSeconds, endSeconds,
        [&](const std::optional<media::MediaError>& error, const std::optional<std::string>&) {
            done.set_value(error);
        },
        options);
    // Blocks this thread without running its event loop, and keeps done alive for the callback
    // that refers to it.
    const std::optional<media::MediaError> error = done.get_future().get();
    if (error || !session) {
        throw std::runtime_error(error ? error->localizedDescription : "no export");
    }
    session->waitUntilFinished();
    return session->cutMethodUsed();
}

}  // namespace velora::trimtesting
