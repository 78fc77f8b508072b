#pragma once
// The sound sources of the catalogue's music: a stereo mix buffer, envelopes, instruments and
// drums, all plain arithmetic on float samples at 44.1 kHz. Deterministic: the same notes give the
// same samples on every build. Single-threaded.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velora::sounds {

inline constexpr int kSampleRate = 44100;

using Mono = std::vector<float>;

struct Stereo {
    Mono left;
    Mono right;

    explicit Stereo(size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t frames() const { return left.size(); }
    // Adds `voice` from `startSeconds` on, at `gain`, placed by `pan` (-1 left … 1 right, equal
    // power); what falls past the end is dropped.
    void mix(const Mono& voice, double startSeconds, float gain, float pan);
};

// A small deterministic noise source (xorshift32), uniform in [-1, 1).
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    double next();
    // Whole numbers in [0, count).
    int nextIndex(int count);

  private:
    uint32_t state_;
};

// Equal-tempered frequency of a MIDI note (69 = A4 = 440 Hz).
double midiToHz(double note);

enum class Instrument { pluck, electricPiano, bell, pad, marimba, lead, softLead };

// One note of `seconds` (the key held that long; each instrument adds its own release or ring).
Mono playNote(Instrument instrument, double frequencyHz, double seconds, uint32_t seed);
// Bass: a round, slightly plucked low voice.
Mono bassNote(double frequencyHz, double seconds);

enum class Drum { kick, snare, closedHat, openHat, clap, shaker, rim };
Mono playDrum(Drum drum, uint32_t seed);

}  // namespace velora::sounds
