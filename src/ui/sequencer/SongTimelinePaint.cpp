#include "ui/sequencer/SongTimelineComponent.h"

#include <cmath>

namespace tulo
{
namespace
{
    const juce::Colour background (0xff3a3a3a);
    const juce::Colour frameFill (0xff1e1e1e);
    const juce::Colour ink (0xff343434);
    const juce::Colour accent (0xff2796dd);
    const juce::Colour lightGrey (0xffcccccc);
    const juce::Colour noSegment (0xff333333);
    const juce::Colour deleteRed (0xffc0392b);
    const juce::Colour valueFill (0xff459a90);
    const juce::Colour valueText (0xff1a3a35);
    const juce::Colour disabledOverlay (0x8cbdc3c7);
    const juce::Colour buttonFace (0xfffdfdfd);
    const juce::Colour playheadColour (0xffe53935);
    const juce::uint32 palette[] = { 0xffe53935, 0xfffb8c00, 0xfffdd835, 0xff43a047, 0xff00acc1, 0xff3949ab, 0xff8e24aa, 0xffec407a };

    juce::Font labelFont (float height) { return juce::Font (height); }
    juce::Font cellFont (float height) { return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain); }

    void drawButtonBase (juce::Graphics& g, juce::Rectangle<int> r)
    {
        g.setColour (buttonFace);
        g.fillRect (r);
    }

    void drawDisabled (juce::Graphics& g, juce::Rectangle<int> r, bool enabled)
    {
        if (enabled)
            return;
        g.setColour (disabledOverlay);
        g.fillRect (r);
    }

    void drawArrowButton (juce::Graphics& g, juce::Rectangle<int> r, bool left, bool enabled)
    {
        drawButtonBase (g, r);
        const auto area = r.toFloat().reduced (static_cast<float> (r.getWidth()) * 0.3f);
        juce::Path arrow;
        if (left)
            arrow.addTriangle (area.getRight(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getCentreY());
        else
            arrow.addTriangle (area.getX(), area.getY(), area.getX(), area.getBottom(), area.getRight(), area.getCentreY());
        g.setColour (ink);
        g.fillPath (arrow);
        drawDisabled (g, r, enabled);
    }

    void drawTextButton (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, bool enabled)
    {
        drawButtonBase (g, r);
        g.setColour (ink);
        g.setFont (labelFont (16.0f));
        g.drawText (text, r, juce::Justification::centred, false);
        drawDisabled (g, r, enabled);
    }

    void drawValueBox (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, bool enabled)
    {
        g.setColour (valueFill);
        g.fillRect (r);
        g.setColour (juce::Colours::black);
        g.drawRect (r, 1);
        g.setColour (valueText);
        g.setFont (cellFont (12.0f));
        g.drawText (text, r.withTrimmedLeft (5).withTrimmedRight (5), juce::Justification::centred, false);
        drawDisabled (g, r, enabled);
    }

    void drawCloseCross (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour)
    {
        const auto a = r.toFloat().reduced (static_cast<float> (r.getWidth()) * 0.32f);
        g.setColour (colour);
        const auto thickness = juce::jmax (2.0f, 0.09f * static_cast<float> (r.getWidth()));
        g.drawLine (a.getX(), a.getY(), a.getRight(), a.getBottom(), thickness);
        g.drawLine (a.getRight(), a.getY(), a.getX(), a.getBottom(), thickness);
    }

    void drawCaption (juce::Graphics& g, juce::Rectangle<int> control, const juce::String& text)
    {
        g.setColour (lightGrey);
        g.setFont (labelFont (14.72f));
        g.drawText (text, juce::Rectangle<int> (160, 18).withCentre ({ control.getCentreX(), control.getY() - 20 + 9 }), juce::Justification::centred, false);
    }

    void drawStepper (juce::Graphics& g, const SongTimelineComponent::Stepper& s, bool arrowsEnabled, const juce::String& value, bool valueEnabled)
    {
        drawArrowButton (g, s.left, true, arrowsEnabled);
        drawValueBox (g, s.value, value, valueEnabled);
        drawArrowButton (g, s.right, false, arrowsEnabled);
    }

    juce::String twoDigits (int n)
    {
        return juce::String (n).paddedLeft ('0', 2);
    }

    juce::String transposeText (int semitones)
    {
        return semitones >= 1 ? "+" + juce::String (semitones) : juce::String (semitones);
    }

} // namespace

juce::String SongTimelineComponent::laneTempoText (double bpm)
{
    const auto nearest = std::round (bpm);
    return std::abs (bpm - nearest) >= 0.005 ? juce::String (bpm, 2) : juce::String (static_cast<int> (nearest));
}

juce::String SongTimelineComponent::blockLabel (const TimelineBlock& block)
{
    auto label = block.hasSegment ? "Seg " + twoDigits (block.segment) : juce::String ("--");
    if (block.repeat > 1)
        label << "  x" << block.repeat;
    return label;
}

juce::String SongTimelineComponent::swingValueText (const TimelineBlock& block)
{
    return block.hasSwing ? juce::String (juce::roundToInt (block.swing)) + "%" : juce::String ("Off");
}

void drawViewSwitch (juce::Graphics& g, const ViewSwitchLayout& layout, int mode, juce::Colour text)
{
    const auto body = layout.graphic.toFloat().reduced (10.0f, 8.0f);
    g.setColour (juce::Colour (0xff222222));
    g.fillRoundedRectangle (body, body.getHeight() * 0.5f);
    const auto knob = body.withWidth (body.getHeight()).translated (mode == 0 ? 0.0f : body.getWidth() - body.getHeight(), 0.0f);
    g.setColour (juce::Colour (0xffe0e0e0));
    g.fillEllipse (knob.reduced (2.0f));

    const auto labelTop = layout.graphic.getCentreY() - 13;
    g.setColour (text);
    g.setFont (labelFont (16.0f));
    g.drawText ("Timeline", layout.timelineLabel.withY (labelTop).withHeight (16), juce::Justification::centredRight, false);
    g.drawText ("Tracker", layout.trackerLabel.withY (labelTop).withHeight (16), juce::Justification::centredLeft, false);
}

void SongTimelineComponent::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setColour (ink);
    g.setFont (labelFont (27.0f));
    g.drawText ("Song Timeline", juce::Rectangle<int> (16, 0, juce::jmax (0, getWidth() - 32), 46), juce::Justification::centredLeft, false);
    drawCloseCross (g, closeButton, closeHovered ? juce::Colours::black : ink);
    drawViewSwitch (g, getSwitchLayout(), 0, ink);

