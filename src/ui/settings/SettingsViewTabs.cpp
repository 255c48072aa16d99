#include "ui/settings/SettingsView.h"

namespace tulo
{
// The tabs below have no content yet; each builder is where its tab's components are made,
// and a tab without them shows an empty page.

void SettingsView::buildAudioTab() {}

void SettingsView::buildAppearanceTab() {}

void SettingsView::buildHelpTab() {}

void SettingsView::buildFilesTab() {}

void SettingsView::buildMacrosTab() {}

void SettingsView::buildPanelTab (Tab) {}
} // namespace tulo
