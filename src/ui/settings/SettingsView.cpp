#include "ui/settings/SettingsView.h"

#include "processor/PluginProcessor.h"
#include "processor/SettingsKeyTable.h"
#include "processor/SettingsStore.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/midi/MidiSettingsPanel.h"
#include "ui/settings/PluginsSettingsPanel.h"
#include "ui/settings/SettingLabels.h"

namespace tulo
{
namespace
{
    struct TabRow
    {
        SettingsView::Tab tab;
        const char* label;
        const char* word;
    };

    using T = SettingsView::Tab;
    constexpr TabRow tabRows[] {
        { T::audio, "Audio", "audio" },
        { T::engine, "Engine", "engine" },
        { T::metronome, "Metronome", "metronome" },
        { T::midi, "MIDI", "midi" },
        { T::appearance, "Appearance", "appearance" },
        { T::plugins, "Plugins", "plugins" },
        { T::storage, "Storage", "storage" },
        { T::macros, "Macros", "macros" },
        { T::turntable, "Turntable", "turntable" },
        { T::library, "Library", "library" },
        { T::help, "Help", "help" },
        { T::files, "Files", "files" },
    };

    const TabRow* findTabRow (SettingsView::Tab tab)
    {
        for (const auto& row : tabRows)
            if (row.tab == tab)
                return &row;
        return nullptr;
    }

    SettingsView::TabInfo infoOf (SettingsView::Tab tab)
    {
        return { tab, findTabRow (tab)->label };
    }

