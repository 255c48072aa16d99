/*
 * Gives the standard widgets the dark look of the machine face. The constructor fills a colour
 * table that widgets read through findColour, and the drawing overrides combine those entries with
 * a few fixed colours. The font overrides go through one helper that picks the typeface, so text
 * follows the artwork when it is loaded. Combo box text and arrow share the same width, so their
 * offsets belong together.
 */
#include "MachineLookAndFeel.h"

#include "ui/face/DefaultLookAndFeel.h"
#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
namespace
{
    const juce::Colour panelGrey (0xff333333);
    const juce::Colour textGrey (0xffcccccc);
    const juce::Colour accentBlue (0xff2796dd);
    const juce::Colour midGrey (0xff888888);
    const juce::Colour alertBackground (0xff1e1e1e);
    const juce::Colour white (0xffffffff);

    /** Each colour channel moved towards white: 255 - (255 - c) * factor, truncated. */
    juce::Colour lightened (juce::Colour c, float factor)
    {
        // For the panel grey, channel 51 with factor 0.7692308 gives 255 - 204 * 0.7692308 =
        // 98.08, so 98. Factors from 0 to 1 keep the result within a byte; 1 leaves the colour as
        // it is and 0 gives white. Alpha is untouched.
        const auto channel = [factor] (juce::uint8 v)
        { return static_cast<juce::uint8> (255.0f - (255.0f - static_cast<float> (v)) * factor); };
        return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
    }
} // namespace

MachineLookAndFeel::MachineLookAndFeel()
{
    using PM = juce::PopupMenu;
    using CB = juce::ComboBox;
    using TB = juce::TextButton;
    using TE = juce::TextEditor;
    using AW = juce::AlertWindow;

    // These are defaults: a colour set on a widget itself takes precedence in findColour. Values
    // starting with 0x80, 0x59 or 0x99 are partly transparent, so what lies behind shows through.
    const std::pair<int, juce::Colour> table[] = {
        { PM::backgroundColourId, panelGrey },
        { PM::textColourId, textGrey },
        { PM::headerTextColourId, accentBlue },
        { PM::highlightedBackgroundColourId, accentBlue },
        { PM::highlightedTextColourId, white },
        { CB::backgroundColourId, panelGrey },
        { CB::textColourId, textGrey },
        { CB::outlineColourId, juce::Colour (0x80888888) },
        { CB::arrowColourId, accentBlue },
        { CB::buttonColourId, panelGrey },
        { CB::focusedOutlineColourId, accentBlue },
        { TB::buttonColourId, panelGrey },
        { TB::buttonOnColourId, accentBlue },
        { TB::textColourOffId, textGrey },
        { TB::textColourOnId, white },
        { TE::backgroundColourId, panelGrey },
        { TE::textColourId, textGrey },
        { TE::outlineColourId, juce::Colour (0x80888888) },
        { TE::focusedOutlineColourId, accentBlue },
        { TE::highlightColourId, juce::Colour (0x592796dd) },
        { TE::highlightedTextColourId, white },
        { juce::CaretComponent::caretColourId, accentBlue },
        { juce::Label::textColourId, textGrey },
        { AW::backgroundColourId, alertBackground },
        { AW::textColourId, textGrey },
        { AW::outlineColourId, juce::Colour (0x99888888) },
        { juce::ScrollBar::thumbColourId, lightened (panelGrey, 0.7692308f) },
    };

    for (const auto& [id, colour] : table)
        setColour (id, colour);
}

juce::Font MachineLookAndFeel::machineFont (float height)
{
    // Checked on each call, so fonts requested after the assets have loaded use the machine's
    // typeface, while earlier requests got the default sans serif.
    if (MachineAssets::loaded())
        return MachineAssets::europaFont (height);
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain);
}

void MachineLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height, const juce::PopupMenu::Options&)
{
    const auto w = static_cast<float> (width), h = static_cast<float> (height);
    g.setColour (panelGrey);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);
    g.setColour (juce::Colour (0x66888888));
    // Inset by half a pixel so that the 1 pixel line, centred on its path, stays inside the menu.
    // The limits keep the size from going negative in a very small menu.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 5.0f, 1.0f);
}

