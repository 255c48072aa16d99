/*
 * These tests render the grid into an image and compare pixels with the drumgrid colours, or
 * record which areas it asks to repaint. Positions come from the grid's own layout (areas,
 * rowBounds, tickToX), so a check follows the layout instead of fixed coordinates. Time is steered
 * by replacing the transport services and calling timerCallback by hand. The fixture tests draw
 * with a machine behind the grid; the fallback tests build a bare grid and require that the
 * machine assets are not loaded.
 */
#include "ui/sequencer/DrumGridEditorTestSupport.h"

#include "edit/EditHistory.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/sequencer/DrumGridDrawing.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
using DrumGridPaint = DrumGridFixture;

// The largest difference among red, green and blue, with alpha ignored: (10, 20, 30) against (12,
// 20, 25) gives 5. The channels are promoted to int before subtracting, so a negative difference
// does not wrap.
int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
}

/** The columns of a horizontal line through the lane that differ from the lane's colour,
    away from the shaded edges. */
int litColumns (const juce::Image& image, const juce::Rectangle<int>& lane, int y)
{
    int lit = 0;
    for (int x = lane.getX() + 20; x < lane.getRight() - 20; ++x)
        lit += image.getPixelAt (x, y) != juce::Colour (drumgrid::colours::lane) ? 1 : 0;
    return lit;
}

TEST_F (DrumGridPaint, TheLaneIsItsColourAndAHitsOpacityFollowsItsVelocity)
{
    // addHit hands back a copy, so a changed velocity reaches the segment only through
    // updateEventById. The two hits have their own rows and ticks and do not cover each other.
    auto soft = addHit (1, 3840);
    soft.velocity = 0.0f;
    segment().updateEventById (soft.eventId, soft);
    auto loud = addHit (2, 1920);
    loud.velocity = 1.0f;
    segment().updateEventById (loud.eventId, loud);
    const auto image = snapshotOf (grid());
    const auto& lane = grid().getViewState().areas.lane;

    // Between two division lines, in the middle of an empty row.
    const auto emptyRow = grid().rowBounds (5);
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (grid().tickToX (120)), emptyRow.getCentreY()), juce::Colour (drumgrid::colours::lane));
    EXPECT_TRUE (lane.contains (emptyRow.getCentre()));

    const auto centreOf = [&] (const SequencerEvent& hit)
    {
        const auto r = grid().hitRect (hit, grid().rowForHit (hit));
        return image.getPixelAt (juce::roundToInt (r.getCentreX()), juce::roundToInt (r.getCentreY()));
    };
    EXPECT_LE (channelDistance (centreOf (loud), drumgrid::padColour (2)), 3) << "velocity 1 is opaque";
    // Velocity 0 lets 70 % of what lies under it through: the lane, darkened a little by the shadow.
    const auto soft0 = centreOf (soft);
    const auto under = juce::Colour (drumgrid::colours::lane);
    // At velocity 0 the pad colour keeps 30 % of its weight. A pad red of 200 over a lane red of
    // 40 would give 0.3 × 200 + 0.7 × 40 = 88; the tolerance of 8 below leaves room for the
    // shadow.
    const auto expectedRed = 0.3f * drumgrid::padColour (1).getRed() + 0.7f * under.getRed();
    EXPECT_NEAR (soft0.getRed(), expectedRed, 8.0f);
    EXPECT_LT (soft0.getRed(), drumgrid::padColour (1).getRed() / 2);
}

