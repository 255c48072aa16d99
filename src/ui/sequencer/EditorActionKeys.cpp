/*
 * Ties the editors' actions to fixed parameter keys and labels, and wraps an action as a control
 * that a controller can trigger. Each enum value is the index into its own table; rowOf reads the
 * row and targetOf builds the control address from its key. triggerDescriptor takes such an
 * address and gets its setter from triggerAdaptor. handleAssignPress stands apart: it offers a
 * mouse press to the hotspots before the editor acts on it.
 */
#include "EditorActionKeys.h"

#include "ui/midi/AssignableHotspots.h"

namespace tulo::editorActionKey
{
namespace
{
    // Rows must stand in the order of Grid, as Grid::zoomIn is 7 and reads the eighth row. A
    // surplus row fails to compile, but a missing one would leave null pointers at the end.
    constexpr ActionRow gridRows[gridActionCount] = {
        { "gridPlayStop", "Play/Stop" },
        { "gridRecord", "Record" },
        { "gridMode", "Drum/Piano" },
        { "gridSegPrev", "Segment Prev" },
        { "gridSegNext", "Segment Next" },
        { "gridLenPrev", "Length Prev" },
        { "gridLenNext", "Length Next" },
        { "gridZoomIn", "Zoom In" },
        { "gridZoomOut", "Zoom Out" },
        { "gridClear", "Clear" },
        { "gridCopy", "Copy" },
        { "gridPaste", "Paste" },
        { "gridUndo", "Undo" },
        { "gridRedo", "Redo" },
        { "gridBpm", "BPM" },
    };

    // Same order rule as the grid's table. The enum says remove where the stored key says Delete,
    // so match rows by position, not by name.
    constexpr ActionRow songTimelineRows[songTimelineActionCount] = {
        { "songTlPlayStop", "Play/Stop" },
        { "songTlUndo", "Undo" },
        { "songTlRedo", "Redo" },
        { "songTlInsert", "Insert" },
        { "songTlDelete", "Delete" },
        { "songTlSegPrev", "Segment Prev" },
        { "songTlSegNext", "Segment Next" },
        { "songTlRepeatPrev", "Repeat Prev" },
        { "songTlRepeatNext", "Repeat Next" },
        { "songTlTempoPrev", "Tempo Prev" },
        { "songTlTempoNext", "Tempo Next" },
        { "songTlSwingPrev", "Swing Prev" },
        { "songTlSwingNext", "Swing Next" },
        { "songTlTransPrev", "Transpose Prev" },
        { "songTlTransNext", "Transpose Next" },
        { "songTlMixPrev", "Mix Prev" },
        { "songTlMixNext", "Mix Next" },
        { "songTlClose", "Close" },
    };

    constexpr ActionRow songTrackerRows[songTrackerActionCount] = {
        { "songTkPlayStop", "Play/Stop" },
        { "songTkSongPrev", "Song Prev" },
        { "songTkSongNext", "Song Next" },
        { "songTkUndo", "Undo" },
        { "songTkRedo", "Redo" },
        { "songTkInsert", "Insert" },
        { "songTkDelete", "Delete" },
        { "songTkNavLeft", "Nav Left" },
        { "songTkNavRight", "Nav Right" },
        { "songTkNavUp", "Nav Up" },
        { "songTkNavDown", "Nav Down" },
        { "songTkEnter", "Enter" },
        { "songTkClose", "Close" },
    };
} // namespace

const ActionRow& rowOf (Grid key)
{
    // A value cast from an integer outside the enum gives the nearest end row instead of a read
    // past the table: 20 gives "gridBpm".
    return gridRows[juce::jlimit (0, gridActionCount - 1, static_cast<int> (key))];
}

const ActionRow& rowOf (SongTimeline key)
{
    return songTimelineRows[juce::jlimit (0, songTimelineActionCount - 1, static_cast<int> (key))];
}

const ActionRow& rowOf (SongTracker key)
{
    return songTrackerRows[juce::jlimit (0, songTrackerActionCount - 1, static_cast<int> (key))];
}

ControlAddress targetOf (Grid key)
{
    // All three editors share the instance "app", so only the key's prefix keeps their equally
    // named actions, such as Play/Stop, apart.
    return ControlAddress::makeNamed ("app", rowOf (key).paramKey);
}

ControlAddress targetOf (SongTimeline key)
{
    return ControlAddress::makeNamed ("app", rowOf (key).paramKey);
}

ControlAddress targetOf (SongTracker key)
{
    return ControlAddress::makeNamed ("app", rowOf (key).paramKey);
}

ControlDescriptor triggerDescriptor (const ControlAddress& target, const char* label, std::function<void()> action)
{
    ControlDescriptor d;
    d.address = target;
    d.name = label;
    d.kind = ControlKind::trigger;
    d.minValue = 0.0f;
    d.maxValue = 1.0f;
    d.defaultValue = 0.0f;
    d.setValue = triggerAdaptor (std::move (action));
    // A trigger holds no state, so it reads as 0 even just after it has run.
    d.getValue = []
    { return 0.0f; };
    return d;
}

std::function<void (float)> triggerAdaptor (std::function<void()> action)
{
    return [run = std::move (action)] (float value)
    {
        // There is no edge detection: 0.3 followed by 0.8 runs the action twice, and a release
        // sent as 0 does nothing. An empty action is ignored.
        if (value > 0.0f && run)
            run();
    };
}
bool handleAssignPress (AssignableHotspots& hotspots, const juce::MouseEvent& event, juce::Component& editor)
{
    const auto point = event.getPosition();
    // The right press is tested before learning, so that it unbinds and never starts a learn. It
    // is used up even where no hotspot lies under the point.
    if (hotspots.isAssignModeOn() && event.mods.isRightButtonDown())
    {
        hotspots.unbindAt (point);
        editor.repaint();
        return true;
    }
    if (hotspots.learnAt (point))
    {
        editor.repaint();
        return true;
    }
    // False leaves the press to the editor's own handling.
    return false;
}
} // namespace tulo::editorActionKey
