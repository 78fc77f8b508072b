#pragma once
// The catalogue's pieces of music: a short recipe for each title (length, tempo, key, chords,
// instruments, groove) and the arranger that plays a recipe into a finished stereo mix.
// Single-threaded.
#include <array>
#include <string>
#include <vector>

#include "Reverb.h"
#include "Synth.h"

namespace velora::sounds {

enum class Mode { major, minor };
enum class Comping { sustained, arpeggio, offbeat, strummed };
enum class BassLine { roots, rootFifth, pulse, walking };
enum class Groove { shaker, backbeat, fourOnTheFloor, halfTime, busy };

struct PieceRecipe {
    std::string title;
    double seconds;
    double beatsPerMinute;
    int tonicMidi;  // the melody's home note; chords sit an octave lower, the bass two
    Mode mode;
    std::array<int, 4> progression;  // one chord per bar, as scale degrees 0 (I) … 6 (vii)
    Instrument melody;
    Instrument chords;
    Comping comping;
    BassLine bass;
    Groove groove;
    double swing;  // 0 straight eighths … 0.33 triplet feel
    uint32_t seed;
    RoomSettings room;
};

const std::vector<PieceRecipe>& pieceRecipes();
// The recipe of `title`, or nullptr.
const PieceRecipe* recipeFor(const std::string& title);

// The whole piece, exactly recipe.seconds long, faded in and out and levelled to -1 dBFS peak.
Stereo arrange(const PieceRecipe& recipe);

}  // namespace velora::sounds
