// Sound files from encoders that put silence before the first sample (their delay) and after the
// last (padding), as the ffmpeg command line and GStreamer write them: Velora places each sample
// where ffmpeg's own decode has it, gives the sound its length, and a music bed loops without a
// gap or a click where the files say where their sound is (an MP3's LAME header, an M4A's edit
// list). Files that do not say play as ffmpeg decodes them, their encoder's silence included.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

#include "CliProcess.h"
#include "FootageClips.h"
#include "SoundTiming.h"
#include "support/ClipReader.h"

namespace fs = std::filesystem;
using namespace velora::footage;

namespace {

// The encoder commands below spell out the same rate, so the two must change together.
constexpr int kRate = 44100;
// A whole second, so that both tones end where they began and any seam heard in a loop comes from
// the file or from Velora.
constexpr double kMusicSeconds = 1.0;
// At the clip's 25 frames a second this is exactly 62 frames, so the picture's length needs no
// rounding.
constexpr double kPictureSeconds = 2.48;  // two whole loops of the music and half of one

// One way of encoding the tones, and what the checks may expect of the file it makes.
struct SoundFile {
    const char* name;
    std::string command;  // from raw 16-bit mono samples {tones} at 44.1 kHz into {output}
    // Doubles as the tolerance for starts and lengths, and as the longest silence that is not yet
    // called a gap.
    int frameSamples;     // one frame of the codec
    // Turns on the search for gaps and clicks. Files without it keep their encoder's silence,
    // which that search would report as a fault.
    bool saysWhereItsSoundIs;
};

// Raw samples carry no header, so format, rate and channels stand before the input. The text ends
// in a space because each table entry appends its encoder options directly.
const std::string kFfmpeg = "ffmpeg -nostdin -v error -y -f s16le -ar 44100 -ac 1 -i {tones} ";
// With use-sink-caps=false the parser takes the format from the properties given here, as a plain
// file source supplies none. The open pipe at the end is for the encoder that each entry adds.
const std::string kGst =
    "gst-launch-1.0 -q -e filesrc location={tones} ! rawaudioparse use-sink-caps=false "
    "format=pcm pcm-format=s16le sample-rate=44100 num-channels=1 ! audioconvert ! ";

// Frames are 1152 samples for MP3 and 1024 for AAC. Only the two files that ffmpeg writes as MP3
// and M4A are held to seamless loops; the other five are compared with ffmpeg's decode alone.
// Names must differ, since each one also names its output file and its run folder.
std::vector<SoundFile> soundFiles() {
    return {
        {"lame.mp3", kFfmpeg + "-c:a libmp3lame -b:a 128k {output}", 1152, true},
        {"aac.m4a", kFfmpeg + "-c:a aac -b:a 128k {output}", 1024, true},
        {"aac-adts.aac", kFfmpeg + "-c:a aac -b:a 128k -f adts {output}", 1024, false},
        {"gst-lame.mp3",
         kGst + "lamemp3enc target=bitrate bitrate=128 cbr=true ! filesink location={output}", 1152,
         false},
        {"gst-lame-xing.mp3",
         kGst + "lamemp3enc target=bitrate bitrate=128 cbr=true ! xingmux ! "
                "filesink location={output}",
         1152, false},
        {"gst-avenc-aac.m4a", kGst + "avenc_aac ! mp4mux ! filesink location={output}", 1024,
         false},
        {"gst-avenc-aac-adts.aac",
         kGst + "avenc_aac ! aacparse ! audio/mpeg,stream-format=adts ! "
                "filesink location={output}",
         1024, false},
    };
}

// Empty when the job found nothing wrong. Jobs collect text here instead of failing the test
// themselves.
struct Outcome {
    std::vector<std::string> faults;
};

// Runs Velora's command line with its own data and temporary folders, so that two runs at once
// share neither. Callers pass a different folder for each call, and a run is bounded to 60
// seconds.
velora::hostile::CliOutcome runCli(const std::vector<std::string>& arguments,
                                   const std::string& folder) {
    // Also creates the folders above it, so the job's run folder exists before a command writes
    // its result there.
    fs::create_directories(folder + "/tmp");
    velora::hostile::CliCall call{
        arguments, {{"XDG_DATA_HOME", folder + "/data"}, {"TMPDIR", folder + "/tmp"}}, folder};
    return velora::hostile::runBounded(VELORA_CLI, call, std::chrono::seconds(60));
}

// Formats a time to the millisecond for fault messages, so 1.0449 reads "1.045 s".
std::string at(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

// Runs job(i) for i below `count` on two threads; gives each one's faults.
std::vector<Outcome> runInPairs(size_t count, const std::function<Outcome(size_t)>& job) {
    // Sized up front and never resized, so each thread writes its own elements without a lock.
    std::vector<Outcome> outcomes(count);
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic increment hands each index to one thread only. A slow job holds up just its
        // own thread while the other goes on through the list.
        for (size_t i = next++; i < count; i = next++) {
            // An exception leaving a std::thread would end the whole process. Caught here, a
            // failed command or unreadable JSON becomes a fault of that one file and the remaining
            // jobs still run.
            try {
                outcomes[i] = job(i);
            } catch (const std::exception& error) {
                outcomes[i].faults.push_back(error.what());
            }
        }
    };
    // The calling thread is the second worker. The join comes before the return because both
    // workers use this function's locals by reference.
    std::thread other(work);
    work();
    other.join();
    return outcomes;
}

// The file's sound as Velora sees it (start and length), and looped under a picture.
Outcome check(const SoundFile& file, const std::string& path, const std::string& clip,
              const std::string& folder) {
    Outcome outcome;
    auto fault = [&](std::string text) { outcome.faults.push_back(std::move(text)); };
    const std::vector<float> decoded = ffmpegSound(path, kRate);
    // About 26 ms for an MP3 frame and 23 ms for an AAC one.
    const double frameSeconds = static_cast<double>(file.frameSamples) / kRate;

    const auto probe = runCli({"probe", path}, folder + "/probe");
    // Everything below needs the described length, so a refused file ends its check here with a
    // single fault.
    if (probe.exitStatus != 0) {
        fault("probe refused: " + probe.err);
        return outcome;
    }
    const auto description = nlohmann::json::parse(probe.out);
    // These files hold sound alone, so the first track is the one to measure.
    const auto& track = description["tracks"][0];
    const double start = track["start"].get<double>();
    const double length = track["duration"].get<double>();
    const double ffmpegLength = static_cast<double>(decoded.size()) / kRate;
    if (std::abs(start) > frameSeconds) {
        fault("the sound starts at " + at(start) + ", not at 0");
    }
    // The track may differ from ffmpeg's decode by up to one frame. The file's own duration has no
    // such slack: it must equal the track's, allowing only for floating-point rounding.
    if (std::abs(length - ffmpegLength) > frameSeconds ||
        std::abs(description["duration"].get<double>() - length) > 1e-6) {
        fault("the sound lasts " + at(length) + " (the file " +
              at(description["duration"].get<double>()) + "), ffmpeg decodes " + at(ffmpegLength));
    }

    const std::string result = folder + "/music.mp4";
    const auto music = runCli({"music", clip, "--track", path, "-o", result}, folder + "/music");
    if (music.exitStatus != 0) {
        fault("music refused: " + music.err);
        return outcome;
    }
    // As long as the result says its sound is: ffmpeg's decode runs on to the end of the last
    // encoded frame.
    std::vector<float> bed = ffmpegSound(result, kRate);
    // Taking the smaller size means this only cuts. A decode shorter than the declared length
    // stays short, where padding it with zeros would hide the loss from the length check below.
    bed.resize(std::min(bed.size(), static_cast<size_t>(std::llround(
                                        readTrackLengths(result).soundSeconds * kRate))));
    if (std::abs(static_cast<double>(bed.size()) / kRate - kPictureSeconds) > frameSeconds) {
        fault("the music bed lasts " + at(static_cast<double>(bed.size()) / kRate) + ", not " +
              at(kPictureSeconds));
    }
    // What the bed should hold: the file's sound as ffmpeg decodes it, over and over, each copy
    // as long as Velora says the sound is.
    const auto period = static_cast<size_t>(std::llround(length * kRate));
    std::vector<float> expected(bed.size());
    // The test on the period avoids a remainder by zero when the sound's length rounds to no
    // samples; the expected bed then stays silent.
    for (size_t i = 0; i < expected.size() && period > 0; ++i) {
        const size_t inCopy = i % period;
        // When the period is longer than the decode, each copy ends in silence until the next one
        // starts.
        expected[i] = inCopy < decoded.size() ? decoded[inCopy] : 0.0f;
    }
    // The result is negative when nothing differs, and zero is a real answer: a difference from
    // the very first window.
    if (const double differs = firstDifference(bed, expected, kRate); differs >= 0) {
        fault("the music bed differs from ffmpeg's decode of the file, looped, from " +
              at(differs));
    }
    // The comparison above would accept a seam that the expected bed has too. This check looks at
    // the bed alone, so it also catches silence present in both.
    if (file.saysWhereItsSoundIs) {
        for (const SoundFault& seam : findGapsAndClicks(bed, kRate, file.frameSamples)) {
            fault("the music bed has " + seam.what + " at " + at(seam.seconds));
        }
    }
    return outcome;
}

}  // namespace