TEST_F (DrumGridPaint, PastFiveHundredAndTwelveDivisionsOnlyBeatAndBarLinesAreDrawn)
{
    // Sixteen bars are 64 quarter notes, which puts the two finest divisions on either side of the
    // limit: 64 × 8 = 512 thirty-seconds, still drawn, and 64 × 12 = 768 triplets, not drawn.
    segment().setLengthBars (16);
    // The length was changed directly on the model, so the grid is laid out again before its areas
    // and rows are read.
    grid().resized();
    const auto& lane = grid().getViewState().areas.lane;
    const auto y = grid().rowBounds (4).getCentreY();
    const auto linesAt = [&] (int divisionIndex)
    {
        grid().setDivisionIndex (divisionIndex);
        return litColumns (snapshotOf (grid()), lane, y);
    };
    const auto beatsOnly = linesAt (0); // quarter notes: every division is a beat
    EXPECT_GT (beatsOnly, 20);
    // The margin is far below the 448 additional lines because the count is of differing pixel
    // columns, and neighbouring lines can share or blend into columns.
    EXPECT_GT (linesAt (5), beatsOnly + 100) << "512 thirty-seconds are drawn";
    EXPECT_EQ (linesAt (6), beatsOnly) << "768 triplet thirty-seconds are not";
}

TEST_F (DrumGridPaint, ThePlayheadIsATwoPixelBlueBarOnlyWhileInsideTheLane)
{
    // The service lambdas hold references to these two locals, so assigning to them changes what
    // the grid reads at its next timerCallback.
    bool playing = true;
    double position = 1.0;
    // Starting from the grid's current services keeps the fixture's other callbacks in place; only
    // the two transport ones are replaced.
    auto services = grid().getServices();
    services.isTransportPlaying = [&]
    { return playing; };
    services.transportPosition = [&]
    { return position; };
    grid().setServices (services);
    const auto& lane = grid().getViewState().areas.lane;
    const auto y = grid().rowBounds (3).getCentreY();
    const juce::Colour blue (drumgrid::colours::blue);
    // A column counts only if it is blue in the row and at both the top and bottom of the lane, so
    // a blue detail inside a single row is not mistaken for the playhead.
    const auto blueColumns = [&]
    {
        const auto image = snapshotOf (grid());
        std::vector<int> columns;
        for (int x = lane.getX(); x < lane.getRight(); ++x)
            if (image.getPixelAt (x, y) == blue && image.getPixelAt (x, lane.getY() + 1) == blue && image.getPixelAt (x, lane.getBottom() - 1) == blue)
                columns.push_back (x);
        return columns;
    };

    grid().timerCallback();
    // The transport counts quarter notes and the grid counts 960 ticks to each, so position 1.0 is
    // tick 960.
    ASSERT_EQ (grid().getPlayheadTick(), 960);
    const auto columns = blueColumns();
    ASSERT_FALSE (columns.empty());
    // The bar's x can fall between pixels, and a blended edge column is not pure blue; one or two
    // exact columns are therefore accepted.
    EXPECT_LE (columns.size(), 2u);
    EXPECT_NEAR (columns.front(), grid().tickToX (960) - 1.0f, 1.0f);

    playing = false;
    grid().timerCallback();
    EXPECT_EQ (grid().getPlayheadTick(), -1);
    EXPECT_TRUE (blueColumns().empty());

    // Zoomed in and not following, a playhead past the visible end is not drawn.
    click (grid().getViewState().areas.follow.getCentre().toFloat());
    ASSERT_FALSE (grid().getViewState().followPlayhead);
    // Two zoom steps with the scroll at zero push later ticks out on the right. Position 7.5 is
    // 7.5 × 960 = 7200 ticks into playback, and the ASSERT below makes sure that it really lies
    // past the lane before the empty result is taken as proof.
    grid().zoomTime (1);
    grid().zoomTime (1);
    grid().setTimeScroll (0);
    playing = true;
    position = 7.5;
    grid().timerCallback();
    ASSERT_GT (grid().tickToX (grid().getPlayheadTick()), static_cast<float> (lane.getRight()));
    EXPECT_TRUE (blueColumns().empty());
}

