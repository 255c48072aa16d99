#pragma once

#include "ui/midi/MidiActivityViewModel.h"
#include "ui/midi/MidiMonitorList.h"
#include "ui/midi/MidiSettingsRows.h"
#include "ui/midi/MidiSettingsViewModel.h"
#include "ui/settings/SettingsLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PluginProcessor;

namespace tulo
{
/** The MIDI page of Settings: the live monitor, devices, the selected device's mapping, its
    routes and thru, and the MIDI output, over the two MIDI view-models. Every action is one
    view-model call whose answer goes to the status line; the sections rebuild when the
    view-model reports the change, never straight after an edit. Message thread only. */
class MidiSettingsPanel final : public juce::Component, private MidiSettingsViewModel::Listener, private MidiActivityViewModel::Listener
{
public:
    /** Shows an OK/Cancel box and answers 1 for the first button; the framework's async alert
        by default, replaced in tests. */
    using ConfirmBox = std::function<void (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                                           std::function<void (int)> onResult)>;

    explicit MidiSettingsPanel (PluginProcessor& processor);
    ~MidiSettingsPanel() override;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The settings view's 125 ms tick. */
    void poll();
    int contentHeight() const;
    void layoutContent();

    void setConfirmBox (ConfirmBox box) { confirmBox = std::move (box); }

    MidiSettingsViewModel& getSettingsModel() noexcept { return *settingsModel; }
    MidiActivityViewModel& getActivityModel() noexcept { return *activityModel; }
    juce::Component& getContent() noexcept { return content; }
    MonitorList& getMonitorList() noexcept { return *monitorList; }
    juce::ComboBox& getDeviceCombo() noexcept { return *deviceCombo; }
    juce::ComboBox& getOutputCombo() noexcept { return *outputCombo; }
    juce::Label& getSlotInfo() noexcept { return *slotInfo; }
    juce::Label& getDeviceWarnings() noexcept { return *deviceWarnings; }
    juce::Label& getRoutingNote() noexcept { return *routingNote; }
    juce::Label& getOutputNote() noexcept { return *outputNote; }
    juce::Label& getStatusLine() noexcept { return *statusLine; }
    juce::Label& getMonitorStatus() noexcept { return *monitorStatus; }
    juce::Label& getDiagnostics() noexcept { return *diagnostics; }
    juce::Label& getEmptyMapping() noexcept { return *emptyMapping; }
    juce::TextButton& getResetButton() noexcept { return *resetButton; }
    juce::TextButton& getCloseOutputButton() noexcept { return *closeOutputButton; }
    int getSelectedSlot() const noexcept { return selectedSlot; }
    int getRebuildCount() const noexcept { return rebuildCount; }
    const juce::OwnedArray<BindingRowComponent>& getBindingRows() const noexcept { return bindingRows; }
    const juce::OwnedArray<RouteRowComponent>& getRouteRows() const noexcept { return routeRows; }

    void selectSlot (int slot);

private:
    void midiSettingsChanged() override;
    void midiActivityChanged() override { refreshActivity(); }

    void rebuildDeviceSection();
    void rebuildMappingSection();
    void rebuildRouteSection();
    void rebuildOutputSection();
    void refreshActivity();
    void sizeMonitorList();
    void showResult (const ActionResult& result);
    void confirmReset (const juce::String& name);
    void rebuildAll();
    juce::String deviceName() const { return deviceCombo->getText(); }
    /** The input devices the list offers: every device with a slot, and the host's input only
        where there is a host. */
    bool listsDevice (const MidiSettingsViewModel::DeviceRow& row) const;
    /** Keeps the selection on a listed device; a selection that is not one moves to the first
        hardware device, else to the host's input, else to none. */
    void followListedDevices();

    PluginProcessor& processor;
    std::unique_ptr<MidiSettingsViewModel> settingsModel;
    std::unique_ptr<MidiActivityViewModel> activityModel;
    juce::Viewport viewport;
    juce::Component content;

    std::unique_ptr<ui::SettingsSectionHeader> activityHeader;
    std::unique_ptr<juce::Label> monitorStatus, diagnostics;
    std::unique_ptr<MonitorList> monitorList;
    std::unique_ptr<juce::Viewport> monitorViewport;
    std::unique_ptr<ui::SettingsSectionHeader> devicesHeader;
    std::unique_ptr<juce::Label> deviceCaption;
    std::unique_ptr<juce::ComboBox> deviceCombo;
    std::unique_ptr<juce::Label> slotInfo, deviceWarnings;
    std::unique_ptr<ui::SettingsSectionHeader> mappingHeader;
    std::unique_ptr<juce::Label> mappingSourceLine, emptyMapping;
    std::unique_ptr<juce::TextButton> saveButton, loadButton, clearButton, resetButton;
    std::unique_ptr<ui::SettingsSectionHeader> routingHeader;
    std::unique_ptr<juce::Label> routingNote;
    std::unique_ptr<ui::SettingsSectionHeader> outputHeader;
    std::unique_ptr<juce::Label> outputCaption;
    std::unique_ptr<juce::ComboBox> outputCombo;
    std::unique_ptr<juce::TextButton> closeOutputButton;
    std::unique_ptr<juce::Label> outputNote, statusLine;
    juce::OwnedArray<BindingRowComponent> bindingRows;
    juce::OwnedArray<RouteRowComponent> routeRows;

    int selectedSlot = -1;
    bool updating = false;
    bool rebuildPending = false;
    int rebuildCount = 0;
    ConfirmBox confirmBox;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiSettingsPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSettingsPanel)
};
} // namespace tulo
