// Generates the game's music and interface sounds as 16-bit PCM mono WAV files.
//
// Usage: synth_audio [OUTPUT_DIR]   (default: the assets/audio folder of the source tree)
//
// Everything is synthesised from a few oscillators, envelopes, filters and seeded noise, so the
// output is byte-identical on every run and the committed files can be regenerated at will.
// The two music tracks are rendered into circular buffers: a sound that rings past the end of the
// loop continues at its start, and every voice has died away by the loop point, so the tracks
// loop without a click and also start from silence on their first play.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace lockhaul {
namespace {

constexpr int kSampleRate = 22050;
constexpr double kTargetPeakDbfs = -1.0;

using Buffer = std::vector<float>;

int64_t SecondsToSamples(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * kSampleRate));
}

double MidiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// xorshift32: our own generator, so the noise does not depend on the standard library's
// distributions, which differ between implementations.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}

    // Uniform value in [-1, 1).
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state_;
};

// Topology-preserving state-variable filter; stays stable while its cutoff is swept per sample.
class Svf {
public:
    struct Out {
        double low;
        double band;
        double high;
    };

    Out Process(double input, double cutoffHz, double q) {
        const double fc = std::clamp(cutoffHz, 10.0, 0.45 * kSampleRate);
        const double g = std::tan(std::numbers::pi * fc / kSampleRate);
        const double k = 1.0 / std::max(q, 0.05);
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = input - ic2_;
        const double v1 = a1 * ic1_ + a2 * v3;
        const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        return {v2, v1, input - k * v1 - v2};
    }

private:
    double ic1_ = 0.0;
    double ic2_ = 0.0;
};

// Attack, decay and release in seconds, sustain as a level 0..1. The release runs from the
// level reached at note-off down to exactly zero, so a voice always ends in silence.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 1.0;
    double release = 0.05;

    double LevelHeld(double t) const {
        if (t < attack) {
            return t / attack;
        }
        const double d = t - attack;
        if (d < decay) {
            const double x = d / decay;
            return 1.0 + (sustain - 1.0) * (1.0 - (1.0 - x) * (1.0 - x));
        }
        return sustain;
    }

    double Level(double t, double gate) const {
        if (t < gate) {
            return LevelHeld(t);
        }
        const double r = (t - gate) / release;
        if (r >= 1.0) {
            return 0.0;
        }
        return LevelHeld(gate) * (1.0 - r) * (1.0 - r);
    }
};

enum class Wave { kSine, kTriangle, kSaw, kSquare };

