/*
 * Paints the song timeline from back to front: backdrop, title and view switch, then the step
 * controls, the blocks with their value lanes and playhead, and finally the assign overlays. The
 * view-model is asked for fresh blocks on each paint, and the geometry worked out from them is
 * shared by the block row and the lanes so that the two line up. While a block is being dragged,
 * the row and lanes show a reordered copy, but the playhead keeps to the stored order. Tinted
 * block images are cached between paints; the rest is redrawn each time.
 */
#include "ui/sequencer/SongTimelineComponent.h"

#include "ui/face/TextContrast.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/sequencer/DrumGridDrawing.h"
#include "ui/sequencer/SongViewDrawing.h"
#include "ui/waveform/CanvasShading.h"

#include <cmath>

namespace tulo
{
namespace
{
    using namespace songview;

    const juce::Colour ink (colours::ink);
    const juce::Colour accent (colours::accent);
    const juce::Colour lightGrey (colours::lightGrey);
    const juce::Colour noSegment (colours::noSegment);
    const juce::Colour playheadColour (colours::playhead);
    // Indexed by segment number modulo eight, so segments 2 and 10 share a colour. The segment
    // must not be negative, because the remainder would then index before the array.
    const juce::uint32 palette[] = { 0xffe53935, 0xfffb8c00, 0xfffdd835, 0xff43a047, 0xff00acc1, 0xff3949ab, 0xff8e24aa, 0xffec407a };

    // The box is centred on the control and spans from 20 to 2 px above its top: a control at y
    // 100 gets its caption between 80 and 98. Its fixed 160 px width lets a caption be wider than
    // a small button.
    void drawCaption (juce::Graphics& g, juce::Rectangle<int> control, const juce::String& text)
    {
        g.setColour (lightGrey);
        g.setFont (labelFont (14.72f));
        g.drawText (text, juce::Rectangle<int> (160, 18).withCentre ({ control.getCentreX(), control.getY() - 20 + 9 }), juce::Justification::centred, false);
    }

    juce::String twoDigits (int n)
    {
        return juce::String (n).paddedLeft ('0', 2);
    }

    // Only positive values need a sign added: 3 gives "+3", 0 gives "0" and -2 already carries its
    // minus.
    juce::String transposeText (int semitones)
    {
        return semitones >= 1 ? "+" + juce::String (semitones) : juce::String (semitones);
    }

    /** Stretches the image's 48 px corners, edges and middle over the rectangle with corners
        of at most 9 px, so a block keeps its rounded cap at any width. */
    void drawNineSlice (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> r)
    {
        // Two 48 px corners use up 96 px, so a smaller image has no middle left to stretch and
        // nothing is drawn. drawBlock makes the same size test before it takes this path.
        if (image.getWidth() <= 96 || image.getHeight() <= 96 || r.isEmpty())
            return;
        const auto iw = image.getWidth();
        const auto ih = image.getHeight();
        constexpr int c = 48;
        // Below 18 px the corners shrink to half the side, so they never overlap. A 10 px wide
        // block gets two 5 px corners and a middle of no width.
        const auto cw = juce::jmin (9.0f, r.getWidth() / 2.0f);
        const auto ch = juce::jmin (9.0f, r.getHeight() / 2.0f);
        // Four boundaries enclose three slices per axis. An image 200 px wide is cut at 0, 48, 152
        // and 200, and the destination arrays below follow the same order.
        const int sx[] = { 0, c, iw - c, iw };
        const int sy[] = { 0, c, ih - c, ih };
        const float dx[] = { r.getX(), r.getX() + cw, r.getRight() - cw, r.getRight() };
        const float dy[] = { r.getY(), r.getY() + ch, r.getBottom() - ch, r.getBottom() };
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
            {
                const juce::Rectangle<float> dest (dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]);
                // Middle slices collapse to nothing in narrow or low rectangles and are passed
                // over.
                if (dest.getWidth() <= 0.0f || dest.getHeight() <= 0.0f)
                    continue;
                const auto part = image.getClippedImage ({ sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row] });
                g.drawImage (part, dest, juce::RectanglePlacement::stretchToFit);
            }
    }
} // namespace

