// Writes the stock kit's 32 sounds, 16-bit stereo WAVs, into the folder given as the only
// argument. Every sound is synthesised from a fixed recipe and seed with arithmetic that
// rounds the same everywhere, so every build writes the same bytes: kicks are pitch-swept
// sines with a click, hats filtered noise, snares a tuned body with a noise burst, keys and
// basses decaying harmonic tones, pads detuned chords, stabs formant-shaped chords, and the
// breaks a bar of the kit's own drums.

#include "ImpulseMath.h"
#include "WavWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kitgen
{
using irgen::Random;
using irgen::SecondOrder;

// Both channels must keep the same length, since size() reports only the left one and the loops
// index both with it.
struct Stereo
{
    std::vector<double> left, right;

    explicit Stereo (std::size_t frames = 0) : left (frames, 0.0), right (frames, 0.0) {}
    std::size_t size() const { return left.size(); }
};

/** Sine oscillator with its phase kept in 0..1, so the argument stays small. */
struct Oscillator
{
    // Counted in cycles, not radians. It carries on from sample to sample, so the frequency may
    // change at any time without a jump in the wave.
    double phase = 0.0;

    double sine (double hertz, double rate)
    {
        const auto value = irgen::sine (irgen::twoPi * phase);
        advance (hertz, rate);
        return value;
    }

    /** A band-limited-enough saw from its first harmonics. */
    double saw (double hertz, double rate, int harmonics)
    {
        // Harmonic h has level 1 / h, and those at or above 0.45 of the sample rate are left out
        // to avoid aliasing. At 44,100 Hz the limit is 19845 Hz, so a 2400 Hz tone keeps all eight
        // harmonics and a 3000 Hz tone only six.
        double sum = 0.0;
        for (int h = 1; h <= harmonics && hertz * h < rate * 0.45; ++h)
            sum += irgen::sine (irgen::twoPi * phase * h) / h;
        advance (hertz, rate);
        return sum * 0.6;
    }

    void advance (double hertz, double rate)
    {
        phase += hertz / rate;
        phase -= std::floor (phase);
    }
};

double decay (double seconds, double rt60) { return irgen::decayGain (seconds, rt60); }

// A straight ramp from 0 to 1. A length of zero gives 1 at once and never reaches the division.
double attack (double seconds, double length) { return seconds >= length ? 1.0 : seconds / length; }

// Brings the louder channel's peak to the target, raising quiet sounds as well as lowering loud
// ones. One gain serves both channels, so the balance stays; silence is left as it is.
void scale (Stereo& sound, double peakTarget)
{
    double peak = 0.0;
    for (std::size_t i = 0; i < sound.size(); ++i)
        peak = std::max (peak, std::max (sound.left[i] < 0 ? -sound.left[i] : sound.left[i], sound.right[i] < 0 ? -sound.right[i] : sound.right[i]));
    if (peak <= 0.0)
        return;
    const auto gain = peakTarget / peak;
    for (std::size_t i = 0; i < sound.size(); ++i)
    {
        sound.left[i] *= gain;
        sound.right[i] *= gain;
    }
}

/** The last few milliseconds fade, so no sound ends on a step. */
void fadeTail (Stereo& sound, double rate)
{
    // 192 frames at 48,000 Hz and 176 at 44,100 Hz, or the whole sound if it is shorter.
    const auto n = std::min (sound.size(), static_cast<std::size_t> (rate * 0.004));
    for (std::size_t k = 0; k < n; ++k)
    {
        // k counts backwards from the end, so the very last sample gets a gain of 0 and the gain
        // grows towards the body of the sound.
        const auto gain = static_cast<double> (k) / static_cast<double> (n);
        sound.left[sound.size() - 1 - k] *= gain;
        sound.right[sound.size() - 1 - k] *= gain;
    }
}

//==============================================================================
Stereo kick (double rate, double seconds, double startHz, double endHz, double rt60, double click, std::uint64_t seed)
{
    Stereo out (static_cast<std::size_t> (rate * seconds));
    Random random (seed);
    Oscillator body;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto t = static_cast<double> (i) / rate;
        // The pitch falls to a tenth of its extra height every 40 ms: from 170 towards 48 Hz it
        // has reached about 60 Hz by then.
        const auto hertz = endHz + (startHz - endHz) * decay (t, 0.12);
        auto value = body.sine (hertz, rate) * decay (t, rt60);
        // The click is a noise burst that shrinks to nothing over 4 ms. Random numbers are drawn
        // only inside it.
        if (t < 0.004)
            value += click * random.bipolar() * (1.0 - t / 0.004);
        out.left[i] = out.right[i] = value;
    }
    return out;
}

