// Clips made by programs other than our own fixture maker (the ffmpeg command line, GStreamer's
// gst-launch-1.0), from raw pictures that carry makeClip's frame index, so that every picture of
// every result can still be told apart; and what ffmpeg itself makes of a file, to hold Velora
// to. Test-only; any thread, each call independent.
#pragma once

#include <string>
#include <vector>

namespace velora::footage {

// Writes `count` raw I420 pictures (8-bit 4:2:0, planes one after the other), picture i showing
// index i as makeClip's pictures do.
void writeRawPictures(const std::string& path, int count, int width, int height);

// Runs `command` through the shell and gives its standard output; throws std::runtime_error
// with the command and what it printed when it fails.
std::string runCommand(const std::string& command);

// `text` with every "{name}" replaced by its value.
std::string fillIn(std::string text,
                   const std::vector<std::pair<std::string, std::string>>& values);

// What ffmpeg decodes of a file's first picture track: the count ffprobe's -count_frames gives.
int ffmpegPictureCount(const std::string& path);

// One decoded picture: the index it shows, and when, by the container's time for it (the
// decoder's guess only where the container gives none).
struct Picture {
    int index;
    double seconds;
};
// Every picture of the first picture track, in presentation order. A file whose packets carry
// their decode times as presentation times (`decodeTimes`) shows its pictures in the order the
// decoder returns them, the n-th at the n-th of the times.
std::vector<Picture> readPictures(const std::string& path, bool decodeTimes = false);

// One stream's colour description as ffprobe names it ("bt709", "pc", "arib-std-b67", ...;
// "unknown" when the file does not say).
struct ColourTags {
    std::string primaries;
    std::string transfer;
    std::string matrix;
    std::string range;
};
ColourTags readColourTags(const std::string& path);

// How a file's first picture track is to be shown: the turn and the mirror its display matrix
// gives, and the width over height of the picture as shown (pixel shape and turn applied).
struct Shape {
    int clockwiseDegrees = 0;
    bool mirrored = false;
    double displayAspect = 0;
};
Shape readShape(const std::string& path);

// The length of each track of a file (ffprobe's stream durations), pictures first; 0 for a
// track whose length the file does not give.
struct TrackLengths {
    double pictureSeconds = 0;
    double soundSeconds = 0;
};
TrackLengths readTrackLengths(const std::string& path);

// Levels of the first decoded picture's code band, where makeClip's pictures are pure white
// (the first block) and pure black (the last): 0 for black and 1 for white as a player shows
// them, after the range the picture is tagged with.
struct PictureLevels {
    double white = 0;
    double black = 0;
};
PictureLevels readLevels(const std::string& path);

}  // namespace velora::footage
