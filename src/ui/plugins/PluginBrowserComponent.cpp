/*
 * Draws and runs the plug-in browser panel: a header with a close cross, a tool row, a filter box,
 * a scrolling row list and a status line. Each refresh turns the stored plug-in list and the
 * filter text into a model, then rebuilds, places and repaints the rows. While a scan runs, a
 * timer polls the scan controller, writes the progress to the status line and refreshes once when
 * the scan ends. Scanning is offered in the standalone application only. The close cross is
 * painted and hit-tested by the panel itself, using the area that resized sets.
 */
#include "ui/plugins/PluginBrowserComponent.h"

#include "hosting/PluginIconCache.h"
#include "hosting/PluginListStore.h"
#include "hosting/ScanController.h"
#include "processor/PluginProcessor.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/lcd/ArrowTriangle.h"
#include "ui/plugins/PluginBrowserPalette.h"

namespace tulo
{
namespace
{
    namespace colours = pluginViews::colours;

    // Eight looks at the scan's progress a second.
    constexpr int scanPollMs = 125;
    constexpr int handleWidth = 14;
    constexpr int headerHeight = 44;
    constexpr int toolRowHeight = 34;
    constexpr int statusHeight = 18;
    // Includes the margins: at full height the filter box gets 40 - 8 = 32.
    constexpr int filterHeight = 40;
} // namespace

// Sets the first letter in bold and underlines the whole text. Returns the width drawn, so a
// caller can place something after it; empty text draws nothing and gives 0.
float pluginViews::drawAccentTitle (juce::Graphics& g, float x, float centreY, const juce::String& text, float size, juce::Colour colour)
{
    if (text.isEmpty())
        return 0.0f;

    const auto first = text.substring (0, 1), rest = text.substring (1);
    const auto bold = MachineAssets::europaBoldFont (size), regular = MachineAssets::europaFont (size);
    // The two parts use different fonts, so each is measured with its own, and the second starts
    // where the first ends.
    const auto w1 = bold.getStringWidthFloat (first), w2 = regular.getStringWidthFloat (rest);
    const auto h = size + 4.0f;
    const auto top = centreY - h / 2.0f;

    g.setColour (colour);
    g.setFont (bold);
    g.drawText (first, juce::Rectangle<float> (x, top, w1, h), juce::Justification::centredLeft, false);
    g.setFont (regular);
    g.drawText (rest, juce::Rectangle<float> (x + w1, top, w2, h), juce::Justification::centredLeft, false);
    g.setColour (colours::accent);
    // The line straddles the lower edge of the text box. At size 22 centred on 22, the box runs
    // from 9 to 35 and the line from 34 to 36.
    g.fillRect (juce::Rectangle<float> (x, centreY + h / 2.0f - 1.0f, w1 + w2, 2.0f));
    return w1 + w2;
}

//==============================================================================
PluginBrowserComponent::ToolButton::ToolButton (PluginBrowserComponent& panel, Kind buttonKind, const juce::String& text, std::function<void()> click)
    : owner (panel), kind (buttonKind), label (text), onClick (std::move (click))
{
}

void PluginBrowserComponent::ToolButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PluginBrowserComponent::ToolButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

// Acts on release and only inside the button, so a press can be cancelled by dragging off it.
void PluginBrowserComponent::ToolButton::mouseUp (const juce::MouseEvent& event)
{
    if (onClick != nullptr && getLocalBounds().contains (event.getPosition()))
        onClick();
}

juce::MouseCursor PluginBrowserComponent::ToolButton::getMouseCursor()
{
    return juce::MouseCursor::PointingHandCursor;
}

void PluginBrowserComponent::ToolButton::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.setColour (hovered ? colours::line.brighter (0.15f) : colours::line);
    g.fillRect (bounds);
    g.setColour (colours::muted.withAlpha ((juce::uint8) 0x80));
    g.drawRect (bounds, 1);

    if (kind == textLabel)
    {
        g.setColour (colours::text);
        g.setFont (MachineAssets::europaFont (14.0f));
        g.drawText (label, bounds, juce::Justification::centred, true);
        return;
    }
    const auto w = getWidth(), h = getHeight();
    // Takes a quarter off each side in whole pixels. Subtracting 2 * (w / 4) keeps both margins
    // equal despite the rounding: 30 x 26 gives an arrow of 16 x 14 at (7, 6).
    const juce::Rectangle<int> arrow (w / 4, h / 4, w - 2 * (w / 4), h - 2 * (h / 4));
    drawArrowTriangle (g, arrow.toFloat(), kind == collapseAll ? ArrowDirection::up : ArrowDirection::down, colours::text, 0.12f);
}

