/*
 * Plays library samples in two ways, as a preview of a list row and as an audition on the selected
 * pad, and copies content hashes from the library store to pads that took a library sample. A
 * preview request starts a 40 ms poll, which watches the player, redraws on a change and clears
 * the shared preview fields once the sound is over. An audition is started with a callback and
 * ends when the bank, the pad or the loaded banks change. Hashes that analysis has not delivered
 * yet wait in pendingPadHashes for the next reconcile.
 */
#include "ui/library/LibraryBrowserComponent.h"

#include "edit/PadLookup.h"
#include "engine/interfaces/IPadAuditionOverlay.h"
#include "engine/interfaces/IPreviewPlayback.h"
#include "processor/PluginProcessor.h"
#include "state/BankMultiMode.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"

namespace tulo
{
bool LibraryBrowserComponent::isLibraryReady() const
{
    // A store that exists but is not open counts as not ready, and so does an open store with no
    // import service.
    const auto* store = processor.getLibraryStore();
    return processor.getLibraryImportService() != nullptr && store != nullptr && store->isOpen();
}

void LibraryBrowserComponent::startPreviewForRow (int row)
{
    // All checks come before any state changes, so a bad row, a header row or a sample without a
    // path leaves a running preview as it is.
    if (preview == nullptr || ! isLibraryReady() || row < 0 || row >= getNumRows())
        return;
    const auto& r = viewModel.rowAt (row);
    if (r.kind != ViewModel::sample || r.record.path.isEmpty())
        return;
    preview->previewFile (juce::File (r.record.path));
    previewedSampleId = r.record.id;
    previewStarted = false;
    // The poll takes the sound for this request's only after the counter has moved off this value,
    // so an earlier preview that is still sounding is not mistaken for the new one.
    previewStartCountAtRequest = preview->previewStartCount();
    previewPlaying = false;
    previewPollCount = 0;
    previewPollTimer.startTimer (40);
    updatePreviewButton();
    list->repaint();
}

void LibraryBrowserComponent::previewPollTick()
{
    auto playing = false;
    if (preview != nullptr && preview->previewStartCount() != previewStartCountAtRequest && preview->isPreviewPlaying())
    {
        previewStarted = true;
        playing = true;
    }
    if (playing != previewPlaying)
    {
        previewPlaying = playing;
        list->repaint();
        updatePreviewButton();
    }
    ++previewPollCount;
    // Polling goes on while the sound plays or is still awaited. Tick 250 at 40 ms, about 10
    // seconds, gives up on a file that never started; after a start, the first silent tick ends
    // the preview.
    if (playing || (! previewStarted && previewPollCount < 250))
        return;
    previewedSampleId = -1;
    previewStarted = previewPlaying = false;
    previewPollCount = 0;
    previewPollTimer.stopTimer();
    list->repaint();
    updatePreviewButton();
}

void LibraryBrowserComponent::stopPreview()
{
    if (preview != nullptr)
        preview->stopPreview();
    previewedSampleId = -1;
    previewStarted = previewPlaying = false;
    previewPollCount = 0;
    previewPollTimer.stopTimer();
    list->repaint();
    updatePreviewButton();
}

void LibraryBrowserComponent::togglePreview()
{
    if (preview == nullptr)
        return;
    // Stops only what is sounding, whichever row is selected. A request still waiting for its
    // first sound does not count, so a second call then starts the selected row again.
    if (previewedSampleId != -1 && preview->isPreviewPlaying())
    {
        stopPreview();
        return;
    }
    if (const auto row = list->getSelectedRow (0); row >= 0)
        startPreviewForRow (row);
}

void LibraryBrowserComponent::updatePreviewButton()
{
    // Stopping sets previewedSampleId to -1 before calling this, so the label goes back to Preview
    // even if the player still reports sound.
    const auto active = previewedSampleId != -1 && preview != nullptr && preview->isPreviewPlaying();
    previewButton->setLabel (active ? "Stop" : "Preview");
    previewButton->setIconStyle (active ? 2 : 1);
}

//==============================================================================
bool LibraryBrowserComponent::selectedPadBankInMultiMode() const
{
    const auto pad = processor.getPadManager().getSelectedPad();
    if (pad < 0 || pad > 31)
        return false;
    // Banks hold eight pads, so pad 13 asks bank 13 / 8 = 1. Active mode 0 counts as not multi.
    const auto* mode = processor.getPadManager().getBankMultiMode (pad / 8);
    return mode != nullptr && mode->getActiveMode() != 0;
}

bool LibraryBrowserComponent::selectedPadHasInstrument() const
{
    const auto pad = processor.getPadManager().getSelectedPad();
    return pad >= 0 && pad <= 31 && padHasInstrument (processor.getPadManager(), pad);
}

void LibraryBrowserComponent::toggleAuditionForRow (int64_t sampleId, const juce::String& path, const juce::String& name)
{
    if (audition == nullptr || path.isEmpty() || selectedPadBankInMultiMode() || selectedPadHasInstrument())
        return;
    const auto pad = processor.getPadManager().getSelectedPad();
    if (pad < 0 || pad > 31)
        return;
    // Set before the request, because the banner reads it as soon as the audition is on; a failed
    // request clears it again in the callback.
    auditionName = name;
    // The callback may run after the panel is gone; the SafePointer then reads as null and nothing
    // is touched.
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    audition->auditionSampleOnPad (pad, juce::File (path), sampleId, [self] (bool ok)
                                   {
                                       if (self == nullptr)
                                           return;
                                       if (! ok)
                                           self->auditionName = {};
                                       self->refreshAuditionBanner(); });
    refreshAuditionBanner();
}

bool LibraryBrowserComponent::isAuditionActive() const
{
    return audition != nullptr && audition->auditionPad() >= 0;
}

bool LibraryBrowserComponent::isAuditioningSample (int64_t id) const
{
    // The tag is the sample id that was handed to auditionSampleOnPad.
    return audition != nullptr && audition->isAuditioning() && audition->auditionTag() == id;
}

void LibraryBrowserComponent::refreshAuditionBanner()
{
    if (audition != nullptr && audition->isAuditioning() && auditionBanner != nullptr)
    {
        const auto p = audition->auditionPad();
        // Pad 13 reads "B6": 13 / 8 = 1 gives B, and 13 % 8 + 1 gives 6.
        const auto padText = p < 0 || p > 31 ? juce::String ("?") : juce::String::charToString (static_cast<juce::juce_wchar> ('A' + p / 8)) + juce::String (p % 8 + 1);
        auditionBanner->setText ("Auditioning " + padText + " - " + auditionName, juce::dontSendNotification);
    }
    // Runs with or without an audition, so stopping one lays the panel out again too.
    resized();
    list->repaint();
}

void LibraryBrowserComponent::stopAudition()
{
    if (audition != nullptr)
        audition->stopAudition();
    auditionName = {};
    refreshAuditionBanner();
}

void LibraryBrowserComponent::bankSwitched (int)
{
    if (isAuditionActive())
        stopAudition();
}

void LibraryBrowserComponent::selectedPadChanged (int pad)
{
    // Selecting the auditioned pad again keeps the audition going.
    if (isAuditionActive() && pad != audition->auditionPad())
        stopAudition();
}

void LibraryBrowserComponent::banksReloaded (int)
{
    if (isAuditionActive())
        stopAudition();
}

//==============================================================================
void LibraryBrowserComponent::onPadSampleAssigned (int pad, int64_t sampleId, juce::String padSampleId)
{
    if (pad < 0 || sampleId < 0)
        return;
    // One entry per pad: a newer assignment replaces the one still waiting.
    pendingPadHashes.erase (std::remove_if (pendingPadHashes.begin(), pendingPadHashes.end(), [pad] (const PendingPadHash& entry)
                                            { return entry.pad == pad; }),
                            pendingPadHashes.end());
    pendingPadHashes.push_back ({ pad, sampleId, std::move (padSampleId) });
    reconcilePadContentHashes();
}

void LibraryBrowserComponent::reconcilePadContentHashes()
{
    auto* store = processor.getLibraryStore();
    // Without a store the entries stay queued for a later call.
    if (pendingPadHashes.empty() || store == nullptr)
        return;
    std::vector<PendingPadHash> kept;
    for (const auto& entry : pendingPadHashes)
    {
        if (entry.pad >= 32)
            continue;
        auto* parameters = processor.getPadManager().getPadParametersByIndex (entry.pad);
        const auto record = store->getRecord (entry.sampleId);
        // The entry is dropped when the pad has since taken another sample, so a late hash cannot
        // land on the wrong content.
        if (parameters == nullptr || ! record.has_value() || parameters->getSampleId() != entry.padSampleId)
            continue;
        // A known hash goes to the pad and ends the wait. Without one, only a record still
        // "pending" is kept; any other status drops the entry.
        if (record->hash.has_value())
            parameters->setPadContentHash (record->hash);
        else if (record->analysisStatus == "pending")
            kept.push_back (entry);
    }
    pendingPadHashes = std::move (kept);
}
} // namespace tulo