    constexpr juce::uint32 sidebarSeparatorAlpha = 0x40;
} // namespace

SettingsView::SettingsView (PluginProcessor& owner) : processor (owner), prompts (SettingsPrompts::makeFrameworkPrompts())
{
    setComponentID ("settingsView");
    setWantsKeyboardFocus (true);
    setLookAndFeel (&settingsLookAndFeel);

    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    addAndMakeVisible (helpButton);

    rebuildTabContent();

    backgroundPicker.settingKey = ids::machineBackground;
    backgroundPicker.title = "Background";
    backgroundPicker.helpId = "settings.appearance.background";
    texturePicker.settingKey = ids::machineTexture;
    texturePicker.title = "Texture";
    texturePicker.helpId = "settings.appearance.texture";

    renameDialog.getRenameButton().setButtonText ("Add");
    addChildComponent (renameDialog);
    addChildComponent (confirmDialog);
}

SettingsView::~SettingsView()
{
    stopTimer();
    if (deviceManager != nullptr)
        deviceManager->removeChangeListener (this);
    dismissColourCallOuts();
    // Rows first: their callbacks point into the view.
    rowRefreshers.clear();
    content.removeAllChildren();
    clearAppearanceTab();
    pluginsPanel.reset();
    clearAudioTab();
    filesInfoLabel.reset();
    storagePanel.reset();
    macrosPanel.reset();
    rowControls.clear();
    rowLabels.clear();
    sectionHeaders.clear();
    actionButtons.clear();
    setLookAndFeel (nullptr);
}

SettingsStore& SettingsView::settings() noexcept
{
    return processor.getSettingsStore();
}

void SettingsView::setPrompts (std::unique_ptr<SettingsPrompts> replacement)
{
    prompts = replacement != nullptr ? std::move (replacement) : SettingsPrompts::makeFrameworkPrompts();
}

//==============================================================================
std::vector<SettingsView::TabInfo> SettingsView::visibleTabs (bool isStandalone)
{
    std::vector<TabInfo> tabs;
    for (const auto tab : { T::audio, T::engine, T::metronome, T::midi, T::appearance, T::turntable, T::library, T::files, T::plugins })
        tabs.push_back (infoOf (tab));
    if (! isStandalone)
        tabs.push_back (infoOf (T::macros));
    if (tulo::project::audioStoreFolder() != juce::File())
        tabs.push_back (infoOf (T::storage));
    tabs.push_back (infoOf (T::help));
    return tabs;
}

std::vector<SettingsView::TabInfo> SettingsView::visibleTabs() const
{
    return visibleTabs (processor.isStandaloneWrapper());
}

juce::String SettingsView::tabHelpId (Tab tab)
{
    const auto* row = findTabRow (tab);
    return row != nullptr ? juce::String ("settings.tab.") + row->word : juce::String();
}

juce::String SettingsView::settingHelpId (const juce::Identifier& key)
{
    return "setting." + key.toString();
}

juce::Rectangle<int> SettingsView::fromProjectBadgeBounds() const
{
    const auto textWidth = juce::roundToInt (settingsRegularFont (12.0f).getStringWidthFloat ("FROM PROJECT"));
    return { helpButton.getX() - textWidth - 32, 12, textWidth + 20, 20 };
}

//==============================================================================
void SettingsView::open()
{
    apcMiniConnected = isApcMiniConnected();
    rebuildTabContent();
    syncFromProjectFlag();
    setVisible (true);
    toFront (true);
    // Off screen (a window not shown yet) there is no focus to take.
    if (isShowing())
        grabKeyboardFocus();
    startTimer (refreshIntervalMs);
}

void SettingsView::close()
{
    stopTimer();
    setVisible (false);
}

void SettingsView::selectTab (Tab tab)
{
    const auto tabs = visibleTabs();
    const auto offered = std::any_of (tabs.begin(), tabs.end(), [tab] (const auto& info)
                                      { return info.tab == tab; });
    const auto chosen = offered ? tab : tabs.front().tab;
    if (chosen == currentTab)
        return;
    currentTab = chosen;
    apcMiniConnected = isApcMiniConnected();
    rebuildTabContent();
    syncFromProjectFlag();
}

void SettingsView::syncFromProjectFlag()
{
    const auto active = processor.getEmbeddedSettingsScope().isActive();
    if (active != fromProjectActive)
    {
        fromProjectActive = active;
        repaint();
    }
}

void SettingsView::rebuildTabContent()
{
    if (deviceManager != nullptr)
        deviceManager->removeChangeListener (this);
    deviceManager = nullptr;

    rowRefreshers.clear();
    content.removeAllChildren();
    clearAppearanceTab();
    if (currentTab != Tab::plugins)
        pluginsPanel.reset();
    clearAudioTab();
    filesInfoLabel.reset();
    storagePanel.reset();
    if (currentTab != Tab::macros)
        macrosPanel.reset();
    rowControls.clear();
    rowLabels.clear();
    layoutEntries.clear();
    sectionHeaders.clear();
    actionButtons.clear();
    inputStageRowsVisible = false;
    outputStageRowsVisible = false;
    if (currentTab != Tab::midi)
        midiPanel.reset();

    switch (currentTab)
    {
        case Tab::audio: buildAudioTab(); break;
        case Tab::metronome: buildDescriptorTab (static_cast<int> (SettingsSection::metronome)); break;
        case Tab::midi:
            buildDescriptorTab (static_cast<int> (SettingsSection::midi));
            addMidiPanel();
            break;
        case Tab::appearance: buildDescriptorTab (static_cast<int> (SettingsSection::appearance)); break;
        case Tab::turntable: buildDescriptorTab (static_cast<int> (SettingsSection::turntable)); break;
        case Tab::library: buildDescriptorTab (static_cast<int> (SettingsSection::library)); break;
        case Tab::plugins:
        case Tab::storage: buildPanelTab (currentTab); break;
        case Tab::macros: buildMacrosTab(); break;
        case Tab::help: buildHelpTab(); break;
        case Tab::files: buildFilesTab(); break;
        case Tab::engine:
        default: buildDescriptorTab (static_cast<int> (SettingsSection::engine)); break;
    }

    resized();
    viewport.setViewPosition (0, 0);
}

void SettingsView::addToContent (juce::Component& component)
{
    content.addAndMakeVisible (component, -1);
}

void SettingsView::refreshRowValues()
{
    // Refreshers set values without notification, so none of them reaches a row's callback
    // (which could rebuild the list under this loop).
    for (const auto& refresh : rowRefreshers)
        if (refresh)
            refresh();
    syncFromProjectFlag();
}

//==============================================================================
void SettingsView::paint (juce::Graphics& g)
{
    using namespace settingsColours;
    const auto w = getWidth();
    const auto h = getHeight();
    const auto headerHeight = juce::jmin (h, 44);

    g.fillAll (juce::Colour (background));
    g.setColour (juce::Colour (header));
    g.fillRect (0, 0, w, headerHeight);
    const auto line = juce::jmin (headerHeight, 2);
    g.setColour (juce::Colour (accent));
    g.fillRect (0, headerHeight - line, w, line);

    drawHeadingText (g, juce::Rectangle<int> (16, 0, juce::jmax (juce::jmax (w - 32, 0) - 52, 0), headerHeight).toFloat(), "Settings", 22.0f, juce::Colour (text));

    g.setColour (juce::Colour (closeHovered ? highlight : dimmed));
    drawCloseGlyph (g, closeBounds.toFloat());

    if (fromProjectActive)
    {
        g.setFont (settingsRegularFont (12.0f));
        const auto badge = fromProjectBadgeBounds();
        g.setColour (juce::Colour (accent));
        g.fillRoundedRectangle (badge.toFloat(), 4.0f);
        g.setColour (juce::Colour (highlight));
        g.drawText ("FROM PROJECT", badge, juce::Justification::centred, false);
    }

    const auto tabs = visibleTabs();
    for (int i = 0; i < static_cast<int> (tabs.size()) && i < tabBounds.size(); ++i)
    {
        const auto bounds = tabBounds[i];
        const auto current = tabs[static_cast<size_t> (i)].tab == currentTab;
        g.setColour (juce::Colour (current ? accent : i == hoveredTab ? highlight
                                                                      : text));
        g.setFont (current ? settingsBoldFont (15.0f) : settingsRegularFont (15.0f));
        g.drawText (tabs[static_cast<size_t> (i)].label, bounds.getX() + 4, bounds.getY(), juce::jmax (bounds.getWidth() - 8, 0), bounds.getHeight(),
                    juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (dimmed).withAlpha (static_cast<juce::uint8> (sidebarSeparatorAlpha)));
        g.fillRect (bounds.getX(), bounds.getBottom() - 1, bounds.getWidth(), 1);
    }
}

void SettingsView::mouseMove (const juce::MouseEvent& event)
{
    const auto overClose = closeBounds.contains (event.getPosition());
    if (overClose != closeHovered)
    {
        closeHovered = overClose;
        repaint (closeBounds);
    }
    auto hovered = -1;
    for (int i = 0; i < tabBounds.size(); ++i)
        if (tabBounds[i].contains (event.getPosition()))
        {
            hovered = i;
            break;
        }
    if (hovered != hoveredTab)
    {
        hoveredTab = hovered;
        repaint();
    }
}

void SettingsView::mouseExit (const juce::MouseEvent&)
{
    const auto wasSet = closeHovered || hoveredTab >= 0;
    closeHovered = false;
    hoveredTab = -1;
    if (wasSet)
        repaint();
}

void SettingsView::mouseDown (const juce::MouseEvent& event)
{
    if (closeBounds.contains (event.getPosition()))
    {
        close();
        return;
    }
    const auto tabs = visibleTabs();
    for (int i = 0; i < tabBounds.size() && i < static_cast<int> (tabs.size()); ++i)
        if (tabBounds[i].contains (event.getPosition()))
        {
            selectTab (tabs[static_cast<size_t> (i)].tab);
            return;
        }
}

bool SettingsView::keyPressed (const juce::KeyPress& key)
{
    if (help::dismissHelpOnEscape (this, key))
        return true;
    const auto modifiers = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! modifiers.isShiftDown() && ! modifiers.isCtrlDown() && ! modifiers.isAltDown())
    {
        close();
        return true;
    }
    return false;
}