// Half a hundredth is the limit below which two decimals would print as .00, so 120.004 shows as
// "120" while 120.25 keeps its decimals.
juce::String SongTimelineComponent::laneTempoText (double bpm)
{
    const auto nearest = std::round (bpm);
    return std::abs (bpm - nearest) >= 0.005 ? juce::String (bpm, 2) : juce::String (static_cast<int> (nearest));
}

// Segment 7 played three times reads "Seg 07  x3"; a single pass gets no suffix.
juce::String SongTimelineComponent::blockLabel (const TimelineBlock& block)
{
    auto label = block.hasSegment ? "Seg " + twoDigits (block.segment) : juce::String ("--");
    if (block.repeat > 1)
        label << "  x" << block.repeat;
    return label;
}

// Shows the step's own override only. With "Off" here, the SW lane still prints the swing value
// the block carries.
juce::String SongTimelineComponent::swingValueText (const TimelineBlock& block)
{
    return block.hasSwing ? juce::String (juce::roundToInt (block.swing)) + "%" : juce::String ("Off");
}

// Uses the skin's picture for the mode when there is a valid one and otherwise draws a pill with a
// knob. The labels are drawn either way, the LEDs only with a skin loaded.
void drawViewSwitch (juce::Graphics& g, const ViewSwitchLayout& layout, int mode, juce::Colour text)
{
    if (const auto image = drumgrid::skinImage (mode == 0 ? "timeline_png" : "songtracker_png"); image.isValid())
        g.drawImage (image, layout.graphic.toFloat(), juce::RectanglePlacement::centred);
    else
    {
        const auto body = layout.graphic.toFloat().reduced (10.0f, 8.0f);
        g.setColour (juce::Colour (0xff222222));
        g.fillRoundedRectangle (body, body.getHeight() * 0.5f);
        // The knob is a square as wide as the pill is high, moved by the remaining width for
        // Tracker. In a 50 by 20 body it travels 30 px and ends flush right.
        const auto knob = body.withWidth (body.getHeight()).translated (mode == 0 ? 0.0f : body.getWidth() - body.getHeight(), 0.0f);
        g.setColour (juce::Colour (0xffe0e0e0));
        g.fillEllipse (knob.reduced (2.0f));
    }

    // The 16 px label line runs from 13 px above the graphic's centre to 3 px below it, which
    // leaves room for the LEDs starting at 4 px below.
    const auto labelTop = layout.graphic.getCentreY() - 13;
    const auto font = labelFont (16.0f);
    g.setColour (text);
    g.setFont (font);
    g.drawText ("Timeline", layout.timelineLabel.withY (labelTop).withHeight (16), juce::Justification::centredRight, false);
    g.drawText ("Tracker", layout.trackerLabel.withY (labelTop).withHeight (16), juce::Justification::centredLeft, false);
    if (drumgrid::skinLoaded())
    {
        const auto ledTop = static_cast<float> (layout.graphic.getCentreY() + 4);
        // Timeline is right-aligned and Tracker left-aligned, so each text's centre is found from
        // its aligned edge and half its measured width, not from the middle of the label
        // rectangle.
        const auto timelineCentre = static_cast<float> (layout.timelineLabel.getRight()) - font.getStringWidthFloat ("Timeline") / 2.0f;
        const auto trackerCentre = static_cast<float> (layout.trackerLabel.getX()) + font.getStringWidthFloat ("Tracker") / 2.0f;
        MachineAssets::drawLed (g, { timelineCentre - 5.0f, ledTop, 10.0f, 10.0f }, mode == 0);
        MachineAssets::drawLed (g, { trackerCentre - 5.0f, ledTop, 10.0f, 10.0f }, mode == 1);
    }
}

// The first test counts child components as part of the timeline. The pointer is read at paint
// time, so a highlight changes only when the area is next repainted.
bool SongTimelineComponent::isMouseOverRect (juce::Rectangle<int> r) const
{
    return isMouseOver (true) && r.contains (getMouseXYRelative());
}

