/*
 * Compresses one or two channels with a shared gain, adds a slight distortion that grows with the
 * gain change, and meters the result. Each call is set up by beginCall, worked through in short
 * stretches and closed by finishCall; within a stretch the order is detector, gain law, gain
 * factors, colour scan, then shaping and metering. process does this for one compressor and
 * processSideBySide for several at once, through the same helpers. The detector, gain, colour and
 * meter states run on from stretch to stretch and call to call, so stretches must be taken in
 * order.
 */
#include "effects/dynamics/CompressorEffect.h"

#include "effects/EffectMath.h"
#include "effects/dynamics/CompressorGainLaw.h"
#include "engine/dsp/DetectorLevels.h"
#include "engine/dsp/LevelConversions.h"
#include "engine/dsp/TargetClones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tulo
{
namespace
{
    // What shapeAndMeter takes from one compressor. The reference and pointers are borrowed, so
    // this must not outlive that compressor or be kept across a change of its rate coefficients.
    struct Colour
    {
        const recursionScans::ConstantPole& scan;
        float colourLeak;
        // Entry i is the meter's pole to the power i. It is indexed by the length of a step, so it
        // needs meterStep + 1 entries.
        const float* meterDecays;
        // One weight per sample of a full step, oldest first, with the newest sample's weight
        // last.
        const float* meterWeights;
        int meterStep;
    };

    // The size of the local arrays in shapeAndMeter, and so the most samples it may be given at
    // once.
    constexpr int longestStretch = 128;

    // A driven sample held inside the floats, so that no infinite input reaches back into its
    // group.
    TULO_VECTOR_INLINE float heldInsideFloats (float y) noexcept
    {
        using vectorMath::mask;
        using vectorMath::select;
        constexpr auto largest = std::numeric_limits<float>::max();
        // Finite samples pass unchanged, since only an infinity lies beyond the largest float.
        return select (mask (y < -largest), -largest, select (mask (largest < y), largest, y));
    }

    // A driven sample's faint colour, weighed by `w`, from its scan's state.
    TULO_VECTOR_INLINE float colouredSample (float y, float w, float state) noexcept
    {
        using vectorMath::mask;
        using vectorMath::select;
        const auto sum = 0.8f * state + y;
        // The clamp bounds the colour: with v in -1..1 the terms add at most 0.0215 * w, however
        // loud y is. For y = 0.5, state 0 and w = 1, v is 0.5 and the result is 0.5 + 0.000375 +
        // 0.0025 = 0.502875. The square bends both halves of the wave the same way and the cube
        // bends them symmetrically.
        const auto v = select (mask (sum < -1.0f), -1.0f, select (mask (1.0f < sum), 1.0f, sum));
        return y + 0.0015f * w * v * v + 0.02f * w * v * v * v;
    }

    // The gains in dB as factors applied to the channels (`right` may be null), held inside the
    // floats so that no infinite input reaches back into its group: what the channels' colour
    // scans take. The samples past the last whole group of eight take their factors from a group
    // of their own, so that no conversion runs one sample at a time.
    TULO_TARGET_CLONES void drive (const float* gainsDb, const float* left, const float* right, float* drivenLeft, float* drivenRight,
                                   int m) noexcept
    {
        constexpr int width = recursionScans::width;
        // With m = 21 and groups of eight, full is 16 and the tail holds five gains and three
        // zeros. The zeros are 0 dB, plain padding whose factors are not applied to a sample.
        const auto full = m / width * width;
        float tail[width];
        for (int j = 0; j < width; ++j)
            tail[j] = full + j < m ? gainsDb[full + j] : 0.0f;
        for (int j = 0; j < width; ++j)
            tail[j] = levelConversions::decibelsToGain (tail[j]);

        if (right != nullptr)
        {
            for (int i = 0; i < full; ++i)
            {
                // One factor serves both channels, so the compressor does not shift the stereo
                // balance.
                const auto factor = levelConversions::decibelsToGain (gainsDb[i]);
                drivenLeft[i] = heldInsideFloats (left[i] * factor);
                drivenRight[i] = heldInsideFloats (right[i] * factor);
            }
            for (int i = full; i < m; ++i)
            {
                drivenLeft[i] = heldInsideFloats (left[i] * tail[i - full]);
                drivenRight[i] = heldInsideFloats (right[i] * tail[i - full]);
            }
        }
        else
        {
            // For mono, drivenRight is left unwritten, so callers must not read it.
            for (int i = 0; i < full; ++i)
                drivenLeft[i] = heldInsideFloats (left[i] * levelConversions::decibelsToGain (gainsDb[i]));
            for (int i = full; i < m; ++i)
                drivenLeft[i] = heldInsideFloats (left[i] * tail[i - full]);
        }
    }

    // The channels' colour scans, interleaved.
    TULO_TARGET_CLONES void scanColours (const recursionScans::ConstantPole* const* scans, const float* const* driven,
                                         recursionScans::ScanState* const* states, float* const* scanned, int lanes, int m) noexcept
    {
        recursionScans::runSideBySide (scans, driven, states, scanned, lanes, m);
    }

    // The faint colour that grows with the gain change, from each channel's drive and scan, and
    // the output meter.
    TULO_TARGET_CLONES void shapeAndMeter (const Colour k, const float* changes, const float* drivenLeft, const float* scannedLeft,
                                           const float* drivenRight, const float* scannedRight, float& meterMeanSquare, float* l, float* r,
                                           int m) noexcept
    {
        // Each channel shaped and its power summed in the same pass, as the passes one after
        // another would work them out (a pass with both channels would read and write more
        // arrays than the compiler checks for overlap, and stay scalar).
        float weights[longestStretch], powers[longestStretch];
        // A gain change of 10 dB in either direction raises the colour's weight from 1 to 1.6.
        for (int i = 0; i < m; ++i)
            weights[i] = 1.0f + 0.06f * std::abs (changes[i]);
        for (int i = 0; i < m; ++i)
        {
            const auto left = colouredSample (drivenLeft[i], weights[i], scannedLeft[i]);
            l[i] = left;
            powers[i] = left * left;
        }
        // The meter takes the mean of the two powers, so equal channels read the same as one mono
        // channel. The left pass has to come first, as it fills powers.
        if (r != nullptr)
            for (int i = 0; i < m; ++i)
            {
                const auto right = colouredSample (drivenRight[i], weights[i], scannedRight[i]);
                r[i] = right;
                powers[i] = (powers[i] + right * right) * 0.5f;
            }

        // The meter needs only its last value: a weighted sum for each step of it, with no
        // recursion.
        using recursionScans::Lanes;
        for (int start = 0; start < m; start += k.meterStep)
        {
            const auto length = std::min (k.meterStep, m - start);
            // A short last step uses the end of the weights, so the newest sample still gets the
            // newest weight. If meterStep were 16 and 5 samples were left, the weights would start
            // at index 11.
            const auto* w = k.meterWeights + k.meterStep - length;
            const auto* p = powers + start;
            Lanes sums {};
            int i = 0;
            for (; i + recursionScans::width <= length; i += recursionScans::width)
                sums += recursionScans::load (w + i) * recursionScans::load (p + i);
            // Float sums depend on their order, so regrouping these lanes can change the last bits
            // of the meter.
            auto sum = ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
            for (; i < length; ++i)
                sum += w[i] * p[i];
            // This is the one-pole recursion written out for a whole step. For two samples it
            // reads pole * pole * old + leak * pole * p[0] + leak * p[1], the same as two single
            // updates apart from rounding.
            meterMeanSquare = k.meterDecays[(size_t) length] * meterMeanSquare + sum;
        }
    }
} // namespace

CompressorEffect::CompressorEffect()
{
    setParamDescriptors ({
        makeParamDescriptor ("threshold", "Threshold", -40.0f, 0.0f, -12.0f, "dB"),
        makeParamDescriptor ("ratio", "Ratio", 1.0f, 40.0f, 4.0f, ":1", 0.27f),
        makeParamDescriptor ("output", "Output", -20.0f, 20.0f, 0.0f, "dB"),
        makeParamDescriptor ("mode", "Mode", 0.0f, 1.0f, 0.0f, "", 1.0f, { "Auto", "Manual" }),
        makeParamDescriptor ("attack", "Attack", 0.1f, 200.0f, 10.0f, "ms", 0.23f),
        makeParamDescriptor ("release", "Release", 5.0f, 1000.0f, 100.0f, "ms", 0.3f),
        makeParamDescriptor ("knee", "Knee", 0.0f, 24.0f, 0.0f, "dB"),
    });
}

// Attack, release and knee count only in Manual mode; beginCall passes them to the gain law as 0
// in Auto, so the two places must agree on the 0.5 limit.
bool CompressorEffect::isParamEnabled (int paramIndex) const
{
    const auto manual = values[mode].load (std::memory_order_relaxed) >= 0.5f;
    return manual || (paramIndex != attack && paramIndex != release && paramIndex != knee);
}

// Clears signal history only. The rate coefficients stay, as they depend on the sample rate alone.
void CompressorEffect::clearState() noexcept
{
    detectorMeanSquare.reset();
    gainChangeDb = 0.0f;
    colourState = {};
    releaseMemory = 0.0f;
    meterMeanSquare = 0.0f;
    meterDb.store (-120.0f, std::memory_order_relaxed);
}

void CompressorEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);
    clearState();
}

