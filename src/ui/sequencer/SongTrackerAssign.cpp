/*
 * Lets the tracker's on-screen buttons be triggered through a control registry and picked for MIDI
 * assignment, and tells help mode what lies under a point. One integer key per action ties
 * together its entry in the action table, its button rectangle and its target from
 * editorActionKey. The descriptors are attached while the tracker is visible, by open() or
 * setControlRegistry(), and close() detaches them. Hotspots and help both read the rectangles that
 * resized() computes, so they are only meaningful after a layout.
 */
#include "ui/sequencer/SongTrackerComponent.h"

#include "ui/sequencer/EditorActionKeys.h"

namespace tulo
{
namespace
{
    using Action = editorActionKey::SongTracker;
} // namespace

// Builds a fresh set on each call. The actions capture this, so they must not be used after the
// component is gone; the destructor detaches the registration before anything else.
std::vector<ControlDescriptor> SongTrackerComponent::buildAssignDescriptors()
{
    // Every action but Play/Stop and Close edits through the view-model and needs one.
    const auto withModel = [this] (std::function<void (SongTrackerViewModel&)> edit)
    {
        // viewModel is read when the action fires, not when it is built. A later setViewModel()
        // therefore takes effect without attaching again, and a null model turns the action into a
        // no-op.
        return [this, edit = std::move (edit)]
        {
            if (viewModel != nullptr)
                edit (*viewModel);
        };
    };
    // The position in this table is the action key, so its order must match the SongTracker enum
    // and the controls table in buildAssignHotspots(). The array size is fixed by the count, so a
    // forgotten entry would still compile and leave an empty function at the end.
    const std::function<void()> actions[editorActionKey::songTrackerActionCount] = {
        [this]
        {
            if (onTogglePlay)
                onTogglePlay();
        },
        withModel ([] (auto& m)
                   { m.selectSongByDelta (-1); }),
        withModel ([] (auto& m)
                   { m.selectSongByDelta (1); }),
        withModel ([] (auto& m)
                   { m.undo(); }),
        withModel ([] (auto& m)
                   { m.redo(); }),
        withModel ([] (auto& m)
                   { m.insertStep(); }),
        withModel ([] (auto& m)
                   { m.deleteStep(); }),
        withModel ([] (auto& m)
                   { m.isEditing() ? m.adjustCell (-1) : m.moveColumn (-1); }),
        withModel ([] (auto& m)
                   { m.isEditing() ? m.adjustCell (1) : m.moveColumn (1); }),
        withModel ([] (auto& m)
                   {
                       // Up and Down do nothing during a cell edit, while Left and Right then
                       // change the value, the same split as in mouseDown().
                       if (! m.isEditing())
                           m.moveRow (-1); }),
        withModel ([] (auto& m)
                   {
                       if (! m.isEditing())
                           m.moveRow (1); }),
        withModel ([] (auto& m)
                   { m.commitOrAdvance(); }),
        [this]
        { postClose(); },
    };

    std::vector<ControlDescriptor> descriptors;
    descriptors.reserve (editorActionKey::songTrackerActionCount);
    for (int key = 0; key < editorActionKey::songTrackerActionCount; ++key)
    {
        const auto action = static_cast<Action> (key);
        descriptors.push_back (editorActionKey::triggerDescriptor (editorActionKey::targetOf (action), editorActionKey::rowOf (action).label,
                                                                   actions[key]));
    }
    return descriptors;
}

void SongTrackerComponent::buildAssignHotspots()
{
    // Several callers reach this, and open() does so each time; without the flag every hotspot
    // would be added again.
    if (hotspotsBuilt)
        return;
    hotspotsBuilt = true;
    juce::Rectangle<int> SongTrackerComponent::*const controls[] = {
        &SongTrackerComponent::playButton, &SongTrackerComponent::songPrev, &SongTrackerComponent::songNext,
        &SongTrackerComponent::undoButton, &SongTrackerComponent::redoButton, &SongTrackerComponent::insertButton,
        &SongTrackerComponent::deleteButton, &SongTrackerComponent::leftButton, &SongTrackerComponent::rightButton,
        &SongTrackerComponent::upButton, &SongTrackerComponent::downButton, &SongTrackerComponent::enterButton,
        &SongTrackerComponent::closeButton
    };
    // Here a forgotten rectangle stops the build, unlike in the action table.
    static_assert (std::size (controls) == editorActionKey::songTrackerActionCount);
    for (int key = 0; key < editorActionKey::songTrackerActionCount; ++key)
    {
        const auto member = controls[key];
        // The hotspot keeps a pointer to member and reads the rectangle on demand, so it follows
        // later layouts.
        assignHotspots.addHotspot (editorActionKey::targetOf (static_cast<Action> (key)), [this, member]
                                   { return this->*member; });
    }
}

void SongTrackerComponent::setMidiAssignController (MidiAssignController* controller)
{
    buildAssignHotspots();
    const juce::Component::SafePointer<SongTrackerComponent> safe (this);
    // The callback can outlive the component, so it goes through a SafePointer, which becomes null
    // on deletion.
    assignHotspots.setController (controller, [safe]
                                  {
                                      if (safe != nullptr)
                                          safe->repaint(); });
}

void SongTrackerComponent::setControlRegistry (ControlRegistry* registry)
{
    controlRegistry = registry;
    // While the tracker is hidden only the pointer is kept, and open() does the attaching.
    if (controlRegistry != nullptr && isVisible())
    {
        buildAssignHotspots();
        controlRegistration.attach (controlRegistry, buildAssignDescriptors());
    }
}

bool SongTrackerComponent::handleAssignPress (const juce::MouseEvent& event)
{
    return editorActionKey::handleAssignPress (assignHotspots, event, *this);
}

//==============================================================================
help::HelpTarget SongTrackerComponent::helpTargetAt (juce::Point<int> p)
{
    // The first hit wins. The arrows share one id but have separate entries, so the returned area
    // is the single button under the point; a union of the four would also cover Enter.
    const std::pair<const char*, juce::Rectangle<int>> regions[] = {
        { "view.close", closeButton },
        { "tracker.view-switch", switchLayout.graphic.getUnion (switchLayout.timelineLabel) },
        { "tracker.play", playButton },
        { "tracker.song", songPrev.getUnion (songNext) },
        { "tracker.undo", undoButton },
        { "tracker.redo", redoButton },
        { "tracker.insert", insertButton },
        { "tracker.delete", deleteButton },
        { "tracker.enter", enterButton },
        { "tracker.arrows", leftButton },
        { "tracker.arrows", rightButton },
        { "tracker.arrows", upButton },
        { "tracker.arrows", downButton },
    };
    for (const auto& [id, area] : regions)
        if (area.contains (p))
            return { id, area };

    static const char* const columnIds[numColumns] = { "tracker.col.step", "tracker.col.segment", "tracker.col.repeats", "tracker.col.tempo",
                                                       "tracker.col.swing", "tracker.col.transpose", "tracker.col.mix" };
    const auto column = columnAt (p.x);
    // columnEdges has one more entry than there are columns, so column + 1 is valid for the last
    // column too.
    const auto left = column >= 0 ? columnEdges[static_cast<size_t> (column)] : 0;
    const auto width = column >= 0 ? columnEdges[static_cast<size_t> (column) + 1] - left : 0;
    if (headerStrip.contains (p))
    {
        if (column < 0)
            return {};
        return { columnIds[column], { left, headerStrip.getY(), width, headerStrip.getHeight() } };
    }
    if (viewModel == nullptr || ! rowsArea.contains (p) || column < 0)
        return {};
    const auto row = rowAt (p.y);
    if (row < 0)
        return {};
    // If rows were 20 pixels high, row 3 at scroll offset 50 would start 10 pixels below the top
    // of rowsArea. Rows cut off by scrolling are clipped to rowsArea below.
    const auto top = rowsArea.getY() + row * rowHeight - scrollOffset;
    if (row < viewModel->stepCount())
        return { columnIds[column], juce::Rectangle<int> (left, top, width, rowHeight).getIntersection (rowsArea) };
    // The row after the last step is the add-step row; it answers as one area across all columns.
    const auto all = juce::jmax (0, columnEdges[numColumns] - columnEdges[0]);
    return { "tracker.add-step", juce::Rectangle<int> (columnEdges[0], top, all, rowHeight).getIntersection (rowsArea) };
}
} // namespace tulo
