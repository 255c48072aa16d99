/*
 * Draws the plug-in settings page and carries its edits to the plug-in list store. The small
 * components in pluginsPage draw the rows, while the panel owns the buttons that sit on them.
 * rebuildList reads the store, replaces rows and buttons, and lays out; updateStatus reads the
 * scan controller and sets which controls are enabled. The end of a scan can reach the panel
 * through the controller's callback or through updateStatus, and two flags keep that to one
 * rebuild. Edits to the blacklist, the folders and the formats pass through canEdit, so they
 * happen just in the standalone app and between scans.
 */
#include "ui/settings/PluginsSettingsPanel.h"

#include "hosting/PluginListStore.h"
#include "hosting/ScanController.h"
#include "processor/PluginProcessor.h"
#include "ui/settings/SettingsLook.h"

namespace tulo
{
namespace pluginsPage
{
    namespace
    {
        constexpr int rowHeight = 40;
        constexpr juce::uint32 stripe = 0xff333333;
        constexpr juce::uint8 stripeAlpha = 0x59;
        constexpr juce::uint32 starOn = 0xfff2c14e;

        void fillStripe (juce::Graphics& g, int row, int width)
        {
            if (row % 2 == 0)
                return;
            g.setColour (juce::Colour (stripe).withAlpha (stripeAlpha));
            g.fillRect (0, row * rowHeight, width, rowHeight);
        }
    } // namespace

    void SectionHeader::paint (juce::Graphics& g)
    {
        const auto w = getWidth();
        const auto h = getHeight();
        const auto font = settingsBoldFont (17.0f);
        g.setColour (juce::Colour (settingsColours::text));
        g.setFont (font);
        // Four pixels at the bottom stay free of text for the underline, which takes the last two
        // and is as wide as the title.
        g.drawText (title, 0, 0, w, juce::jmax (h - 4, 0), juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (settingsColours::accent));
        g.fillRect (0.0f, static_cast<float> (h - 2), juce::jmax (font.getStringWidthFloat (title), 1.0f), 2.0f);
    }

    void TextRowsComponent::setLines (juce::StringArray newLines)
    {
        lines = std::move (newLines);
        repaint();
    }

    // Keeps the right end of each line free for buttons that the panel lays over the rows: at a
    // width of 300 with 196 reserved the text gets 300 - 16 - 196 = 88 pixels.
    void TextRowsComponent::setRightReserve (int px)
    {
        rightReserve = px;
        repaint();
    }

    void TextRowsComponent::paint (juce::Graphics& g)
    {
        for (int r = 0; r < lines.size(); ++r)
        {
            fillStripe (g, r, getWidth());
            g.setColour (juce::Colour (settingsColours::text));
            g.setFont (settingsRegularFont (13.0f));
            g.drawText (lines[r], 8, r * rowHeight, juce::jmax (getWidth() - 16 - rightReserve, 0), rowHeight, juce::Justification::centredLeft, true);
        }
    }

    void RowsComponent::setRows (std::vector<hosted::PluginListRow> newRows)
    {
        rows = std::move (newRows);
        repaint();
    }

    void RowsComponent::mouseDown (const juce::MouseEvent& e)
    {
        pressedRow = -1;
        const auto r = e.getPosition().y / rowHeight;
        // The test for y matters because integer division rounds toward zero: y = -5 gives row 0.
        if (e.getPosition().y >= 0 && r < rowCount() && starBounds (r).contains (e.getPosition()))
            pressedRow = r;
    }

    // A favourite toggles when press and release fall on the same star and the pointer ends at
    // most 6 pixels from where it started. The row count is tested again, as the rows may have
    // been replaced in between.
    void RowsComponent::mouseUp (const juce::MouseEvent& e)
    {
        const auto p = pressedRow;
        pressedRow = -1;
        if (p < 0 || juce::roundToInt (e.getMouseDownPosition().toFloat().getDistanceFrom (e.position)) > 6 || ! starBounds (p).contains (e.getPosition()) || p >= rowCount())
            return;
        if (onToggleFavourite)
            onToggleFavourite (rows[static_cast<size_t> (p)]);
        repaint();
    }