// Each side filters its own noise, left drawn before right, with corners 5% apart. The two sides
// are therefore unrelated and the sound is wide, unlike the kick, whose sides are identical.
Stereo hat (double rate, double seconds, double rt60, double toneHz, std::uint64_t seed)
{
    Stereo out (static_cast<std::size_t> (rate * seconds));
    Random random (seed);
    SecondOrder leftBand, rightBand;
    leftBand.design (SecondOrder::Shape::highPass, toneHz, 0.8, 0.0, rate);
    rightBand.design (SecondOrder::Shape::highPass, toneHz * 1.05, 0.8, 0.0, rate);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto t = static_cast<double> (i) / rate;
        // The half-millisecond ramp starts at 0, so the noise does not begin on a step.
        const auto envelope = decay (t, rt60) * attack (t, 0.0005);
        out.left[i] = leftBand.process (random.bipolar()) * envelope;
        out.right[i] = rightBand.process (random.bipolar()) * envelope;
    }
    return out;
}

// The tuned body is the same on both sides and fades in a fixed 0.12 s; only the noise differs
// between them, and its length and level are the caller's.
Stereo snare (double rate, double seconds, double bodyHz, double noiseRt60, double noiseLevel, std::uint64_t seed)
{
    Stereo out (static_cast<std::size_t> (rate * seconds));
    Random random (seed);
    Oscillator body, overtone;
    SecondOrder leftBand, rightBand;
    leftBand.design (SecondOrder::Shape::bandPass, 3500.0, 0.7, 0.0, rate);
    rightBand.design (SecondOrder::Shape::bandPass, 3800.0, 0.7, 0.0, rate);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto t = static_cast<double> (i) / rate;
        const auto tone = (body.sine (bodyHz, rate) + 0.5 * overtone.sine (bodyHz * 1.6, rate)) * decay (t, 0.12);
        // This is the noise's envelope, not the noise itself, which is drawn separately for each
        // side below.
        const auto noise = decay (t, noiseRt60) * noiseLevel;
        out.left[i] = tone + noise * leftBand.process (random.bipolar()) * 3.0;
        out.right[i] = tone + noise * rightBand.process (random.bipolar()) * 3.0;
    }
    return out;
}

/** Decaying harmonic notes, a chord of them: keys, basses, pads and stabs. */
struct Voice
{
    double hertz;
    double start; // seconds
    double length; // seconds
};

