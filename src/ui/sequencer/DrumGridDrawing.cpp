/*
 * Supplies the drum grid's labels, colours, fonts and small painted controls as free functions
 * that keep no state of their own. skinLoaded is asked on each call, so images and typefaces
 * switch between the machine's assets and plain JUCE drawing without any setup. The button
 * painters all go through drawButtonBackground and add their text or icon on top. The painters
 * leave their last colour and font set in the Graphics, so a caller must set its own afterwards.
 */
#include "DrumGridDrawing.h"

#include "engine/SampleNames.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"
#include "ui/face/assets/MachineAssets.h"

namespace tulo::drumgrid
{
juce::String padLabel (int pad)
{
    if (pad < 0 || pad > 31)
        return "--";
    // Eight pads to a bank, counted from 1: pad 10 gives 'A' + 1 and 10 % 8 + 1, so "B3", and pad
    // 31 gives "D8".
    return juce::String::charToString (static_cast<juce::juce_wchar> ('A' + pad / 8)) + juce::String (pad % 8 + 1);
}

bool padHostsInstrument (const PadParameters& pad)
{
    return pad.getTree().getChildWithName (ids::padInstrument).isValid();
}

juce::String laneLabel (const PadParameters& pad)
{
    // A sample takes precedence over a hosted instrument, so a pad with both is named after its
    // sample side. The pad's own name is used only in this branch.
    if (pad.getSampleId().isNotEmpty())
    {
        const auto name = pad.getPadName();
        return name.isNotEmpty() ? name : samplenames::padDisplayName (pad);
    }
    if (padHostsInstrument (pad))
    {
        // A missing hosted plug-in node yields an invalid tree whose property reads as an empty
        // string, so the lane falls back to "Instrument" instead of needing its own check.
        const auto name = pad.getTree().getChildWithName (ids::padInstrument).getChildWithName (ids::hostedPlugin)[ids::pluginName].toString();
        return name.isNotEmpty() ? name : juce::String ("Instrument");
    }
    return {};
}

juce::Colour padColour (int n)
{
    static constexpr juce::uint32 table[] = { 0xffe53935, 0xfffb8c00, 0xfffdd835, 0xff43a047, 0xff00acc1, 0xff3949ab, 0xff8e24aa, 0xffec407a };
    // The second modulo keeps negative numbers inside the table, since C++ gives -1 % 8 as -1:
    // adding 8 makes 7, the last colour. For 8 the result is 0, the first colour again.
    return juce::Colour (table[((n % 8) + 8) % 8]);
}

bool skinLoaded()
{
    return MachineAssets::loaded();
}

juce::Image skinImage (const char* resource)
{
    return skinLoaded() ? MachineAssets::sharedImage (resource) : juce::Image();
}

juce::Font sansFont (float height)
{
    return skinLoaded() ? MachineAssets::europaFont (height) : juce::Font (height);
}

juce::Font sansBoldFont (float height)
{
    return skinLoaded() ? MachineAssets::europaBoldFont (height) : juce::Font (height, juce::Font::bold);
}

juce::Font lcdFont (float height)
{
    return skinLoaded() ? MachineAssets::lcdFont (height) : juce::Font (height);
}

juce::Font displayFont (float height)
{
    return skinLoaded() ? MachineAssets::tekoFont (height) : juce::Font (height);
}

void drawValueBox (juce::Graphics& g, juce::Rectangle<int> rect, const juce::String& text)
{
    if (rect.getWidth() <= 0 || rect.getHeight() <= 0)
        return;
    g.setColour (juce::Colour (colours::accent));
    g.fillRect (rect);
    g.setColour (juce::Colours::black);
    g.drawRect (rect, 1);
    g.setColour (juce::Colour (colours::darkAccent));
    g.setFont (lcdFont (12.0f));
    // Leaves 6 px on either side of the text; a box 12 px wide or less gets a zero width, never a
    // negative one.
    const auto textWidth = rect.getWidth() >= 13 ? rect.getWidth() - 12 : 0;
    g.drawText (text, rect.getX() + 6, rect.getY(), textWidth, rect.getHeight(), juce::Justification::centred, false);
}

void drawCross (juce::Graphics& g, juce::Rectangle<int> rect, juce::Colour colour)
{
    if (rect.getWidth() <= 0 || rect.getHeight() <= 0)
        return;
    const auto r = rect.toFloat();
    // The inset comes from the width on both axes, so a box no taller than 0.64 of its width
    // leaves no inner area and shows no cross. A 20 by 20 box insets 6.4, giving a 7.2 px cross
    // whose strokes use the 2 px minimum because 0.09 * 20 is only 1.8.
    const auto inset = 0.32f * r.getWidth();
    const auto inner = r.reduced (inset, inset);
    if (inner.getWidth() <= 0.0f || inner.getHeight() <= 0.0f)
        return;
    const auto thickness = juce::jmax (0.09f * r.getWidth(), 2.0f);
    g.setColour (colour);
    g.drawLine (inner.getX(), inner.getY(), inner.getRight(), inner.getBottom(), thickness);
    g.drawLine (inner.getRight(), inner.getY(), inner.getX(), inner.getBottom(), thickness);
}

void drawButtonBackground (juce::Graphics& g, juce::Rectangle<int> rect, bool highlighted)
{
    if (rect.getWidth() <= 0 || rect.getHeight() <= 0)
        return;
    if (skinLoaded())
    {
        const auto& pressed = MachineAssets::button (true);
        // Without a valid pressed image a highlighted button shows the normal face. If that is
        // invalid too, the flat fill below is used, which looks the same highlighted or not.
        const auto& face = highlighted && pressed.isValid() ? pressed : MachineAssets::button (false);
        if (face.isValid())
        {
            g.drawImage (face, rect.toFloat(), juce::RectanglePlacement::stretchToFit);
            return;
        }
    }
    g.setColour (juce::Colour (colours::buttonFace));
    g.fillRect (rect);
}

void drawHeaderButton (juce::Graphics& g, juce::Rectangle<int> rect, const juce::String& text, bool highlighted)
{
    drawButtonBackground (g, rect, highlighted);
    if (text.isEmpty())
        return;
    g.setColour (juce::Colour (colours::darkGlyph));
    g.setFont (sansFont (15.0f));
    g.drawText (text, rect, juce::Justification::centred, true);
}

void drawIconButton (juce::Graphics& g, juce::Rectangle<int> rect, const juce::Image& image, float insetFactor, bool highlighted)
{
    drawButtonBackground (g, rect, highlighted);
    if (! image.isValid())
        return;
    // The width sets the margin on all four sides: 40 px with a factor of 0.2 insets 8 px. The
    // image is then fitted inside with its proportions kept, unlike the stretched background.
    const auto inset = juce::roundToInt (static_cast<float> (rect.getWidth()) * insetFactor);
    const auto inner = rect.reduced (inset);
    if (inner.getWidth() <= 0 || inner.getHeight() <= 0)
        return;
    g.drawImage (image, inner.toFloat(), juce::RectanglePlacement::centred);
}

void drawInstrumentBadge (juce::Graphics& g, juce::Rectangle<int> row)
{
    // The badge grows with the row between 8 and 14 px: a 75 px row gives 12 and a width of 31.2,
    // while a 40 px row would give 6.4 and is held at 8.
    const auto b = juce::jlimit (8.0f, 14.0f, 0.16f * static_cast<float> (row.getHeight()));
    const juce::Rectangle<float> badge (static_cast<float> (row.getX()) + 5.0f, static_cast<float> (row.getY()) + 3.0f, 2.6f * b, b);
    g.setColour (juce::Colour (0xd92796dd));
    g.fillRoundedRectangle (badge, 0.3f * b);
    g.setColour (juce::Colour (0xff101010));
    g.setFont (displayFont (0.82f * b));
    g.drawText ("INST", badge, juce::Justification::centred, false);
}

void drawCaption (juce::Graphics& g, juce::Rectangle<int> control, const juce::String& text)
{
    if (control.getWidth() <= 0 || control.getHeight() <= 0)
        return;
    g.setColour (juce::Colour (colours::lightGrey));
    g.setFont (sansFont (14.72f));
    // The 200 px text box is independent of the control's width, so a caption may be wider than a
    // narrow control. Its 18 px height leaves a 2 px gap above the control.
    g.drawText (text, control.getCentreX() - 100, control.getY() - 20, 200, 18, juce::Justification::centred, false);
}
} // namespace tulo::drumgrid
