/*
 * Shows one overlay in a progress form and a report form, chosen by model.phase. begin enters
 * progress, showReport enters the report, and dismiss leads from the report to hidden. These
 * methods change the model first and then call updateLines, which brings the title, child
 * visibility, accessible texts and layout into line with it. During a load a timer copies the
 * counters into the model, while an import moves on through advanceImportStep. The progress form
 * is painted directly; the report is drawn by child components.
 */
#include "ProjectLoadDialog.h"

#include "ui/dialogs/DialogLook.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr int pollIntervalMs = 33;
    constexpr int rowHeight = 22;
    constexpr int scrollBarThickness = 8;
    constexpr juce::uint32 trackColour = 0xff1a1a1a;

    /** Takes up to n pixels from the top of the area, never more than it has. */
    juce::Rectangle<int> take (juce::Rectangle<int>& area, int n)
    {
        // With 10 pixels left, asking for 34 returns 10 and empties the area, so later parts of a
        // small layout come out empty rather than overlapping.
        return area.removeFromTop (juce::jlimit (0, area.getHeight(), n));
    }
} // namespace

//==============================================================================
void ProjectLoadDialog::ReportLines::setLines (juce::StringArray newLines)
{
    lines = std::move (newLines);
    repaint();
}

int ProjectLoadDialog::ReportLines::rowsFor (int index, int width) const
{
    if (! juce::isPositiveAndBelow (index, lines.size()) || width < 1)
        return 1;
    const auto font = dialogs::machineFont (15.0f);
    juce::AttributedString text;
    text.setJustification (juce::Justification::left);
    text.setWordWrap (juce::AttributedString::byWord);
    text.append (lines[index], font);
    juce::TextLayout layout;
    layout.createLayout (text, static_cast<float> (width));
    // Counts rows as layout height over font height. The 0.25 allowance keeps slight extra height
    // from adding a row: 1.2 font heights give 1 row and 1.3 give 2. The lower bound of 1 on the
    // font height prevents a division by zero.
    const auto rows = std::ceil (layout.getHeight() / std::max (font.getHeight(), 1.0f) - 0.25f);
    return juce::jlimit (1, 3, static_cast<int> (rows));
}

int ProjectLoadDialog::ReportLines::heightFor (int width) const
{
    int rows = 0;
    for (int i = 0; i < lines.size(); ++i)
        rows += rowsFor (i, width);
    return std::max (rows, 1) * rowHeight;
}

void ProjectLoadDialog::ReportLines::paint (juce::Graphics& g)
{
    g.setFont (dialogs::machineFont (15.0f));
    g.setColour (juce::Colour (dialogs::text));
    int y = 0;
    for (int i = 0; i < lines.size(); ++i)
    {
        // Must use the same row count as heightFor, or the drawn lines would not match the height
        // that resized gave this component.
        const auto rows = rowsFor (i, getWidth());
        // Text too long for its rows is squeezed to 80 percent of its width at most, then cut with
        // an ellipsis.
        g.drawFittedText (lines[i], 0, y, getWidth(), rows * rowHeight, rows > 1 ? juce::Justification::topLeft : juce::Justification::centredLeft, rows, 0.8f);
        y += rows * rowHeight;
    }
}

//==============================================================================
ProjectLoadDialog::ProjectLoadDialog() : okButton ("OK", dialogs::accent)
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (title);
    okButton.onClick = [this]
    { dismiss(); };
    addChildComponent (okButton);
    // False leaves ownership here: reportLines is a member, and the viewport must not delete it.
    viewport.setViewedComponent (&reportLines, false);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    // The panel colour brightened by 0.3: each channel c becomes 255 - (255 - c) / 1.3.
    const juce::Colour panel (dialogs::box);
    // The cast drops the fraction, so channel 0 becomes 58, and 255 stays 255.
    const auto brighten = [] (juce::uint8 c)
    { return static_cast<juce::uint8> (255.0 - (255.0 - c) / 1.3); };
    auto& bar = viewport.getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (brighten (panel.getRed()), brighten (panel.getGreen()), brighten (panel.getBlue())));
    bar.setColour (juce::ScrollBar::trackColourId, panel);
    addChildComponent (viewport);
    setVisible (false);
}

ProjectLoadDialog::~ProjectLoadDialog() { stopTimer(); }