juce::Font MachineLookAndFeel::getPopupMenuFont()
{
    return machineFont (15.0f);
}

void MachineLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                                                    int& idealHeight)
{
    LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    // The width stays as the base class measured it. Ordinary items become at least 34 pixels
    // high, while separators keep their smaller height.
    if (! isSeparator)
        idealHeight = juce::jmax (idealHeight, 34);
}

void MachineLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto w = static_cast<float> (width), h = static_cast<float> (height);
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRect (0.0f, 0.0f, w, h);

    // Passing true counts focus in a child as well, such as the text field of an editable box.
    const auto focused = box.hasKeyboardFocus (true);
    g.setColour (box.findColour (focused ? juce::ComboBox::focusedOutlineColourId : juce::ComboBox::outlineColourId));
    g.drawRect (0.0f, 0.0f, w, h, focused ? 2.0f : 1.0f);

    // The arrow scales with the box up to 10 pixels. At height 40, 0.35 * 40 = 14 is capped to 10,
    // so it starts at x = w - 16, y = 17.5 and its tip is at y = 23.5.
    const auto a = juce::jmin (0.35f * h, 10.0f);
    const auto x = w - a - 6.0f;
    const auto y = h / 2.0f - a / 4.0f;
    juce::Path arrow;
    arrow.startNewSubPath (x, y);
    arrow.lineTo (x + a / 2.0f, h / 2.0f + 0.35f * a);
    arrow.lineTo (x + a, y);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (arrow, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font MachineLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return machineFont (14.0f);
}

void MachineLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text starts at 8 and ends at w - 16, just where the arrow begins at its largest size.
    // Boxes narrower than 24 pixels get a label of width 0.
    label.setBounds (8, 0, juce::jmax (box.getWidth() - 24, 0), box.getHeight());
    label.setFont (getComboBoxFont (box));
}

void MachineLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted, bool down)
{
    // Pressed or toggled on wins over hovering. The fill comes from the fixed palette, not from
    // the colour passed in, so a button's own background colour has no effect here.
    const auto fill = (down || button.getToggleState()) ? accentBlue : highlighted ? lightened (panelGrey, 0.86956525f)
                                                                                   : panelGrey;
    const auto area = button.getLocalBounds().toFloat();
    g.setColour (fill);
    g.fillRect (area);
    g.setColour (juce::Colour (0x80888888));
    g.drawRect (area, 1.0f);
}

juce::Font MachineLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Half the button height, kept between 12 and 16: height 20 gives 12, height 28 gives 14 and
    // height 40 gives 16.
    return machineFont (juce::jlimit (12.0f, 16.0f, static_cast<float> (buttonHeight) / 2.0f));
}

void MachineLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // An editor that is disabled, itself or through a parent, gets no outline.
    for (const juce::Component* c = &editor; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return;

    // A read-only editor can hold the focus but keeps the plain outline, since typing does not
    // change it.
    const auto focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

juce::Font MachineLookAndFeel::getLabelFont (juce::Label& label)
{
    // Only the height of the label's own font is kept; its typeface and style, such as bold, are
    // replaced. Callers therefore control text size through setFont, as positionComboBoxText does.
    return machineFont (label.getFont().getHeight());
}

juce::Font MachineLookAndFeel::getAlertWindowTitleFont()
{
    return machineFont (18.0f);
}

juce::Font MachineLookAndFeel::getAlertWindowMessageFont()
{
    return machineFont (15.0f);
}

juce::Font MachineLookAndFeel::getAlertWindowFont()
{
    return machineFont (14.0f);
}

void MachineLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    // The text area passed in is ignored; the shared helper works from the alert window and the
    // text layout alone.
    ui::drawAlertBoxWithIconInside (g, alert, textLayout);
}
} // namespace tulo