    if (viewModel == nullptr)
        return;

    paintControls (g);
    g.setColour (frameFill);
    g.fillRect (frame);
    paintBlocks (g);

    // The play button: a rounded square brightened towards white, a stop square while playing.
    const auto playing = isPlayingProvider && isPlayingProvider();
    g.setColour (juce::Colour (0xff333333).interpolatedWith (juce::Colours::white, 1.0f / 11.0f));
    g.fillRoundedRectangle (playButton.toFloat(), 4.0f);
    const auto glyph = playButton.toFloat().reduced (static_cast<float> (playButton.getWidth()) * 0.3f);
    g.setColour (juce::Colours::white.withAlpha (playHovered ? 0.85f : 1.0f));
    if (playing)
        g.fillRect (glyph);
    else
    {
        juce::Path triangle;
        triangle.addTriangle (glyph.getX(), glyph.getY(), glyph.getX(), glyph.getBottom(), glyph.getRight(), glyph.getCentreY());
        g.fillPath (triangle);
    }
}

void SongTimelineComponent::paintControls (juce::Graphics& g)
{
    auto& m = *viewModel;
    TimelineBlock b;
    const auto selected = getSelectedBlock (b);
    const juce::String none ("--");

    drawTextButton (g, undoButton, juce::String::fromUTF8 ("\xe2\x86\xb6"), m.canUndo());
    drawTextButton (g, redoButton, juce::String::fromUTF8 ("\xe2\x86\xb7"), m.canRedo());
    drawStepper (g, segmentStepper, true, selected && b.hasSegment ? twoDigits (b.segment) : none, true);
    drawTextButton (g, insertButton, "+", true);
    drawTextButton (g, deleteButton, {}, selected);
    drawCloseCross (g, deleteButton, selected ? deleteRed : noSegment);
    drawStepper (g, repeatStepper, selected, selected ? juce::String (b.repeat) : none, selected);
    drawStepper (g, tempoStepper, selected && m.isTempoEditable(), selected ? juce::String (b.tempo, 2) : none, selected);
    drawStepper (g, swingStepper, selected, selected ? swingValueText (b) : none, selected);
    drawStepper (g, transposeStepper, selected, ! selected ? none : b.hasTranspose ? transposeText (b.transpose)
                                                                                   : "Off",
                 selected);
    drawStepper (g, mixStepper, selected, ! selected ? none : b.hasMix ? (b.mixName.isEmpty() ? "Mix" : b.mixName)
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
    const auto songOrder = viewModel->buildBlocks();
    auto blocks = songOrder;

    const auto reordering = dragMode == 1 && dropTarget >= 0;
    if (reordering)
        for (size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i].stepId == pressedStepId)
            {
                const auto moved = blocks[i];
                blocks.erase (blocks.begin() + static_cast<std::ptrdiff_t> (i));
                const auto target = juce::jlimit (0, static_cast<int> (blocks.size()), dropTarget);
                blocks.insert (blocks.begin() + target, moved);
                break;
            }

    const auto geometry = blockGeometry (blocks);
    const auto top = static_cast<float> (blockArea.getY());
    const auto height = static_cast<float> (blockArea.getHeight());
    juce::Rectangle<float> placeholder;
    const TimelineBlock* dragged = nullptr;

    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const juce::Rectangle<float> area (geometry.left[i], top, geometry.advance[i] - 2.0f, height);
        if (reordering && blocks[i].stepId == pressedStepId)
        {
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

    paintLanes (g, blocks, geometry);

    if (dragged != nullptr)
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (frame);
        const auto ghost = placeholder.withPosition (static_cast<float> (dragX - grabOffset), top - 4.0f);
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x73)));
        g.fillRoundedRectangle (ghost.translated (3.0f, 5.0f), 4.0f);
        g.beginTransparencyLayer (0.85f);
        drawBlock (g, *dragged, ghost, true, false);
        g.endTransparencyLayer();
    }

    paintPlayhead (g, songOrder, blockGeometry (songOrder));
}

