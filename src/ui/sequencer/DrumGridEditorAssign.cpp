/*
 * Connects the drum grid editor's toolbar to MIDI assignment and tells the help system what lies
 * under a point. Descriptors call the editor's own methods, while hotspots and help regions both
 * read the rectangles in areas, so they follow the current layout. Help lookup goes from the fixed
 * controls to the rows, and within a row from the smallest target to the largest. In piano mode
 * the same places answer with different help ids.
 */
#include "DrumGridEditorComponent.h"

#include "ui/sequencer/EditorActionKeys.h"

namespace tulo
{
namespace
{
    using Grid = editorActionKey::Grid;

    // The left and top edges count as inside, the right and bottom do not, so a point on the
    // border of two touching controls belongs to one of them. A rectangle at x 10 with width 5
    // holds 10 to 14, and an empty rectangle holds nothing, which is how hidden regions drop out
    // of the help lookup.
    bool holds (juce::Rectangle<int> r, juce::Point<int> p)
    {
        return p.x >= r.getX() && p.x < r.getRight() && p.y >= r.getY() && p.y < r.getBottom();
    }
} // namespace

std::vector<ControlDescriptor> DrumGridEditorComponent::buildAssignDescriptors()
{
    // The callbacks capture this editor directly, so descriptors built here must not be run after
    // it is destroyed.
    const std::pair<Grid, std::function<void()>> actions[] = {
        { Grid::playStop, [this]
          { togglePlayStop(); } },
        { Grid::record, [this]
          { toggleRecording(); } },
        { Grid::mode, [this]
          { toggleMode(); } },
        { Grid::segmentPrev, [this]
          { stepSegment (-1); } },
        { Grid::segmentNext, [this]
          { stepSegment (1); } },
        { Grid::lengthPrev, [this]
          { stepLength (-1); } },
        { Grid::lengthNext, [this]
          { stepLength (1); } },
        { Grid::zoomIn, [this]
          { zoomTime (1); } },
        { Grid::zoomOut, [this]
          { zoomTime (-1); } },
        { Grid::clear, [this]
          { clearSegment(); } },
        { Grid::copy, [this]
          { copySegment(); } },
        { Grid::paste, [this]
          { pasteSegment(); } },
        { Grid::undo, [this]
          { undo(); } },
        { Grid::redo, [this]
          { redo(); } },
    };

    // Descriptors are added in the order of the table above, with the tempo, the one continuous
    // control, last.
    std::vector<ControlDescriptor> descriptors;
    descriptors.reserve (editorActionKey::gridActionCount);
    for (const auto& [key, action] : actions)
    {
        descriptors.push_back (editorActionKey::triggerDescriptor (editorActionKey::targetOf (key), editorActionKey::rowOf (key).label, action));
    }

    ControlDescriptor tempo;
    tempo.address = editorActionKey::targetOf (Grid::bpm);
    tempo.name = editorActionKey::rowOf (Grid::bpm).label;
    tempo.kind = ControlKind::continuous;
    tempo.minValue = 30.0f;
    tempo.maxValue = 400.0f;
    tempo.defaultValue = 120.0f;
    tempo.setValue = [this] (float bpm)
    { setTempoFromUi (bpm); };
    tempo.getValue = [this]
    { return static_cast<float> (currentTempo()); };
    descriptors.push_back (std::move (tempo));
    return descriptors;
}

void DrumGridEditorComponent::buildAssignHotspots()
{
    if (hotspotsBuilt)
        return;
    hotspotsBuilt = true;
    // Indexed by the Grid value, so the order here must match the enum and the table must cover
    // gridActionCount entries. Adding an action means adding its area at the same position.
    juce::Rectangle<int> Areas::*const controls[] = { &Areas::playButton, &Areas::recordButton, &Areas::modeSwitch, &Areas::segmentPrev,
                                                      &Areas::segmentNext, &Areas::lengthPrev, &Areas::lengthNext, &Areas::zoomIn,
                                                      &Areas::zoomOut, &Areas::clear, &Areas::copy, &Areas::paste,
                                                      &Areas::undo, &Areas::redo, &Areas::tempo };
    for (int key = 0; key < editorActionKey::gridActionCount; ++key)
    {
        // A pointer to member is captured rather than the rectangle itself, so the hotspot reads
        // the area as it is when asked, after any later layout.
        const auto member = controls[key];
        assignHotspots.addHotspot (editorActionKey::targetOf (static_cast<Grid> (key)), [this, member]
                                   { return areas.*member; });
    }
}

void DrumGridEditorComponent::setMidiAssignController (MidiAssignController* controller)
{
    buildAssignHotspots();
    // Guards the repaint callback against running after the editor has been deleted.
    const juce::Component::SafePointer<DrumGridEditorComponent> safe (this);
    assignHotspots.setController (controller, [safe]
                                  {
                                      if (safe != nullptr)
                                          safe->repaint(); });
}

bool DrumGridEditorComponent::handleAssignPress (const juce::MouseEvent& event)
{
    return editorActionKey::handleAssignPress (assignHotspots, event, *this);
}

//==============================================================================
help::HelpTarget DrumGridEditorComponent::helpTargetAt (juce::Point<int> p)
{
    const auto piano = isPiano();
    const auto& sw = areas.modeSwitch;
    // Reaches 58 px past the switch on both sides: a switch at x 200 and 60 px wide answers from
    // 142 up to 318. The clamp keeps the width from going negative.
    const auto widened = juce::Rectangle<int> (sw.getX() - 58, sw.getY(), juce::jmax (0, sw.getWidth() + 116), sw.getHeight());
    // An empty rectangle is left out of the union; otherwise its position, often the origin, would
    // stretch the region across unrelated controls.
    const auto united = [] (juce::Rectangle<int> a, juce::Rectangle<int> b)
    { return a.isEmpty() ? b : b.isEmpty() ? a
                                           : a.getUnion (b); };
    const auto shown = [] (const juce::Component& c)
    { return c.isVisible() ? c.getBounds() : juce::Rectangle<int>(); };

    // The first region holding the point wins, so order matters where areas overlap: the widened
    // mode switch comes before the play and record buttons, and the close button before the
    // switch.
    const std::pair<const char*, juce::Rectangle<int>> regions[] = {
        { "view.close", areas.closeButton },
        { "grid.mode-switch", widened },
        { "grid.play", areas.playButton },
        { "grid.record", areas.recordButton },
        { "grid.undo", areas.undo },
        { "grid.redo", areas.redo },
        { "grid.segment", united (areas.segmentPrev, areas.segmentNext) },
        { "grid.length", united (areas.lengthPrev, areas.lengthNext) },
        { "grid.zoom-in", areas.zoomIn },
        { "grid.zoom-out", areas.zoomOut },
        { "grid.clear", areas.clear },
        { "grid.copy", areas.copy },
        { "grid.paste", areas.paste },
        { "grid.select", areas.select },
        { "grid.scroll", areas.follow },
        { piano ? "piano.pad" : "grid.bank", areas.bankButton },
        { "grid.division", areas.divisionButton },
        { "grid.swing", areas.swing },
        { "grid.tempo", areas.tempo },
        { "grid.time-scroll", shown (timeScrollBar) },
        { "grid.row-scroll", shown (rowScrollBar) },
        { "grid.lane-zoom", shown (laneZoomSlider) },
        { "piano.velocity", piano ? areas.velocityLane : juce::Rectangle<int>() },
    };
    for (const auto& [id, area] : regions)
        if (holds (area, p))
            return { id, area };

    const auto& lane = areas.lane;
    const auto row = rowAtY (p.y);
    if (row < 0)
        return {};
    // The visible strip of rows, from the left of the headers to the right of the lane. Header
    // targets are clipped to it so a partly scrolled row doesn't answer outside the strip.
    const auto band = juce::Rectangle<int>::leftTopRightBottom (areas.rowHeader.getX(), lane.getY(), lane.getRight(), lane.getBottom());
    if (p.x >= lane.getX() && p.x < lane.getRight())
    {
        // Asked before the notes, so the badge keeps its own help where it lies over one.
        if (const auto badge = deleteBadgeBounds(); holds (badge, p))
            return { "grid.note-delete", badge };
        if (sequencerModel != nullptr)
            if (const auto hit = findHit (hitAtRowX (row, p.x)); hit.has_value())
                if (const auto visible = hitRect (*hit, row).getSmallestIntegerContainer().getIntersection (lane); holds (visible, p))
                    return { piano ? "piano.note" : "grid.note", visible };
        return { piano ? "piano.lane" : "grid.cells", rowBounds (row).getIntersection (lane) };
    }
    if (p.x < lane.getX() && holds (areas.rowHeader, p))
    {
        const auto bounds = rowBounds (row);
        if (piano)
            return { "piano.key", juce::Rectangle<int> (areas.rowHeader.getX(), bounds.getY(), areas.rowHeader.getWidth(), bounds.getHeight()).getIntersection (band) };
        // Every pad row, a hosted instrument's too, carries the same header buttons.
        const std::pair<const char*, juce::Rectangle<int>> controls[] = {
            { "grid.row.pad", padButtonBounds (row) },
            { "grid.row.mute", muteButtonBounds (row) },
            { "grid.row.solo", soloButtonBounds (row) },
            { "grid.row.clear", clearButtonBounds (row) },
        };
        // A point in a pad row's header that hits none of the four buttons gets no target, and
        // neither does one to the right of the lane.
        for (const auto& [id, area] : controls)
            if (const auto clipped = area.getIntersection (band); holds (clipped, p))
                return { id, clipped };
    }
    return {};
}
} // namespace tulo
