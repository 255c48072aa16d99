#pragma once

#include "ui/settings/SettingsPage.h"

#include <memory>

namespace tulo
{
class MidiSettingsPanel;

/** The MIDI tab: the MIDI rows of the key table, and under them the MIDI page (devices,
    mappings, routes, outputs), which is kept while the tab stays chosen. */
class MidiSettingsTab final : public SettingsPage
{
public:
    explicit MidiSettingsTab (SettingsPageHost& host);
    ~MidiSettingsTab() override;

    void build() override;
    void layout (juce::Rectangle<int> area) override;
    int contentHeight (int available) const override;
    /** Follows the devices and the routing; a page rebuilt to another height is laid out again. */
    void tick() override;

    MidiSettingsPanel* getPanel() noexcept { return panel.get(); }

private:
    SettingsPageHost& host;
    std::unique_ptr<MidiSettingsPanel> panel;
};
} // namespace tulo