// The key is the full ARGB value, so the brighter selected form of a segment colour has its own
// entry. The returned reference stays valid as further colours are added, because map entries do
// not move.
const juce::Image& SongTimelineComponent::tintedBlockImage (juce::Colour colour)
{
    if (const auto found = tintedBlocks.find (colour.getARGB()); found != tintedBlocks.end())
        return found->second;

    const auto& source = MachineAssets::songBlockCap();
    const auto w = source.getWidth();
    const auto h = source.getHeight();
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    int samples = 0;
    // Averages the cap's brightness over every second pixel of its central part, 30 to 70 percent
    // across and 40 to 60 percent down. In a 200 px square that is x 60 to 139 and y 80 to 119, so
    // the corners have no influence.
    for (int y = 2 * h / 5; y < 3 * h / 5; y += 2)
        for (int x = 3 * w / 10; x < 7 * w / 10; x += 2)
        {
            const auto p = in.getPixelColour (x, y);
            sum += (p.getFloatRed() + p.getFloatGreen() + p.getFloatBlue()) / 3.0;
            ++samples;
        }
    const auto mean = samples > 0 ? sum / samples : 0.7;

    // The cap's own shading, carried over onto the segment's colour.
    juce::Image tinted (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
    {
        // The enclosing scope ends the pixel access before the image is put in the cache.
        juce::Image::BitmapData out (tinted, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto p = in.getPixelColour (x, y);
                // The image was created cleared, so skipped pixels stay transparent and the cap
                // keeps its outline.
                if (p.getAlpha() == 0)
                    continue;
                // Brightness relative to the mean becomes a factor on the colour. With a mean of
                // 0.6, a pixel at 0.75 gives 1.25: a channel of 0.5 becomes 0.625, and one of 0.9
                // is capped at 1. The floor of 0.05 keeps a very dark cap from dividing by almost
                // zero.
                const auto t = static_cast<float> (((p.getFloatRed() + p.getFloatGreen() + p.getFloatBlue()) / 3.0) / juce::jmax (mean, 0.05));
                out.setPixelColour (x, y,
                                    juce::Colour::fromFloatRGBA (juce::jmin (1.0f, colour.getFloatRed() * t), juce::jmin (1.0f, colour.getFloatGreen() * t),
                                                                 juce::jmin (1.0f, colour.getFloatBlue() * t), p.getFloatAlpha()));
            }
    }
    return tintedBlocks.emplace (colour.getARGB(), tinted).first->second;
}

void SongTimelineComponent::paint (juce::Graphics& g)
{
    drawBackground (g, getLocalBounds());
    drawTitle (g, { 16, 0, juce::jmax (0, getWidth() - 32), 46 }, "Song Timeline");
    drawCloseCross (g, closeButton, closeHovered ? juce::Colours::black : ink);
    drawViewSwitch (g, getSwitchLayout(), 0, ink);

    // paintControls and paintBlocks use the view-model without testing it, so they must stay
    // inside this check.
    if (viewModel != nullptr)
    {
        paintControls (g);
        g.setColour (juce::Colour (colours::frame));
        g.fillRect (frame);
        paintBlocks (g);
        // Comes after the blocks so that it shades them too, and before the play button so that
        // the button stays unshaded.
        CanvasShading::drawEdgeFade (g, frame, 14.0f, 0.58f);
        // The provider is optional, and calling an empty std::function would throw, so it is
        // tested first.
        drawPlayButton (g, playButton, juce::Colour (0xff333333).interpolatedWith (juce::Colours::white, 1.0f / 11.0f),
                        isPlayingProvider && isPlayingProvider(), playHovered);
    }
    // Drawn last so that the overlays lie on top of everything painted above.
    assignHotspots.paintOverlays (g);
}

// Reads the selected block once and derives every value box and enabled state from it. The block's
// fields are used only behind the selected test; without a selection the boxes show "--".
void SongTimelineComponent::paintControls (juce::Graphics& g)
{
    auto& m = *viewModel;
    TimelineBlock b;
    const auto selected = getSelectedBlock (b);
    const juce::String none ("--");
    const auto stepper = [this, &g] (const Stepper& s, bool arrowsEnabled, const juce::String& value, bool valueEnabled)
    {
        drawArrowButton (g, s.left, juce::MathConstants<float>::pi, arrowsEnabled, isMouseOverRect (s.left));
        drawValueBox (g, s.value, value, 12.0f, valueEnabled);
        drawArrowButton (g, s.right, 0.0f, arrowsEnabled, isMouseOverRect (s.right));
    };

    drawIconButton (g, undoButton, 4, juce::String::fromUTF8 ("\xe2\x86\xb6"), m.canUndo(), isMouseOverRect (undoButton));
    drawIconButton (g, redoButton, 5, juce::String::fromUTF8 ("\xe2\x86\xb7"), m.canRedo(), isMouseOverRect (redoButton));
    // Segment and Insert stay enabled without a selection, because the view-model's cycleSegment
    // and insertStep can then append a step.
    stepper (segmentStepper, true, selected && b.hasSegment ? twoDigits (b.segment) : none, true);
    drawIconButton (g, insertButton, 0, "+", true, isMouseOverRect (insertButton));
    drawTextButton (g, deleteButton, {}, selected, isMouseOverRect (deleteButton));
    drawCloseCross (g, deleteButton, selected ? juce::Colour (colours::deleteRed) : noSegment);
    stepper (repeatStepper, selected, selected ? juce::String (b.repeat) : none, selected);
    // The tempo stays visible when it cannot be edited; only the arrows are greyed out.
    stepper (tempoStepper, selected && m.isTempoEditable(), selected ? juce::String (b.tempo, 2) : none, selected);
    stepper (swingStepper, selected, selected ? swingValueText (b) : none, selected);
    stepper (transposeStepper, selected, ! selected ? none : b.hasTranspose ? transposeText (b.transpose)
                                                                            : "Off",
             selected);
    // A step can refer to a mix that has no name, and "Mix" then stands in for it. "None" means no
    // mix is set.
    stepper (mixStepper, selected, ! selected ? none : b.hasMix ? (b.mixName.isEmpty() ? "Mix" : b.mixName)
                                                                : "None",
             selected);

    drawCaption (g, undoButton, "Undo");
    drawCaption (g, redoButton, "Redo");
    drawCaption (g, segmentStepper.value, "Segment");
    drawCaption (g, insertButton, "Insert");
    drawCaption (g, deleteButton, "Delete");
    drawCaption (g, repeatStepper.value, "Repeat");
    drawCaption (g, tempoStepper.value, "Tempo");
    drawCaption (g, swingStepper.value, "Swing");
    drawCaption (g, transposeStepper.value, "Transpose");
    drawCaption (g, mixStepper.value, "Mix");
}

void SongTimelineComponent::paintBlocks (juce::Graphics& g)
{
    // Kept unchanged for the playhead, while the copy below may be reordered to preview a drop.
    const auto songOrder = viewModel->buildBlocks();
    auto blocks = songOrder;

    const auto reordering = dragMode == 1 && dropTarget >= 0;
    if (reordering)
        for (size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i].stepId == pressedStepId)
            {
                const auto moved = blocks[i];
                blocks.erase (blocks.begin() + static_cast<std::ptrdiff_t> (i));
                // The target counts positions with the dragged block already taken out, so it is
                // also the final index. Dragging A in A B C D to target 2 leaves B C D and then
                // gives B C A D. The limit uses the shortened list, so a larger target lands at
                // the end.
                const auto target = juce::jlimit (0, static_cast<int> (blocks.size()), dropTarget);
                blocks.insert (blocks.begin() + target, moved);
                break;
            }

    // Computed from the previewed order, so the other blocks make room at the drop position during
    // a drag.
    const auto geometry = blockGeometry (blocks);
    const auto top = static_cast<float> (blockArea.getY());
    const auto height = static_cast<float> (blockArea.getHeight());
    juce::Rectangle<float> placeholder;
    // Points into blocks, which must not be changed between the loop below and the drawing of the
    // ghost.
    const TimelineBlock* dragged = nullptr;

    for (size_t i = 0; i < blocks.size(); ++i)
    {
        // The advance includes a 2 px gap to the next block, which is left unpainted.
        const juce::Rectangle<float> area (geometry.left[i], top, geometry.advance[i] - 2.0f, height);
        if (reordering && blocks[i].stepId == pressedStepId)
        {
            // The dragged block's slot is only outlined here. The block itself is drawn after the
            // lanes so that it floats above them.
            placeholder = area;
            dragged = &blocks[i];
            g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x1f)));
            g.fillRoundedRectangle (area, 4.0f);
            g.setColour (accent);
            g.drawRoundedRectangle (area.reduced (0.75f), 4.0f, 1.5f);
            continue;
        }
        drawBlock (g, blocks[i], area, blocks[i].stepId == viewModel->getSelectedStepId(), ! reordering);
    }

    const juce::Rectangle<float> add (geometry.addLeft, top, 50.0f, height);
    const auto armed = viewModel->isAddArmed();
    g.setColour (armed ? accent : lightGrey.withAlpha (static_cast<juce::uint8> (0x80)));
    g.drawRoundedRectangle (add, 4.0f, armed ? 2.5f : 1.0f);
    g.setColour (armed ? accent : lightGrey);
    g.setFont (labelFont (22.0f));
    g.drawText ("+", add, juce::Justification::centred, false);

    // Takes the previewed order and its geometry, so each value stays under its block during a
    // drag.
    paintLanes (g, blocks, geometry);

    if (dragged != nullptr)
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (frame);
        // The left edge is dragX less grabOffset, so 300 and 20 put it at 280. It is raised 4 px
        // above the row.
        const auto ghost = placeholder.withPosition (static_cast<float> (dragX - grabOffset), top - 4.0f);
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x73)));
        g.fillRoundedRectangle (ghost.translated (3.0f, 5.0f), 4.0f);
        // The layer blends the finished block as one picture; fading each part separately would
        // let the cap show through the label and outline.
        g.beginTransparencyLayer (0.85f);
        drawBlock (g, *dragged, ghost, true, false);
        g.endTransparencyLayer();
    }

    // The preview does not change the song, so the playhead gets the stored order with geometry of
    // its own.
    paintPlayhead (g, songOrder, blockGeometry (songOrder));
}

