#pragma once

#include "effects/EffectTransport.h"
#include "effects/EffectType.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace tulo
{
/** One parameter of an effect. The id is the key of `Effect::setParam`, the property name
    under which the value is stored, and the key presets and control targets use. */
struct EffectParamDescriptor
{
    juce::String id;
    juce::String name;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    juce::String unit;
    float skew = 1.0f;
    bool assignable = true;
    juce::StringArray choices; // labels of an enumerated parameter, empty when continuous
};

/** The smoothing state of one parameter: values change at block boundaries and glide there
    over a fixed number of samples, stepping once per cell of the effect's 64-sample grid. */
struct ParamRamp
{
    float current = 0.0f;
    float target = 0.0f;
    int remaining = 0;
    float step = 0.0f;
    int length = 0;
    float start = 0.0f; // where the glide set out
    std::int64_t firstStep = 0; // the grid cell start of its first step, on the effect's stream
};

inline constexpr int kMaxEffectParams = 16;

/** A descriptor in the order of the effect tables; every built-in parameter is assignable. */
inline EffectParamDescriptor makeParamDescriptor (const char* id,
                                                  const char* name,
                                                  float minValue,
                                                  float maxValue,
                                                  float defaultValue,
                                                  const char* unit,
                                                  float skew = 1.0f,
                                                  juce::StringArray choices = {})
{
    return { id, name, minValue, maxValue, defaultValue, unit, skew, true, std::move (choices) };
}

/** The base of every effect that sits in an effect chain.

    It holds what all effects share: the parameter descriptors, the current values with their
    ramps, the slot's wet amount and instance id, a random seed, and the saving and loading of
    the values into the slot's node. The chain creates, prepares and loads an instance on the
    message thread and runs `process` on the audio thread; `setParam` may write a value while
    the audio thread runs, which the audio side picks up at its next `syncRampTargets`.

    Fields are public because the chain, the controller, the faceplates and the presets read
    them directly; derived effects read their parameters only through `values` and the ramps. */
class Effect
{
public:
    Effect();
    virtual ~Effect();

    virtual EffectType getType() const = 0;

    /** True for effects that key from the slot's sidechain source. */
    virtual bool usesSidechain() const { return false; }

    /** False for a parameter that has no effect in the current mode. */
    virtual bool isParamEnabled (int paramIndex) const;

    /** Message thread, with the chain not running: stores the rate and block size and sets
        every ramp to its value. */
    virtual void prepare (double newSampleRate, int newMaxBlockSize);

    /** Audio or message thread: snaps every ramp to its value and restarts the random
        sequence. */
    virtual void reset();

    /** Audio thread: processes the first `numSamples` samples of the buffer in place. The
        transport and the sidechain (as many mono samples, aligned with the buffer) may be
        null. */
    virtual void process (juce::AudioBuffer<float>& buffer,
                          int numSamples,
                          const EffectTransport* transport,
                          const float* sidechain) = 0;

    /** Audio thread: `process` on each of `count` effects of this one's type (this one among
        them), effect k over the first `numSamples` samples of `*buffers[k]` with
        `transports[k]` (null for none) and no sidechain. An effect whose recursions can share
        registers with others of its kind runs them side by side, each giving the bits its own
        `process` gives; by default they run one after another. */
    virtual void processSideBySide (Effect* const* effects, juce::AudioBuffer<float>* const* buffers, const EffectTransport* const* transports,
                                    int count, int numSamples);

    /** How many samples the output lags the input; the chain delays its dry path by it. */
    virtual int latencySamples() const { return 0; }

    /** Audio thread: how many samples the effect can still sound after its input has gone
        silent (a delay's echoes, a reverb's response). 0, the default, lets a chain stop with
        its input; a hosted plug-in reports its plug-in's own tail. */
    virtual int tailSamples() const { return 0; }

    /** Audio thread: the longest stretch the output can stay silent while its tail still has
        sound to come (a delay's time, a reverb's predelay), so that a gap between echoes is
        not taken for the end. */
    virtual int longestDelaySamples() const { return 0; }

    /** The level the rack's meter shows, -120 for silence. Any thread. */
    virtual float meterLevelDb() const { return -120.0f; }

    /** Any thread: asks an effect with a long memory to clear it before its next block. */
    virtual void requestFlush() {}

    /** Called on a new instance before it is prepared and loaded from a saved slot. */
    virtual void beginStateRestore() {}

    /** Message thread: writes every value into the slot's `effectParams` child, and the
        opaque state into `opaqueState`. */
    virtual void saveState (juce::ValueTree slotTree) const;

    /** Message thread: reads the values from the slot's `effectParams` child (they glide in
        at the next block) and hands a stored opaque state to `setOpaqueState`. */
    virtual void loadState (const juce::ValueTree& slotTree);

    virtual juce::MemoryBlock getOpaqueState() const { return {}; }
    virtual void setOpaqueState (const juce::MemoryBlock&) {}

    /** Called after `setParam` or `loadState` stored a value, with the clamped value. */
    virtual void onParamChanged (int paramIndex, float value);

    //==============================================================================
    /** Installs the parameter list; every value takes its default. */
    void setParamDescriptors (std::vector<EffectParamDescriptor> newDescriptors);

    /** The index of the first descriptor with the id, or -1. */
    int findParamIndex (const juce::String& paramId) const;

    /** Message thread: stores the value clamped to the parameter's range. Unknown ids, ids
        beyond the sixteenth parameter and NaN change nothing. */
    void setParam (const juce::String& paramId, float value);

    /** Audio thread, once at the start of every call of `process`, with the call's length:
        moves the effect's stream on by it and starts a glide for every value that moved since
        the last call. */
    void syncRampTargets (int numSamples) noexcept;

    /** Audio thread: one parameter's value for the call, as its glide stands at the end of
        the grid cell the call's last sample falls in. The chain cuts calls at the cells while a
        value glides, so the steps fall at the same samples at every block size. */
    float advanceRamp (int paramIndex) noexcept;

    /** Audio thread: advances one parameter's glide by a single sample and returns its
        value, for an effect that reads its values sample by sample. */
    float nextRampSample (int paramIndex) noexcept;

    /** Audio thread: true while a value glides or has moved towards a new glide, in an
        effect that glides its values at all. */
    bool isGliding() const noexcept;

    /** Audio thread: how many samples are left before the effect's grid cell ends. */
    int samplesToNextGlideStep() const noexcept;

    /** The choice an enumerated or switch parameter stands on: its value rounded half away
        from zero and clamped to the choices (or to its range when it has no labels); a value
        that is not finite or lies beyond +-1e9 counts as 0. */
    int choiceIndex (int paramIndex) const noexcept;

    /** Derives the random state from the seed. */
    void deriveRngState() noexcept;

    /** The next value of the 32-bit xorshift sequence. */
    std::uint32_t nextRandom() noexcept;

    /** The glide length at a rate: 20 ms. */
    static int rampLengthFor (double rate) noexcept;

    /** The rate to compute time constants with: the prepared rate, or 44,100 Hz when that is
        not positive. */
    double usableSampleRate() const noexcept { return sampleRate > 0.0 ? sampleRate : 44100.0; }

    //==============================================================================
    double sampleRate = 44100.0;
    int maxBlockSize = 0;
    std::atomic<float> wet { 1.0f }; // written by the chain, never read by the processing
    juce::int64 instanceId = 0;
    juce::int64 seed = 0x1234567;
    std::uint32_t rngState = 0x9E3779B9u;
    int paramCount = 0;
    std::vector<EffectParamDescriptor> descriptors;
    std::array<std::atomic<float>, kMaxEffectParams> values {};
    std::array<ParamRamp, kMaxEffectParams> ramps {};
    // The effect's stream: samples handed to it since it was prepared or reset, and where the
    // current call's samples start and end on it.
    std::int64_t streamStart = 0, streamEnd = 0;
    bool glides = false; // set once the effect first syncs its ramps

private:
    void storeValue (int paramIndex, float value);
    void snapRampsAndRestartRandom() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Effect)
};
} // namespace tulo
