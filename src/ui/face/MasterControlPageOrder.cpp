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

MasterControlPageOrder::MasterControlPageOrder (const MasterControlPageContext& contextToUse, const MasterControlModeServices& modeServicesToUse, Pages partsToDraw)
    : context (contextToUse), pages (contextToUse.pages), prompts (contextToUse.prompts), links (contextToUse.links), modeServices (modeServicesToUse), parts (partsToDraw)
{
}

//==============================================================================
// Page precedence.

MasterControlPageOrder::LcdPage MasterControlPageOrder::currentPage() const
{
    if (pages.mixKnobDragging)
        return LcdPage::outputGain;
    if (pages.liveEraseHelpVisible)
        return LcdPage::liveEraseHelp;
    if (links.isSongStepEditing())
        return LcdPage::songStep;
    if (pages.selectMixPageActive)
        return LcdPage::selectMix;
    if (pages.eraseStage != 0)
        return LcdPage::erase;
    if (pages.copyStage != 0)
        return LcdPage::copySegment;
    if (links.menuNavigation() == nullptr)
        return LcdPage::nothing;
    const auto mode = links.performanceMode();
    if (mode >= Mode::truncate && mode <= Mode::sampling)
        return LcdPage::performancePage;
    if (parts.confirm.isOpen())
        return LcdPage::confirm;
    const std::pair<bool, LcdPage> flagPages[] = {
        { pages.saveProjectPageActive, LcdPage::saveProject },
        { pages.loadProjectPageActive, LcdPage::loadProject },
        { pages.diskJobPageActive, LcdPage::diskJob },
        { pages.midiMappingPageActive, LcdPage::midiMapping },
        { pages.undoHistoryPageActive, LcdPage::undoHistory },
        { pages.midiSyncPageActive, LcdPage::midiSync },
        { pages.sp1200ModePageActive, LcdPage::sp1200Mode },
    };
    for (const auto& [set, page] : flagPages)
        if (set)
            return page;
    if (mode >= Mode::quantize && mode <= Mode::countIn)
        return LcdPage::settingPage;
    if (links.isMenuOpen())
        return links.menuNavigation()->isHighlightActive() ? LcdPage::menuPreview : LcdPage::menuTitle;
    if (mode >= Mode::tune && mode <= Mode::pan)
        return LcdPage::faderMode;
    return LcdPage::home;
}

void MasterControlPageOrder::refresh()
{
    const auto page = currentPage();
    // A prompt lives only until the next full redraw; the pages above it keep it.
    if (page > LcdPage::copySegment)
        context.cancelPendingPrompts();
    draw (page);
}

void MasterControlPageOrder::draw (LcdPage page)
{
    // A page with nothing to draw leaves the LCD as it was.
    switch (page)
    {
        case LcdPage::outputGain:
            parts.mix.drawOutputGain();
            break;
        case LcdPage::confirm:
            parts.confirm.draw();
            break;
        case LcdPage::menuPreview:
        case LcdPage::menuTitle:
            // The multi-mode prompt sits over the Set-up menu until it is answered.
            if (prompts.multiModePending)
                parts.modes.showMultiModePage();
            else if (page == LcdPage::menuPreview)
                parts.preview.showMenuItemPreview (links.menuNavigation()->getCurrentMenuId(), links.menuNavigation()->getHighlightedIndex());
            else
                parts.preview.showMenuTitlePage (links.menuNavigation()->getCurrentMenuId());
            break;
        case LcdPage::liveEraseHelp:
            parts.segments.showLiveEraseHelp();
            break;
        case LcdPage::erase:
            parts.segments.showErasePage();
            break;
        case LcdPage::copySegment:
            parts.segments.showCopySegmentPage();
            break;
        case LcdPage::midiMapping:
            parts.midi.showMidiMappingPage();
            break;
        case LcdPage::midiSync:
            parts.midi.showMidiSyncPage();
            break;
        case LcdPage::sp1200Mode:
            parts.modes.showSp1200ModePage();
            break;
        case LcdPage::settingPage:
            parts.sequence.drawSettingPage();
            break;
        case LcdPage::saveProject:
            parts.disk.showSaveProjectPage();
            break;
        case LcdPage::loadProject:
            parts.disk.showLoadProjectPage();
            break;
        case LcdPage::diskJob:
            parts.disk.showDiskJobPage();
            break;
        case LcdPage::undoHistory:
            parts.disk.showUndoHistoryPage();
            break;
        case LcdPage::faderMode:
            parts.preview.showFaderModePage (links.performanceMode());
            break;
        case LcdPage::selectMix:
            parts.mix.showSelectMixPage();
            break;
        case LcdPage::performancePage:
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
        case LcdPage::home:
            parts.home.show();
            if (parts.tempo.isTempoEntryActive())
                context.screen.hideCursor();
            break;
        case LcdPage::songStep:
            parts.songEdit.showSongStepPage();
            break;
        case LcdPage::nothing:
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
    const auto mode = links.performanceMode();
    return mode <= Mode::truncate || mode == Mode::envelope || mode == Mode::filters;
}

bool MasterControlPageOrder::hasActiveLcdPrompt() const
{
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
    if (parts.tempo.isTempoEntryActive())
        return true;
    if (mode >= Mode::quantize && mode <= Mode::countIn)
        return mode == Mode::swing && modeServices.sp1200ModeSetting && modeServices.sp1200ModeSetting() == 0;
    if (links.isMenuOpen())
        return mode != Mode::truncate && mode != Mode::envelope && mode != Mode::filters;
    return false;
}

bool MasterControlPageOrder::isHomeScreenShown() const
{
    if (pages.mixKnobDragging || pages.liveEraseHelpVisible || links.isSongStepEditing() || pages.selectMixPageActive || pages.eraseStage != 0
        || pages.copyStage != 0)
        return false;
    if (links.menuNavigation() == nullptr || links.isMenuOpen() || links.performanceMode() != PerformanceModeManager::none)
        return false;
    const bool busy[] = { parts.confirm.isOpen(), pages.saveProjectPageActive, pages.loadProjectPageActive, pages.diskJobPageActive,
                          pages.midiMappingPageActive, pages.undoHistoryPageActive, pages.midiSyncPageActive, pages.sp1200ModePageActive,
                          prompts.truncateCommitPending, prompts.deletePadPending, prompts.normalizePending, prompts.resamplePending,
                          prompts.multiModePending, pages.fxPickerOpen, pages.fxRemovePending };
    for (const auto flag : busy)
        if (flag)
            return false;
    return ! context.screen.isMessageShowing();
}
} // namespace tulo