juce::String ProjectLoadDialog::progressTitle() const
{
    return model.kind != ProjectLoadKind::load ? "Importing project" : "Loading project";
}

juce::String ProjectLoadDialog::phaseText() const
{
    if (model.kind != ProjectLoadKind::load)
        return model.importStep <= 1 ? "Loading sequences" : "Loading sounds";
    // Tested before the next case, because 0 done of 0 would otherwise read as "Rebuilding".
    if (model.total <= 0)
        return "Reading project";
    if (model.done >= model.total)
        return "Rebuilding";
    return "Loading sounds " + juce::String (model.done) + "/" + juce::String (model.total);
}

float ProjectLoadDialog::progressFraction() const
{
    // The first step fills a third of the bar and the second two thirds; the report then replaces
    // the bar.
    if (model.kind != ProjectLoadKind::load)
        return juce::jlimit (0.0f, 1.0f, static_cast<float> (model.importStep) / 3.0f);
    if (model.total <= 0)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, static_cast<float> (model.done) / static_cast<float> (model.total));
}

// Resets the model except for progressSource, which the owner sets separately and which carries
// over from one load to the next.
void ProjectLoadDialog::begin (int kind, const juce::String& name)
{
    model.kind = kind;
    model.phase = 1;
    model.projectName = sanitiseReportText (name);
    model.done = 0;
    model.total = 0;
    model.importStep = 1;
    model.reportTitle.clear();
    model.reportLines.clear();
    updateLines();
    present();
    // The first poll comes one interval later, so a load opens with "Reading project". An import
    // stops the timer in case a load left it running.
    if (kind == ProjectLoadKind::load)
        startTimer (pollIntervalMs);
    else
        stopTimer();
    repaint();
}

void ProjectLoadDialog::advanceImportStep()
{
    // The layout doesn't depend on the step, so new texts and a repaint are enough; a repeated
    // call changes nothing.
    model.importStep = 2;
    updateAccessibleTexts();
    repaint();
}

void ProjectLoadDialog::showReport (ProjectLoadReport report)
{
    stopTimer();
    model.reportTitle = std::move (report.title);
    model.reportLines = std::move (report.lines);
    // Set before updateLines, since that method and resized choose the form by phase.
    model.phase = 2;
    updateLines();
    present();
    repaint();
}

void ProjectLoadDialog::dismiss()
{
    // A running load or import can't be closed by the user, and a second dismiss doesn't call the
    // owner twice.
    if (model.phase != 2)
        return;
    stopTimer();
    // The state is settled before the callback, so the owner may call begin from onDismissed
    // without the dialog being hidden afterwards.
    model.phase = 0;
    setVisible (false);
    if (onDismissed)
        onDismissed();
}

void ProjectLoadDialog::present()
{
    setVisible (true);
    toFront (true);
    dialogs::takeFocus (*this);
}

void ProjectLoadDialog::updateLines()
{
    const bool reportForm = model.phase == 2;
    title.setText (reportForm ? model.reportTitle : progressTitle());
    reportLines.setLines (reportForm ? model.reportLines : juce::StringArray());
    okButton.setVisible (reportForm);
    viewport.setVisible (reportForm);
    updateAccessibleTexts();
    // Called by hand because the dialog's own bounds don't change with the form, while the panel
    // height does. It measures the report lines, so they must be set first.
    resized();
}

void ProjectLoadDialog::updateAccessibleTexts()
{
    if (model.phase == 2)
    {
        setTitle (model.reportTitle);
        setDescription (model.reportLines.joinIntoString (". "));
    }
    else
    {
        // The name and phase are painted rather than held in components, so assistive technology
        // gets them from here.
        setTitle (progressTitle());
        setDescription (model.projectName + ". " + phaseText());
    }
}

void ProjectLoadDialog::timerCallback()
{
    if (model.phase != 1)
    {
        stopTimer();
        return;
    }
    // Returns without stopping the timer, so a source set later is picked up on a following tick.
    if (model.kind != ProjectLoadKind::load || ! model.progressSource)
        return;
    const auto [done, total] = model.progressSource();
    // The total is cleaned first because it is the upper limit for done: 15 of 12 becomes 12 of
    // 12, and a negative total gives 0 of 0.
    const auto newTotal = std::max (total, 0);
    const auto newDone = juce::jlimit (0, newTotal, done);
    if (newTotal == model.total && newDone == model.done)
        return;
    model.total = newTotal;
    model.done = newDone;
    updateAccessibleTexts();
    repaint (panelArea);
}

