#pragma once
// Test clips made at test time: H.264 pictures that carry their frame index and track number in
// blocks of black and white, at any frame times, key-frame interval and rotation, with an
// optional sound track whose channels are rising chirps that swell. Plus the readers that get
// those values back out of a movie.
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace velora::testing {

enum class SoundKind { none, aac, pcm };

struct ClipSpec {
    int width = 160;
    int height = 120;
    std::vector<double> frameTimes;  // seconds, rising
    int keyFrameInterval = 12;
    int bFrames = 2;
    bool openGop = false;
    int rotationDegrees = 0;  // clockwise, on the last picture track
    int pictureTracks = 1;    // track t draws t as its track number
    SoundKind sound = SoundKind::none;
    int sampleRate = 48000;
    int channels = 2;
    double soundSeconds = 0;  // 0: to the end of the last frame
    std::string container = "mov";
};

// `count` frame times `1 / fps` apart from `start`.
std::vector<double> evenFrameTimes(int count, double fps, double start = 0);

// Writes the clip; gives an empty text on success, else what went wrong.
std::string writeClip(const std::string& path, const ClipSpec& spec);

// The sound the clip carries: channel c at `seconds` of a sound lasting `totalSeconds`.
double chirpFrequency(int channel, double seconds, double totalSeconds);
double chirpAmplitude(double seconds, double totalSeconds);

struct FrameMark {
    int index = -1;  // -1 when the blocks do not read back consistently
    int track = -1;
};
FrameMark readFrameMark(const AVFrame* picture);

struct ShownFrame {
    double seconds = 0;
    FrameMark mark;
};
// Every frame of the picture track with stream index `streamIndex`, in presentation order.
std::vector<ShownFrame> readFrames(const std::string& path, int streamIndex);

// Every sample of the first sound track, one vector per channel.
std::vector<std::vector<float>> readSound(const std::string& path, int* sampleRate = nullptr);

// The first bytes' brand: "qt  " for a QuickTime movie, "isom" or "mp42" for MPEG-4.
std::string fileBrand(const std::string& path);

}  // namespace velora::testing
