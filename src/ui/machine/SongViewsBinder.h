#pragma once

#include "ui/machine/MachineViewTable.h"

#include <functional>

class PluginProcessor;

namespace tulo
{
class SongStepEditor;
class SongTimelineComponent;
class SongTrackerComponent;

namespace help
{
    class HelpModeViewModel;
} // namespace help

/** The song views' hookups to the machine: the timeline and the tracker, each over its own
    model of the one song, hand the user between them and share the machine's song
    playback, so they are bound as a pair, each with its row of the view table. */
class SongViewsBinder
{
public:
    /** What the song views reach of the machine; every reference outlives the views. */
    struct Machine
    {
        PluginProcessor& processor;
        help::HelpModeViewModel& helpMode;
        std::function<void()> togglePlay;
        std::function<void (int step)> playFromStep;
        /** A song view closed: the playback it started stops and the mode comes back. */
        std::function<void()> stopPlayback;
        std::function<void (bool toTracker)> switchView;
    };

    /** Points a song view's model at the project's song, sequence, mixes and history. */
    static void bindModel (SongStepEditor& model, PluginProcessor& processor);
    static void bindTimeline (SongTimelineComponent& timeline, const Machine& machine);
    static void bindTracker (SongTrackerComponent& tracker, const Machine& machine);

    /** `opening` runs before the view opens: it records the mode that closing it restores. */
    static ViewRow timelineRow (SongTimelineComponent& timeline, ViewRow::FitToView fit, std::function<void()> opening, ViewRow::MenuEntry menu);
    static ViewRow trackerRow (SongTrackerComponent& tracker, ViewRow::FitToView fit, std::function<void()> opening, ViewRow::MenuEntry menu);
};
} // namespace tulo
