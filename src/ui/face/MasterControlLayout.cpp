// The master control's three layouts, normal, compact and portrait, and what it paints itself.

#include "MasterControlComponent.h"

#include "ui/face/assets/MachineAssets.h"

#include <cmath>

namespace tulo
{
//==============================================================================
// Layouts.

void MasterControlComponent::setCompactLayout (bool compact)
{
    if (compact == compactLayout)
        return;
    compactLayout = compact;
    sectionTitle.setScale (compact ? 1.25f : 1.0f);
    for (auto& knob : knobs)
        knob->setVisible (! compactLayout && ! narrowLayout);
    for (auto* button : { &settingsButton, &undoButton, &redoButton })
        button->setVisible (compactLayout && ! narrowLayout);
    resized();
    repaint();
}

void MasterControlComponent::setNarrowLayout (bool narrow)
{
    if (narrow == narrowLayout)
        return;
    narrowLayout = narrow;
    sectionTitle.setVisible (! narrow);
    for (auto& knob : knobs)
        knob->setVisible (narrow || ! compactLayout);
    for (auto* button : { &settingsButton, &undoButton, &redoButton })
        button->setVisible (compactLayout && ! narrow);
    // The narrow face has no room for the keypad beside the LCD: a tap on the glass opens it.
    lcd.onClick = narrow ? std::function<void()> ([this]
                                                  {
                                                      if (onLcdTapped)
                                                          onLcdTapped(); })
                         : std::function<void()>();
    resized();
    repaint();
}

void MasterControlComponent::setNarrowKnobSize (int size)
{
    if (size == narrowKnobSize)
        return;
    narrowKnobSize = size;
    if (narrowLayout)
    {
        resized();
        repaint();
    }
}

namespace
{
    /** Takes rows off the top of a height: each takes what it wants or what is left. */
    struct RowTaker
    {
        int y = 0, remaining = 0;

        juce::Range<int> take (int wanted)
        {
            const auto taken = juce::jmin (remaining, wanted);
            const juce::Range<int> row (y, y + taken);
            y += taken;
            remaining -= taken;
            return row;
        }
    };

    juce::Rectangle<int> keyCentredIn (juce::Rectangle<float> cell, float width, float height, bool centreVertically)
    {
        const auto x = cell.getCentreX() - width / 2.0f;
        const auto y = centreVertically ? cell.getCentreY() - height / 2.0f : cell.getY();
        return juce::Rectangle<float> (x, y, width, height).toNearestInt();
    }

    constexpr float normalKeyWidth = 33.14f, normalKeyHeight = 32.2f, compactKeyWidth = 44.0f, compactKeyHeight = 42.0f;
    constexpr int knobSize = 60, knobShift = 14;
} // namespace

void MasterControlComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto keyWidth = compactLayout || narrowLayout ? compactKeyWidth : normalKeyWidth;
    const auto keyHeight = compactLayout || narrowLayout ? compactKeyHeight : normalKeyHeight;
    captionHeight = compactLayout || narrowLayout ? 18.4f : 14.72f;

    const auto placeNavRow = [this, w, keyWidth, keyHeight] (juce::Rectangle<int> row)
    {
        navRow = row;
        const auto columnWidth = static_cast<float> (w - 56) / numNavButtons;
        for (int key = 0; key < numNavButtons; ++key)
        {
            const juce::Rectangle<float> column (28.0f + columnWidth * static_cast<float> (key), static_cast<float> (row.getY()), columnWidth, static_cast<float> (row.getHeight()));
            navButtons[static_cast<size_t> (key)]->setBounds (keyCentredIn (column, keyWidth, keyHeight, false));
        }
    };

    if (narrowLayout)
    {
        const auto lcdHeight = juce::roundToInt (static_cast<float> (w - 8) * 115.9f / 275.76f);
        lcd.setBounds (4, 6, w - 8, lcdHeight);
        placeNavRow ({ 0, lcdHeight + 16, w, 64 });
        const auto size = juce::jmax (42, juce::jmin (w / 3, narrowKnobSize, h - lcdHeight - 104));
        const auto top = lcdHeight + 80 + juce::jmax (2, (h - lcdHeight - size - 102) / 2);
        for (int i = 0; i < numKnobs; ++i)
            knobs[static_cast<size_t> (i)]->setBounds (w * (i + 1) / 3 - size / 2, top, size, size);
        knobArea = { 0, top, w, size + 22 };
        keypadArea = {};
        return;
    }

    RowTaker rows { 0, h };
    if (compactLayout)
    {
        const auto row = rows.take (46);
        const auto buttonY = row.getStart() + (row.getLength() - 44) / 2;
        settingsButton.setBounds (w - 44, buttonY, 44, 44);
        // Undo and redo sit beside the settings button and show with it.
        redoButton.setBounds (w - 2 * 44 - 4, buttonY, 44, 44);
        undoButton.setBounds (w - 3 * 44 - 8, buttonY, 44, 44);
        sectionTitle.setBounds (0, row.getStart(), juce::jmax (0, w - 3 * 44 - 12), row.getLength());
        rows.take (4);
    }
    else
    {
        const auto row = rows.take (34);
        sectionTitle.setBounds (0, row.getStart(), w, row.getLength());
        rows.take (8);
    }