// Correction that removes most of the aliasing of the saw and square edges.
double PolyBlep(double phase, double dt) {
    if (phase < dt) {
        const double x = phase / dt;
        return x + x - x * x - 1.0;
    }
    if (phase > 1.0 - dt) {
        const double x = (phase - 1.0) / dt;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

double Oscillator(Wave wave, double phase, double dt) {
    switch (wave) {
        case Wave::kSine:
            return std::sin(2.0 * std::numbers::pi * phase);
        case Wave::kTriangle:
            return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        case Wave::kSaw:
            return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
        case Wave::kSquare: {
            const double shifted = std::fmod(phase + 0.5, 1.0);
            return (phase < 0.5 ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(shifted, dt);
        }
    }
    return 0.0;
}

// One pitched note: unison oscillators into a low-pass filter whose cutoff follows its own
// decaying envelope, shaped by an amplitude envelope.
struct Tone {
    double note = 60.0;  // MIDI note number; fractions are allowed
    double gate = 0.5;   // seconds the note is held
    Adsr amp;
    Wave wave = Wave::kSaw;
    int unison = 1;
    double detuneCents = 0.0;
    double cutoffHz = 20000.0;
    double cutoffEnvHz = 0.0;  // added to the cutoff at note-on, decaying with cutoffDecay
    double cutoffDecay = 0.1;
    double q = 0.707;
    double vibratoHz = 0.0;
    double vibratoCents = 0.0;
    double vibratoDelay = 0.0;
    double glideCents = 0.0;  // pitch offset at note-on, gliding to zero over glideTime
    double glideTime = 0.05;
    double driftCents = 0.0;  // linear pitch change over the whole gate
    double subLevel = 0.0;    // sine one octave below, for bass weight
    uint32_t seed = 1;
};

Buffer Render(const Tone& tone) {
    const int64_t length = SecondsToSamples(tone.gate + tone.amp.release) + 1;
    Buffer out(static_cast<size_t>(length), 0.0f);
    Noise rng(tone.seed);
    std::vector<double> phases(static_cast<size_t>(tone.unison));
    for (double& p : phases) {
        p = 0.5 * (rng.Next() + 1.0);
    }
    double subPhase = 0.0;
    Svf filter;
    const double baseHz = MidiToHz(tone.note);
    for (int64_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double cents = tone.glideCents * std::exp(-t / std::max(tone.glideTime, 1e-4));
        cents += tone.driftCents * std::min(t / tone.gate, 1.0);
        if (tone.vibratoCents > 0.0 && t > tone.vibratoDelay) {
            const double depth = std::min((t - tone.vibratoDelay) / 0.2, 1.0);
            cents +=
                depth * tone.vibratoCents * std::sin(2.0 * std::numbers::pi * tone.vibratoHz * t);
        }
        const double hz = baseHz * std::pow(2.0, cents / 1200.0);
        double sum = 0.0;
        for (int v = 0; v < tone.unison; ++v) {
            const double spread =
                tone.unison == 1 ? 0.0 : (2.0 * v / (tone.unison - 1) - 1.0) * tone.detuneCents;
            const double dt = hz * std::pow(2.0, spread / 1200.0) / kSampleRate;
            double& phase = phases[static_cast<size_t>(v)];
            sum += Oscillator(tone.wave, phase, dt);
            phase += dt;
            phase -= std::floor(phase);
        }
        sum /= tone.unison;
        const double cutoff = tone.cutoffHz + tone.cutoffEnvHz * std::exp(-t / tone.cutoffDecay);
        double sample = filter.Process(sum, cutoff, tone.q).low;
        if (tone.subLevel > 0.0) {
            sample += tone.subLevel * std::sin(2.0 * std::numbers::pi * subPhase);
            subPhase += 0.5 * hz / kSampleRate;
            subPhase -= std::floor(subPhase);
        }
        out[static_cast<size_t>(i)] = static_cast<float>(sample * tone.amp.Level(t, tone.gate));
    }
    return out;
}

// Raised-cosine fades at both ends of a buffer.
void FadeEdges(Buffer& buffer, double fadeInSeconds, double fadeOutSeconds) {
    const auto n = static_cast<int64_t>(buffer.size());
    const int64_t in = std::min(SecondsToSamples(fadeInSeconds), n);
    const int64_t out = std::min(SecondsToSamples(fadeOutSeconds), n);
    for (int64_t i = 0; i < in; ++i) {
        buffer[static_cast<size_t>(i)] *= static_cast<float>(
            0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / in));
    }
    for (int64_t i = 0; i < out; ++i) {
        const double x = static_cast<double>(i + 1) / out;
        buffer[static_cast<size_t>(n - 1 - i)] *=
            static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * x));
    }
}

// Drum voices. Each returns a finite buffer that ends in silence.

Buffer Kick(double startHz, double endHz, double decay, double length, double click,
            uint32_t seed) {
    Buffer out(static_cast<size_t>(SecondsToSamples(length)), 0.0f);
    Noise rng(seed);
    Svf clickFilter;
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double hz = endHz + (startHz - endHz) * std::exp(-t / 0.03);
        const double body = std::sin(2.0 * std::numbers::pi * phase) * std::exp(-t / decay);
        phase += hz / kSampleRate;
        const double snap =
            clickFilter.Process(rng.Next(), 3000.0, 0.7).low * click * std::exp(-t / 0.004);
        out[i] = static_cast<float>(body + snap);
    }
    FadeEdges(out, 0.0005, 0.03);
    return out;
}

Buffer Snare(double toneHz, double noiseHz, double decay, double length, uint32_t seed) {
    Buffer out(static_cast<size_t>(SecondsToSamples(length)), 0.0f);
    Noise rng(seed);
    Svf filter;
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double hz = toneHz * (1.0 + 0.5 * std::exp(-t / 0.01));
        const double body = 0.6 * std::sin(2.0 * std::numbers::pi * phase) * std::exp(-t / 0.05);
        phase += hz / kSampleRate;
        const double rattle = filter.Process(rng.Next(), noiseHz, 0.8).band * std::exp(-t / decay);
        out[i] = static_cast<float>(body + 1.4 * rattle);
    }
    FadeEdges(out, 0.0005, 0.03);
    return out;
}

// Filtered noise burst: hats, shakers, rim clicks, risers. mode 0 = band-pass, 1 = high-pass.
Buffer NoiseHit(double cutoffHz, double q, int mode, double attack, double decay, double length,
                uint32_t seed) {
    Buffer out(static_cast<size_t>(SecondsToSamples(length)), 0.0f);
    Noise rng(seed);
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const Svf::Out f = filter.Process(rng.Next(), cutoffHz, q);
        const double env = std::min(t / attack, 1.0) * std::exp(-std::max(t - attack, 0.0) / decay);
        out[i] = static_cast<float>((mode == 0 ? f.band : f.high) * env);
    }
    FadeEdges(out, 0.0, std::min(0.02, length * 0.5));
    return out;
}

