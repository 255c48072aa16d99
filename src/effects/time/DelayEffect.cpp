/*
 * Mixes echoes into the buffer in place and reports how long they can last. For each block,
 * process() reads the settings once, turns free time, division and tempo into one delay, and then
 * runs a feedback loop per sample: read the line, low-pass the echo, write input plus scaled echo.
 * The length and tail figures use the same time function and the tempo kept from the last block,
 * so they follow what is rendered. A flush request is only a flag until process() takes it.
 */
#include "effects/time/DelayEffect.h"

#include "effects/EffectMath.h"

#include <cmath>

namespace tulo
{
namespace
{
    // Quarter notes per minute that make one echo per division: the time is 1000 N / BPM ms.
    constexpr std::array<double, 9> syncFactors { 0.0, 120.0, 60.0, 30.0, 20.0, 15.0, 10.0, 7.5, 5.0 };

    // Without a limit, a steady input of 1.0 at the highest feedback of 0.95 would build up
    // towards 1 / (1 - 0.95) = 20 in the line.
    inline float bounded (float x) noexcept { return juce::jlimit (-4.0f, 4.0f, effectMath::flushed (x)); }
} // namespace

DelayEffect::DelayEffect()
{
    // The order must match Param, whose values index the parameters, and the sync names must match
    // syncFactors entry by entry.
    setParamDescriptors ({
        makeParamDescriptor ("mode", "Mode", 0.0f, 2.0f, 1.0f, "", 1.0f, { "Digital", "Tape", "PingPong" }),
        makeParamDescriptor ("time", "Time", 1.0f, 2000.0f, 350.0f, "ms", 0.3f),
        makeParamDescriptor ("sync", "Sync", 0.0f, 8.0f, 0.0f, "", 1.0f, { "Free", "1/2", "1/4", "1/8", "1/8t", "1/16", "1/16t", "1/32", "1/32t" }),
        makeParamDescriptor ("feedback", "Feedback", 0.0f, 95.0f, 40.0f, "%"),
        makeParamDescriptor ("tone", "Tone", 0.0f, 100.0f, 60.0f, "%"),
        makeParamDescriptor ("wobble", "Wobble", 0.0f, 100.0f, 25.0f, "%"),
    });
}

bool DelayEffect::isParamEnabled (int paramIndex) const
{
    // With a division chosen the free time is disabled, though delayTimeMs() still falls back to
    // it when the tempo is unusable.
    if (paramIndex == time)
        return choiceIndex (sync) == 0;
    if (paramIndex == wobble)
        return choiceIndex (mode) == static_cast<int> (Mode::tape);
    return true;
}

float DelayEffect::delayTimeMs (float freeTimeMs, int syncChoice, double bpm) noexcept
{
    auto ms = static_cast<double> (freeTimeMs);
    if (juce::isPositiveAndBelow (syncChoice, static_cast<int> (syncFactors.size())) && syncChoice > 0)
    {
        // The quotient is in seconds: 1/8 at 120 BPM gives 30 / 120 = 0.25, so 250 ms. A tempo of
        // 0 gives infinity, which the next test rejects.
        const auto beats = syncFactors[(size_t) syncChoice] / bpm;
        if (beats > 0.0 && beats < 1000000.0)
            ms = 1000.0 * beats;
    }

    // A half note at 40 BPM would take 3000 ms and is held at 2000.
    return static_cast<float> (juce::jlimit (1.0, 2000.0, ms));
}

double DelayEffect::reachedDelaySamples() const noexcept
{
    // Takes the larger of a glide's present value and its target, so a glide from 300 to 800 ms
    // counts as 800 from its start.
    auto farEnd = [this] (int index)
    { return juce::jmax (ramps[(size_t) index].current, values[(size_t) index].load (std::memory_order_relaxed)); };

    auto ms = static_cast<double> (delayTimeMs (juce::jlimit (1.0f, 2000.0f, farEnd (time)), choiceIndex (sync), lastBpm));
    // The sine adds at most 12 ms, so the total stays within the 2012 ms that prepare() asks of
    // the line.
    if (static_cast<Mode> (choiceIndex (mode)) == Mode::tape)
        ms += juce::jlimit (0.0f, 1.0f, farEnd (wobble) * 0.01f) * 12.0;

    return ms * 0.001 * usableSampleRate();
}

int DelayEffect::longestDelaySamples() const
{
    return static_cast<int> (std::ceil (reachedDelaySamples())) + 1;
}

int DelayEffect::tailSamples() const
{
    const auto gain = juce::jlimit (0.0f, 0.95f, juce::jmax (ramps[(size_t) feedback].current, values[(size_t) feedback].load (std::memory_order_relaxed)) * 0.01f);

    // The first echo comes at full level, each further one `gain` lower.
    constexpr auto floorGain = 1.0e-5;
    // Solves gain^k = 1e-5 for k: a gain of 0.5 gives 16.6, rounded up to 17, plus the first echo
    // makes 18. A gain of 0 leaves one echo and must not reach the logarithm.
    const auto repeats = gain > 0.0f ? 1.0 + std::ceil (std::log (floorGain) / std::log (static_cast<double> (gain))) : 1.0;
    // The cap keeps the product within the range of int.
    return static_cast<int> (juce::jmin (1.0e9, repeats * std::ceil (reachedDelaySamples()))) + 1;
}

void DelayEffect::clearState() noexcept
{
    line.clear();
    lfoPhase = 0.0f;
    toneState = {};
}

void DelayEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);
    line.prepare (newSampleRate, 2012.0);
    lfoSampleRate = line.getSampleRate();
    clearState();
}

