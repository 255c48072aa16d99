#pragma once

#include "ui/settings/SettingsPage.h"

namespace tulo
{
/** A tab that is nothing but the rows of one section of the key table (Metronome, Turntable,
    Library), stacked plainly in table order. */
class DescriptorSettingsTab final : public SettingsRowsPage
{
public:
    DescriptorSettingsTab (SettingsPageHost& pageHost, int section) : SettingsRowsPage (pageHost), category (section) {}

    void build() override;

private:
    const int category;
};
} // namespace tulo
