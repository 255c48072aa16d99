#pragma once

#include "processor/SpinWord.h"
#include "state/PadParameterRules.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tulo
{
/** One of the 66 parameters a host automates: the master volume, swing, or a macro. It holds
    only a normalised value, its texts and two display names; the host-parameter bridge moves
    values between it and the control it drives. */
class HostSlotParameter final : public juce::AudioProcessorParameterWithID
{
public:
    enum Kind : int
    {
        masterVolume = 0,
        swing = 1,
        macro = 2
    };

    static constexpr int numSlots = 66;
    static constexpr int numMacros = 64;

    /** "tulo_main_volume", "tulo_swing", "tulo_macro_1" .. "tulo_macro_64". */
    static const juce::StringArray& parameterIds();
    /** "Master Volume", "Swing", "Macro " + (slot − 1). */
    static juce::String makeDisplayName (int slot);

    HostSlotParameter (const juce::String& parameterId, const juce::String& displayName, int parameterKind, float defaultNormalised);

    /** Any thread, the audio thread too: no lock. */
    float getValue() const override { return value.load (std::memory_order_relaxed); }
    /** Any thread: ignores NaN, clamps, and marks the change as the host's while host changes
        are accepted. */
    void setValue (float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    juce::String getName (int maximumStringLength) const override;
    int getNumSteps() const override;
    bool isDiscrete() const override { return kind == swing; }
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;

    /** Replaces both names; true when either changed. */
    bool setDisplayStrings (const juce::String& newLongName, const juce::String& newShortName);

    int getKind() const noexcept { return kind; }
    /** True once for every host change since the last call. */
    bool takeChangedByHost() noexcept { return changedByHost.exchange (0) != 0; }
    void clearChangedByHost() noexcept { changedByHost.store (0); }
    void setAcceptsHostChanges (bool accept) noexcept { acceptHostChanges.store (accept); }
    /** The machine's side: stores the value without marking it as the host's. */
    void setValueFromMachine (float newValue) noexcept;

private:
    const int kind;
    const float defaultValue;
    std::atomic<float> value;
    std::atomic<juce::uint8> changedByHost { 0 };
    std::atomic<bool> acceptHostChanges { true };

    mutable SpinWord nameLock;
    juce::String longName, shortName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostSlotParameter)
};
} // namespace tulo