void CompressorEffect::reset()
{
    Effect::reset();
    clearState();
}

// Derives everything that depends only on the sample rate. beginCall runs it when the rate differs
// from coefficientRate, so prepare need not, and a call at an unchanged rate skips the powers.
void CompressorEffect::updateRateCoefficients (double rate) noexcept
{
    coefficientRate = rate;
    detector.set (1.0f - effectMath::onePoleCoefficient (0.03, rate), 0.5f);
    colourLeak = 1.0f - effectMath::onePoleCoefficient (0.0008, rate);
    colourScan.set (colourLeak, 1.0f);
    meterLeak = 1.0f - effectMath::onePoleCoefficient (0.3, rate);
    // The powers are worked out in double from the pole each time, so rounding does not build up
    // along the tables.
    const auto meterPole = 1.0 - static_cast<double> (meterLeak);
    for (int i = 0; i <= meterStep; ++i)
        meterDecays[(size_t) i] = static_cast<float> (std::pow (meterPole, i));
    // The last n weights sum to 1 - pole^n, and the decay for n samples is pole^n. Together they
    // make 1, so a constant power holds the meter at that power for any step length; changing one
    // table without the other would make it creep.
    for (int i = 0; i < meterStep; ++i)
        meterWeights[(size_t) (meterStep - 1 - i)] = static_cast<float> (meterLeak * std::pow (meterPole, i));
}

