#pragma once

#include "ui/library/LibraryFlatButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo::library
{
class LibraryBrowserViewModel;
}

namespace tulo
{
class IPreviewPlayback;
class LibraryServices;

/** Plays a library sample once through the engine's preview voice (the Preview button, Space,
    or a selection while "autoPreviewOnSelect" is on) and shows it playing: the list's dot and
    the button, which the engine's start count and flag, polled every 40 ms, keep in step.
    Message thread. */
class LibraryPreview : private juce::Timer
{
public:
    /** `list` is the panel's list: Preview plays its first selected row, and it repaints as a
        preview starts and ends. The Preview button goes into `panel`. */
    LibraryPreview (IPreviewPlayback* preview, const LibraryServices& services, library::LibraryBrowserViewModel& viewModel, juce::ListBox& list,
                    juce::Component& panel);
    ~LibraryPreview() override;

    void togglePreview();
    void startPreviewForRow (int row);
    void stopPreview();
    /** A request that never starts idles after 250 polls (10 s). */
    void previewPollTick();
    void updatePreviewButton();

    int64_t getPreviewedSampleId() const noexcept { return previewedSampleId; }
    /** The playing state the list and the button show. */
    bool isPreviewShownPlaying() const noexcept { return previewPlaying; }
    LibraryFlatButton& getPreviewButton() noexcept { return previewButton; }

private:
    void timerCallback() override { previewPollTick(); }
    void resetPreviewState();

    IPreviewPlayback* preview = nullptr;
    const LibraryServices& services;
    library::LibraryBrowserViewModel& viewModel;
    juce::ListBox& list;
    LibraryFlatButton previewButton { "Preview" };

    int64_t previewedSampleId = -1;
    bool previewStarted = false;
    int previewStartCountAtRequest = 0;
    bool previewPlaying = false;
    int previewPollCount = 0;

    JUCE_DECLARE_NON_COPYABLE (LibraryPreview)
};
} // namespace tulo