// Adds each voice into one buffer, so voices may sound together or follow one another. A larger
// brightness value gives a darker tone, because it weakens the upper harmonics faster. Detune
// lowers the left side and raises the right by the same fraction.
Stereo tones (double rate, double seconds, const std::vector<Voice>& voices, int harmonics, double brightness, double rt60,
              double attackSeconds, double detune, double vibratoHz)
{
    Stereo out (static_cast<std::size_t> (rate * seconds));
    for (std::size_t v = 0; v < voices.size(); ++v)
    {
        const auto& voice = voices[v];
        Oscillator left, right, vibrato;
        const auto first = static_cast<std::size_t> (voice.start * rate);
        // A voice is cut at the end of the buffer, and one that starts beyond it adds nothing.
        const auto last = std::min (out.size(), static_cast<std::size_t> ((voice.start + voice.length) * rate));
        for (auto i = first; i < last; ++i)
        {
            const auto t = static_cast<double> (i - first) / rate;
            // The vibrato moves the pitch by 0.4% either way, about 7 cents. Zero switches it off.
            const auto wobble = vibratoHz > 0.0 ? 1.0 + 0.004 * vibrato.sine (vibratoHz, rate) : 1.0;
            auto envelope = attack (t, attackSeconds) * decay (t, rt60);
            const auto remaining = voice.length - t;
            // The last 50 ms ramp down to zero, so a voice that stops in the middle of the sound,
            // as at a chord change, ends without a click.
            if (remaining < 0.05)
                envelope *= remaining / 0.05;

            double l = 0.0, r = 0.0;
            // All harmonics of a sample read the same phase, which is why it advances only after
            // the loop. Multiplying a wrapped phase works because h is a whole number: a dropped
            // full cycle becomes h full cycles.
            const auto phaseL = left.phase, phaseR = right.phase;
            for (int h = 1; h <= harmonics; ++h)
            {
                if (voice.hertz * h >= rate * 0.45)
                    break;
                // With a brightness of 0.55 the second harmonic gets exp(-0.55) / 2, about 0.29 of
                // the fundamental; with 0.9 it gets about 0.20.
                const auto weight = irgen::exponential (-brightness * (h - 1)) / h;
                l += weight * irgen::sine (irgen::twoPi * phaseL * h);
                r += weight * irgen::sine (irgen::twoPi * phaseR * h);
            }
            left.advance (voice.hertz * wobble * (1.0 - detune), rate);
            right.advance (voice.hertz * wobble * (1.0 + detune), rate);
            out.left[i] += l * envelope;
            out.right[i] += r * envelope;
        }
    }
    return out;
}

/** A vowel's two formants over a harmonic chord: the vocal and sax stabs. */
Stereo formant (Stereo sound, double rate, double first, double second)
{
    for (auto* channel : { &sound.left, &sound.right })
    {
        // Created inside the loop so that each channel starts with empty filter state. The boosts
        // of 14 and 10 dB can push samples beyond 1; main scales the result afterwards.
        SecondOrder a, b;
        a.design (SecondOrder::Shape::peak, first, 4.0, 14.0, rate);
        b.design (SecondOrder::Shape::peak, second, 5.0, 10.0, rate);
        for (auto& x : *channel)
            x = b.process (a.process (x));
    }
    return sound;
}

/** The machine's older cousins: fewer bits and a dull top. */
Stereo lofi (Stereo sound, double rate, double levels, double toneHz)
{
    for (auto* channel : { &sound.left, &sound.right })
    {
        SecondOrder dull;
        dull.design (SecondOrder::Shape::lowPass, toneHz, 0.7, 0.0, rate);
        // Rounds to steps of 1 / levels first and then filters, so the low-pass also dulls the
        // rounding noise. With 64 levels, 0.3 becomes 19 / 64, about 0.297. The rounding sees the
        // level before main's scaling, so a quieter input is coarser.
        for (auto& x : *channel)
            x = dull.process (std::floor (x * levels + 0.5) / levels);
    }
    return sound;
}

// Glides a saw and a noise band together, upwards or downwards. Both sides use their own noise,
// and the right is tuned slightly higher.
Stereo sweep (double rate, double seconds, double fromHz, double toHz, double noise, std::uint64_t seed)
{
    Stereo out (static_cast<std::size_t> (rate * seconds));
    Random random (seed);
    Oscillator left, right;
    SecondOrder leftBand, rightBand;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto t = static_cast<double> (i) / rate;
        const auto position = t / seconds;
        // The squared position makes the glide start slowly: halfway from 200 to 2400 Hz it is
        // only at 750 Hz.
        const auto hertz = fromHz + (toHz - fromHz) * position * position;
        // The band follows the pitch in blocks of 64 frames, about 1.5 ms at 44,100 Hz. The first
        // frame is included, so the filters are set before their first use. design() replaces only
        // the coefficients, so the filter's past samples carry over.
        if (i % 64 == 0)
        {
            leftBand.design (SecondOrder::Shape::bandPass, hertz * 2.0, 2.0, 0.0, rate);
            rightBand.design (SecondOrder::Shape::bandPass, hertz * 2.1, 2.0, 0.0, rate);
        }
        const auto envelope = attack (t, 0.05) * (1.0 - position * 0.7);
        out.left[i] = (left.saw (hertz, rate, 8) + noise * leftBand.process (random.bipolar()) * 4.0) * envelope;
        out.right[i] = (right.saw (hertz * 1.003, rate, 8) + noise * rightBand.process (random.bipolar()) * 4.0) * envelope;
    }
    return out;
}

