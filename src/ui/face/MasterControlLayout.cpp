// The master control's three layouts, normal, compact and portrait, and what it paints itself.

#include "ui/face/MasterControlLayout.h"

#include "ui/face/ButtonComponent.h"
#include "ui/face/KnobComponent.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/SectionTitle.h"

#include "ui/face/assets/MachineAssets.h"

#include <cmath>

namespace tulo
{
// Children holds only references, so this copy still points at the caller's components and arrays,
// which must outlive the layout.
MasterControlLayout::MasterControlLayout (Children childrenToPlace) : children (childrenToPlace) {}

//==============================================================================
// Layouts.

void MasterControlLayout::setCompactLayout (bool compact)
{
    if (compact == compactLayout)
        return;
    compactLayout = compact;
    children.title.setScale (compact ? 1.25f : 1.0f);
    for (auto& knob : children.knobs)
        knob->setVisible (! compactLayout && ! narrowLayout);
    for (auto* button : { &children.settingsButton, &children.undoButton, &children.redoButton })
        button->setVisible (compactLayout && ! narrowLayout);
    layOut();
    children.panel.repaint();
}

void MasterControlLayout::setNarrowLayout (bool narrow)
{
    if (narrow == narrowLayout)
        return;
    narrowLayout = narrow;
    children.title.setVisible (! narrow);
    for (auto& knob : children.knobs)
        knob->setVisible (narrow || ! compactLayout);
    // These three get bounds only in layOut's compact branch, which portrait never reaches, so
    // portrait hides them even with the compact flag set.
    for (auto* button : { &children.settingsButton, &children.undoButton, &children.redoButton })
        button->setVisible (compactLayout && ! narrow);
    // The handler looks up onLcdTapped at the moment of the tap, so that callback may be set
    // before or after this call. Leaving portrait assigns an empty function, which removes the
    // handler.
    children.lcd.onClick = narrow ? std::function<void()> ([this]
                                                           {
                                                               if (onLcdTapped)
                                                                   onLcdTapped(); })
                                  : std::function<void()>();
    layOut();
    children.panel.repaint();
}

void MasterControlLayout::setNarrowKnobSize (int size)
{
    if (size == narrowKnobSize)
        return;
    narrowKnobSize = size;
    if (narrowLayout)
    {
        layOut();
        children.panel.repaint();
    }
}

namespace
{
    // Position and size are rounded separately at the very end, so a key of 33.14 by 32.2 comes
    // out as 33 by 32 pixels wherever its cell lies.
    juce::Rectangle<int> keyCentredIn (juce::Rectangle<float> cell, float width, float height, bool centreVertically)
    {
        const auto x = cell.getCentreX() - width / 2.0f;
        const auto y = centreVertically ? cell.getCentreY() - height / 2.0f : cell.getY();
        return juce::Rectangle<float> (x, y, width, height).toNearestInt();
    }

