/*
 * Turns a recipe (tempo, key, chord progression, instruments, groove, seed) into a finished stereo
 * mix. arrange() hands the recipe to an Arranger, which composes two four-bar melody phrases and
 * then walks the piece bar by bar, adding chords, bass, drums and melody to one shared buffer.
 * Pitches stay scale degrees counted from the tonic until the last moment, when they become MIDI
 * numbers and then frequencies. Room effect, trimming, levelling, fades and limiting follow once
 * every bar is in, in that order. Choices and small irregularities come from generators seeded by
 * the recipe, so the number and order of draws shape the result.
 */
#include "Pieces.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velora::sounds {
namespace {

// Semitones above the tonic for the seven degrees of the scale, indexed 0 to 6; semitonesOf() adds
// whole octaves for degrees outside that range. The second table is the natural minor.
constexpr std::array<int, 7> kMajorSteps{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinorSteps{0, 2, 3, 5, 7, 8, 10};

// Rounds towards minus infinity, where C++ division rounds towards zero. For -1 and 7 the plain
// quotient is 0, but the remainder is non-zero and the signs differ, so the result is -1.
int floorDivide(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Accepts negative degrees and degrees past the octave. In major, degree 9 is octave 1, step 2,
// giving 12 + 4 = 16 semitones; degree -1 is octave -1, step 6, giving -12 + 11 = -1, the note
// just below the tonic.
int semitonesOf(int degree, Mode mode) {
    const auto& steps = mode == Mode::major ? kMajorSteps : kMinorSteps;
    // Flooring keeps degree - 7 * octave within 0 to 6, which the table lookup relies on;
    // truncation would give a negative index for degrees below the tonic.
    int octave = floorDivide(degree, 7);
    return 12 * octave + steps[static_cast<size_t>(degree - 7 * octave)];
}

// Moves `midi` by octaves into [low, low + 12).
int intoOctave(int midi, int low) {
    while (midi < low) {
        midi += 12;
    }
    while (midi >= low + 12) {
        midi -= 12;
    }
    return midi;
}

// A melody note within a four-bar phrase; positions and lengths in eighths.
struct PhraseNote {
    // Counts 0 to 3 within the phrase, not within the piece; play() compares it with the current
    // bar's place in its phrase.
    int bar;
    int eighth;
    int length;
    int degree;  // scale degree above the tonic
};
using Phrase = std::vector<PhraseNote>;

// Rhythms of one bar, in eighths; the endings close a phrase on a long note.
const std::vector<std::vector<int>> kBarRhythms{
    {2, 2, 2, 2},    {3, 1, 2, 2}, {2, 1, 1, 4},       {1, 1, 2, 1, 1, 2},
    {2, 2, 1, 1, 2}, {3, 3, 2},    {1, 1, 1, 1, 2, 2}, {4, 2, 2},
};
// Each rhythm here and in kBarRhythms must add up to 8 eighths, or notes would leave a hole in the
// bar or spill into the next. composePhrase() also has the sizes of both lists, 4 and 8, written
// into its draws.
const std::vector<std::vector<int>> kEndingRhythms{{2, 2, 4}, {4, 4}, {3, 1, 4}, {6, 2}};

// The melody's compass in scale degrees, from one step below the tonic to a fourth above its
// octave. It spans more than an octave, so any chord tone has at least one octave placement inside
// it.
constexpr int kLowestDegree = -1;
constexpr int kHighestDegree = 10;

// Strong beats land on a tone of the bar's chord near the previous note; the others move by
// step, so the line sings rather than jumps.
Phrase composePhrase(const std::array<int, 4>& progression, uint32_t seed) {
    // All choices for the phrase draw from this one generator. Adding, removing or reordering a
    // draw changes every later note, and so the tune of every recipe.
    Noise random(seed);
    Phrase phrase;
    // Starts the line from the fifth of the scale. With a first chord on degree 0, that fifth is
    // itself the nearest chord tone, so the phrase opens on it.
    int previous = 4;
    for (int bar = 0; bar < 4; ++bar) {
        const bool ending = bar == 3;
        const auto& rhythm = ending ? kEndingRhythms[static_cast<size_t>(random.nextIndex(4))]
                                    : kBarRhythms[static_cast<size_t>(random.nextIndex(8))];
        const int root = progression[static_cast<size_t>(bar)];
        int eighth = 0;
        for (size_t i = 0; i < rhythm.size(); ++i) {
            const int length = rhythm[i];
            // Positions 0 and 4 are the first and third beats of the bar. With the rhythm 3, 3, 2
            // the notes start at 0, 3 and 6, so only the first is strong.
            const bool strong = eighth % 4 == 0;
            const bool last = ending && i + 1 == rhythm.size();
            // Only weak notes may be dropped, so the chord tones on strong beats and the closing
            // note remain. The draw is skipped for those notes because of the short circuit. A
            // rest leaves `previous` alone, so the next note still moves from the last one that
            // sounded.
            if (!strong && !last && random.nextIndex(7) == 0) {
                eighth += length;  // a breath
                continue;
            }
            int degree = previous;
            if (strong || last) {
                // The nearest chord tone (the root itself to close the phrase).
                int best = previous, bestDistance = 100;
                for (int tone : last ? std::vector<int>{0} : std::vector<int>{0, 2, 4}) {
                    for (int octave = -1; octave <= 2; ++octave) {
                        int candidate = root + tone + 7 * octave;
                        // Repeating the previous note costs 1, the same as moving one degree, so a
                        // note is not held merely because it fits. Ties go to the candidate tried
                        // first: from degree 1 over root 0, degrees 0 and 2 both cost 1, and 0
                        // wins.
                        int distance = std::abs(candidate - previous) + (candidate == previous);
                        if (candidate >= kLowestDegree && candidate <= kHighestDegree &&
                            distance < bestDistance) {
                            best = candidate;
                            bestDistance = distance;
                        }
                    }
                }
                degree = best;
            } else {
                // Single steps appear twice, so they are twice as likely as leaps of two degrees.
                // Zero is absent, so a weak note differs from the one before it.
                static constexpr int kSteps[] = {-2, -1, -1, 1, 1, 2};
                degree = previous + kSteps[random.nextIndex(6)];
                if (degree < kLowestDegree || degree > kHighestDegree) {
                    // Mirrors a step that leaves the compass back inside it: from 10, a step of +2
                    // gives 12, which becomes 20 - 12 = 8.
                    degree = 2 * previous - degree;
                }
            }
            phrase.push_back({bar, eighth, length, degree});
            previous = degree;
            eighth += length;
        }
    }
    return phrase;
}

// Renders one recipe into one mix. It keeps a reference to the recipe, which must outlive it, and
// play() moves the mix out, so an instance serves for a single call. beat_ must stay declared
// before bar_, which is computed from it. The mix starts three seconds longer than the piece to
// give the last bar and ringing notes space; finish() cuts the excess.
class Arranger {
  public:
    explicit Arranger(const PieceRecipe& recipe)
        : recipe_(recipe),
          beat_(60.0 / recipe.beatsPerMinute),
          bar_(4 * beat_),
          mix_(static_cast<size_t>((recipe.seconds + 3.0) * kSampleRate)),
          humanise_(recipe.seed * 7919u + 1u) {}

    Stereo play() {
        // Rounded up so that music covers the full length. At 104 beats per minute a bar lasts
        // about 2.31 s, so 8 s needs 3.47 bars and gets 4; the last one is cut short under the
        // fade.
        const int bars = static_cast<int>(std::ceil(recipe_.seconds / bar_));
        // Long pieces spend their first bar on a tonic chord, bass and light percussion. At 12 s
        // and 118 beats per minute there are 6 bars: the intro, one whole phrase and the final
        // bar.
        const bool withIntro = recipe_.seconds >= 12.0;
        const Phrase phrases[2] = {composePhrase(recipe_.progression, recipe_.seed),
                                   composePhrase(recipe_.progression, recipe_.seed + 101)};
        for (int bar = 0; bar < bars; ++bar) {
            const bool intro = withIntro && bar == 0;
            const bool final = bar == bars - 1;
            const int inPhrase = bar - (withIntro ? 1 : 0);
            // During the intro inPhrase is -1, so the test must come before the lookup to avoid a
            // negative index. The intro and final bar both sit on the tonic chord.
            const int chord = intro || final ? 0 : recipe_.progression[inPhrase % 4];
            // Adding 4 keeps the index non-negative whatever the bar; in the intro it comes to 4 %
            // 4 = 0, the first chord of the progression.
            const int nextChord = recipe_.progression[(inPhrase + 1 + 4) % 4];
            playChords(bar, chord, final);
            playBass(bar, chord, final ? 0 : nextChord, final);
            playDrums(bar, intro, final);
            if (final) {
                // The piece closes on the tonic, held for all 8 eighths, whatever the phrase would
                // have played here.
                playMelodyNote(bar, 0, 8, 0);
            } else if (!intro) {
                // Sections run A A B A.
                const int section = (inPhrase / 4) % 4;
                const Phrase& phrase = phrases[section == 2 ? 1 : 0];
                for (const PhraseNote& note : phrase) {
                    if (note.bar == inPhrase % 4) {
                        playMelodyNote(bar, note.eighth, note.length, note.degree);
                    }
                }
            }
        }
        // The room effect comes before finish() so that its sound is included in the levelling,
        // the fades and the limiter.
        addRoom(mix_, recipe_.room);
        finish();
        return std::move(mix_);
    }

  private:
    double at(int bar, double eighth) const {
        // Swing delays the odd eighths by a fraction of an eighth. At 82 beats per minute an
        // eighth is about 0.366 s, so a swing of 0.3 makes them some 0.11 s late. The exact
        // comparison holds because callers pass whole eighths as integers or halves, both exact in
        // a double.
        const bool offbeat = std::fmod(eighth, 2.0) == 1.0;
        return bar * bar_ + eighth * beat_ / 2 + (offbeat ? recipe_.swing * beat_ / 2 : 0.0);
    }
    double eighths(double count) const { return count * beat_ / 2; }
    // A few milliseconds and a few per cent either way, so that repeats do not sound stamped.
    double jitter() { return humanise_.next() * 0.004; }
    float velocity() { return static_cast<float>(1.0 + 0.08 * humanise_.next()); }
    // The added 1 keeps the seed away from zero.
    uint32_t nextSeed() { return static_cast<uint32_t>(humanise_.nextIndex(1 << 30)) + 1u; }

    int melodyMidi(int degree) const {
        return recipe_.tonicMidi + semitonesOf(degree, recipe_.mode);
    }
    // Stacks thirds on the root by taking every second degree, then folds each note into the
    // octave from 15 semitones below the tonic. Consecutive chords thus stay in one register
    // instead of jumping with their roots. With tonic 72 in major, root 4 gives 67, 71 and 74,
    // which fold to 67, 59 and 62.
    std::array<int, 3> chordMidi(int root) const {
        std::array<int, 3> notes{};
        for (int i = 0; i < 3; ++i) {
            notes[static_cast<size_t>(i)] =
                intoOctave(recipe_.tonicMidi - 12 + semitonesOf(root + 2 * i, recipe_.mode),
                           recipe_.tonicMidi - 15);
        }
        // Callers depend on low-to-high order: it sets the stereo spread, the arpeggio's shape and
        // the direction of the strum.
        std::sort(notes.begin(), notes.end());
        return notes;
    }
    // Folds into the octave directly beneath the one chordMidi() uses, so these notes stay below
    // the chords.
    int bassMidi(int degree) const {
        return intoOctave(recipe_.tonicMidi - 24 + semitonesOf(degree, recipe_.mode),
                          recipe_.tonicMidi - 27);
    }

    void note(Instrument instrument, int midi, double start, double seconds, float gain,
              float pan) {
        // Jitter can be negative, so a note on the very first beat could start before time zero;
        // the clamp prevents that.
        mix_.mix(playNote(instrument, midiToHz(midi), seconds, nextSeed()),
                 std::max(0.0, start + jitter()), gain * velocity(), pan);
    }

    void playMelodyNote(int bar, int eighth, int length, int degree) {
        // Loudness per melody instrument, indexed by the enumerator's numeric value. Any change to
        // the order or number of instruments in the enum must be matched here.
        static constexpr float kGain[] = {0.30f, 0.24f, 0.22f, 0.16f, 0.30f, 0.20f, 0.17f};
        const float gain = kGain[static_cast<int>(recipe_.melody)];
        note(recipe_.melody, melodyMidi(degree), at(bar, eighth), eighths(length) * 0.92, gain,
             0.1f);
    }

    void playChords(int bar, int root, bool final) {
        const std::array<int, 3> notes = chordMidi(root);
        const float gain = recipe_.chords == Instrument::pad ? 0.085f : 0.11f;
        const Instrument instrument = recipe_.chords;
        // The final bar is held whatever the comping style, so the piece comes to rest. Its three
        // notes are panned left, centre and right.
        if (final || recipe_.comping == Comping::sustained) {
            for (size_t i = 0; i < notes.size(); ++i) {
                note(instrument, notes[i], at(bar, 0), bar_ * 0.97, gain,
                     -0.35f + 0.35f * static_cast<float>(i));
            }
            return;
        }
        switch (recipe_.comping) {
            case Comping::arpeggio: {
                // The notes lie within one octave, so the lowest raised by 12 is the top of the
                // figure. Each note lasts 1.6 eighths and overlaps its successor.
                const int order[8] = {notes[0], notes[1], notes[2],      notes[0] + 12,
                                      notes[2], notes[1], notes[0] + 12, notes[1]};
                for (int e = 0; e < 8; ++e) {
                    note(instrument, order[e], at(bar, e), eighths(1.6), gain * 1.1f,
                         e % 2 ? 0.3f : -0.3f);
                }
                break;
            }
            case Comping::offbeat:
                for (int e = 1; e < 8; e += 2) {
                    for (int n : notes) {
                        note(instrument, n, at(bar, e), eighths(0.8), gain * 0.85f, -0.25f);
                    }
                }
                break;
            case Comping::strummed: {
                static constexpr int kHits[] = {0, 3, 4, 6};
                for (size_t h = 0; h < 4; ++h) {
                    // A strum lasts until the next one, or until the bar's end at 8, giving
                    // lengths of 3, 1, 2 and 2 eighths before the slight shortening.
                    const int next = h + 1 < 4 ? kHits[h + 1] : 8;
                    for (size_t i = 0; i < notes.size(); ++i) {
                        note(instrument, notes[i],
                             at(bar, kHits[h]) + 0.012 * static_cast<double>(i),
                             eighths(next - kHits[h]) * 0.95, gain * (h == 0 ? 1.0f : 0.8f), -0.3f);
                    }
                }
                break;
            }
            case Comping::sustained:
                break;
        }
    }

    void bassNoteAt(int midi, double start, double seconds) {
        // Bass notes vary in strength but get no jitter, so they hold the grid exactly and need no
        // clamp at zero.
        mix_.mix(bassNote(midiToHz(midi), seconds), start, 0.34f * velocity(), 0.0f);
    }

    void playBass(int bar, int root, int nextRoot, bool final) {
        const int low = bassMidi(root);
        if (final) {
            bassNoteAt(low, at(bar, 0), bar_ * 0.9);
            return;
        }
        switch (recipe_.bass) {
            case BassLine::roots:
                bassNoteAt(low, at(bar, 0), eighths(3.5));
                bassNoteAt(low, at(bar, 4), eighths(3.5));
                break;
            case BassLine::rootFifth:
                bassNoteAt(low, at(bar, 0), eighths(2));
                bassNoteAt(bassMidi(root + 4), at(bar, 4), eighths(1.8));
                bassNoteAt(low, at(bar, 6), eighths(1.5));
                break;
            case BassLine::pulse:
                for (int e = 0; e < 8; ++e) {
                    // The fourth eighth of each half bar jumps up an octave.
                    bassNoteAt(e % 4 == 3 ? low + 12 : low, at(bar, e), eighths(0.85));
                }
                break;
            case BassLine::walking: {
                // The fourth beat sits a semitone below the bass note of nextRoot. With tonic 65
                // in major, going from root 5 to root 1 walks 38, 41, 45, 42, and root 1 itself is
                // 43.
                const int approach = bassMidi(nextRoot) - 1;
                const int walk[4] = {low, bassMidi(root + 2), bassMidi(root + 4), approach};
                for (int q = 0; q < 4; ++q) {
                    bassNoteAt(walk[q], at(bar, 2 * q), eighths(1.8));
                }
                break;
            }
        }
    }

    void hit(Drum drum, int bar, double eighth, float gain, float pan = 0.0f) {
        // Positions between eighths stay on the straight grid; whole eighths go through at() and
        // take the swing.
        const bool sixteenth = std::fmod(eighth, 1.0) != 0.0;
        const double start = sixteenth ? bar * bar_ + eighth * beat_ / 2 : at(bar, eighth);
        mix_.mix(playDrum(drum, nextSeed()), std::max(0.0, start + jitter()), gain * velocity(),
                 pan);
    }

    void playDrums(int bar, bool intro, bool final) {
        if (final) {
            hit(Drum::kick, bar, 0, 0.5f);
            hit(Drum::openHat, bar, 0, 0.05f, 0.3f);
            return;
        }
        // In the intro only the hats and shakers of a groove play; kick, snare, rim and clap wait
        // for the first phrase.
        const bool fullKit = !intro;
        switch (recipe_.groove) {
            case Groove::shaker:
                for (int e = 0; e < 8; ++e) {
                    hit(Drum::shaker, bar, e, e % 2 ? 0.12f : 0.07f, 0.35f);
                }
                if (fullKit) {
                    hit(Drum::kick, bar, 0, 0.38f);
                    hit(Drum::rim, bar, 2, 0.10f, -0.2f);
                    hit(Drum::rim, bar, 6, 0.10f, -0.2f);
                }
                break;
            case Groove::backbeat:
                for (int e = 0; e < 8; ++e) {
                    hit(Drum::closedHat, bar, e, e % 2 ? 0.06f : 0.08f, 0.3f);
                }
                if (fullKit) {
                    hit(Drum::kick, bar, 0, 0.55f);
                    hit(Drum::kick, bar, 4, 0.5f);
                    // Uses the bar number in the piece, so after an intro the extra kick falls in
                    // the first and third bars of a phrase.
                    if (bar % 2 == 1) {
                        hit(Drum::kick, bar, 5, 0.35f);
                    }
                    hit(Drum::snare, bar, 2, 0.3f, -0.1f);
                    hit(Drum::snare, bar, 6, 0.3f, -0.1f);
                }
                break;
            case Groove::fourOnTheFloor:
                for (int s = 0; s < 16; ++s) {
                    hit(Drum::closedHat, bar, s / 2.0, 0.03f, 0.35f);
                }
                for (int e = 1; e < 8; e += 2) {
                    hit(Drum::openHat, bar, e, 0.045f, -0.3f);
                }
                if (fullKit) {
                    for (int e = 0; e < 8; e += 2) {
                        hit(Drum::kick, bar, e, 0.55f);
                    }
                    hit(Drum::clap, bar, 2, 0.28f, 0.1f);
                    hit(Drum::clap, bar, 6, 0.28f, 0.1f);
                }
                break;
            case Groove::halfTime:
                for (int e = 0; e < 8; ++e) {
                    hit(Drum::closedHat, bar, e, 0.05f, 0.3f);
                }
                hit(Drum::shaker, bar, 3, 0.08f, -0.35f);
                hit(Drum::shaker, bar, 7, 0.08f, -0.35f);
                if (fullKit) {
                    hit(Drum::kick, bar, 0, 0.5f);
                    hit(Drum::kick, bar, 3, 0.3f);
                    hit(Drum::snare, bar, 4, 0.3f, -0.1f);
                }
                break;
            case Groove::busy:
                for (int s = 0; s < 16; ++s) {
                    hit(Drum::closedHat, bar, s / 2.0, s % 2 ? 0.035f : 0.05f, 0.3f);
                }
                if (fullKit) {
                    hit(Drum::kick, bar, 0, 0.55f);
                    hit(Drum::kick, bar, 3, 0.4f);
                    hit(Drum::kick, bar, 5, 0.45f);
                    hit(Drum::snare, bar, 2, 0.3f, -0.1f);
                    hit(Drum::snare, bar, 6, 0.3f, -0.1f);
                    // A very quiet snare on the last sixteenth, leading into the next bar.
                    hit(Drum::snare, bar, 7.5, 0.08f, -0.1f);
                }
                break;
        }
    }

    // Exactly the recipe's length, with gentle fades, levelled and softly limited.
    void finish() {
        // Trimming comes before the measurement, so sound beyond the end does not affect the
        // level.
        const auto frames = static_cast<size_t>(recipe_.seconds * kSampleRate);
        mix_.left.resize(frames);
        mix_.right.resize(frames);
        double sumOfSquares = 0;
        for (size_t i = 0; i < frames; ++i) {
            const double left = static_cast<double>(mix_.left[i]);
            const double right = static_cast<double>(mix_.right[i]);
            sumOfSquares += left * left + right * right;
        }
        const double rms = std::sqrt(sumOfSquares / (2.0 * static_cast<double>(frames)));
        // Scales both channels by one factor to a common average loudness, keeping the stereo
        // balance. A silent mix has an RMS of 0 and keeps a gain of 1 rather than dividing by
        // zero.
        const double level = rms > 0 ? 0.14 / rms : 1.0;
        const double fadeIn = 0.01;
        // A fifth of the piece, at most 2 s: an 8 s piece fades over 1.6 s, and anything from 10 s
        // up over 2 s.
        const double fadeOut = std::min(2.0, 0.2 * recipe_.seconds);
        for (size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            double gain = level;
            if (t < fadeIn) {
                gain *= t / fadeIn;
            }
            const double untilEnd = recipe_.seconds - t;
            if (untilEnd < fadeOut) {
                // Half a cosine: the factor is 1 where the fade begins, 0.5 midway and approaches
                // 0 at the end, with no abrupt change of slope.
                gain *= 0.5 - 0.5 * std::cos(std::numbers::pi * untilEnd / fadeOut);
            }
            mix_.left[i] = limit(static_cast<double>(mix_.left[i]) * gain);
            mix_.right[i] = limit(static_cast<double>(mix_.right[i]) * gain);
        }
    }

    // Linear up to 0.7, then bending smoothly towards 0.89 (-1 dBFS).
    static float limit(double x) {
        constexpr double knee = 0.7, room = 0.19;
        const double magnitude = std::abs(x);
        if (magnitude <= knee) {
            return static_cast<float>(x);
        }
        // tanh has slope 1 at zero, so the curve leaves the straight part without a kink. An input
        // of 0.89 becomes about 0.845, and an input of 2 ends up practically at 0.89.
        const double bent = knee + room * std::tanh((magnitude - knee) / room);
        return static_cast<float>(std::copysign(bent, x));
    }

    const PieceRecipe& recipe_;
    double beat_;
    double bar_;
    Stereo mix_;
    Noise humanise_;
};

}  // namespace

// The table is built on the first call and lives until the program ends, so references and
// pointers into it stay valid. Entries are filled by position: swapping two values of compatible
// types, such as the melody and chord instruments, compiles but changes the piece.
const std::vector<PieceRecipe>& pieceRecipes() {
    using I = Instrument;
    static const std::vector<PieceRecipe> recipes{
        {"Morning Walk",
         8.0,
         104,
         72,
         Mode::major,
         {0, 4, 5, 3},
         I::marimba,
         I::pluck,
         Comping::strummed,
         BassLine::rootFifth,
         Groove::shaker,
         0.0,
         11,
         {0.6, 0.4, 0.25}},
        {"Paper Boats",
         9.5,
         88,
         67,
         Mode::major,
         {0, 3, 0, 4},
         I::bell,
         I::pad,
         Comping::sustained,
         BassLine::roots,
         Groove::halfTime,
         0.0,
         23,
         {0.85, 0.3, 0.35}},
        {"City Lights",
         12.0,
         118,
         69,
         Mode::minor,
         {0, 5, 2, 6},
         I::lead,
         I::pad,
         Comping::sustained,
         BassLine::pulse,
         Groove::fourOnTheFloor,
         0.0,
         37,
         {0.7, 0.4, 0.25}},
        {"Lazy Sunday",
         15.0,
         82,
         65,
         Mode::major,
         {0, 5, 1, 4},
         I::softLead,
         I::electricPiano,
         Comping::sustained,
         BassLine::walking,
         Groove::backbeat,
         0.3,
         41,
         {0.7, 0.5, 0.25}},
        {"Coast Road",
         18.0,
         110,
         74,
         Mode::major,
         {0, 3, 4, 3},
         I::pluck,
         I::pad,
         Comping::sustained,
         BassLine::rootFifth,
         Groove::backbeat,
         0.0,
         53,
         {0.7, 0.4, 0.25}},
        {"Golden Hour",
         22.0,
         92,
         63,
         Mode::major,
         {0, 2, 3, 4},
         I::softLead,
         I::electricPiano,
         Comping::arpeggio,
         BassLine::roots,
         Groove::halfTime,
         0.0,
         67,
         {0.8, 0.4, 0.3}},
        {"Night Market",
         26.0,
         124,
         76,
         Mode::minor,
         {0, 6, 5, 6},
         I::marimba,
         I::pluck,
         Comping::offbeat,
         BassLine::pulse,
         Groove::busy,
         0.0,
         71,
         {0.6, 0.4, 0.22}},
        {"Warm Breeze",
         30.0,
         96,
         70,
         Mode::major,
         {0, 5, 3, 4},
         I::pluck,
         I::pad,
         Comping::sustained,
         BassLine::walking,
         Groove::shaker,
         0.2,
         83,
         {0.75, 0.4, 0.3}},
        {"Little Steps",
         36.0,
         132,
         72,
         Mode::major,
         {0, 3, 4, 0},
         I::marimba,
         I::pluck,
         Comping::offbeat,
         BassLine::rootFifth,
         Groove::backbeat,
         0.0,
         97,
         {0.6, 0.4, 0.2}},
        {"Quiet Forest",
         42.0,
         72,
         74,
         Mode::minor,
         {0, 5, 3, 4},
         I::bell,
         I::pad,
         Comping::sustained,
         BassLine::roots,
         Groove::shaker,
         0.0,
         101,
         {0.9, 0.3, 0.4}},
        {"Skyline Run",
         50.0,
         128,
         71,
         Mode::minor,
         {0, 5, 2, 6},
         I::lead,
         I::pluck,
         Comping::arpeggio,
         BassLine::pulse,
         Groove::fourOnTheFloor,
         0.0,
         113,
         {0.7, 0.4, 0.22}},
        {"Long Way Home",
         60.0,
         100,
         67,
         Mode::major,
         {0, 4, 5, 3},
         I::softLead,
         I::electricPiano,
         Comping::strummed,
         BassLine::rootFifth,
         Groove::backbeat,
         0.15,
         127,
         {0.75, 0.45, 0.28}},
    };
    return recipes;
}

// Needs an exact, case-sensitive match and returns null for an unknown title, so callers must
// check. The pointer refers to the shared table and must not be deleted.
const PieceRecipe* recipeFor(const std::string& title) {
    for (const PieceRecipe& recipe : pieceRecipes()) {
        if (recipe.title == title) {
            return &recipe;
        }
    }
    return nullptr;
}

Stereo arrange(const PieceRecipe& recipe) {
    // A fresh Arranger for each call gives every piece an empty mix and newly seeded generators;
    // the recipe need only live until the call returns.
    return Arranger(recipe).play();
}

}  // namespace velora::sounds
