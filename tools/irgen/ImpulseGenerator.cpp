// Writes the reverb's eighteen stereo impulse responses into the folder given as the only
// argument. Every response is synthesised from a fixed recipe and a fixed seed: rooms and
// halls from early reflections and a two-band decaying diffuse tail, springs from a
// dispersive all-pass loop, speakers and the radio from resonant filter chains. The same
// source gives the same bytes on every build.

#include "ImpulseMath.h"
#include "WavWriter.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace irgen
{
namespace
{
    // Taken from the writer so that delays computed here agree with the rate main leaves as the
    // default in the file header.
    constexpr double rate = WavWriter::rate;

    enum class Kind
    {
        room,
        spring,
        speaker
    };

    // One resonance of a speaker. At the default 0 dB the peak filter's numerator equals its
    // denominator, so an unset entry passes the sound through unchanged.
    struct Peak
    {
        double hertz = 1000.0, q = 1.0, gainDb = 0.0;
    };

    // The first five members are filled by position in the make functions below, so their order
    // must not change. The rest have defaults and are set by name; each kind reads only its own
    // group.
    struct Recipe
    {
        const char* name;
        // Length of each channel in sample frames: 15447 at 44,100 Hz is about 0.35 s.
        int frames;
        SampleFormat format;
        Kind kind;
        std::uint64_t seed;

        // Rooms: decay of the low and high band, the crossover, the tail's tone, how long
        // the diffuse tail takes to build up, early reflections, stereo width, a repeating
        // echo (flutter or slap, optionally alternating sides) and a slow shimmer.
        double rt60Low = 1.0, rt60High = 0.6, crossoverHz = 1800.0, toneHz = 9000.0, onsetMs = 8.0;
        int earlyCount = 0;
        double earlyStartMs = 0.0, earlyEndMs = 0.0, earlyGain = 0.0;
        // Must stay within 0..1, because room() takes the square root of both this and 1 minus
        // this.
        double width = 0.8;
        double echoMs = 0.0, echoGain = 0.0;
        bool echoAlternates = false;
        double shimmerHz = 0.0, shimmerDepth = 0.0;

        // Springs: the round trip of each channel's spring, the decay, the dispersion and
        // the band, and how much the spring rattles.
        double loopMsLeft = 0.0, loopMsRight = 0.0, springRt60 = 1.0;
        int stages = 0;
        double allPassCoefficient = 0.0, lowPassHz = 4000.0, highPassHz = 120.0, rattle = 0.0;

        // Speakers: the cabinet's band, its resonances and a reflection inside the box.
        double speakerHighPassHz = 100.0, speakerHighPassQ = 0.7, speakerLowPassHz = 5000.0, speakerLowPassQ = 0.7;
        std::array<Peak, 3> peaks {};
        double reflectionMs = 0.0, reflectionGain = 0.0, channelDifference = 0.1;
    };

    using Channels = std::array<std::vector<double>, 2>;

    // Expects both channels zeroed, equally long and not empty. The order of the random draws is
    // part of the result: left pattern, right pattern, then three noise values a frame. An extra
    // draw anywhere changes every sample after it.
    void room (const Recipe& r, Random& random, Channels& out)
    {
        const auto frames = out[0].size();

        // Direct sound and early reflections, each side its own pattern.
        for (size_t ch = 0; ch < 2; ++ch)
        {
            out[ch][0] = 0.6;
            for (int i = 0; i < r.earlyCount; ++i)
            {
                const auto ms = r.earlyStartMs + (r.earlyEndMs - r.earlyStartMs) * random.unit();
                const auto index = static_cast<size_t> (ms * 0.001 * rate);
                // A reflection past the end is dropped after one draw instead of three, so a much
                // shorter response would also get different noise.
                if (index >= frames)
                    continue;
                const auto sign = random.unit() < 0.5 ? -1.0 : 1.0;
                // Each reflection gets 0.4 to 1.0 of earlyGain, then the low band's decay for its
                // arrival time. With a 0.30 s decay, one at 25 ms is scaled by about 0.56.
                out[ch][index] += sign * r.earlyGain * (0.4 + 0.6 * random.unit()) * decayGain (ms * 0.001, r.rt60Low);
            }
        }

        // The squares of the two weights add up to 1, so the noise keeps the same power at any
        // width while the correlation between the sides is 1 - width. Width 0.6 gives weights of
        // about 0.63 and 0.77; width 1.0 makes the sides independent.
        const auto common = std::sqrt (1.0 - r.width);
        const auto own = std::sqrt (r.width);
        std::array<OnePole, 2> split, toneA, toneB, earlyTone;
        for (size_t ch = 0; ch < 2; ++ch)
        {
            split[ch].setCutoff (r.crossoverHz, rate);
            // The tail passes two poles and the early reflections one higher pole, so the
            // reflections stay brighter than the tail. A corner above half the sample rate still
            // gives a coefficient below 1: 14000 * 1.8 = 25200 Hz gives about 0.97.
            toneA[ch].setCutoff (r.toneHz, rate);
            toneB[ch].setCutoff (r.toneHz * 1.5, rate);
            earlyTone[ch].setCutoff (r.toneHz * 1.8, rate);
        }

        const auto onsetSeconds = r.onsetMs * 0.001;
        for (size_t n = 0; n < frames; ++n)
        {
            const auto t = static_cast<double> (n) / rate;
            // Drawn once per frame, outside the channel loop, because both sides must receive the
            // same value.
            const auto shared = random.gaussian();
            const auto envLow = decayGain (t, r.rt60Low);
            const auto envHigh = decayGain (t, r.rt60High);
            // Rises from 0 at the first frame to about 63% after onsetMs. onsetMs must be above
            // zero, or the first frame would compute 0 / 0 and spread NaN through the filters.
            const auto onset = 1.0 - exponential (-t / onsetSeconds);

            for (size_t ch = 0; ch < 2; ++ch)
            {
                const auto noise = common * shared + own * random.gaussian();
                // The high band is simply what the low-pass leaves over, so the two bands add up
                // to the original noise and only their decay times differ.
                const auto low = split[ch].process (noise);
                auto tail = (low * envLow + (noise - low) * envHigh) * onset * 0.18;
                // The right side runs 1.7 radians ahead, so the swells do not peak on both sides
                // together. A depth of 0.35 moves the gain between 0.65 and 1.35.
                if (r.shimmerDepth > 0.0)
                    tail *= 1.0 + r.shimmerDepth * sine (twoPi * r.shimmerHz * t + static_cast<double> (ch) * 1.7);

                // The buffer already holds the reflections and is overwritten in place, so this
                // read must come before the store. The direct sound at frame 0 skips the filter
                // and stays a sharp click that leaves no trace in the filter's state.
                const auto early = n == 0 ? out[ch][n] : earlyTone[ch].process (out[ch][n]);
                out[ch][n] = early + toneB[ch].process (toneA[ch].process (tail));
            }
        }

        // A repeating echo: a comb over everything so far, darkened on every pass.
        if (r.echoMs > 0.0)
        {
            // Truncated to whole frames: 17 ms gives 749.
            const auto delay = static_cast<size_t> (r.echoMs * 0.001 * rate);
            std::array<OnePole, 2> loopTone;
            for (auto& tone : loopTone)
                tone.setCutoff (r.toneHz * 0.7, rate);

            // Works in place, so an echo is itself echoed one delay later: a gain of 0.35 gives
            // 0.35, then about 0.12, before the filter's loss. The gain must stay below 1 for this
            // to die away. A delay longer than the response adds nothing.
            for (size_t n = delay; n < frames; ++n)
            {
                const auto fromLeft = out[0][n - delay];
                const auto fromRight = out[1][n - delay];
                // When alternating, each side is fed from the other, so with a 260 ms delay a
                // sound on the left returns on the right at 260 ms and on the left at 520 ms.
                out[0][n] += r.echoGain * loopTone[0].process (r.echoAlternates ? fromRight : fromLeft);
                out[1][n] += r.echoGain * loopTone[1].process (r.echoAlternates ? fromLeft : fromRight);
            }
        }
    }

    // Sends one click round a feedback loop per channel and records each pass. The loop times must
    // come to at least one frame, since the buffer is indexed modulo its length. Different times
    // left and right keep the echoes of the two sides apart.
    void spring (const Recipe& r, Random& random, Channels& out)
    {
        const auto frames = out[0].size();

        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto loopSeconds = (ch == 0 ? r.loopMsLeft : r.loopMsRight) * 0.001;
            const auto loopLength = static_cast<size_t> (loopSeconds * rate);
            // The loss of one trip, chosen so that repeated trips fall 60 dB in springRt60: 36.1
            // ms against 1.75 s gives about 0.87. The filters in the loop take away a little more.
            const auto loopGain = decayGain (loopSeconds, r.springRt60);

            // Each stage delays high frequencies more than low ones. With a coefficient of 0.62,
            // ninety stages add about 21 frames at the bottom and approach 384 near half the
            // sample rate, on top of the loop length and again on every trip.
            std::vector<AllPass> dispersion (static_cast<size_t> (r.stages));
            for (auto& stage : dispersion)
                stage.coefficient = r.allPassCoefficient;

            // The transducers pass neither deep bass nor the top: both corners sit in the loop,
            // so every trip round the spring darkens and thins the sound a little more.
            SecondOrder lowPass, highPass;
            lowPass.design (SecondOrder::Shape::lowPass, r.lowPassHz, 0.7071, 0.0, rate);
            highPass.design (SecondOrder::Shape::highPass, r.highPassHz, 0.7071, 0.0, rate);

            std::vector<double> loop (loopLength, 0.0);
            auto rattleLevel = 0.0;

            for (size_t n = 0; n < frames; ++n)
            {
                auto input = n == 0 ? 1.0 : 0.0;

                // A broken spring knocks against its can now and then.
                if (r.rattle > 0.0 && random.unit() < r.rattle * 0.002)
                    rattleLevel = r.rattle * 0.35 * random.bipolar() * decayGain (static_cast<double> (n) / rate, r.springRt60 * 0.6);
                input += rattleLevel;
                // A knock lasts only a few frames: after ten it is below 3% of its level. A new
                // knock replaces whatever is left of the last one. With rattle at 0 the test above
                // draws no random numbers at all.
                rattleLevel *= 0.7;

                // The slot still holds the sample from loopLength frames ago; it must be read here
                // before the store below replaces it.
                auto s = input + loopGain * loop[n % loopLength];
                for (auto& stage : dispersion)
                    s = stage.process (s);
                s = highPass.process (lowPass.process (s));
                loop[n % loopLength] = s;
                out[ch][n] = s;
            }
        }
    }

    // Runs a click and a noise that is 60 dB down after 12 ms through filters in series,
    // separately for each channel: two high-passes, three low-passes and the recipe's peaks. The
    // left channel draws all its noise before the right.
    void speaker (const Recipe& r, Random& random, Channels& out)
    {
        const auto frames = out[0].size();

        for (size_t ch = 0; ch < 2; ++ch)
        {
            // The second microphone sits a little off axis: slightly different corners.
            const auto shift = ch == 0 ? 1.0 : 1.0 + r.channelDifference;
            std::vector<SecondOrder> chain (5 + r.peaks.size());
            chain[0].design (SecondOrder::Shape::highPass, r.speakerHighPassHz * shift, r.speakerHighPassQ, 0.0, rate);
            chain[1].design (SecondOrder::Shape::highPass, r.speakerHighPassHz * 0.8 * shift, 0.6, 0.0, rate);
            // Low-pass corners are divided by the shift while high-pass corners are multiplied, so
            // the second channel's band narrows from both ends. A difference of 0.06 turns 95 and
            // 5200 Hz into about 101 and 4906 Hz.
            chain[2].design (SecondOrder::Shape::lowPass, r.speakerLowPassHz / shift, r.speakerLowPassQ, 0.0, rate);
            chain[3].design (SecondOrder::Shape::lowPass, r.speakerLowPassHz * 1.2 / shift, 0.6, 0.0, rate);
            chain[4].design (SecondOrder::Shape::lowPass, r.speakerLowPassHz * 1.6 / shift, 0.55, 0.0, rate);
            for (size_t p = 0; p < r.peaks.size(); ++p)
                chain[5 + p].design (SecondOrder::Shape::peak, r.peaks[p].hertz * shift, r.peaks[p].q, r.peaks[p].gainDb, rate);

            const auto reflection = static_cast<size_t> (r.reflectionMs * shift * 0.001 * rate);
            for (size_t n = 0; n < frames; ++n)
            {
                // A click and the cone's own short rustle.
                auto x = (n == 0 ? 1.0 : 0.0) + 0.04 * random.gaussian() * decayGain (static_cast<double> (n) / rate, 0.012);
                // The reflection is taken from the filtered output and passes the whole chain
                // again, so it repeats with growing colour. A delay that truncates to zero frames
                // means no reflection.
                if (reflection > 0 && n >= reflection)
                    x += r.reflectionGain * out[ch][n - reflection];

                for (auto& stage : chain)
                    x = stage.process (x);
                out[ch][n] = x;
            }
        }
    }

    // Changes both channels in place; they must be equally long, as the fade is placed by the
    // first one's length. The peak is measured after the fade, so the faded part counts only at
    // its final level.
    void finish (Channels& channels, const Recipe& r)
    {
        // Fade the last part to silence, then bring the peak to -1 dB.
        const auto frames = channels[0].size();
        // With fewer than six frames this is zero and the loop, with its division, is skipped.
        const auto fadeLength = frames / 6;
        for (size_t i = 0; i < fadeLength; ++i)
        {
            // Half a cosine: the gain leaves 1 smoothly and, thanks to i + 1, reaches zero on the
            // very last frame.
            const auto gain = 0.5 * (1.0 + cosine (pi * static_cast<double> (i + 1) / static_cast<double> (fadeLength)));
            for (auto& channel : channels)
                channel[frames - fadeLength + i] *= gain;
        }

        auto peak = 0.0;
        for (const auto& channel : channels)
            for (const auto value : channel)
                peak = value > peak ? value : (-value > peak ? -value : peak);

        // One factor for both channels keeps their balance. Silence keeps a factor of 1 instead of
        // dividing by zero.
        const auto scale = peak > 0.0 ? 0.891 / peak : 1.0;
        Random dither (r.seed ^ 0x5DEECE66Dull);
        for (auto& channel : channels)
            for (auto& value : channel)
            {
                value *= scale;
                // Must follow the scaling, because the step size is that of the final 16-bit
                // values, which WavWriter::write then rounds. The peak of 0.891 leaves room for
                // the added step.
                if (r.format == SampleFormat::pcm16)
                    value += (dither.unit() - dither.unit()) / 32767.0; // triangular dither of one step
            }
    }

    /** The response of a recipe, finished: every kind starts from silence and the recipe's seed. */
    Channels synthesise (const Recipe& r)
    {
        Random random (r.seed);
        Channels out;
        for (auto& channel : out)
            channel.assign (static_cast<size_t> (r.frames), 0.0);

        switch (r.kind)
        {
            case Kind::room:
                room (r, random, out);
                break;
            case Kind::spring:
                spring (r, random, out);
                break;
            case Kind::speaker:
                speaker (r, random, out);
                break;
        }

        finish (out, r);
        return out;
    }

    // The crossover keeps its default for every room, and echo and shimmer stay off until withEcho
    // or withShimmer adds them.
    Recipe makeRoom (const char* name, int frames, SampleFormat format, std::uint64_t seed, double rt60Low, double rt60High, double toneHz, double onsetMs,
                     int earlyCount, double earlyStartMs, double earlyEndMs, double earlyGain, double width)
    {
        Recipe r { name, frames, format, Kind::room, seed };
        r.rt60Low = rt60Low;
        r.rt60High = rt60High;
        r.toneHz = toneHz;
        r.onsetMs = onsetMs;
        r.earlyCount = earlyCount;
        r.earlyStartMs = earlyStartMs;
        r.earlyEndMs = earlyEndMs;
        r.earlyGain = earlyGain;
        r.width = width;
        return r;
    }

    // Works on its own copy and returns it, so it can wrap a makeRoom call directly in the table.
    Recipe withEcho (Recipe r, double echoMs, double echoGain, bool alternates = false)
    {
        r.echoMs = echoMs;
        r.echoGain = echoGain;
        r.echoAlternates = alternates;
        return r;
    }

    Recipe withShimmer (Recipe r, double hertz, double depth)
    {
        r.shimmerHz = hertz;
        r.shimmerDepth = depth;
        return r;
    }

    Recipe makeSpring (const char* name, int frames, std::uint64_t seed, double loopMsLeft, double loopMsRight, double rt60, int stages,
                       double coefficient, double lowPassHz, double highPassHz, double rattle)
    {
        Recipe r { name, frames, SampleFormat::float32, Kind::spring, seed };
        r.loopMsLeft = loopMsLeft;
        r.loopMsRight = loopMsRight;
        r.springRt60 = rt60;
        r.stages = stages;
        r.allPassCoefficient = coefficient;
        r.lowPassHz = lowPassHz;
        r.highPassHz = highPassHz;
        r.rattle = rattle;
        return r;
    }

    Recipe makeSpeaker (const char* name, int frames, std::uint64_t seed, double highPassHz, double highPassQ, double lowPassHz, double lowPassQ,
                        std::array<Peak, 3> peaks, double reflectionMs, double reflectionGain, double channelDifference)
    {
        Recipe r { name, frames, SampleFormat::float32, Kind::speaker, seed };
        r.speakerHighPassHz = highPassHz;
        r.speakerHighPassQ = highPassQ;
        r.speakerLowPassHz = lowPassHz;
        r.speakerLowPassQ = lowPassQ;
        r.peaks = peaks;
        r.reflectionMs = reflectionMs;
        r.reflectionGain = reflectionGain;
        r.channelDifference = channelDifference;
        return r;
    }

    // The arguments are positional, in the order of the make functions. Each name also becomes a
    // file name, so it must be unique and valid as one. "On a Star" has no early reflections and
    // an onset of 180 ms, so after the direct click its tail swells in slowly.
    std::vector<Recipe> recipes()
    {
        constexpr auto pcm = SampleFormat::pcm16;
        constexpr auto flt = SampleFormat::float32;
        return {
            makeRoom ("Small Room", 15447, flt, 101, 0.30, 0.18, 9000.0, 4.0, 10, 2.0, 25.0, 0.45, 0.6),
            makeRoom ("Small Drum Room", 33582, pcm, 102, 0.62, 0.38, 8000.0, 6.0, 14, 3.0, 35.0, 0.5, 0.7),
            makeRoom ("Nice Drum Room", 49465, pcm, 103, 0.95, 0.60, 10000.0, 8.0, 16, 4.0, 45.0, 0.45, 0.8),
            withEcho (makeRoom ("Cement Blocks 1", 66367, pcm, 104, 1.30, 1.10, 12000.0, 5.0, 20, 2.0, 30.0, 0.55, 0.7), 17.0, 0.35),
            withEcho (makeRoom ("Cement Blocks 2", 95868, pcm, 105, 1.90, 1.50, 11000.0, 6.0, 22, 3.0, 40.0, 0.5, 0.75), 23.0, 0.3),
            makeRoom ("French Salon", 88300, pcm, 106, 1.70, 1.00, 7000.0, 15.0, 18, 6.0, 60.0, 0.4, 0.85),
            withEcho (makeRoom ("Chateau de Logne", 38741, pcm, 107, 0.75, 0.55, 9000.0, 7.0, 18, 3.0, 40.0, 0.45, 0.7), 31.0, 0.2),
            makeRoom ("Milan Opera", 88594, pcm, 108, 1.75, 1.10, 6500.0, 25.0, 24, 10.0, 90.0, 0.35, 0.95),
            withEcho (makeRoom ("Wide Echo Hall", 176596, pcm, 109, 3.40, 2.30, 8000.0, 30.0, 20, 10.0, 120.0, 0.4, 1.0), 260.0, 0.45, true),
            withEcho (makeRoom ("Parking Garage", 164363, pcm, 110, 3.20, 2.60, 11000.0, 10.0, 26, 5.0, 70.0, 0.5, 0.85), 42.0, 0.28),
            withEcho (makeRoom ("Prehistoric Cave", 48453, pcm, 111, 0.95, 0.45, 4000.0, 12.0, 12, 15.0, 140.0, 0.6, 0.8), 115.0, 0.35),
            withShimmer (makeRoom ("Rays", 87635, pcm, 112, 1.70, 1.50, 14000.0, 20.0, 40, 5.0, 300.0, 0.5, 1.0), 0.7, 0.35),
            withShimmer (makeRoom ("On a Star", 81057, pcm, 113, 1.60, 1.40, 13000.0, 180.0, 0, 0.0, 0.0, 0.0, 1.0), 0.3, 0.25),
            makeSpring ("Uni Spring", 89326, 114, 36.1, 38.3, 1.75, 90, 0.62, 4500.0, 140.0, 0.0),
            makeSpring ("Broken Spring", 104094, 115, 29.7, 33.9, 2.0, 70, 0.58, 3800.0, 180.0, 0.6),
            makeSpeaker ("Vintage Speaker 1", 8516, 116, 95.0, 1.3, 5200.0, 0.8,
                         { Peak { 1300.0, 2.0, 4.0 }, Peak { 2800.0, 3.0, 3.0 }, Peak { 600.0, 1.0, -2.0 } }, 1.1, 0.25, 0.06),
            makeSpeaker ("Vintage Speaker 2", 7954, 117, 130.0, 1.6, 3800.0, 1.1,
                         { Peak { 900.0, 1.5, 3.0 }, Peak { 2200.0, 2.5, 5.0 }, Peak { 3300.0, 4.0, -4.0 } }, 0.8, 0.3, 0.08),
            makeSpeaker ("Radio", 6742, 118, 380.0, 0.9, 2900.0, 0.9,
                         { Peak { 1600.0, 1.5, 5.0 }, Peak { 700.0, 1.2, 2.0 }, Peak { 2400.0, 3.0, -3.0 } }, 0.7, 0.2, 0.01),
        };
    }
} // namespace
} // namespace irgen

// Returns 2 for wrong arguments and 1 at the first file that cannot be written; files finished
// before that stay in place. The folder must already exist, as nothing here creates it.
int main (int argc, char** argv)
{
    using namespace irgen;
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }

    const std::string folder = argv[1];
    for (const auto& recipe : recipes())
    {
        const auto channels = synthesise (recipe);
        const auto path = folder + "/" + recipe.name + ".wav";
        if (! WavWriter::write (path, channels[0], channels[1], recipe.format))
        {
            std::fprintf (stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }

    return 0;
}