void SongTimelineComponent::drawBlock (juce::Graphics& g, const TimelineBlock& block, juce::Rectangle<float> area, bool selected, bool allowPlayButton)
{
    const auto colour = block.hasSegment ? juce::Colour (palette[block.segment % 8]).withMultipliedBrightness (selected ? 1.0f : 0.82f)
                                         : noSegment;
    g.setColour (colour);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x59)));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);
    if (selected)
    {
        g.setColour (accent);
        g.drawRoundedRectangle (area.reduced (1.0f), 4.0f, 2.5f);
    }

    const auto label = blockLabel (block);
    {
        juce::Graphics::ScopedSaveState turned (g);
        const auto centre = area.getCentre();
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
        const auto box = juce::Rectangle<float> (juce::jmax (0.0f, area.getHeight() - 16.0f), juce::jmax (0.0f, area.getWidth() - 4.0f)).withCentre (centre);
        g.setFont (cellFont (13.0f));
        if (block.hasSegment)
        {
            g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x73)));
            g.drawText (label, box.translated (1.0f, 1.0f), juce::Justification::centred, false);
            g.setColour (juce::Colours::white);
        }
        else
            g.setColour (lightGrey);
        g.drawText (label, box, juce::Justification::centred, false);
    }

    if (block.hasTempo || block.hasSwing || block.hasTranspose || block.hasMix)
    {
        g.setColour (accent);
        g.fillEllipse (area.getRight() - 15.0f, area.getY() + 9.0f - 3.0f, 6.0f, 6.0f);
    }

    if (allowPlayButton && block.playable && area.getWidth() >= 32.0f && area.getHeight() >= 96.0f)
    {
        const auto button = juce::Rectangle<float> (24.0f, 24.0f).withCentre ({ area.getCentreX(), area.getBottom() - 27.0f });
        g.setColour (buttonFace);
        g.fillRect (button);
        const auto glyph = button.reduced (button.getWidth() * 0.3f);
        juce::Path triangle;
        triangle.addTriangle (glyph.getX(), glyph.getY(), glyph.getX(), glyph.getBottom(), glyph.getRight(), glyph.getCentreY());
        g.setColour (ink);
        g.fillPath (triangle);
    }
}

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
            const bool overridden[] = { b.hasTempo, b.hasSwing, b.hasTranspose, b.hasMix };
            const juce::String values[] = { laneTempoText (b.tempo),
                                            juce::String (juce::roundToInt (b.swing)) + "%",
                                            b.hasTranspose ? transposeText (b.transpose) : juce::String ("0"),
                                            b.hasMix ? (b.mixName.isEmpty() ? juce::String ("Mix") : b.mixName) : juce::String ("-") };
            g.setColour (overridden[lane] ? accent : lightGrey.withAlpha (static_cast<juce::uint8> (0x66)));
            g.drawText (values[lane],
                        juce::Rectangle<float> (geometry.left[i] + 5.0f, static_cast<float> (y), juce::jmax (0.0f, geometry.advance[i] - 12.0f), 24.0f),
                        juce::Justification::centredLeft,
                        false);
        }
    }
}

void SongTimelineComponent::paintPlayhead (juce::Graphics& g, const std::vector<TimelineBlock>& blocks, const Geometry& geometry)
{
    if (playheadTick < 0)
        return;

    std::int64_t start = 0;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        if (! blocks[i].playable)
            continue;
        const auto ticks = juce::jmax<std::int64_t> (1, blocks[i].lengthTicks);
        if (playheadTick >= start && playheadTick < start + ticks)
        {
            const auto x = geometry.left[i] + static_cast<float> (static_cast<double> (playheadTick - start) / static_cast<double> (ticks)) * geometry.advance[i];
            g.setColour (playheadColour);
            g.fillRect (juce::Rectangle<float> (x - 1.0f, static_cast<float> (blockArea.getY()), 2.0f, static_cast<float> (laneArea.getBottom() - blockArea.getY())));
            return;
        }
        start += ticks;
    }
}
} // namespace tulo
