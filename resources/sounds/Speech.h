#pragma once
// The catalogue's dialogue lines: each title spoken by espeak-ng in a voice of its own, brought
// to the music's format (44.1 kHz stereo) with a short pause before and after. Single-threaded.
#include <string>

#include "Synth.h"

namespace velora::sounds {

struct Voice {
    std::string name;  // espeak-ng voice with variant, e.g. "en-us+f3"
    int wordsPerMinute;
    int pitch;  // 0 … 99, espeak-ng's default 50
};

// The voice each dialogue line is spoken in; line `index` counts the dialogue titles from 0.
Voice voiceForLine(size_t index);

// Speaks `text` with the espeak-ng program at `espeakPath`, using `scratchWav` as its output
// file (removed afterwards). Throws std::runtime_error when espeak-ng fails or its file cannot
// be read.
Stereo speak(const std::string& espeakPath, const std::string& text, const Voice& voice,
             const std::string& scratchWav);

}  // namespace velora::sounds
