#include "ui/sequencer/SongTrackerComponent.h"

namespace tulo
{
namespace
{
    const juce::Colour ink (0xff343434);
    const juce::Colour accent (0xff2796dd);
    const juce::Colour lightGrey (0xffcccccc);
    const juce::Colour valueFill (0xff459a90);
    const juce::Colour valueText (0xff1a3a35);
    const juce::Colour disabledOverlay (0x8cbdc3c7);
    const juce::Colour buttonFace (0xfffdfdfd);
    const juce::Colour playingRow (0x33e53935);
    const char* const headers[] = { "Step", "Segment", "Repeats", "Tempo", "Swing", "Transpose", "Mix" };

    juce::Font cellFont() { return juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.5f, juce::Font::plain); }

    juce::uint8 alpha (int value) { return static_cast<juce::uint8> (value); }

    void drawFace (juce::Graphics& g, juce::Rectangle<int> r, bool enabled)
    {
        g.setColour (buttonFace);
        g.fillRect (r);
        if (! enabled)
        {
            g.setColour (disabledOverlay);
            g.fillRect (r);
        }
    }

    void drawArrow (juce::Graphics& g, juce::Rectangle<int> r, float angle, bool enabled)
    {
        drawFace (g, r, true);
        const auto a = r.toFloat().reduced (static_cast<float> (r.getWidth()) * 0.3f);
        juce::Path p;
        p.addTriangle (a.getX(), a.getY(), a.getX(), a.getBottom(), a.getRight(), a.getCentreY());
        p.applyTransform (juce::AffineTransform::rotation (angle, a.getCentreX(), a.getCentreY()));
        g.setColour (ink);
        g.fillPath (p);
        if (! enabled)
        {
            g.setColour (disabledOverlay);
            g.fillRect (r);
        }
    }

    void drawCross (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour)
    {
        const auto a = r.toFloat().reduced (static_cast<float> (r.getWidth()) * 0.32f);
        const auto thickness = juce::jmax (2.0f, 0.09f * static_cast<float> (r.getWidth()));
        g.setColour (colour);
        g.drawLine (a.getX(), a.getY(), a.getRight(), a.getBottom(), thickness);
        g.drawLine (a.getRight(), a.getY(), a.getX(), a.getBottom(), thickness);
    }

    void drawLabelButton (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, bool enabled)
    {
        drawFace (g, r, true);
        g.setColour (ink);
        g.setFont (juce::Font (16.0f));
        g.drawText (text, r, juce::Justification::centred, false);
        if (! enabled)
        {
            g.setColour (disabledOverlay);
            g.fillRect (r);
        }
    }
} // namespace

void SongTrackerComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3a3a3a));
    g.setColour (ink);
    g.setFont (juce::Font (27.0f, juce::Font::bold));
    g.drawText ("Tracker", juce::Rectangle<int> (16, 0, juce::jmax (0, getWidth() - 32), 46), juce::Justification::centredLeft, false);
    drawCross (g, closeButton, closeHovered ? juce::Colours::black : ink);
    drawViewSwitch (g, switchLayout, 1, ink);

    if (viewModel != nullptr)
    {
        auto& m = *viewModel;
        const auto editing = m.isEditing();
        drawArrow (g, songPrev, juce::MathConstants<float>::pi, true);
        drawArrow (g, songNext, 0.0f, true);
        g.setColour (valueFill);
        g.fillRect (songNumber);
        g.setColour (juce::Colours::black);
        g.drawRect (songNumber, 1);
        g.setColour (valueText);
        g.setFont (cellFont());
        g.drawText (juce::String (m.activeSongIndex()).paddedLeft ('0', 2), songNumber.reduced (5, 0), juce::Justification::centred, false);
        g.setColour (ink);
        g.setFont (juce::Font (14.72f));
        g.drawText ("Song", juce::Rectangle<int> (songPrev.getX() - 64, 8, 58, 30), juce::Justification::centredRight, false);

        drawLabelButton (g, undoButton, juce::String::fromUTF8 ("\xe2\x86\xb6"), m.canUndo());
        drawLabelButton (g, redoButton, juce::String::fromUTF8 ("\xe2\x86\xb7"), m.canRedo());
        drawLabelButton (g, insertButton, "+", true);
        drawFace (g, deleteButton, m.hasCurrentStep());
        drawCross (g, deleteButton, m.hasCurrentStep() ? juce::Colour (0xffc0392b) : juce::Colour (0xff333333));
        drawArrow (g, upButton, -juce::MathConstants<float>::halfPi, ! editing);
        drawArrow (g, downButton, juce::MathConstants<float>::halfPi, ! editing);
        drawArrow (g, leftButton, juce::MathConstants<float>::pi, true);
        drawArrow (g, rightButton, 0.0f, true);
        g.setColour (editing ? valueFill : buttonFace);
        g.fillRect (enterButton);
        g.setColour (juce::Colours::black);
        g.drawRect (enterButton, 1);
        g.setColour (editing ? juce::Colours::white : ink);
        g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (enterButton.getCentre().toFloat()));

        g.setColour (juce::Colour (0xff1e1e1e));
        g.fillRect (listPanel);
        g.setColour (juce::Colour (0xff2a2a2a));
        g.fillRect (headerStrip);
        g.setFont (juce::Font (16.0f));
        for (int i = 0; i < numColumns; ++i)
        {
            const auto x = columnEdges[static_cast<size_t> (i)];
            const auto w = columnEdges[static_cast<size_t> (i + 1)] - x;
            g.setColour (lightGrey.withAlpha (alpha (0xe6)));
            g.drawText (headers[i], juce::Rectangle<int> (x + 11, headerStrip.getY(), juce::jmax (0, w - 11), headerStrip.getHeight()), juce::Justification::centredLeft, false);
            if (i > 0)
            {
                g.setColour (juce::Colours::white.withAlpha (0.1f));
                g.fillRect (x, headerStrip.getY(), 1, rowsArea.getBottom() - headerStrip.getY());
            }
        }
        paintRows (g, m.buildRows());
    }

    // The play button, a stop square while the song plays.
    g.setColour (juce::Colour (0xff1e1e1e));
    g.fillRoundedRectangle (playButton.toFloat(), 4.0f);
    const auto glyph = playButton.toFloat().reduced (static_cast<float> (playButton.getWidth()) * 0.3f);
    g.setColour (juce::Colours::white);
    if (isPlayingProvider && isPlayingProvider())
        g.fillRect (glyph);
    else
    {
        juce::Path triangle;
        triangle.addTriangle (glyph.getX(), glyph.getY(), glyph.getX(), glyph.getBottom(), glyph.getRight(), glyph.getCentreY());
        g.fillPath (triangle);
    }
}