void SongTimelineComponent::drawBlock (juce::Graphics& g, const TimelineBlock& block, juce::Rectangle<float> area, bool selected, bool allowPlayButton)
{
    // Unselected blocks are dimmed to 82 percent brightness. The segment is used as an index only
    // when there is one.
    const auto colour = block.hasSegment ? juce::Colour (palette[block.segment % 8]).withMultipliedBrightness (selected ? 1.0f : 0.82f)
                                         : noSegment;
    // Without a skin this is an empty image of zero width, which leads to the plain rounded
    // rectangle below.
    const auto& cap = drumgrid::skinLoaded() ? MachineAssets::songBlockCap() : juce::Image();
    if (cap.getWidth() > 96 && cap.getHeight() > 96)
        drawNineSlice (g, tintedBlockImage (colour), area);
    else
    {
        g.setColour (colour);
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x59)));
        g.drawRoundedRectangle (area, 4.0f, 1.0f);
    }
    if (selected)
    {
        g.setColour (accent);
        g.drawRoundedRectangle (area.reduced (1.0f), 4.0f, 2.5f);
    }

    const auto label = blockLabel (block);
    {
        // The saved state confines the quarter turn to the label; the dot and play button below
        // need the normal axes.
        juce::Graphics::ScopedSaveState turned (g);
        const auto centre = area.getCentre();
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
        // Width and height are swapped because the text runs upwards: a block of 40 by 160 gives a
        // text box of 144 by 36 on the same centre. The lower bound of zero covers blocks smaller
        // than the margins.
        const auto box = juce::Rectangle<float> (juce::jmax (0.0f, area.getHeight() - 16.0f), juce::jmax (0.0f, area.getWidth() - 4.0f)).withCentre (centre);
        g.setFont (cellFont (13.0f));
        if (block.hasSegment)
        {
            // Dark or light by the block's own colour: white would vanish on the yellow ones.
            const auto labelInk = ui::textColourOn (colour);
            // Only light text gets a shadow. The offset is in turned coordinates, so on screen it
            // falls one pixel to the right and one up.
            if (labelInk.getPerceivedBrightness() > 0.5f)
            {
                g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x73)));
                g.drawText (label, box.translated (1.0f, 1.0f), juce::Justification::centred, false);
            }
            g.setColour (labelInk);
        }
        else
            g.setColour (lightGrey);
        g.drawText (label, box, juce::Justification::centred, false);
    }

    // One dot stands for any of the four overrides; a repeat count does not light it.
    if (block.hasTempo || block.hasSwing || block.hasTranspose || block.hasMix)
    {
        g.setColour (accent);
        g.fillEllipse (area.getRight() - 15.0f, area.getY() + 9.0f - 3.0f, 6.0f, 6.0f);
    }

    // Blocks under 32 px wide or 96 px high get no button, which leaves the space to the label.
    // The 24 px button ends 15 px above the block's bottom.
    if (allowPlayButton && block.playable && area.getWidth() >= 32.0f && area.getHeight() >= 96.0f)
    {
        const auto button = juce::Rectangle<float> (24.0f, 24.0f).withCentre ({ area.getCentreX(), area.getBottom() - 27.0f });
        drawButtonBase (g, button.toNearestInt(), isMouseOverRect (button.toNearestInt()));
        const auto glyph = button.reduced (button.getWidth() * 0.3f);
        juce::Path triangle;
        triangle.addTriangle (glyph.getX(), glyph.getY(), glyph.getX(), glyph.getBottom(), glyph.getRight(), glyph.getCentreY());
        g.setColour (ink);
        g.fillPath (triangle);
    }
}

