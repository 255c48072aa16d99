#pragma once

#include "ui/dialogs/ConfirmDialog.h"
#include "ui/dialogs/RenamePadDialog.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/settings/HostSlotsPanel.h"
#include "ui/settings/SettingsLook.h"
#include "ui/settings/SettingsPrompts.h"
#include "ui/settings/StoragePanel.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LCDDisplayComponent;
class PluginProcessor;

namespace juce
{
class AudioDeviceManager;
}

namespace tulo
{
class CustomImageLibrary;
class MidiSettingsPanel;
class PluginsSettingsPanel;
class SettingsStore;
struct SettingsKeySpec;

/** One step of a tab's stacking order: a heading, a sub-heading, a row or a button. */
struct SettingsLayoutEntry
{
    enum class Kind : std::int32_t
    {
        sectionHeader = 0,
        subHeading = 1,
        row = 2,
        actionButton = 3
    };

    Kind kind = Kind::row;
    std::int32_t index = 0;
    bool indented = false;
    /** 0 always shown; 1 while the input stage's details show, 2 the output stage's. */
    std::int32_t visibilityGroup = 0;
};

/** The full-size panel of the machine-wide settings: a header with the title, help and close
    buttons, a sidebar of tabs, and a scrolling area that each tab fills afresh when it is
    chosen. Rows never keep values: they write to the settings store at once and read it back
    on the 125 ms tick while the view shows. The machine view owns it, hidden until opened.
    Message thread. */
class SettingsView : public juce::Component, public juce::ChangeListener, public help::HelpTargetProvider, public juce::Timer
{
public:
    enum class Tab
    {
        audio = 0,
        engine = 1,
        metronome = 2,
        midi = 3,
        appearance = 4,
        plugins = 5,
        storage = 6,
        macros = 7,
        turntable = 8,
        library = 9,
        help = 11,
        files = 12
    };

    struct TabInfo
    {
        Tab tab;
        juce::String label;
    };

    /** A picture of the machine's face without its own background, for the appearance
        previews; every field empty when none could be taken. The image covers machineBounds;
        faceBounds is the textured face in the same coordinates, possibly empty. */
    struct MachineChromeSnapshot
    {
        juce::Image image;
        juce::Rectangle<int> machineBounds;
        juce::Rectangle<int> faceBounds;
    };

    /** One image chooser of the appearance tab: a heading, a row per library entry and an
        "Add Custom..." button, storing the chosen id under settingKey. */
    struct ImagePickerSection
    {
        CustomImageLibrary* library = nullptr;
        juce::Identifier settingKey;
        juce::String title;
        juce::String helpId;
        std::unique_ptr<juce::Component> header;
        juce::OwnedArray<juce::Component> rows;
        std::unique_ptr<juce::TextButton> addButton;
        std::function<void()> onChanged;
    };

    static constexpr int refreshIntervalMs = 125;

    explicit SettingsView (PluginProcessor& processor);
    ~SettingsView() override;

    // Set by the owner; empty ones are not called.
    std::function<void()> onOpenManual;
    std::function<void()> onShowNews;
    /** The SP-1200 mode row hands the chosen mode here instead of storing it. */
    std::function<void (int mode)> onSp1200ModeRequested;
    std::function<MachineChromeSnapshot (int width)> machineSnapshotProvider;

    /** Rebuilds the current tab, shows the view in front with the keyboard, starts the tick. */
    void open();
    /** Stops the tick and hides the view; it keeps its tab for the next opening. */
    void close();
    void rebuildTabContent();
    /** A tab not offered now falls back to the first offered one. */
    void selectTab (Tab tab);
    Tab getCurrentTab() const noexcept { return currentTab; }

    /** The sidebar's tabs in order; computed afresh, never kept. */
    static std::vector<TabInfo> visibleTabs (bool isStandalone);
    std::vector<TabInfo> visibleTabs() const;
    static juce::String tabHelpId (Tab tab);
    static juce::String settingHelpId (const juce::Identifier& key);