// Reads the parameters into `call` and returns false, with no ramp advanced, if there is nothing
// to process. It moves the ramps on, so it must run once per compressor and call. The channel
// pointers in `call` belong to the buffer and serve this call only.
bool CompressorEffect::beginCall (juce::AudioBuffer<float>& buffer, int numSamples, Call& call) noexcept
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    const auto numChannels = buffer.getNumChannels();
    if (n < 1 || numChannels == 0)
        return false;

    syncRampTargets (numSamples);
    const auto thresholdDb = advanceRamp (threshold);
    const auto ratioValue = std::fmax (advanceRamp (ratio), 1.0f);
    const auto outputDb = advanceRamp (output);
    const auto attackMs = std::fmax (advanceRamp (attack), 0.01f);
    const auto releaseMs = std::fmax (advanceRamp (release), 0.01f);
    // Knee, attack and release are advanced in Auto too, so their ramps do not stand still while
    // the mode leaves them unused.
    const auto kneeValue = advanceRamp (knee);
    const auto manual = values[mode].load (std::memory_order_relaxed) >= 0.5f;
    const auto kneeDb = manual && kneeValue > 0.0f ? kneeValue : 0.0f;

    const auto rate = usableSampleRate();
    if (rate != coefficientRate)
        updateRateCoefficients (rate);
    // A ratio of 1 gives 0, 4 gives -0.75 and 40 gives -0.975. The ratio is held at 1 or more
    // above, so the slope is never positive.
    const auto slope = 1.0f / ratioValue - 1.0f;
    const auto msPerSample = static_cast<float> (1000.0 / rate);

    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    // Stops the build if stretch is raised beyond what the gain law takes at once.
    static_assert (stretch <= compressorGain::mostSamples);
    auto& law = call.law;
    law.thresholdDb = thresholdDb;
    law.kneeDb = kneeDb;
    law.slope = slope;
    law.outputDb = outputDb;
    law.manual = manual;
    law.manualAttack = manual ? effectMath::onePoleCoefficientForMs (attackMs, rate) : 0.0f;
    law.manualRelease = manual ? effectMath::onePoleCoefficientForMs (releaseMs, rate) : 0.0f;
    // Steps per sample that would add up to 1 in 250 ms and to -1, when subtracted, in 500 ms: at
    // 48 kHz they are 1/12000 and 1/24000.
    law.memoryRise = msPerSample / 250.0f;
    law.memoryFall = msPerSample / 500.0f;
    law.rate = static_cast<float> (rate);
    call.left = left;
    call.right = right;
    call.length = n;
    return true;
}