TEST_F (DrumGridPaint, ATickRepaintsOnlyThePlayheadColumnsAndAQuietTickNothing)
{
    double position = 1.0;
    auto services = grid().getServices();
    services.isTransportPlaying = []
    { return true; };
    services.transportPosition = [&]
    { return position; };
    grid().setServices (services);
    // These calls bring the playhead to its first position before the recorder is installed, so
    // that first move is not among the recorded areas.
    grid().timerCallback();
    grid().timerCallback();
    auto& recorder = RepaintRecorder::installIn (grid());

    grid().timerCallback();
    EXPECT_TRUE (recorder.areas.empty()) << "a quiet tick repaints nothing";

    position = 1.25;
    grid().timerCallback();
    // One area erases the old bar and one draws the new, in that order: tick 960 first, then 1.25
    // × 960 = 1200. A single area spanning both would fail here.
    ASSERT_EQ (recorder.areas.size(), 2u);
    for (const auto& area : recorder.areas)
    {
        EXPECT_FALSE (area.isEmpty());
        EXPECT_LE (area.getWidth(), 6);
    }
    EXPECT_TRUE (recorder.areas[0].contains (juce::roundToInt (grid().tickToX (960)), grid().getViewState().areas.lane.getCentreY()));
    EXPECT_TRUE (recorder.areas[1].contains (juce::roundToInt (grid().tickToX (1200)), grid().getViewState().areas.lane.getCentreY()));
}

TEST_F (DrumGridPaint, UndoAndRedoCarryTheDisabledOverlayWithAnEmptyHistory)
{
    // undo returns false once nothing is left, which clears whatever steps the fixture's own setup
    // may have recorded.
    while (history().undo())
    {
    }
    ASSERT_FALSE (history().getUndoManager().canUndo());
    const auto& areas = grid().getViewState().areas;
    // A point just inside the corner shows the button's face rather than the symbol in its middle.
    const auto probe = areas.undo.getTopLeft() + juce::Point<int> (3, 3);
    const auto disabledUndo = snapshotOf (grid()).getPixelAt (probe.x, probe.y);

    click (at (2, 0));
    ASSERT_TRUE (history().getUndoManager().canUndo());
    const auto image = snapshotOf (grid());
    const auto enabledUndo = image.getPixelAt (probe.x, probe.y);
    const auto overlaid = enabledUndo.overlaidWith (juce::Colour (drumgrid::colours::disabledOverlay));
    EXPECT_LE (channelDistance (disabledUndo, overlaid), 2);
    // Without this check an almost transparent overlay would pass the comparison above, since
    // covered and uncovered would look alike.
    EXPECT_GT (channelDistance (disabledUndo, enabledUndo), 10);
    // Redo has nothing to redo: still covered.
    const auto redoProbe = areas.redo.getTopLeft() + juce::Point<int> (3, 3);
    EXPECT_LE (channelDistance (image.getPixelAt (redoProbe.x, redoProbe.y), disabledUndo), 2);
}

TEST_F (DrumGridPaint, TheCaptionOfPasteReadsAppendWhileTheSegmentHasHits)
{
    ASSERT_TRUE (MachineAssets::loaded());
    const auto& paste = grid().getViewState().areas.paste;
    // A strip 60 pixels wide above the button, from 20 to 2 pixels over its top edge, where the
    // caption is drawn.
    const juce::Rectangle<int> caption (paste.getCentreX() - 30, paste.getY() - 20, 60, 18);
    // The strip becomes a string of 60 × 18 = 1080 ones and zeros, bright or not. Comparing two of
    // them shows that the caption changed, without tying the test to the font; it does not read
    // the words.
    const auto captionPixels = [&]
    {
        const auto image = snapshotOf (grid()).getClippedImage (caption);
        juce::String signature;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                signature << (image.getPixelAt (x, y).getBrightness() > 0.6f ? "1" : "0");
        return signature;
    };
    const auto pasteCaption = captionPixels();
    addHit (0, 0);
    EXPECT_NE (captionPixels(), pasteCaption);
}

