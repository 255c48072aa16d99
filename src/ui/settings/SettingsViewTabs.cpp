#include "ui/settings/SettingsView.h"

#include "ui/settings/PluginsSettingsPanel.h"

namespace tulo
{
// The tabs below have no content yet; each builder is where its tab's components are made,
// and a tab without them shows an empty page.

void SettingsView::buildAppearanceTab() {}

void SettingsView::buildHelpTab() {}

void SettingsView::buildFilesTab() {}

void SettingsView::buildMacrosTab() {}

void SettingsView::buildPanelTab (Tab tab)
{
    if (tab == Tab::plugins)
        buildPluginsTab();
}

void SettingsView::buildPluginsTab()
{
    if (pluginsPanel == nullptr)
        pluginsPanel = std::make_unique<PluginsSettingsPanel> (processor);
    addToContent (*pluginsPanel);
}
} // namespace tulo
