// Reads movie files back for checks: frame times and the frame index drawn by makeClip, decoded
// sound, its dominant frequency and level, rotation and keyframes; and a scratch directory per
// test. Any thread; each call is independent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velora::fixtures {

// One decoded picture: its presentation time and the index read from its pixels.
struct DecodedFrame {
    double seconds;  // presentation time in seconds (including any start offset of the file)
    int index;  // the index drawn by makeClip, -1 when the picture does not carry a readable one
};

// Decodes every picture of the videoTrackOrdinal-th video track (0-based, in file order) in
// presentation order. Throws std::runtime_error when the file or the track cannot be read.
std::vector<DecodedFrame> readVideoFrames(const std::string& path, int videoTrackOrdinal = 0);

// Reads the index drawn by makeClip from a decoded 8-bit luma plane of any size down to about
// 48 x 32 (the code scales with the picture); survives lossy coding, scaling, brightness and
// contrast changes, greyscale and inversion. Returns -1 when the picture carries no clear code
// (no code at all, or a blend of two frames).
int readFrameIndex(const uint8_t* luma, int linesize, int width, int height);

// Sound decoded to floats, one vector per channel.
struct DecodedAudio {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::vector<float>> samples;  // samples[channel][i]
    double startSeconds = 0;                  // presentation time of the first sample
};

// Decodes the whole audioTrackOrdinal-th sound track (0-based, in file order). Encoder priming
// that the file marks for skipping is skipped; priming that it does not mark (AAC and MP3 in
// Matroska, or in MP4 when the sound starts late) comes back as up to ~26 ms of near-silence before
// the real start, and the encoder's padding of its last frame follows the end. To find where the
// sound itself starts and ends, use soundOnsetSeconds / soundEndSeconds. Throws
// std::runtime_error on failure.
DecodedAudio readAudio(const std::string& path, int audioTrackOrdinal = 0);

// Presentation time of the first sample, on any channel, whose magnitude exceeds threshold; NaN
// when none does. For makeClip's sines (amplitude 0.5) this is within ~1 ms of the sound's start.
double soundOnsetSeconds(const DecodedAudio& audio, double threshold = 0.1);

// Presentation time just after the last sample, on any channel, whose magnitude exceeds threshold;
// NaN when none does.
double soundEndSeconds(const DecodedAudio& audio, double threshold = 0.1);

// Frequency of the strongest sinusoid, in Hz; within 0.1 % for a pure tone of a few thousand
// samples (windowed spectrum, then a fine search of the peak). 0 for silence or fewer than 64
// samples.
double dominantFrequencyHz(const std::vector<float>& samples, int sampleRate);

// Root mean square of the samples (0 for none); a sine of amplitude a gives a / sqrt(2).
double rmsLevel(const std::vector<float>& samples);

// Clockwise rotation in degrees (0, 90, 180, 270) that the file's display matrix asks a player to
// apply to the videoTrackOrdinal-th video track; 0 without a matrix. Same convention as
// ClipSpec::rotationDegrees.
int readRotationDegrees(const std::string& path, int videoTrackOrdinal = 0);

// Presentation times, in seconds and increasing, of the keyframes of a video track.
std::vector<double> readKeyframeTimes(const std::string& path, int videoTrackOrdinal = 0);

// A fresh empty directory for one test under $VELORA_TEST_TMP (or the system temporary directory),
// removed with everything in it by the destructor.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const;
    // path() + "/" + name (the file is not created).
    std::string file(const std::string& name) const;

  private:
    std::string path_;
};

}  // namespace velora::fixtures
