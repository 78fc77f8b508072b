#pragma once
// What the trim tests share: the frames a trim should keep, pictures read back as the frame index
// that makeClip drew into them, and drags of the trim slider's thumbs. Drags and pictures: GUI
// thread only.

#include "controls/RangeSlider.h"
#include "media/ExportSession.h"
#include "support/ClipMaker.h"

#include <QImage>

#include <string>
#include <vector>

namespace velora::trimtesting {

// The frames a trim from `startSeconds` to `endSeconds` keeps of makeClip's clip at `frameRate`
// (frame i at i / frameRate): from the one shown at the start (the last one starting at or before
// it), counted in milliseconds, to the last before the end.
struct KeptFrames {
    int first = 0;
    int last = 0;  // inclusive
    double firstTimeSeconds = 0;
};
KeptFrames keptFrames(float startSeconds, float endSeconds, double frameRate);

// The index makeClip drew into `picture`, read after turning it `counterClockwiseDegrees`;
// -1 when none can be read.
int frameIndexOf(const QImage& picture, int counterClockwiseDegrees = 0);

enum class Thumb { lower, upper };
// Presses on the centre of `thumb`, moves by each of `stepsPx` in turn, releases.
void dragThumb(RangeSlider& slider, Thumb thumb, const std::vector<int>& stepsPx);

// Writes a clip at `path` (see makeClip).
std::string writeClip(const std::string& path, const fixtures::ClipSpec& spec);

// Trims `source` from `startSeconds` to `endSeconds` into `output` with `method` and waits for
// it; gives the method that wrote the file. Throws std::runtime_error when the trim fails.
media::CutMethod trimFile(const std::string& source, float startSeconds, float endSeconds,
                          const std::string& output,
                          media::CutMethod method = media::CutMethod::smartCut);

}  // namespace velora::trimtesting
