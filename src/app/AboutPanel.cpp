/*
 * Draws the about box and closes the dialog around it. Text rows are laid out from the top by a
 * cursor, while the credits and the OK button are measured from the bottom edge, so the two groups
 * are placed independently. Fonts come from the machine's assets, and the version text is the one
 * given at construction.
 */
#include "AboutPanel.h"

#include "ui/face/FooterComponent.h"
#include "ui/face/assets/MachineAssets.h"

namespace
{
namespace colours
{
    const juce::Colour background { 0xff1e1e1e };
    const juce::Colour text { 0xffcccccc };
    const juce::Colour tagline { 0xff2796dd };
    const juce::Colour muted { 0xff888888 };
    const juce::Colour rule { 0xff333333 };
} // namespace colours

constexpr const char* description =
    "Tulo brings back the sound and workflow of the SP-1200, the 12-bit sampling drum machine behind decades of hip-hop: "
    "its gritty converters and filters, the pad-and-fader sequencer, segments and songs, and real .sp12 disk import and "
    "export.\n\nAround that core sit live sampling and resampling, an effects rack, a mixer, a sample library, hosted "
    "plugins and full MIDI control, as a standalone app and as a plugin.";
constexpr const char* trademarkLine = "SP-12 and SP-1200 are trademarks of their respective owners.";

/** Rows taken from the top one after another; each takes its height or what is left. */
struct RowCursor
{
    juce::Rectangle<int> area;

    // Limited to what is left: with 10 px remaining, a gap of 16 uses up the 10 and later rows
    // come out with no height, never a negative one.
    void skip (int gap) { area.removeFromTop (juce::jmin (gap, area.getHeight())); }
    juce::Rectangle<int> take (int height) { return area.removeFromTop (juce::jmin (height, area.getHeight())); }
};
} // namespace

AboutPanel::AboutPanel (const juce::String& versionText) : version (versionText)
{
    setLookAndFeel (&look);
    okButton.onClick = [this]
    {
        // The dialog is looked up at the click because the panel may get its parent only after
        // construction. Without a dialog around it the button does nothing.
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState (0);
    };
    addAndMakeVisible (okButton);
    // Setting the size calls resized, which places the button, so this comes after the button is
    // set up.
    setSize (panelWidth, panelHeight);
}

AboutPanel::~AboutPanel()
{
    // The component must drop its pointer before the look-and-feel object is destroyed.
    setLookAndFeel (nullptr);
}

juce::String AboutPanel::frameworkCreditLine (const juce::String& frameworkVersionText)
{
    // The framework reports its version with this prefix, which is cut off: "JUCE v1.2.3" becomes
    // "Built with JUCE 1.2.3". Text without the prefix leaves the number out.
    const juce::String prefix ("JUCE v");
    return "Built with JUCE " + (frameworkVersionText.startsWith (prefix) ? frameworkVersionText.substring (prefix.length()) : juce::String());
}

juce::String AboutPanel::makerLine()
{
    return juce::String ("Made by ") + tulo::FooterComponent::makerName;
}

void AboutPanel::paint (juce::Graphics& g)
{
    g.fillAll (colours::background);

    const auto width = getWidth();
    const auto height = getHeight();
    // A margin of 24 px on each side; a panel narrower than 48 px gets rows of zero width.
    RowCursor rows { { 24, 0, juce::jmax (0, width - 48), height } };
    rows.skip (24);

    // The wordmark: three runs centred together, the middle one larger and set lower.
    {
        const auto row = rows.take (60);
        const auto outer = MachineAssets::kirtBoldFont (44.0f);
        const auto inner = MachineAssets::bebasFont (56.0f);
        const juce::String name ("Tulo");
        // The pieces are "T", "ul" and "o". The cuts are fixed positions, so another name would
        // need other indices.
        const juce::String runs[] = { name.substring (0, 1), name.substring (1, 3), name.substring (3) };
        const juce::Font fonts[] = { outer, inner, outer };
        int widths[3];
        int total = 0;
        // All three widths are measured before drawing, because the start depends on their sum:
        // 120 px of text in a row of 300 begins 90 px in.
        for (int i = 0; i < 3; ++i)
            total += widths[i] = fonts[i].getStringWidth (runs[i]);

        g.setColour (colours::text);
        auto x = row.getX() + (row.getWidth() - total) / 2;
        for (int i = 0; i < 3; ++i)
        {
            const auto runHeight = juce::roundToInt (fonts[i].getHeight());
            // The text boxes stand on the bottom of the row, except the middle one, which goes 6
            // px below it. The gap of 8 px skipped next leaves room for that.
            const auto drop = i == 1 ? 6 : 0;
            g.setFont (fonts[i]);
            g.drawText (runs[i], x, row.getBottom() - runHeight + drop, widths[i], runHeight, juce::Justification::centred, false);
            x += widths[i];
        }
    }

    rows.skip (8);
    g.setColour (colours::tagline);
    g.setFont (MachineAssets::europaBoldFont (13.0f).withExtraKerningFactor (0.25f));
    g.drawText ("12-BIT SAMPLING PERCUSSION", rows.take (18), juce::Justification::centred, false);

    rows.skip (4);
    g.setColour (colours::muted);
    g.setFont (MachineAssets::europaFont (14.0f));
    g.drawText ("Version " + version, rows.take (18), juce::Justification::centred, false);

    rows.skip (18);
    g.setColour (colours::rule);
    g.fillRect (rows.take (1));

    rows.skip (16);
    g.setColour (colours::text);
    g.setFont (MachineAssets::europaFont (15.0f));
    // At most 12 lines, and the scale of 1.0 forbids squeezing the text horizontally to fit.
    g.drawFittedText (description, rows.take (150), juce::Justification::centredTop, 12, 1.0f);

    rows.skip (6);
    g.setFont (MachineAssets::europaBoldFont (14.0f));
    g.drawText (makerLine(), rows.take (20), juce::Justification::centred, false);

    // The footer sits above the button area at the bottom.
    auto footer = juce::Rectangle<int> (24, 0, juce::jmax (0, width - 48), height);
    // Drops the lowest 68 px, then keeps the 34 px above them: in a panel 400 high the footer runs
    // from 298 to 332. Its two lines of 16 px leave 2 px over.
    footer.removeFromBottom (juce::jmin (68, footer.getHeight()));
    footer = footer.removeFromBottom (juce::jmin (34, footer.getHeight()));
    g.setColour (colours::muted);
    g.setFont (MachineAssets::europaFont (11.5f));
    g.drawText (frameworkCreditLine (juce::SystemStats::getJUCEVersion()), footer.removeFromTop (juce::jmin (16, footer.getHeight())), juce::Justification::centred, false);
    g.drawText (trademarkLine, footer.removeFromTop (juce::jmin (16, footer.getHeight())), juce::Justification::centred, false);
}

void AboutPanel::resized()
{
    const auto height = getHeight();
    const auto band = juce::jmin (height, 54);
    // At full band height the centring term is zero, so the button starts 54 px above the bottom
    // and leaves 24 px beneath: in a panel 400 high it covers 346 to 376, 14 px below the footer.
    // A change to the band has to be matched by the 68 px that paint reserves.
    okButton.setBounds ((getWidth() - 96) / 2, height - band + (juce::jmax (0, band - 24) - 30) / 2, 96, 30);
}
