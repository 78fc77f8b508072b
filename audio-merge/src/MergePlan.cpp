/*
 * Turns a movie and a list of sound files into a composition and a matching audio mix, or into the
 * first failure met. planMerge() works in stages that return early: open the files, check the
 * volumes, add empty tracks, find the source tracks, then insert time ranges and set levels.
 * Nothing is inserted until the source tracks have been found, and the per-input vectors share one
 * index, so entry i of each belongs to audios[i].
 */
#include "MergePlan.h"

#include <cmath>

namespace tracksew {
namespace {

// An empty detail falls back to the code's own message, so callers can pass on a media error's
// text without checking whether it has any.
TracksewFailure failure(TracksewMergeError code, const std::string& detail = {}) {
    std::error_code errorCode = make_error_code(code);
    return {errorCode, detail.empty() ? errorCode.message() : detail};
}

// isfinite() turns away NaN and infinity; zero passes, as does a value above 1, since there is no
// upper limit here.
bool isUsableVolume(float volume) {
    return std::isfinite(volume) && volume >= 0.0f;
}

// The second member is a length, not an end: start 5 s with duration 10 s covers 5 s to 15 s.
media::TimeRange mediaRange(TracksewTimeRange range) {
    return {mediaTime(range.start), mediaTime(range.duration)};
}

}  // namespace

media::Time mediaTime(TracksewTime time) {
    return {time.value, time.timeScale};
}

std::variant<MergePlan, TracksewFailure> planMerge(const Tracksew::Asset& video,
                                                   const std::vector<Tracksew::Asset>& audios,
                                                   const Tracksew::LogSink& log) {
    media::MediaError openError;
    std::shared_ptr<const media::Asset> movie = media::Asset::open(video.localURL, &openError);
    if (!movie) {
        return failure(TracksewMergeError::movieUnreadable, openError.localizedDescription);
    }
    std::vector<std::shared_ptr<const media::Asset>> sounds;
    for (const Tracksew::Asset& audio : audios) {
        sounds.push_back(media::Asset::open(audio.localURL, &openError));
        if (!sounds.back()) {
            return failure(TracksewMergeError::audioUnreadable, openError.localizedDescription);
        }
    }
    if (!isUsableVolume(video.volume)) {
        return failure(TracksewMergeError::invalidVolume);
    }
    for (const Tracksew::Asset& audio : audios) {
        if (!isUsableVolume(audio.volume)) {
            return failure(TracksewMergeError::invalidVolume);
        }
    }

    auto composition = std::make_shared<media::Composition>();
    media::CompositionTrack* pictureTrack =
        composition->addMutableTrack(media::MediaType::video, media::kCMPersistentTrackID_Invalid);
    if (!pictureTrack) {
        return failure(TracksewMergeError::pictureTrackRefused);
    }
    media::CompositionTrack* movieSoundTrack =
        composition->addMutableTrack(media::MediaType::audio, media::kCMPersistentTrackID_Invalid);
    if (!movieSoundTrack) {
        return failure(TracksewMergeError::movieSoundTrackRefused);
    }
    std::vector<media::CompositionTrack*> inputTracks;
    for (size_t i = 0; i < audios.size(); ++i) {
        // A refused track is left out here, which would shift the later indices; the count check
        // below catches that before the vectors are paired.
        if (media::CompositionTrack* track = composition->addMutableTrack(
                media::MediaType::audio, media::kCMPersistentTrackID_Invalid)) {
            inputTracks.push_back(track);
        }
    }

    std::vector<media::AssetTrack> movieSounds =
        movie->tracksWithMediaType(media::MediaType::audio);
    if (movieSounds.empty()) {
        // This case uses the TracksewError category, not the merge one, so callers comparing codes
        // must look for it there.
        return TracksewFailure{make_error_code(TracksewError::notFoundAudioInVideo),
                               errorDescription(TracksewError::notFoundAudioInVideo)};
    }
    std::vector<media::AssetTrack> inputSounds;
    for (const auto& sound : sounds) {
        std::vector<media::AssetTrack> tracks = sound->tracksWithMediaType(media::MediaType::audio);
        if (tracks.empty()) {
            return failure(TracksewMergeError::audioWithoutSound,
                           "The file \"" + sound->path() + "\" holds no sound.");
        }
        // Only the first sound track of a file is used; further ones are ignored.
        inputSounds.push_back(tracks.front());
    }
    if (inputTracks.size() != audios.size() || inputSounds.size() != audios.size()) {
        return failure(TracksewMergeError::audioTrackCountMismatch);
    }

    std::vector<media::AssetTrack> pictures = movie->tracksWithMediaType(media::MediaType::video);
    if (pictures.empty()) {
        return failure(TracksewMergeError::movieWithoutPicture);
    }
    // The chosen stretch of the movie moves to zero: a range from 4 s to 10 s plays at 0 s to 6 s
    // in the result, picture and sound alike.
    media::TimeRange movieRange = mediaRange(video.timeRange());
    media::MediaError insertError;
    if (!pictureTrack->insertTimeRange(movieRange, movie, pictures.front(), media::kCMTimeZero,
                                       &insertError)) {
        log(insertError.localizedDescription);
        return failure(TracksewMergeError::insertionFailed, insertError.localizedDescription);
    }
    // Portrait recordings keep their orientation.
    pictureTrack->preferredTransform = pictures.front().preferredTransform;
    if (!movieSoundTrack->insertTimeRange(movieRange, movie, movieSounds.front(),
                                          media::kCMTimeZero, &insertError)) {
        return failure(TracksewMergeError::insertionFailed, insertError.localizedDescription);
    }

    // Each level holds over the stretch of the result where its sound plays: the movie's
    // from zero, an input's from its start. (A setting placed elsewhere would leave the sound
    // at full level before it.)
    MergePlan plan{composition, {}};
    media::AudioMixInputParameters movieLevel(movieSoundTrack->trackID());
    // Equal start and end values make the ramp a constant level.
    movieLevel.setVolumeRamp(video.volume, video.volume, {media::kCMTimeZero, movieRange.duration});
    plan.audioMix.inputParameters.push_back(movieLevel);
    for (size_t i = 0; i < audios.size(); ++i) {
        media::Time start = mediaTime(audios[i].startTime);
        media::Time duration = mediaTime(audios[i].duration);
        // An input is read from its own beginning and placed at its start time: with start 2 s and
        // duration 3 s, its first 3 s play from 2 s to 5 s, and the level below covers that same
        // stretch.
        if (!inputTracks[i]->insertTimeRange({media::kCMTimeZero, duration}, sounds[i],
                                             inputSounds[i], start, &insertError)) {
            return failure(TracksewMergeError::insertionFailed, insertError.localizedDescription);
        }
        media::AudioMixInputParameters level(inputTracks[i]->trackID());
        level.setVolumeRamp(audios[i].volume, audios[i].volume, {start, duration});
        plan.audioMix.inputParameters.push_back(level);
    }
    return plan;
}

}  // namespace tracksew
