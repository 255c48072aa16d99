#pragma once

#include "ui/settings/SettingsPage.h"

#include <memory>

namespace tulo
{
/** The Files tab: where the "Tulo" folder (projects and exports) lies, a row that chooses
    another place for it and one that returns it to the Documents folder. */
class FilesSettingsTab final : public SettingsPage
{
public:
    explicit FilesSettingsTab (SettingsPageHost& host);
    ~FilesSettingsTab() override;

    void build() override;
    void layout (juce::Rectangle<int> area) override;
    int contentHeight (int available) const override;

    /** Opens the folder chooser for where the "Tulo" folder goes; returns at once. */
    void launchTuloFolderChooser();
    /** Stores the root for a chosen folder: a chosen "Tulo" folder stands for its parent, and
        the Documents folder (or no folder) for the default, the empty text. */
    void applyTuloFolderLocation (const juce::File& chosen);
    juce::Label* getFilesInfoLabel() noexcept { return filesInfoLabel.get(); }

private:
    void refreshFolderInfo();

    SettingsPageHost& host;
    std::unique_ptr<juce::Label> filesInfoLabel;
};
} // namespace tulo