TEST(SoundTiming, EncoderDelayAndPaddingLeaveNoGapsAndNoShifts) {
    velora::fixtures::ScratchDir scratch;
    const std::string tones = scratch.file("tones.raw");
    writeTwoTones(tones, kMusicSeconds, kRate);
    const std::string clip = scratch.file("clip.mp4");
    // The clip has pictures only, so the music is the only sound that can be in the result.
    runCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=25:duration=" +
               std::to_string(kPictureSeconds) + " -c:v libx264 -preset veryfast '" + clip + "'");

    const std::vector<SoundFile> files = soundFiles();
    // Both threads read the same tones and clip, while everything they write is named after the
    // file under test.
    const std::vector<Outcome> outcomes = runInPairs(files.size(), [&](size_t i) {
        const std::string path = scratch.file(files[i].name);
        runCommand(
            fillIn(files[i].command, {{"tones", "'" + tones + "'"}, {"output", "'" + path + "'"}}));
        return check(files[i], path, clip, scratch.file(files[i].name + std::string(".run")));
    });
    // Reported after both threads have finished, so failures come in table order whichever job
    // ended first.
    for (size_t i = 0; i < files.size(); ++i) {
        for (const std::string& fault : outcomes[i].faults) {
            ADD_FAILURE() << files[i].name << ": " << fault;
        }
    }
}

