#pragma once

#include "midi/RoutingSnapshot.h"
#include "ui/midi/MidiSettingsViewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
/** A plain label of the MIDI settings page. */
std::unique_ptr<juce::Label> makeSettingsLabel (const juce::String& text, juce::Colour colour, float fontHeight);
void styleSettingsCombo (juce::ComboBox& combo);
void styleSettingsButton (juce::TextButton& button);
std::unique_ptr<juce::ToggleButton> makeToggle (const juce::String& text);
/** "Absolute 7-bit" … "Trigger"; any other mode reads "Absolute 7-bit". */
juce::String bindingModeLabel (int mode);

/** The route of one channel of the selected input: kind, the Instrument route's pad and the
    thru mask. It hands edits to the panel and shows what it was built with until rebuilt. */
class RouteRowComponent final : public juce::Component
{
public:
    using RouteHandler = std::function<void (int channel, RouteKind kind, std::uint8_t thru, bool kindChanged)>;
    using PadHandler = std::function<void (int channel, int pad)>;

    RouteRowComponent (const MidiSettingsViewModel::RouteRow& row, bool thruAvailable, RouteHandler onRoute, PadHandler onPad);

    void resized() override;

    juce::ComboBox& getKindCombo() noexcept { return *kindCombo; }
    juce::ComboBox& getPadCombo() noexcept { return *padCombo; }
    juce::ToggleButton& getThruToggle (int index) noexcept { return *thruToggles[(size_t) index]; }

private:
    MidiSettingsViewModel::RouteRow row;
    RouteHandler routeHandler;
    PadHandler padHandler;
    std::unique_ptr<juce::Label> channelLabel;
    std::unique_ptr<juce::ComboBox> kindCombo, padCombo;
    std::vector<std::unique_ptr<juce::ToggleButton>> thruToggles;

    JUCE_DECLARE_NON_COPYABLE (RouteRowComponent)
};

/** One bound MIDI source of the selected input: its mode, Invert and Pickup, and Delete. */
class BindingRowComponent final : public juce::Component
{
public:
    using DeleteHandler = std::function<void (const MidiSettingsViewModel::BindingRow&)>;
    using ChangeHandler = std::function<void (const MidiSettingsViewModel::BindingRow&, BindingMode mode, bool invert, bool softTakeover)>;

    BindingRowComponent (const MidiSettingsViewModel::BindingRow& binding, DeleteHandler onDelete, ChangeHandler onChange);

    void resized() override;

    juce::Label& getSourceLabel() noexcept { return *sourceLabel; }
    juce::Label& getTargetLabel() noexcept { return *targetLabel; }
    juce::ComboBox& getModeCombo() noexcept { return *modeCombo; }
    juce::ToggleButton& getInvert() noexcept { return *invertToggle; }
    juce::ToggleButton& getPickup() noexcept { return *pickupToggle; }
    juce::TextButton& getDelete() noexcept { return *deleteButton; }

private:
    void commit();

    MidiSettingsViewModel::BindingRow binding;
    DeleteHandler deleteHandler;
    ChangeHandler changeHandler;
    std::unique_ptr<juce::Label> sourceLabel, targetLabel;
    std::unique_ptr<juce::ComboBox> modeCombo;
    std::unique_ptr<juce::ToggleButton> invertToggle, pickupToggle;
    std::unique_ptr<juce::TextButton> deleteButton;

    JUCE_DECLARE_NON_COPYABLE (BindingRowComponent)
};
} // namespace tulo