// A mix bus. A looping bus wraps everything that rings past its end around to its start.
class Mix {
public:
    Mix(int64_t length, bool loop) : samples_(static_cast<size_t>(length), 0.0f), loop_(loop) {}

    void Add(const Buffer& voice, int64_t start, double gain) {
        const auto n = static_cast<int64_t>(samples_.size());
        for (size_t i = 0; i < voice.size(); ++i) {
            int64_t at = start + static_cast<int64_t>(i);
            if (loop_) {
                at = ((at % n) + n) % n;
            } else if (at < 0 || at >= n) {
                continue;
            }
            samples_[static_cast<size_t>(at)] += static_cast<float>(voice[i] * gain);
        }
    }

    void Add(const Mix& bus, double gain) { Add(bus.samples_, 0, gain); }

    // Feedback echo as a sum of decaying taps; on a loop the taps wrap, so the echo is seamless.
    void Echo(double delaySeconds, double feedback, int taps, double lowpassHz) {
        const Buffer dry = samples_;
        const int64_t delay = SecondsToSamples(delaySeconds);
        double gain = 1.0;
        Mix wetBus(static_cast<int64_t>(samples_.size()), loop_);
        for (int k = 1; k <= taps; ++k) {
            gain *= feedback;
            wetBus.Add(dry, delay * k, gain);
        }
        wetBus.Filter([&](Svf& f, double x) { return f.Process(x, lowpassHz, 0.6).low; });
        Add(wetBus, 1.0);
    }

    // Runs a stateful filter over the bus. On a loop it runs twice around the circle so the
    // state at the start equals the state at the end, and the loop point stays continuous.
    void Filter(const std::function<double(Svf&, double)>& step) {
        Svf state;
        if (loop_) {
            for (float s : samples_) {
                step(state, s);
            }
        }
        for (float& s : samples_) {
            s = static_cast<float>(step(state, s));
        }
    }

    // Removes DC and sub-audible rumble with a gentle 20 Hz high-pass.
    void BlockDc() {
        Filter([](Svf& f, double x) { return f.Process(x, 20.0, 0.707).high; });
    }

    // Soft saturation that rounds off the drum peaks so the track sits louder after normalising.
    void Saturate(double drive) {
        const float peak = Peak();
        if (peak <= 0.0f) {
            return;
        }
        const double norm = std::tanh(drive);
        for (float& s : samples_) {
            s = static_cast<float>(std::tanh(drive * s / peak) / norm);
        }
    }

    float Peak() const {
        float peak = 0.0f;
        for (float s : samples_) {
            peak = std::max(peak, std::abs(s));
        }
        return peak;
    }

    // Scales the bus so its peak sits at targetDbfs.
    void Normalise(double targetDbfs) {
        const float peak = Peak();
        if (peak <= 0.0f) {
            return;
        }
        const double gain = std::pow(10.0, targetDbfs / 20.0) / peak;
        for (float& s : samples_) {
            s = static_cast<float>(s * gain);
        }
    }

    const Buffer& Samples() const { return samples_; }
    Buffer& Samples() { return samples_; }

private:
    Buffer samples_;
    bool loop_;
};

// Timing grid of a track in samples; tempos are chosen so that a sixteenth is a whole number of
// samples, which keeps every bar, and so the whole loop, exactly the same length.
struct Grid {
    int64_t sixteenth;

    int64_t Beat() const { return sixteenth * 4; }
    int64_t Bar() const { return sixteenth * 16; }
    int64_t At(int bar, double beat) const {
        return bar * Bar() + static_cast<int64_t>(std::llround(beat * static_cast<double>(Beat())));
    }
    double Seconds(double beats) const { return beats * static_cast<double>(Beat()) / kSampleRate; }
};

// ---------------------------------------------------------------------------------------------
// Main menu: D major, 98 BPM, twelve bars. Warm pad and a round bass carry the chords, a soft
// plucked arpeggio keeps it moving, a bell-like melody with echo enters in the second phrase,
// and a light kick, rim and shaker give it a relaxed pulse. The last bar breathes out so the
// loop comes back in fresh.