    // isFavourite is asked for each row at each paint, so the star follows the store after a plain
    // repaint.
    void RowsComponent::paint (juce::Graphics& g)
    {
        const auto width = getWidth();
        for (int r = 0; r < rowCount(); ++r)
        {
            const auto& row = rows[static_cast<size_t> (r)];
            const auto y = r * rowHeight;
            fillStripe (g, r, width);

            juce::Path star;
            star.addStar (juce::Point<float> (static_cast<float> (width - 24), static_cast<float> (y + 20)), 5, 3.52f, 8.0f);
            if (isFavourite && isFavourite (row))
            {
                g.setColour (juce::Colour (starOn));
                g.fillPath (star);
            }
            else
            {
                g.setColour (juce::Colour (settingsColours::dimmed));
                g.strokePath (star, juce::PathStrokeType (1.2f));
            }

            // The star takes the last 46 pixels and the rest is split into name, maker and format:
            // a width of 500 gives d = 8 and f = 446, so 223, 133 and 90. Below 54 pixels d
            // shrinks and f is 0, which leaves the text no room.
            const auto d = juce::jmin (width - 46, 8);
            const auto f = width - d - 46;
            const auto nameWidth = f * 5 / 10;
            g.setColour (juce::Colour (settingsColours::text));
            g.setFont (settingsRegularFont (14.0f));
            g.drawText (row.name, d, y, nameWidth, rowHeight, juce::Justification::centredLeft, true);
            const auto makerWidth = (f - nameWidth) * 6 / 10;
            g.setColour (juce::Colour (settingsColours::dimmed));
            g.setFont (settingsRegularFont (12.5f));
            g.drawText (row.manufacturer, d + nameWidth, y, makerWidth, rowHeight, juce::Justification::centredLeft, true);
            g.drawText (row.format, d + nameWidth + makerWidth, y, f - nameWidth - makerWidth, rowHeight, juce::Justification::centredRight, true);
        }
    }
} // namespace pluginsPage

namespace
{
    // Must equal rowHeight above: the panel places buttons with this one over rows drawn with the
    // other.
    constexpr int listRowHeight = 40;
} // namespace

// The controller is optional; without one the processor's own is used. It is held by reference and
// has to outlive the panel.
PluginsSettingsPanel::PluginsSettingsPanel (PluginProcessor& owner, ScanController* controller)
    : processor (owner), scanController (controller != nullptr ? *controller : owner.getScanController())
{
    for (auto* button : { &rescanButton, &rescanChangedButton, &cancelButton })
    {
        styleButton (*button);
        addAndMakeVisible (*button);
    }
    rescanButton.onClick = [this]
    { startScan (false); };
    rescanChangedButton.onClick = [this]
    { startScan (true); };
    cancelButton.onClick = [this]
    { cancelScan(); };

    for (auto* label : { &statusLabel, &standaloneOnlyLabel })
    {
        label->setFont (settingsRegularFont (13.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (settingsColours::dimmed));
    }
    standaloneOnlyLabel.setText ("Plugin scanning is available in the Standalone app only.", juce::dontSendNotification);
    // Over the status line in the plug-in: the note sits at the right so the count stays readable.
    standaloneOnlyLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (statusLabel);
    progressBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (settingsColours::background));
    progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (settingsColours::accent));
    addChildComponent (progressBar);
    addChildComponent (standaloneOnlyLabel);

    filterEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (settingsColours::background));
    filterEditor.setColour (juce::TextEditor::textColourId, juce::Colour (settingsColours::text));
    filterEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (settingsColours::button));
    filterEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (settingsColours::accent));
    filterEditor.setFont (settingsRegularFont (14.0f));
    filterEditor.setTextToShowWhenEmpty ("Filter plugins...", juce::Colour (settingsColours::dimmed));
    filterEditor.onTextChange = [this]
    { rebuildList(); };
    addAndMakeVisible (filterEditor);

    pluginRows.isFavourite = [this] (const hosted::PluginListRow& row)
    { return isFavourite (row); };
    // Favourites do not pass through canEdit, so the panel takes star clicks in the plug-in and
    // during a scan too.
    pluginRows.onToggleFavourite = [this] (const hosted::PluginListRow& row)
    { store().setPluginFavorite (row.manufacturer, row.name, ! isFavourite (row)); };
    for (auto [viewportOf, list] : { std::pair<juce::Viewport*, juce::Component*> { &pluginViewport, &pluginRows },
                                     { &blacklistViewport, &blacklistRows },
                                     { &folderViewport, &folderRows } })
    {
        viewportOf->setViewedComponent (list, false);
        viewportOf->setScrollBarsShown (true, false);
        addAndMakeVisible (*viewportOf);
    }

    addAndMakeVisible (blacklistHeader);
    addAndMakeVisible (foldersHeader);
    addAndMakeVisible (formatsHeader);
    styleButton (removeAllButton);
    removeAllButton.onClick = [this]
    { clearBlacklistAndRebuild(); };
    addChildComponent (removeAllButton);
    blacklistRows.setRightReserve (196);
    styleButton (addFolderButton);
    addFolderButton.onClick = [this]
    { addSearchFolder(); };
    addAndMakeVisible (addFolderButton);

    // An empty set means that every format is enabled; applyFormatToggles stores it the same way.
    const auto enabled = store().getEnabledFormats();
    for (auto* format : store().formatManager.getFormats())
    {
        const auto name = format->getName();
        // Label i names the format of toggle i. The label's text is also the key that
        // applyFormatToggles stores, so it has to stay the format's exact name.
        auto* label = formatLabels.add (std::make_unique<juce::Label> (juce::String(), name));
        label->setFont (settingsRegularFont (14.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (settingsColours::text));
        label->setComponentID ("settings.plugins.formats");
        addAndMakeVisible (*label);
        auto* toggle = formatToggles.add (std::make_unique<juce::ToggleButton>());
        toggle->setColour (juce::ToggleButton::tickColourId, juce::Colour (settingsColours::accent));
        toggle->setToggleState (enabled.isEmpty() || enabled.contains (name), juce::dontSendNotification);
        toggle->setComponentID ("settings.plugins.formats");
        toggle->onClick = [this]
        { applyFormatToggles(); };
        addAndMakeVisible (*toggle);
    }

    // The controller keeps this callback beyond the constructor, so it reaches the panel through a
    // SafePointer; the destructor also takes it back.
    scanner().setProgressCallback ([safe = juce::Component::SafePointer<PluginsSettingsPanel> (this)] (const ScanResult&)
                                   {
                                       if (auto* panel = safe.getComponent())
                                           panel->onScanEnded(); });

    standaloneOnlyLabel.setVisible (! isStandalone());
    rescanButton.setEnabled (isStandalone());
    rescanChangedButton.setEnabled (isStandalone());

    rescanButton.setComponentID ("settings.plugins.rescan");
    rescanChangedButton.setComponentID ("settings.plugins.rescan-changed");
    cancelButton.setComponentID ("settings.plugins.cancel");
    statusLabel.setComponentID ("settings.plugins.status");
    progressBar.setComponentID ("settings.plugins.status");
    standaloneOnlyLabel.setComponentID ("settings.plugins.standalone-only");
    filterEditor.setComponentID ("settings.plugins.filter");
    pluginRows.setComponentID ("settings.plugins.list");
    blacklistHeader.setComponentID ("settings.plugins.blacklist");
    blacklistRows.setComponentID ("settings.plugins.blacklist");
    removeAllButton.setComponentID ("settings.plugins.blacklist-remove-all");
    foldersHeader.setComponentID ("settings.plugins.folders");
    folderRows.setComponentID ("settings.plugins.folders");
    addFolderButton.setComponentID ("settings.plugins.folder-add");
    formatsHeader.setComponentID ("settings.plugins.formats");

    rebuildList();
    updateStatus();
}

PluginsSettingsPanel::~PluginsSettingsPanel()
{
    // The callback goes first, so a scan that ends from now on no longer calls the panel. The row
    // components are just parents of the buttons, which the panel's arrays own, so they let go of
    // them before anything is destroyed.
    scanner().setProgressCallback ({});
    blacklistRows.removeAllChildren();
    folderRows.removeAllChildren();
}

