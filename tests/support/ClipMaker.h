// Makes small movie files for tests: every frame shows its index in the pixels, every sound channel
// carries a sine of known frequency. Any thread; each call is independent.
#pragma once

#include <string>
#include <vector>

namespace velora::fixtures {

enum class Container { Mp4, Mov, Mkv, WebM };
enum class VideoCodec { H264, Hevc, Vp9, Mpeg4 };
enum class AudioCodec { Aac, Mp3, Opus, Pcm16 };

// Picture track k (0-based) shows frame i as index k * kTrackIndexOffset + i, so a test can tell
// which track a frame came from; a track holds at most kTrackIndexOffset frames.
inline constexpr int kTrackIndexOffset = 2048;
inline constexpr int kMaxVideoTracks = 2;

struct ClipSpec {
    // At least 32; the index stays readable down to 48 x 32. Odd sides only with MPEG-4 part 2,
    // VP9 or a pixel format without chroma subsampling (H.264 and HEVC refuse them otherwise).
    int width = 160, height = 120;
    // Nominal frames per second. The clip has round(durationSeconds * frameRate) frames per track.
    // With variableFrameRate the intervals alternate 1/(2*rate) and 3/(2*rate), starting with the
    // short one, so the average rate stays frameRate.
    double frameRate = 30.0;
    double durationSeconds = 2.0;
    bool withVideo = true;
    bool withAudio = true;
    // 2 = a second picture track (other colours, indices from kTrackIndexOffset) after the first.
    int videoTrackCount = 1;
    // Channel c carries a sine of audioFrequencyHz * (c + 1), amplitude 0.5. The channels take
    // FFmpeg's default layout for their count; from 6 channels on it has a low-frequency channel,
    // which encoders cut above ~120 Hz.
    double audioFrequencyHz = 440.0;
    // When not empty the sound is silence but for a click at each of these times (seconds from
    // the sound's start): a 4 ms burst of 2 kHz, Hann-shaped, centred on the time, amplitude 0.8.
    std::vector<double> clickSeconds;
    // Opus is always written at 48000 Hz (the only full-band rate of its encoder); the other codecs
    // use sampleRate as given.
    int sampleRate = 44100;
    int channels = 2;
    // The sound track starts this long after the picture (its first presentation time is
    // startOffsetSeconds + audioStartSeconds) and ends with it. The sine's phase is 0 at its start.
    double audioStartSeconds = 0.0;
    // Clockwise rotation, in degrees, that a player must apply to show the picture upright; stored
    // as the video streams' display matrix. 90 is a phone held upright (ffprobe reports it as
    // "rotation of -90.00 degrees", av_display_rotation_get() gives -90).
    int rotationDegrees = 0;  // 0, 90, 180 or 270
    bool variableFrameRate = false;
    // First presentation time of every track. With a picture it is rounded to the picture's tick
    // (1/frameRate, or 1/(2*frameRate) with variableFrameRate) so that all tracks start together.
    double startOffsetSeconds = 0.0;
    // Frames from one keyframe to the next, exactly: the encoders' scene-cut detection is off.
    int keyframeInterval = 15;
    // H.264 and HEVC: key frames after the first are I pictures whose leading B pictures refer to
    // the group before them (open GOP: H.264 I pictures, HEVC CRA pictures), not IDR pictures.
    bool openGop = false;
    Container container = Container::Mp4;
    VideoCodec videoCodec = VideoCodec::H264;
    AudioCodec audioCodec = AudioCodec::Aac;
    // AVPixelFormat; -1 = yuv420p. Any format the encoder takes (yuv444p, yuv420p10le, ...;
    // MPEG-4 part 2 only yuv420p).
    int pixelFormat = -1;
};

// Short names ("mp4", "h264", "aac", ...) for messages and test names.
const char* nameOf(Container container);
const char* nameOf(VideoCodec codec);
const char* nameOf(AudioCodec codec);

// Writes the clip, replacing any file at path. Throws std::runtime_error with a clear message when
// the ClipSpec is impossible (refused before path is touched: a codec the container cannot hold, a
// rotation in Matroska, which FFmpeg 5.1 cannot store there, ...) or writing fails (the partial
// file is removed).
//
// Read back, times match the ClipSpec within 1 ms (Matroska keeps milliseconds, and so does the
// edit list that gives an MP4 track its start). Picture and sound are in sync in every container:
// in Matroska, which cannot mark audio encoder priming for skipping, the priming samples lie before
// the sound's start (at negative times when the clip starts at 0), where FFmpeg's own default
// would move every track later instead.
void makeClip(const std::string& path, const ClipSpec& spec);

}  // namespace velora::fixtures