// A movie's own sound through the speed and reverse tools: where the file says where its sound is
// (an MP4's edit list), the result's sound starts with it, without a gap or a click; reversed, it
// is ffmpeg's decode backwards, sample for sample.
TEST(SoundTiming, MovieSoundKeepsItsPlaceThroughSpeedAndReverse) {
    velora::fixtures::ScratchDir scratch;
    const std::string tones = scratch.file("tones.raw");
    writeTwoTones(tones, kMusicSeconds, kRate);
    // The second of pictures matches the second of tones, so neither track outlasts the other
    // before encoding.
    const std::string pictures =
        "-f lavfi -i testsrc2=size=160x120:rate=25:duration=1 -f s16le -ar 44100 -ac 1 -i {tones} ";
    // The GStreamer movie makes its second from 25 buffers at 25 frames a second. It is not marked
    // as saying where its sound is, so its slowed sound is checked for length only.
    const std::vector<SoundFile> movies = {
        {"aac.mp4",
         "ffmpeg -nostdin -v error -y " + pictures +
             "-c:v libx264 -preset veryfast -c:a aac -b:a 128k {output}",
         1024, true},
        {"lame.mp4",
         "ffmpeg -nostdin -v error -y " + pictures +
             "-c:v libx264 -preset veryfast -c:a libmp3lame -b:a 128k {output}",
         1152, true},
        {"gst-avenc-aac.mp4",
         "gst-launch-1.0 -q -e videotestsrc num-buffers=25 ! "
         "video/x-raw,width=160,height=120,framerate=25/1 ! x264enc ! mp4mux name=mux ! "
         "filesink location={output} filesrc location={tones} ! rawaudioparse "
         "use-sink-caps=false format=pcm pcm-format=s16le sample-rate=44100 num-channels=1 ! "
         "audioconvert ! avenc_aac ! aacparse ! mux.",
         1024, false},
    };
    const std::vector<Outcome> outcomes = runInPairs(movies.size(), [&](size_t i) {
        Outcome outcome;
        const SoundFile& movie = movies[i];
        const std::string path = scratch.file(movie.name);
        const std::string folder = scratch.file(movie.name + std::string(".run"));
        runCommand(
            fillIn(movie.command, {{"tones", "'" + tones + "'"}, {"output", "'" + path + "'"}}));
        const std::vector<float> decoded = ffmpegSound(path, kRate);
        const double frameSeconds = static_cast<double>(movie.frameSamples) / kRate;
        const auto probe = runCli({"probe", path}, folder + "/probe");
        if (probe.exitStatus != 0) {
            outcome.faults.push_back("probe refused: " + probe.err);
            return outcome;
        }
        double length = 0;
        const auto description = nlohmann::json::parse(probe.out);
        // These movies hold pictures as well, so the sound track is found by its type and not by
        // its position.
        for (const auto& track : description["tracks"]) {
            if (track["type"] == "audio") {
                length = track["duration"].get<double>();
            }
        }

        const std::string reversed = folder + "/reverse.mp4";
        const auto reverse = runCli({"reverse", path, "-o", reversed}, folder + "/reverse");
        if (reverse.exitStatus != 0) {
            outcome.faults.push_back("reverse refused: " + reverse.err);
        } else {
            // The decode is cut to Velora's length before it is turned round. Cut afterwards, any
            // surplus would already lead: a 45056-sample decode of a 44100-sample sound would
            // begin with 956 samples that do not belong, and shift all the rest.
            std::vector<float> expected(
                decoded.begin(),
                decoded.begin() +
                    static_cast<std::ptrdiff_t>(std::min(
                        decoded.size(), static_cast<size_t>(std::llround(length * kRate)))));
            std::reverse(expected.begin(), expected.end());
            std::vector<float> heard = ffmpegSound(reversed, kRate);
            // Drops what ffmpeg decodes past the length that the result declares for its sound.
            heard.resize(std::min(
                heard.size(), static_cast<size_t>(
                                  std::llround(readTrackLengths(reversed).soundSeconds * kRate))));
            if (const double differs = firstDifference(heard, expected, kRate); differs >= 0) {
                outcome.faults.push_back(
                    "reversed, the sound differs from ffmpeg's decode "
                    "backwards from " +
                    at(differs));
            }
        }

        // Starts again from the original movie, so a refused or wrong reversal does not keep the
        // speed tool from being checked.
        const std::string slow = folder + "/speed.mp4";
        const auto speed = runCli({"speed", "0.5", path, "-o", slow}, folder + "/speed");
        if (speed.exitStatus != 0) {
            outcome.faults.push_back("speed refused: " + speed.err);
        } else {
            std::vector<float> heard = ffmpegSound(slow, kRate);
            heard.resize(std::min(heard.size(), static_cast<size_t>(std::llround(
                                                    readTrackLengths(slow).soundSeconds * kRate))));
            const double seconds = static_cast<double>(heard.size()) / kRate;
            // Half speed doubles the length, and any error in it as well, hence two frames of
            // tolerance: 1 s of AAC must come out as 2 s, give or take about 46 ms.
            if (std::abs(seconds - 2 * length) > 2 * frameSeconds) {
                outcome.faults.push_back("at half speed the sound lasts " + at(seconds) + ", not " +
                                         at(2 * length));
            }
            if (movie.saysWhereItsSoundIs) {
                // The limit for silence stays one frame of the source's codec, although the sound
                // now lasts twice as long.
                for (const SoundFault& fault :
                     findGapsAndClicks(heard, kRate, movie.frameSamples)) {
                    outcome.faults.push_back("at half speed the sound has " + fault.what + " at " +
                                             at(fault.seconds));
                }
            }
        }
        return outcome;
    });
    for (size_t i = 0; i < movies.size(); ++i) {
        for (const std::string& fault : outcomes[i].faults) {
            ADD_FAILURE() << movies[i].name << ": " << fault;
        }
    }
}
