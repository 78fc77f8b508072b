/*
 * Turns the two kinds of error code into text, each through its own std::error_category. Both pick
 * an English sentence and pass it to localized(), which asks the translator held in one
 * process-wide slot and falls back to the sentence itself. The sentences double as lookup keys, so
 * rewording one also changes what the translator is asked for.
 */
#include <mutex>

#include "Tracksew/TracksewError.h"

namespace {

struct TranslatorSlot {
    std::mutex mutex;
    TracksewTranslator translator;
};

TranslatorSlot& translatorSlot() {
    // Built on first use, so it is ready even for code that runs during static initialisation.
    static TranslatorSlot slot;
    return slot;
}

// The translation of `key`, or the key itself.
std::string localized(const std::string& key) {
    TracksewTranslator translator;
    {
        TranslatorSlot& slot = translatorSlot();
        std::lock_guard lock(slot.mutex);
        // The translator is copied here and called without the lock, so it may itself call
        // setTracksewTranslator() without a deadlock.
        translator = slot.translator;
    }
    if (translator) {
        if (std::optional<std::string> text = translator(key)) {
            return *text;
        }
    }
    return key;
}

class TracksewErrorCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "TracksewError"; }
    std::string message(int code) const override {
        // std::error_code can carry any int, so the number is checked before it is taken as a
        // TracksewError.
        if (std::optional<TracksewError> error = tracksewErrorFromRawValue(code)) {
            return errorDescription(*error);
        }
        return localized("Unknown Tracksew error.");
    }
};

const char* mergeErrorKey(TracksewMergeError error) {
    switch (error) {
        case TracksewMergeError::movieUnreadable:
            return "The movie cannot be read.";
        case TracksewMergeError::audioUnreadable:
            return "A sound file cannot be read.";
        case TracksewMergeError::invalidVolume:
            return "A volume is negative or not a number.";
        case TracksewMergeError::pictureTrackRefused:
            return "The composition refused the picture track.";
        case TracksewMergeError::movieSoundTrackRefused:
            return "The composition refused the track for the movie's sound.";
        case TracksewMergeError::audioWithoutSound:
            return "A sound file holds no sound.";
        case TracksewMergeError::audioTrackCountMismatch:
            return "Not every sound file could be given a track.";
        case TracksewMergeError::movieWithoutPicture:
            return "The movie holds no picture.";
        case TracksewMergeError::insertionFailed:
            return "A time range could not be placed in the composition.";
        case TracksewMergeError::temporaryDirectoryUnavailable:
            return "There is no private temporary folder for the result.";
        case TracksewMergeError::exporterUnavailable:
            return "The composition cannot be exported.";
        case TracksewMergeError::exportFailed:
            return "The export failed.";
        case TracksewMergeError::exportCancelled:
            return "The merge was cancelled.";
    }
    // Reached for numbers outside the enum, since message() casts whatever int it is given.
    return "Unknown Tracksew merge error.";
}

class TracksewMergeErrorCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "TracksewMergeError"; }
    std::string message(int code) const override {
        return localized(mergeErrorKey(static_cast<TracksewMergeError>(code)));
    }
};

}  // namespace

std::optional<TracksewError> tracksewErrorFromRawValue(int rawValue) {
    // The :: is needed because the parameter hides the function of the same name.
    if (rawValue == ::rawValue(TracksewError::notFoundAudioInVideo)) {
        return TracksewError::notFoundAudioInVideo;
    }
    return std::nullopt;
}

std::string errorDescription(TracksewError error) {
    switch (error) {
        case TracksewError::notFoundAudioInVideo:
            return localized("Cannot found audio in video!");
    }
    return localized("Unknown Tracksew error.");
}

const std::error_category& tracksewErrorCategory() {
    // Error codes compare their categories by address, so the whole program has to share one
    // instance.
    static const TracksewErrorCategory category;
    return category;
}

const std::error_category& tracksewMergeErrorCategory() {
    static const TracksewMergeErrorCategory category;
    return category;
}

void setTracksewTranslator(TracksewTranslator translator) {
    TranslatorSlot& slot = translatorSlot();
    std::lock_guard lock(slot.mutex);
    // An empty translator brings the English sentences back; a lookup already under way finishes
    // with its old copy.
    slot.translator = std::move(translator);
}
