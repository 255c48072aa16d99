// The master control's reactions to changes made elsewhere: the screen mode with its segment,
// song and tempo, the performance mode and its faders, bank switches and pad selection. Each
// closes exactly the pages it names, then redraws.

#include "ui/face/MasterControlReactions.h"

#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "ui/face/MasterControlDiskPages.h"
#include "ui/face/MasterControlEffectPages.h"
#include "ui/face/MasterControlHomeScreen.h"
#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlMidiPages.h"
#include "ui/face/MasterControlModePages.h"
#include "ui/face/MasterControlPreviewPages.h"
#include "ui/face/MasterControlSamplingPages.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/MasterControlSegmentPages.h"
#include "ui/face/MasterControlSequencePages.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/MasterControlSongEdit.h"
#include "ui/face/MasterControlSoundPages.h"
#include "ui/face/MasterControlTempoPage.h"
#include "ui/face/MenuNavigationManager.h"
#include "ui/face/PerformanceModeManager.h"

#include "edit/PadLookup.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"

namespace tulo
{
namespace
{
    using Mode = PerformanceModeManager::Mode;
} // namespace

MasterControlReactions::MasterControlReactions (const MasterControlPageContext& contextToUse, const MasterControlTransportServices& transportServices, Pages pagesToUse)
    : context (contextToUse), pages (contextToUse.pages), prompts (contextToUse.prompts), links (contextToUse.links), services (transportServices), parts (pagesToUse)
{
}

// Clears what belonged to the old screen mode, which means song step editing, the mix selection,
// the disk and MIDI pages, the performance mode and an open menu. The redraw comes last so that it
// finds none of them still open.
void MasterControlReactions::modeChanged()
{
    parts.songEdit.endSongStepEditing();
    pages.selectMixPageActive = false;
    parts.disk.closeSaveProjectPage();
    parts.disk.closeLoadProjectPage();
    parts.disk.closeDiskJobPage();
    parts.midi.closeMidiMappingPage();
    parts.disk.closeUndoHistoryPage();
    links.leavePerformanceMode();
    if (links.isMenuOpen())
        links.menuNavigation()->closeMenu();
    context.host.refreshLcdPage();
}

void MasterControlReactions::segmentChanged (int segment)
{
    // Numbers outside the range are pulled to its ends, so 120 selects segment 99.
    const auto s = juce::jlimit (0, 99, segment);
    auto& sequencer = links.sequencer();
    // Asking for the segment that is already active skips the write, the callback and the grid
    // change, but the page is still redrawn below.
    if (s != readActiveSegment (sequencer))
    {
        // The new number is stored before the callback runs, so a listener that reads the active
        // segment gets the new one.
        writeActiveSegment (sequencer, s);
        if (onSegmentOrSongChanged)
            onSegmentOrSongChanged();
        // A segment that does not exist yet has no quantize value to read, so the grid gets 0.
        if (services.setGridDivision)
            services.setGridDivision (sequencer.hasSegment (s) ? sequencer.getSegment (s).getQuantize() : 0);
    }
    context.host.refreshLcdPage();
}

void MasterControlReactions::songChanged (int song)
{
    const auto s = juce::jlimit (0, 99, song);
    auto* songModel = links.songModel();
    // Without a song model there is nothing to compare or store, and the call comes down to a
    // redraw.
    if (songModel != nullptr && s != readActiveSong (*songModel))
    {
        writeActiveSong (*songModel, s);
        if (onSegmentOrSongChanged)
            onSegmentOrSongChanged();
    }
    context.host.refreshLcdPage();
}

void MasterControlReactions::tempoChanged()
{
    context.host.refreshLcdPage();
}

// Runs on entering and on leaving a mode. State that belongs to one mode is dropped whenever the
// new mode is a different one, so Mode::none clears all of it. The sampling pages are told last
// before the redraw, and they hear of every mode because they have to notice when sampling ends.
void MasterControlReactions::performanceModeChanged (int mode)
{
    if (mode != Mode::none)
    {
        // An open tempo entry is closed and the home screen put back first, so that no half-typed
        // tempo stays behind the new mode's page.
        if (parts.tempo.isTempoEntryActive())
        {
            parts.tempo.close();
            parts.home.show();
        }
        parts.home.dropNumberEntry();
        parts.songEdit.endSongStepEditing();
        if (pages.diskJobPageActive)
            parts.disk.closeDiskJobPage();
    }
    // -1 stands for no truncate pad; selectedPadChanged tests for it before it selects the
    // remembered pad again.
    if (mode != Mode::truncate)
        parts.sound.setTruncatePad (-1);
    if (mode != Mode::swing)
        parts.sequence.dropSwingDigits();
    if (mode != Mode::channelAssign)
        parts.sound.dropChannelDigits();
    // Both effect modes share the picker and the remove question, so switching between them keeps
    // the two open.
    if (mode != Mode::masterEffects && mode != Mode::padEffects)
    {
        pages.fxPickerOpen = false;
        if (pages.fxRemovePending)
            parts.effects.cancelFxRemove();
    }
    // The two ranges rely on the numeric order of the Mode values: a mode added between tune and
    // pan, or between quantize and countIn, would close the menu as well.
    if (((mode >= Mode::tune && mode <= Mode::pan) || (mode >= Mode::quantize && mode <= Mode::countIn)) && links.isMenuOpen())
        links.menuNavigation()->closeMenu();
    if (mode != Mode::none)
        parts.segments.closeForPerformanceMode();
    if (mode == Mode::sampling)
        context.cancelAllPrompts();
    // This has to be called for modes other than sampling too, because it stops the meter timer
    // and closes the input when the mode has moved on.
    parts.sampling.samplingModeChanged (mode);
    context.host.refreshLcdPage();
}

// Fader numbers count from 0, so the limits below let six faders redraw the truncate page, four
// the envelope page and three the filter page. A fader beyond its page's limit draws nothing.
void MasterControlReactions::faderValueChanged (int fader, int value)
{
    const auto mode = links.performanceMode();
    // While the truncation question waits for its answer, fader moves must not draw over it.
    if (mode == Mode::none || prompts.truncateCommitPending || fader < 0 || fader >= PerformanceModeManager::numFaders)
        return;
    // The pages of the other modes redraw themselves as they come.
    if ((mode == Mode::tune || mode == Mode::mix || mode == Mode::pan || mode == Mode::channelAssign) && ! links.isMenuOpen())
        parts.preview.drawFaderBar (fader, value);
    else if (mode == Mode::truncate && fader <= 5)
        parts.sound.showTruncatePage();
    else if (mode == Mode::envelope && fader <= 3)
        parts.sound.showEnvelopePage();
    else if (mode == Mode::filters && fader <= 2)
        parts.sound.showFilterPage();
    else if (mode == Mode::masterEffects)
        parts.effects.showMasterFxPage();
    else if (mode == Mode::padEffects)
        parts.effects.showPadFxPage();
    else if (mode == Mode::sampling)
        parts.sampling.samplingFaderMoved (fader, value);
}

// Handles at most one page per call: a pending multi-mode question is cancelled first, then the
// mix selection is closed, and only without either is a performance mode's page redrawn. With no
// mode active, nothing is drawn here.
void MasterControlReactions::bankSwitched()
{
    // The performance modes take in the new selection first, so the pages drawn below show the new
    // bank's values.
    if (links.performanceModes() != nullptr)
        links.performanceModes()->handleSelectionChanged();
    if (prompts.multiModePending)
    {
        parts.modes.cancelMultiModePrompt();
        if (links.menuNavigation() != nullptr)
            parts.preview.showMenuTitlePage (MenuNavigationManager::setup);
        return;
    }
    if (pages.selectMixPageActive)
    {
        pages.selectMixPageActive = false;
        if (links.isMenuOpen())
            links.menuNavigation()->closeMenu();
        else
            context.host.refreshLcdPage();
        return;
    }
    if (links.performanceMode() != Mode::none)
        redrawUnlessReporting();
}

void MasterControlReactions::redrawUnlessReporting()
{
    if (! context.screen.isMessageShowing())
        context.host.refreshLcdPage();
}

void MasterControlReactions::selectedPadChanged (int pad)
{
    if (links.performanceModes() != nullptr)
        links.performanceModes()->handleSelectionChanged();
    if (prompts.multiModePending)
    {
        // Integer division gives the pad's bank. A pad in the same bank keeps the question open
        // and redraws it; a pad in another bank is treated like a bank switch, which cancels the
        // question.
        if (pad / padsPerBank == prompts.multiModeBank)
        {
            // Item 11 is the multi-pitch item, whose option list can begin with "Restore Edits"
            // depending on the slot. An index picked for the previous pad could mean something
            // else here, so the choice goes back to the first entry.
            if (prompts.multiModeItem == 11)
                prompts.multiPitchOption = 0;
            parts.modes.showMultiModePage();
        }
        else
            bankSwitched();
        return;
    }
    if (links.performanceMode() == Mode::truncate && links.padManager() != nullptr)
    {
        // A pad without sound cannot be truncated, so the selection returns to the pad remembered
        // before. The message comes first: if that selection leads back into this method,
        // redrawUnlessReporting finds the message and leaves it on the screen.
        if (! links.padHasSound (pad))
        {
            context.screen.showMessage ("No sample on Pad " + padLabel (pad));
            const auto truncatePad = parts.sound.getTruncatePad();
            // Comparing with the incoming pad keeps the method from selecting the same soundless
            // pad again and again.
            if (truncatePad != -1 && truncatePad != pad)
                links.padManager()->selectPad (truncatePad);
            return;
        }
        parts.sound.setTruncatePad (pad);
    }
    if (links.performanceMode() == Mode::channelAssign)
        parts.sound.dropChannelDigits();
    // The sampling pages only update their stage here; the redraw at the end of this method shows
    // the result.
    if (links.performanceMode() == Mode::sampling)
        parts.sampling.samplingPadChanged (pad);
    redrawUnlessReporting();
}
} // namespace tulo