// The one-compressor case of the side-by-side detector: each list holds a single entry, and `r` is
// null for mono. It has to run before `colour`, which overwrites the input in l and r.
void CompressorEffect::detect (float* l, float* r, float* levels, int m) noexcept
{
    // A sample whose square would overflow the detector counts as silence, as a non-finite one
    // (one test does both, since every non-finite sample is also too loud to square).
    recursionScans::ScanState* states[] { &detectorMeanSquare };
    const levelConversions::DetectorCoefficients* detectors[] { &detector };
    levelConversions::detectLevelsSideBySide (&l, &r, states, detectors, &levels, 1, m);
}

// Both channels share the scan's coefficients but keep a state each. For mono only one lane is
// scanned, so the second rows of driven and scanned stay unset, and shapeAndMeter does not touch
// them while `r` is null.
void CompressorEffect::colour (float* gains, const float* changes, float* l, float* r, int m) noexcept
{
    // The gains applied, the faint colour that grows with the gain change, and the output meter.
    float driven[2][stretch], scanned[2][stretch];
    drive (gains, l, r, driven[0], driven[1], m);
    const recursionScans::ConstantPole* scans[] { &colourScan, &colourScan };
    const float* inputs[] { driven[0], driven[1] };
    recursionScans::ScanState* states[] { &colourState[0], &colourState[1] };
    float* outputs[] { scanned[0], scanned[1] };
    scanColours (scans, inputs, states, outputs, r != nullptr ? 2 : 1, m);
    const Colour tint { colourScan, colourLeak, meterDecays.data(), meterWeights.data(), meterStep };
    shapeAndMeter (tint, changes, driven[0], scanned[0], driven[1], scanned[1], meterMeanSquare, l, r, m);
}

void CompressorEffect::finishCall() noexcept
{
    // Inputs too loud to square would leave the meter at infinity; it starts again from silence.
    meterMeanSquare = effectMath::flushed (meterMeanSquare);

    const auto level = effectMath::meanSquareDb (meterMeanSquare);
    // A NaN fails both comparisons, so it too shows as the -120 dB floor.
    meterDb.store (level >= -200.0f && level <= 200.0f ? level : -120.0f, std::memory_order_relaxed);
}

void CompressorEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    Call call;
    if (! beginCall (buffer, numSamples, call))
        return;

    // In stretches: the detector's recursion, then its levels in dB (vectorised), then the gain's
    // recursion, then the gain factors (vectorised again), then the colour and the meter.
    float levels[stretch] {};
    float gains[stretch] {};
    // Left unset, since the gain law fills the first m entries before `colour` reads them.
    float changes[stretch];
    for (int start = 0; start < call.length; start += stretch)
    {
        // The last stretch may be short: 300 samples in stretches of 128 would run as 128, 128 and
        // 44.
        const auto m = juce::jmin (stretch, call.length - start);
        auto* l = call.left + start;
        auto* r = call.right != nullptr ? call.right + start : nullptr;
        detect (l, r, levels, m);
        // gainChangeDb and releaseMemory are handed over to be updated in place, which carries the
        // gain smoothly into the next stretch and the next call.
        compressorGain::follow (call.law, levels, gainChangeDb, releaseMemory, changes, gains, m);
        colour (gains, changes, l, r, m);
    }
    finishCall();
}

// Every entry of `effects` must be a CompressorEffect, as the cast below is unchecked, and none
// may appear twice: its ramps would advance twice and two lanes would share one state.
void CompressorEffect::processSideBySide (Effect* const* effects, juce::AudioBuffer<float>* const* buffers, const EffectTransport* const*,
                                          int count, int numSamples)
{
    // Each compressor as `process` begins it; those of one mode and length then take their
    // stretches together.
    constexpr int most = compressorGain::lanesPerRegister;
    // Takes the compressors in batches of at most one register's lanes: with 8 lanes, 11
    // compressors would run as 8 and 3.
    for (int first = 0; first < count; first += most)
    {
        const auto here = juce::jmin (most, count - first);
        std::array<CompressorEffect*, most> compressors;
        std::array<Call, most> calls;
        // True while a compressor has a call begun and not yet worked through. Joining a group
        // clears it, so each is processed once, and one whose beginCall failed is skipped.
        std::array<bool, most> begun {};
        for (int k = 0; k < here; ++k)
        {
            compressors[(size_t) k] = static_cast<CompressorEffect*> (effects[first + k]);
            begun[(size_t) k] = compressors[(size_t) k]->beginCall (*buffers[first + k], numSamples, calls[(size_t) k]);
        }

        for (int lead = 0; lead < here; ++lead)
        {
            if (! begun[(size_t) lead])
                continue;

            // The group: every begun compressor of the lead's mode and length.
            std::array<int, most> members;
            // Say three calls of one length are Manual, Auto, Manual: the first lead gathers 0 and
            // 2, and the second takes 1 alone. Starting at the lead makes it a member of its own
            // group. Channel counts are not compared, so mono and stereo can share a group.
            int size = 0;
            for (int k = lead; k < here; ++k)
                if (begun[(size_t) k] && calls[(size_t) k].law.manual == calls[(size_t) lead].law.manual
                    && calls[(size_t) k].length == calls[(size_t) lead].length)
                {
                    members[(size_t) size++] = k;
                    begun[(size_t) k] = false;
                }

            // From here on rows are numbered by place in the group, g, and not by place in the
            // batch; members[g] leads back to the compressor and its call.
            float levels[most][stretch] {}, gains[most][stretch] {}, changes[most][stretch];
            float driven[most][2][stretch], scanned[most][2][stretch];
            std::array<compressorGain::GainLaw, most> laws;
            std::array<const float*, most> levelRows;
            std::array<float*, most> gainRows, changeRows;
            std::array<float, most> gainChange, memory;
            std::array<float*, most> lefts, rights;
            std::array<float*, most> levelOutputs;
            std::array<recursionScans::ScanState*, most> states;
            std::array<const levelConversions::DetectorCoefficients*, most> detectors;
            for (int g = 0; g < size; ++g)
            {
                auto& compressor = *compressors[(size_t) members[(size_t) g]];
                laws[(size_t) g] = calls[(size_t) members[(size_t) g]].law;
                states[(size_t) g] = &compressor.detectorMeanSquare;
                detectors[(size_t) g] = &compressor.detector;
                levelOutputs[(size_t) g] = levels[g];
                levelRows[(size_t) g] = levels[g];
                gainRows[(size_t) g] = gains[g];
                changeRows[(size_t) g] = changes[g];
                // followLanes wants these two states side by side in arrays, so they are copied
                // out here and must be written back after the last stretch. The detector, colour
                // and meter states are used in place.
                gainChange[(size_t) g] = compressor.gainChangeDb;
                memory[(size_t) g] = compressor.releaseMemory;
            }

            const auto length = calls[(size_t) lead].length;
            for (int start = 0; start < length; start += stretch)
            {
                const auto m = juce::jmin (stretch, length - start);
                // A mono call's null right channel stays null instead of turning into an offset
                // from null, and the helpers below rely on that test.
                const auto at = [start] (float* channel)
                { return channel != nullptr ? channel + start : nullptr; };
                for (int g = 0; g < size; ++g)
                {
                    const auto& call = calls[(size_t) members[(size_t) g]];
                    lefts[(size_t) g] = at (call.left);
                    rights[(size_t) g] = at (call.right);
                }
                // The levels of the whole group are taken before any member's buffer is
                // overwritten by shapeAndMeter further down.
                levelConversions::detectLevelsSideBySide (lefts.data(), rights.data(), states.data(), detectors.data(), levelOutputs.data(), size, m);
                compressorGain::followLanes (laws.data(), levelRows.data(), gainChange.data(), memory.data(), changeRows.data(), gainRows.data(), size, m);

                // The colour as `colour` makes it, every channel's scan interleaved with the others'.
                std::array<const recursionScans::ConstantPole*, 2 * most> scans;
                std::array<const float*, 2 * most> scanInputs;
                std::array<recursionScans::ScanState*, 2 * most> scanStates;
                std::array<float*, 2 * most> scanOutputs;
                int numScans = 0;
                for (int g = 0; g < size; ++g)
                {
                    const auto& call = calls[(size_t) members[(size_t) g]];
                    auto& compressor = *compressors[(size_t) members[(size_t) g]];
                    drive (gains[g], at (call.left), at (call.right), driven[g][0], driven[g][1], m);
                    // Lanes are packed without gaps: a stereo, a mono and a stereo member give 2 +
                    // 1 + 2 = 5. The lists have room for two lanes per member.
                    for (int c = 0; c < (call.right != nullptr ? 2 : 1); ++c)
                    {
                        scans[(size_t) numScans] = &compressor.colourScan;
                        scanInputs[(size_t) numScans] = driven[g][c];
                        scanStates[(size_t) numScans] = &compressor.colourState[(size_t) c];
                        scanOutputs[(size_t) numScans++] = scanned[g][c];
                    }
                }
                // Runs once all the members' driven rows are filled, and before the shaping below
                // reads the scanned rows.
                scanColours (scans.data(), scanInputs.data(), scanStates.data(), scanOutputs.data(), numScans, m);
                for (int g = 0; g < size; ++g)
                {
                    const auto& call = calls[(size_t) members[(size_t) g]];
                    auto& compressor = *compressors[(size_t) members[(size_t) g]];
                    const Colour tint { compressor.colourScan, compressor.colourLeak, compressor.meterDecays.data(), compressor.meterWeights.data(), meterStep };
                    shapeAndMeter (tint, changes[g], driven[g][0], scanned[g][0], driven[g][1], scanned[g][1], compressor.meterMeanSquare, at (call.left),
                                   at (call.right), m);
                }
            }

            for (int g = 0; g < size; ++g)
            {
                auto& compressor = *compressors[(size_t) members[(size_t) g]];
                // Without this write-back the next call would resume from the old gain and jump.
                // finishCall then publishes each member's meter once, as `process` does.
                compressor.gainChangeDb = gainChange[(size_t) g];
                compressor.releaseMemory = memory[(size_t) g];
                compressor.finishCall();
            }
        }
    }
}
} // namespace tulo
