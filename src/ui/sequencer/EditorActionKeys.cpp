#include "EditorActionKeys.h"

namespace tulo::editorActionKey
{
namespace
{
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
} // namespace

const ActionRow& rowOf (Grid key)
{
    return gridRows[juce::jlimit (0, gridActionCount - 1, static_cast<int> (key))];
}

ControlAddress targetOf (Grid key)
{
    return ControlAddress::makeNamed ("app", rowOf (key).paramKey);
}

std::function<void (float)> triggerAdaptor (std::function<void()> action)
{
    return [run = std::move (action)] (float value)
    {
        if (value > 0.0f && run)
            run();
    };
}
} // namespace tulo::editorActionKey
