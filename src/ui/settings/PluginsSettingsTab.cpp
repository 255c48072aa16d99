/*
 * Creates the plug-in panel on the first build, shows the same one on later builds and passes
 * ticks on to it.
 */
#include "ui/settings/PluginsSettingsTab.h"

#include "ui/settings/PluginsSettingsPanel.h"

namespace tulo
{
PluginsSettingsTab::PluginsSettingsTab (SettingsPageHost& owner) : SettingsPanelPage (owner) {}

// Defined here because deleting the panel needs its complete type.
PluginsSettingsTab::~PluginsSettingsTab() = default;

void PluginsSettingsTab::build()
{
    if (panel == nullptr)
        panel = std::make_unique<PluginsSettingsPanel> (host.processor());
    showPanel();
}

void PluginsSettingsTab::tick()
{
    if (panel != nullptr)
        panel->updateStatus();
}
} // namespace tulo
