/*
 * Maps a point in the editor to a help id and the rectangle it belongs to. The fixed areas are
 * tried first, then the row under the point: within the lane the delete badge, a hit and the bare
 * row, left of it the piano key or the row's buttons. The order settles overlaps, so a small
 * region has to stay ahead of a larger one that covers it.
 */
#include "DrumGridEditorComponent.h"

#include "ui/sequencer/DrumGridEditorServices.h"
#include "ui/sequencer/DrumGridGeometry.h"

/* The grid's help regions: the first that holds the point answers, with its bounds. */
namespace tulo
{
help::HelpTarget DrumGridEditorComponent::helpTargetAt (juce::Point<int> p)
{
    const auto piano = isPiano();
    const auto& areas = viewState->areas;
    const auto& sw = areas.modeSwitch;
    // Reaches 58 pixels past the switch on both sides: a switch at x 200 and 100 wide answers from
    // 142 up to 358.
    const auto widened = juce::Rectangle<int> (sw.getX() - 58, sw.getY(), juce::jmax (0, sw.getWidth() + 116), sw.getHeight());
    // A hidden component keeps its bounds, so it is given an empty rectangle, which contains no
    // point, and the search goes on to what lies beneath.
    const auto shown = [] (const juce::Component& c)
    { return c.isVisible() ? c.getBounds() : juce::Rectangle<int>(); };

    // The union of two arrows also takes in the space between them.
    const std::pair<const char*, juce::Rectangle<int>> regions[] = {
        { "view.close", areas.closeButton },
        { "grid.mode-switch", widened },
        { "grid.play", areas.playButton },
        { "grid.record", areas.recordButton },
        { "grid.undo", areas.undo },
        { "grid.redo", areas.redo },
        { "grid.segment", areas.segmentPrev.getUnion (areas.segmentNext) },
        { "grid.length", areas.lengthPrev.getUnion (areas.lengthNext) },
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
        if (area.contains (p))
            return { id, area };

    const auto& lane = areas.lane;
    const auto row = rowAtY (p.y);
    if (row < 0)
        return {};
    // The header and lane columns at the lane's height; header items are clipped to it.
    const auto band = juce::Rectangle<int>::leftTopRightBottom (areas.rowHeader.getX(), lane.getY(), lane.getRight(), lane.getBottom());
    if (p.x >= lane.getX() && p.x < lane.getRight())
    {
        if (const auto badge = deleteBadgeBounds(); badge.contains (p))
            return { "grid.note-delete", badge };
        // The hit's rectangle is rounded out to whole pixels and cut to the lane, so a hit partly
        // scrolled out reports just its visible part. If that part misses the point, the row
        // answers instead.
        if (services->sequencerModel != nullptr)
            if (const auto hit = services->findHit (hitAtRowX (row, p.x)); hit.has_value())
                if (const auto visible = hitRect (*hit, row).getSmallestIntegerContainer().getIntersection (lane); visible.contains (p))
                    return { piano ? "piano.note" : "grid.note", visible };
        return { piano ? "piano.lane" : "grid.cells", rowBounds (row).getIntersection (lane) };
    }
    if (p.x < lane.getX() && areas.rowHeader.contains (p))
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
        // A button of a half-scrolled row answers only where it lies inside the band.
        for (const auto& [id, area] : controls)
            if (const auto clipped = area.getIntersection (band); clipped.contains (p))
                return { id, clipped };
    }
    return {};
}
} // namespace tulo
