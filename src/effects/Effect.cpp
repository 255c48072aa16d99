/*
 * Keeps an effect's parameter values, glides them towards changes and moves them to and from the
 * slot's tree. Control code writes clamped values into atomics through setParam or loadState;
 * syncRampTargets picks them up at the start of each process call and starts the glides. An effect
 * then reads a glide through advanceRamp, in steps on a grid, or through nextRampSample, sample by
 * sample. Descriptors must be installed before prepare, which sets the glide lengths of the
 * parameters known by then.
 */
#include "effects/Effect.h"

#include "engine/dsp/GlideGrid.h"

#include "state/Identifiers.h"

#include <cmath>
#include <limits>

namespace tulo
{
namespace
{
    // Equal within the smallest normal float, or within one float epsilon of the larger
    // magnitude: a value that did not really move starts no glide.
    bool nearlyEqual (float a, float b) noexcept
    {
        const auto difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::min()
               || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }
} // namespace

Effect::Effect() = default;
Effect::~Effect() = default;

bool Effect::isParamEnabled (int) const { return true; }

void Effect::onParamChanged (int, float) {}

int Effect::rampLengthFor (double rate) noexcept
{
    // 44,100 Hz gives 882 samples and 48,000 Hz gives 960. A rate that is not positive gives 0,
    // which makes syncRampTargets jump to new values without a glide.
    return rate > 0.0 ? static_cast<int> (std::floor (rate * 0.02)) : 0;
}

void Effect::prepare (double newSampleRate, int newMaxBlockSize)
{
    sampleRate = newSampleRate;
    maxBlockSize = newMaxBlockSize;

    const auto length = rampLengthFor (sampleRate);
    for (int i = 0; i < paramCount; ++i)
        ramps[(size_t) i].length = length;

    snapRampsAndRestartRandom();
}

void Effect::reset() { snapRampsAndRestartRandom(); }

void Effect::processSideBySide (Effect* const* effects, juce::AudioBuffer<float>* const* buffers, const EffectTransport* const* transports,
                                int count, int numSamples)
{
    for (int k = 0; k < count; ++k)
        effects[k]->process (*buffers[k], numSamples, transports[k], nullptr);
}

void Effect::snapRampsAndRestartRandom() noexcept
{
    for (int i = 0; i < paramCount; ++i)
    {
        auto& ramp = ramps[(size_t) i];
        ramp.current = ramp.target = values[(size_t) i].load (std::memory_order_relaxed);
        ramp.remaining = 0;
    }
    // The grid restarts with the stream, so its cells are counted from the last prepare or reset.
    streamStart = streamEnd = 0;

    deriveRngState();
}

void Effect::setParamDescriptors (std::vector<EffectParamDescriptor> newDescriptors)
{
    descriptors = std::move (newDescriptors);
    // Descriptors past the sixteenth stay in the list but have no value or ramp, so code that
    // indexes those arrays must stop at paramCount.
    paramCount = juce::jmin (static_cast<int> (descriptors.size()), kMaxEffectParams);

    for (int i = 0; i < paramCount; ++i)
        values[(size_t) i].store (descriptors[(size_t) i].defaultValue, std::memory_order_relaxed);
}

int Effect::findParamIndex (const juce::String& paramId) const
{
    for (size_t i = 0; i < descriptors.size(); ++i)
        if (descriptors[i].id == paramId)
            return static_cast<int> (i);

    return -1;
}

// The index must be below paramCount; callers check this, as nothing here does.
void Effect::storeValue (int paramIndex, float value)
{
    const auto& descriptor = descriptors[(size_t) paramIndex];
    const auto clamped = juce::jlimit (descriptor.minValue, descriptor.maxValue, value);
    values[(size_t) paramIndex].store (clamped, std::memory_order_relaxed);
    onParamChanged (paramIndex, clamped);
}

void Effect::setParam (const juce::String& paramId, float value)
{
    const auto index = findParamIndex (paramId);
    // findParamIndex searches all descriptors, so it can return an index that has no value. NaN is
    // refused because clamping would pass it on; infinities clamp to the ends of the range.
    if (index < 0 || index >= paramCount || std::isnan (value))
        return;

    storeValue (index, value);
}

namespace
{
    constexpr int glideCell = GlideGrid::cell;

