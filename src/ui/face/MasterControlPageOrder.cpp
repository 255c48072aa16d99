// The master control's page order: which page the LCD shows now, and the questions the face
// asks of it (idle, waiting for keypad input, on the home screen).

#include "ui/face/MasterControlPageOrder.h"

#include "ui/face/MasterControlConfirmPage.h"
#include "ui/face/MasterControlDiskPages.h"
#include "ui/face/MasterControlEffectPages.h"
#include "ui/face/MasterControlHomeScreen.h"
#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlMidiPages.h"
#include "ui/face/MasterControlMixPages.h"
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

namespace tulo
{
namespace
{
    using Mode = PerformanceModeManager::Mode;
} // namespace

// The context is copied, but it holds references, so the copy and the members taken from it reach
// the same flags, prompts and links. The mode services and the pages are held by reference too, so
// all of them must outlive this object.
MasterControlPageOrder::MasterControlPageOrder (const MasterControlPageContext& contextToUse, const MasterControlModeServices& modeServicesToUse, Pages partsToDraw)
    : context (contextToUse), pages (contextToUse.pages), prompts (contextToUse.prompts), links (contextToUse.links), modeServices (modeServicesToUse), parts (partsToDraw)
{
}

//==============================================================================
// Page precedence.

MasterControlLcdPage MasterControlPageOrder::currentPage() const
{
    // The first test that holds decides, so the order of these checks is the precedence itself.
    // With eraseStage 1 and copyStage 2 the answer is erase; it becomes copySegment once
    // eraseStage is 0 again.
    if (pages.mixKnobDragging)
        return MasterControlLcdPage::outputGain;
    if (pages.liveEraseHelpVisible)
        return MasterControlLcdPage::liveEraseHelp;
    if (links.isSongStepEditing())
        return MasterControlLcdPage::songStep;
    if (pages.selectMixPageActive)
        return MasterControlLcdPage::selectMix;
    if (pages.eraseStage != 0)
        return MasterControlLcdPage::erase;
    if (pages.copyStage != 0)
        return MasterControlLcdPage::copySegment;
    // The menu test further down calls through this pointer, so a missing manager has to end the
    // search here. The tests above do not need it.
    if (links.menuNavigation() == nullptr)
        return MasterControlLcdPage::nothing;
    // The range tests rest on the order in which Mode lists its values. A value added between
    // truncate and sampling becomes a performance page here and also needs its own case in draw,
    // or the LCD keeps its old content.
    const auto mode = links.performanceMode();
    if (mode >= Mode::truncate && mode <= Mode::sampling)
        return MasterControlLcdPage::performancePage;
    if (parts.confirm.isOpen())
        return MasterControlLcdPage::confirm;
    // The array's order is the precedence among these pages: with both the save and the load flag
    // set, saveProject is returned. A setting mode or an open menu beneath them applies again once
    // the flags are clear.
    const std::pair<bool, MasterControlLcdPage> flagPages[] = {
        { pages.saveProjectPageActive, MasterControlLcdPage::saveProject },
        { pages.loadProjectPageActive, MasterControlLcdPage::loadProject },
        { pages.diskJobPageActive, MasterControlLcdPage::diskJob },
        { pages.midiMappingPageActive, MasterControlLcdPage::midiMapping },
        { pages.undoHistoryPageActive, MasterControlLcdPage::undoHistory },
        { pages.midiSyncPageActive, MasterControlLcdPage::midiSync },
        { pages.sp1200ModePageActive, MasterControlLcdPage::sp1200Mode },
    };
    for (const auto& [set, page] : flagPages)
        if (set)
            return page;
    // Tested before the menu, so a setting page covers a menu that is still open.
    if (mode >= Mode::quantize && mode <= Mode::countIn)
        return MasterControlLcdPage::settingPage;
    if (links.isMenuOpen())
        return links.menuNavigation()->isHighlightActive() ? MasterControlLcdPage::menuPreview : MasterControlLcdPage::menuTitle;
    if (mode >= Mode::tune && mode <= Mode::pan)
        return MasterControlLcdPage::faderMode;
    return MasterControlLcdPage::home;
}

void MasterControlPageOrder::refresh()
{
    // Worked out before prompts are cancelled, and that same value is drawn. The comparison below
    // relies on the enum's order: outputGain to copySegment leave a pending delete question alone,
    // while nothing and the values after it end it. Moving an enumerator across copySegment
    // changes which pages keep prompts.
    const auto page = currentPage();
    // A prompt lives only until the next full redraw; the pages above it keep it.
    if (page > MasterControlLcdPage::copySegment)
        context.cancelPendingPrompts();
    draw (page);
}

void MasterControlPageOrder::draw (MasterControlLcdPage page)
{
    // A page with nothing to draw leaves the LCD as it was.
    switch (page)
    {
        case MasterControlLcdPage::outputGain:
            parts.mix.drawOutputGain();
            break;
        case MasterControlLcdPage::confirm:
            parts.confirm.draw();
            break;
        // cancelPendingPrompts does not touch multiModePending, so the flag is still set here
        // after a refresh.
        case MasterControlLcdPage::menuPreview:
        case MasterControlLcdPage::menuTitle:
            // The multi-mode prompt sits over the Set-up menu until it is answered.
            if (prompts.multiModePending)
                parts.modes.showMultiModePage();
            else if (page == MasterControlLcdPage::menuPreview)
                parts.preview.showMenuItemPreview (links.menuNavigation()->getCurrentMenuId(), links.menuNavigation()->getHighlightedIndex());
            else
                parts.preview.showMenuTitlePage (links.menuNavigation()->getCurrentMenuId());
            break;
        case MasterControlLcdPage::liveEraseHelp:
            parts.segments.showLiveEraseHelp();
            break;
        case MasterControlLcdPage::erase:
            parts.segments.showErasePage();
            break;
        case MasterControlLcdPage::copySegment:
            parts.segments.showCopySegmentPage();
            break;
        case MasterControlLcdPage::midiMapping:
            parts.midi.showMidiMappingPage();
            break;
        case MasterControlLcdPage::midiSync:
            parts.midi.showMidiSyncPage();
            break;
        case MasterControlLcdPage::sp1200Mode:
            parts.modes.showSp1200ModePage();
            break;
        case MasterControlLcdPage::settingPage:
            parts.sequence.drawSettingPage();
            break;
        case MasterControlLcdPage::saveProject:
            parts.disk.showSaveProjectPage();
            break;
        case MasterControlLcdPage::loadProject:
            parts.disk.showLoadProjectPage();
            break;
        case MasterControlLcdPage::diskJob:
            parts.disk.showDiskJobPage();
            break;
        case MasterControlLcdPage::undoHistory:
            parts.disk.showUndoHistoryPage();
            break;
        case MasterControlLcdPage::faderMode:
            parts.preview.showFaderModePage (links.performanceMode());
            break;
        case MasterControlLcdPage::selectMix:
            parts.mix.showSelectMixPage();
            break;
        case MasterControlLcdPage::performancePage:
            // The mode is read again to pick the page, since currentPage returns one value for the
            // whole range. The default draws nothing.
            switch (links.performanceMode())
            {
                case Mode::truncate: parts.sound.showTruncatePage(); break;
                case Mode::channelAssign: parts.sound.showChannelAssignPage(); break;
                case Mode::envelope: parts.sound.showEnvelopePage(); break;
                case Mode::filters: parts.sound.showFilterPage(); break;
                case Mode::masterEffects: parts.effects.showMasterFxPage(); break;
                case Mode::padEffects: parts.effects.showPadFxPage(); break;
                case Mode::sampling: parts.sampling.showSamplingPage(); break;
                default: break;
            }
            break;
        // Tempo entry has no page value of its own and arrives here as home. The cursor is hidden
        // after the home screen is drawn, so it ends hidden whatever show did with it.
        case MasterControlLcdPage::home:
            parts.home.show();
            if (parts.tempo.isTempoEntryActive())
                context.screen.hideCursor();
            break;
        case MasterControlLcdPage::songStep:
            parts.songEdit.showSongStepPage();
            break;
        case MasterControlLcdPage::nothing:
            break;
    }
}

bool MasterControlPageOrder::isLcdIdle() const
{
    if (links.screenMode() == nullptr || links.isSongStepEditing() || links.isMenuOpen())
        return false;
    const bool busy[] = { pages.selectMixPageActive, parts.confirm.isOpen(), pages.saveProjectPageActive, pages.loadProjectPageActive,
                          pages.diskJobPageActive, pages.midiMappingPageActive, pages.undoHistoryPageActive, pages.midiSyncPageActive,
                          pages.sp1200ModePageActive, prompts.truncateCommitPending, prompts.deletePadPending, prompts.normalizePending,
                          prompts.resamplePending, prompts.multiModePending, parts.tempo.isTempoEntryActive(), pages.eraseStage != 0, pages.copyStage != 0 };
    for (const auto flag : busy)
        if (flag)
            return false;
    // The pending flags were tested above, so truncate counts as idle only while its commit
    // question is not open. Envelope and filters count as idle though they draw pages;
    // channelAssign, the effect modes and sampling come after truncate in the enum and do not.
    const auto mode = links.performanceMode();
    return mode <= Mode::truncate || mode == Mode::envelope || mode == Mode::filters;
}

bool MasterControlPageOrder::hasActiveLcdPrompt() const
{
    // Each test returns at once, so their order matters: an open Select Mix page answers no even
    // with the confirm page open, and a save page answers no even with a delete question pending.
    if (links.isSongStepEditing())
        return true;
    if (pages.selectMixPageActive)
        return false;
    if (parts.confirm.isOpen())
        return true;
    if (pages.saveProjectPageActive || pages.loadProjectPageActive || pages.diskJobPageActive || pages.midiMappingPageActive
        || pages.undoHistoryPageActive || pages.midiSyncPageActive || pages.sp1200ModePageActive)
        return false;
    if (prompts.truncateCommitPending || prompts.deletePadPending || prompts.normalizePending || prompts.resamplePending
        || prompts.multiModePending || pages.eraseStage != 0 || pages.copyStage != 0)
        return true;
    const auto mode = links.performanceMode();
    if (mode == Mode::channelAssign)
        return true;
    if (mode == Mode::masterEffects || mode == Mode::padEffects)
        return false;
    // Every sampling stage takes the keypad, the level stage too.
    if (mode == Mode::sampling)
        return true;
    // Comes before the setting pages, so tempo entry answers yes even in quantize mode.
    if (parts.tempo.isTempoEntryActive())
        return true;
    // Among the setting pages only swing can wait for digits, and only when the setting reads 0.
    // The service is tested before it is called, so one that is not set gives no.
    if (mode >= Mode::quantize && mode <= Mode::countIn)
        return mode == Mode::swing && modeServices.sp1200ModeSetting && modeServices.sp1200ModeSetting() == 0;
    // An open menu takes the keypad except in truncate, envelope and filters.
    if (links.isMenuOpen())
        return mode != Mode::truncate && mode != Mode::envelope && mode != Mode::filters;
    return false;
}

bool MasterControlPageOrder::isHomeScreenShown() const
{
    if (pages.mixKnobDragging || pages.liveEraseHelpVisible || links.isSongStepEditing() || pages.selectMixPageActive || pages.eraseStage != 0
        || pages.copyStage != 0)
        return false;
    // Without a menu manager currentPage returns nothing, not home, so the answer is no here too.
    if (links.menuNavigation() == nullptr || links.isMenuOpen() || links.performanceMode() != PerformanceModeManager::none)
        return false;
    // The effect picker and remove flags play no part in currentPage; testing them here keeps the
    // answer no while either is set.
    const bool busy[] = { parts.confirm.isOpen(), pages.saveProjectPageActive, pages.loadProjectPageActive, pages.diskJobPageActive,
                          pages.midiMappingPageActive, pages.undoHistoryPageActive, pages.midiSyncPageActive, pages.sp1200ModePageActive,
                          prompts.truncateCommitPending, prompts.deletePadPending, prompts.normalizePending, prompts.resamplePending,
                          prompts.multiModePending, pages.fxPickerOpen, pages.fxRemovePending };
    for (const auto flag : busy)
        if (flag)
            return false;
    // A message covers the page without changing currentPage, so it is asked for separately.
    // updateTransportDisplay would otherwise draw over it.
    return ! context.screen.isMessageShowing();
}
} // namespace tulo