    const auto lcdRow = rows.take (115);
    lcd.setBounds (0, lcdRow.getStart(), w, lcdRow.getLength());
    rows.take (compactLayout ? 8 : 20);
    const auto nav = rows.take (compactLayout ? 64 : 52);
    placeNavRow ({ 0, nav.getStart(), w, nav.getLength() });

    knobArea = {};
    if (! compactLayout)
    {
        rows.take (16);
        const auto area = rows.take (90);
        knobArea = { 0, area.getStart(), w, area.getLength() };
        const auto columnWidth = (w - 100) / 2;
        const auto y = area.getStart() + juce::jmin (0, (area.getLength() - knobSize) / 2);
        for (int i = 0; i < numKnobs; ++i)
        {
            const auto centre = 50 + columnWidth * i + columnWidth / 2 + (i == 0 ? -knobShift : knobShift);
            knobs[static_cast<size_t> (i)]->setBounds (centre - knobSize / 2, y, knobSize, knobSize);
        }
        rows.take (20);
    }

    rows.take (compactLayout ? 6 : 4);
    const auto grid = rows.take (compactLayout ? 256 : 208);
    keypadArea = { 48, grid.getStart(), w - 96, grid.getLength() };
    const auto rowHeight = static_cast<float> (grid.getLength()) / 4.0f;
    const auto cellWidth = static_cast<float> (keypadArea.getWidth()) / 3.0f;
    const auto band = std::floor (juce::jmin (rowHeight, captionHeight + 4.0f));
    for (int digit = 0; digit < numDigits; ++digit)
    {
        auto& button = *numpadButtons[static_cast<size_t> (digit)];
        // Keys lent to the keypad overlay are laid out there.
        if (button.getParentComponent() != this)
            continue;
        const auto slot = digit == 0 ? 10 : digit - 1;
        const juce::Rectangle<float> cell (48.0f + cellWidth * static_cast<float> (slot % 3), static_cast<float> (grid.getStart()) + rowHeight * static_cast<float> (slot / 3),
                                           cellWidth, rowHeight);
        button.setBounds (keyCentredIn (cell.withTrimmedTop (band), keyWidth, keyHeight, true));
    }
}

void MasterControlComponent::paint (juce::Graphics& g)
{
    const juce::Colour caption (0xffcccccc);
    g.setColour (caption);
    g.setFont (MachineAssets::europaFont (captionHeight));

    // Tempo and Enter in words, Left and Right as arrows, under their keys.
    const auto n = juce::roundToInt (captionHeight);
    const auto inset = juce::roundToInt (0.15f * static_cast<float> (n));
    for (int key = 0; key < numNavButtons; ++key)
    {
        const auto keyBounds = navButtons[static_cast<size_t> (key)]->getBounds();
        const auto columnWidth = (getWidth() - 56) / numNavButtons;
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
            const auto knob = knobs[static_cast<size_t> (i)]->getBounds();
            g.drawText (i == 0 ? "Volume" : "Metronome", juce::Rectangle<int> (getWidth() * i / 3 + getWidth() / 6, knob.getBottom(), getWidth() / 3, 22), juce::Justification::centred);
        }
        return;
    }

    if (! compactLayout && ! knobArea.isEmpty())
    {
        g.setFont (MachineAssets::europaFont (14.72f));
        const char* const knobCaptions[] = { "Mix\nVolume", "Metronome\nVolume" };
        for (int i = 0; i < numKnobs; ++i)
        {
            const auto knob = knobs[static_cast<size_t> (i)]->getBounds();
            const juce::Rectangle<int> area (knob.getCentreX() - 50, knobArea.getY() + knobSize, 100, juce::jmax (0, knobArea.getBottom() - knobArea.getY() - knobSize));
            g.drawFittedText (knobCaptions[i], area, juce::Justification::centredTop, 2);
        }
    }

    g.setFont (MachineAssets::europaFont (captionHeight));
    const auto rowHeight = static_cast<float> (keypadArea.getHeight()) / 4.0f;
    const auto cellWidth = static_cast<float> (keypadArea.getWidth()) / 3.0f;
    const auto band = std::floor (juce::jmin (rowHeight, captionHeight + 4.0f));
    const char* const captions[] = { "1", "2", "3", "4", "5", "6", "7", "8", "9", "No", "0", "Yes" };
    for (int slot = 0; slot < 12 && rowHeight > 0.0f; ++slot)
    {
        const juce::Rectangle<float> cell (static_cast<float> (keypadArea.getX()) + cellWidth * static_cast<float> (slot % 3),
                                           static_cast<float> (keypadArea.getY()) + rowHeight * static_cast<float> (slot / 3), cellWidth, band);
        g.drawText (captions[slot], cell, juce::Justification::centred);
    }

    g.setColour (juce::Colour (0xff2796dd));
    const auto lineBottom = getHeight() - (compactLayout ? 4 : 8);
    g.fillRect (0, lineBottom - 3, getWidth(), 3);
}
} // namespace tulo
