/*
 * Supplies the settings view's typefaces, colours and heading painting. The look and feel fills
 * its colour table once, when built, but fetches a font at each request, so text follows the
 * machine assets as they load. Section headings go through the two-face text routine, whose
 * returned end position sets the length of their underline, while sub-headings are plain bold
 * text.
 */
#include "ui/settings/SettingsLook.h"

#include "ui/face/DefaultLookAndFeel.h"
#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
juce::Font settingsRegularFont (float height)
{
    // The loaded state is asked at every call, so a font kept by a caller does not change when the
    // assets arrive later.
    return MachineAssets::loaded() ? MachineAssets::europaFont (height) : juce::Font (height, juce::Font::plain);
}

juce::Font settingsBoldFont (float height)
{
    return MachineAssets::loaded() ? MachineAssets::europaBoldFont (height) : juce::Font (height, juce::Font::bold);
}

float drawHeadingText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float height, juce::Colour colour)
{
    const auto bold = settingsBoldFont (height);
    const auto regular = settingsRegularFont (height);
    // Centres the bold face's line height in the area and then goes down by its ascent. Both faces
    // share this baseline, so the initials and the rest of each word stand on one line.
    const auto baseline = area.getY() + (area.getHeight() - bold.getHeight()) / 2.0f + bold.getAscent();

    juce::GlyphArrangement glyphs;
    auto x = area.getX();
    // Measures all glyphs laid so far, counting white space, so the blank after a word moves the
    // next word along. Without glyphs the bounding box is empty and would put x at 0 instead of
    // the area's left edge.
    const auto moveToEnd = [&]
    {
        if (glyphs.getNumGlyphs() > 0)
            x = glyphs.getBoundingBox (0, -1, true).getRight();
    };
    const auto words = juce::StringArray::fromTokens (text, " ", "");
    for (int i = 0; i < words.size(); ++i)
    {
        const auto& word = words[i];
        // Two blanks in a row yield an empty token, which is dropped, so a run of blanks is drawn
        // as one.
        if (word.isEmpty())
            continue;
        glyphs.addLineOfText (bold, word.substring (0, 1), x, baseline);
        moveToEnd();
        auto rest = word.substring (1);
        // The blank was lost in the split and goes back on in the regular face. "Pad A" is laid
        // out as bold "P", regular "ad ", bold "A"; the last word gets no blank.
        if (i < words.size() - 1)
            rest << " ";
        if (rest.isNotEmpty())
        {
            glyphs.addLineOfText (regular, rest, x, baseline);
            moveToEnd();
        }
    }
    g.setColour (colour);
    glyphs.draw (g);
    return x;
}

void drawCloseGlyph (juce::Graphics& g, juce::Rectangle<float> box)
{
    // The inset comes from the width for both directions. A box 50 by 50 gives an inset of 16,
    // arms spanning 18 by 18 and a stroke of 4.5; the stroke stays at 2 for narrow boxes.
    const auto inset = 0.32f * box.getWidth();
    const auto stroke = juce::jmax (2.0f, 0.09f * box.getWidth());
    const auto w = juce::jmax (0.0f, box.getWidth() - 2.0f * inset);
    const auto h = juce::jmax (0.0f, box.getHeight() - 2.0f * inset);
    const auto x = box.getX() + inset;
    const auto y = box.getY() + inset;
    g.drawLine (x, y, x + w, y + h, stroke);
    g.drawLine (x, y + h, x + w, y, stroke);
}

//==============================================================================
SettingsLookAndFeel::SettingsLookAndFeel()
{
    using namespace settingsColours;
    const std::initializer_list<std::pair<int, juce::uint32>> palette {
        { juce::ResizableWindow::backgroundColourId, background },
        { juce::Label::textColourId, text },
        { juce::ComboBox::backgroundColourId, background },
        { juce::ComboBox::textColourId, text },
        { juce::ComboBox::outlineColourId, accent },
        { juce::ComboBox::arrowColourId, accent },
        { juce::ComboBox::buttonColourId, button },
        { juce::PopupMenu::backgroundColourId, button },
        { juce::PopupMenu::textColourId, text },
        { juce::PopupMenu::highlightedBackgroundColourId, accent },
        { juce::PopupMenu::highlightedTextColourId, highlight },
        { juce::TextButton::buttonColourId, button },
        { juce::TextButton::textColourOffId, text },
        { juce::TextButton::textColourOnId, highlight },
        { juce::TextEditor::backgroundColourId, background },
        { juce::TextEditor::textColourId, text },
        { juce::TextEditor::outlineColourId, accent },
        { juce::Slider::textBoxTextColourId, text },
        { juce::Slider::textBoxBackgroundColourId, background },
        { juce::Slider::textBoxOutlineColourId, accent },
        { juce::Slider::trackColourId, accent },
        { juce::Slider::thumbColourId, accent },
    };
    for (const auto& [id, colour] : palette)
        setColour (id, juce::Colour (colour));
    // Derived from the button colour rather than listed: its grey of 51 becomes about 98.
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (button).brighter (0.3f));
}

juce::Font SettingsLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Six tenths of the button's height, at most 15: a button 20 high gets 12, one of 25 or more
    // gets 15.
    return settingsRegularFont (juce::jmin (0.6f * static_cast<float> (buttonHeight), 15.0f));
}

juce::Font SettingsLookAndFeel::getPopupMenuFont() { return settingsRegularFont (15.0f); }
juce::Font SettingsLookAndFeel::getComboBoxFont (juce::ComboBox&) { return settingsRegularFont (15.0f); }
juce::Font SettingsLookAndFeel::getSliderPopupFont (juce::Slider&) { return settingsRegularFont (15.0f); }
// Keeps the height the label was given and replaces only the face.
juce::Font SettingsLookAndFeel::getLabelFont (juce::Label& label) { return settingsRegularFont (label.getFont().getHeight()); }

void SettingsLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    ui::drawAlertBoxWithIconInside (g, alert, textLayout);
}
} // namespace tulo

namespace tulo::ui
{
SettingsSectionHeader::SettingsSectionHeader (const juce::String& heading) : title (heading) {}

void SettingsSectionHeader::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The text gets all but the bottom 7 pixels, and the rule takes the last 2. At a height of 30
    // the text is centred in 0 to 23 and the rule fills 28 to 30.
    const auto end = drawHeadingText (g, juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (w), static_cast<float> (juce::jmax (h - 7, 0))), title, 19.0f,
                                      juce::Colour (settingsColours::text));
    g.setColour (juce::Colour (settingsColours::accent));
    g.fillRect (juce::Rectangle<float> (0.0f, static_cast<float> (h - 2), juce::jmax (end, 1.0f), 2.0f));
}

std::unique_ptr<SettingsSectionHeader> makeSectionHeader (const juce::String& title)
{
    return std::make_unique<SettingsSectionHeader> (title);
}
} // namespace tulo::ui

namespace tulo
{
AppSubSectionHeader::AppSubSectionHeader (const juce::String& heading) : title (heading) {}
AppSubSectionHeader::~AppSubSectionHeader() = default;

void AppSubSectionHeader::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (settingsColours::text));
    g.setFont (settingsBoldFont (15.0f));
    // The final argument lets a title too wide for the component end in an ellipsis.
    g.drawText (title, getLocalBounds(), juce::Justification::centredLeft, true);
}
} // namespace tulo
