#pragma once

#include "ui/face/MasterControlPageContext.h"
#include "ui/face/MasterControlServices.h"

#include <juce_core/juce_core.h>

namespace tulo
{
class MasterControlConfirmPage;

/** The MIDI menu's pages of the master control: the device list behind Save, Load and Clear
    Mapping, the two-step load choice, and the MIDI Sync page. Message thread. */
class MasterControlMidiPages
{
public:
    MasterControlMidiPages (const MasterControlPageContext& context, MasterControlConfirmPage& confirm, const MasterControlMidiServices& services);

    /** True for the standalone program, where the MIDI clock source can be chosen. */
    void setStandalone (bool isStandalone) noexcept { standalone = isStandalone; }
    bool isStandalone() const noexcept { return standalone; }

    /** A chosen item of the MIDI menu. */
    void submenuSelected (int number);
    /** The mapping and sync pages close without a redraw. */
    void reset();

    /** MIDI items 2 to 4: at once for one device (save, load), else the device list. */
    void beginMidiMappingVerb (int verb);
    void openMidiMappingPage (int verb);
    void showMidiMappingPage();
    void closeMidiMappingPage();
    void runMidiMappingVerb (int verb, const juce::String& device);
    void showLoadSourceChoice (const juce::String& device);
    const juce::StringArray& getMidiMappingChoices() const noexcept { return midiMappingChoices; }

    void openMidiSyncPage();
    void showMidiSyncPage();
    void changeMidiSyncValue();
    void closeMidiSyncPage();
    /** The standalone program follows an external MIDI clock. */
    bool isExternalMidiSync() const;

    /** Keys on an open MIDI page; false when none is open. */
    bool handleNavKey (int key);
    bool handleDigit (int digit);

private:
    void midiMappingDigit (int digit);
    void midiMappingNav (int key);
    void selectMidiMappingChoice();
    void runMappingAction (int verb, const juce::String& device);

    MasterControlPageContext context;
    MasterControlScreen& screen;
    PageFlags& pages;
    MasterControlConfirmPage& confirm;
    const MasterControlMidiServices& services;

    bool standalone = false;
    int midiMappingIndex = 0;
    int midiMappingTop = 0;
    int midiMappingVerb = 0;
    juce::StringArray midiMappingChoices;
    bool midiMappingLoadStage = false;
    juce::String midiMappingLoadDevice;
};
} // namespace tulo
