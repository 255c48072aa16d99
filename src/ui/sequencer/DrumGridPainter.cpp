/*
 * Paints the drum grid and piano roll from the view state, the geometry and the current hits,
 * changing none of them. paint works from back to front: background, header, toolbar and captions,
 * then the row headers or keys with the grid lines, then the hits, and last the overlays. Hit
 * shadows and bodies are kept as small images in two maps, so a repaint can copy pixels instead of
 * filling rounded shapes again. Where a skin image is missing, many controls fall back to plain
 * shapes. paintPlayhead stands apart and is not called by paint.
 */
#include "DrumGridPainter.h"

#include "edit/EditHistory.h"
#include "engine/transport/InternalTransportSource.h"
#include "state/IPadManager.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "ui/face/BoldInitials.h"
#include "ui/face/assets/ImageTint.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/lcd/ArrowTriangle.h"
#include "ui/sequencer/DrumGridDrawing.h"
#include "ui/sequencer/DrumGridEditorServices.h"
#include "ui/sequencer/DrumGridGeometry.h"
#include "ui/sequencer/DrumGridGestures.h"
#include "ui/sequencer/DrumGridHitWaveforms.h"
#include "ui/sequencer/DrumGridSelection.h"
#include "ui/waveform/CanvasShading.h"

#include <cmath>

namespace tulo
{
using namespace drumgrid;

namespace
{
    // An area without width or height stands for a control that is not shown, and the drawing code
    // uses this test to skip it.
    bool drawable (juce::Rectangle<int> r) { return r.getWidth() > 0 && r.getHeight() > 0; }

    juce::Colour withAlpha (juce::uint32 argb, float alpha) { return juce::Colour (argb).withAlpha (alpha); }

    /** Each of red, green and blue multiplied by the factor and truncated. */
    juce::Colour scaledRgb (juce::Colour c, float factor)
    {
        const auto scale = [factor] (juce::uint8 v)
        { return static_cast<juce::uint8> (static_cast<float> (v) * factor); };
        return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
    }

