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

void MachineView::makeSongViews()
{
    auto& engine = processor.getAudioEngine();
    const auto wire = [this, &engine] (tulo::SongStepEditor& model)
    {
        model.setModels (&processor.getSongModel(), &processor.getSequencerModel(), &processor.getMixesModel());
        model.setEditHistory (&processor.getEditHistory());
        model.setProjectBpmProvider ([this]
                                     { return processor.getProjectBpm(); });
        // The host owns the tempo in the plug-in.
        model.setTempoEditable (processor.isStandaloneWrapper());
        model.setSp1200ModeProvider ([&engine]
                                     { return engine.getSp1200Mode(); });
    };
    songTimelineModel = std::make_unique<tulo::SongTimelineViewModel>();
    wire (*songTimelineModel);
    songTrackerModel = std::make_unique<tulo::SongTrackerViewModel>();
    wire (*songTrackerModel);

    songTimeline = std::make_unique<tulo::SongTimelineComponent>();
    auto& timeline = *songTimeline;
    timeline.setViewModel (songTimelineModel.get());
    timeline.songTickProvider = [&engine]
    { return engine.getScheduler().getSongTickPosition(); };
    timeline.isPlayingProvider = [&engine]
    { return engine.getInternalTransport().playing.load(); };
    timeline.onTogglePlay = [this]
    { togglePlay(); };
    timeline.onPlayFromStep = [this] (int step)
    { playFromStep (step); };
    timeline.onClose = [this]
    { stopSongViewPlayback(); };
    timeline.onShowTracker = [this]
    { switchSongView (true); };
    timeline.setMidiAssignController (&processor.getMidiAssign());
    timeline.setControlRegistry (&processor.getControlRegistry());
    timeline.getHelpButton().setHelpModeViewModel (&helpMode);

    songTracker = std::make_unique<tulo::SongTrackerComponent>();
    auto& tracker = *songTracker;
    tracker.setViewModel (songTrackerModel.get());
    tracker.playingStepProvider = [&engine]
    { return engine.getScheduler().getCurrentSongStep(); };
    tracker.isPlayingProvider = [&engine]
    { return engine.getInternalTransport().playing.load(); };
    tracker.onTogglePlay = [this]
    { togglePlay(); };
    tracker.onClose = [this]
    { stopSongViewPlayback(); };
    tracker.onShowTimeline = [this]
    { switchSongView (false); };
    tracker.setMidiAssignController (&processor.getMidiAssign());
    tracker.setControlRegistry (&processor.getControlRegistry());
    tracker.getHelpButton().setHelpModeViewModel (&helpMode);
}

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
