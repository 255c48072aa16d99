#pragma once

#include "ui/settings/SettingsPage.h"

namespace tulo
{
class StoragePanel;

/** The Storage tab: the shared sample store's page over the whole content, made afresh at
    every build; deleting asks through the view's confirm dialog. */
class StorageSettingsTab final : public SettingsPanelPage<StoragePanel>
{
public:
    explicit StorageSettingsTab (SettingsPageHost& host);
    ~StorageSettingsTab() override;

    void build() override;
};
} // namespace tulo