// Adds on top of what is there and drops whatever runs past the end. The start time must not be
// negative, as it becomes an unsigned index.
void mixInto (Stereo& into, const Stereo& sound, double at, double rate, double gain)
{
    const auto first = static_cast<std::size_t> (at * rate);
    for (std::size_t i = 0; i < sound.size() && first + i < into.size(); ++i)
    {
        into.left[first + i] += sound.left[i] * gain;
        into.right[first + i] += sound.right[i] * gain;
    }
}

/** Bars of sixteenths at a tempo: K kick, S snare, h hat, o ghost kick, '.' rest. */
Stereo drumBreak (double rate, double bpm, const std::string& pattern, std::uint64_t seed)
{
    // One sixteenth in seconds: at 92 beats a minute about 0.163. The buffer has two extra steps
    // for the last hits to ring out, so 32 steps last about 5.5 s.
    const auto step = 60.0 / bpm / 4.0;
    Stereo out (static_cast<std::size_t> (rate * step * static_cast<double> (pattern.size() + 2)));
    // Each drum is rendered once and mixed in wherever it is needed, so repeated hits are
    // identical. The four take consecutive seeds from the given one.
    const auto kickSound = kick (rate, 0.35, 160.0, 50.0, 0.25, 0.3, seed);
    const auto ghostSound = kick (rate, 0.2, 120.0, 55.0, 0.12, 0.05, seed + 1);
    const auto snareSound = snare (rate, 0.3, 190.0, 0.12, 0.8, seed + 2);
    const auto hatSound = hat (rate, 0.08, 0.03, 7000.0, seed + 3);
    for (std::size_t s = 0; s < pattern.size(); ++s)
    {
        const auto at = step * static_cast<double> (s);
        switch (pattern[s])
        {
            case 'K': mixInto (out, kickSound, at, rate, 1.0); break;
            case 'o': mixInto (out, ghostSound, at, rate, 0.4); break;
            case 'S': mixInto (out, snareSound, at, rate, 0.8); break;
            default: break;
        }
        // The hat plays on every even step whatever the letter, so 'h' makes a difference only on
        // odd steps and '.' is silent only there. In "K.h." the hat sounds on steps 0 and 2, at
        // 0.35 on the beat and 0.2 off it.
        if (s % 2 == 0 || pattern[s] == 'h')
            mixInto (out, hatSound, at, rate, s % 4 == 0 ? 0.35 : 0.2);
    }
    return out;
}

std::vector<Voice> chord (std::initializer_list<double> hertz, double start, double length)
{
    std::vector<Voice> voices;
    for (auto h : hertz)
        voices.push_back ({ h, start, length });
    return voices;
}

