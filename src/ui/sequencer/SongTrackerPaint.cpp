/*
 * Paints the tracker from back to front: background and title, then buttons and table, and last
 * the play button with the assign overlays on top. Without a view-model only the background,
 * title, close cross, view switch, play button and overlays appear. Each paint asks the model for
 * fresh rows and passes them to paintRows, which shifts them by scrollOffset and adds the cursor,
 * the end row and the scroll thumb. The rectangles and column edges are read from the component's
 * fields, so painting changes neither layout nor song.
 */
#include "ui/sequencer/SongTrackerComponent.h"

#include "ui/sequencer/SongViewDrawing.h"

namespace tulo
{
namespace
{
    using namespace songview;

    const juce::Colour ink (colours::ink);
    const juce::Colour accent (colours::accent);
    const juce::Colour lightGrey (colours::lightGrey);
    // The alpha of 0x33 is 51 of 255, or 20 percent, so the row stripe stays visible under the
    // playing mark.
    const juce::Colour playingRow (0x33e53935);
    // The order must match the column numbers used by cellText and by the overridden array in
    // paintRows, with one entry for each of numColumns.
    const char* const headers[] = { "Step", "Segment", "Repeats", "Tempo", "Swing", "Transpose", "Mix" };

    juce::Font trackerCellFont() { return cellFont (12.5f); }

    // juce::Colour::withAlpha takes either a byte or a float; the cast picks the byte version, so
    // 0xe6 means 230 of 255.
    juce::uint8 alpha (int value) { return static_cast<juce::uint8> (value); }
} // namespace

void SongTrackerComponent::paint (juce::Graphics& g)
{
    // Passing true counts the mouse as over the tracker when it is over a child component too. The
    // position alone is not enough, because it can fall inside a rectangle while another component
    // covers it.
    const auto hovered = [this] (juce::Rectangle<int> r)
    { return isMouseOver (true) && r.contains (getMouseXYRelative()); };

    drawBackground (g, getLocalBounds());
    g.setColour (ink);
    g.setFont (labelBoldFont (27.0f));
    g.drawText ("Tracker", juce::Rectangle<int> (16, 0, juce::jmax (0, getWidth() - 32), 46), juce::Justification::centredLeft, false);
    drawCloseCross (g, closeButton, closeHovered ? juce::Colours::black : ink);
    drawViewSwitch (g, switchLayout, 1, ink);

    if (viewModel != nullptr)
    {
        auto& m = *viewModel;
        const auto editing = m.isEditing();
        const auto pi = juce::MathConstants<float>::pi;
        drawArrowButton (g, songPrev, pi, true, hovered (songPrev));
        drawArrowButton (g, songNext, 0.0f, true, hovered (songNext));
        // Pads to two digits, so song 5 reads "05".
        drawValueBox (g, songNumber, juce::String (m.activeSongIndex()).paddedLeft ('0', 2), 12.0f, true);
        g.setColour (ink);
        g.setFont (labelFont (14.72f));
        g.drawText ("Song", juce::Rectangle<int> (songPrev.getX() - 64, 8, 58, 30), juce::Justification::centredRight, false);

        drawIconButton (g, undoButton, 4, juce::String::fromUTF8 ("\xe2\x86\xb6"), m.canUndo(), hovered (undoButton));
        drawIconButton (g, redoButton, 5, juce::String::fromUTF8 ("\xe2\x86\xb7"), m.canRedo(), hovered (redoButton));
        drawIconButton (g, insertButton, 0, "+", true, hovered (insertButton));
        // The empty text leaves just the button base and, without a current step, the disabled
        // overlay. The cross comes after that overlay and is not dimmed by it, which is why its
        // colour is chosen by the same condition.
        drawTextButton (g, deleteButton, {}, m.hasCurrentStep(), hovered (deleteButton));
        drawCloseCross (g, deleteButton, m.hasCurrentStep() ? juce::Colour (colours::deleteRed) : juce::Colour (colours::noSegment));
        drawArrowButton (g, upButton, -pi / 2.0f, ! editing, hovered (upButton));
        drawArrowButton (g, downButton, pi / 2.0f, ! editing, hovered (downButton));
        drawArrowButton (g, leftButton, pi, true, hovered (leftButton));
        drawArrowButton (g, rightButton, 0.0f, true, hovered (rightButton));
        // While a cell is edited the button turns to a solid fill with a white dot and no hover
        // state, showing that Enter will now finish the edit.
        if (editing)
        {
            g.setColour (juce::Colour (colours::valueFill));
            g.fillRect (enterButton);
        }
        else
            drawButtonBase (g, enterButton, hovered (enterButton));
        g.setColour (juce::Colours::black);
        g.drawRect (enterButton, 1);
        g.setColour (editing ? juce::Colours::white : ink);
        g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (enterButton.getCentre().toFloat()));

        g.setColour (juce::Colour (colours::frame));
        g.fillRect (listPanel);
        g.setColour (juce::Colour (0xff2a2a2a));
        g.fillRect (headerStrip);
        g.setFont (labelFont (16.0f));
        for (int i = 0; i < numColumns; ++i)
        {
            const auto x = columnEdges[static_cast<size_t> (i)];
            // columnEdges holds one more entry than there are columns, so i + 1 is valid for the
            // last column as well.
            const auto w = columnEdges[static_cast<size_t> (i + 1)] - x;
            g.setColour (lightGrey.withAlpha (alpha (0xe6)));
            g.drawText (headers[i], juce::Rectangle<int> (x + 11, headerStrip.getY(), juce::jmax (0, w - 11), headerStrip.getHeight()), juce::Justification::centredLeft, false);
            if (i > 0)
            {
                // The divider runs from the header down through the rows area. It is drawn before
                // the rows, so stripes and cursor cells lie over it.
                g.setColour (juce::Colours::white.withAlpha (0.1f));
                g.fillRect (x, headerStrip.getY(), 1, rowsArea.getBottom() - headerStrip.getY());
            }
        }
        paintRows (g, m.buildRows());
    }

