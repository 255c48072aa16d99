#include "ui/machine/MachineView.h"

#include "engine/AudioEngine.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "processor/PluginProcessor.h"
#include "state/SongModel.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/sequencer/SongTimelineComponent.h"
#include "ui/sequencer/SongTimelineViewModel.h"
#include "ui/sequencer/SongTrackerComponent.h"
#include "ui/sequencer/SongTrackerViewModel.h"

// Each carries the other's step over, so the switch keeps the user's place in the song.
void MachineView::openSongTimeline()
{
    const auto fromTracker = songTracker != nullptr && songTracker->isVisible() ? songTrackerModel->getCursorStepId() : 0;
    openView (ViewId::songTimeline);
    if (fromTracker != 0 && songTimeline->isVisible())
        songTimelineModel->selectStep (fromTracker);
}

void MachineView::openSongTracker()
{
    const auto fromTimeline = songTimeline != nullptr && songTimeline->isVisible() ? songTimelineModel->getSelectedStepId() : 0;
    openView (ViewId::songTracker);
    if (fromTimeline != 0 && songTracker->isVisible())
        songTrackerModel->setCursor (fromTimeline, songTrackerModel->getCursorColumn());
}

void MachineView::togglePlay()
{
    auto& transport = processor.getAudioEngine().getInternalTransport();
    if (transport.playing.load())
    {
        songViewStartedPlayback = false;
        transport.playing.store (false);
        return;
    }
    songViewStartedPlayback = true;
    if (! processor.isSongMode())
        processor.setSongMode (true);
    processor.recompilePlayback();
    transport.positionQuarterNotes.store (0.0);
    transport.playing.store (true);
}

void MachineView::playFromStep (int step)
{
    auto& engine = processor.getAudioEngine();
    songViewStartedPlayback = true;
    if (! processor.isSongMode())
        processor.setSongMode (true);
    processor.recompilePlayback();

    const auto tick = engine.getScheduler().stepStartTick (step);
    engine.getScheduler().requestSongSeek (tick > 0 ? tick : 0);

    auto& transport = engine.getInternalTransport();
    if (! transport.playing.load())
    {
        transport.positionQuarterNotes.store (0.0);
        transport.playing.store (true);
    }
}

void MachineView::stopSongViewPlayback()
{
    if (songViewSwitching)
        return;
    auto& transport = processor.getAudioEngine().getInternalTransport();
    if (songViewStartedPlayback && transport.playing.load())
        transport.playing.store (false);
    songViewStartedPlayback = false;
    if (processor.isSongMode() != songModeBeforeSongView)
    {
        processor.setSongMode (songModeBeforeSongView);
        processor.recompilePlayback();
    }
}

void MachineView::switchSongView (bool toTracker)
{
    const auto modeBefore = songModeBeforeSongView;
    const auto started = songViewStartedPlayback;
    const auto switching = songViewSwitching;
    songViewSwitching = true;

    // Put back also when opening throws, so a later close still restores the mode.
    const auto restore = [&]
    {
        songModeBeforeSongView = modeBefore;
        songViewStartedPlayback = started;
        songViewSwitching = switching;
    };
    try
    {
        if (toTracker)
            openSongTracker();
        else
            openSongTimeline();
    }
    catch (...)
    {
        restore();
        throw;
    }
    restore();
}
