/*
 * Drives the step grid as a user's pointer and keys would, and gives tests direct access to the
 * model behind it. Construction opens the grid at a fixed size; a test then seeds hits in the
 * active segment, turns rows and ticks into points, and sends events straight to the grid's
 * handlers. Results are read back from the segment. A gesture starts with a press, and its later
 * drags and release must name the same start point.
 */
#pragma once

#include "ui/machine/MachineViewTestSupport.h"

#include "state/SequencerModel.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/sequencer/DrumGridEditorServices.h"
#include "ui/sequencer/DrumGridGeometry.h"

namespace tulo::test
{
/** The machine view as the product builds it, with its step grid opened at a size whose lane
    is 1000 pixels wide. */
struct DrumGridFixture : MachineViewFixture
{
    static constexpr int width = 1222;
    static constexpr int height = 800;

    DrumGridFixture()
    {
        seq().getSegment (readActiveSegment (seq()));
        openGrid();
    }

    void openGrid()
    {
        grid().setBounds (0, 0, width, height);
        grid().open();
    }

    DrumGridEditorComponent& grid() { return *view->getDrumGridEditor(); }
    SequencerModel& seq() { return p().getSequencerModel(); }
    SegmentModel& segment() { return seq().getSegment (readActiveSegment (seq())); }

    std::vector<SequencerEvent> hits()
    {
        std::vector<SequencerEvent> all;
        for (int i = 0; i < segment().getNumEvents(); ++i)
            all.push_back (segment().getEvent (i));
        return all;
    }

    // The hit goes straight into the segment, past the grid's mouse handling. Velocity 0.5 leaves
    // room to rise or fall, and the returned copy does not follow later edits, so look the hit up
    // again by its eventId.
    SequencerEvent addHit (int pad, int tick, float pitchOffset = 0.0f, int gate = 0)
    {
        SequencerEvent hit;
        hit.eventPad = pad;
        hit.tick = tick;
        hit.pitchOffset = pitchOffset;
        hit.gateLength = gate;
        hit.velocity = 0.5f;
        hit.eventId = seq().nextEventId++;
        segment().addEvent (hit);
        return hit;
    }

    /** The middle of a row at a tick, a pixel inside the hit's left edge. */
    juce::Point<float> at (int row, int tick)
    {
        return { grid().tickToX (tick) + 1.0f, static_cast<float> (grid().rowBounds (row).getCentreY()) };
    }

    void press (juce::Point<float> p, juce::ModifierKeys mods = leftButton) { grid().mouseDown (pointerEvent (grid(), p, p, mods)); }
    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = leftButton)
    {
        // pointerEvent is given the current position before the press position, the reverse of
        // this method's parameters.
        grid().mouseDrag (pointerEvent (grid(), to, from, mods));
    }
    void release (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = leftButton)
    {
        grid().mouseUp (pointerEvent (grid(), to, from, mods));
    }
    /** A press, drags in the given number of steps, and the release. */
    void stroke (juce::Point<float> from, juce::Point<float> to, int steps = 1, juce::ModifierKeys mods = leftButton)
    {
        press (from, mods);
        // With 3 steps the drags land at 1/3, 2/3 and the full way; with 0 no drag is sent, which
        // is how click() works.
        for (int i = 1; i <= steps; ++i)
            drag (from, from + (to - from) * (static_cast<float> (i) / static_cast<float> (steps)), mods);
        release (from, to, mods);
    }
    void click (juce::Point<float> p, juce::ModifierKeys mods = leftButton) { stroke (p, p, 0, mods); }
    void key (int code, juce::ModifierKeys mods = {}, juce::juce_wchar character = 0)
    {
        grid().keyPressed (juce::KeyPress (code, mods, character));
    }
};
} // namespace tulo::test
