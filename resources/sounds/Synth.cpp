/*
 * Generates notes and drum hits as mono sample buffers and adds them into a stereo mix. Each
 * generator sizes its buffer first, usually the held time plus a release or ring, then fills it in
 * a single loop that derives the time t from the sample index. Filters, oscillators and noise are
 * locals of that call, so no state passes from one note to the next and variation comes only from
 * the seed. playNote and playDrum pick the generator, and Stereo::mix then pans the returned
 * buffer and adds it at its start time.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velora::sounds {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDt = 1.0 / kSampleRate;

// Rounds down to whole frames, so 0.5 s gives 22050. A negative time counts as zero, which also
// makes a negative start in mix begin at frame 0.
size_t framesFor(double seconds) {
    return static_cast<size_t>(std::max(0.0, seconds) * kSampleRate);
}

// Attack, decay to the sustain level while the key is held, then a linear release.
struct Adsr {
    double attack, decay, sustain, release;

    // With the pad's attack 0.35, decay 0.5 and sustain 0.8, t = 0.6 is halfway through the decay
    // and gives 1 - 0.2 * 0.5 = 0.9. A zero attack or decay skips its branch, so neither is ever
    // divided by when it is zero.
    double levelWhileHeld(double t) const {
        if (t < attack) {
            return t / attack;
        }
        if (t < attack + decay) {
            return 1.0 - (1.0 - sustain) * (t - attack) / decay;
        }
        return sustain;
    }
    // The release starts from the level reached when the key went up, not from the sustain level,
    // so a key let go during the attack makes no jump. The pad held for 0.175 s has reached 0.5
    // and is at 0.25 after 0.45 s of its 0.9 s release. The release is a divisor and has to be
    // above zero.
    double level(double t, double held) const {
        if (t < held) {
            return levelWhileHeld(t);
        }
        return levelWhileHeld(held) * std::max(0.0, 1.0 - (t - held) / release);
    }
    double length(double held) const { return held + release; }
};

// One-pole low-pass filter.
class LowPass {
  public:
    // The coefficient is the share of the remaining distance to the input covered in one sample:
    // about 0.215 at 1700 Hz, nearing 1 as the cutoff rises.
    explicit LowPass(double cutoffHz) : a_(1.0 - std::exp(-kTwoPi * cutoffHz * kDt)) {}
    double process(double x) {
        y_ += a_ * (x - y_);
        return y_;
    }

  private:
    double a_;
    double y_ = 0;
};

// The first-order correction that removes the aliasing step of a naive saw or square.
double polyBlep(double phase, double increment) {
    // Just after the wrap the correction climbs from -1 to 0 within one increment; just before it,
    // in the next branch, from 0 to 1. Subtracted from the saw, both sides meet at 0 instead of
    // jumping from 1 to -1.
    if (phase < increment) {
        double t = phase / increment;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - increment) {
        double t = (phase - 1.0) / increment;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Keeps its phase in cycles, in [0, 1), between calls, so the frequency may change at each sample
// without a break in the wave; the lead's vibrato depends on this.
class Oscillator {
  public:
    // Returns the phase from before the step and leaves the step in increment_, which saw and
    // square read for their correction. They must therefore call this first.
    double advance(double frequencyHz) {
        increment_ = frequencyHz * kDt;
        double current = phase_;
        phase_ += increment_;
        phase_ -= std::floor(phase_);
        return current;
    }
    double saw(double frequencyHz) {
        double p = advance(frequencyHz);
        return 2.0 * p - 1.0 - polyBlep(p, increment_);
    }
    double square(double frequencyHz) {
        double p = advance(frequencyHz);
        double value = p < 0.5 ? 1.0 : -1.0;
        value += polyBlep(p, increment_);
        // The square also falls at phase 0.5. Shifting by half a cycle brings that edge to the
        // wrap point polyBlep knows, and the sign is reversed because the edge goes down.
        value -= polyBlep(std::fmod(p + 0.5, 1.0), increment_);
        return value;
    }

  private:
    double phase_ = 0;
    double increment_ = 0;
};

// Karplus-Strong string: a noise burst circulating in a tuned, gently damped delay line.
Mono pluck(double frequencyHz, double seconds, uint32_t seed) {
    const double loop = kSampleRate / frequencyHz - 0.5;  // the averaging adds half a sample
    const int length = std::max(2, static_cast<int>(std::floor(loop - 0.1)));
    const double fraction = loop - length;  // made up by an all-pass, in [0.1, 1.1)
    const double allpass = (1.0 - fraction) / (1.0 + fraction);
    Noise noise(seed);
    // Low notes start from a duller burst: 220 Hz is filtered at 1760 Hz, and from 750 Hz up the
    // cutoff stays at 6000.
    LowPass soften(std::min(6000.0, frequencyHz * 8));
    std::vector<double> line(static_cast<size_t>(length));
    for (double& sample : line) {
        sample = soften.process(noise.next());
    }
    const double ring = 0.9;
    Mono out(framesFor(seconds + ring));
    const double damping = std::pow(0.001, 1.0 / (3.0 * kSampleRate));  // -60 dB in about 3 s
    double previousIn = 0, previousOut = 0;
    size_t position = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) * kDt;
        // Both neighbours are read before the slot at position is overwritten with the sample for
        // the next trip round the line.
        double current = line[position];
        double next = line[(position + 1) % line.size()];
        double averaged = 0.5 * (current + next) * damping;
        double tuned = allpass * averaged + previousIn - allpass * previousOut;
        previousIn = averaged;
        previousOut = tuned;
        // Releasing the key mutes the string quickly.
        double mute = t < seconds ? 1.0 : std::exp(-(t - seconds) / 0.12);
        // The unmuted value goes back into the line; the mute shapes only the output.
        line[position] = tuned;
        out[i] = static_cast<float>(current * mute);
        position = (position + 1) % line.size();
    }
    return out;
}

// Two-operator FM: the electric piano's tine and the bell.
Mono fm(double frequencyHz, double seconds, double ratio, double index, double indexDecay,
        double amplitudeDecay, double release) {
    // With no decay and full sustain this envelope only softens the start and the release. The
    // fading of the note comes from the exponentials in the loop.
    const Adsr envelope{0.003, 0.0, 1.0, release};
    Mono out(framesFor(envelope.length(seconds)));
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) * kDt;
        // The modulation sinks towards 0.1, not zero, so a little of the overtones remains. For
        // the bell it starts at 1.9 and is about 0.76 after half a second.
        double modulation = index * std::exp(-t / indexDecay) + 0.1;
        double value = std::sin(kTwoPi * frequencyHz * t +
                                modulation * std::sin(kTwoPi * frequencyHz * ratio * t));
        out[i] =
            static_cast<float>(value * std::exp(-t / amplitudeDecay) * envelope.level(t, seconds));
    }
    return out;
}

Mono electricPiano(double frequencyHz, double seconds) {
    Mono body = fm(frequencyHz, seconds, 1.0, 1.3, 0.45, 1.8, 0.18);
    for (size_t i = 0; i < body.size(); ++i) {
        double t = static_cast<double>(i) * kDt;
        double tine = 0.12 * std::sin(kTwoPi * frequencyHz * 2.0 * t) * std::exp(-t / 0.25);
        // Swings the level between 0.92 and 1.0, so the tremolo only ever lowers it.
        double tremolo = 1.0 - 0.08 * (0.5 + 0.5 * std::sin(kTwoPi * 4.5 * t));
        body[i] = static_cast<float>((static_cast<double>(body[i]) + tine) * tremolo);
    }
    return body;
}

Mono pad(double frequencyHz, double seconds) {
    const Adsr envelope{0.35, 0.5, 0.8, 0.9};
    Mono out(framesFor(envelope.length(seconds)));
    Oscillator voices[3];
    // Detuned by -8, 0 and +7 cents: at 440 Hz about 437.97, 440 and 441.78 Hz, which beat slowly
    // against each other.
    const double detune[3] = {std::pow(2.0, -8.0 / 1200), 1.0, std::pow(2.0, 7.0 / 1200)};
    // Two filters in series cut the saws' upper partials twice as steeply as one would.
    LowPass first(1700), second(1700);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) * kDt;
        double value = 0;
        for (int v = 0; v < 3; ++v) {
            value += voices[v].saw(frequencyHz * detune[v]);
        }
        value = second.process(first.process(value / 3.0));
        out[i] = static_cast<float>(value * envelope.level(t, seconds));
    }
    return out;
}

// The length of the key press does not damp the bar: a short note still rings for 0.6 s, and a
// longer one only gets a longer buffer for the same decay.
Mono marimba(double frequencyHz, double seconds) {
    const double ring = std::max(seconds, 0.6);
    Mono out(framesFor(ring));
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) * kDt;
        double value = std::sin(kTwoPi * frequencyHz * t) +
                       0.35 * std::sin(kTwoPi * frequencyHz * 3.93 * t) * std::exp(-t / 0.04);
        double attack = std::min(1.0, t / 0.002);
        out[i] = static_cast<float>(value * attack * std::exp(-t / 0.45));
    }
    return out;
}

// A singing lead with delayed vibrato: a filtered square, or a soft flute-like sine blend.
Mono lead(double frequencyHz, double seconds, bool soft) {
    const Adsr envelope = soft ? Adsr{0.035, 0.2, 0.65, 0.18} : Adsr{0.008, 0.12, 0.7, 0.1};
    Mono out(framesFor(envelope.length(seconds)));
    Oscillator oscillator;
    LowPass tone(soft ? 3000 : 2400), smooth(soft ? 3000 : 4200);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) * kDt;
        // The vibrato sets in at 0.2 s and is full at 0.5 s, when 440 Hz swings by 1.76 Hz either
        // way.
        double depth = t < 0.2 ? 0.0 : std::min(1.0, (t - 0.2) / 0.3) * 0.004;
        double frequency = frequencyHz * (1.0 + depth * std::sin(kTwoPi * 5.5 * t));
        double value;
        if (soft) {
            // Because the frequency varies, the phase is summed step by step; computing it as
            // frequency times t would bend the pitch more and more as t grows.
            phase += frequency * kDt;
            value = std::sin(kTwoPi * phase) + 0.12 * std::sin(3.0 * kTwoPi * phase) +
                    0.05 * std::sin(2.0 * kTwoPi * phase);
        } else {
            value = 0.6 * oscillator.square(frequency);
        }
        out[i] =
            static_cast<float>(smooth.process(tone.process(value)) * envelope.level(t, seconds));
    }
    return out;
}

// Subtracting the low-passed signal from the input leaves the part above highPassHz, and the
// second filter trims that above lowPassHz. The clap and shaker pass a decay of 10 s, which leaves
// the noise nearly flat for envelopes of their own.
Mono decayingNoise(uint32_t seed, double seconds, double highPassHz, double lowPassHz,
                   double decaySeconds) {
    Noise noise(seed);
    LowPass below(highPassHz), above(lowPassHz);
    Mono out(framesFor(seconds));
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) * kDt;
        double x = noise.next();
        double band = above.process(x - below.process(x));
        out[i] = static_cast<float>(band * std::exp(-t / decaySeconds));
    }
    return out;
}

}  // namespace

// Pan becomes an angle from 0 to a quarter turn: -1 gives gains 1 and 0, the centre about 0.707 on
// both sides. Samples are added without limiting, so loud overlaps can pass 1.0. The loop is
// bounded by the left channel's length, so both channels must stay equally long.
void Stereo::mix(const Mono& voice, double startSeconds, float gain, float pan) {
    const double angle =
        (static_cast<double>(std::clamp(pan, -1.0f, 1.0f)) + 1.0) * std::numbers::pi / 4.0;
    const auto leftGain = static_cast<float>(static_cast<double>(gain) * std::cos(angle));
    const auto rightGain = static_cast<float>(static_cast<double>(gain) * std::sin(angle));
    const size_t start = framesFor(startSeconds);
    for (size_t i = 0; i < voice.size() && start + i < frames(); ++i) {
        left[start + i] += voice[i] * leftGain;
        right[start + i] += voice[i] * rightGain;
    }
}

// The shifts never turn a non-zero state into zero, and the constructor replaces a zero seed, so
// the sequence cannot get stuck. Dividing by 2 to the 31st maps a state of 2147483648 to 0.
double Noise::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ / 2147483648.0 - 1.0;
}

// Steps the same sequence as next(), so mixing the two calls changes what both return later. The
// count must be above zero; a state of 17 with a count of 5 gives 2.
int Noise::nextIndex(int count) {
    next();
    return static_cast<int>(state_ % static_cast<uint32_t>(count));
}

// Twelve steps double the frequency, so 81 gives 880 Hz. Fractions of a note are allowed.
double midiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Only the pluck uses the seed. The bell is held for at least 1.5 s however short the note is.
Mono playNote(Instrument instrument, double frequencyHz, double seconds, uint32_t seed) {
    switch (instrument) {
        case Instrument::pluck:
            return pluck(frequencyHz, seconds, seed);
        case Instrument::electricPiano:
            return electricPiano(frequencyHz, seconds);
        case Instrument::bell:
            return fm(frequencyHz, std::max(seconds, 1.5), 3.5, 1.8, 0.5, 1.2, 0.4);
        case Instrument::pad:
            return pad(frequencyHz, seconds);
        case Instrument::marimba:
            return marimba(frequencyHz, seconds);
        case Instrument::lead:
            return lead(frequencyHz, seconds, false);
        case Instrument::softLead:
            return lead(frequencyHz, seconds, true);
    }
    // Reached only by a value outside the enumeration; the empty buffer adds nothing to a mix.
    return {};
}

Mono bassNote(double frequencyHz, double seconds) {
    const Adsr envelope{0.006, 0.3, 0.65, 0.07};
    Mono out(framesFor(envelope.length(seconds)));
    LowPass warm(900);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) * kDt;
        phase += frequencyHz * kDt;
        // The fourth harmonic dies away within a few hundredths of a second and gives the note its
        // plucked start; the lower three last as long as the envelope.
        double value = std::sin(kTwoPi * phase) + 0.3 * std::sin(2.0 * kTwoPi * phase) +
                       0.1 * std::sin(3.0 * kTwoPi * phase) +
                       0.35 * std::sin(4.0 * kTwoPi * phase) * std::exp(-t / 0.03);
        out[i] = static_cast<float>(warm.process(value) * envelope.level(t, seconds));
    }
    return out;
}

Mono playDrum(Drum drum, uint32_t seed) {
    switch (drum) {
        case Drum::kick: {
            Mono out(framesFor(0.5));
            Noise click(seed);
            double phase = 0;
            for (size_t i = 0; i < out.size(); ++i) {
                double t = static_cast<double>(i) * kDt;
                // The pitch falls from 141 Hz towards 46 Hz and is near 81 Hz after 35 ms. Summing
                // the phase keeps the sweep smooth.
                phase += (46.0 + 95.0 * std::exp(-t / 0.035)) * kDt;
                double body = std::sin(kTwoPi * phase) * std::exp(-t / 0.26);
                double tick = 0.25 * click.next() * std::exp(-t / 0.003);
                out[i] = static_cast<float>(body + tick);
            }
            return out;
        }
        case Drum::snare: {
            Mono out = decayingNoise(seed, 0.35, 900, 9000, 0.11);
            for (size_t i = 0; i < out.size(); ++i) {
                double t = static_cast<double>(i) * kDt;
                out[i] =
                    static_cast<float>(0.9 * static_cast<double>(out[i]) +
                                       0.55 * std::sin(kTwoPi * 188.0 * t) * std::exp(-t / 0.05));
            }
            return out;
        }
        case Drum::closedHat:
            return decayingNoise(seed, 0.12, 7000, 16000, 0.022);
        // Differs from the closed hat only in length and decay, so with one seed both start from
        // the same noise.
        case Drum::openHat:
            return decayingNoise(seed, 0.45, 7000, 16000, 0.16);
        case Drum::clap: {
            Mono out = decayingNoise(seed, 0.35, 800, 2600, 10.0);
            for (size_t i = 0; i < out.size(); ++i) {
                double t = static_cast<double>(i) * kDt;
                // Restarts every 11 ms, so the first 33 ms hold three quick bursts, each from full
                // level; after that a single tail falls from 0.6.
                double burst = std::fmod(t, 0.011);
                double envelope =
                    t < 0.033 ? std::exp(-burst / 0.004) : 0.6 * std::exp(-(t - 0.033) / 0.1);
                out[i] = static_cast<float>(static_cast<double>(out[i]) * 2.5 * envelope);
            }
            return out;
        }
        case Drum::shaker: {
            Mono out = decayingNoise(seed, 0.16, 5000, 14000, 10.0);
            for (size_t i = 0; i < out.size(); ++i) {
                double t = static_cast<double>(i) * kDt;
                // Both halves equal 1 at 15 ms, so the swell passes into the decay without a step.
                double envelope = t < 0.015 ? t / 0.015 : std::exp(-(t - 0.015) / 0.045);
                out[i] = static_cast<float>(static_cast<double>(out[i]) * envelope);
            }
            return out;
        }
        case Drum::rim: {
            Mono out(framesFor(0.08));
            for (size_t i = 0; i < out.size(); ++i) {
                double t = static_cast<double>(i) * kDt;
                out[i] = static_cast<float>(
                    (std::sin(kTwoPi * 1700.0 * t) + 0.6 * std::sin(kTwoPi * 520.0 * t)) *
                    std::exp(-t / 0.012));
            }
            return out;
        }
    }
    return {};
}

}  // namespace velora::sounds