    // The first cell start at or after a place on the stream.
    std::int64_t cellStartFrom (std::int64_t position) noexcept
    {
        // Rounds up to a multiple of the cell: with 64 samples, 0 stays 0, 1 and 64 give 64, and
        // 65 gives 128.
        return (position + glideCell - 1) / glideCell * glideCell;
    }
} // namespace

void Effect::syncRampTargets (int numSamples) noexcept
{
    glides = true;
    // Each call starts where the last one ended, so a second sync within one process call would
    // move the grid off the audio.
    streamStart = streamEnd;
    streamEnd += juce::jmax (0, numSamples);

    for (int i = 0; i < paramCount; ++i)
    {
        auto& ramp = ramps[(size_t) i];
        const auto value = values[(size_t) i].load (std::memory_order_relaxed);
        // Compared with the target, not the current value, so a glide under way is left to run on.
        if (nearlyEqual (value, ramp.target))
            continue;

        ramp.target = value;
        if (ramp.length > 0)
        {
            ramp.remaining = ramp.length;
            ramp.step = (ramp.target - ramp.current) / static_cast<float> (ramp.length);
            // A value that moves again in mid-glide sets out from where the glide stands, over the
            // full length, so the output does not jump.
            ramp.start = ramp.current;
            ramp.firstStep = cellStartFrom (streamStart);
        }
        else
        {
            ramp.current = ramp.target;
            ramp.remaining = 0;
        }
    }
}

float Effect::advanceRamp (int paramIndex) noexcept
{
    if (! juce::isPositiveAndBelow (paramIndex, paramCount))
        return 0.0f;

    auto& ramp = ramps[(size_t) paramIndex];
    if (ramp.remaining <= 0)
        return ramp.current;

    // The value follows from the number of cell starts since the glide set out alone, so
    // however the stream was cut it is the same float.
    const auto steps = streamEnd > ramp.firstStep ? (streamEnd - 1 - ramp.firstStep) / glideCell + 1 : 0;
    const auto elapsed = steps * glideCell;
    if (elapsed >= ramp.length)
    {
        ramp.current = ramp.target;
        ramp.remaining = 0;
    }
    else
    {
        ramp.current = ramp.start + ramp.step * static_cast<float> (elapsed);
        ramp.remaining = ramp.length - static_cast<int> (elapsed);
    }

    return ramp.current;
}

float Effect::nextRampSample (int paramIndex) noexcept
{
    if (! juce::isPositiveAndBelow (paramIndex, paramCount))
        return 0.0f;

    auto& ramp = ramps[(size_t) paramIndex];
    // The last step takes the target itself, so rounding errors added up along the way do not
    // remain.
    if (1 < ramp.remaining)
    {
        ramp.remaining -= 1;
        ramp.current += ramp.step;
    }
    else
    {
        ramp.current = ramp.target;
        ramp.remaining = 0;
    }

    return ramp.current;
}

bool Effect::isGliding() const noexcept
{
    if (! glides)
        return false;

    for (int i = 0; i < paramCount; ++i)
    {
        const auto& ramp = ramps[(size_t) i];
        // A value written since the last sync counts as well, although its glide has not started
        // yet.
        if (ramp.remaining > 0 || ! nearlyEqual (values[(size_t) i].load (std::memory_order_relaxed), ramp.target))
            return true;
    }
    return false;
}

int Effect::samplesToNextGlideStep() const noexcept
{
    // The result is 1 to 64, never 0: a stream at 100 has 28 left, and one exactly on a boundary
    // has a whole cell.
    return glideCell - static_cast<int> (streamEnd % glideCell);
}

int Effect::choiceIndex (int paramIndex) const noexcept
{
    if (! juce::isPositiveAndBelow (paramIndex, paramCount))
        return 0;

    const auto value = values[(size_t) paramIndex].load (std::memory_order_relaxed);
    // Written as a negation so that NaN, which fails every comparison, is caught too. The bound
    // keeps the conversion to int in range.
    if (! (std::abs (value) <= 1.0e9f))
        return 0;

    const auto& descriptor = descriptors[(size_t) paramIndex];
    const auto rounded = static_cast<int> (std::round (value));

    // With three choices, 2.5 rounds to 3 and is clamped to 2.
    if (! descriptor.choices.isEmpty())
        return juce::jlimit (0, descriptor.choices.size() - 1, rounded);

    // The limits are rounded inwards so that the result stays within the range: 0.5 to 3.2 allows
    // 1 to 3.
    return juce::jlimit (static_cast<int> (std::ceil (descriptor.minValue)),
                         static_cast<int> (std::floor (descriptor.maxValue)),
                         rounded);
}

void Effect::deriveRngState() noexcept
{
    const auto bits = static_cast<std::uint64_t> (seed);
    // Folds both halves of the seed together. The OR keeps the state from being zero, which the
    // xorshift in nextRandom could never leave.
    rngState = static_cast<std::uint32_t> ((bits >> 32) ^ bits) | 0x9E3779B9u;
}

std::uint32_t Effect::nextRandom() noexcept
{
    rngState ^= rngState << 13;
    rngState ^= rngState >> 17;
    rngState ^= rngState << 5;
    return rngState;
}

void Effect::saveState (juce::ValueTree slotTree) const
{
    if (! slotTree.isValid())
        return;

    juce::ValueTree params (ids::effectParams);
    for (size_t i = 0; i < descriptors.size(); ++i)
    {
        const auto index = static_cast<int> (i);
        if (descriptors[i].id.isEmpty())
            continue;

        // A parameter without a value of its own is written with its default.
        const auto value = index < paramCount ? values[i].load (std::memory_order_relaxed)
                                              : descriptors[i].defaultValue;
        params.setProperty (juce::Identifier (descriptors[i].id), static_cast<double> (value), nullptr);
    }

    // The old child is replaced whole, so properties that no descriptor names do not linger.
    slotTree.removeChild (slotTree.getChildWithName (ids::effectParams), nullptr);
    slotTree.appendChild (params, nullptr);

    const auto opaque = getOpaqueState();
    if (opaque.getSize() > 0)
        slotTree.setProperty (ids::opaqueState, opaque.toBase64Encoding(), nullptr);
    else
        slotTree.removeProperty (ids::opaqueState, nullptr);
}

void Effect::loadState (const juce::ValueTree& slotTree)
{
    const auto params = slotTree.getChildWithName (ids::effectParams);
    if (params.isValid())
    {
        for (int i = 0; i < paramCount; ++i)
        {
            if (descriptors[(size_t) i].id.isEmpty())
                continue;

            const juce::Identifier key (descriptors[(size_t) i].id);
            // A parameter missing from the tree keeps its present value and is not set back to its
            // default.
            if (! params.hasProperty (key))
                continue;

            const auto value = static_cast<float> (static_cast<double> (params.getProperty (key)));
            if (! std::isnan (value))
                storeValue (i, value);
        }
    }

    if (slotTree.hasProperty (ids::opaqueState))
    {
        juce::MemoryBlock block;
        block.fromBase64Encoding (slotTree.getProperty (ids::opaqueState).toString());
        setOpaqueState (block);
    }
}
} // namespace tulo
