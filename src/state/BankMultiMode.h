#pragma once

#include "state/PadParameters.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace tulo
{
/** The integer values of `multiActiveMode`. */
enum class MultiModeKind : int
{
    off = 0,
    multiPitch = 1,
    multiLevel = 2,
    multiChop = 3
};

/** The voice values one multi-mode instance plays with. */
struct MultiInstanceState
{
    float pitch = 0.0f; // semitones
    float volume = 1.0f;
    float pan = 0.0f;
    float startPoint = 0.0f; // fractions of the sample
    float endPoint = 1.0f;
    float loopPoint = 0.0f;
    float turntableCleanPitch = 0.0f;
    int turntableBaseRpm = 33;
    float turntablePitch = 0.0f;
    int channelAssignment = 0;
    int audioMode = 0;
    int triggerMode = 0; // 0 one-shot, 1 gate
    int pitchMode = 0;
    float finePitchCents = 0.0f;

    bool operator== (const MultiInstanceState&) const = default;
};

/** The whole multi-mode state of one bank, as the multi-mode edit captures and applies it. */
struct BankMultiModeState
{
    int activeMode = 0; // a MultiModeKind
    int sourcePad = 0; // slot 0..7 within the bank
    std::array<MultiInstanceState, 8> instances {};

    bool operator== (const BankMultiModeState&) const = default;
};

/** A multi-pitch scale: one offset in semitones per slot. */
struct MultiScale
{
    juce::String name;
    std::array<float, 8> offsets {};
};

/** One bank's multi pitch, multi level and multi chop: eight instance parameter objects over
    the bank's `multiMode` node, the active mode and source pad, and a cache of the last
    instance values per source pad and mode under `multiModeCache`.

    Everything runs on the message thread, except the getters marked for the audio thread. */
class BankMultiMode : private juce::ValueTree::Listener
{
public:
    static constexpr int numInstances = 8;

    BankMultiMode (juce::ValueTree bankNode, int bankIndex);
    ~BankMultiMode() override;

    /** Any thread. Not 0 means every pad of the bank plays the source pad's sound with the
        voice values of the instance of its slot. */
    int getActiveMode() const noexcept { return activeMode.load (std::memory_order_acquire); }

    /** Any thread: the source pad's slot within the bank. */
    int getSourcePad() const noexcept { return sourcePad.load (std::memory_order_relaxed); }

    /** Any thread. */
    int getBankIndex() const noexcept { return bankIndex; }

    /** Any thread: the instance of a slot 0..7; null while the bank has no `multiMode` node. */
    PadParameters* getInstance (int slot) const noexcept;

    /** Stops listening and lets go of the bank's nodes, for a bank that was replaced: the
        mode, source pad and instances keep their last values for readers that still hold
        them, and from here on tree changes no longer reach them and nothing is written. */
    void detachFromTree();

    BankMultiModeState captureState() const;

    /** Enters (mode 1..3) or leaves (mode 0) a multi mode. Leaving keeps the instances and
        their values for a later undo or re-entry. */
    void applyState (const BankMultiModeState& state);

    /** Remembers the instances for the state's source pad and mode; a state that is off is
        not stored. */
    void storeInCache (const BankMultiModeState& state);

    /** The cached state for the pair, or none when there is none, it is incomplete, or (in
        multi chop) the source pad has had another sample since. */
    std::optional<BankMultiModeState> lookupCache (int sourcePad, int mode) const;

    //==============================================================================
    static BankMultiModeState makeMultiPitchState (const PadParameters& source, int sourcePad, int scaleIndex);
    static BankMultiModeState makeMultiLevelState (const PadParameters& source, int sourcePad);
    static BankMultiModeState makeMultiChopState (const PadParameters& source, int sourcePad);

    /** The eight multi-pitch scales. Any thread. */
    static const std::array<MultiScale, 8>& scales();
    static int getNumScales() noexcept { return 8; }

    /** The name of the scale at the index, clamped to 0..7. */
    static juce::String scaleNameAt (int index);

    /** The level of slot n in multi level: 0.1 for slot 0 rising to 1.0 for slot 7. */
    static float multiLevelForSlot (int n) noexcept;

    /** The unrounded pitch from which the "SP1200 Default" scale takes slot n's offset. */
    static float sp1200DefaultPitchForSlot (int n) noexcept;

    /** The 14 voice values of a pad, as multi mode copies them. */
    static MultiInstanceState readVoiceValues (const PadParameters& pad);

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void attachToTree();
    void ensureMultiModeNode();
    void createInstance (int slot, juce::ValueTree instanceNode);
    void refreshFromTree();
    juce::ValueTree sourcePadNode (int slot) const;
    void watchSourcePad (int slot);
    void detachSourcePad();
    void applySourceTriggerMode();
    juce::String sampleIdAtSlot (int slot) const;

    static MultiInstanceState readInstanceState (const juce::ValueTree& node);
    static void writeInstanceState (juce::ValueTree& node, const MultiInstanceState& state);

    juce::ValueTree bankTree;
    const int bankIndex;
    juce::ValueTree multiModeTree;
    juce::ValueTree watchedSourcePad;
    std::array<std::unique_ptr<PadParameters>, numInstances> instances;
    // What the audio thread reads: the instance addresses, published once they exist.
    std::array<std::atomic<PadParameters*>, numInstances> publishedInstances {};
    std::atomic<int> activeMode { 0 };
    std::atomic<int> sourcePad { 0 };
    bool detached = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankMultiMode)
};
} // namespace tulo