void ProjectLoadDialog::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const bool reportForm = model.phase == 2;
    const auto panelWidth = juce::jlimit (0, 400, width - 16);
    // 138 is what surrounds the lines: 40 padding, 34 title, gaps of 12 and 18, and the 34 button.
    // Five rows need 110 + 138 = 248 pixels. In a 600 pixel owner the panel stops at 420, and the
    // viewport scrolls the rest.
    const auto panelHeight = reportForm ? std::min (juce::jlimit (160, 420, height - 32), reportLines.heightFor (panelWidth - 40) + 138) : 176;
    panelArea = { width / 2 - panelWidth / 2, height / 2 - panelHeight / 2, panelWidth, panelHeight };

    auto inner = panelArea.reduced (20);
    // take limits its amount to a range from 0 to the height, so the height must not be negative.
    inner.setSize (std::max (inner.getWidth(), 0), std::max (inner.getHeight(), 0));
    title.setBounds (take (inner, 34));

    if (! reportForm)
    {
        take (inner, 16);
        nameArea = take (inner, 22);
        take (inner, 4);
        phaseArea = take (inner, 26);
        take (inner, 12);
        barArea = take (inner, 14);
        return;
    }

    const auto buttonWidth = std::min (inner.getWidth(), 120);
    const auto buttonHeight = std::min (inner.getHeight(), 34);
    okButton.setBounds (inner.getRight() - buttonWidth, inner.getBottom() - buttonHeight, buttonWidth, buttonHeight);
    inner.removeFromBottom (buttonHeight);
    inner.removeFromBottom (std::min (inner.getHeight(), 18));
    take (inner, 12);
    viewport.setBounds (inner);

    auto linesWidth = inner.getWidth();
    // If the lines overflow, the scroll bar takes 8 pixels plus a gap of 4, so 360 becomes 348.
    // Narrower lines may wrap more, hence the height is measured again with the final width.
    if (reportLines.heightFor (linesWidth) > inner.getHeight())
        linesWidth = inner.getWidth() - viewport.getScrollBarThickness() - 4;
    // The position is kept because the viewport scrolls by moving this component; resetting it
    // would jump to the top.
    reportLines.setBounds (reportLines.getX(), reportLines.getY(), std::max (linesWidth, 0), reportLines.heightFor (linesWidth));
}

void ProjectLoadDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (dialogs::backdrop));
    g.setColour (juce::Colour (dialogs::box));
    g.fillRoundedRectangle (panelArea.toFloat(), 8.0f);
    if (model.phase == 2)
        return;

    const juce::Colour text (dialogs::text);
    g.setColour (text.withAlpha (static_cast<juce::uint8> (0xbf)));
    g.setFont (dialogs::machineFont (15.0f));
    g.drawFittedText (model.projectName, nameArea, juce::Justification::centredLeft, 1, 0.8f);
    g.setColour (text);
    g.setFont (dialogs::machineFont (16.0f));
    g.drawFittedText (phaseText(), phaseArea, juce::Justification::centredLeft, 1, 0.8f);

    const auto bar = barArea.toFloat();
    g.setColour (juce::Colour (trackColour));
    g.fillRoundedRectangle (bar, 4.0f);
    const juce::Colour accent (dialogs::accent);
    if (const auto f = progressFraction(); f > 0.0f)
    {
        g.setColour (accent);
        // The fill sits 2 pixels inside the track. On a 360 pixel bar a quarter gives 90 - 4 = 86,
        // and any progress above zero shows at least 4 pixels.
        g.fillRoundedRectangle (bar.getX() + 2.0f, bar.getY() + 2.0f, std::max (std::max (f * bar.getWidth(), 8.0f) - 4.0f, 0.0f),
                                std::max (bar.getHeight() - 4.0f, 0.0f), 3.0f);
    }
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xcc)));
    g.drawRoundedRectangle (bar, 4.0f, 1.5f);
}

bool ProjectLoadDialog::keyPressed (const juce::KeyPress& key)
{
    if (model.phase == 2 && (dialogs::isPlainKey (key, juce::KeyPress::escapeKey) || dialogs::isPlainKey (key, juce::KeyPress::returnKey)))
        dismiss();
    return true; // nothing reaches the machine while the overlay shows
}
} // namespace tulo