Buffer MainMenuMusic() {
    const Grid grid{3375};  // 98 BPM
    constexpr int kBars = 12;
    const int64_t length = grid.Bar() * kBars;

    struct Chord {
        std::array<int, 4> pad;
        int bass;
        int fifth;
    };
    const Chord d{{57, 62, 66, 69}, 38, 45};
    const Chord aOverCs{{57, 61, 64, 69}, 37, 45};
    const Chord bm{{59, 62, 66, 71}, 35, 42};
    const Chord g{{59, 62, 67, 71}, 31, 38};
    const Chord em{{59, 64, 67, 71}, 40, 47};
    const Chord a{{57, 61, 64, 69}, 33, 40};
    const std::array<Chord, kBars> bars{d, aOverCs, bm, g, d, a, g, a, bm, g, em, a};

    Mix pad(length, true);
    Mix bass(length, true);
    Mix arp(length, true);
    Mix lead(length, true);
    Mix drums(length, true);
    uint32_t seed = 100;

    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = bars[static_cast<size_t>(bar)];
        const bool last = bar == kBars - 1;

        // Pad: held for the bar and released into the next one (legato), except in the last bar.
        for (int note : chord.pad) {
            Tone t;
            t.note = note;
            t.gate = grid.Seconds(last ? 2.6 : 4.0);
            t.amp = {0.35, 0.6, 0.8, last ? 0.9 : 0.45};
            t.wave = Wave::kSaw;
            t.unison = 2;
            t.detuneCents = 8.0;
            t.cutoffHz = 1100.0;
            t.q = 0.6;
            t.seed = ++seed;
            pad.Add(Render(t), grid.At(bar, 0.0), 1.0);
        }

        // Bass: root, a push on the and of two, the fifth, and the octave leading on.
        struct Step {
            double beat;
            double length;
            int offset;
        };
        std::vector<Step> steps{{0.0, 1.4, 0}, {1.5, 0.45, 0}, {2.0, 0.9, 7}, {3.0, 0.9, 12}};
        if (last) {
            steps = {{0.0, 1.4, 0}, {1.5, 0.45, 0}, {2.0, 0.8, 7}};
        }
        for (const Step& s : steps) {
            Tone t;
            t.note = s.offset == 7 ? chord.fifth : chord.bass + s.offset;
            t.gate = grid.Seconds(s.length);
            t.amp = {0.008, 0.25, 0.7, 0.08};
            t.wave = Wave::kSaw;
            t.cutoffHz = 280.0;
            t.cutoffEnvHz = 500.0;
            t.cutoffDecay = 0.12;
            t.q = 0.8;
            t.subLevel = 0.5;
            t.seed = ++seed;
            bass.Add(Render(t), grid.At(bar, s.beat), 1.0);
        }

        // Arpeggio: eighths through the chord's upper notes, up an octave.
        const std::array<int, 8> order{0, 1, 2, 3, 2, 1, 3, 2};
        const int arpSteps = last ? 5 : 8;
        for (int i = 0; i < arpSteps; ++i) {
            Tone t;
            t.note = chord.pad[static_cast<size_t>(order[static_cast<size_t>(i)])] + 12;
            t.gate = grid.Seconds(0.3);
            t.amp = {0.004, 0.18, 0.0, 0.12};
            t.wave = Wave::kSaw;
            t.cutoffHz = 700.0;
            t.cutoffEnvHz = 2200.0;
            t.cutoffDecay = 0.06;
            t.seed = ++seed;
            const double velocity = i % 2 == 0 ? 1.0 : 0.7;
            arp.Add(Render(t), grid.At(bar, i * 0.5), velocity);
        }

        // Drums: kick on one and three, rim on two and four, shaker on every eighth.
        for (int beat = 0; beat < 4; ++beat) {
            if (last && beat == 3) {
                break;
            }
            if (beat % 2 == 0) {
                drums.Add(Kick(110.0, 52.0, 0.16, 0.45, 0.3, ++seed), grid.At(bar, beat), 0.9);
            } else {
                drums.Add(NoiseHit(1700.0, 2.0, 0, 0.001, 0.03, 0.12, ++seed), grid.At(bar, beat),
                          0.55);
            }
        }
        for (int i = 0; i < (last ? 5 : 8); ++i) {
            const double gain = i % 2 == 1 ? 0.22 : 0.12;
            drums.Add(NoiseHit(5500.0, 1.2, 0, 0.008, 0.035, 0.12, ++seed), grid.At(bar, i * 0.5),
                      gain);
        }
    }

    // Melody, bars 5 to 12: beats from the start of the phrase, length in beats, MIDI note.
    struct Note {
        double beat;
        double length;
        int note;
    };
    const std::vector<Note> melody{
        {0.0, 1.0, 78},  {1.0, 0.5, 76},  {1.5, 0.5, 74},  {2.0, 1.5, 69},  {3.5, 0.5, 74},
        {4.0, 1.5, 76},  {5.5, 0.5, 73},  {6.0, 1.0, 69},  {7.0, 1.0, 76},  {8.0, 1.0, 74},
        {9.0, 0.5, 71},  {9.5, 0.5, 74},  {10.0, 1.5, 79}, {11.5, 0.5, 78}, {12.0, 3.0, 76},
        {16.0, 1.0, 78}, {17.0, 0.5, 74}, {17.5, 0.5, 78}, {18.0, 1.5, 83}, {19.5, 0.5, 81},
        {20.0, 1.0, 79}, {21.0, 0.5, 78}, {21.5, 0.5, 76}, {22.0, 2.0, 74}, {24.0, 1.0, 76},
        {25.0, 1.0, 79}, {26.0, 1.0, 78}, {27.0, 1.0, 76}, {28.0, 1.5, 73},
    };
    for (const Note& n : melody) {
        Tone t;
        t.note = n.note;
        t.gate = grid.Seconds(n.length) * 0.92;
        t.amp = {0.012, 0.25, 0.55, 0.25};
        t.wave = Wave::kTriangle;
        t.cutoffHz = 2600.0;
        t.vibratoHz = 5.0;
        t.vibratoCents = 9.0;
        t.vibratoDelay = 0.25;
        t.seed = ++seed;
        lead.Add(Render(t), grid.At(4, n.beat), 1.0);
        // A quiet sine an octave up gives the triangle a bell-like shine.
        t.wave = Wave::kSine;
        t.note = n.note + 12;
        t.amp = {0.004, 0.15, 0.0, 0.2};
        lead.Add(Render(t), grid.At(4, n.beat), 0.35);
    }
    lead.Echo(grid.Seconds(0.75), 0.32, 6, 2200.0);
    arp.Echo(grid.Seconds(0.75), 0.25, 4, 1800.0);

    Mix master(length, true);
    master.Add(pad, 0.16);
    master.Add(bass, 0.55);
    master.Add(arp, 0.16);
    master.Add(lead, 0.42);
    master.Add(drums, 0.6);
    master.BlockDc();
    master.Normalise(kTargetPeakDbfs);
    return master.Samples();
}

