/*
 * Builds the macro slots panel on first use, shows it again on later builds, and refreshes its
 * view model at each tick.
 */
#include "ui/settings/MacrosSettingsTab.h"

#include "ui/settings/HostSlotsPanel.h"

namespace tulo
{
MacrosSettingsTab::MacrosSettingsTab (SettingsPageHost& owner) : SettingsPanelPage (owner) {}

// Defined here, where HostSlotsPanel is a complete type.
MacrosSettingsTab::~MacrosSettingsTab() = default;

void MacrosSettingsTab::build()
{
    if (panel == nullptr)
    {
        // The panel's callbacks could fire when the page host is already gone, so they hold it
        // weakly and then do nothing.
        const juce::WeakReference<SettingsPageHost> weak (&host);
        panel = std::make_unique<HostSlotsPanel> (host.processor(), [weak] (const juce::String& message, std::function<void()> onConfirm)
                                                  {
                                                      if (weak != nullptr)
                                                          weak->askToConfirm ("Reset Macros", message, "Reset", std::move (onConfirm)); });
        // Out of the way while the user touches the control to learn.
        panel->onLearnStarted = [weak]
        {
            if (weak != nullptr)
                weak->close();
        };
    }
    showPanel();
}

void MacrosSettingsTab::tick()
{
    if (panel != nullptr)
        panel->viewModel.refresh();
}
} // namespace tulo