// Draws four rows of 24 px, one per value. The geometry must come from the same block list, as
// both are read with the same index.
void SongTimelineComponent::paintLanes (juce::Graphics& g, const std::vector<TimelineBlock>& blocks, const Geometry& geometry)
{
    static const char* const labels[] = { "BPM", "SW", "TR", "MIX" };
    for (int lane = 0; lane < 4; ++lane)
    {
        const auto y = laneArea.getY() + 24 * lane;
        if (lane > 0)
        {
            g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x0f)));
            g.fillRect (laneArea.getX(), y, laneArea.getWidth(), 1);
        }
        g.setColour (lightGrey.withAlpha (static_cast<juce::uint8> (0xbf)));
        g.setFont (cellFont (10.0f));
        g.drawText (labels[lane], juce::Rectangle<int> (laneArea.getX(), y, 34, 24), juce::Justification::centredLeft, false);

        g.setFont (cellFont (11.0f));
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            const auto& b = blocks[i];
            // The labels, these flags and the values share the lane index, so all three must keep
            // the same order. A step's own value is drawn in the accent colour, while an inherited
            // or default one is dimmed.
            const bool overridden[] = { b.hasTempo, b.hasSwing, b.hasTranspose, b.hasMix };
            const juce::String values[] = { laneTempoText (b.tempo),
                                            juce::String (juce::roundToInt (b.swing)) + "%",
                                            b.hasTranspose ? transposeText (b.transpose) : juce::String ("0"),
                                            b.hasMix ? (b.mixName.isEmpty() ? juce::String ("Mix") : b.mixName) : juce::String ("-") };
            g.setColour (overridden[lane] ? accent : lightGrey.withAlpha (static_cast<juce::uint8> (0x66)));
            // Text starts 5 px inside the block and ends 7 px before the next one. Very narrow
            // blocks get a width of zero, not a negative one.
            g.drawText (values[lane],
                        juce::Rectangle<float> (geometry.left[i] + 5.0f, static_cast<float> (y), juce::jmax (0.0f, geometry.advance[i] - 12.0f), 24.0f),
                        juce::Justification::centredLeft,
                        false);
        }
    }
}