// ---------------------------------------------------------------------------------------------
// Gameplay: E minor, 147 BPM, sixteen bars. Four-on-the-floor kick, snare on two and four,
// sixteenth hats, a growling eighth-note bass with octave jumps and syncopated chord stabs.
// A ticking ostinato joins in the middle, a held counter-line and a noise riser build the last
// four bars, and a snare fill throws the loop back to its start.

Buffer GameplayMusic() {
    const Grid grid{2250};  // 147 BPM
    constexpr int kBars = 16;
    const int64_t length = grid.Bar() * kBars;

    struct Chord {
        std::array<int, 3> stab;
        int bass;
    };
    const Chord em{{64, 67, 71}, 40};
    const Chord c{{64, 67, 72}, 36};
    const Chord d{{66, 69, 74}, 38};
    const Chord b{{63, 66, 71}, 35};
    const Chord am{{64, 69, 72}, 33};
    const std::array<Chord, kBars> bars{em, em, c, d, em, em, c, b, c, d, em, em, am, c, b, b};

    Mix bass(length, true);
    Mix stabs(length, true);
    Mix lead(length, true);
    Mix drums(length, true);
    uint32_t seed = 500;

    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = bars[static_cast<size_t>(bar)];
        const bool build = bar >= 12;
        const bool last = bar == kBars - 1;

        for (int step = 0; step < 16; step += 2) {
            Tone t;
            const bool octave = step == 6 || step == 14;
            t.note = chord.bass + (octave ? 12 : 0);
            t.gate = grid.Seconds(0.36);
            t.amp = {0.004, 0.12, 0.6, 0.05};
            t.wave = Wave::kSaw;
            t.unison = 2;
            t.detuneCents = 6.0;
            t.cutoffHz = 260.0;
            t.cutoffEnvHz = build ? 2000.0 : 1400.0;
            t.cutoffDecay = 0.07;
            t.q = 1.3;
            t.subLevel = 0.6;
            t.seed = ++seed;
            bass.Add(Render(t), grid.At(bar, step / 4.0), step % 4 == 0 ? 1.0 : 0.85);
        }

        std::vector<int> stabSteps{3, 10};
        if (build) {
            stabSteps = {2, 6, 10, 14};
        }
        if (last) {
            stabSteps = {2, 6, 10};
        }
        for (int step : stabSteps) {
            for (int note : chord.stab) {
                Tone t;
                t.note = note;
                t.gate = grid.Seconds(0.2);
                t.amp = {0.003, 0.1, 0.25, 0.08};
                t.wave = Wave::kSquare;
                t.unison = 2;
                t.detuneCents = 10.0;
                t.cutoffHz = 900.0;
                t.cutoffEnvHz = 3000.0;
                t.cutoffDecay = 0.05;
                t.q = 1.0;
                t.seed = ++seed;
                stabs.Add(Render(t), grid.At(bar, step / 4.0), 1.0);
            }
        }

        // Ticking ostinato, bars 5 to 12: high sixteenths over the chord, like a running clock.
        if (bar >= 4 && bar < 12) {
            const std::array<int, 4> order{2, 0, 1, 0};
            for (int step = 0; step < 16; ++step) {
                Tone t;
                t.note = chord.stab[static_cast<size_t>(order[static_cast<size_t>(step % 4)])] + 12;
                t.gate = grid.Seconds(0.08);
                t.amp = {0.002, 0.05, 0.0, 0.05};
                t.wave = Wave::kSquare;
                t.cutoffHz = 1800.0;
                t.cutoffEnvHz = 2000.0;
                t.cutoffDecay = 0.02;
                t.seed = ++seed;
                lead.Add(Render(t), grid.At(bar, step / 4.0), step % 4 == 0 ? 1.0 : 0.6);
            }
        }

        for (int beat = 0; beat < 4; ++beat) {
            drums.Add(Kick(160.0, 48.0, 0.12, 0.32, 0.8, ++seed), grid.At(bar, beat), 1.0);
            if (beat % 2 == 1 && !(last && beat == 3)) {
                drums.Add(Snare(190.0, 1900.0, 0.09, 0.3, ++seed), grid.At(bar, beat), 0.8);
            }
        }
        for (int step = 0; step < 16; ++step) {
            const bool open = step == 14 && bar % 2 == 1 && !last;
            const double gain = step % 2 == 1 ? 0.35 : (step % 4 == 2 ? 0.3 : 0.18);
            drums.Add(
                NoiseHit(7500.0, 0.8, 1, 0.001, open ? 0.12 : 0.018, open ? 0.28 : 0.07, ++seed),
                grid.At(bar, step / 4.0), gain);
        }
        if (last) {
            // Snare fill through the last beat, rising in level.
            for (int step = 12; step < 16; ++step) {
                drums.Add(Snare(200.0, 2100.0, 0.05, 0.1, ++seed), grid.At(bar, step / 4.0),
                          0.4 + 0.12 * (step - 12));
            }
        }
    }

    // Held counter-line over the last four bars, ending on the leading tone.
    struct Held {
        int bar;
        double beat;
        double length;
        int note;
    };
    const std::array<Held, 5> line{{{12, 0.0, 3.8, 76},
                                    {13, 0.0, 1.9, 76},
                                    {13, 2.0, 1.9, 79},
                                    {14, 0.0, 3.8, 78},
                                    {15, 0.0, 2.8, 75}}};
    for (const Held& h : line) {
        Tone t;
        t.note = h.note;
        t.gate = grid.Seconds(h.length);
        t.amp = {0.05, 0.3, 0.8, 0.12};
        t.wave = Wave::kSaw;
        t.unison = 3;
        t.detuneCents = 12.0;
        t.cutoffHz = 1600.0;
        t.cutoffEnvHz = 1200.0;
        t.cutoffDecay = 0.3;
        t.vibratoHz = 6.0;
        t.vibratoCents = 14.0;
        t.vibratoDelay = 0.3;
        t.seed = ++seed;
        lead.Add(Render(t), grid.At(h.bar, h.beat), 0.7);
    }
    lead.Echo(grid.Seconds(0.75), 0.3, 4, 2500.0);

    // Riser through the last bar: noise whose band sweeps up, cut just before the downbeat.
    {
        const int64_t riserLength = grid.Bar() - SecondsToSamples(0.004);
        Buffer riser(static_cast<size_t>(riserLength), 0.0f);
        Noise rng(++seed);
        Svf filter;
        for (size_t i = 0; i < riser.size(); ++i) {
            const double x = static_cast<double>(i) / static_cast<double>(riser.size());
            const double cutoff = 400.0 * std::pow(15.0, x);
            riser[i] = static_cast<float>(filter.Process(rng.Next(), cutoff, 2.0).band * x * x);
        }
        FadeEdges(riser, 0.01, 0.012);
        drums.Add(riser, grid.At(kBars - 1, 0.0), 0.9);
    }

    Mix master(length, true);
    master.Add(bass, 0.5);
    master.Add(stabs, 0.11);
    master.Add(lead, 0.22);
    master.Add(drums, 0.55);
    master.BlockDc();
    master.Saturate(1.8);
    master.BlockDc();  // the kick's peaks are one-sided, so rounding them off leaves an offset
    master.Normalise(kTargetPeakDbfs);
    return master.Samples();
}