PluginListStore& PluginsSettingsPanel::store() const noexcept
{
    return processor.getPluginListStore();
}

ScanController& PluginsSettingsPanel::scanner() const noexcept
{
    return scanController;
}

bool PluginsSettingsPanel::isStandalone() const noexcept
{
    return processor.isStandaloneWrapper();
}

bool PluginsSettingsPanel::scanning() const noexcept
{
    return scanner().isRunning();
}

// The one condition for changes to the scan configuration and the blacklist. The buttons mirror
// it, and the methods test it again because a scan can start after a button was enabled.
bool PluginsSettingsPanel::canEdit() const noexcept
{
    return isStandalone() && ! scanning();
}

void PluginsSettingsPanel::styleButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (settingsColours::button));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (settingsColours::text));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (settingsColours::text));
}

bool PluginsSettingsPanel::isFavourite (const hosted::PluginListRow& row) const
{
    // Maker and name form the key, so the same plug-in in two formats shares its star.
    return store().getFavourites().contains (hosted::pluginIdentityKey (row.manufacturer, row.name));
}

//==============================================================================
void PluginsSettingsPanel::startScan (bool onlyChanged)
{
    if (! isStandalone() || scanning())
        return;
    scanner().setForceRescan (onlyChanged);
    updateStatus();
}

void PluginsSettingsPanel::cancelScan()
{
    scanner().cancel();
}

void PluginsSettingsPanel::onScanEnded()
{
    // The tick may have seen the end first and rebuilt already: one rebuild per scan.
    if (! endRebuilt)
        rebuildList();
    endRebuilt = false;
    // Cleared before updateStatus, which would otherwise see a scan just ended and rebuild a
    // second time.
    wasScanning = false;
    updateStatus();
}

// Brings the controls in line with the scan's state. It also notices the end of a scan by
// comparing with the state at the previous call, so it relies on being called again while one
// runs.
void PluginsSettingsPanel::updateStatus()
{
    const auto isScanning = scanning();
    // A new scan voids the mark left by the last one, so its own end gets a rebuild.
    if (isScanning)
        endRebuilt = false;
    progressBar.setVisible (isScanning);
    cancelButton.setEnabled (isScanning);
    rescanButton.setEnabled (isStandalone() && ! isScanning);
    rescanChangedButton.setEnabled (isStandalone() && ! isScanning);

    const auto editable = canEdit();
    addFolderButton.setEnabled (editable && ! folderChooserOpen);
    removeAllButton.setEnabled (editable);
    for (auto* toggle : formatToggles)
        toggle->setEnabled (editable);
    for (const auto* buttons : { &blacklistRemoveButtons, &blacklistRescanButtons, &folderRemoveButtons })
        for (auto* button : *buttons)
            button->setEnabled (editable);
    filterEditor.setEnabled (! isScanning);

    // The first match wins: a running scan, then the outcomes the controller remembers from the
    // last one, and the plug-in count when none of them applies.
    juce::String text;
    if (isScanning)
    {
        const auto done = scanner().getDone();
        const auto total = scanner().getTotal();
        // A total of 0 counts as no progress, which avoids a division by zero; 30 of 120 gives
        // 0.25.
        progress = total < 1 ? 0.0 : juce::jlimit (0.0, 1.0, static_cast<double> (done) / static_cast<double> (total));
        text = "Scanning " + juce::String (done) + " / " + juce::String (total) + "  " + scanner().currentFile();
    }
    else if (scanner().lastUnavailable())
        text = "Scanning is available in the Standalone app only.";
    else if (scanner().lastWorkersFailed())
        text = "Scanner unavailable - could not launch the scan process.";
    else if (scanner().lastCancelled())
        text = "Scan cancelled.";
    else
    {
        const auto n = store().knownList.getNumTypes();
        text = juce::String (n) + " plugin" + (n == 1 ? "" : "s") + " available.";
    }
    statusLabel.setText (text, juce::dontSendNotification);

    // True just once, at the first call after the scan stopped. endRebuilt tells a callback that
    // comes later that the list is already up to date.
    if (wasScanning && ! isScanning)
    {
        rebuildList();
        endRebuilt = true;
    }
    wasScanning = isScanning;
}