//==============================================================================
PluginBrowserComponent::ResizeHandle::ResizeHandle (PluginBrowserComponent& panel)
    : owner (panel)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

// The position is reported relative to the panel, because the handle itself moves as the panel
// changes width and its own coordinates would shift during the drag. The panel does not resize
// itself; whoever set onResize does.
void PluginBrowserComponent::ResizeHandle::mouseDrag (const juce::MouseEvent& event)
{
    if (owner.onResize != nullptr)
        owner.onResize (event.getEventRelativeTo (&owner).getPosition().x);
}

void PluginBrowserComponent::ResizeHandle::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    // Never wider than the handle, so the line does not start left of it when the handle is
    // squeezed.
    const auto lineWidth = juce::jmin (w, 2);
    g.setColour (colours::line);
    g.fillRect (w - lineWidth, 0, lineWidth, h);
    g.setColour (colours::muted.withAlpha ((juce::uint8) 0x99));
    // Three dots centred on the middle: a height of 100 puts them at 43, 49 and 55, each 2 high,
    // spanning 43 to 57.
    for (const auto y : { h / 2 - 7, h / 2 - 1, h / 2 + 5 })
        g.fillRect (w / 2 - 1, y, 2, 2);
}

//==============================================================================
PluginBrowserComponent::PluginBrowserComponent (PluginProcessor& owningProcessor)
    : processor (owningProcessor), iconCache (PluginIconCache::shared())
{
    filterBox.setColour (juce::TextEditor::backgroundColourId, colours::background);
    filterBox.setColour (juce::TextEditor::textColourId, colours::text);
    filterBox.setColour (juce::TextEditor::outlineColourId, colours::line);
    filterBox.setColour (juce::TextEditor::focusedOutlineColourId, colours::accent);
    filterBox.setFont (MachineAssets::europaFont (16.0f));
    filterBox.setTextToShowWhenEmpty ("Filter plugins...", colours::muted);
    filterBox.setJustification (juce::Justification::centredLeft);
    // Each edit of the filter text rebuilds the rows.
    filterBox.onTextChange = [this]
    { refresh(); };
    addAndMakeVisible (filterBox);

    scanButton = std::make_unique<ToolButton> (*this, ToolButton::textLabel, "Scan", [this]
                                               { startScan (false); });
    scanNewButton = std::make_unique<ToolButton> (*this, ToolButton::textLabel, "Scan New", [this]
                                                  { startScan (true); });
    collapseAllButton = std::make_unique<ToolButton> (*this, ToolButton::collapseAll, juce::String(), [this]
                                                      { setAllExpanded (false); });
    expandAllButton = std::make_unique<ToolButton> (*this, ToolButton::expandAll, juce::String(), [this]
                                                    { setAllExpanded (true); });
    for (auto* button : { scanButton.get(), scanNewButton.get(), collapseAllButton.get(), expandAllButton.get() })
        addAndMakeVisible (button);

    statusLine.setFont (MachineAssets::europaFont (12.0f));
    statusLine.setColour (juce::Label::textColourId, colours::muted);
    statusLine.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (statusLine);

    rowList = std::make_unique<Inner> (*this);
    // The false leaves ownership with rowList, which is why the destructor detaches it by hand.
    viewport.setViewedComponent (rowList.get(), false);
    viewport.setScrollBarsShown (true, false, false, false);
    addAndMakeVisible (viewport);

    resizeHandle = std::make_unique<ResizeHandle> (*this);
    addAndMakeVisible (*resizeHandle);

    // Must follow addAndMakeVisible, which would show the buttons again. They are hidden rather
    // than left out, so the pointers stay valid and resized can give their room away by testing
    // isVisible.
    if (! isStandalone())
    {
        scanButton->setVisible (false);
        scanNewButton->setVisible (false);
    }

    filterBox.setComponentID ("plugins.filter");
    scanButton->setComponentID ("plugins.scan");
    scanNewButton->setComponentID ("plugins.scan-new");
    collapseAllButton->setComponentID ("plugins.collapse-all");
    expandAllButton->setComponentID ("plugins.expand-all");
    statusLine.setComponentID ("plugins.status");
    resizeHandle->setComponentID ("plugins.resize");

    addAndMakeVisible (helpButton);
    setVisible (false);
    // Needs rowList, the status line and the filter box to exist already, so it stays at the end.
    refresh();
}