// ---------------------------------------------------------------------------------------------
// Interface sounds. Each is rendered on a plain (non-looping) bus and faded at both ends.

// A sound of a few dozen milliseconds is too short for a high-pass to take out its offset, so the
// remaining mean is subtracted under a Hann window: the ends stay at zero and the mean becomes 0.
void RemoveMean(Buffer& buffer) {
    double sum = 0.0;
    double windowSum = 0.0;
    std::vector<double> window(buffer.size());
    for (size_t i = 0; i < buffer.size(); ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 0.5) /
                                         static_cast<double>(buffer.size()));
        sum += buffer[i];
        windowSum += window[i];
    }
    const double scale = sum / windowSum;
    for (size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<float>(buffer[i] - scale * window[i]);
    }
}

Buffer FinishOneShot(Mix& mix, double fadeOut) {
    mix.BlockDc();
    FadeEdges(mix.Samples(), 0.001, fadeOut);
    RemoveMean(mix.Samples());
    mix.Normalise(kTargetPeakDbfs);
    return mix.Samples();
}

// A bright two-layer click: a high blip that drops in pitch plus a tiny noise snap.
Buffer ButtonClick() {
    Mix mix(SecondsToSamples(0.06), false);
    Buffer blip(static_cast<size_t>(SecondsToSamples(0.06)), 0.0f);
    double phase = 0.0;
    for (size_t i = 0; i < blip.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double hz = 1300.0 + 1100.0 * std::exp(-t / 0.006);
        blip[i] =
            static_cast<float>(std::sin(2.0 * std::numbers::pi * phase) * std::exp(-t / 0.011));
        phase += hz / kSampleRate;
    }
    mix.Add(blip, 0, 1.0);
    mix.Add(NoiseHit(4500.0, 1.0, 0, 0.0005, 0.003, 0.02, 7), 0, 0.8);
    mix.Add(Kick(700.0, 350.0, 0.008, 0.04, 0.0, 8), 0, 0.45);
    return FinishOneShot(mix, 0.012);
}