// Adds up block lengths until it finds the one holding the tick. A negative tick, or one past the
// last playable block, draws nothing.
void SongTimelineComponent::paintPlayhead (juce::Graphics& g, const std::vector<TimelineBlock>& blocks, const Geometry& geometry)
{
    if (playheadTick < 0)
        return;

    std::int64_t start = 0;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        // Blocks that cannot play take up no ticks, so the start position does not advance over
        // them.
        if (! blocks[i].playable)
            continue;
        // At least one tick, which keeps the division below from dividing by zero.
        const auto ticks = juce::jmax<std::int64_t> (1, blocks[i].lengthTicks);
        if (playheadTick >= start && playheadTick < start + ticks)
        {
            // With blocks of 384 and 768 ticks, tick 576 lies 192 ticks into the second, a quarter
            // of its advance. Using the full advance, gap included, lets the line run on into the
            // next block without a jump.
            const auto x = geometry.left[i] + static_cast<float> (static_cast<double> (playheadTick - start) / static_cast<double> (ticks)) * geometry.advance[i];
            g.setColour (playheadColour);
            g.fillRect (juce::Rectangle<float> (x - 1.0f, static_cast<float> (blockArea.getY()), 2.0f, static_cast<float> (laneArea.getBottom() - blockArea.getY())));
            return;
        }
        start += ticks;
    }
}
} // namespace tulo
