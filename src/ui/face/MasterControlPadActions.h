#pragma once

#include "ui/face/MasterControlPageContext.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace tulo
{
struct MasterControlMixServices;
struct MasterControlPadServices;

/** The pad menu's functions as the master control carries them out, and the pad prompts on
    its LCD. Mute and solo are one undoable step each ("Mute Pad", "Unsolo Pad" ...); delete,
    normalise, resample and a truncation ask on the LCD first; the instrument, rename, MIDI and
    waveform functions go to the machine view's services. Every function ignores pads outside
    0..31. Message thread. */
class MasterControlPadActions
{
public:
    MasterControlPadActions (const MasterControlPageContext& context, const MasterControlPadServices& services, const MasterControlMixServices& mixServices);

    /** Shows the pad on the grid when a page is about it. */
    void setOnFlashPad (std::function<void (int pad)> callback) { onFlashPad = std::move (callback); }
    bool hasFlashPad() const noexcept { return static_cast<bool> (onFlashPad); }

    void loadSound (int pad);
    bool deleteSound (int pad);
    void normalizeSound (int pad);
    void reverseSound (int pad);
    void resamplePad (int pad);
    void editWaveform (int pad);
    void toggleMute (int pad);
    void toggleSolo (int pad);
    bool isPadMuted (int pad) const;
    bool isPadSoloed (int pad) const;
    void renamePad (int pad);
    void assignMidi (int pad);
    void editMidiNote (int pad);
    void loadInstrument (int pad);
    void openInstrument (int pad);
    void clearInstrument (int pad);
    bool isInstrumentReady (int pad) const;
    juce::String instrumentStatusText (int pad) const;

    /** "Load Sound...": a file chooser whose file loads onto the pad (failures on the LCD). */
    void launchSampleFromFilePicker (int pad);
    /** Loads the file onto the pad as one undoable step; "Loaded to pad A1" or "Load failed: "
        and why on the LCD when it is done. */
    void dispatchSampleFromFileLoad (const juce::File& file, int pad);

    /** Enter in the Truncate mode: "Make Truncation Permanent?" unless a multi bank plays. */
    void raiseTruncatePrompt();
    bool isPadPromptPending() const noexcept;
    /** The open Normalize, Resample, Delete or truncation page again. */
    void drawPadPromptPage();
    /** The open Normalize, Resample, Delete or truncation page answered. */
    bool answerPadPrompt (bool yes);

private:
    void openPadPrompt (bool& pending, int& padSlot, int pad);
    void makeTruncationPermanent();

    MasterControlPageContext context;
    MasterControlScreen& screen;
    PendingPrompts& prompts;
    MasterControlLinks& links;
    const MasterControlPadServices& services;
    const MasterControlMixServices& mixServices;
    std::function<void (int pad)> onFlashPad;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MasterControlPadActions)
};
} // namespace tulo
