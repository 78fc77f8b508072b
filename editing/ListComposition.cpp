/*
 * Turns an edit list into one composition over the source clip, without rendering a file between
 * edits. composeList opens the clip, sets up a Timeline with a picture map, an optional sound map
 * and the start times of the pictures, and lets each edit in list order change what the previous
 * ones left. Filters only collect in the result, since they move nothing in time. At the end the
 * pieces of both maps become the tracks, and the picture times, frame rate and smooth flag go
 * along. The first edit that is refused ends the work with its sentence as the error.
 */
#include "editing/ListComposition.h"

#include <algorithm>
#include <cmath>

#include "editing/MusicTrack.h"
#include "editing/TimelineMap.h"
#include "media/SampleReader.h"
#include "media/export/InterpolatedFrameSource.h"
#include "operations/MusicOperation.h"
#include "operations/MusicPlan.h"
#include "operations/OptiTracksew.h"
#include "operations/SpeedChange.h"
#include "operations/TrimRange.h"
#include "operations/curves/CurvePresets.h"
#include "operations/curves/SmoothPictureTimes.h"

namespace velora::editing {
namespace {
using media::MediaError;
using media::MediaErrorCode;
using media::Time;

// The timeline as the edits so far left it: picture and sound maps and where pictures start.
struct Timeline {
    // Picture and sound must go through the same time changes, or they drift apart. Their common
    // length is read from the picture alone.
    TimelineMap picture;
    std::optional<TimelineMap> sound;
    // Times on the current timeline, not the source's, so an edit that changes the picture map
    // must change these too. applyTrim searches them by halves and relies on their order.
    std::vector<Time> pictures;  // increasing
    double frameRate = 30;
    bool smooth = false;

    Time duration() const { return picture.duration(); }

    // `move` must be the same time change for one instant as `onMap` is for a map, and must keep
    // the order of times.
    template <typename Retime, typename Move>
    void retime(const Retime& onMap, const Move& move) {
        onMap(picture);
        if (sound) {
            onMap(*sound);
        }
        for (Time& time : pictures) {
            time = move(time);
        }
    }