// Takes the first list by value and appends to it. The voices keep their own start times, so this
// serves both for stacking notes and for placing chords one after another.
std::vector<Voice> join (std::vector<Voice> a, const std::vector<Voice>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

//==============================================================================
struct Recipe
{
    // The rate is used twice by main: passed to make as the synthesis rate and written into the
    // file header. The function must build its sound at the rate it is given.
    const char* fileName;
    std::uint32_t rate;
    std::function<Stereo (double)> make;
};

// Note frequencies, equal temperament from A4 = 440 Hz.
constexpr double c2 = 65.40639, e2 = 82.40689, g1 = 48.99943, a1 = 55.0, f2 = 87.30706, d2 = 73.41619;
// Other octaves are reached in the table by doubling or halving, so f2 * 2.0 and f4 / 2.0 are the
// same note, about 174.6 Hz.
constexpr double c4 = 261.6256, e4 = 329.6276, g4 = 391.9954, a3 = 220.0, b3 = 246.9417, d4 = 293.6648, f4 = 349.2282;
constexpr double a4 = 440.0, c5 = 523.2511, e5 = 659.2551;

// Arguments are positional, in the order of the functions above. "BPBass2.wav" is a kick with a
// long decay whose pitch settles on g1, and the two adjacent strings of "BPBreak.wav" join into
// one 32-step pattern.
std::vector<Recipe> recipes()
{
    return {
        { "GhostKick1.wav", 48000, [] (double r) { return kick (r, 0.25, 110.0, 52.0, 0.12, 0.04, 101); } },
        { "Kick1.wav", 48000, [] (double r) { return kick (r, 0.55, 170.0, 48.0, 0.35, 0.35, 102); } },
        { "Hat1.wav", 48000, [] (double r) { return hat (r, 0.2, 0.06, 7500.0, 103); } },
        { "Snare1.wav", 48000, [] (double r) { return snare (r, 0.4, 185.0, 0.16, 0.9, 104); } },
        { "BBFx.wav", 44100, [] (double r) { return sweep (r, 0.9, 200.0, 2400.0, 0.4, 105); } },
        { "BB2Piano1.wav", 44100, [] (double r) { return tones (r, 2.5, join (chord ({ c4, e4, g4 }, 0.0, 2.5), chord ({ c5 }, 0.0, 2.5)), 10, 0.55, 1.4, 0.004, 0.0008, 0.0); } },
        { "BB2Piano2.wav", 44100, [] (double r) { return tones (r, 2.5, chord ({ a3, c4, e4, a4 }, 0.0, 2.5), 10, 0.6, 1.2, 0.004, 0.0008, 0.0); } },
        { "CatBass.wav", 44100, [] (double r) { return tones (r, 1.0, chord ({ a1 }, 0.0, 1.0), 14, 0.25, 0.9, 0.003, 0.0, 0.0); } },
        { "GhostKick2.wav", 44100, [] (double r) { return kick (r, 0.3, 100.0, 50.0, 0.15, 0.03, 109); } },
        { "Kick2.wav", 48000, [] (double r) { return kick (r, 0.6, 140.0, 42.0, 0.4, 0.25, 110); } },
        { "Hat2.wav", 44100, [] (double r) { return hat (r, 0.14, 0.04, 9000.0, 111); } },
        { "Snare2.wav", 48000, [] (double r) { return snare (r, 0.7, 170.0, 0.3, 1.0, 112); } },
        { "CatKick1.wav", 44100, [] (double r) { return kick (r, 0.3, 120.0, 55.0, 0.14, 0.06, 113); } },
        { "CatKick2.wav", 44100, [] (double r) { return kick (r, 0.45, 180.0, 50.0, 0.28, 0.4, 114); } },
        { "CatHat.wav", 44100, [] (double r) { return hat (r, 0.18, 0.05, 6000.0, 115); } },
        { "CatSnare.wav", 44100, [] (double r) { return snare (r, 0.4, 200.0, 0.14, 0.8, 116); } },
        { "lofiGhostKick1.wav", 48000, [] (double r) { return lofi (kick (r, 0.22, 105.0, 50.0, 0.1, 0.05, 117), r, 64.0, 5000.0); } },
        { "lofiKick1.wav", 48000, [] (double r) { return lofi (kick (r, 0.35, 150.0, 48.0, 0.2, 0.3, 118), r, 48.0, 4500.0); } },
        { "lofiHat1.wav", 48000, [] (double r) { return lofi (hat (r, 0.15, 0.05, 6500.0, 119), r, 32.0, 9000.0); } },
        { "lofiSnare1.wav", 48000, [] (double r) { return lofi (snare (r, 0.3, 180.0, 0.12, 0.8, 120), r, 40.0, 6000.0); } },
        { "CatDreamy.wav", 44100, [] (double r) { return tones (r, 3.0, chord ({ f2 * 2.0, a3, c4, e4 }, 0.0, 3.0), 6, 0.9, 6.0, 0.6, 0.003, 4.5); } },
        { "CatDreamy2.wav", 44100, [] (double r) { return tones (r, 4.0, join (chord ({ d2 * 2.0, f4 / 2.0, a3, c4 }, 0.0, 2.0), chord ({ g1 * 4.0, b3, d4, f4 }, 2.0, 2.0)), 6, 0.9, 6.0, 0.5, 0.003, 4.5); } },
        { "lofiBass1.wav", 44100, [] (double r) { return lofi (tones (r, 0.9, chord ({ c2 }, 0.0, 0.9), 12, 0.35, 0.8, 0.003, 0.0, 0.0), r, 64.0, 2500.0); } },
        { "lofiBass2.wav", 44100, [] (double r) { return lofi (tones (r, 1.2, chord ({ e2 }, 0.0, 1.2), 12, 0.3, 1.0, 0.003, 0.0, 0.0), r, 64.0, 2200.0); } },
        { "Stab.wav", 44100, [] (double r) { return formant (tones (r, 0.7, chord ({ a3, c4, e4 }, 0.0, 0.7), 24, 0.08, 0.5, 0.01, 0.002, 5.5), r, 750.0, 1200.0); } },
        { "BPSaxStab.wav", 44100, [] (double r) { return formant (tones (r, 0.5, chord ({ d4, f4, a4 }, 0.0, 0.5), 20, 0.05, 0.6, 0.015, 0.001, 6.0), r, 500.0, 1500.0); } },
        { "BPSynth.wav", 44100, [] (double r) { return tones (r, 4.0, join (join (chord ({ a3, c4, e4 }, 0.0, 1.0), chord ({ f2 * 4.0, a3, c4 }, 1.0, 1.0)), join (chord ({ c4, e4, g4 }, 2.0, 1.0), chord ({ g1 * 8.0, b3, d4 }, 3.0, 1.0))), 16, 0.15, 3.0, 0.02, 0.004, 0.0); } },
        { "BPBreak.wav", 44100, [] (double r) { return drumBreak (r, 92.0, "K.h.S.hoK.KhS.ho" "K.h.S.hoK..hS.hS", 127); } },
        { "BPBreak2.wav", 44100, [] (double r) { return drumBreak (r, 96.0, "K..hS.K.oKh.S..h", 128); } },
        { "BPBass.wav", 44100, [] (double r) { return tones (r, 0.8, chord ({ d2 }, 0.0, 0.8), 10, 0.3, 0.7, 0.004, 0.0, 0.0); } },
        { "BPBass2.wav", 44100, [] (double r) { return kick (r, 1.5, 90.0, g1, 1.2, 0.1, 131); } },
        { "BPFx.wav", 44100, [] (double r) { return sweep (r, 2.5, 3000.0, 120.0, 0.8, 132); } },
    };
}
} // namespace kitgen

// Returns 2 for wrong arguments and 1 at the first file that fails, leaving earlier files in
// place. The folder must already exist.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: tulo_kitgen <output folder>\n");
        return 2;
    }

    for (const auto& recipe : kitgen::recipes())
    {
        auto sound = recipe.make (static_cast<double> (recipe.rate));
        // Ghost kicks are raised to the same peak as the others, so their softness lies in tone
        // and length, not in level. The fade comes second and can only lower samples, so the peak
        // stays within 0.89 and the file still ends on zero.
        kitgen::scale (sound, 0.89);
        kitgen::fadeTail (sound, static_cast<double> (recipe.rate));
        const auto path = std::string (argv[1]) + "/" + recipe.fileName;
        // The rate must be passed on, as the writer would otherwise label the 48,000 Hz sounds as
        // 44,100 Hz and they would play slow and low.
        if (! irgen::WavWriter::write (path, sound.left, sound.right, irgen::SampleFormat::pcm16, recipe.rate))
        {
            std::fprintf (stderr, "tulo_kitgen: could not write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
