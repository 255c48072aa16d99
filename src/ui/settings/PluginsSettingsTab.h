#pragma once

#include "ui/settings/SettingsPage.h"

namespace tulo
{
class PluginsSettingsPanel;

/** The Plugins tab: the plug-in page over the whole content, kept while the tab stays chosen
    so that its filter and scan state survive a rebuild. */
class PluginsSettingsTab final : public SettingsPanelPage<PluginsSettingsPanel>
{
public:
    explicit PluginsSettingsTab (SettingsPageHost& host);
    ~PluginsSettingsTab() override;

    void build() override;
    /** Follows a running scan. */
    void tick() override;
};
} // namespace tulo