void SongTrackerComponent::paintRows (juce::Graphics& g, const std::vector<TrackerRow>& rows)
{
    auto& m = *viewModel;
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (rowsArea);

    const auto typedText = m.hasTypedText() ? m.getEditBuffer() + "_" : juce::String();
    const auto cursorFill = accent.withAlpha (m.isEditing() ? 0.32f : 0.14f);
    const auto drawCursorCell = [&] (juce::Rectangle<int> cell)
    {
        g.setColour (cursorFill);
        g.fillRect (cell.reduced (1));
        g.setColour (accent);
        g.drawRect (cell.reduced (1), 2);
    };

    g.setFont (cellFont());
    const auto count = static_cast<int> (rows.size());
    for (int n = 0; n < count; ++n)
    {
        const auto y = rowsArea.getY() + n * rowHeight - scrollOffset;
        const juce::Rectangle<int> rowBounds (rowsArea.getX(), y, rowsArea.getWidth(), rowHeight);
        if (! rowBounds.intersects (rowsArea))
            continue;
        if (n % 2 == 1)
        {
            g.setColour (juce::Colours::white.withAlpha (alpha (0x10)));
            g.fillRect (rowBounds);
        }
        if (n == lastPlayingStep)
        {
            g.setColour (playingRow);
            g.fillRect (rowBounds);
        }

        const auto& row = rows[static_cast<size_t> (n)];
        const bool overridden[] = { false, false, false, row.hasTempo, row.hasSwing, row.hasTranspose, row.hasMix };
        for (int column = 0; column < numColumns; ++column)
        {
            const auto cell = cellBounds (column, n);
            const auto isCursor = ! m.isAtEndRow() && row.stepId == m.getCursorStepId() && column == m.getCursorColumn() + 1;
            if (isCursor)
                drawCursorCell (cell);
            const auto text = isCursor && m.hasTypedText() ? typedText : cellText (row, n, column);
            g.setColour (column == 0 ? lightGrey.withAlpha (alpha (0x80)) : overridden[column] ? accent
                                                                                               : lightGrey);
            g.drawText (text, juce::Rectangle<int> (cell.getX() + 6, y, juce::jmax (0, cell.getWidth() - 12), rowHeight), juce::Justification::centredLeft, false);
        }
    }

    const auto endY = rowsArea.getY() + count * rowHeight - scrollOffset;
    if (endY < rowsArea.getBottom())
    {
        const auto onEnd = m.isAtEndRow();
        if (onEnd)
        {
            const auto cell = cellBounds (1, count);
            drawCursorCell (cell);
            if (m.hasTypedText())
            {
                g.setColour (accent);
                g.drawText (typedText, juce::Rectangle<int> (cell.getX() + 6, endY, juce::jmax (0, cell.getWidth() - 12), rowHeight), juce::Justification::centredLeft, false);
            }
        }
        g.setColour (onEnd ? accent : lightGrey.withAlpha (alpha (0x99)));
        g.setFont (juce::Font (16.0f));
        g.drawText ("+", cellBounds (0, count), juce::Justification::centred, false);
    }

    const auto content = contentHeight();
    if (content > rowsArea.getHeight() && rowsArea.getHeight() > 0)
    {
        const auto height = static_cast<float> (rowsArea.getHeight());
        const auto thumb = juce::jmax (24.0f, height * height / static_cast<float> (content));
        const auto top = static_cast<float> (rowsArea.getY()) + (height - thumb) * static_cast<float> (scrollOffset) / static_cast<float> (content - rowsArea.getHeight());
        g.setColour (lightGrey.withAlpha (alpha (0x4c)));
        g.fillRoundedRectangle (static_cast<float> (rowsArea.getRight() - 4), top, 3.0f, thumb, 1.5f);
    }
}
} // namespace tulo
