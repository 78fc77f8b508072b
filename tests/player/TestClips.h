#pragma once
// Small movies made at test time for the player's tests: H.264 pictures (libx264) whose frame i
// is a flat grey that encodes i, with a white marker in the coded picture's top-left corner,
// and optionally an AAC sine tone; optionally turned by a display matrix.
#include <QImage>
#include <string>

struct ClipSpec {
    int width = 160;
    int height = 96;
    int framesPerSecond = 30;
    int frameCount = 30;
    int keyFrameInterval = 12;
    bool withSound = true;
    int rotationDegrees = 0;  // clockwise turn a player applies to show the picture upright
    // When positive, frame i shows a white bar of kBarWidth columns, the full height, from column
    // barStep × i, on still grey stripes: something that moves, for pictures built between two
    // frames.
    int barStep = 0;
};

inline constexpr int kBarWidth = 8;

// Writes the clip to `path` (an .mp4); throws std::runtime_error on failure.
void writeClip(const std::string& path, const ClipSpec& spec);

// A fresh path for a clip named `name` in the test run's scratch folder.
std::string clipPath(const std::string& name);

// The index of the frame a shown picture comes from, read from the grey at its centre; -1 when
// the centre is not one of the clip's greys.
int frameIndexShown(const QImage& picture);
// The grey (0-255, as shown) of frame `index`.
int shownGreyOfFrame(int index);
// The mean column of the picture's white in its middle row, weighted by how far above the grey
// around it each pixel is: where the bar of a barStep clip stands (-1 when there is none).
double barCentreShown(const QImage& picture);
