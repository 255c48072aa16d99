/*
 * Shows where the program's folder lies and lets the user move it or return it to the default.
 * Both action rows, and applyTuloFolderLocation, end in storeTuloFolderLocation, which turns the
 * chosen folder into the text to store and then refreshes the page. The refreshers registered in
 * build bring the info label and the default button up to date. The label is not one of the rows,
 * so layout and contentHeight reckon with it separately.
 */
#include "ui/settings/FilesSettingsTab.h"

#include "processor/SettingsStore.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"
#include "ui/settings/SettingsLook.h"
#include "ui/settings/SettingsPrompts.h"
#include "ui/settings/SettingsRowBuilder.h"
#include "ui/settings/SettingsRowModel.h"

namespace tulo
{
namespace
{
    constexpr int infoHeight = 40;

    void storeTuloFolderLocation (SettingsPageHost& host, const juce::File& chosen)
    {
        // Names are compared as the file system does: on a case-sensitive one "tulo" is another
        // folder than "Tulo", and "documents" another than the Documents folder.
        const auto sameName = [] (const juce::String& a, const juce::String& b)
        { return juce::File::areFileNamesCaseSensitive() ? a == b : a.equalsIgnoreCase (b); };

        auto folder = chosen;
        // Just one level is taken off: "/audio/Tulo" becomes "/audio", and "/audio/Tulo/Tulo"
        // becomes "/audio/Tulo". The empty file is tested first because it stands for the default.
        if (folder != juce::File() && sameName (folder.getFileName(), "Tulo"))
            folder = folder.getParentDirectory();
        // The Documents folder is stored as empty text rather than as its path. Choosing "Tulo"
        // inside Documents ends here too, since its parent was taken above.
        const auto value = folder == juce::File() || sameName (folder.getFullPathName(), project::documentsFolder().getFullPathName())
                               ? juce::String()
                               : folder.getFullPathName();
        // Stored before the refresh, so that what the refresh reads is already the new value.
        host.settings().set (ids::tuloFolderLocation, value);
        host.refreshRowValues();
    }
} // namespace

FilesSettingsTab::FilesSettingsTab (SettingsPageHost& owner) : host (owner) {}

FilesSettingsTab::~FilesSettingsTab() = default;

void FilesSettingsTab::build()
{
    filesInfoLabel = std::make_unique<juce::Label>();
    filesInfoLabel->setComponentID ("setting.tuloFolderLocation");
    filesInfoLabel->setColour (juce::Label::textColourId, juce::Colour (settingsColours::dimmed));
    filesInfoLabel->setFont (settingsRegularFont (13.0f));
    filesInfoLabel->setJustificationType (juce::Justification::centredLeft);
    // A minimum scale of 1 keeps the text from being squeezed to fit; the tooltip set in
    // refreshFolderInfo carries the whole path when the label can't show it.
    filesInfoLabel->setMinimumHorizontalScale (1.0f);
    host.content().addAndMakeVisible (*filesInfoLabel);
    refreshFolderInfo();
    host.rows().addRefresher ([this]
                              { refreshFolderInfo(); });

    const juce::WeakReference<SettingsPageHost> weak (&host);
    SettingsRowBuilder rows (host);
    rows.addActionRow ("Tulo Folder Location", "Change...", "settings.files.change", [this]
                       { launchTuloFolderChooser(); });
    auto& useDocuments = rows.addActionRow ("Default Location", "Use Documents", "settings.files.default", [weak]
                                            {
                                                // The empty file passed here selects the default
                                                // location.
                                                if (weak != nullptr)
                                                    storeTuloFolderLocation (*weak, {}); });
    // The button is of use only while another root is set, so it is greyed out when there is no
    // override.
    const auto enable = [&useDocuments]
    { useDocuments.setEnabled (project::folderRootOverride().isNotEmpty()); };
    // Run once by hand for the starting state; the refresher covers later changes.
    enable();
    host.rows().addRefresher (enable);
}

void FilesSettingsTab::layout (juce::Rectangle<int> area)
{
    // removeFromTop also shrinks the area, so the rows get what is left: of a height of 300 the
    // label takes 40 and the rows 260, and of 30 the label takes all.
    if (filesInfoLabel != nullptr)
        filesInfoLabel->setBounds (area.removeFromTop (juce::jmin (infoHeight, area.getHeight())));
    host.rows().layoutRows (area);
}

// The available height plays no part: rows 200 high give 240.
int FilesSettingsTab::contentHeight (int) const { return host.rows().contentHeight() + infoHeight; }

void FilesSettingsTab::refreshFolderInfo()
{
    // The label doesn't exist until build has run.
    if (filesInfoLabel == nullptr)
        return;
    const auto path = project::tuloFolder().getFullPathName();
    filesInfoLabel->setText ("Projects and exports are saved in " + path, juce::dontSendNotification);
    filesInfoLabel->setTooltip (path);
}

void FilesSettingsTab::launchTuloFolderChooser()
{
    // The answer may come after the tab is gone; the folder is stored all the same.
    host.prompts().chooseFolder ({ "Choose where the Tulo folder goes", project::folderRoot(), {} }, [weak = juce::WeakReference<SettingsPageHost> (&host)] (const juce::File& chosen)
                                 {
                                     // An empty file is dropped here, because
                                     // storeTuloFolderLocation would take it as a request for the
                                     // default.
                                     if (weak != nullptr && chosen != juce::File())
                                         storeTuloFolderLocation (*weak, chosen); });
}

void FilesSettingsTab::applyTuloFolderLocation (const juce::File& chosen) { storeTuloFolderLocation (host, chosen); }
} // namespace tulo
