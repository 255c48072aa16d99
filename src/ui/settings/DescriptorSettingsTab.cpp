/*
 * Passes the tab's section number to a temporary row builder, which fills the page.
 */
#include "ui/settings/DescriptorSettingsTab.h"

#include "ui/settings/SettingsRowBuilder.h"
#include "ui/settings/SettingsRowModel.h"

namespace tulo
{
void DescriptorSettingsTab::build() { SettingsRowBuilder (host).buildDescriptorTab (category); }
} // namespace tulo