    juce::Rectangle<int> fromProjectBadgeBounds() const;
    juce::Rectangle<int> getCloseBounds() const noexcept { return closeBounds; }
    const juce::Array<juce::Rectangle<int>>& getTabBounds() const noexcept { return tabBounds; }
    bool isFromProjectActive() const noexcept { return fromProjectActive; }
    bool isApcMiniFlagSet() const noexcept { return apcMiniConnected; }

    /** Calls every row's refresher, then follows the project-settings flag. */
    void refreshRowValues();
    /** The height the content needs for the current tab in a viewport `available` high. */
    int contentHeight (int available) const;

    /** The parent of every tab's components, and the viewport that scrolls it. */
    juce::Component& getContent() noexcept { return content; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    /** The audio tab's group routing: one caption and one box per routable group. */
    const juce::OwnedArray<juce::Label>& getRoutingLabels() const noexcept { return routingLabels; }
    const juce::OwnedArray<juce::ComboBox>& getRoutingBoxes() const noexcept { return routingBoxes; }
    juce::Viewport* getRoutingViewport() noexcept { return routingViewport.get(); }
    juce::Label* getHostNoticeLabel() noexcept { return hostNoticeLabel.get(); }
    bool isListeningToDevices() const noexcept { return deviceManager != nullptr; }
    /** The Plugins tab's page while that tab is shown, else null. */
    PluginsSettingsPanel* getPluginsPanel() noexcept { return pluginsPanel.get(); }
    ConfirmDialog& getConfirmDialog() noexcept { return confirmDialog; }
    RenamePadDialog& getRenameDialog() noexcept { return renameDialog; }
    help::HelpToggleButton& getHelpButton() noexcept { return helpButton; }
    void setHelpModeViewModel (help::HelpModeViewModel* model) { helpButton.setHelpModeViewModel (model); }

    /** Opens the folder chooser for where the "Tulo" folder goes; returns at once. */
    void launchTuloFolderChooser();
    /** Stores the root for a chosen folder: a chosen "Tulo" folder stands for its parent, and
        the Documents folder (or no folder) for the default, the empty text. */
    void applyTuloFolderLocation (const juce::File& chosen);
    StoragePanel* getStoragePanel() noexcept { return storagePanel.get(); }
    HostSlotsPanel* getMacrosPanel() noexcept { return macrosPanel.get(); }
    juce::Label* getFilesInfoLabel() noexcept { return filesInfoLabel.get(); }

    // The appearance tab (SettingsViewAppearance.cpp, SettingsViewPickers.cpp).
    /** The owner's image libraries; the pickers are built only once one is attached. */
    void setBackgroundLibrary (CustomImageLibrary* library);
    void setTextureLibrary (CustomImageLibrary* library);
    ImagePickerSection& getBackgroundPicker() noexcept { return backgroundPicker; }
    ImagePickerSection& getTexturePicker() noexcept { return texturePicker; }
    /** Stores the id as the picker's choice and repaints the machine. */
    void selectImage (ImagePickerSection& picker, const juce::String& id);
    /** Asks for a JPEG or PNG picture to add to the picker's library, then for its name. */
    void launchImageChooser (ImagePickerSection& picker);
    void requestDeleteImage (ImagePickerSection& picker, const juce::String& id, const juce::String& name);
    /** The name proposed for a chosen picture's file name or URL. */
    static juce::String proposedImageName (const juce::String& urlOrFileName);
    juce::String currentTextureId();
    bool isCustomTextureSelected();
    /** Posts one refresh of the texture preview's machine picture; repeated calls before it
        runs cost nothing more. */
    void scheduleSnapshotRefresh();
    int appearanceContentHeight() const;
    juce::Rectangle<int> texturePreviewSize (int width) const;
    juce::Component* getTexturePreview() noexcept { return texturePreview.get(); }
    const MachineChromeSnapshot& getTextureSnapshot() const noexcept { return textureSnapshot; }
    const juce::OwnedArray<juce::Label>& getTextureRowLabels() const noexcept { return textureRowLabels; }
    juce::ComboBox* getTextureFitBox() noexcept { return textureFitBox.get(); }
    juce::ToggleButton* getTexturedToggle() noexcept { return texturedToggle.get(); }
    juce::Slider* getTextureBrightnessSlider() noexcept { return textureBrightnessSlider.get(); }
    juce::Slider* getTextureBlurSlider() noexcept { return textureBlurSlider.get(); }
    LCDDisplayComponent* getLcdPreview() noexcept { return lcdPreview.get(); }
    juce::ToggleButton* getLcdGlareToggle() noexcept { return lcdGlareToggle.get(); }
    juce::ToggleButton* getLcdInvertToggle() noexcept { return lcdInvertToggle.get(); }
    juce::Slider* getLcdHueSlider() noexcept { return lcdHueSlider.get(); }
    juce::Slider* getLcdSaturationSlider() noexcept { return lcdSaturationSlider.get(); }
    juce::TextButton* getLcdTextColourButton() noexcept { return lcdTextColourButton.get(); }
    juce::Colour lcdTextColourForDisplay() const;
    void openLcdTextColourSelector();
    juce::ColourSelector* getLcdColourSelector() noexcept { return lcdColourSelector.getComponent(); }
    juce::TextButton* getButtonColourSwatch (int row) noexcept { return buttonColourSwatches[row]; }
    juce::TextButton* getResetColoursButton() noexcept { return resetColoursButton.get(); }
    juce::ToggleButton* getShortcutHintsToggle() noexcept { return shortcutHintsToggle.get(); }
    juce::ColourSelector* getButtonColourSelector (int row) noexcept;
    void openButtonColourSelector (int row);
    void setButtonColour (int row, std::optional<juce::Colour> colour);
    /** How many machine pictures the texture preview has taken (each costs a full paint). */
    int getSnapshotsTaken() const noexcept { return snapshotsTaken; }

    void setPrompts (std::unique_ptr<SettingsPrompts> replacement);
    SettingsPrompts& getPrompts() noexcept { return *prompts; }
    /** The MIDI tab's page while that tab is built, else null. */
    MidiSettingsPanel* getMidiSettingsPanel() noexcept { return midiPanel.get(); }

    PluginProcessor& getProcessor() noexcept { return processor; }
    SettingsStore& settings() noexcept;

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
    // Tab builders (SettingsViewRows.cpp, SettingsViewEngine.cpp, SettingsViewTabs.cpp).
    void buildDescriptorTab (int category);
    int renderDescriptorRow (const SettingsKeySpec& spec);
    void addBooleanRow (const SettingsKeySpec& spec, juce::Label& caption);
    void addStockSamplesRow (juce::Label& caption);
    void addIntegerRow (const SettingsKeySpec& spec);
    void addSampleRateRow();
    void addNumberRow (const SettingsKeySpec& spec, bool fraction);
    void addTextRow (const SettingsKeySpec& spec);
    void addSoundRow();
    /** Asks through the confirm dialog and runs `action` on confirmation. */
    void askToConfirm (const juce::String& title, const juce::String& text, const juce::String& confirmText, std::function<void()> action);
    void buildEngineSections();
    void commitIntegerChoice (const juce::Identifier& key, int value);
    void buildAudioTab();
    void buildAudioDevicePanel (juce::AudioDeviceManager& devices);
    void buildRoutingSection();
    juce::ComboBox* addDeviceRow (const juce::String& caption, const juce::String& helpId);
    void layoutAudioTab (juce::Rectangle<int> area);
    void clearAudioTab();
    void buildAppearanceSection();
    void buildLcdSection();
    void buildImagePickerSection (ImagePickerSection& picker, const juce::String& headerText);
    void rebuildImagePickerRows (ImagePickerSection& picker);
    void handleChosenImage (ImagePickerSection& picker, const juce::File& chosen);
    void importPickedImage (ImagePickerSection& picker, const juce::MemoryBlock& bytes, const juce::String& name);
    void confirmDeleteImage (ImagePickerSection& picker, const juce::String& id);
    void showNotice (const juce::String& title, const juce::String& message);
    void buildTextureSection();
    juce::Label& makeRowLabel (juce::OwnedArray<juce::Label>& owner, const juce::String& text, const juce::String& helpId);
    std::unique_ptr<juce::Label> makeRowLabel (const juce::String& text, const juce::String& helpId);
    std::unique_ptr<juce::Slider> makeTextureSlider (const juce::String& helpId, const juce::String& title, double doubleClickValue);
    void applyTextureControls (bool persist);
    void syncTextureControls();
    void refreshTexturePreviewSnapshot();
    void buildButtonsPadsSection();
    void buildShortcutsSection();
    void launchColourCallOut (std::unique_ptr<juce::ColourSelector> selector, juce::Component& anchor);
    void onLcdTextColourChosen (juce::Colour colour);
    void onButtonColourChosen (int row, juce::Colour colour);
    void clearAppearanceTab();
    void handleColourSelectorChange (juce::ColourSelector& selector);
    void dismissColourCallOuts();
    void layoutAppearance (juce::Rectangle<int> area);
    void repaintMachine();
    void buildHelpTab();
    void buildFilesTab();
    void buildMacrosTab();
    void buildPanelTab (Tab tab);
    void buildPluginsTab();
    void buildStorageTab();
    void refreshFolderInfo();
    juce::TextButton* addActionRow (const juce::String& caption, const juce::String& buttonText, const juce::String& helpId, std::function<void()> onClick);
    void addCallbackRow (const juce::String& caption, const juce::String& buttonText, std::function<void()> SettingsView::*callback, const juce::String& helpId);
    void requestMacrosConfirm (const juce::String& message, std::function<void()> onConfirm);
    void requestStorageConfirm (const juce::String& message, std::function<void()> onConfirm);
    void addToContent (juce::Component& component);
    void syncFromProjectFlag();

    // Layout (SettingsViewLayout.cpp).
    int closeCornerInset() const;
    void layoutRows (juce::Rectangle<int>& area);
    void layoutRow (juce::Rectangle<int>& area, int index, int indent, int height);
    void placeControl (juce::Component& control, juce::Rectangle<int> bounds) const;
    bool isGroupShown (int group) const noexcept;

    // The MIDI tab's page (SettingsViewMidi.cpp).
    void addMidiPanel();
    int midiPanelHeight() const;
    void layoutMidiPanel (juce::Rectangle<int>& area);
    void pollMidiPanel();

    PluginProcessor& processor;
    // Declared first, so it outlives every child that draws with it.
    SettingsLookAndFeel settingsLookAndFeel;
    Tab currentTab = Tab::engine;
    bool apcMiniConnected = false;
    bool fromProjectActive = false;
    juce::Rectangle<int> closeBounds;
    bool closeHovered = false;
    juce::Array<juce::Rectangle<int>> tabBounds;
    int hoveredTab = -1;

    help::HelpToggleButton helpButton;
    juce::Component content;
    juce::Viewport viewport;

    // The row model of the current tab, rebuilt with it.
    juce::OwnedArray<juce::Label> rowLabels;
    juce::OwnedArray<juce::Component> rowControls;
    juce::OwnedArray<juce::Component> sectionHeaders;
    juce::OwnedArray<juce::Component> actionButtons;
    std::vector<SettingsLayoutEntry> layoutEntries;
    std::vector<std::function<void()>> rowRefreshers;
    bool inputStageRowsVisible = false;
    bool outputStageRowsVisible = false;
    // Set while laying out rows: the caption column and the widest control.
    int captionWidth = 0;
    int controlLimit = 0;

    // Kept while the MIDI tab stays selected, also across rebuilds of its rows.
    std::unique_ptr<MidiSettingsPanel> midiPanel;

    /** The audio device panel's broadcaster, while the audio tab listens to it. */
    juce::ChangeBroadcaster* deviceManager = nullptr;
    bool applyingInitialDeviceState = false;

    // The audio tab's notice (plug-in) and its group routing list, rebuilt with it.
    std::unique_ptr<juce::Label> hostNoticeLabel;
    std::unique_ptr<juce::Component> routingHeader;
    std::unique_ptr<juce::Component> routingContent;
    std::unique_ptr<juce::Viewport> routingViewport;
    juce::OwnedArray<juce::Label> routingLabels;
    juce::OwnedArray<juce::ComboBox> routingBoxes;

    /** Kept while the Plugins tab stays chosen, so its filter and scan state survive rebuilds. */
    std::unique_ptr<PluginsSettingsPanel> pluginsPanel;
    // Files and storage tabs.
    std::unique_ptr<juce::Label> filesInfoLabel;
    std::unique_ptr<StoragePanel> storagePanel;
    // Kept while the macros tab stays selected.
    std::unique_ptr<HostSlotsPanel> macrosPanel;

    // The appearance tab, rebuilt with it; the pickers and the snapshot live with the view.
    ImagePickerSection backgroundPicker;
    ImagePickerSection texturePicker;
    juce::MemoryBlock pendingImageData;
    MachineChromeSnapshot textureSnapshot;
    std::unique_ptr<juce::Component> texturePreview;
    juce::OwnedArray<juce::Label> textureRowLabels;
    std::unique_ptr<juce::ComboBox> textureFitBox;
    std::unique_ptr<juce::ToggleButton> texturedToggle;
    std::unique_ptr<juce::Slider> textureBrightnessSlider;
    std::unique_ptr<juce::Slider> textureBlurSlider;
    bool textureSliderDragging = false;
    bool snapshotRefreshPending = false;
    int snapshotsTaken = 0;

    juce::Colour lcdTextColour { 0xff020202 };
    std::unique_ptr<juce::Component> lcdHeader;
    std::unique_ptr<LCDDisplayComponent> lcdPreview;
    std::unique_ptr<juce::Label> lcdGlareLabel, lcdInvertLabel, lcdHueLabel, lcdSaturationLabel, lcdTextColourLabel;
    std::unique_ptr<juce::ToggleButton> lcdGlareToggle, lcdInvertToggle;
    std::unique_ptr<juce::Slider> lcdHueSlider, lcdSaturationSlider;
    std::unique_ptr<juce::TextButton> lcdTextColourButton;
    juce::Component::SafePointer<juce::ColourSelector> lcdColourSelector;

    std::unique_ptr<juce::Component> buttonsPadsHeader, shortcutsHeader;
    juce::OwnedArray<juce::Label> buttonColourLabels;
    juce::OwnedArray<juce::TextButton> buttonColourSwatches;
    std::unique_ptr<juce::TextButton> resetColoursButton;
    juce::Component::SafePointer<juce::ColourSelector> buttonColourSelectors[3];
    std::unique_ptr<juce::Label> shortcutHintsLabel;
    std::unique_ptr<juce::ToggleButton> shortcutHintsToggle;
    /** The colour call-outs float on the desktop, outside this view: dismissed with it. */
    juce::Array<juce::Component::SafePointer<juce::CallOutBox>> colourCallOuts;

    std::unique_ptr<SettingsPrompts> prompts;
    RenamePadDialog renameDialog;
    ConfirmDialog confirmDialog;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SettingsView)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsView)
};

/** Asks for the user's own metronome click and keeps it: "custom" is stored when the engine
    could decode it, else a warning says so and nothing changes. Returns at once. */
void launchCustomMetronomeChooser (SettingsView& view);
} // namespace tulo