//==============================================================================
void SettingsView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* selector = dynamic_cast<juce::ColourSelector*> (source))
    {
        handleColourSelectorChange (*selector);
        return;
    }
    if (source == nullptr || source != deviceManager)
        return;
    settings().saveAll();
    if (applyingInitialDeviceState || currentTab != Tab::audio)
        return;
    juce::MessageManager::callAsync ([weak = juce::WeakReference<SettingsView> (this)]
                                     {
                                         if (auto* view = weak.get())
                                             view->rebuildTabContent(); });
}

help::HelpTarget SettingsView::helpTargetAt (juce::Point<int> position)
{
    if (closeBounds.contains (position))
        return { "view.close", closeBounds };
    if (fromProjectActive && fromProjectBadgeBounds().contains (position))
        return { "settings.from-project", fromProjectBadgeBounds() };
    const auto tabs = visibleTabs();
    for (int i = 0; i < tabBounds.size() && i < static_cast<int> (tabs.size()); ++i)
        if (tabBounds[i].contains (position))
            return { tabHelpId (tabs[static_cast<size_t> (i)].tab), tabBounds[i] };
    return {};
}

void SettingsView::timerCallback()
{
    refreshRowValues();
    if (pluginsPanel != nullptr)
        pluginsPanel->updateStatus();
    // Mappings change elsewhere too (undo, MIDI assign, a project load).
    if (macrosPanel != nullptr)
        macrosPanel->viewModel.refresh();
    pollMidiPanel();

    // Offered again only when nothing is being clicked or asked: a rebuild under a held
    // mouse button or an open menu would pull the control away from the user.
    if (processor.isStandaloneWrapper() && currentTab == Tab::midi)
    {
        const auto connected = isApcMiniConnected();
        if (connected != apcMiniConnected && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0
            && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        {
            apcMiniConnected = connected;
            rebuildTabContent();
        }
    }
}
} // namespace tulo