// A typewriter key: a dry, mid-high noise tick with a short wooden body under it.
Buffer TypingClick() {
    Mix mix(SecondsToSamples(0.03), false);
    mix.Add(NoiseHit(3200.0, 2.5, 0, 0.0003, 0.004, 0.03, 21), 0, 1.0);
    mix.Add(NoiseHit(6500.0, 1.0, 1, 0.0002, 0.0015, 0.012, 22), 0, 0.5);
    mix.Add(Kick(420.0, 260.0, 0.006, 0.03, 0.0, 23), 0, 0.5);
    return FinishOneShot(mix, 0.008);
}

// Four brassy notes stepping down by semitones; the last one sags, wavers and closes its filter,
// over a low thud.
Buffer MissionFailed() {
    Mix mix(SecondsToSamples(2.3), false);
    const std::array<int, 4> notes{67, 66, 65, 64};
    for (size_t i = 0; i < notes.size(); ++i) {
        const bool last = i + 1 == notes.size();
        Tone t;
        t.note = notes[i];
        t.gate = last ? 0.95 : 0.27;
        t.amp = {0.03, 0.15, 0.8, last ? 0.3 : 0.06};
        t.wave = Wave::kSaw;
        t.unison = 2;
        t.detuneCents = 9.0;
        t.cutoffHz = last ? 500.0 : 900.0;
        t.cutoffEnvHz = 1500.0;
        t.cutoffDecay = last ? 0.5 : 0.15;
        t.q = 1.4;
        t.glideCents = 40.0;
        t.glideTime = 0.03;
        if (last) {
            t.vibratoHz = 5.5;
            t.vibratoCents = 30.0;
            t.vibratoDelay = 0.2;
            t.driftCents = -60.0;
        }
        t.subLevel = 0.3;
        t.seed = static_cast<uint32_t>(40 + i);
        mix.Add(Render(t), SecondsToSamples(0.32 * static_cast<double>(i)), 1.0);
    }
    mix.Add(Kick(90.0, 40.0, 0.35, 1.0, 0.1, 50), SecondsToSamples(0.96), 0.7);
    Tone low;
    low.note = 40;
    low.gate = 1.0;
    low.amp = {0.05, 0.5, 0.5, 0.3};
    low.wave = Wave::kTriangle;
    low.cutoffHz = 400.0;
    low.seed = 51;
    mix.Add(Render(low), SecondsToSamples(0.96), 0.5);
    return FinishOneShot(mix, 0.05);
}

