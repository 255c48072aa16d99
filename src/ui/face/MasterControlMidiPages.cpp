// The master control's MIDI pages: the device list behind Save, Load and Clear Mapping, the
// two-step load choice, and the MIDI Sync page.

#include "ui/face/MasterControlMidiPages.h"

#include "ui/face/MasterControlConfirmPage.h"
#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/MenuNavigationManager.h"
#include "ui/lcd/FaceValueHelpers.h"

namespace tulo
{
namespace
{
    using enum LcdNavKeys::Key;
    // The choices visible at once under the title line; the scrolling in midiMappingNav depends on
    // it too.
    constexpr int mappingRows = 3;
    // The verbs are the MIDI menu's own item numbers, so submenuSelected passes its number
    // straight on, and the same values go to services.runMidiMappingItem.
    constexpr int saveVerb = 2;
    constexpr int loadVerb = 3;
    constexpr int clearVerb = 4;
} // namespace

// The context is copied but the services are held by reference: they must outlive this object, and
// callbacks filled in later are seen. Every callback may be empty and is tested before it is
// called.
MasterControlMidiPages::MasterControlMidiPages (const MasterControlPageContext& contextToUse, MasterControlConfirmPage& confirmPage, const MasterControlMidiServices& midiServices)
    : context (contextToUse), screen (contextToUse.screen), pages (contextToUse.pages), confirm (confirmPage), services (midiServices)
{
}

void MasterControlMidiPages::submenuSelected (int number)
{
    switch (number)
    {
        case 1:
            context.links.resetMenuHighlight();
            if (services.toggleMidiAssign)
                services.toggleMidiAssign();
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
            if (services.showBluetoothMidiNotice)
                services.showBluetoothMidiNotice();
            break;
        default:
            break;
    }
}

// Unlike the two close methods, this leaves the menu alone and draws nothing, so the caller
// decides what the screen shows next. The standalone setting survives.
void MasterControlMidiPages::reset()
{
    pages.midiSyncPageActive = false;
    pages.midiSyncRow = 0;
    pages.midiMappingPageActive = false;
    midiMappingIndex = 0;
    midiMappingTop = 0;
    midiMappingVerb = 0;
    midiMappingChoices.clear();
    midiMappingLoadStage = false;
    midiMappingLoadDevice = {};
}

//==============================================================================
// The mapping pages.

void MasterControlMidiPages::beginMidiMappingVerb (int verb)
{
    // With one device, Save and Load skip the list, while Clear still shows a list of one. With
    // none, the menu highlight stays where it was.
    const auto devices = services.midiInputNames ? services.midiInputNames() : juce::StringArray();
    if (devices.isEmpty())
    {
        screen.showMessage ("No MIDI device");
        return;
    }
    context.links.resetMenuHighlight();
    // Clear always lists, so the user sees which device loses its mapping.
    if (devices.size() == 1 && verb != clearVerb)
        runMidiMappingVerb (verb, devices[0]);
    else
        openMidiMappingPage (verb);
}

void MasterControlMidiPages::openMidiMappingPage (int verb)
{
    screen.cancelMessage();
    // The names are copied once, so the index keeps meaning the same entry while the page is open,
    // even if devices come or go.
    midiMappingChoices = services.midiInputNames ? services.midiInputNames() : juce::StringArray();
    if (midiMappingChoices.isEmpty())
    {
        screen.showMessage ("No MIDI device");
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

// The second step of Load reuses the mapping page: the list now holds sources instead of devices,
// and the load stage flag tells selectMidiMappingChoice to read the index that way. The chosen
// device is kept aside because the list no longer names it.
void MasterControlMidiPages::showLoadSourceChoice (const juce::String& device)
{
    screen.cancelMessage();
    midiMappingChoices = { "Saved mapping", "From file..." };
    midiMappingLoadStage = true;
    midiMappingLoadDevice = device;
    midiMappingVerb = loadVerb;
    midiMappingIndex = 0;
    midiMappingTop = 0;
    pages.midiMappingPageActive = true;
    showMidiMappingPage();
}

void MasterControlMidiPages::showMidiMappingPage()
{
    const auto title = midiMappingLoadStage          ? juce::String ("Load From")
                       : midiMappingVerb == saveVerb ? juce::String ("Save Mapping")
                       : midiMappingVerb == loadVerb ? juce::String ("Load Mapping")
                                                     : juce::String ("Clear Mapping");
    juce::StringArray lines { counterTitle (title, midiMappingIndex, midiMappingChoices.size()) };
    // Rows past the end are written blank. With five choices, top 2 and index 4, the rows show
    // entries 2, 3 and 4, the last one marked.
    for (int row = 0; row < mappingRows; ++row)
    {
        const auto index = midiMappingTop + row;
        lines.add (index < midiMappingChoices.size() ? (index == midiMappingIndex ? ">" : " ") + pageNameLimit (midiMappingChoices[index]) : juce::String());
    }
    screen.writePage (lines, 0);
}

void MasterControlMidiPages::closeMidiMappingPage()
{
    // Without this test, a call with no mapping page open would still close the menu or show the
    // home page.
    if (! pages.midiMappingPageActive)
        return;
    midiMappingIndex = 0;
    midiMappingTop = 0;
    midiMappingVerb = 0;
    pages.midiMappingPageActive = false;
    midiMappingChoices.clear();
    midiMappingLoadStage = false;
    midiMappingLoadDevice = {};
    // Comes last, so whatever it shows or calls finds the page already closed and its state
    // cleared.
    context.closeMenuOrShowHome (MenuNavigationManager::midi);
}

// 0 backs out and 9 accepts. Other digits do nothing here, yet handleDigit still reports them as
// used.
void MasterControlMidiPages::midiMappingDigit (int digit)
{
    if (digit == 0)
        closeMidiMappingPage();
    else if (digit == 9)
        selectMidiMappingChoice();
}

void MasterControlMidiPages::midiMappingNav (int key)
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
    // The index stops at both ends instead of wrapping, and the inner jmax keeps the range valid
    // for an empty list. Any key other than Tempo, Enter and Left counts as Right.
    midiMappingIndex = juce::jlimit (0, juce::jmax (0, midiMappingChoices.size() - 1), midiMappingIndex + (key == left ? -1 : 1));
    // Moves the window just far enough to hold the index: with top 0, stepping from 2 to 3 sets
    // top to 1, so entries 1 to 3 show.
    if (midiMappingIndex < midiMappingTop)
        midiMappingTop = midiMappingIndex;
    else if (midiMappingIndex > midiMappingTop + mappingRows - 1)
        midiMappingTop = midiMappingIndex - (mappingRows - 1);
    showMidiMappingPage();
}

void MasterControlMidiPages::selectMidiMappingChoice()
{
    if (midiMappingIndex < 0 || midiMappingIndex >= midiMappingChoices.size())
        return;
    if (midiMappingLoadStage)
    {
        // Both values are copied out first, because closing the page clears the device and the
        // index.
        const auto device = midiMappingLoadDevice;
        // Index 1 is "From file..." in the list built by showLoadSourceChoice; the order there
        // must match.
        const auto fromFile = midiMappingIndex == 1;
        closeMidiMappingPage();
        if (fromFile)
        {
            if (services.importMidiMapping)
                services.importMidiMapping (device);
        }
        else
            runMappingAction (loadVerb, device);
        return;
    }
    // This has to be a copy: showLoadSourceChoice replaces the list and closeMidiMappingPage
    // empties it, and a reference into it would not survive either.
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

// Load only opens the source choice, Clear waits for the confirm page, and Save runs at once and
// may then offer an export. Any other verb closes the MIDI menu and does nothing more.
void MasterControlMidiPages::runMidiMappingVerb (int verb, const juce::String& device)
{
    if (verb == loadVerb)
    {
        // The MIDI menu stays open behind the page.
        showLoadSourceChoice (device);
        return;
    }
    // A single-device Save arrives here with the MIDI menu still open. The id test keeps a
    // different menu from being closed.
    if (context.links.menuNavigation() != nullptr && context.links.menuNavigation()->getCurrentMenuId() == MenuNavigationManager::midi)
        context.links.menuNavigation()->closeMenu();
    if (verb == clearVerb)
    {
        // The device is captured by value, since the answer comes after this call has returned and
        // the caller's string may be gone.
        confirm.show ("Clear mapping?", device, [this, device]
                      { runMappingAction (clearVerb, device); });
        return;
    }
    if (verb != saveVerb)
        return;
    const auto message = services.runMidiMappingItem ? services.runMidiMappingItem (saveVerb, device) : juce::String();
    // The message text is the only sign of success: it must start with "Saved" for the export to
    // be offered. Any other text is simply shown, and an empty one leaves the screen alone.
    if (services.exportMidiMapping && message.startsWith ("Saved"))
    {
        // A copy of the callback tested above, so the answer runs that same function even if the
        // services change meanwhile.
        auto exportTo = services.exportMidiMapping;
        confirm.show (
            "Export to file?", device, [exportTo, device]
            { exportTo (device); },
            [this, message]
            { screen.showMessage (message); });
        confirm.setStatus ("Saved");
        return;
    }
    if (message.isNotEmpty())
        screen.showMessage (message);
}

void MasterControlMidiPages::runMappingAction (int verb, const juce::String& device)
{
    const auto message = services.runMidiMappingItem ? services.runMidiMappingItem (verb, device) : juce::String();
    if (message.isNotEmpty())
        screen.showMessage (message);
}

//==============================================================================
// The sync page.

void MasterControlMidiPages::openMidiSyncPage()
{
    context.links.resetMenuHighlight();
    context.cancelAllPrompts();
    pages.midiSyncPageActive = true;
    pages.midiSyncRow = 0;
    showMidiSyncPage();
}

// Only the exact text "external" counts; a missing callback or any other value means internal. In
// the plug-in this is false whatever the setting holds.
bool MasterControlMidiPages::isExternalMidiSync() const
{
    return standalone && services.clockSyncSource && services.clockSyncSource() == "external";
}

void MasterControlMidiPages::showMidiSyncPage()
{
    const auto external = services.clockSyncSource && services.clockSyncSource() == "external";
    const auto sending = services.clockSendEnabled && services.clockSendEnabled();
    // In the plug-in the host is the clock: there is nothing to choose.
    const auto source = standalone ? juce::String ("Source: <") + (external ? "External" : "Internal") + ">" : juce::String ("Source: Host");
    screen.writePage ({ "MIDI Sync", (pages.midiSyncRow == 0 ? ">" : " ") + source, juce::String (pages.midiSyncRow == 1 ? ">" : " ") + "Send Clk: <" + (sending ? "On" : "Off") + ">", "Tempo=Exit" },
                      { 1, 0, 0, 1 });
}

// The new value is the opposite of what the services report now. A missing getter reads as off or
// internal, so the change then asks for on or external. Row 0 changes nothing in the plug-in. The
// redraw asks the services again and so shows what they really took.
void MasterControlMidiPages::changeMidiSyncValue()
{
    if (pages.midiSyncRow == 1)
    {
        if (services.setClockSendEnabled)
            services.setClockSendEnabled (! (services.clockSendEnabled && services.clockSendEnabled()));
    }
    else if (standalone && services.setClockSyncSource)
    {
        services.setClockSyncSource (services.clockSyncSource && services.clockSyncSource() == "external" ? "internal" : "external");
    }
    showMidiSyncPage();
}

void MasterControlMidiPages::closeMidiSyncPage()
{
    pages.midiSyncPageActive = false;
    pages.midiSyncRow = 0;
    context.closeMenuOrShowHome (MenuNavigationManager::midi);
}

//==============================================================================
// Keys.

bool MasterControlMidiPages::handleNavKey (int key)
{
    // The mapping page is asked first, so it gets the keys if both flags are set.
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
        // Enter swaps between the two rows, 0 to 1 and 1 to 0. Left and Right both flip the value,
        // as each row has just two states.
        pages.midiSyncRow = 1 - pages.midiSyncRow;
        showMidiSyncPage();
    }
    else
        changeMidiSyncValue();
    return true;
}

bool MasterControlMidiPages::handleDigit (int digit)
{
    if (pages.midiMappingPageActive)
    {
        midiMappingDigit (digit);
        return true;
    }
    // An open sync page swallows digits without acting on them, so the caller does not pass them
    // on as unhandled.
    return pages.midiSyncPageActive;
}
} // namespace tulo
