// The master control's MIDI pages: the device list behind Save, Load and Clear Mapping, the
// two-step load choice, and the MIDI Sync page.

#include "MasterControlComponent.h"

namespace tulo
{
namespace
{
    constexpr int mappingRows = 3;
    constexpr int saveVerb = 2;
    constexpr int loadVerb = 3;
    constexpr int clearVerb = 4;
} // namespace

void MasterControlComponent::closeMenuOrShowHome (MenuNavigationManager::MenuId menu)
{
    if (menuNavigation != nullptr && menuNavigation->getCurrentMenuId() == menu)
        menuNavigation->closeMenu();
    else
        showHomeScreen();
}

void MasterControlComponent::submenuSelectedInMidi (int number)
{
    switch (number)
    {
        case 1:
            resetMenuHighlight();
            if (toggleMidiAssign)
                toggleMidiAssign();
            break;
        case saveVerb:
        case loadVerb:
        case clearVerb:
            beginMidiMappingVerb (number);
            break;
        case 5:
            openMidiSyncPage();
            break;
        case 6:
            if (showBluetoothMidiNotice)
                showBluetoothMidiNotice();
            break;
        default:
            break;
    }
}

//==============================================================================
// The mapping pages.

void MasterControlComponent::beginMidiMappingVerb (int verb)
{
    const auto devices = midiInputNames ? midiInputNames() : juce::StringArray();
    if (devices.isEmpty())
    {
        showLcdMessage ("No MIDI device");
        return;
    }
    resetMenuHighlight();
    // Clear always lists, so the user sees which device loses its mapping.
    if (devices.size() == 1 && verb != clearVerb)
        runMidiMappingVerb (verb, devices[0]);
    else
        openMidiMappingPage (verb);
}

void MasterControlComponent::openMidiMappingPage (int verb)
{
    transientTimer.reset();
    midiMappingChoices = midiInputNames ? midiInputNames() : juce::StringArray();
    if (midiMappingChoices.isEmpty())
    {
        showLcdMessage ("No MIDI device");
        return;
    }
    midiMappingLoadStage = false;
    midiMappingLoadDevice = {};
    midiMappingVerb = verb;
    midiMappingIndex = 0;
    midiMappingTop = 0;
    pages.midiMappingPageActive = true;
    showMidiMappingPage();
}

void MasterControlComponent::showLoadSourceChoice (const juce::String& device)
{
    transientTimer.reset();
    midiMappingChoices = { "Saved mapping", "From file..." };
    midiMappingLoadStage = true;
    midiMappingLoadDevice = device;
    midiMappingVerb = loadVerb;
    midiMappingIndex = 0;
    midiMappingTop = 0;
    pages.midiMappingPageActive = true;
    showMidiMappingPage();
}

void MasterControlComponent::showMidiMappingPage()
{
    const auto title = midiMappingLoadStage          ? juce::String ("Load From")
                       : midiMappingVerb == saveVerb ? juce::String ("Save Mapping")
                       : midiMappingVerb == loadVerb ? juce::String ("Load Mapping")
                                                     : juce::String ("Clear Mapping");
    juce::StringArray lines { counterTitle (title, midiMappingIndex, midiMappingChoices.size()) };
    for (int row = 0; row < mappingRows; ++row)
    {
        const auto index = midiMappingTop + row;
        lines.add (index < midiMappingChoices.size() ? (index == midiMappingIndex ? ">" : " ") + pageNameLimit (midiMappingChoices[index]) : juce::String());
    }
    writePage (lines, 0);
}

void MasterControlComponent::closeMidiMappingPage()
{
    if (! pages.midiMappingPageActive)
        return;
    midiMappingIndex = 0;
    midiMappingTop = 0;
    midiMappingVerb = 0;
    pages.midiMappingPageActive = false;
    midiMappingChoices.clear();
    midiMappingLoadStage = false;
    midiMappingLoadDevice = {};
    closeMenuOrShowHome (MenuNavigationManager::midi);
}

void MasterControlComponent::midiMappingDigit (int digit)
{
    if (digit == 0)
        closeMidiMappingPage();
    else if (digit == 9)
        selectMidiMappingChoice();
}

void MasterControlComponent::midiMappingNav (int key)
{
    if (key == tempo)
    {
        closeMidiMappingPage();
        return;
    }
    if (key == enter)
    {
        selectMidiMappingChoice();
        return;
    }
    midiMappingIndex = juce::jlimit (0, juce::jmax (0, midiMappingChoices.size() - 1), midiMappingIndex + (key == left ? -1 : 1));
    if (midiMappingIndex < midiMappingTop)
        midiMappingTop = midiMappingIndex;
    else if (midiMappingIndex > midiMappingTop + mappingRows - 1)
        midiMappingTop = midiMappingIndex - (mappingRows - 1);
    showMidiMappingPage();
}

void MasterControlComponent::selectMidiMappingChoice()
{
    if (midiMappingIndex < 0 || midiMappingIndex >= midiMappingChoices.size())
        return;
    if (midiMappingLoadStage)
    {
        const auto device = midiMappingLoadDevice;
        const auto fromFile = midiMappingIndex == 1;
        closeMidiMappingPage();
        if (fromFile)
        {
            if (importMidiMapping)
                importMidiMapping (device);
        }
        else
            runMappingAction (loadVerb, device);
        return;
    }
    const auto device = midiMappingChoices[midiMappingIndex];
    if (midiMappingVerb == loadVerb)
    {
        showLoadSourceChoice (device);
        return;
    }
    const auto verb = midiMappingVerb;
    closeMidiMappingPage();
    runMidiMappingVerb (verb, device);
}

void MasterControlComponent::runMidiMappingVerb (int verb, const juce::String& device)
{
    if (verb == loadVerb)
    {
        // The MIDI menu stays open behind the page.
        showLoadSourceChoice (device);
        return;
    }
    if (menuNavigation != nullptr && menuNavigation->getCurrentMenuId() == MenuNavigationManager::midi)
        menuNavigation->closeMenu();
    if (verb == clearVerb)
    {
        showConfirmPage ("Clear mapping?", device, [this, device]
                         { runMappingAction (clearVerb, device); });
        return;
    }
    if (verb != saveVerb)
        return;
    const auto message = runMidiMappingItem ? runMidiMappingItem (saveVerb, device) : juce::String();
    if (exportMidiMapping && message.startsWith ("Saved"))
    {
        auto exportTo = exportMidiMapping;
        showConfirmPage (
            "Export to file?", device, [exportTo, device]
            { exportTo (device); },
            [this, message]
            { showLcdMessage (message); });
        confirm.status = "Saved";
        drawConfirmPage();
        return;
    }
    if (message.isNotEmpty())
        showLcdMessage (message);
}

void MasterControlComponent::runMappingAction (int verb, const juce::String& device)
{
    const auto message = runMidiMappingItem ? runMidiMappingItem (verb, device) : juce::String();
    if (message.isNotEmpty())
        showLcdMessage (message);
}

//==============================================================================
// The sync page.

void MasterControlComponent::openMidiSyncPage()
{
    resetMenuHighlight();
    cancelAllPrompts();
    pages.midiSyncPageActive = true;
    pages.midiSyncRow = 0;
    showMidiSyncPage();
}

bool MasterControlComponent::isExternalMidiSync() const
{
    return standalone && clockSyncSource && clockSyncSource() == "external";
}

void MasterControlComponent::showMidiSyncPage()
{
    const auto external = clockSyncSource && clockSyncSource() == "external";
    const auto sending = clockSendEnabled && clockSendEnabled();
    // In the plug-in the host is the clock: there is nothing to choose.
    const auto source = standalone ? juce::String ("Source: <") + (external ? "External" : "Internal") + ">" : juce::String ("Source: Host");
    writePage ({ "MIDI Sync", (pages.midiSyncRow == 0 ? ">" : " ") + source, juce::String (pages.midiSyncRow == 1 ? ">" : " ") + "Send Clk: <" + (sending ? "On" : "Off") + ">", "Tempo=Exit" },
               { 1, 0, 0, 1 });
}

void MasterControlComponent::changeMidiSyncValue()
{
    if (pages.midiSyncRow == 1)
    {
        if (setClockSendEnabled)
            setClockSendEnabled (! (clockSendEnabled && clockSendEnabled()));
    }
    else if (standalone && setClockSyncSource)
    {
        setClockSyncSource (clockSyncSource && clockSyncSource() == "external" ? "internal" : "external");
    }
    showMidiSyncPage();
}

void MasterControlComponent::closeMidiSyncPage()
{
    pages.midiSyncPageActive = false;
    pages.midiSyncRow = 0;
    closeMenuOrShowHome (MenuNavigationManager::midi);
}

//==============================================================================
// Keys.

bool MasterControlComponent::handleMidiPageNavKey (int key)
{
    if (pages.midiMappingPageActive)
    {
        midiMappingNav (key);
        return true;
    }
    if (! pages.midiSyncPageActive)
        return false;
    if (key == tempo)
        closeMidiSyncPage();
    else if (key == enter)
    {
        pages.midiSyncRow = 1 - pages.midiSyncRow;
        showMidiSyncPage();
    }
    else
        changeMidiSyncValue();
    return true;
}

bool MasterControlComponent::handleMidiPageDigit (int digit)
{
    if (pages.midiMappingPageActive)
    {
        midiMappingDigit (digit);
        return true;
    }
    return pages.midiSyncPageActive;
}
} // namespace tulo
