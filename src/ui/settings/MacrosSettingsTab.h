#pragma once

#include "ui/settings/SettingsPage.h"

namespace tulo
{
class HostSlotsPanel;

/** The Macros tab (plug-in only): the host macro slots' page over the whole content, kept
    while the tab stays chosen; a reset asks through the view's confirm dialog, and learning
    a control puts the view out of the way. */
class MacrosSettingsTab final : public SettingsPanelPage<HostSlotsPanel>
{
public:
    explicit MacrosSettingsTab (SettingsPageHost& host);
    ~MacrosSettingsTab() override;

    void build() override;
    /** Mappings change elsewhere too (undo, MIDI assign, a project load). */
    void tick() override;
};
} // namespace tulo