//==============================================================================
void PluginsSettingsPanel::rebuildList()
{
    ++rebuildCount;
    // Everything is read anew from the store and the filter text; a change in the filter box runs
    // this as well.
    auto lists = hosted::buildPluginListRows (store().knownList, store().getBlacklist(), filterEditor.getText());
    pluginRowData = std::move (lists.available);
    blacklistRowData = std::move (lists.blacklisted);
    pluginRows.setRows (pluginRowData);

    // New buttons take the editing state at once: one enabled during a scan could change the
    // configuration the scan is reading.
    const auto editable = canEdit();
    auto makeButton = [this, editable] (juce::Component& parent, const char* text, const char* id, std::function<void()> action)
    {
        auto button = std::make_unique<juce::TextButton> (text);
        styleButton (*button);
        button->setComponentID (id);
        button->onClick = std::move (action);
        button->setEnabled (editable);
        parent.addAndMakeVisible (*button);
        return button;
    };

    blacklistRows.removeAllChildren();
    blacklistRemoveButtons.clear();
    blacklistRescanButtons.clear();
    juce::StringArray lines;
    for (const auto& row : blacklistRowData)
    {
        lines.add (row.name.isNotEmpty() ? row.name : row.fileOrIdentifier);
        // A copy for the callbacks: row refers into blacklistRowData, which the next rebuild
        // replaces.
        const auto file = row.fileOrIdentifier;
        blacklistRemoveButtons.add (makeButton (blacklistRows, "Remove", "settings.plugins.blacklist-remove", [this, file]
                                                { removeBlacklisted (file); }));
        blacklistRescanButtons.add (makeButton (blacklistRows, "Rescan", "settings.plugins.blacklist-rescan", [this, file]
                                                { rescanBlacklisted (file); }));
    }
    removeAllButton.setVisible (! blacklistRowData.empty());
    blacklistRows.setLines (lines);

    folderRows.removeAllChildren();
    folderRemoveButtons.clear();
    const auto paths = store().getSearchPaths();
    for (const auto& path : paths)
        folderRemoveButtons.add (makeButton (folderRows, "Remove", "settings.plugins.folder-remove", [this, path]
                                             { removeSearchFolder (path); }));
    folderRows.setLines (paths);

    // The new buttons have no bounds yet, and the heights of the row components depend on how many
    // there are.
    resized();
    repaint();
}

void PluginsSettingsPanel::removeBlacklisted (const juce::String& file)
{
    if (! canEdit())
        return;
    store().removeFromBlacklist (file);
    // The rebuild deletes the clicked button and with it the string that `file` refers to, so
    // `file` must not be used after this call.
    rebuildList();
}

void PluginsSettingsPanel::rescanBlacklisted (const juce::String& file)
{
    if (! canEdit())
        return;
    if (scanner().rescanFile (file))
    {
        rebuildList();
        updateStatus();
    }
}

void PluginsSettingsPanel::clearBlacklistAndRebuild()
{
    if (! canEdit())
        return;
    store().clearBlacklist();
    rebuildList();
}

void PluginsSettingsPanel::addSearchFolder()
{
    if (folderChooserOpen || ! canEdit())
        return;
    // One chooser at a time. The flag is also read by updateStatus, which would otherwise enable
    // the button again while the chooser is open.
    folderChooserOpen = true;
    addFolderButton.setEnabled (false);
    // The panel may be closed before the user answers, hence the SafePointer.
    auto onChosen = [safe = juce::Component::SafePointer<PluginsSettingsPanel> (this)] (const juce::File& result)
    {
        if (auto* panel = safe.getComponent())
            panel->onFolderChosen (result);
    };
    if (folderChooserOverride)
    {
        folderChooserOverride (std::move (onChosen));
        return;
    }
    static const juce::String title ("Add a plugin scan folder");
    folderChoice.launch ({ title, {}, {}, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories }, onChosen);
}