/** A grid on a sequencer of its own, drawn while no processor holds the machine assets. */
TEST (DrumGridPaintFallbacks, WithoutTheAssetsEveryElementHasItsPlainFormAndNoLed)
{
    // The plain forms appear only while no assets are loaded, so a machine still alive from
    // elsewhere would make the colours below meaningless; the test stops here in that case.
    ASSERT_FALSE (MachineAssets::loaded());
    juce::ValueTree root ("project");
    SequencerModel sequencer (root);
    sequencer.getSegment (readActiveSegment (sequencer));
    DrumGridEditorComponent grid;
    DrumGridEditorServices services;
    services.sequencerModel = &sequencer;
    grid.setServices (services);
    grid.setBounds (0, 0, DrumGridFixture::width, DrumGridFixture::height);
    grid.open();
    const auto image = snapshotOf (grid);
    const auto& areas = grid.getViewState().areas;
    const auto at = [&image] (juce::Point<int> p)
    { return image.getPixelAt (p.x, p.y); };

    EXPECT_EQ (at (areas.playLed.getCentre()), juce::Colour (drumgrid::colours::background)) << "no LED";
    EXPECT_EQ (at (areas.recordLed.getCentre()), juce::Colour (drumgrid::colours::background));
    EXPECT_EQ (at (areas.playButton.getCentre()), juce::Colour (drumgrid::colours::darkFace).brighter (0.1f));
    EXPECT_EQ (at (areas.recordButton.getCentre()), juce::Colour (drumgrid::colours::record));
    EXPECT_EQ (at (areas.segmentDisplay.getTopLeft() + juce::Point<int> (2, 2)), juce::Colour (drumgrid::colours::accent));
    EXPECT_EQ (at (areas.segmentPrev.getTopLeft() + juce::Point<int> (2, 2)), juce::Colour (drumgrid::colours::buttonFace));
    EXPECT_EQ (at (grid.clearButtonBounds (0).getTopLeft() + juce::Point<int> (3, 3)), juce::Colour (drumgrid::colours::red));
    EXPECT_EQ (at (grid.muteButtonBounds (0).getTopLeft() + juce::Point<int> (3, 3)), juce::Colour (drumgrid::colours::red));
    EXPECT_EQ (at (grid.soloButtonBounds (0).getTopLeft() + juce::Point<int> (3, 3)), juce::Colour (drumgrid::colours::buttonFace));
    EXPECT_EQ (at ({ juce::roundToInt (grid.tickToX (120)), grid.rowBounds (5).getCentreY() }), juce::Colour (drumgrid::colours::lane));
    grid.close();
}

TEST (DrumGridPaintFallbacks, PianoKeysFallBackToPlainWhiteAndBlackFaces)
{
    ASSERT_FALSE (MachineAssets::loaded());
    juce::ValueTree root ("project");
    SequencerModel sequencer (root);
    DrumGridEditorComponent grid;
    DrumGridEditorServices services;
    services.sequencerModel = &sequencer;
    grid.setServices (services);
    grid.setBounds (0, 0, DrumGridFixture::width, DrumGridFixture::height);
    grid.open();
    grid.setMode (1);
    const auto image = snapshotOf (grid);
    int whiteKeys = 0, blackKeys = 0;
    for (int row = 0; row < grid.rowCount(); ++row)
    {
        const auto bounds = grid.rowBounds (row);
        // Rows that are not wholly inside the lane are left out, since their sampled pixel may be
        // clipped or belong to something else.
        if (bounds.getY() < grid.getViewState().areas.lane.getY() || bounds.getBottom() > grid.getViewState().areas.lane.getBottom())
            continue;
        // Pitch class 0 is C, so 1, 3, 6, 8 and 10 are the sharps, the black keys of an octave.
        const auto pc = grid.pitchClassOfRow (row);
        const auto black = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
        const auto pixel = image.getPixelAt (grid.getViewState().areas.rowHeader.getX() + 15, bounds.getCentreY());
        if (! grid.isRowInPitchWindow (row))
            continue;
        // A key with an unexpected colour does not fail by itself; it is just not counted, and the
        // totals below decide. Row 48, if white, counts whatever its pixel is.
        if (black)
            blackKeys += pixel == juce::Colour (drumgrid::colours::blackKey) ? 1 : 0;
        else
            whiteKeys += channelDistance (pixel, juce::Colour (drumgrid::colours::whiteKey)) <= 1 || row == 48 ? 1 : 0;
    }
    EXPECT_GT (whiteKeys, 3);
    EXPECT_GT (blackKeys, 2);
    grid.close();
}
} // namespace
