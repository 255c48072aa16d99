#pragma once

#include "ui/settings/SettingsPage.h"

namespace tulo
{
/** The Engine tab: the engine, export, input stage, output stage and routing sections, each
    a heading over rows of keys; the two stages' details fold under an "Advanced..." button. */
class EngineSettingsTab final : public SettingsRowsPage
{
public:
    explicit EngineSettingsTab (SettingsPageHost& pageHost) : SettingsRowsPage (pageHost) {}

    /** Builds the sections in their order. */
    void build() override;
};
} // namespace tulo