void DelayEffect::reset()
{
    Effect::reset();
    clearState();
}

void DelayEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport* transport, const float*)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    if (n < 1 || buffer.getNumChannels() == 0)
        return;

    // The exchange takes a request once; one that arrives later in this block waits for the next.
    if (flushRequested.exchange (false))
        clearState();
    syncRampTargets (numSamples);

    const auto echoMode = static_cast<Mode> (choiceIndex (mode));
    const auto freeTime = juce::jlimit (1.0f, 2000.0f, advanceRamp (time));
    const auto gain = juce::jlimit (0.0f, 0.95f, advanceRamp (feedback) * 0.01f);
    const auto brightness = juce::jlimit (0.0f, 1.0f, advanceRamp (tone) * 0.01f);
    const auto wobbleAmount = juce::jlimit (0.0f, 1.0f, advanceRamp (wobble) * 0.01f);
    // Without a transport the tempo is 0, which makes delayTimeMs() use the free time even when a
    // division is chosen.
    lastBpm = transport != nullptr ? transport->bpm : 0.0;
    const auto delayMs = delayTimeMs (freeTime, choiceIndex (sync), lastBpm);

    const auto sr = sampleRate > 0.0 ? static_cast<float> (sampleRate) : 44100.0f;
    const auto samplesPerMs = sr * 0.001f;
    // Runs exponentially from 200 Hz to 20 kHz: a tone of 60 % gives about 3170 Hz.
    const auto cutoff = 200.0f * std::pow (100.0f, brightness);
    const auto toneCoefficient = 1.0f - std::exp (-juce::MathConstants<float>::twoPi * cutoff / sr);
    const auto lfoIncrement = static_cast<float> (0.6 / lfoSampleRate);
    const auto channels = juce::jmin (2, buffer.getNumChannels());
    // A NaN or infinity that entered the feedback loop would return with every repeat, so the
    // input is cleaned first.
    effectMath::zeroNonFinite (buffer, 2, n);
    buffer.setNotClear();

    auto* left = buffer.getWritePointer (0);
    auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    auto lowPass = [toneCoefficient] (float& state, float x)
    { return state += toneCoefficient * (x - state); };

    for (int i = 0; i < n; ++i)
    {
        auto delaySamples = static_cast<double> (delayMs) * samplesPerMs;
        if (echoMode == Mode::tape)
            delaySamples = (delayMs + wobbleAmount * 12.0f * std::sin (juce::MathConstants<float>::twoPi * lfoPhase)) * samplesPerMs;

        if (echoMode == Mode::pingPong)
        {
            const auto fromLeft = line.read (0, delaySamples);
            const auto fromRight = line.read (1, delaySamples);
            const auto xLeft = left[i];
            const auto xRight = right != nullptr ? right[i] : xLeft;

            // Each side's repeats feed the other side's line.
            line.write (0, bounded (xLeft + gain * lowPass (toneState[0], fromRight)));
            line.write (1, bounded (xRight + gain * lowPass (toneState[1], fromLeft)));
            left[i] = xLeft + fromRight;
            if (right != nullptr)
                right[i] = xRight + fromLeft;
        }
        else
        {
            for (int c = 0; c < channels; ++c)
            {
                auto& x = (c == 0 ? left : right)[i];
                const auto echo = line.read (c, delaySamples);
                // The write must come before the echo is added to x, which refers to the buffer;
                // otherwise the echo would also enter the line unfiltered and at full level.
                line.write (c, bounded (x + gain * lowPass (toneState[(size_t) c], echo)));
                x += echo;
            }
        }

        lfoPhase += lfoIncrement;
        lfoPhase -= std::floor (lfoPhase);
    }

    for (auto& state : toneState)
        state = effectMath::flushed (state);
}
} // namespace tulo
