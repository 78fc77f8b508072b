#pragma once
// Why a merge ended without a result, as std::error_code values of two domains:
// "TracksewError" (the movie has no sound) and "TracksewMergeError" (every other reason).
// Descriptions are English keys translated through the installed translator. Any thread.
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "Tracksew/TracksewExport.h"

enum class TracksewError : int {
    notFoundAudioInVideo = 10000,  // "Cannot found audio in video!"
};

constexpr int rawValue(TracksewError error) {
    return static_cast<int>(error);
}
// The case whose raw value is `rawValue`, or nothing.
TRACKSEW_EXPORT std::optional<TracksewError> tracksewErrorFromRawValue(int rawValue);
// The translated description ("Cannot found audio in video!" without a translation).
TRACKSEW_EXPORT std::string errorDescription(TracksewError error);
// Domain "TracksewError"; the error code is the raw value.
TRACKSEW_EXPORT const std::error_category& tracksewErrorCategory();
inline std::error_code make_error_code(TracksewError error) {
    return {rawValue(error), tracksewErrorCategory()};
}

// The other ways a merge ends without a result.
enum class TracksewMergeError : int {
    movieUnreadable = 1,          // the movie file is missing or not a media file
    audioUnreadable = 2,          // a sound input's file is missing or not a media file
    invalidVolume = 3,            // a volume that is negative or not a number
    pictureTrackRefused = 4,      // the composition gave no picture track
    movieSoundTrackRefused = 5,   // the composition gave no track for the movie's sound
    audioWithoutSound = 6,        // a sound input's file holds no sound
    audioTrackCountMismatch = 7,  // inputs, their sound tracks and composition tracks differ
    movieWithoutPicture = 8,      // the movie file holds no picture
    insertionFailed = 9,          // a range could not be placed (invalid or outside the file)
    temporaryDirectoryUnavailable = 10,  // no private folder for the result
    exporterUnavailable = 11,            // no exporter for the composition
    exportFailed = 12,                   // the export stopped on an error
    exportCancelled = 13,                // the merge was cancelled
};

// Domain "TracksewMergeError".
TRACKSEW_EXPORT const std::error_category& tracksewMergeErrorCategory();
inline std::error_code make_error_code(TracksewMergeError error) {
    return {static_cast<int>(error), tracksewMergeErrorCategory()};
}

// Gives the translation of an English key, or nothing to keep the key.
using TracksewTranslator = std::function<std::optional<std::string>(const std::string& key)>;
// Installs the translator for every description from now on; an empty one restores English.
TRACKSEW_EXPORT void setTracksewTranslator(TracksewTranslator translator);

template <>
struct std::is_error_code_enum<TracksewError> : std::true_type {};
template <>
struct std::is_error_code_enum<TracksewMergeError> : std::true_type {};