PluginBrowserComponent::~PluginBrowserComponent()
{
    stopTimer();
    // The viewport is detached first, so it does not keep pointing at a row list that has been
    // deleted.
    viewport.setViewedComponent (nullptr, false);
    rowList.reset();
}

// Decides three things together: whether the scan buttons show, whether startScan does anything
// and which hint an empty list gives.
bool PluginBrowserComponent::isStandalone() const
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

juce::String PluginBrowserComponent::emptyListText() const
{
    return isStandalone() ? "No plugins - tap Scan" : "or scan in Settings > Plugins";
}

void PluginBrowserComponent::show()
{
    // Runs before the panel becomes visible, so the rows are current when it appears.
    refresh();
    setVisible (true);
    // A scan can be under way already, for instance one that went on while the panel was hidden.
    // Polling resumes, and the flag makes the list refresh when the scan ends.
    if (processor.getScanController().isRunning())
    {
        refreshAfterScan = true;
        startTimer (scanPollMs);
    }
}

// Ends only the polling; the scan controller is not touched. The next show refreshes and takes up
// polling again if needed.
void PluginBrowserComponent::hide()
{
    stopTimer();
    setVisible (false);
}

// The order matters: rows are built from the model and then placed, so the layout sees the new
// rows.
void PluginBrowserComponent::refresh()
{
    model = modelCache.build (processor.getPluginListStore(), filterBox.getText());
    rebuildRows();
    layoutRows();
    rowList->repaint();

    // During a scan the status line belongs to the timer's progress text and is left alone here.
    if (! processor.getScanController().isRunning())
    {
        const auto empty = model.effects.groups.empty() && model.instruments.groups.empty();
        statusLine.setText (empty ? emptyListText() : juce::String(), juce::dontSendNotification);
    }
}

void PluginBrowserComponent::startScan (bool onlyChanged)
{
    auto& controller = processor.getScanController();
    // A tap during a running scan changes neither the flag nor the status text nor the timer.
    if (! isStandalone() || controller.isRunning())
        return;

    controller.setForceRescan (onlyChanged);
    refreshAfterScan = true;
    statusLine.setText ("Scanning...", juce::dontSendNotification);
    startTimer (scanPollMs);
}

void PluginBrowserComponent::timerCallback()
{
    const auto& controller = processor.getScanController();
    if (! controller.isRunning())
    {
        if (refreshAfterScan)
        {
            // The refresh also replaces the last progress text, as the controller is no longer
            // running by then.
            refreshAfterScan = false;
            refresh();
        }
        stopTimer();
        return;
    }
    statusLine.setText ("Scanning " + juce::String (controller.getDone()) + "/" + juce::String (controller.getTotal()) + "...", juce::dontSendNotification);
}

