/*
 * Starts and stops the preview of a sample and follows the engine by polling, since playback
 * begins some time after the request. startPreviewForRow notes the sample and the engine's start
 * count and starts the timer. previewPollTick compares against that count, updates the list and
 * button when the playing state changes, and resets everything once playback ends or never begins.
 */
#include "ui/library/LibraryPreview.h"

#include "engine/interfaces/IPreviewPlayback.h"
#include "ui/library/LibraryBrowserViewModel.h"
#include "ui/library/LibraryServices.h"

namespace tulo
{
LibraryPreview::LibraryPreview (IPreviewPlayback* voice, const LibraryServices& libraryServices, library::LibraryBrowserViewModel& model, juce::ListBox& rows,
                                juce::Component& panel)
    : preview (voice), services (libraryServices), viewModel (model), list (rows)
{
    previewButton.setIconStyle (1);
    previewButton.setComponentID ("library.preview");
    previewButton.setOnClick ([this]
                              { togglePreview(); });
    panel.addAndMakeVisible (previewButton);
}

LibraryPreview::~LibraryPreview()
{
    stopTimer();
    if (preview != nullptr)
        preview->stopPreview();
}

void LibraryPreview::startPreviewForRow (int row)
{
    if (preview == nullptr || ! services.isLibraryReady() || row < 0 || row >= static_cast<int> (viewModel.rows.size()))
        return;
    const auto& r = viewModel.rowAt (row);
    if (r.kind != library::LibraryBrowserViewModel::sample || r.record.path.isEmpty())
        return;
    preview->previewFile (juce::File (r.record.path));
    previewedSampleId = r.record.id;
    previewStarted = false;
    // Remembered so that a preview still sounding from an earlier request is not taken for this
    // one.
    previewStartCountAtRequest = preview->previewStartCount();
    previewPlaying = false;
    previewPollCount = 0;
    startTimer (40);
    updatePreviewButton();
    list.repaint();
}

void LibraryPreview::previewPollTick()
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
        list.repaint();
        updatePreviewButton();
    }
    ++previewPollCount;
    // Polling goes on while the sample plays or has yet to start, up to 250 polls of 40 ms. After
    // a start, the first poll that finds it silent resets the state.
    if (playing || (! previewStarted && previewPollCount < 250))
        return;
    resetPreviewState();
}

void LibraryPreview::stopPreview()
{
    if (preview != nullptr)
        preview->stopPreview();
    resetPreviewState();
}

void LibraryPreview::resetPreviewState()
{
    // Cleared before updatePreviewButton runs, so the button returns to "Preview" even if the
    // engine still reports playing.
    previewedSampleId = -1;
    previewStarted = previewPlaying = false;
    previewPollCount = 0;
    stopTimer();
    list.repaint();
    updatePreviewButton();
}

void LibraryPreview::togglePreview()
{
    if (preview == nullptr)
        return;
    // A request that has not begun to sound is not stopped here; the press falls through and
    // requests the selected row.
    if (previewedSampleId != -1 && preview->isPreviewPlaying())
    {
        stopPreview();
        return;
    }
    if (const auto row = list.getSelectedRow (0); row >= 0)
        startPreviewForRow (row);
}

void LibraryPreview::updatePreviewButton()
{
    const auto active = previewedSampleId != -1 && preview != nullptr && preview->isPreviewPlaying();
    previewButton.setLabel (active ? "Stop" : "Preview");
    previewButton.setIconStyle (active ? 2 : 1);
}
} // namespace tulo
