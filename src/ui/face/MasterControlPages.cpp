// The master control's operations on its LCD, each handed to the part that carries it out.

#include "ui/face/MasterControlParts.h"

namespace tulo
{
//==============================================================================
// The LCD and its page order.

void MasterControlComponent::showLcdMessage (const juce::String& text) { parts->screen.showMessage (text); }
void MasterControlComponent::showLcdLinesTransient (const juce::StringArray& lines, int durationMs) { parts->screen.showLines (lines, durationMs); }
// The same state isHomeScreenShown tests last, so while this is true the home screen does not
// count as shown and the transport display stands still.
bool MasterControlComponent::isTransientMessageShowing() const noexcept { return parts->screen.isMessageShowing(); }
TransientLcdTimer* MasterControlComponent::getTransientTimer() noexcept { return parts->screen.getMessageTimer(); }
// Hands back the screen's own answer. Unlike endTransientMessage, it asks for no page redraw here.
bool MasterControlComponent::dismissScrollingMessage() { return parts->screen.endScrollingMessage(); }

void MasterControlComponent::endTransientMessage()
{
    // With no message up there is nothing to uncover, and returning here also avoids a refresh,
    // which could end a pending yes/no prompt as a side effect.
    if (! parts->screen.isMessageShowing())
        return;
    // The message goes first, then the page that applies now is drawn in its place. That page is
    // worked out afresh, so it may differ from the one the message covered.
    parts->screen.cancelMessage();
    refreshLcdPage();
}

// Draws the home screen directly, past the page order. No flag, prompt or mode is changed here, so
// if a page flag is still set, the next refreshLcdPage brings that page back. Clear the page's
// state first when the home screen is meant to stay.
void MasterControlComponent::showHomeScreen() { parts->home.show(); }
// More than a repaint: when the page that applies ranks below the Copy page, pending truncate,
// delete, normalize and resample questions end. With deletePadPending set and the home screen up,
// one call clears the flag and puts deletePadIndex back to -1.
void MasterControlComponent::refreshLcdPage() { parts->order.refresh(); }
// Computed from the state on each call and draws nothing, so after a flag is edited it can name a
// page that is not on the LCD yet.
MasterControlLcdPage MasterControlComponent::currentPage() const { return parts->order.currentPage(); }
bool MasterControlComponent::isLcdIdle() const { return parts->order.isLcdIdle(); }
bool MasterControlComponent::hasActiveLcdPrompt() const { return parts->order.hasActiveLcdPrompt(); }
bool MasterControlComponent::isHomeScreenShown() const { return parts->order.isHomeScreenShown(); }
bool MasterControlComponent::leaveOpenPage() { return parts->keys.leavePage(); }
bool MasterControlComponent::leaveEntryForCommand() { return parts->keys.leaveEntryForCommand(); }

void MasterControlComponent::updateTransportDisplay()
{
    // The bar and the time line belong to the home screen. Without this test a transport update
    // would write them over an open page, a menu or a message.
    if (! isHomeScreenShown())
        return;
    parts->home.drawPositionBar();
    parts->home.drawSongTimeLine();
}

// This and drawPositionBar below skip the test updateTransportDisplay makes, so a caller has to
// know that the home screen is showing.
void MasterControlComponent::drawSongTimeLine() { parts->home.drawSongTimeLine(); }
void MasterControlComponent::drawPositionBar() { parts->home.drawPositionBar(); }

void MasterControlComponent::dropPendingLcdState()
{
    // A refresh alone is not enough: while a page such as Select Mix holds the LCD, it keeps the
    // prompts. Cancelling first ends them whichever page applies. The multi-mode prompt, the Erase
    // page and the Copy page stay, since only cancelAllPrompts resets those.
    parts->context.cancelPendingPrompts();
    refreshLcdPage();
}

// Both getters return references into parts, not copies, so a caller that keeps one sees later
// changes and must not hold it longer than parts lives.
const PageFlags& MasterControlComponent::getPageFlags() const noexcept { return parts->pages; }
const PendingPrompts& MasterControlComponent::getPendingPrompts() const noexcept { return parts->prompts; }
// A write through this reference changes what currentPage returns at once, but the LCD follows
// only at the next refreshLcdPage. Setting eraseStage to 1, for example, makes isErasePageOpen
// true while the old page is still displayed.
PageFlags& MasterControlComponent::editPageFlags() noexcept { return parts->pages; }
// Each prompt is a flag plus the data it acts on, so set both together: deletePadPending goes with
// deletePadIndex, where -1 is the value for no pad. Set them after any refresh, as a refresh can
// clear them again.
PendingPrompts& MasterControlComponent::editPendingPrompts() noexcept { return parts->prompts; }

//==============================================================================
// Keys.

void MasterControlComponent::handleNavKey (int key) { parts->keys.handleNavKey (key); }
void MasterControlComponent::handleNumpadDigit (int digit) { parts->keys.handleNumpadDigit (digit); }
void MasterControlComponent::handleNumpadRelease (int digit) { parts->keys.handleNumpadRelease (digit); }
int MasterControlComponent::heldPadModifier() const { return parts->keys.heldPadModifier(); }
bool MasterControlComponent::applyHeldDigitToPad (int pad) { return parts->keys.applyHeldDigitToPad (pad); }
// The held digit is read from the home screen part, although the digit's press and release go to
// the keys part.
int MasterControlComponent::getHeldDigit() const noexcept { return parts->home.getHeldDigit(); }
bool MasterControlComponent::toggleSongStepEdit() { return parts->songEdit.toggleSongStepEdit(); }
// The handler is taken by value and moved on, so the caller's copy is untouched unless it was
// moved in.
void MasterControlComponent::setNameDialogKeyHandler (std::function<void (int key)> handler) { parts->keys.setNameDialogKeyHandler (std::move (handler)); }
bool MasterControlComponent::hasNameDialogKeyHandler() const noexcept { return parts->keys.hasNameDialogKeyHandler(); }
// While an entry is active, the page order still reports home, isLcdIdle is false, and
// hasActiveLcdPrompt is true unless a page or mode that ranks before it answers first.
void MasterControlComponent::beginTempoEntry() { parts->tempo.beginTempoEntry(); }
void MasterControlComponent::endTempoEntry() { parts->tempo.endTempoEntry(); }
void MasterControlComponent::enterTempoDigit (int digit) { parts->tempo.enterTempoDigit (digit); }
void MasterControlComponent::commitTempoDigits() { parts->tempo.commitTempoDigits(); }
void MasterControlComponent::handleTapTempo() { parts->tempo.handleTapTempo(); }
double MasterControlComponent::clampTempo (double bpm) const { return parts->tempo.clampTempo (bpm); }
void MasterControlComponent::setNavKeyRepeat() { parts->tempo.setNavKeyRepeat(); }

//==============================================================================
// The pad menu's functions.

void MasterControlComponent::loadSound (int pad) { parts->padActions.loadSound (pad); }
bool MasterControlComponent::deleteSound (int pad) { return parts->padActions.deleteSound (pad); }
void MasterControlComponent::normalizeSound (int pad) { parts->padActions.normalizeSound (pad); }
void MasterControlComponent::reverseSound (int pad) { parts->padActions.reverseSound (pad); }
void MasterControlComponent::resamplePad (int pad) { parts->padActions.resamplePad (pad); }
void MasterControlComponent::editWaveform (int pad) { parts->padActions.editWaveform (pad); }
void MasterControlComponent::toggleMute (int pad) { parts->padActions.toggleMute (pad); }
void MasterControlComponent::toggleSolo (int pad) { parts->padActions.toggleSolo (pad); }
bool MasterControlComponent::isPadMuted (int pad) { return parts->padActions.isPadMuted (pad); }
bool MasterControlComponent::isPadSoloed (int pad) { return parts->padActions.isPadSoloed (pad); }
void MasterControlComponent::renamePad (int pad) { parts->padActions.renamePad (pad); }
void MasterControlComponent::assignMidi (int pad) { parts->padActions.assignMidi (pad); }
void MasterControlComponent::editMidiNote (int pad) { parts->padActions.editMidiNote (pad); }
void MasterControlComponent::loadInstrument (int pad) { parts->padActions.loadInstrument (pad); }
void MasterControlComponent::openInstrument (int pad) { parts->padActions.openInstrument (pad); }
void MasterControlComponent::clearInstrument (int pad) { parts->padActions.clearInstrument (pad); }
bool MasterControlComponent::isInstrumentReady (int pad) { return parts->padActions.isInstrumentReady (pad); }
juce::String MasterControlComponent::instrumentStatusText (int pad) { return parts->padActions.instrumentStatusText (pad); }
void MasterControlComponent::launchSampleFromFilePicker (int pad) { parts->padActions.launchSampleFromFilePicker (pad); }
void MasterControlComponent::dispatchSampleFromFileLoad (const juce::File& file, int pad) { parts->padActions.dispatchSampleFromFileLoad (file, pad); }

//==============================================================================
// The Disk pages and the yes/no page.

void MasterControlComponent::showConfirmPage (const juce::String& title, const juce::String& detail, std::function<void()> onYes, std::function<void()> onNo)
{
    // Both callbacks are moved into the confirm page, so they may run after the caller has
    // returned; whatever they capture has to live until then.
    parts->confirm.show (title, detail, std::move (onYes), std::move (onNo));
}

void MasterControlComponent::showDescribedConfirmPage (int item, const juce::String& title, std::function<void()> onYes)
{
    // This variant goes through the disk part, which takes only an action for yes. The plain
    // variant above goes straight to the confirm part and takes one for no as well.
    parts->disk.showDescribedConfirmPage (item, title, std::move (onYes));
}

// The answer goes to the disk part, while isConfirmPageOpen asks the confirm part. A change to how
// a question closes has to keep the two in step.
bool MasterControlComponent::answerConfirmPage (bool yes) { return parts->disk.answerConfirmPage (yes); }
bool MasterControlComponent::isConfirmPageOpen() const noexcept { return parts->confirm.isOpen(); }
void MasterControlComponent::openSaveProjectPage() { parts->disk.openSaveProjectPage(); }
// The page order calls this on every refresh for which the save page applies, so it can run many
// times for one openSaveProjectPage. Work meant to happen once per visit belongs in the open call.
// The load and undo history pages are redrawn in the same way.
void MasterControlComponent::showSaveProjectPage() { parts->disk.showSaveProjectPage(); }
void MasterControlComponent::closeSaveProjectPage() { parts->disk.closeSaveProjectPage(); }
void MasterControlComponent::openLoadProjectPage() { parts->disk.openLoadProjectPage(); }
void MasterControlComponent::showLoadProjectPage() { parts->disk.showLoadProjectPage(); }
void MasterControlComponent::closeLoadProjectPage() { parts->disk.closeLoadProjectPage(); }
void MasterControlComponent::loadProjectFile (const juce::File& file) { parts->disk.loadProjectFile (file); }
void MasterControlComponent::confirmThenLoad (const juce::File& file) { parts->disk.confirmThenLoad (file); }
void MasterControlComponent::startLoad (const juce::File& file) { parts->disk.startLoad (file); }
void MasterControlComponent::startSp12Import (const juce::File& file) { parts->disk.startSp12Import (file); }
bool MasterControlComponent::isLoading() const noexcept { return parts->disk.isLoading(); }
// Also the redraw for diskJob, which applies while diskJobPageActive is set and no page with
// higher precedence does. It outranks an open menu, so the menu stays covered until that flag is
// cleared.
void MasterControlComponent::showDiskJobPage() { parts->disk.showDiskJobPage(); }
void MasterControlComponent::closeDiskJobPage() { parts->disk.closeDiskJobPage(); }
void MasterControlComponent::openUndoHistoryPage() { parts->disk.openUndoHistoryPage(); }
void MasterControlComponent::showUndoHistoryPage() { parts->disk.showUndoHistoryPage(); }
void MasterControlComponent::closeUndoHistoryPage() { parts->disk.closeUndoHistoryPage(); }
void MasterControlComponent::reloadHistoryRows() { parts->disk.reloadHistoryRows(); }

void MasterControlComponent::onProjectLoaded (bool ok, const juce::String& nameOrMessage, int fixedCount, const juce::String& detail, const juce::String& secondDetail)
{
    // The texts are passed on by reference, not copied here, so they only need to live for the
    // length of the call as far as this method goes.
    parts->disk.onProjectLoaded (ok, nameOrMessage, fixedCount, detail, secondDetail);
}

void MasterControlComponent::onProjectSaveStarted() { parts->disk.onProjectSaveStarted(); }
void MasterControlComponent::onProjectSaveFinished (bool ok, const juce::String& pathOrMessage) { parts->disk.onProjectSaveFinished (ok, pathOrMessage); }
void MasterControlComponent::onExportStarted (const juce::String& title, const juce::String& detail) { parts->disk.onExportStarted (title, detail); }

void MasterControlComponent::onExportFinished (bool ok, bool cancelled, const juce::String& name, const juce::String& detail, const juce::String& message)
{
    parts->disk.onExportFinished (ok, cancelled, name, detail, message);
}

void MasterControlComponent::endProgressDisplay() { parts->disk.endProgressDisplay(); }
// Static, so it needs no parts and can be called without a component. The same holds for
// formatHistoryRow, quantizeLabel, effectNameForType and faderBarCells.
juce::String MasterControlComponent::shortProjectName (const juce::String& name, bool dirty) { return MasterControlDiskPages::shortProjectName (name, dirty); }
juce::String MasterControlComponent::formatHistoryRow (int position, const UndoHistoryRow& row) { return MasterControlDiskPages::formatHistoryRow (position, row); }

//==============================================================================
// The segment pages.

void MasterControlComponent::openCopySegmentPage() { parts->segments.openCopySegmentPage(); }
void MasterControlComponent::closeCopySegmentPage() { parts->segments.closeCopySegmentPage(); }
void MasterControlComponent::showCopySegmentPage() { parts->segments.showCopySegmentPage(); }
// The result is the segments part's own and has to reach the caller unchanged, as do those of the
// other key and digit handlers of these pages.
bool MasterControlComponent::handleCopyMenuNumpad (int digit) { return parts->segments.handleCopyMenuNumpad (digit); }
bool MasterControlComponent::handleCopyPageNavKey (int key) { return parts->segments.handleCopyPageNavKey (key); }
// Any stage but 0 counts as open, so stage 1 and stage 2 both give true. Open does not mean
// visible: with eraseStage set as well, the page order shows the Erase page.
bool MasterControlComponent::isCopyPageOpen() const noexcept { return parts->pages.copyStage != 0; }
void MasterControlComponent::openErasePage() { parts->segments.openErasePage(); }
void MasterControlComponent::closeErasePage() { parts->segments.closeErasePage(); }
void MasterControlComponent::showErasePage() { parts->segments.showErasePage(); }
void MasterControlComponent::selectErasePad (int pad) { parts->segments.selectErasePad (pad); }
bool MasterControlComponent::handleEraseDigit (int digit) { return parts->segments.handleEraseDigit (digit); }
bool MasterControlComponent::handleEraseNavKey (int key) { return parts->segments.handleEraseNavKey (key); }
// Erase ranks above Copy but below the output gain, the live erase help, song step editing and
// Select Mix, so this can be true while one of those is on the LCD.
bool MasterControlComponent::isErasePageOpen() const noexcept { return parts->pages.eraseStage != 0; }
void MasterControlComponent::setLiveEraseHelpVisible (bool visible) { parts->segments.setLiveEraseHelpVisible (visible); }
void MasterControlComponent::showLiveEraseHelp() { parts->segments.showLiveEraseHelp(); }
// Answered by the segments part and not from the liveEraseHelpVisible flag here, so do not take
// the two for the same state.
bool MasterControlComponent::isLiveEraseHelpShown() const noexcept { return parts->segments.isLiveEraseHelpShown(); }
void MasterControlComponent::clearLiveEraseHelpShown() noexcept { parts->segments.clearLiveEraseHelpShown(); }

//==============================================================================
// The sequence setting pages.

void MasterControlComponent::cycleQuantizeValue (int delta) { parts->sequence.cycleQuantizeValue (delta); }
void MasterControlComponent::cycleSegmentLengthValue (int delta) { parts->sequence.cycleSegmentLengthValue (delta); }
void MasterControlComponent::cycleTimeSignatureValue (int delta) { parts->sequence.cycleTimeSignatureValue (delta); }
void MasterControlComponent::cycleSwingValue (int delta) { parts->sequence.cycleSwingValue (delta); }
// For the page order, swing is the one setting mode that can wait for digits, and it does so only
// when the sp1200 mode setting reads 0.
void MasterControlComponent::enterSwingDigit (int digit) { parts->sequence.enterSwingDigit (digit); }
void MasterControlComponent::completeSwingInput() { parts->sequence.completeSwingInput(); }
void MasterControlComponent::stepCountIn (int delta) { parts->sequence.stepCountIn (delta); }
void MasterControlComponent::refreshIfSwingPageShown() { parts->sequence.refreshIfSwingPageShown(); }
void MasterControlComponent::notifyTimeSignatureChanged() { parts->sequence.notifyTimeSignatureChanged(); }
// This and the four page calls below bypass the page order. A refresh reaches whichever setting
// page applies through a single call, drawSettingPage, so a page drawn here for a mode that is not
// set is replaced at the next refresh.
void MasterControlComponent::showQuantizePage() { parts->sequence.showQuantizePage(); }
void MasterControlComponent::showSegmentLengthPage() { parts->sequence.showSegmentLengthPage(); }
void MasterControlComponent::showTimeSignaturePage() { parts->sequence.showTimeSignaturePage(); }
void MasterControlComponent::showSwingPage() { parts->sequence.showSwingPage(); }
void MasterControlComponent::showCountInPage() { parts->sequence.showCountInPage(); }
void MasterControlComponent::syncMetronomeKnob() { parts->sequence.syncMetronomeKnob(); }
juce::String MasterControlComponent::quantizeLabel (int value) { return MasterControlSequencePages::quantizeLabel (value); }

//==============================================================================
// The MIDI and machine mode pages.

void MasterControlComponent::openMidiMappingPage (int verb) { parts->midi.openMidiMappingPage (verb); }
// Also called by the page order whenever the mapping page applies. An open confirm page ranks
// above it, so a question asked from this page covers it and uncovers it again when closed.
void MasterControlComponent::showMidiMappingPage() { parts->midi.showMidiMappingPage(); }
void MasterControlComponent::closeMidiMappingPage() { parts->midi.closeMidiMappingPage(); }
void MasterControlComponent::runMidiMappingVerb (int verb, const juce::String& device) { parts->midi.runMidiMappingVerb (verb, device); }
void MasterControlComponent::showLoadSourceChoice (const juce::String& device) { parts->midi.showLoadSourceChoice (device); }
// The page order calls this while midiSyncPageActive is set. That flag keeps isLcdIdle false, and
// it makes hasActiveLcdPrompt answer no unless song step editing or the confirm page comes first.
void MasterControlComponent::showMidiSyncPage() { parts->midi.showMidiSyncPage(); }
void MasterControlComponent::changeMidiSyncValue() { parts->midi.changeMidiSyncValue(); }
void MasterControlComponent::closeMidiSyncPage() { parts->midi.closeMidiSyncPage(); }
bool MasterControlComponent::isExternalMidiSync() const { return parts->midi.isExternalMidiSync(); }

// Drawn by the page order while sp1200ModePageActive is set; as the last of the flagged pages, it
// gives way to the other six.
void MasterControlComponent::showSp1200ModePage() { parts->modes.showSp1200ModePage(); }
void MasterControlComponent::stepSp1200Mode (int direction) { parts->modes.stepSp1200Mode (direction); }
void MasterControlComponent::closeSp1200ModePage() { parts->modes.closeSp1200ModePage(); }
// The multi-mode prompt outlives a refresh, unlike the delete or normalize questions: refresh runs
// cancelPendingPrompts, which leaves its fields alone. It has to be ended on purpose, by an answer
// or a cancel.
void MasterControlComponent::beginMultiModePrompt (int item) { parts->modes.beginMultiModePrompt (item); }
// While the prompt is pending, the page order draws this in place of the menu's title or preview.
// With the menu closed a refresh draws some other page, and the prompt stays pending behind it.
void MasterControlComponent::showMultiModePage() { parts->modes.showMultiModePage(); }
bool MasterControlComponent::answerMultiModePrompt (bool yes) { return parts->modes.answerMultiModePrompt (yes); }
void MasterControlComponent::showMultiModeBlocked (int bank) { parts->modes.showMultiModeBlocked (bank); }
void MasterControlComponent::cancelMultiModePrompt() { parts->modes.cancelMultiModePrompt(); }
bool MasterControlComponent::hasRestorableEdits() const { return parts->modes.hasRestorableEdits(); }
int MasterControlComponent::activeMultiBank() const { return parts->modes.activeMultiBank(); }

//==============================================================================
// The mix, sound set-up and effect pages.

void MasterControlComponent::defineMixFromDesk() { parts->mix.defineMixFromDesk(); }
void MasterControlComponent::openSelectMixPage() { parts->mix.openSelectMixPage(); }
void MasterControlComponent::closeSelectMixPage() { parts->mix.closeSelectMixPage(); }
void MasterControlComponent::selectMixPageKey (int key) { parts->mix.selectMixPageKey (key); }
void MasterControlComponent::applyHighlightedMix() { parts->mix.applyHighlightedMix(); }
// Select Mix ranks above the confirm page and the performance modes, so a refresh draws it over
// either. It also lets pending yes/no prompts survive that refresh.
void MasterControlComponent::showSelectMixPage() { parts->mix.showSelectMixPage(); }
MasterControlMixInfo MasterControlComponent::mixInfoAt (int position) const { return parts->mix.mixInfoAt (position); }
void MasterControlComponent::setMixVolumeKnob (float gain) { parts->mix.setMixVolumeKnob (gain); }
int MasterControlComponent::mixVolumeKnobPosition() const { return parts->mix.mixVolumeKnobPosition(); }

// The four sound pages are what a refresh draws in the filters, envelope, channelAssign and
// truncate modes. Calling one directly does not set its mode here, so in another mode the next
// refresh replaces it.
void MasterControlComponent::showFilterPage() { parts->sound.showFilterPage(); }
void MasterControlComponent::showEnvelopePage() { parts->sound.showEnvelopePage(); }
void MasterControlComponent::showChannelAssignPage() { parts->sound.showChannelAssignPage(); }
void MasterControlComponent::showTruncatePage() { parts->sound.showTruncatePage(); }
// channelAssign mode makes hasActiveLcdPrompt true unless Select Mix or a flagged page answers
// first, which is how the face learns that digits are wanted.
void MasterControlComponent::enterChannelDigit (int digit) { parts->sound.enterChannelDigit (digit); }

void MasterControlComponent::showMasterFxPage() { parts->effects.showMasterFxPage(); }
void MasterControlComponent::showPadFxPage() { parts->effects.showPadFxPage(); }
// The page order has no value for the slot, picker and remove pages. In masterEffects or
// padEffects mode a refresh calls showMasterFxPage or showPadFxPage, so what appears for an open
// picker is up to those two.
void MasterControlComponent::showFxSlotPage (int target, int index, const juce::String& title, bool multi) { parts->effects.showFxSlotPage (target, index, title, multi); }
void MasterControlComponent::showFxPickerPage (const juce::String& titleLine) { parts->effects.showFxPickerPage (titleLine); }
// The question's flag, fxRemovePending, is not among those cancelAllPrompts resets, so a refresh
// leaves it set. Use cancelFxRemove to drop it.
void MasterControlComponent::showFxRemovePage (int target, int index, const juce::String& titleLine) { parts->effects.showFxRemovePage (target, index, titleLine); }
void MasterControlComponent::addPickedEffect() { parts->effects.addPickedEffect(); }
void MasterControlComponent::removeSlotEffect() { parts->effects.removeSlotEffect(); }
// Clearing prompts does not close the picker, since fxPickerOpen is a page flag that neither
// cancel method touches. While it is set, isHomeScreenShown stays false.
void MasterControlComponent::closeFxPicker() { parts->effects.closeFxPicker(); }
void MasterControlComponent::cancelFxRemove() { parts->effects.cancelFxRemove(); }
juce::String MasterControlComponent::fxParamText (int parameter) const { return parts->effects.fxParamText (parameter); }
juce::String MasterControlComponent::effectNameForType (int type, const juce::String& key) { return MasterControlEffectPages::effectNameForType (type, key); }

//==============================================================================
// The sampling, preview and song step pages.

void MasterControlComponent::enterSampling (int kind, bool reset, int fromFile) { parts->sampling.enterSampling (kind, reset, fromFile); }
// Drawn on a refresh in sampling mode. That mode keeps isLcdIdle false, so the idle state cannot
// return until the mode changes.
void MasterControlComponent::showSamplingPage() { parts->sampling.showSamplingPage(); }
void MasterControlComponent::handleSamplingKey (int key) { parts->sampling.handleSamplingKey (key); }
void MasterControlComponent::startSamplingVuTimer() { parts->sampling.startSamplingVuTimer(); }
void MasterControlComponent::stopSamplingVuTimer() { parts->sampling.stopSamplingVuTimer(); }
void MasterControlComponent::launchFileSamplingPicker() { parts->sampling.launchFileSamplingPicker(); }
void MasterControlComponent::dispatchFileSamplingDecode (const juce::String& path, double factor) { parts->sampling.dispatchFileSamplingDecode (path, factor); }
void MasterControlComponent::showSampleIsGood() { parts->sampling.showSampleIsGood(); }

// Which of the two menu pages a refresh draws depends on the highlight: active gives the item
// preview for the highlighted index, otherwise the title page. A pending multi-mode prompt
// replaces both.
void MasterControlComponent::showMenuTitlePage (MenuNavigationManager::MenuId id) { parts->preview.showMenuTitlePage (id); }
void MasterControlComponent::showMenuItemPreview (MenuNavigationManager::MenuId id, int index) { parts->preview.showMenuItemPreview (id, index); }
// The page order passes the current performance mode here, and only for tune to pan with no menu
// open.
void MasterControlComponent::showFaderModePage (int mode) { parts->preview.showFaderModePage (mode); }
// Returns one character for each line of the LCD, by value, so the caller owns the result.
std::array<juce::juce_wchar, LCDDisplayComponent::lineCount> MasterControlComponent::faderBarCells (int value) { return MasterControlPreviewPages::faderBarCells (value); }
// Song step editing outranks nearly everything: only the output gain and the live erase help come
// before it. It is drawn even when there is no menu manager.
void MasterControlComponent::showSongStepPage() { parts->songEdit.showSongStepPage(); }
void MasterControlComponent::songEditChanged() { parts->songEdit.songEditChanged(); }
} // namespace tulo
