#pragma once

#include "ui/dialogs/ConfirmDialog.h"
#include "ui/dialogs/RenamePadDialog.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/settings/SettingsLook.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/SettingsTabBar.h"
#include "ui/settings/SettingsViewHooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class PluginProcessor;

namespace tulo
{
class ColourCallOuts;
class CustomImageLibrary;
class ImagePickerSection;
class SettingsPrompts;
class SettingsRowModel;

/** The full-size panel of the machine-wide settings: a header with the title, help and close
    buttons, a sidebar of tabs, and a scrolling area that the chosen tab's page fills afresh
    when it is chosen. Rows never keep values: they write to the settings store at once and
    read it back on the 125 ms tick while the view shows. The machine view owns it, hidden
    until opened. Message thread. */
class SettingsView : public juce::Component, public juce::ChangeListener, public help::HelpTargetProvider, public juce::Timer
{
public:
    using Tab = SettingsTabBar::Tab;
    using TabInfo = SettingsTabBar::TabInfo;

    static constexpr int refreshIntervalMs = 125;

    explicit SettingsView (PluginProcessor& processor);
    ~SettingsView() override;

    /** The owner's hooks; an empty one is not called. */
    void setOnOpenManual (std::function<void()> callback);
    void setOnShowNews (std::function<void()> callback);
    void setOnSp1200ModeRequested (std::function<void (int mode)> callback);
    void setMachineSnapshotProvider (std::function<MachineChromeSnapshot (int width)> provider);
    const SettingsViewHooks& getHooks() const noexcept { return hooks; }

    /** Rebuilds the current tab, shows the view in front with the keyboard, starts the tick. */
    void open();
    /** Stops the tick and hides the view; it keeps its tab for the next opening. */
    void close();
    void rebuildTabContent();
    /** A tab not offered now falls back to the first offered one. */
    void selectTab (Tab tab);
    Tab getCurrentTab() const noexcept { return currentTab; }
    /** The current tab's page as its own type, or null while another tab is chosen. */
    template <typename Page>
    Page* currentPage() noexcept
    {
        return dynamic_cast<Page*> (page.get());
    }

    static std::vector<TabInfo> visibleTabs (bool isStandalone) { return SettingsTabBar::visibleTabs (isStandalone); }
    std::vector<TabInfo> visibleTabs() const;
    static juce::String tabHelpId (Tab tab) { return SettingsTabBar::tabHelpId (tab); }
    static juce::String settingHelpId (const juce::Identifier& key);

    juce::Rectangle<int> fromProjectBadgeBounds() const;
    juce::Rectangle<int> getCloseBounds() const noexcept { return closeBounds; }
    const juce::Array<juce::Rectangle<int>>& getTabBounds() const noexcept { return tabBar.getTabBounds(); }
    bool isFromProjectActive() const noexcept { return fromProjectActive; }
    bool isApcMiniFlagSet() const noexcept { return apcMiniConnected; }
    /** Whether the view follows the audio tab's device manager now. */
    bool isListeningToDevices() const noexcept { return deviceManager != nullptr; }

    /** Calls every row's refresher, then follows the project-settings flag. */
    void refreshRowValues();
    /** The height the content needs for the current tab in a viewport `available` high. */
    int contentHeight (int available) const;

    /** The parent of every tab's components, and the viewport that scrolls it. */
    juce::Component& getContent() noexcept { return content; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    ConfirmDialog& getConfirmDialog() noexcept { return confirmDialog; }
    RenamePadDialog& getRenameDialog() noexcept { return renameDialog; }
    help::HelpToggleButton& getHelpButton() noexcept { return helpButton; }
    void setHelpModeViewModel (help::HelpModeViewModel* model) { helpButton.setHelpModeViewModel (model); }

    /** The owner's image libraries; the appearance tab's pickers are built only once one is
        attached. */
    void setBackgroundLibrary (CustomImageLibrary* library);
    void setTextureLibrary (CustomImageLibrary* library);
    ImagePickerSection& getBackgroundPicker() noexcept { return *backgroundPicker; }
    ImagePickerSection& getTexturePicker() noexcept { return *texturePicker; }

    /** Choosers and warnings; the framework's unless replaced (tests script them). */
    void setPrompts (std::unique_ptr<SettingsPrompts> replacement);

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    help::HelpTarget helpTargetAt (juce::Point<int> position) override;
    void timerCallback() override;

private:
    class PageHost;

    std::unique_ptr<SettingsPage> makePage (Tab tab);
    void syncFromProjectFlag();
    void listenToDevices (juce::ChangeBroadcaster& devices);
    void stopListeningToDevices();

    PluginProcessor& processor;
    // Declared first, so it outlives every child that draws with it.
    SettingsLookAndFeel settingsLookAndFeel;
    SettingsViewHooks hooks;
    Tab currentTab = Tab::engine;
    bool apcMiniConnected = false;
    bool fromProjectActive = false;
    juce::Rectangle<int> closeBounds;
    bool closeHovered = false;
    SettingsTabBar tabBar;

    help::HelpToggleButton helpButton;
    juce::Component content;
    juce::Viewport viewport;
    std::unique_ptr<SettingsPrompts> prompts;
    RenamePadDialog renameDialog;
    ConfirmDialog confirmDialog;

    /** The audio tab's device broadcaster, while the view listens to it. */
    juce::ChangeBroadcaster* deviceManager = nullptr;
    bool applyingInitialDeviceState = false;

    // What the pages reach of the view, and what outlives a page: the rows it filled, the
    // appearance pickers and the colour call-outs.
    std::unique_ptr<PageHost> pageHost;
    std::unique_ptr<SettingsRowModel> rows;
    std::unique_ptr<ImagePickerSection> backgroundPicker;
    std::unique_ptr<ImagePickerSection> texturePicker;
    std::unique_ptr<ColourCallOuts> colourCallOuts;
    std::unique_ptr<SettingsPage> page;
    Tab pageTab = Tab::engine;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SettingsView)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsView)
};
} // namespace tulo