    // Smooth slow motion from here: the pictures are those `times` gives.
    void buildPictures(const std::function<std::optional<Time>()>& times) {
        // The old starts are dropped, so whatever `times` needs from them has to be read
        // beforehand. `times` ends the list by returning nothing.
        pictures.clear();
        while (std::optional<Time> time = times()) {
            pictures.push_back(*time);
        }
        // Later edits never clear this, so one smooth edit marks the whole composition.
        smooth = true;
    }
};

std::optional<std::string> applySpeed(Timeline& timeline, const SpeedEdit& edit) {
    // NaN fails both range comparisons and would pass without the isfinite test.
    if (!std::isfinite(edit.factor) || edit.factor < kMinimumSpeedFactor ||
        edit.factor > kMaximumSpeedFactor) {
        return "The speed must be between 0.25 and 2.0.";
    }
    const double factor = edit.factor;
    const double rateBefore = timeline.frameRate;
    timeline.retime([factor](TimelineMap& map) { map.speed(factor); },
                    [factor](Time t) { return spedUp(t, factor); });
    if (edit.smooth && factor < 1.0) {
        // Smooth slow motion keeps the rate it had, up to the cap, and fills the longer timeline
        // with evenly spaced pictures. At 30 a second and factor 0.5, 2 s become 4 s and about 120
        // pictures instead of 60.
        const double rate = std::min(rateBefore, kMaximumSmoothFrameRate);
        // Read after the retime, so it already lies on the slowed timeline, as does the duration
        // passed below.
        const Time firstPicture =
            timeline.pictures.empty() ? media::kCMTimeZero : timeline.pictures.front();
        timeline.buildPictures(
            media::uniformOutputTimes(Time::fromSeconds(1.0 / rate, media::kWarpTimeScale),
                                      timeline.duration(), firstPicture));
        timeline.frameRate = rate;
    } else {
        // The same pictures now pass faster or slower: 30 a second at factor 0.5 become 15, and at
        // 2 they become 60 unless the cap is lower.
        timeline.frameRate = std::min(rateBefore * factor, kMaximumSmoothFrameRate);
    }
    return std::nullopt;
}

std::optional<std::string> applyCurve(Timeline& timeline, const CurveEdit& edit) {
    // The length before the curve, which is what the curve's points refer to; the retime below
    // changes it.
    const double seconds = timeline.duration().seconds();
    std::string error;
    std::shared_ptr<const curves::SpeedCurve> curve;
    if (!edit.preset.empty()) {
        const curves::CurvePreset* preset = curves::findCurvePreset(edit.preset);
        if (!preset) {
            return "There is no curve named \"" + edit.preset + "\".";
        }
        curve = curves::SpeedCurve::fromFractions(preset->fractions, seconds, &error);
    } else {
        curve = curves::SpeedCurve::make(edit.points, seconds, &error);
    }
    if (!curve) {
        return error;
    }
    // Taken before the retime, so in the time the curve starts from, unlike in applySpeed.
    // smoothPictureTimes gets the curve as well, but the duration after it.
    const double firstPicture =
        timeline.pictures.empty() ? 0.0 : timeline.pictures.front().seconds();
    const double rateBefore = timeline.frameRate;
    timeline.retime([&curve](TimelineMap& map) { map.curve(curve); },
                    [&curve](Time t) { return alongCurve(t, *curve); });
    // A curve that never slows down, or one without smooth, keeps its moved pictures and the frame
    // rate as it was.
    if (edit.smooth && curves::slowsDown(*curve)) {
        const double rate = std::min(rateBefore, kMaximumSmoothFrameRate);
        timeline.buildPictures(
            curves::smoothPictureTimes(curve, rate, firstPicture, timeline.duration()));
        timeline.frameRate = rate;
    }
    return std::nullopt;
}

std::optional<std::string> applyTrim(Timeline& timeline, const TrimEdit& edit) {
    // Narrowed to float just as the trim step does for the trim tool, so both routes cut from the
    // same rounded times.
    const auto startSeconds = static_cast<float>(edit.startSeconds);
    const auto endSeconds = static_cast<float>(edit.endSeconds);
    const media::TimeRange requested = trimTimeRange(startSeconds, endSeconds);
    const Time length = timeline.duration();
    // From the picture shown at the start, as the trim tool cuts.
    std::optional<Time> start;
    if (std::isfinite(startSeconds) && std::isfinite(endSeconds) && startSeconds >= 0 &&
        !requested.isEmpty() && requested.start < length && !timeline.pictures.empty()) {
        // upper_bound finds the first picture after the start, and the one before it is on screen
        // at that moment. With pictures at 0, 0.04 and 0.08 s and a start of 0.05, it finds 0.08
        // and the cut begins at 0.04. A start ahead of the first picture moves to that picture.
        auto after =
            std::upper_bound(timeline.pictures.begin(), timeline.pictures.end(), requested.start);
        start = after == timeline.pictures.begin() ? timeline.pictures.front() : *std::prev(after);
    }
    // The second test catches a range that ends before the first picture: with that one at 0.5 s,
    // keeping 0 to 0.3 holds nothing.
    if (!start || *start >= requested.end()) {
        return "The part to keep, from " + floatText(startSeconds) + " to " +
               floatText(endSeconds) + " seconds, holds nothing of the clip.";
    }
    const Time from = *start;
    // An end past the timeline is cut back to its length instead of being refused.
    const Time to = media::min(requested.end(), length);
    timeline.picture.trim(from, to);
    if (timeline.sound) {
        // Cut at the same moved start as the picture, not at the requested one, which keeps the
        // two in sync.
        timeline.sound->trim(from, to);
    }
    std::vector<Time> kept;
    for (Time time : timeline.pictures) {
        // The end is exclusive, and the shift puts the first kept picture at 0. Cutting from 0.04
        // to 0.1 s keeps 0.04 and 0.08 as 0 and 0.04.
        if (time >= from && time < to) {
            kept.push_back(time - from);
        }
    }
    timeline.pictures = std::move(kept);
    return std::nullopt;
}

void applyReverse(Timeline& timeline) {
    const Time length = timeline.duration();
    timeline.picture.reverse();
    if (timeline.sound) {
        timeline.sound->reverse();
    }
    // A picture that started at b now ends there: the pictures start where the next ones ended.
    std::vector<Time> starts{media::kCMTimeZero};
    // Walking from the last picture back keeps the result increasing. With starts 0, 0.04 and 0.1
    // s and a length of 0.12, the new starts are 0, 0.02 and 0.08. The picture at 0 is skipped
    // because it would start at the very end, and the 0 already in the list stands for the last
    // picture.
    for (auto time = timeline.pictures.rbegin(); time != timeline.pictures.rend(); ++time) {
        if (*time > media::kCMTimeZero && *time < length) {
            starts.push_back(length - *time);
        }
    }
    timeline.pictures = std::move(starts);
}

std::optional<std::string> applyMusic(Timeline& timeline, const MusicEdit& edit) {
    const std::optional<std::string> path = musicTrackPath(edit.track);
    if (!path) {
        return missingMusicTrackMessage(edit.track);
    }
    if (std::optional<MediaError> refusal = checkMusicFile(*path)) {
        return refusal->localizedDescription;
    }
    MediaError error;
    std::shared_ptr<const media::Asset> music = media::Asset::open(*path, &error);
    if (!music) {
        return error.localizedDescription;
    }
    const media::AssetTrack sound = music->tracksWithMediaType(media::MediaType::audio).front();
    const Time length = timeline.duration();
    // Only a place to lay out the insertions: its segments are taken below and the track itself
    // never joins the composition.
    media::CompositionTrack bed(0, media::MediaType::audio);
    for (const MusicInsertion& insertion :
         planMusic({length.seconds(), music->duration(), length})) {
        bed.insertTimeRange(insertion.source, music, sound, insertion.destination);
    }
    // Replaces the sound with all earlier changes to it, and gives a silent clip sound. Later
    // edits act on the music too: a speed of 2 before it leaves the music at its own pace, one
    // after it doubles that.
    timeline.sound = TimelineMap(bed.segments());
    return std::nullopt;
}

}  // namespace

std::optional<ListComposition> composeList(const EditList& list, MediaError* error) {
    // Writes through `error` without a test, so composeList needs a non-null pointer.
    auto fail = [error](MediaErrorCode code, std::string reason) {
        *error = {code, std::move(reason)};
        return std::nullopt;
    };
    std::shared_ptr<const media::Asset> asset = media::Asset::open(list.source, error);
    if (!asset) {
        return std::nullopt;
    }
    const std::vector<media::AssetTrack> pictureTracks =
        asset->tracksWithMediaType(media::MediaType::video);
    if (pictureTracks.empty() || pictureTracks.front().timeRange.isEmpty()) {
        return fail(MediaErrorCode::noSuchTrack, "This file has no picture to edit.");
    }
    const media::AssetTrack& picture = pictureTracks.front();
    std::unique_ptr<media::SampleReader> samples =
        media::SampleReader::open(asset->path(), picture.streamIndex, error);
    if (!samples) {
        return std::nullopt;
    }
    // Both maps start from this same range, so picture and sound begin with equal spans.
    const media::TimeRange whole{media::kCMTimeZero, asset->duration()};
    Timeline timeline{TimelineMap::playing(asset, picture, whole), std::nullopt, {}, 30, false};
    // 30 stands in when the track states no rate.
    timeline.frameRate = picture.nominalFrameRate > 0 ? picture.nominalFrameRate : 30.0;
    const std::vector<media::AssetTrack> sounds =
        asset->tracksWithMediaType(media::MediaType::audio);
    if (!sounds.empty() && !sounds.front().timeRange.isEmpty()) {
        timeline.sound = TimelineMap::playing(asset, sounds.front(), whole);
    }
    for (const media::SampleInfo& sample : samples->samples()) {
        // A picture starting at or after the clip's end would never be shown.
        if (sample.presentationTime < whole.end()) {
            timeline.pictures.push_back(sample.presentationTime);
        }
    }
    ListComposition result;
    result.displayRotationDegrees = picture.preferredTransform.rotationDegrees();
    for (const Edit& edit : list.edits) {
        std::optional<std::string> refusal = std::visit(
            [&](const auto& step) -> std::optional<std::string> {
                using Kind = std::decay_t<decltype(step)>;
                if constexpr (std::is_same_v<Kind, SpeedEdit>) {
                    return applySpeed(timeline, step);
                } else if constexpr (std::is_same_v<Kind, CurveEdit>) {
                    return applyCurve(timeline, step);
                } else if constexpr (std::is_same_v<Kind, ReverseEdit>) {
                    applyReverse(timeline);
                    return std::nullopt;
                } else if constexpr (std::is_same_v<Kind, TrimEdit>) {
                    return applyTrim(timeline, step);
                } else if constexpr (std::is_same_v<Kind, FilterEdit>) {
                    std::variant<imaging::FilterId, std::string> filter =
                        renderableFilter(step.name);
                    if (const std::string* why = std::get_if<std::string>(&filter)) {
                        return *why;
                    }
                    // Filters keep their list order, and one applied twice is kept twice.
                    result.filters.push_back(std::get<imaging::FilterId>(filter));
                    return std::nullopt;
                } else {
                    return applyMusic(timeline, step);
                }
            },
            edit);
        if (refusal) {
            // Every refusal gets this code, a missing music track included, where the step-by-step
            // route reports fileNotFound.
            return fail(MediaErrorCode::invalidArgument, *refusal);
        }
    }

    auto composition = std::make_shared<media::Composition>();
    media::CompositionTrack* pictureTrack =
        composition->addMutableTrack(media::MediaType::video, media::kCMPersistentTrackID_Invalid);
    pictureTrack->preferredTransform = picture.preferredTransform;
    for (const media::CompositionSegment& piece : timeline.picture.pieces()) {
        pictureTrack->appendSegment(piece);
        // One backwards piece is enough to mark the whole composition as reversed.
        result.reversed = result.reversed || piece.reversed;
    }
    if (timeline.sound) {
        media::CompositionTrack* soundTrack = composition->addMutableTrack(
            media::MediaType::audio, media::kCMPersistentTrackID_Invalid);
        // Music on a silent clip has no source sound track to take a transform from.
        if (!sounds.empty()) {
            soundTrack->preferredTransform = sounds.front().preferredTransform;
        }
        for (const media::CompositionSegment& piece : timeline.sound->pieces()) {
            soundTrack->appendSegment(piece);
        }
    }
    result.composition = std::move(composition);
    // Moved out only now that no edit needs the list; smooth and frameRate below are separate
    // fields and stay valid.
    result.pictureTimes = std::move(timeline.pictures);
    result.smooth = timeline.smooth;
    result.frameRate = timeline.frameRate;
    return result;
}

}  // namespace velora::editing