    // Calling an empty std::function throws, so the provider is tested first; without one the
    // button shows the play state.
    drawPlayButton (g, playButton, juce::Colour (colours::frame), isPlayingProvider && isPlayingProvider(), playHovered);
    assignHotspots.paintOverlays (g);
}

// Needs a view-model, which paint has checked. The position of a row in the vector is its row
// number on screen, so rows must be the full list in song order.
void SongTrackerComponent::paintRows (juce::Graphics& g, const std::vector<TrackerRow>& rows)
{
    auto& m = *viewModel;
    // Restores the old clip region on return; otherwise the play button and overlays that paint
    // draws next would be cut to the rows area.
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (rowsArea);

    // The underscore serves as a caret. The buffer is shown in place of the stored value and
    // reaches the song only when the edit is committed.
    const auto typedText = m.hasTypedText() ? m.getEditBuffer() + "_" : juce::String();
    const auto cursorFill = accent.withAlpha (m.isEditing() ? 0.32f : 0.14f);
    const auto drawCursorCell = [&] (juce::Rectangle<int> cell)
    {
        g.setColour (cursorFill);
        g.fillRect (cell.reduced (1));
        g.setColour (accent);
        g.drawRect (cell.reduced (1), 2);
    };

    g.setFont (trackerCellFont());
    const auto count = static_cast<int> (rows.size());
    for (int n = 0; n < count; ++n)
    {
        // With a scroll offset of 30, row 3 starts at 3 * 26 - 30 = 48 pixels below the top of the
        // rows area.
        const auto y = rowsArea.getY() + n * rowHeight - scrollOffset;
        const juce::Rectangle<int> rowBounds (rowsArea.getX(), y, rowsArea.getWidth(), rowHeight);
        if (! rowBounds.intersects (rowsArea))
            continue;
        if (n % 2 == 1)
        {
            g.setColour (juce::Colours::white.withAlpha (alpha (0x10)));
            g.fillRect (rowBounds);
        }
        // lastPlayingStep is compared with the row index, not the step id; its initial -1 matches
        // no row.
        if (n == lastPlayingStep)
        {
            g.setColour (playingRow);
            g.fillRect (rowBounds);
        }

        const auto& row = rows[static_cast<size_t> (n)];
        // Indexed by table column. The first three are false because step number, segment and
        // repeats have no override to mark.
        const bool overridden[] = { false, false, false, row.hasTempo, row.hasSwing, row.hasTranspose, row.hasMix };
        for (int column = 0; column < numColumns; ++column)
        {
            const auto cell = cellBounds (column, n);
            // The model's columns start at the segment while the table has the step number in
            // front, hence the + 1: model column 2, the tempo, is table column 3.
            const auto isCursor = ! m.isAtEndRow() && row.stepId == m.getCursorStepId() && column == m.getCursorColumn() + 1;
            if (isCursor)
                drawCursorCell (cell);
            const auto text = isCursor && m.hasTypedText() ? typedText : cellText (row, n, column);
            const auto plain = column <= 2 ? lightGrey : lightGrey.withAlpha (alpha (0x73));
            // Overrides stand out in the accent colour and inherited values are dimmed. A step
            // without its own tempo shows it at 0x73, and one with its own shows it in accent.
            g.setColour (column == 0 ? lightGrey.withAlpha (alpha (0x80)) : overridden[column] ? accent
                                                                                               : plain);
            g.drawText (text, juce::Rectangle<int> (cell.getX() + 6, y, juce::jmax (0, cell.getWidth() - 12), rowHeight), juce::Justification::centredLeft, false);
        }
    }

    // The end row sits directly below the last step, so an empty song shows it at the top. It is
    // skipped once its top edge reaches the bottom of the rows area.
    const auto endY = rowsArea.getY() + count * rowHeight - scrollOffset;
    if (endY < rowsArea.getBottom())
    {
        const auto onEnd = m.isAtEndRow();
        if (onEnd)
        {
            // On the end row the cursor is always shown in the segment cell, since a typed segment
            // there creates the new step.
            const auto cell = cellBounds (1, count);
            drawCursorCell (cell);
            if (m.hasTypedText())
            {
                g.setColour (accent);
                g.drawText (typedText, juce::Rectangle<int> (cell.getX() + 6, endY, juce::jmax (0, cell.getWidth() - 12), rowHeight), juce::Justification::centredLeft, false);
            }
        }
        g.setColour (onEnd ? accent : lightGrey.withAlpha (alpha (0x99)));
        // Set only now because the typed text above still needs the cell font.
        g.setFont (labelFont (16.0f));
        g.drawText ("+", cellBounds (0, count), juce::Justification::centred, false);
    }

    const auto content = contentHeight();
    if (content > rowsArea.getHeight() && rowsArea.getHeight() > 0)
    {
        const auto height = static_cast<float> (rowsArea.getHeight());
        // The thumb takes the visible share of the track, but at least 24 pixels. For 260 visible
        // of 520 pixels it is 130 tall, and an offset of 130 puts it 65 down, halfway along its
        // free travel. The enclosing condition keeps the divisor above zero.
        const auto thumb = juce::jmax (24.0f, height * height / static_cast<float> (content));
        const auto top = static_cast<float> (rowsArea.getY()) + (height - thumb) * static_cast<float> (scrollOffset) / static_cast<float> (content - rowsArea.getHeight());
        g.setColour (lightGrey.withAlpha (alpha (0x4c)));
        g.fillRoundedRectangle (static_cast<float> (rowsArea.getRight() - 4), top, 3.0f, thumb, 1.5f);
    }
}
} // namespace tulo
