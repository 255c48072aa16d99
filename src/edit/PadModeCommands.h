#pragma once

#include "edit/PadAddress.h"
#include "state/BankMultiMode.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/* The machine-style pad edits of the LCD pages and the waveform editor: multi modes,
   filter bypasses, truncation and the Chebyshev seed. None refuses: a missing pad manager,
   pad or bank leaves the state alone and still reports success; the setters clamp. */
namespace tulo
{
/** Swaps a bank's whole multi-mode state ("Multi-Pitch", "Multi-Level", "Multi-Chop",
    "Exit Multi"). */
class MultiModeCommand : public juce::UndoableAction
{
public:
    MultiModeCommand (IPadManager* padManager, int bank, BankMultiModeState oldState, BankMultiModeState newState);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 1000; }

    std::function<void()> onChanged;

private:
    bool apply (const BankMultiModeState& state);

    IPadManager* padManager;
    int bank;
    BankMultiModeState oldState;
    BankMultiModeState newState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiModeCommand)
};

/** One of a pad's filters on or off: 0 SSM2044, 1 Chebyshev, 2 multi filter; any other
    number writes nothing. */
class FilterBypassCommand : public juce::UndoableAction
{
public:
    FilterBypassCommand (IPadManager* padManager, int pad, int filter, bool oldBypass, bool newBypass);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 96; }

    std::function<void()> onChanged;

private:
    bool apply (bool bypassed);

    IPadManager* padManager;
    int pad;
    int filter;
    bool oldBypass;
    bool newBypass;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterBypassCommand)
};

/** A pad's truncation: the start, end and loop points with their fader values. */
struct TruncationValues
{
    float startPoint = 0.0f;
    float endPoint = 1.0f;
    float loopPoint = 0.0f;
    int coarseStartFader = 0;
    int fineStartFader = 0;
    int coarseEndFader = 127;
    int fineEndFader = 127;
    int loopFader = 0;
    int fineLoopFader = 0;

    static TruncationValues capture (const PadParameters& pad);
};

/** "Truncate", "Set Loop", "Clear Loop": by pad, or by bank and slot (a multi-mode instance). */
class TruncateCommand : public juce::UndoableAction
{
public:
    TruncateCommand (IPadManager* padManager, int pad, TruncationValues oldValues, TruncationValues newValues);
    TruncateCommand (IPadManager* padManager, int bank, int slot, TruncationValues oldValues, TruncationValues newValues);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 168; }

    std::function<void()> onChanged;

private:
    bool apply (const TruncationValues& values);

    IPadManager* padManager;
    PadAddress address;
    TruncationValues oldValues;
    TruncationValues newValues;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TruncateCommand)
};

struct ChebyshevSeed
{
    int chebyshevPreset = 1;
    float chebyshevBrightness = 1.0f;
};

/** "Chebyshev": a pad's Chebyshev preset and brightness together. */
class ChebyshevSeedCommand : public juce::UndoableAction
{
public:
    ChebyshevSeedCommand (IPadManager* padManager, int pad, ChebyshevSeed oldSeed, ChebyshevSeed newSeed);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 112; }

    std::function<void()> onChanged;

private:
    bool apply (const ChebyshevSeed& seed);

    IPadManager* padManager;
    PadAddress address;
    ChebyshevSeed oldSeed;
    ChebyshevSeed newSeed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChebyshevSeedCommand)
};
} // namespace tulo
