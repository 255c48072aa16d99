/*
 * Draws the standard widgets flat and dark, with fonts made from embedded typeface data. The
 * constructor fills the colour table once, and the drawing methods read it through colourOf, which
 * lets a single component's own colour win. Fonts all pass through fontOn, which takes a typeface
 * from a singleton shared by every instance and falls back to the framework's font when there is
 * none. Buttons and popup backgrounds use the palette constants directly, so changing the table
 * alone does not restyle those parts.
 */
#include "KelmLookAndFeel.h"

#include "ResourceTable.h"
#include "ui/face/DefaultLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace vyr::ui
{
namespace
{
    // Null when the resource is not in the table; fontOn accepts that, so callers need no check of
    // their own.
    juce::Typeface::Ptr makeTypeface (std::string_view fileName)
    {
        const auto resource = tulo::resources::find (fileName);
        if (! resource)
            return nullptr;

        return juce::Typeface::createSystemTypefaceFor (resource.data, resource.size);
    }

    // The two cuts, made on first use from whichever thread asks (the singleton's lock guards the
    // creation) and freed with the framework at shutdown, before its leak check.
    struct KelmTypefaces : private juce::DeletedAtShutdown
    {
        // Without this the singleton's static pointer would still refer to the deleted object.
        ~KelmTypefaces() override { clearSingletonInstance(); }

        const juce::Typeface::Ptr regular = makeTypeface ("EuropaGroteskSH-Con.ttf");
        const juce::Typeface::Ptr bold = makeTypeface ("EuropaGroteskSH-BolCon.ttf");

        // The false lets a later getInstance create the object again after it was deleted.
        JUCE_DECLARE_SINGLETON (KelmTypefaces, false)
    };

    JUCE_IMPLEMENT_SINGLETON (KelmTypefaces)

    juce::Font fontOn (const juce::Typeface::Ptr& typeface, float height)
    {
        // Zero and negative heights, which a collapsed layout can produce, are raised to 1 here
        // for both the embedded and the fallback font.
        height = std::max (height, 1.0f);
        if (typeface == nullptr)
            return juce::Font (height);

        return juce::Font (typeface).withHeight (height);
    }

    // A colour set on the component itself comes first. Otherwise the look passed in is asked,
    // whichever one the component would find by itself.
    juce::Colour colourOf (juce::Component& component, int colourId, juce::LookAndFeel& lookAndFeel)
    {
        return component.isColourSpecified (colourId) ? component.findColour (colourId) : lookAndFeel.findColour (colourId);
    }

    // Focus in a child counts too, so an editable combo box shows as focused while its inner text
    // field has the caret.
    bool hasFocusWithin (juce::Component& component)
    {
        return component.hasKeyboardFocus (true);
    }
} // namespace

KelmLookAndFeel::KelmLookAndFeel()
{
    const juce::Colour panelColour (panel), windowColour (window), textColour (text), mutedColour (muted),
        accentColour (accent), white (0xffffffff);

    // The base class has already set its own colours when this body runs. Entries here replace
    // them, and ids not listed keep the base value.
    const std::pair<int, juce::Colour> table[] = {
        { juce::PopupMenu::backgroundColourId, panelColour },
        { juce::PopupMenu::textColourId, textColour },
        { juce::PopupMenu::headerTextColourId, accentColour },
        { juce::PopupMenu::highlightedBackgroundColourId, accentColour },
        { juce::PopupMenu::highlightedTextColourId, white },
        { juce::ComboBox::backgroundColourId, panelColour },
        { juce::ComboBox::textColourId, textColour },
        { juce::ComboBox::outlineColourId, mutedColour.withAlpha (0.5f) },
        { juce::ComboBox::arrowColourId, accentColour },
        { juce::ComboBox::buttonColourId, panelColour },
        { juce::ComboBox::focusedOutlineColourId, accentColour },
        { juce::TextButton::buttonColourId, panelColour },
        { juce::TextButton::buttonOnColourId, accentColour },
        { juce::TextButton::textColourOffId, textColour },
        { juce::TextButton::textColourOnId, white },
        { juce::TextEditor::backgroundColourId, panelColour },
        { juce::TextEditor::textColourId, textColour },
        { juce::TextEditor::outlineColourId, mutedColour.withAlpha (0.5f) },
        { juce::TextEditor::focusedOutlineColourId, accentColour },
        { juce::TextEditor::highlightColourId, accentColour.withAlpha (0.35f) },
        { juce::TextEditor::highlightedTextColourId, white },
        { juce::CaretComponent::caretColourId, accentColour },
        { juce::Label::textColourId, textColour },
        { juce::AlertWindow::backgroundColourId, windowColour },
        { juce::AlertWindow::textColourId, textColour },
        { juce::AlertWindow::outlineColourId, mutedColour.withAlpha (0.6f) },
        { juce::ScrollBar::thumbColourId, brightenedBy (panelColour, 1.3f) },
        { juce::ResizableWindow::backgroundColourId, windowColour },
        { juce::DocumentWindow::textColourId, textColour },
        { juce::ListBox::backgroundColourId, panelColour },
        { juce::ListBox::textColourId, textColour },
        { juce::ToggleButton::textColourId, textColour },
        { juce::ToggleButton::tickColourId, accentColour },
        { juce::ToggleButton::tickDisabledColourId, mutedColour },
        { juce::GroupComponent::textColourId, textColour },
        { juce::GroupComponent::outlineColourId, mutedColour.withAlpha (0.4f) },
    };

    for (const auto& [id, colour] : table)
        setColour (id, colour);
}

juce::Font KelmLookAndFeel::regularFont (float height)
{
    return fontOn (KelmTypefaces::getInstance()->regular, height);
}

juce::Font KelmLookAndFeel::boldFont (float height)
{
    return fontOn (KelmTypefaces::getInstance()->bold, height);
}

juce::Colour KelmLookAndFeel::brightenedBy (juce::Colour colour, float divisor)
{
    // Shrinking the distance to white leaves 255 unchanged and, with a divisor of 1 or more, keeps
    // the result within 0 to 255. The panel's 51 with divisor 1.3 gives 255 - 204 / 1.3 = 98.08,
    // cut to 98.
    const auto channel = [divisor] (juce::uint8 c)
    { return static_cast<juce::uint8> (255.0f - static_cast<float> (255 - c) / divisor); };

    return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()), colour.getAlpha());
}

void KelmLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const juce::Colour panelColour (panel);
    // A fully transparent background is treated as the panel colour, which also decides the
    // pressed colour below.
    const auto base = backgroundColour.isTransparent() ? panelColour : backgroundColour;

    auto colour = base;
    // A panel-coloured button turns to the accent when pressed, while one with its own colour is
    // only lightened. A toggled text button already arrives in its "on" colour, the accent by
    // default, and is lightened as well: its red goes from 39 to 255 - 216 / 1.2 = 75.
    if (shouldDrawButtonAsDown || button.getToggleState())
        colour = base == panelColour ? juce::Colour (accent) : brightenedBy (base, 1.2f);
    else if (shouldDrawButtonAsHighlighted)
        colour = brightenedBy (base, 1.15f);

    const auto disabled = ! button.isEnabled();
    if (disabled)
    {
        // Disabled buttons move 60 % of the way to the panel colour and keep 40 % of the remaining
        // saturation. This comes after the state colours, so a disabled button that is toggled on
        // still differs from one that is off.
        const auto faded = colour.interpolatedWith (panelColour, 0.6f);
        colour = juce::Colour (faded.getHue(), std::min (faded.getSaturation() * 0.4f, 1.0f), faded.getBrightness(),
                               faded.getAlpha());
    }

    const auto bounds = button.getLocalBounds();
    g.setColour (colour);
    g.fillRect (bounds);
    g.setColour (juce::Colour (muted).withAlpha (disabled ? 0.25f : 0.5f));
    g.drawRect (bounds, 1);
}

juce::Font KelmLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Half the button height, held between 12 and 18: a height of 20 gives 12, 30 gives 15 and 40
    // gives 18.
    return regularFont (juce::jlimit (12.0f, 18.0f, static_cast<float> (buttonHeight) * 0.5f));
}

void KelmLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.isEnabled())
        return;

    // A read-only editor keeps the plain outline even with focus, since nothing can be typed
    // there.
    const auto focused = hasFocusWithin (editor) && ! editor.isReadOnly();
    g.setColour (colourOf (editor, focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId, *this));
    g.drawRect (0, 0, width, height, 1);
}

juce::Font KelmLookAndFeel::getAlertWindowTitleFont() { return boldFont (18.0f); }
juce::Font KelmLookAndFeel::getAlertWindowMessageFont() { return regularFont (15.0f); }
juce::Font KelmLookAndFeel::getAlertWindowFont() { return regularFont (14.0f); }

void KelmLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    tulo::ui::drawAlertBoxWithIconInside (g, alert, textLayout);
}

void KelmLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                          const juce::PopupMenu::Options&)
{
    g.setColour (juce::Colour (panel));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), 5.0f);
    g.setColour (juce::Colour (muted).withAlpha (0.4f));
    // The half-pixel inset centres the 1-pixel stroke on the outermost pixels instead of letting
    // half of it fall outside. The max keeps an empty menu from giving a negative size.
    g.drawRoundedRectangle (0.5f, 0.5f, static_cast<float> (std::max (width - 1, 0)),
                            static_cast<float> (std::max (height - 1, 0)), 5.0f, 1.0f);
}

juce::Font KelmLookAndFeel::getPopupMenuFont() { return regularFont (15.0f); }

void KelmLookAndFeel::getIdealPopupMenuItemSize (const juce::String& itemText, bool isSeparator, int standardMenuItemHeight,
                                                 int& idealWidth, int& idealHeight)
{
    // The base call has to come first because it sets both results. Items are then raised to at
    // least 34 high, taller ones stay, and separators keep the framework's height.
    LookAndFeel_V4::getIdealPopupMenuItemSize (itemText, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    if (! isSeparator)
        idealHeight = std::max (idealHeight, 34);
}

// The button rectangle the framework passes is ignored; the arrow is placed from the box size
// alone.
void KelmLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const juce::Rectangle<int> bounds (0, 0, width, height);
    g.setColour (colourOf (box, juce::ComboBox::backgroundColourId, *this));
    g.fillRect (bounds);

    if (hasFocusWithin (box))
    {
        g.setColour (colourOf (box, juce::ComboBox::focusedOutlineColourId, *this));
        g.drawRect (bounds, 2);
    }
    else
    {
        g.setColour (colourOf (box, juce::ComboBox::outlineColourId, *this));
        g.drawRect (bounds, 1);
    }

    // The arrow is an open chevron ending 6 pixels from the right edge. A box of 120 by 30 gives
    // size 10, x0 = 104 and y0 = 15, so the line runs from (104, 12.5) down to (109, 18.5) and up
    // to (114, 12.5).
    const auto size = std::min (static_cast<float> (height) * 0.35f, 10.0f);
    const auto x0 = static_cast<float> (width) - size - 6.0f;
    const auto y0 = static_cast<float> (height) / 2.0f;

    juce::Path arrow;
    arrow.startNewSubPath (x0, y0 - size * 0.25f);
    arrow.lineTo (x0 + size / 2.0f, y0 + size * 0.35f);
    arrow.lineTo (x0 + size, y0 - size * 0.25f);

    g.setColour (colourOf (box, juce::ComboBox::arrowColourId, *this));
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}

juce::Font KelmLookAndFeel::getComboBoxFont (juce::ComboBox&) { return regularFont (14.0f); }

void KelmLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Of the 24 pixels taken off, 8 lie on the left and 16 on the right, which is the arrow's
    // largest size plus its margin. In a box 120 wide the text ends at 104, just where the arrow
    // begins. Change these numbers together with drawComboBox.
    label.setBounds (8, 0, std::max (0, box.getWidth() - 24), box.getHeight());
    label.setFont (getComboBoxFont (box));
}

juce::Font KelmLookAndFeel::getLabelFont (juce::Label& label)
{
    // Only labels still on the framework's default sans-serif name are switched, so a font chosen
    // on purpose stays. The height carries over, but a bold or italic style does not.
    const auto font = label.getFont();
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return regularFont (font.getHeight());

    return font;
}
} // namespace vyr::ui