//==============================================================================
void PluginBrowserComponent::resized()
{
    // Hands out the height from the top, each band taking at most what is left and the rows
    // getting the remainder. At a height of 60 the header takes 44, the tool row 16, and the
    // status line, filter and rows get nothing. C is the width left of the resize handle.
    const auto W = getWidth(), H = getHeight();
    resizeHandle->setBounds (W - handleWidth, 0, handleWidth, H);
    const auto C = juce::jmax (0, W - handleWidth);

    const auto h0 = juce::jmin (H, headerHeight);
    auto R = H - h0;

    const auto cw = juce::jmin (C, headerHeight);
    closeArea = { C - cw, 0, cw, h0 };
    const auto a = juce::jmin (C - cw, headerHeight);
    // Centres the 32 pixel button in a square as wide as the header is high, directly left of the
    // close area. With C at 286 the close area starts at 242 and the button at 204.
    helpButton.setBounds (C - cw - a + (a - 32) / 2, (h0 - 32) / 2, 32, 32);

    const auto t = juce::jmin (R, toolRowHeight);
    R -= t;
    const auto top = h0 + 4, height = juce::jmax (0, t - 8);
    // A is the free width and x its left end. Each scan button moves both by the same amount, so x
    // + A stays at the right margin: with C at 286 it is 278 before and after them. Hidden buttons
    // take no room.
    auto A = juce::jmax (0, C - 16);
    auto x = 8;
    if (scanButton->isVisible())
    {
        const auto w = juce::jmin (A, 60);
        scanButton->setBounds (8, top, w, height);
        x = 8 + w;
        A -= w;
    }
    if (scanNewButton->isVisible())
    {
        const auto g = juce::jmin (A, 4);
        A -= g;
        const auto w = juce::jmin (A, 84);
        scanNewButton->setBounds (x + g, top, w, height);
        x += g + w;
        A -= w;
    }
    {
        const auto w = juce::jmin (A, 30);
        A -= w;
        // The arrows are placed from the right. With C at 286, expand covers 248 to 278 and, after
        // a gap of 4, collapse covers 214 to 244, whether or not the scan buttons show.
        expandAllButton->setBounds (x + A, top, w, height);
        A -= juce::jmin (A, 4);
        const auto w2 = juce::jmin (A, 30);
        collapseAllButton->setBounds (x + A - w2, top, w2, height);
    }

    const auto s = juce::jmin (R, statusHeight);
    R -= s;
    // R no longer includes the status height here, so the line sits at the very bottom even though
    // its share is taken before the filter's.
    statusLine.setBounds (8, h0 + t + R, juce::jmax (0, C - 16), s);

    const auto f = juce::jmin (R, filterHeight);
    R -= f;
    filterBox.setBounds (8, h0 + t + 4, juce::jmax (0, C - 16), juce::jmax (0, f - 8));
    viewport.setBounds (8, h0 + t + f + 2, juce::jmax (0, C - 16), juce::jmax (0, R - 4));

    // The viewport has just changed size, so the rows are placed anew.
    layoutRows();
}

void PluginBrowserComponent::paint (juce::Graphics& g)
{
    // The same limit as in resized, so the painted band matches the area laid out for the header.
    const auto h0 = juce::jmin (getHeight(), headerHeight);
    g.fillAll (colours::background);
    g.setColour (colours::header);
    g.fillRect (0, 0, getWidth(), h0);

    pluginViews::drawAccentTitle (g, 8.0f, (float) (h0 / 2), "Plugins", 22.0f, colours::text);

    // The cross is drawn in a 24 pixel square centred in the close area, its strokes running from
    // 28 to 72 percent of it: 6.72 to 17.28.
    const auto corner = juce::Point<float> ((float) (closeArea.getX() + (closeArea.getWidth() - 24) / 2),
                                            (float) (closeArea.getY() + (closeArea.getHeight() - 24) / 2));
    g.setColour (closeHovered ? juce::Colours::white : colours::text);
    g.drawLine (corner.x + 6.72f, corner.y + 6.72f, corner.x + 17.28f, corner.y + 17.28f, 2.4f);
    g.drawLine (corner.x + 6.72f, corner.y + 17.28f, corner.x + 17.28f, corner.y + 6.72f, 2.4f);
}

void PluginBrowserComponent::mouseMove (const juce::MouseEvent& event)
{
    const auto inside = closeArea.contains (event.getPosition());
    // Repaints only when the pointer crosses the edge of the area, not on each move.
    if (inside != closeHovered)
    {
        closeHovered = inside;
        repaint (closeArea.expanded (2));
    }
}

// No further mouseMove arrives once the pointer has left or gone onto a child component, so the
// highlight is cleared here.
void PluginBrowserComponent::mouseExit (const juce::MouseEvent&)
{
    if (closeHovered)
    {
        closeHovered = false;
        repaint (closeArea.expanded (2));
    }
}

// Unlike the tool buttons, the cross acts on the press, not on the release.
void PluginBrowserComponent::mouseDown (const juce::MouseEvent& event)
{
    if (closeArea.contains (event.getPosition()) && onClose != nullptr)
        onClose();
}

// Only the close area has a help entry of the panel's own; any other position gives an empty
// target.
help::HelpTarget PluginBrowserComponent::helpTargetAt (juce::Point<int> position)
{
    if (closeArea.contains (position))
        return { "view.close", closeArea };
    return {};
}
} // namespace tulo