// A quick rising pickup into a held C major chord, with a sparkle arpeggio and a cymbal swell.
Buffer MissionComplete() {
    Mix mix(SecondsToSamples(2.2), false);
    const std::array<int, 4> pickup{67, 72, 76, 79};
    for (size_t i = 0; i < pickup.size(); ++i) {
        Tone t;
        t.note = pickup[i];
        t.gate = 0.09;
        t.amp = {0.005, 0.05, 0.8, 0.05};
        t.wave = Wave::kSaw;
        t.unison = 2;
        t.detuneCents = 7.0;
        t.cutoffHz = 2000.0;
        t.cutoffEnvHz = 3000.0;
        t.cutoffDecay = 0.05;
        t.seed = static_cast<uint32_t>(60 + i);
        mix.Add(Render(t), SecondsToSamples(0.1 * static_cast<double>(i)), 0.8);
    }
    const double chordStart = 0.42;
    const std::array<int, 5> chord{48, 72, 76, 79, 84};
    for (size_t i = 0; i < chord.size(); ++i) {
        Tone t;
        t.note = chord[i];
        t.gate = 1.15;
        t.amp = {0.01, 0.3, 0.7, 0.5};
        t.wave = Wave::kSaw;
        t.unison = 3;
        t.detuneCents = 10.0;
        t.cutoffHz = i == 0 ? 600.0 : 2200.0;
        t.cutoffEnvHz = 3500.0;
        t.cutoffDecay = 0.25;
        t.vibratoHz = 5.5;
        t.vibratoCents = 8.0;
        t.vibratoDelay = 0.35;
        t.subLevel = i == 0 ? 0.6 : 0.0;
        t.seed = static_cast<uint32_t>(70 + i);
        mix.Add(Render(t), SecondsToSamples(chordStart), i == 0 ? 0.8 : 0.45);
    }
    const std::array<int, 6> sparkle{84, 88, 91, 96, 91, 96};
    for (size_t i = 0; i < sparkle.size(); ++i) {
        Tone t;
        t.note = sparkle[i];
        t.gate = 0.05;
        t.amp = {0.002, 0.2, 0.0, 0.3};
        t.wave = Wave::kSine;
        t.seed = static_cast<uint32_t>(80 + i);
        mix.Add(Render(t), SecondsToSamples(chordStart + 0.12 + 0.08 * static_cast<double>(i)),
                0.6);
    }
    mix.Add(Kick(120.0, 50.0, 0.2, 0.6, 0.5, 90), SecondsToSamples(chordStart), 0.7);
    mix.Add(NoiseHit(6000.0, 0.7, 1, 0.02, 0.3, 1.7, 91), SecondsToSamples(chordStart), 0.25);
    return FinishOneShot(mix, 0.06);
}

// ---------------------------------------------------------------------------------------------

void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}

// Writes 16-bit PCM mono; returns false (with a message on stderr) when the file cannot be written.
bool WriteWav(const std::filesystem::path& path, const Buffer& samples) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string bytes;
    bytes.reserve(44 + dataBytes);
    bytes += "RIFF";
    PutLe(bytes, 36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    PutLe(bytes, 16, 4);
    PutLe(bytes, 1, 2);  // PCM
    PutLe(bytes, 1, 2);  // mono
    PutLe(bytes, kSampleRate, 4);
    PutLe(bytes, kSampleRate * 2, 4);
    PutLe(bytes, 2, 2);
    PutLe(bytes, 16, 2);
    bytes += "data";
    PutLe(bytes, dataBytes, 4);
    for (float s : samples) {
        const long q = std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
        PutLe(bytes, static_cast<uint32_t>(static_cast<int16_t>(q)) & 0xFFFFu, 2);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "synth_audio: cannot write %s\n", path.string().c_str());
        return false;
    }
    std::printf("%s  %.3f s\n", path.string().c_str(),
                static_cast<double>(samples.size()) / kSampleRate);
    return true;
}

int Run(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string_view(argv[1]) == "-h" ||
                                   std::string_view(argv[1]) == "--help"))) {
        std::fprintf(stderr, "usage: synth_audio [OUTPUT_DIR]\n");
        return argc > 2 ? 2 : 0;
    }
    const std::filesystem::path dir = argc == 2
                                          ? std::filesystem::path(argv[1])
                                          : std::filesystem::path(LOCKHAUL_ASSETS_DIR) / "audio";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "synth_audio: cannot create %s: %s\n", dir.string().c_str(),
                     error.message().c_str());
        return 1;
    }
    struct Output {
        const char* name;
        Buffer (*make)();
    };
    const std::array<Output, 6> outputs{{
        {"main_menu_music.wav", MainMenuMusic},
        {"gameplay_music.wav", GameplayMusic},
        {"button_click.wav", ButtonClick},
        {"mission_failed.wav", MissionFailed},
        {"mission_complete.wav", MissionComplete},
        {"typing_click.wav", TypingClick},
    }};
    for (const Output& o : outputs) {
        if (!WriteWav(dir / o.name, o.make())) {
            return 1;
        }
    }
    return 0;
}

}  // namespace
}  // namespace lockhaul

int main(int argc, char** argv) {
    return lockhaul::Run(argc, argv);
}
