/*
 * Connects StoragePanel to its page host, whose dialog asks the panel's delete question.
 */
#include "ui/settings/StorageSettingsTab.h"

#include "ui/settings/StoragePanel.h"

namespace tulo
{
StorageSettingsTab::StorageSettingsTab (SettingsPageHost& owner) : SettingsPanelPage (owner) {}

// Defaulted here, where StoragePanel is a complete type.
StorageSettingsTab::~StorageSettingsTab() = default;

void StorageSettingsTab::build()
{
    // Destroys the old panel before the new one is constructed; the assignment alone would let
    // both exist for a moment.
    panel.reset();
    panel = std::make_unique<StoragePanel> (host.processor(), [weak = juce::WeakReference<SettingsPageHost> (&host)] (const juce::String& message, std::function<void()> onConfirm)
                                            {
                                                if (weak != nullptr)
                                                    weak->askToConfirm ("Delete Samples", message, "Delete", std::move (onConfirm)); });
    showPanel();
}
} // namespace tulo