    constexpr float normalKeyWidth = 33.14f, normalKeyHeight = 32.2f, compactKeyWidth = 44.0f, compactKeyHeight = 42.0f;
    constexpr int knobSize = 60, knobShift = 14;
    constexpr int numNavButtons = LcdNavKeys::count;
    using enum LcdNavKeys::Key;
} // namespace

// Besides placing the children, it records captionHeight, navRow, knobArea and keypadArea for
// paint. It must run after a change of panel size or layout flag and before the repaint, or the
// captions no longer match their keys. Portrait has its own arithmetic and returns early.
void MasterControlLayout::layOut()
{
    const auto w = children.panel.getWidth(), h = children.panel.getHeight();
    const auto keyWidth = compactLayout || narrowLayout ? compactKeyWidth : normalKeyWidth;
    const auto keyHeight = compactLayout || narrowLayout ? compactKeyHeight : normalKeyHeight;
    captionHeight = compactLayout || narrowLayout ? 18.4f : 14.72f;

    // Equal columns between margins of 28. The keys sit at the top of the row, which leaves a
    // strip below for paint's captions: 64 - 42 = 22 pixels in compact and portrait, 52 - 32 = 20
    // in normal.
    const auto placeNavRow = [this, w, keyWidth, keyHeight] (juce::Rectangle<int> row)
    {
        navRow = row;
        const auto columnWidth = static_cast<float> (w - 56) / numNavButtons;
        for (int key = 0; key < numNavButtons; ++key)
        {
            const juce::Rectangle<float> column (28.0f + columnWidth * static_cast<float> (key), static_cast<float> (row.getY()), columnWidth, static_cast<float> (row.getHeight()));
            children.navButtons[static_cast<size_t> (key)]->setBounds (keyCentredIn (column, keyWidth, keyHeight, false));
        }
    };

    if (narrowLayout)
    {
        // Keeps the glass in proportion to its width: a panel 360 wide gives 352 * 115.9 / 275.76,
        // rounded to 148.
        const auto lcdHeight = juce::roundToInt (static_cast<float> (w - 8) * 115.9f / 275.76f);
        children.lcd.setBounds (4, 6, w - 8, lcdHeight);
        placeNavRow ({ 0, lcdHeight + 16, w, 64 });
        // The 104 is 80 down to the end of the key row, 22 for the caption and a gap of 2. Under a
        // 148 high glass in a panel 300 high, 48 remain, so a wanted 50 becomes 48. The floor of
        // 42 wins over all three limits.
        const auto size = juce::jmax (42, juce::jmin (w / 3, narrowKnobSize, h - lcdHeight - 104));
        // Splits the spare height above and below knob and caption. With the glass at 148, a panel
        // 500 high and size 50, 200 are spare, so top is 148 + 80 + 100 = 328.
        const auto top = lcdHeight + 80 + juce::jmax (2, (h - lcdHeight - size - 102) / 2);
        for (int i = 0; i < numKnobs; ++i)
            children.knobs[static_cast<size_t> (i)]->setBounds (w * (i + 1) / 3 - size / 2, top, size, size);
        knobArea = { 0, top, w, size + 22 };
        keypadArea = {};
        return;
    }

    // Rows off the top: each takes what it wants or what is left.
    auto rows = juce::Rectangle<int> (0, 0, w, h);
    if (compactLayout)
    {
        const auto row = rows.removeFromTop (46);
        const auto buttonY = row.getY() + (row.getHeight() - 44) / 2;
        children.settingsButton.setBounds (w - 44, buttonY, 44, 44);
        // Undo and redo sit beside the settings button and show with it.
        children.redoButton.setBounds (w - 2 * 44 - 4, buttonY, 44, 44);
        children.undoButton.setBounds (w - 3 * 44 - 8, buttonY, 44, 44);
        // The buttons fill the right end with gaps of 4: a panel 400 wide has undo at 260, redo at
        // 308, settings at 356 and a title 256 wide.
        children.title.setBounds (row.withWidth (juce::jmax (0, w - 3 * 44 - 12)));
        rows.removeFromTop (4);
    }
    else
    {
        children.title.setBounds (rows.removeFromTop (34));
        rows.removeFromTop (8);
    }

    children.lcd.setBounds (rows.removeFromTop (115));
    rows.removeFromTop (compactLayout ? 8 : 20);
    placeNavRow (rows.removeFromTop (compactLayout ? 64 : 52));

    knobArea = {};
    if (! compactLayout)
    {
        rows.removeFromTop (16);
        knobArea = rows.removeFromTop (90);
        const auto columnWidth = (w - 100) / 2;
        // With the full 90 the offset is 0 and the knob sits at the top, above its caption. Only
        // an area cut below 60 moves it: at 40 it goes up by 10.
        const auto y = knobArea.getY() + juce::jmin (0, (knobArea.getHeight() - knobSize) / 2);
        for (int i = 0; i < numKnobs; ++i)
        {
            // Each knob sits 14 outward from its column's centre: at a width of 400 the columns
            // are 150 wide and the centres fall at 111 and 289.
            const auto centre = 50 + columnWidth * i + columnWidth / 2 + (i == 0 ? -knobShift : knobShift);
            children.knobs[static_cast<size_t> (i)]->setBounds (centre - knobSize / 2, y, knobSize, knobSize);
        }
        rows.removeFromTop (20);
    }

    rows.removeFromTop (compactLayout ? 6 : 4);
    // The grid is cut last, so it is the first to lose height on a short panel. Its full size
    // needs 567 pixels in normal and 499 in compact.
    const auto grid = rows.removeFromTop (compactLayout ? 256 : 208);
    keypadArea = { 48, grid.getY(), w - 96, grid.getHeight() };
    const auto rowHeight = static_cast<float> (grid.getHeight()) / 4.0f;
    const auto cellWidth = static_cast<float> (keypadArea.getWidth()) / 3.0f;
    // The strip above each key holds its caption. Normal takes 18 of a 52 high row and leaves 34
    // for the key; compact takes 22 of 64 and leaves 42. paint repeats this formula, so both must
    // change together.
    const auto band = std::floor (juce::jmin (rowHeight, captionHeight + 4.0f));
    for (int digit = 0; digit < numDigits; ++digit)
    {
        auto& button = *children.numpadButtons[static_cast<size_t> (digit)];
        // Keys lent to the keypad overlay are laid out there.
        if (button.getParentComponent() != &children.panel)
            continue;
        // Digit 5 takes slot 4, the middle of the second row, and 0 takes slot 10, the middle of
        // the last. This loop leaves slots 9 and 11 without a key; paint writes No and Yes there.
        const auto slot = digit == 0 ? 10 : digit - 1;
        const juce::Rectangle<float> cell (48.0f + cellWidth * static_cast<float> (slot % 3), static_cast<float> (grid.getY()) + rowHeight * static_cast<float> (slot / 3),
                                           cellWidth, rowHeight);
        button.setBounds (keyCentredIn (cell.withTrimmedTop (band), keyWidth, keyHeight, true));
    }
}

// Works from the areas the last layOut stored and from the children's current bounds. Portrait
// returns after its knob captions, before the keypad captions and the rule.
void MasterControlLayout::paint (juce::Graphics& g)
{
    const juce::Colour caption (0xffcccccc);
    g.setColour (caption);
    g.setFont (MachineAssets::europaFont (captionHeight));

    // Tempo and Enter in words, Left and Right as arrows, under their keys.
    const auto n = juce::roundToInt (captionHeight);
    // A caption height of 14.72 gives n = 15, an inset of 2 and an arrow 11 square; 18.4 gives 18,
    // 3 and 12.
    const auto inset = juce::roundToInt (0.15f * static_cast<float> (n));
    for (int key = 0; key < numNavButtons; ++key)
    {
        const auto keyBounds = children.navButtons[static_cast<size_t> (key)]->getBounds();
        const auto columnWidth = (children.panel.getWidth() - 56) / numNavButtons;
        const juce::Rectangle<int> band (28 + columnWidth * key, keyBounds.getBottom(), columnWidth, juce::jmax (0, navRow.getBottom() - keyBounds.getBottom()));
        if (key == tempo || key == enter)
        {
            g.drawText (key == tempo ? "Tempo" : "Enter", band, juce::Justification::centredTop);
            continue;
        }
        const auto side = static_cast<float> (n - 2 * inset);
        const juce::Rectangle<float> square (static_cast<float> (band.getCentreX()) - side / 2.0f, static_cast<float> (band.getY() + inset + 1), side, side);
        juce::Path arrow;
        if (key == left)
            arrow.addTriangle (square.getRight(), square.getY(), square.getRight(), square.getBottom(), square.getX(), square.getCentreY());
        else
            arrow.addTriangle (square.getX(), square.getY(), square.getX(), square.getBottom(), square.getRight(), square.getCentreY());
        g.fillPath (arrow);
    }

    if (narrowLayout)
    {
        g.setFont (MachineAssets::europaFont (18.4f));
        for (int i = 0; i < numKnobs; ++i)
        {
            const auto knob = children.knobs[static_cast<size_t> (i)]->getBounds();
            const auto width = children.panel.getWidth();
            // Each box is a third of the width, centred on its knob: at 360 wide, 60 to 180 around
            // 120 and 180 to 300 around 240.
            g.drawText (i == 0 ? "Volume" : "Metronome", juce::Rectangle<int> (width * i / 3 + width / 6, knob.getBottom(), width / 3, 22), juce::Justification::centred);
        }
        return;
    }

    if (! compactLayout && ! knobArea.isEmpty())
    {
        g.setFont (MachineAssets::europaFont (14.72f));
        const char* const knobCaptions[] = { "Mix\nVolume", "Metronome\nVolume" };
        for (int i = 0; i < numKnobs; ++i)
        {
            const auto knob = children.knobs[static_cast<size_t> (i)]->getBounds();
            const juce::Rectangle<int> area (knob.getCentreX() - 50, knobArea.getY() + knobSize, 100, juce::jmax (0, knobArea.getBottom() - knobArea.getY() - knobSize));
            g.drawFittedText (knobCaptions[i], area, juce::Justification::centredTop, 2);
        }
    }

    g.setFont (MachineAssets::europaFont (captionHeight));
    const auto rowHeight = static_cast<float> (keypadArea.getHeight()) / 4.0f;
    const auto cellWidth = static_cast<float> (keypadArea.getWidth()) / 3.0f;
    const auto band = std::floor (juce::jmin (rowHeight, captionHeight + 4.0f));
    const char* const captions[] = { "1", "2", "3", "4", "5", "6", "7", "8", "9", "No", "0", "Yes" };
    // The height test skips the captions while the keypad area is empty, as before the first
    // layOut or on a panel too short to reach the grid.
    for (int slot = 0; slot < 12 && rowHeight > 0.0f; ++slot)
    {
        const juce::Rectangle<float> cell (static_cast<float> (keypadArea.getX()) + cellWidth * static_cast<float> (slot % 3),
                                           static_cast<float> (keypadArea.getY()) + rowHeight * static_cast<float> (slot / 3), cellWidth, band);
        g.drawText (captions[slot], cell, juce::Justification::centred);
    }

    g.setColour (juce::Colour (0xff2796dd));
    const auto lineBottom = children.panel.getHeight() - (compactLayout ? 4 : 8);
    g.fillRect (0, lineBottom - 3, children.panel.getWidth(), 3);
}
} // namespace tulo
