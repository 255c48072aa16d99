/*
 * Wires the song timeline and the song tracker to the processor and to the playback callbacks
 * shared by both. What the two have in common goes through one template, and each adds its own
 * position source and its switch to the other view. Positions, tempo and transport state are read
 * through providers on each call, so the views follow the engine without being told of changes.
 */
#include "ui/machine/SongViewsBinder.h"

#include "engine/AudioEngine.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "processor/PluginProcessor.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/sequencer/SongStepEditor.h"
#include "ui/sequencer/SongTimelineComponent.h"
#include "ui/sequencer/SongTrackerComponent.h"

namespace tulo
{
namespace
{
    // Builds the table row for either song view; the two rows differ in their id, status number
    // and menu entry.
    template <typename View>
    ViewRow songViewRow (ViewId id, View& view, const ViewRow::FitToView& fit, std::function<void()> opening, int statusNumber, ViewRow::MenuEntry menu)
    {
        auto row = ViewRow::fitted (
            id, view, [fit, opening = std::move (opening)] (juce::Component& shown)
            {
                // The opening callback comes before the fit and the view's own open, so the mode
                // it records is the one from before the view could start playback.
                opening();
                fit (shown); },
            [&view]
            { view.open(); },
            [&view]
            { view.close(); },
            statusNumber, menu);
        row.repaintsOnEdit = true;
        return row;
    }

    /** What both song views take alike: the transport's state, play, close, assign and help. */
    template <typename View>
    void bindCommon (View& view, const SongViewsBinder::Machine& machine)
    {
        // The lambdas and pointers below refer to the processor, its engine and the help model,
        // not to the Machine struct, which need not outlive the binding.
        auto& processor = machine.processor;
        view.isPlayingProvider = [&engine = processor.getAudioEngine()]
        { return engine.getInternalTransport().playing.load(); };
        view.onTogglePlay = machine.togglePlay;
        // This also fires when the view closes in a handover, so the callback itself has to tell a
        // handover from a real close.
        view.onClose = machine.stopPlayback;
        view.setMidiAssignController (&processor.getMidiAssign());
        view.setControlRegistry (&processor.getControlRegistry());
        view.getHelpButton().setHelpModeViewModel (&machine.helpMode);
    }
} // namespace

// The model gets pointers to the processor's own song, sequence and mixes, so both song views edit
// the same data, and their edits share the one history.
void SongViewsBinder::bindModel (SongStepEditor& model, PluginProcessor& processor)
{
    auto& engine = processor.getAudioEngine();
    model.setModels (&processor.getSongModel(), &processor.getSequencerModel(), &processor.getMixesModel());
    model.setEditHistory (&processor.getEditHistory());
    // Tempo and mode are asked for when needed instead of copied, so a later change is seen
    // without binding again.
    model.setProjectBpmProvider ([&processor]
                                 { return processor.getProjectBpm(); });
    // The host owns the tempo in the plug-in.
    model.setTempoEditable (processor.isStandaloneWrapper());
    model.setSp1200ModeProvider ([&engine]
                                 { return engine.getSp1200Mode(); });
}

void SongViewsBinder::bindTimeline (SongTimelineComponent& timeline, const Machine& machine)
{
    bindCommon (timeline, machine);
    // The timeline follows the position in song ticks; the tracker needs just the index of the
    // current step.
    timeline.songTickProvider = [&engine = machine.processor.getAudioEngine()]
    { return engine.getScheduler().getSongTickPosition(); };
    timeline.onPlayFromStep = machine.playFromStep;
    // The callback is captured by value, so it does not depend on the Machine struct; true asks
    // for the tracker.
    timeline.onShowTracker = [switchView = machine.switchView]
    { switchView (true); };
}

void SongViewsBinder::bindTracker (SongTrackerComponent& tracker, const Machine& machine)
{
    bindCommon (tracker, machine);
    tracker.playingStepProvider = [&engine = machine.processor.getAudioEngine()]
    { return engine.getScheduler().getCurrentSongStep(); };
    // False asks for the timeline, the counterpart of the timeline's own switch.
    tracker.onShowTimeline = [switchView = machine.switchView]
    { switchView (false); };
}

ViewRow SongViewsBinder::timelineRow (SongTimelineComponent& timeline, ViewRow::FitToView fit, std::function<void()> opening, ViewRow::MenuEntry menu)
{
    return songViewRow (ViewId::songTimeline, timeline, std::move (fit), std::move (opening), 4, menu);
}

// Takes the same opening callback as the timeline's row, so whichever view opens first records the
// mode.
ViewRow SongViewsBinder::trackerRow (SongTrackerComponent& tracker, ViewRow::FitToView fit, std::function<void()> opening, ViewRow::MenuEntry menu)
{
    return songViewRow (ViewId::songTracker, tracker, std::move (fit), std::move (opening), 5, menu);
}
} // namespace tulo