    // Stretches the image over the whole area without keeping its proportions. An invalid image
    // draws nothing, so callers may pass a skin image without checking it.
    void drawFitted (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
    {
        if (image.isValid() && drawable (area))
            g.drawImage (image, area.toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    void fillRounded (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, float corner)
    {
        if (! drawable (area))
            return;
        g.setColour (colour);
        g.fillRoundedRectangle (area.toFloat(), corner);
    }

    // Lays a tint over what is already there, so it has to be called after the control is drawn.
    void disable (juce::Graphics& g, juce::Rectangle<int> area)
    {
        g.setColour (juce::Colour (colours::disabledOverlay));
        g.fillRect (area);
    }

    /** Whether a row shows in the lane and in what this paint redraws. */
    bool showsRow (juce::Rectangle<int> bounds, juce::Rectangle<int> lane, juce::Rectangle<int> clip)
    {
        // Rows that only touch an edge do not count: with a lane from 100 to 500, a row from 80 to
        // 100 is left out.
        return bounds.getBottom() > lane.getY() && bounds.getY() < lane.getBottom() && bounds.getHeight() > 0 && bounds.getBottom() > clip.getY()
               && bounds.getY() < clip.getBottom();
    }

    bool isHovered (const DrumGridPainter::Frame& frame, juce::Rectangle<int> area)
    {
        return frame.hover.has_value() && area.contains (*frame.hover);
    }
} // namespace

DrumGridPainter::DrumGridPainter (const DrumGridEditorServices& editorServices, const DrumGridViewState& viewState, const DrumGridGeometry& gridGeometry,
                                  const DrumGridSelection& gridSelection, const DrumGridGestures& gridGestures, DrumGridHitWaveforms& waveforms)
    : services (editorServices), state (viewState), geometry (gridGeometry), selection (gridSelection), gestures (gridGestures), hitWaveforms (waveforms)
{
}

// The sprites are only a cache; the next paint draws the ones it needs again.
void DrumGridPainter::reset()
{
    shadowSprites.clear();
    bodySprites.clear();
}

//==============================================================================
void DrumGridPainter::drawHitWaveform (juce::Graphics& g, const SequencerEvent& hit, juce::Rectangle<float> rect, juce::Colour colour,
                                       float opacity, double tps)
{
    // A pad that uses gates can still hold a hit of length 0, which is then drawn as if it had no
    // gate.
    const auto gate = geometry.padUsesGate (hit.eventPad) && hit.gateLength > 0;
    // The lambda holds the hit by reference, which is sound because it is called only while this
    // call runs.
    hitWaveforms.drawHitWaveform (g, hit, rect, state.areas.lane, colour, opacity, tps, gate, [this, &hit] (float pitch)
                                  { return geometry.pitchRatio (pitch, hit); });
}

void DrumGridPainter::paint (juce::Graphics& g, const Frame& frame)
{
    const auto& areas = state.areas;
    hitWaveforms.setSources (services.padManager, services.sampleCache);
    // Must come before paintHits, or the waveforms would use pad settings and thumbnail pointers
    // from the previous paint.
    hitWaveforms.beginPaint();

    if (const auto texture = skinImage ("bgtexture_png"); texture.isValid())
        g.drawImage (texture, frame.bounds.toFloat(), juce::RectanglePlacement::stretchToFit);
    else
        g.fillAll (juce::Colour (colours::background));

    paintHeader (g, frame);
    paintToolbar (g, frame);
    paintCaptions (g);

    const auto lane = areas.lane;
    if (drawable (lane))
    {
        g.setColour (juce::Colour (colours::lane));
        g.fillRect (lane);
    }

    // Spans the row headers and the lane. Rows scrolled partly out of view are cut here instead of
    // running into the toolbar.
    const auto band = juce::Rectangle<int>::leftTopRightBottom (areas.rowHeader.getX(), lane.getY(), lane.getRight(), lane.getBottom());
    if (drawable (band))
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (band);
        if (geometry.isPiano())
            paintPianoKeys (g, frame);
        else
            paintPadRowHeaders (g, frame);
        paintGridLines (g);
    }
    // Drawn after the clip above has ended, because the bar at the top boundary begins one pixel
    // above the lane.
    if (! geometry.isPiano() && drawable (band))
        paintRowSeparators (g);

    // Hits come after the grid lines so that the lines do not cross them, and the overlays come
    // last to lie over both.
    paintHits (g);
    paintLaneOverlays (g);
}

//==============================================================================
void DrumGridPainter::paintHeader (juce::Graphics& g, const Frame& frame)
{
    const auto& areas = state.areas;
    const auto top = areas.background.getY();
    if (const auto strip = skinImage ("headerfooterbg_png"); strip.isValid())
    {
        juce::Graphics::ScopedSaveState clip (g);
        // The image is stretched over the whole component, and the clip lets only its top part
        // through, down to 46 pixels below the background's top.
        g.reduceClipRegion (0, 0, frame.bounds.getWidth(), top + 46);
        g.drawImage (strip, frame.bounds.toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    // Each word's first letter in the bold cut, the rest in the regular one.
    const auto bold = sansBoldFont (27.0f);
    const auto plain = sansFont (27.0f);
    // Centres the text in the 46 pixel header. With an ascent of 20 and a descent of 7, the
    // baseline lies (46 - 27) / 2 + 20 = 29.5 pixels below the top.
    const auto baseline = static_cast<float> (top) + (46.0f - (plain.getAscent() + plain.getDescent())) / 2.0f + plain.getAscent();
    g.setColour (juce::Colour (colours::darkGlyph));
    drawBoldInitials (g, geometry.isPiano() ? "Piano Roll" : "Sequencer Grid", static_cast<float> (areas.background.getX() + 16), baseline, bold, plain);

    const auto& sw = areas.modeSwitch;
    if (drawable (sw))
    {
        drawFitted (g, skinImage (geometry.isPiano() ? "switchpiano_png" : "switchdrum_png"), sw);
        // The 16 pixel label, a 1 pixel gap and the 10 pixel lamp make a stack of 27, so starting
        // 13 above the centre balances it on the switch.
        const auto labelTop = sw.getCentreY() - 13;
        const juce::Rectangle<int> gridBox (sw.getX() - 58, labelTop, 46, 16);
        const juce::Rectangle<int> pianoBox (sw.getRight() + 12, labelTop, 46, 16);
        const auto font = sansFont (16.0f);
        g.setFont (font);
        g.setColour (juce::Colour (colours::darkGlyph));
        g.drawText ("Grid", gridBox, juce::Justification::centredRight, false);
        g.drawText ("Piano", pianoBox, juce::Justification::centredLeft, false);
        if (skinLoaded())
        {
            // Each lamp is centred under its word, not under the box. "Grid" is right-aligned and
            // "Piano" left-aligned, so half the text width is measured from opposite edges.
            const auto gridCentre = static_cast<float> (gridBox.getRight()) - font.getStringWidthFloat ("Grid") / 2.0f;
            const auto pianoCentre = static_cast<float> (pianoBox.getX()) + font.getStringWidthFloat ("Piano") / 2.0f;
            const auto ledTop = static_cast<float> (labelTop + 17);
            MachineAssets::drawLed (g, { gridCentre - 5.0f, ledTop, 10.0f, 10.0f }, ! geometry.isPiano());
            MachineAssets::drawLed (g, { pianoCentre - 5.0f, ledTop, 10.0f, 10.0f }, geometry.isPiano());
        }
    }
    drawCross (g, areas.closeButton, juce::Colour (colours::darkGlyph));
}

void DrumGridPainter::paintToolbar (juce::Graphics& g, const Frame& frame)
{
    const auto& areas = state.areas;
    // In the piano roll this shows the current pad. In the grid it shows all pads or the bank's
    // letter, counted from 0: a filter of 2 gives C.
    drawValueBox (g, areas.bankButton, geometry.isPiano() ? padLabel (geometry.currentPad()) : state.showAllPads ? juce::String ("All")
                                                                                                                 : juce::String::charToString (static_cast<juce::juce_wchar> ('A' + state.bankFilter)));
    drawValueBox (g, areas.divisionButton, DrumGridGeometry::divisionLabel (state.division));

    // The callback decides when it is set; the internal transport's flag is read only without one,
    // and with neither the transport counts as stopped.
    const auto running = services.isTransportPlaying ? services.isTransportPlaying()
                                                     : services.internalTransport != nullptr && services.internalTransport->playing.load();
    const auto& play = areas.playButton;
    if (drawable (play))
    {
        if (const auto face = skinLoaded() ? MachineAssets::pad() : juce::Image(); face.isValid())
            drawFitted (g, face, play);
        else
            fillRounded (g, play, juce::Colour (colours::darkFace).brighter (0.1f), 4.0f);
        if (const auto icon = skinImage (running ? "stop_png" : "play_png"); icon.isValid())
        {
            // The icon is a square with sides of 0.3 of the button's width, centred on the button.
            const auto side = 0.3f * static_cast<float> (play.getWidth());
            g.setColour (juce::Colours::white);
            ui::fillImageAlpha (g, icon, juce::Rectangle<float> (side, side).withCentre (play.toFloat().getCentre()), juce::RectanglePlacement::stretchToFit);
        }
    }
    if (drawable (areas.recordButton))
    {
        if (const auto face = skinLoaded() ? MachineAssets::redButton (isHovered (frame, areas.recordButton)) : juce::Image(); face.isValid())
            drawFitted (g, face, areas.recordButton);
        else
            fillRounded (g, areas.recordButton, juce::Colour (colours::record), 4.0f);
    }
    if (skinLoaded())
    {
        MachineAssets::drawLed (g, areas.playLed.toFloat(), running);
        MachineAssets::drawLed (g, areas.recordLed.toFloat(), services.recording());
    }
    g.setColour (juce::Colour (colours::lightGrey));
    g.setFont (sansFont (13.0f));
    // Both words use the play button's bottom edge, so they share one line even if the buttons
    // differ in height. The box reaches 7 pixels past the button on either side to give the text
    // room.
    for (const auto& [button, text] : { std::pair { areas.playButton, "Run/Stop" }, std::pair { areas.recordButton, "Rec" } })
        if (drawable (button))
            g.drawText (text, button.getX() - 7, play.getBottom() + 2, button.getWidth() + 14, 14, juce::Justification::centred, false);

    const auto arrow = [&g, &frame] (juce::Rectangle<int> area, ArrowDirection direction)
    {
        if (! drawable (area))
            return;
        drawButtonBackground (g, area, isHovered (frame, area));
        drawArrowTriangle (g, area.toFloat(), direction, juce::Colour (colours::darkGlyph), 0.3f);
    };
    arrow (areas.segmentPrev, ArrowDirection::left);
    arrow (areas.segmentNext, ArrowDirection::right);
    arrow (areas.lengthPrev, ArrowDirection::left);
    arrow (areas.lengthNext, ArrowDirection::right);
    auto* segment = services.activeSegment();
    const auto segmentIndex = services.sequencerModel != nullptr ? services.activeSegmentIndex() : -1;
    // Segment 3 shows as 03, while the -1 that stands for no model stays unpadded.
    drawValueBox (g, areas.segmentDisplay, segmentIndex >= 0 ? juce::String (segmentIndex).paddedLeft ('0', 2) : juce::String (segmentIndex));
    // Without an active segment the display shows 2 when there is a model and 0 when there is
    // none.
    drawValueBox (g, areas.lengthDisplay, juce::String (segment != nullptr ? segment->getLengthBars() : services.sequencerModel != nullptr ? 2
                                                                                                                                           : 0));

    const auto toolbarImage = [&g, &frame] (juce::Rectangle<int> area, const char* image, bool enabled)
    {
        if (! drawable (area))
            return;
        // A disabled button does not react to the pointer.
        const auto hovered = enabled && isHovered (frame, area);
        if (skinLoaded())
            drawIconButton (g, area, skinImage (image), 0.22f, hovered);
        else
            drawHeaderButton (g, area, {}, hovered);
        if (! enabled)
            disable (g, area);
    };
    // The limits sit a hair inside 128 and 1, so a zoom that differs from them only by rounding
    // already greys out its button.
    toolbarImage (areas.zoomIn, "zoom_png", state.timeZoom < 127.9999);
    toolbarImage (areas.zoomOut, "unzoom_png", state.timeZoom > 1.0001);

    if (drawable (areas.follow))
    {
        drawHeaderButton (g, areas.follow, {}, isHovered (frame, areas.follow));
        MachineAssets::drawLed (g, juce::Rectangle<float> (10.0f, 10.0f).withCentre (areas.follow.toFloat().getCentre()), state.followPlayhead);
    }
    if (drawable (areas.clear))
    {
        if (const auto face = skinImage ("buttonrednew_png"); face.isValid())
            drawFitted (g, face, areas.clear);
        else
            fillRounded (g, areas.clear, juce::Colour (colours::red), 4.0f);
        drawCross (g, areas.clear, juce::Colours::white);
    }
    drawHeaderButton (g, areas.copy, {}, isHovered (frame, areas.copy));
    drawHeaderButton (g, areas.paste, {}, isHovered (frame, areas.paste));
    if (drawable (areas.select))
    {
        // The button stays highlighted for as long as select mode is on, not just under the
        // pointer.
        drawIconButton (g, areas.select, skinImage ("select_png"), 0.12f, selection.isSelectMode() || isHovered (frame, areas.select));
        MachineAssets::drawLed (g, juce::Rectangle<float> (10.0f, 10.0f).withCentre (areas.select.toFloat().getCentre()), selection.isSelectMode());
    }
    drawValueBox (g, areas.tempo, juce::String (frame.tempo, 1));
    drawValueBox (g, areas.swing, juce::String (juce::roundToInt (frame.swing)) + "%");

    // The undo state is read on every paint. Without a history both buttons appear disabled.
    const auto* history = services.editHistory != nullptr ? &services.editHistory->getUndoManager() : nullptr;
    toolbarImage (areas.undo, "undo_png", history != nullptr && history->canUndo());
    toolbarImage (areas.redo, "redo_png", history != nullptr && history->canRedo());
}

void DrumGridPainter::paintCaptions (juce::Graphics& g)
{
    const auto& areas = state.areas;
    const auto* segment = services.activeSegment();
    // Decides whether the paste button is captioned as appending to existing hits or as pasting
    // into an empty segment.
    const auto hasHits = segment != nullptr && segment->getNumEvents() > 0;
    const std::pair<juce::Rectangle<int>, juce::String> captions[] = {
        { areas.undo, "Undo" },
        { areas.redo, "Redo" },
        { areas.segmentDisplay, "Segment #" },
        { areas.lengthDisplay, "Seg Length" },
        { areas.zoomIn, "Zoom +" },
        { areas.zoomOut, "Zoom -" },
        { areas.follow, "Scroll" },
        { areas.clear, "Clear" },
        { areas.copy, "Copy" },
        { areas.select, "Select" },
        { areas.paste, hasHits ? "Append" : "Paste" },
        { areas.bankButton, geometry.isPiano() ? "Pad" : "Bank" },
        { areas.divisionButton, "Grid" },
        { areas.swing, "Swing" },
        { areas.tempo, "Tempo" },
    };
    for (const auto& [control, text] : captions)
        drawCaption (g, control, text);
}

//==============================================================================
void DrumGridPainter::paintPianoKeys (juce::Graphics& g, const Frame& frame)
{
    const auto& areas = state.areas;
    const auto& lane = areas.lane;
    const auto& column = areas.rowHeader;
    const auto accent = juce::Colour (colours::accent);
    // The row that matches the pad's own pitch, rounded to a semitone: 2.6 rounds to 3 and gives
    // row 45. It is limited to the 88 rows.
    const auto padRow = juce::jlimit (0, 87, 48 - juce::roundToInt (geometry.currentPadPitch()));
    const auto keyLeft = column.getX() + (state.hasMinimumRowHeights() ? 18 : 12);
    const auto white = skinImage ("pianokeywhite_png");
    const auto black = skinImage ("pianokeyblack_png");
    // Taken once for the loop; rows outside the repainted part are passed over before any image is
    // drawn.
    const auto clip = g.getClipBounds();
    for (int row = 0; row < geometry.rowCount(); ++row)
    {
        const auto bounds = geometry.rowBounds (row);
        if (! showsRow (bounds, lane, clip))
            continue;
        const juce::Rectangle<int> key (keyLeft, bounds.getY(), juce::jmax (1, column.getRight() - keyLeft), bounds.getHeight());
        const auto pc = geometry.pitchClassOfRow (row);
        // The black keys of an octave, with C as 0.
        const auto isBlack = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
        // A black key takes 62% of the width, and its label goes into the free part to the right.
        const auto blackWidth = juce::jmax (1, juce::roundToInt (0.62 * key.getWidth()));
        const auto inWindow = geometry.isRowInPitchWindow (row);

        // The pad's row is tinted twice: here across the whole row, and again on the key after it
        // is drawn, because the key covers this first tint.
        if (row == padRow)
        {
            g.setColour (accent.withAlpha (0.18f));
            g.fillRect (bounds);
        }
        if (! inWindow)
        {
            g.setColour (juce::Colours::black.withAlpha (0.3f));
            g.fillRect (bounds);
        }
        if (isBlack)
        {
            const auto part = key.withWidth (blackWidth);
            if (black.isValid())
                drawFitted (g, black, part);
            else
            {
                g.setColour (juce::Colour (colours::blackKey));
                g.fillRoundedRectangle (part.toFloat().reduced (0.5f, 1.0f), 2.5f);
            }
        }
        else if (white.isValid())
            drawFitted (g, white, key);
        else
        {
            const auto r = key.toFloat().reduced (0.5f);
            g.setColour (juce::Colour (colours::whiteKey));
            g.fillRoundedRectangle (r, 2.5f);
            g.setColour (juce::Colour (colours::whiteKeyOutline));
            g.drawRoundedRectangle (r, 2.5f, 1.0f);
        }
        if (row == padRow)
        {
            g.setColour (accent.withAlpha (0.45f));
            g.fillRoundedRectangle (key.toFloat().reduced (0.5f), 2.5f);
        }
        // The same row number serves for auditioned pads and notes, so the flag decides which view
        // shows the mark.
        if (frame.auditionIsNote && frame.auditionRow == row)
        {
            g.setColour (juce::Colours::black.withAlpha (0.18f));
            g.fillRoundedRectangle (key.toFloat().reduced (0.5f), 2.5f);
        }
        if (selection.isRowSelected (row))
        {
            g.setColour (accent.withAlpha (0.35f));
            g.fillRect (key);
            g.setColour (accent);
            g.drawRect (key, 2);
        }
        // Row 0 reads +48, row 48 reads 0 and row 87 reads -39. Positive values get their sign
        // added by hand.
        const auto semitone = 48 - juce::jmin (row, 87);
        auto labelArea = isBlack ? key.withTrimmedLeft (blackWidth) : key;
        labelArea = labelArea.reduced (6, 0);
        if (drawable (labelArea))
        {
            g.setColour (juce::Colour (0xff333333));
            // The text grows with the row but stays between 10 and 15: a row of 30 pixels gives
            // 13.5, and one of 20 would give 9 and is raised to 10.
            g.setFont (sansFont (juce::jlimit (10.0f, 15.0f, 0.45f * static_cast<float> (bounds.getHeight()))));
            g.drawText ((semitone > 0 ? "+" : "") + juce::String (semitone), labelArea, juce::Justification::centredRight, false);
        }
        // Comes after the label, so that the key and its number are both dimmed outside the pitch
        // window.
        if (! inWindow)
        {
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            g.fillRoundedRectangle (key.toFloat(), 2.5f);
        }
    }
}

void DrumGridPainter::paintPadRowHeaders (juce::Graphics& g, const Frame& frame)
{
    const auto& areas = state.areas;
    const auto& lane = areas.lane;
    const auto left = areas.rowHeader.getX() + (state.hasMinimumRowHeights() ? 22 : 16);
    const auto accent = juce::Colour (colours::accent);
    const auto skin = skinLoaded();
    const auto& stripImage = MachineAssets::stripLabelPlate();
    const auto& muteFace = MachineAssets::stripLeftButton();
    const auto& soloFace = MachineAssets::stripRightButton();
    const auto& lampBase = MachineAssets::stripLedSocket();
    const auto padFace = skin ? MachineAssets::pad() : juce::Image();
    const auto lampLit = skinImage ("solomuteled_png");

    // Under the pointer the image shrinks to 92% while the overlay still covers the full area,
    // which makes the button look pressed without moving its bounds.
    const auto imageButton = [&g, &frame] (const juce::Image& image, juce::Rectangle<int> area)
    {
        if (! drawable (area))
            return;
        if (isHovered (frame, area))
        {
            drawFitted (g, image, area.toFloat().withSizeKeepingCentre (0.92f * area.getWidth(), 0.92f * area.getHeight()).toNearestInt());
            g.setColour (juce::Colour (colours::pressedOverlay));
            g.fillRoundedRectangle (area.toFloat(), 2.0f);
        }
        else
            drawFitted (g, image, area);
    };

    const auto clip = g.getClipBounds();
    for (int row = 0; row < geometry.rowCount(); ++row)
    {
        const auto bounds = geometry.rowBounds (row);
        if (! showsRow (bounds, lane, clip))
            continue;
        const auto pad = geometry.padForRow (row);
        const auto header = juce::Rectangle<int>::leftTopRightBottom (left, bounds.getY(), lane.getX(), bounds.getBottom());
        // When only a part of the lane to the right of the headers is repainted, as for the moving
        // playhead, the header work is skipped.
        if (header.getRight() <= clip.getX())
            continue;
        if (skin && stripImage.isValid())
            drawFitted (g, stripImage, header);
        // This fill lies beneath the buttons; the outline of a selected row is drawn at the end of
        // the loop, over them.
        if (selection.isRowSelected (row))
        {
            g.setColour (accent.withAlpha (0.28f));
            g.fillRect (header);
        }

        if (const auto button = geometry.padButtonBounds (row); drawable (button))
        {
            auto face = button;
            // An auditioned pad shrinks slightly, to 98%. Its overlay and colour strip keep the
            // full button size.
            if (frame.auditionRow == row && ! frame.auditionIsNote)
                face = button.toFloat().withSizeKeepingCentre (0.98f * button.getWidth(), 0.98f * button.getHeight()).toNearestInt();
            if (padFace.isValid())
                drawFitted (g, padFace, face);
            else
                fillRounded (g, face, juce::Colour (colours::darkFace).brighter (0.1f), 3.0f);
            if (frame.auditionRow == row && ! frame.auditionIsNote)
            {
                g.setColour (juce::Colour (colours::auditionedOverlay));
                g.fillRoundedRectangle (button.toFloat().reduced (2.0f), 4.0f);
            }
            g.setColour (padColour (row));
            g.fillRect (button.withWidth (juce::jmin (4, button.getWidth())));
            const auto* parameters = services.padParameters (pad);
            // The lane's name is added only when the pad has parameters; otherwise the pad label
            // stands alone.
            const auto label = padLabel (pad) + (parameters != nullptr ? " - " + laneLabel (*parameters) : juce::String());
            g.setColour (juce::Colour (colours::rowLabel));
            // The size follows the button's width within 11 to 20: a width of 100 gives 16.
            g.setFont (sansFont (juce::jlimit (11.0f, 20.0f, 0.16f * static_cast<float> (button.getWidth()))));
            g.drawFittedText (label, button.reduced (6), juce::Justification::centred, 3, 0.85f);
            if (parameters != nullptr && padHostsInstrument (*parameters))
                drawInstrumentBadge (g, button);
        }

        const auto mute = geometry.muteButtonBounds (row);
        const auto solo = geometry.soloButtonBounds (row);
        const auto clear = geometry.clearButtonBounds (row);
        // A row without a pad has a negative number, which must not reach the model; its lamps
        // stay dark.
        const auto muted = services.sequencerModel != nullptr && pad >= 0 && services.sequencerModel->isPadMuted (pad);
        const auto soloed = services.sequencerModel != nullptr && pad >= 0 && services.sequencerModel->isPadSoloed (pad);
        if (skin && muteFace.isValid())
            imageButton (muteFace, mute);
        else if (drawable (mute))
        {
            fillRounded (g, mute, juce::Colour (colours::red), 3.0f);
            g.setColour (juce::Colours::white);
            g.setFont (lcdFont (12.0f));
            g.drawText ("M", mute, juce::Justification::centred, false);
        }
        if (skin && soloFace.isValid())
            imageButton (soloFace, solo);
        else if (drawable (solo))
        {
            fillRounded (g, solo, juce::Colour (colours::buttonFace), 3.0f);
            g.setColour (juce::Colour (colours::darkGlyph));
            g.setFont (lcdFont (12.0f));
            g.drawText ("S", solo, juce::Justification::centred, false);
        }
        // The socket is drawn for both lamps, and the lit image goes over it only for a state that
        // is on.
        if (skin)
            for (const auto& [lamp, lit] : { std::pair { geometry.muteLampBounds (row), muted }, std::pair { geometry.soloLampBounds (row), soloed } })
                if (drawable (lamp))
                {
                    drawFitted (g, lampBase, lamp);
                    if (lit)
                        drawFitted (g, lampLit, lamp);
                }
        if (drawable (clear))
        {
            // The clear button borrows the mute button's face, and the cross drawn afterwards
            // tells them apart.
            if (skin && muteFace.isValid())
                imageButton (muteFace, clear);
            else
                fillRounded (g, clear, juce::Colour (colours::red), 3.0f);
            drawCross (g, clear, juce::Colours::white);
        }
        if (selection.isRowSelected (row))
        {
            g.setColour (accent);
            // The separator bars reach one pixel to either side of a row boundary, so the outline
            // is drawn in by one pixel at the top and bottom to keep clear of them.
            g.drawRect (juce::Rectangle<int>::leftTopRightBottom (left, bounds.getY() + 1, lane.getX(), bounds.getBottom() - 1), 2);
        }
    }
}

void DrumGridPainter::paintRowSeparators (juce::Graphics& g)
{
    const auto& areas = state.areas;
    const auto& lane = areas.lane;
    const auto left = areas.rowHeader.getX() + (state.hasMinimumRowHeights() ? 22 : 16);
    g.setColour (juce::Colour (skinLoaded() ? colours::separatorWithAssets : colours::separatorPlain));
    // One more boundary than there are rows, so the last row gets a closing line as well.
    for (int boundary = 0; boundary <= geometry.rowCount(); ++boundary)
    {
        const auto y = lane.getY() + geometry.rowTop (boundary) - state.rowScroll;
        // There is no clip to the lane here, so boundaries scrolled out of it must be skipped or
        // they would be drawn over other controls.
        if (y < lane.getY() || y > lane.getBottom())
            continue;
        juce::Path bar;
        // The flags round only the two left corners; the right end meets the lane squarely.
        bar.addRoundedRectangle (static_cast<float> (left), static_cast<float> (y - 1), static_cast<float> (lane.getX() - left), 2.0f, 1.5f, 1.5f,
                                 true, false, true, false);
        g.fillPath (bar);
    }
    g.setColour (juce::Colour (colours::separatorPlain));
    g.fillRect (left - 2, lane.getY(), 2, lane.getHeight());
}

//==============================================================================
void DrumGridPainter::paintGridLines (juce::Graphics& g)
{
    const auto& areas = state.areas;
    const auto T = geometry.segmentTicks();
    if (T <= 0)
        return;
    const auto& lane = areas.lane;
    const auto D = geometry.divisionTicks();
    const auto Q = services.ppq();
    const auto* segment = services.activeSegment();
    // Without a segment, a bar is taken as four quarter notes.
    const auto B = segment != nullptr ? segment->ticksPerBar (Q) : Q * 4;
    const auto grey = juce::Colour (colours::lightGrey);
    const auto clip = g.getClipBounds().getIntersection (lane);
    const auto vertical = [&g, &lane, &clip, this] (int tick)
    {
        // Half a pixel to the left centres the one pixel line on its tick.
        const auto x = geometry.tickToX (tick) - 0.5f;
        if (x + 1.0f < static_cast<float> (clip.getX()) || x > static_cast<float> (clip.getRight()))
            return;
        g.fillRect (juce::Rectangle<float> (x, static_cast<float> (lane.getY()), 1.0f, static_cast<float> (lane.getHeight())));
    };
    // Division lines are left out when more than 512 would be needed: 1920 ticks in steps of 120
    // make 16, but steps of 1 would make 1920. Requiring a step of at least 1 also prevents a
    // division by zero and an endless loop.
    if (D >= 1 && T / D <= 512)
    {
        g.setColour (grey.withAlpha (0.1f));
        // Lines that fall on a beat are left to the next loop. Drawing both would stack two
        // translucent lines and change the beat's brightness.
        for (int t = 0; t <= T; t += D)
            if (Q < 1 || t % Q != 0)
                vertical (t);
    }
    if (Q > 0)
        for (int t = 0; t <= T; t += Q)
        {
            // With 480 ticks per quarter and 1920 per bar, ticks 0 and 1920 get the strong line
            // and 480, 960 and 1440 the weaker one.
            g.setColour (grey.withAlpha (B >= 1 && t % B == 0 ? 0.45f : 0.24f));
            vertical (t);
        }
    g.setColour (grey.withAlpha (0.1f));
    for (int boundary = 0; boundary <= geometry.rowCount(); ++boundary)
    {
        const auto y = static_cast<float> (lane.getY() + geometry.rowTop (boundary) - state.rowScroll) - 0.5f;
        if (y + 1.0f < static_cast<float> (lane.getY()) || y > static_cast<float> (lane.getBottom()))
            continue;
        g.fillRect (juce::Rectangle<float> (static_cast<float> (lane.getX()), y, static_cast<float> (lane.getWidth()), 1.0f));
    }
}

void DrumGridPainter::paintHits (juce::Graphics& g)
{
    const auto& areas = state.areas;
    const auto& lane = areas.lane;
    if (geometry.segmentTicks() <= 0 || ! drawable (lane))
        return;
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (lane);
    // Only what the repaint asked for is drawn: a playhead tick repaints two thin columns.
    const auto laneF = lane.toFloat().getIntersection (g.getClipBounds().toFloat());
    const auto tps = geometry.ticksPerSecond();
    const auto piano = geometry.isPiano();
    const auto pianoColour = padColour (geometry.currentPad());
    for (const auto& hit : services.segmentHits())
    {
        // A negative row means the hit has no place in the present view.
        const auto row = geometry.rowForHit (hit);
        if (row < 0)
            continue;
        const auto r = geometry.hitRect (hit, row);
        // The margin of 12 keeps hits whose shadow alone reaches into the repainted part. The
        // shadow grows by up to 6.6 pixels and is shifted by at most 2, so it stays within that.
        if (r.getRight() + 12.0f < laneF.getX() || r.getX() - 12.0f > laneF.getRight() || r.getBottom() + 12.0f < laneF.getY()
            || r.getY() - 12.0f > laneF.getBottom())
            continue;
        const auto v = juce::jlimit (0.0f, 1.0f, hit.velocity);
        // Soft hits stay visible: velocity 0 gives an opacity of 0.3, 0.5 gives 0.65 and 1 gives
        // 1.
        const auto a = 0.3f + 0.7f * v;
        // Grid colours repeat every eight rows, while the piano roll shows a single pad and so
        // uses a single colour.
        const auto c = piano ? pianoColour : padColour (row % 8);

        // The shadow goes first and the body over it; waveform, gate arrows and selection outline
        // follow on top.
        paintHitShadow (g, r, a);
        paintHitBody (g, r, c, a);

        drawHitWaveform (g, hit, r, c, a, tps);

        if (hit.eventPad >= 0 && hit.eventPad < 32 && geometry.padUsesGate (hit.eventPad))
        {
            // The arrow's height follows the hit's but stops at 8 pixels: a hit 10 pixels high
            // gets 4.5.
            const auto u = juce::jmin (0.45f * r.getHeight(), 8.0f);
            const auto m = r.getCentreY();
            g.setColour (juce::Colour (colours::lightGrey).withAlpha (static_cast<juce::uint8> (242)));
            juce::Path right;
            right.addTriangle (r.getRight() - 2.0f - 0.7f * u, m - u / 2.0f, r.getRight() - 2.0f - 0.7f * u, m + u / 2.0f, r.getRight() - 2.0f, m);
            g.fillPath (right);
            // The left arrow appears only when both fit with 6 pixels to spare. For arrows of 8
            // pixels that takes a width of at least 17.2.
            if (! piano && hit.gateLength > 0 && r.getWidth() >= 2.0f * 0.7f * u + 6.0f)
            {
                juce::Path left;
                left.addTriangle (r.getX() + 2.0f + 0.7f * u, m - u / 2.0f, r.getX() + 2.0f + 0.7f * u, m + u / 2.0f, r.getX() + 2.0f, m);
                g.fillPath (left);
            }
        }
        if (selection.isHitSelected (hit.eventId))
        {
            g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (242)));
            g.drawRoundedRectangle (r.expanded (1.0f), 2.0f, 1.6f);
        }
    }
}

// Fills the hit with a vertical gradient, darker at the top and bottom edges, normally by way of a
// cached sprite. Hits that share size, sub-pixel position, opacity and colour use the same sprite.
void DrumGridPainter::paintHitBody (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c, float a)
{
    const auto fill = [c, a] (juce::Graphics& target, juce::Rectangle<float> body)
    {
        const auto edge = scaledRgb (c, 0.64516f).withAlpha (a);
        juce::ColourGradient gradient (edge, 0.0f, body.getY(), edge, 0.0f, body.getBottom(), false);
        gradient.addColour (0.5, c.withAlpha (a));
        target.setGradientFill (gradient);
        target.fillRoundedRectangle (body, 2.0f);
    };
    // Sizes are counted in quarter pixels, so that hits of nearly equal width share a sprite: 20.1
    // pixels gives 80 and is drawn as 20.
    const auto w = juce::roundToInt (r.getWidth() * 4.0f);
    const auto h = juce::roundToInt (r.getHeight() * 4.0f);
    // A sprite is drawn pixel for pixel only at scale 1; scaled, it would blur the edges.
    const auto unscaled = std::abs (g.getInternalContext().getPhysicalPixelScaleFactor() - 1.0f) < 1.0e-4f;
    // Bodies over 256 pixels on a side are filled directly, which keeps the cached images small.
    // The position must be finite because it is converted to whole numbers below.
    if (! unscaled || w > 4 * 256 || h > 4 * 256 || w <= 0 || h <= 0 || ! std::isfinite (r.getX()) || ! std::isfinite (r.getY()))
    {
        fill (g, r);
        return;
    }
    // Drawn at the whole pixel below the hit's corner, the quarter-pixel rest inside the sprite.
    const auto x = std::floor (r.getX());
    const auto y = std::floor (r.getY());
    // The remainder is rounded to quarters from 0 to 4. An x of 10.3 leaves 1, so the body starts
    // 0.25 pixels into a sprite drawn at 10; an x of 10.9 leaves 4 and starts a full pixel in.
    const auto fx = juce::roundToInt ((r.getX() - x) * 4.0f);
    const auto fy = juce::roundToInt ((r.getY() - y) * 4.0f);
    // Each remainder is at most 4, so multiplying one by 8 packs the pair into one number without
    // collisions. Anything else that changes the look of a body has to join this key, or hits
    // would share the wrong sprite.
    const auto key = std::make_tuple (w, h, fx * 8 + fy, juce::roundToInt (a * 255.0f), c.getARGB());
    auto found = bodySprites.find (key);
    if (found == bodySprites.end())
    {
        // A full cache is emptied as a whole, which bounds its memory; the sprites still in use
        // are drawn again as they come up.
        if (bodySprites.size() >= 1024)
            bodySprites.clear();
        const juce::Rectangle<float> body (static_cast<float> (fx) / 4.0f, static_cast<float> (fy) / 4.0f, static_cast<float> (w) / 4.0f,
                                           static_cast<float> (h) / 4.0f);
        // Rounded up with one pixel to spare, so the smoothed right and bottom edges are not cut
        // off.
        juce::Image sprite (juce::Image::ARGB, static_cast<int> (std::ceil (body.getRight())) + 1, static_cast<int> (std::ceil (body.getBottom())) + 1,
                            true);
        juce::Graphics sg (sprite);
        fill (sg, body);
        found = bodySprites.emplace (key, std::move (sprite)).first;
    }
    g.drawImageAt (found->second, static_cast<int> (x), static_cast<int> (y));
}

void DrumGridPainter::paintHitShadow (juce::Graphics& g, juce::Rectangle<float> r, float a)
{
    // Six rounded rectangles, each grown by 1.1 px more, in black at 0.06 of the hit's opacity.
    const auto drawLayers = [] (juce::Graphics& target, juce::Rectangle<float> body, float opacity)
    {
        for (int k = 6; k >= 1; --k)
        {
            const auto grow = 1.1f * static_cast<float> (k);
            target.setColour (juce::Colours::black.withAlpha (0.06f * opacity));
            // The corner radius grows with the layer, from the body's own 2, so the outlines stay
            // parallel. The layers overlap, which makes the shadow darkest near the hit and lets
            // it fade outwards.
            target.fillRoundedRectangle (body.expanded (grow), grow + 2.0f);
        }
    };
    const auto shadow = r.translated (2.0f, 1.5f);
    const auto w = juce::roundToInt (r.getWidth() * 4.0f);
    const auto h = juce::roundToInt (r.getHeight() * 4.0f);
    if (w > 4 * 256 || h > 4 * 256 || w <= 0 || h <= 0)
    {
        drawLayers (g, shadow, a);
        return;
    }
    // The widest layer reaches 6.6 pixels beyond the body, so 8 on each side holds it. A larger
    // growth in the layers would need a larger margin.
    constexpr int margin = 8;
    // Colour and sub-pixel position are absent from this key because the shadow is black and
    // placed on whole pixels.
    const auto key = std::make_tuple (w, h, juce::roundToInt (a * 255.0f));
    auto found = shadowSprites.find (key);
    if (found == shadowSprites.end())
    {
        if (shadowSprites.size() >= 256)
            shadowSprites.clear();
        const juce::Rectangle<float> body (static_cast<float> (margin), static_cast<float> (margin), static_cast<float> (w) / 4.0f,
                                           static_cast<float> (h) / 4.0f);
        juce::Image sprite (juce::Image::ARGB, static_cast<int> (std::ceil (body.getRight())) + margin,
                            static_cast<int> (std::ceil (body.getBottom())) + margin, true);
        juce::Graphics sg (sprite);
        drawLayers (sg, body, a);
        found = shadowSprites.emplace (key, std::move (sprite)).first;
    }
    // To the nearest pixel: a soft shadow half a pixel off shows no difference, and a plain blit
    // costs a fraction of a resampled one.
    g.drawImageAt (found->second, juce::roundToInt (shadow.getX()) - margin, juce::roundToInt (shadow.getY()) - margin);
}

void DrumGridPainter::paintLaneOverlays (juce::Graphics& g)
{
    const auto& areas = state.areas;
    // Comes after the hits, so the fade at the lane's edges darkens them too.
    CanvasShading::drawEdgeFade (g, areas.lane, 14.0f, 0.58f);

    // An empty rectangle means that no marquee is being shown.
    if (const auto marqueeRect = gestures.shownMarquee(); marqueeRect.getWidth() > 0.0f && marqueeRect.getHeight() > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.fillRect (marqueeRect);
        g.setColour (juce::Colours::white.withAlpha (0.85f));
        g.drawRect (marqueeRect, 1.0f);
    }

    if (const auto badge = gestures.deleteBadgeBounds(); ! badge.isEmpty())
    {
        fillRounded (g, badge, juce::Colour (colours::darkFace), 4.0f);
        g.setColour (withAlpha (colours::blue, 0.8f));
        g.drawRoundedRectangle (badge.toFloat(), 4.0f, 1.0f);
        drawCross (g, badge, juce::Colours::white);
    }

    const auto& strip = areas.velocityLane;
    if (geometry.isPiano() && drawable (strip) && geometry.segmentTicks() > 0)
    {
        g.setColour (juce::Colour (colours::lane).darker (0.2f));
        g.fillRect (strip);
        g.setColour (withAlpha (colours::lightGrey, 0.1f));
        g.drawRect (strip, 1);
        const auto colour = padColour (geometry.currentPad());
        const auto pad = geometry.currentPad();
        // The slack of 4 pixels keeps the 3 pixel bar of a hit that sits right on the lane's edge.
        const auto low = static_cast<float> (areas.lane.getX() - 4);
        const auto high = static_cast<float> (areas.lane.getRight() + 4);
        const auto barSpace = static_cast<float> (strip.getHeight() - 4);
        for (const auto& hit : services.segmentHits())
        {
            // The strip shows the current pad alone, so hits of other pads at the same tick do not
            // hide its bars.
            if (hit.eventPad != pad)
                continue;
            const auto x = geometry.tickToX (hit.tick);
            if (x < low || x > high)
                continue;
            const auto selected = selection.isHitSelected (hit.eventId);
            // Bars stand 2 pixels above the strip's bottom and leave 2 free at the top. In a strip
            // 44 pixels high, velocity 0.5 gives a bar of 20 and velocity 1 one of 40.
            const auto h = barSpace * juce::jlimit (0.0f, 1.0f, hit.velocity);
            g.setColour (colour.withAlpha (selected ? 0.95f : 0.55f));
            g.fillRect (juce::Rectangle<float> (x - 1.5f, static_cast<float> (strip.getBottom() - 2) - h, 3.0f, h));
        }
    }
}

// Call this after paint if the line is to lie over the hits. A negative tick means there is no
// playhead to show.
void DrumGridPainter::paintPlayhead (juce::Graphics& g, int playheadTick) const
{
    const auto& areas = state.areas;
    if (playheadTick < 0 || geometry.segmentTicks() <= 0)
        return;
    const auto& lane = areas.lane;
    const auto x = geometry.tickToX (playheadTick);
    if (x < static_cast<float> (lane.getX()) || x > static_cast<float> (lane.getRight()))
        return;
    auto bottom = static_cast<float> (lane.getBottom());
    // In the piano roll the line runs on through the velocity strip, including the space between
    // it and the lane.
    if (geometry.isPiano() && drawable (areas.velocityLane))
        bottom = static_cast<float> (areas.velocityLane.getBottom());
    g.setColour (juce::Colour (colours::blue));
    // Two pixels wide, centred on the tick.
    g.fillRect (juce::Rectangle<float> (x - 1.0f, static_cast<float> (lane.getY()), 2.0f, bottom - static_cast<float> (lane.getY())));
}
} // namespace tulo