void PluginsSettingsPanel::onFolderChosen (const juce::File& result)
{
    // An empty File is ignored, as is anything that is not a folder. canEdit is asked again
    // because a scan may have started while the chooser was open.
    if (result != juce::File() && result.isDirectory() && canEdit())
    {
        auto paths = store().getSearchPaths();
        if (! paths.contains (result.getFullPathName()))
        {
            paths.add (result.getFullPathName());
            // setScanConfig takes folders and formats together, so the formats are passed back
            // unchanged.
            store().setScanConfig (paths, store().getEnabledFormats());
            store().savePluginState();
        }
    }
    // Reached on every outcome, so that a declined choice does not leave the button disabled.
    folderChooserOpen = false;
    addFolderButton.setEnabled (canEdit());
    rebuildList();
}

void PluginsSettingsPanel::removeSearchFolder (const juce::String& path)
{
    if (path.isEmpty() || ! canEdit())
        return;
    auto paths = store().getSearchPaths();
    paths.removeString (path);
    store().setScanConfig (paths, store().getEnabledFormats());
    store().savePluginState();
    rebuildList();
}

void PluginsSettingsPanel::applyFormatToggles()
{
    if (! canEdit())
    {
        // Put the clicked toggle back: the stored set did not change.
        const auto enabled = store().getEnabledFormats();
        for (int i = 0; i < formatToggles.size(); ++i)
            formatToggles[i]->setToggleState (enabled.isEmpty() || enabled.contains (formatLabels[i]->getText()), juce::dontSendNotification);
        return;
    }
    juce::StringArray on;
    for (int i = 0; i < formatToggles.size(); ++i)
        if (formatToggles[i]->getToggleState())
            on.add (formatLabels[i]->getText());
    // At least one format stays on: switching off the last one switches all on again.
    if (on.isEmpty())
        for (auto* toggle : formatToggles)
            toggle->setToggleState (true, juce::dontSendNotification);
    // All on is stored as an empty set, never as a full list: with three formats, two toggles on
    // store two names, three on store none. A format that turns up later then counts as enabled
    // too.
    if (on.isEmpty() || on.size() == formatToggles.size())
        on.clear();
    store().setScanConfig (store().getSearchPaths(), on);
    store().savePluginState();
}

