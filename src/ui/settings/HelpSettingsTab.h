#pragma once

#include "ui/settings/SettingsPage.h"

namespace tulo
{
/** The Help tab: a row that opens the user manual and, while the program has news, one that
    shows them; each calls the owner's hook as it is when clicked. */
class HelpSettingsTab final : public SettingsRowsPage
{
public:
    explicit HelpSettingsTab (SettingsPageHost& pageHost) : SettingsRowsPage (pageHost) {}

    void build() override;
};
} // namespace tulo