//==============================================================================
void PluginsSettingsPanel::resized()
{
    // Shares the height out from the top and then from the bottom, and gives the plug-in list what
    // remains. Each part takes no more than is left, so a small panel shrinks parts to nothing
    // instead of giving them negative sizes. For the numbers below, take 800 by 600 with two
    // folders and one blacklist entry.
    const auto W = getWidth();
    const auto H = getHeight();

    const auto r0 = juce::jmin (H, 34);
    const auto bh = juce::jmax (r0 - 4, 0);
    const auto c = juce::jmin (W, 110);
    rescanButton.setBounds (2, 2, juce::jmax (c - 4, 0), bh);
    const auto f = W - c;
    const auto m = juce::jmin (f, 140);
    rescanChangedButton.setBounds (c + 2, 2, juce::jmax (m - 4, 0), bh);
    cancelButton.setBounds (c + m + 2, 2, juce::jmax (juce::jmin (f - m, 90) - 4, 0), bh);

    const auto g1 = juce::jmin (H - r0, 6);
    auto y = r0 + g1;
    auto rest = H - r0 - g1;
    const auto p = juce::jmin (rest, 16);
    progressBar.setBounds (0, y, W, p);
    const auto s = juce::jmin (rest - p, 20);
    statusLabel.setBounds (0, y + p, W, s);
    standaloneOnlyLabel.setBounds (statusLabel.getBounds());
    y += p + s;
    rest -= p + s;

    const auto a = juce::jmin (rest, 8);
    const auto e = juce::jmin (rest - a, 30);
    filterEditor.setBounds (0, y + a, W, e);
    rest -= a + e;
    const auto b = juce::jmin (rest, 6);
    const auto o = juce::jmin (rest - b, 30);
    rest -= b + o;
    // `rest` is now 450 and `top` 120: the room between the filter and the format toggles, which
    // sit in the 30 pixels below it, at 570.
    const auto top = y + a + e + b;

    const auto r = juce::jmin (rest, 22);
    auto t = rest - r;
    formatsHeader.setBounds (0, top + t, W, r);
    auto x = 0;
    auto remaining = W;
    // Columns of 140 pixels from the left until the width runs out: at 300 they are 140, 140 and
    // 20, and the last has room for a narrowed toggle and no label.
    for (int i = 0; i < formatToggles.size() && remaining > 0; ++i)
    {
        const auto v = juce::jmin (remaining, 140);
        const auto toggleWidth = juce::jmin (v, 28);
        formatToggles[i]->setBounds (x, top + rest, toggleWidth, o);
        formatLabels[i]->setBounds (x + toggleWidth, top + rest, v - toggleWidth, o);
        x += v;
        remaining -= v;
    }

    // The blacklist and the folders take the rows they hold (one at least, so an empty list
    // still reads as one) up to their limits; the plug-in list gets all the rest.
    const auto rowsOf = [] (int count)
    { return listRowHeight * juce::jmax (count, 1); };
    t -= juce::jmin (t, 6);
    // From here the parts stack upward, t being the height still free below `top`: min (422 / 3,
    // 154, 30 + 80) = 110 for the folders, 30 of it for the add button.
    const auto fa = juce::jmin (t / 3, 154, 30 + rowsOf (folderRemoveButtons.size()));
    t -= fa;
    const auto hf = juce::jmin (t, 22);
    // With t at 312 the header lands at 410, the button at 434 and the rows at 462 to 542, 6
    // pixels above the formats header.
    foldersHeader.setBounds (0, top + t - hf, W, hf);
    const auto B = juce::jmin (fa, 30);
    addFolderButton.setBounds (2, top + t + 2, juce::jmax (juce::jmin (W, 130) - 4, 0), juce::jmax (B - 4, 0));
    folderViewport.setBounds (0, top + t + B, W, fa - B);
    // The visible width leaves out the scroll bar, so the buttons do not slide under it.
    const auto D = juce::jmax (folderViewport.getMaximumVisibleWidth(), 10);
    folderRows.setBounds (0, 0, D, juce::jmax (listRowHeight * folderRemoveButtons.size(), 1));
    for (int j = 0; j < folderRemoveButtons.size(); ++j)
        folderRemoveButtons[j]->setBounds (D - 94, listRowHeight * j + 2, 86, 36);

    auto A = t - hf;
    A -= juce::jmin (A, 6);
    // The blacklist takes at most half of the rest and 160 pixels: min (284 / 2, 160, 40) = 40.
    // Its header goes above at 340 and its rows at 364 to 404.
    const auto E = juce::jmin (A / 2, 160, rowsOf (blacklistRemoveButtons.size()));
    A -= E;
    const auto F = juce::jmin (A, 24);
    blacklistHeader.setBounds (0, top + A - F, W, F);
    blacklistViewport.setBounds (0, top + A, W, E);
    const auto G = juce::jmax (blacklistViewport.getMaximumVisibleWidth(), 10);
    blacklistRows.setBounds (0, 0, G, juce::jmax (listRowHeight * blacklistRemoveButtons.size(), 1));
    for (int j = 0; j < blacklistRemoveButtons.size(); ++j)
    {
        blacklistRemoveButtons[j]->setBounds (G - 94, listRowHeight * j + 2, 86, 36);
        blacklistRescanButtons[j]->setBounds (G - 190, listRowHeight * j + 2, 86, 36);
    }
    const auto header = blacklistHeader.getBounds();
    const auto J = juce::jmin (header.getWidth(), 110);
    removeAllButton.setBounds (header.getX() + header.getWidth() - J + 2, header.getY(), juce::jmax (J - 4, 0), juce::jmax (header.getHeight() - 3, 0));

    A -= F;
    A -= juce::jmin (A, 6);
    // A is 214 in the example, so the list runs from 120 to 334.
    pluginViewport.setBounds (0, top, W, A);
    pluginRows.setBounds (0, 0, juce::jmax (pluginViewport.getMaximumVisibleWidth(), 10), juce::jmax (A, listRowHeight * pluginRows.rowCount()));
}
} // namespace tulo
