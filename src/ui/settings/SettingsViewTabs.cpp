/*
 * Fills the help, files, plugins, macros and storage tabs of the settings view. Simple rows go
 * through addActionRow, which makes a caption and a button, while the larger tabs host a panel of
 * their own. Button, chooser and panel callbacks hold a WeakReference to the view and do nothing
 * once it is gone. A change of folder runs from the chooser or the "Use Documents" button into
 * applyTuloFolderLocation, which stores the setting and then refreshes the row values. Resets and
 * deletes asked for by a panel come back here as a confirmation request.
 */
#include "ui/settings/SettingsView.h"

#include "processor/SettingsStore.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"
#include "ui/settings/PluginsSettingsPanel.h"

namespace tulo
{
// The tabs below have no content yet; each builder is where its tab's components are made,
// and a tab without them shows an empty page.

void SettingsView::buildHelpTab()
{
    addCallbackRow ("User manual", "Open manual...", &SettingsView::onOpenManual, "settings.help.manual");
    // Whether the row exists is decided at build time, so a callback assigned later needs the tab
    // built again.
    if (onShowNews)
        addCallbackRow ("News", "Show news...", &SettingsView::onShowNews, "settings.help.news");
}

void SettingsView::buildFilesTab()
{
    filesInfoLabel = std::make_unique<juce::Label>();
    filesInfoLabel->setComponentID ("setting.tuloFolderLocation");
    filesInfoLabel->setColour (juce::Label::textColourId, juce::Colour (0xff888888));
    filesInfoLabel->setFont (settingsRegularFont (13.0f));
    filesInfoLabel->setJustificationType (juce::Justification::centredLeft);
    // The text is not squeezed to fit, so a long path is cut off; the tooltip set in
    // refreshFolderInfo carries it whole.
    filesInfoLabel->setMinimumHorizontalScale (1.0f);
    content.addAndMakeVisible (*filesInfoLabel);
    refreshFolderInfo();
    rowRefreshers.push_back ([this]
                             { refreshFolderInfo(); });

    juce::WeakReference<SettingsView> weak (this);
    addActionRow ("Tulo Folder Location", "Change...", "settings.files.change", [weak]
                  {
                      if (weak != nullptr)
                          weak->launchTuloFolderChooser(); });
    // The empty file passed here stands for the default location.
    auto* useDocuments = addActionRow ("Default Location", "Use Documents", "settings.files.default", [weak]
                                       {
                                           if (weak != nullptr)
                                               weak->applyTuloFolderLocation ({}); });
    // The button is captured as a bare pointer, so this refresher must go when the row's controls
    // are cleared. The button is enabled only while a folder override is set.
    const auto enable = [useDocuments]
    { useDocuments->setEnabled (project::folderRootOverride().isNotEmpty()); };
    enable();
    rowRefreshers.push_back (enable);
}

void SettingsView::buildPanelTab (Tab tab)
{
    // For a tab other than these two nothing is built.
    if (tab == Tab::plugins)
        buildPluginsTab();
    else if (tab == Tab::storage)
        buildStorageTab();
}

void SettingsView::buildPluginsTab()
{
    // Made once and reused by later builds, unlike the storage panel, which is replaced each time.
    if (pluginsPanel == nullptr)
        pluginsPanel = std::make_unique<PluginsSettingsPanel> (processor);
    addToContent (*pluginsPanel);
}

void SettingsView::refreshFolderInfo()
{
    // Until the files tab has been built there is no label to fill.
    if (filesInfoLabel == nullptr)
        return;
    const auto path = project::tuloFolder().getFullPathName();
    filesInfoLabel->setText ("Projects and exports are saved in " + path, juce::dontSendNotification);
    filesInfoLabel->setTooltip (path);
}

void SettingsView::launchTuloFolderChooser()
{
    juce::WeakReference<SettingsView> weak (this);
    prompts->chooseFolder ({ "Choose where the Tulo folder goes", project::folderRoot(), {} }, [weak] (const juce::File& chosen)
                           {
                               // An empty result is dropped here, because applyTuloFolderLocation
                               // would take it as a request for the default location and reset the
                               // setting.
                               if (weak != nullptr && chosen != juce::File())
                                   weak->applyTuloFolderLocation (chosen); });
}

// The setting holds the folder that contains the Tulo folder, or an empty string for the default.
// Picking /Music/Tulo stores /Music, and so does picking /Music itself; picking the Documents
// folder, or a Tulo folder directly inside it, stores the empty string.
void SettingsView::applyTuloFolderLocation (const juce::File& chosen)
{
    // Names are compared as the file system does: on a case-sensitive one "tulo" is another
    // folder than "Tulo", and "documents" another than the Documents folder.
    const auto sameName = [] (const juce::String& a, const juce::String& b)
    { return juce::File::areFileNamesCaseSensitive() ? a == b : a.equalsIgnoreCase (b); };

    auto folder = chosen;
    if (folder != juce::File() && sameName (folder.getFileName(), "Tulo"))
        folder = folder.getParentDirectory();
    const auto value = folder == juce::File() || sameName (folder.getFullPathName(), project::documentsFolder().getFullPathName())
                           ? juce::String()
                           : folder.getFullPathName();
    // Stored first, since the files tab's refreshers ask the project functions for the current
    // folder.
    settings().set (ids::tuloFolderLocation, value);
    refreshRowValues();
}

// Caption and button share helpId as their component ID. The returned button stays in rowControls:
// callers may adjust it but must not delete it.
juce::TextButton* SettingsView::addActionRow (const juce::String& caption, const juce::String& buttonText, const juce::String& helpId, std::function<void()> onClick)
{
    auto* label = rowLabels.add (new juce::Label ({}, caption));
    label->setColour (juce::Label::textColourId, juce::Colour (0xffcccccc));
    label->setFont (settingsRegularFont (15.0f));
    label->setComponentID (helpId);
    content.addAndMakeVisible (*label);

    auto* button = new juce::TextButton (buttonText);
    rowControls.add (button);
    button->setComponentID (helpId);
    button->onClick = std::move (onClick);
    content.addAndMakeVisible (*button);
    return button;
}

// The member pointer is followed at the click, not here, so a callback replaced after the build is
// the one that runs, and an empty one does nothing.
void SettingsView::addCallbackRow (const juce::String& caption, const juce::String& buttonText, std::function<void()> SettingsView::*callback, const juce::String& helpId)
{
    juce::WeakReference<SettingsView> weak (this);
    addActionRow (caption, buttonText, helpId, [weak, callback]
                  {
                      if (weak == nullptr)
                          return;
                      // A copy: the callback may close or rebuild the view.
                      auto call = (weak.get()->*callback);
                      if (call)
                          call(); });
}

void SettingsView::buildMacrosTab()
{
    // The panel survives rebuilds of the tab, so its callbacks are set just once, at creation.
    if (macrosPanel == nullptr)
    {
        juce::WeakReference<SettingsView> weak (this);
        macrosPanel = std::make_unique<HostSlotsPanel> (processor, [weak] (const juce::String& message, std::function<void()> onConfirm)
                                                        {
                                                            if (weak != nullptr)
                                                                weak->requestMacrosConfirm (message, std::move (onConfirm)); });
        // Out of the way while the user touches the control to learn.
        macrosPanel->onLearnStarted = [weak]
        {
            if (weak == nullptr)
                return;
            weak->stopTimer();
            weak->setVisible (false);
        };
    }
    content.addAndMakeVisible (*macrosPanel);
}

void SettingsView::requestMacrosConfirm (const juce::String& message, std::function<void()> onConfirm)
{
    askToConfirm ("Reset Macros", message, "Reset", std::move (onConfirm));
}

void SettingsView::buildStorageTab()
{
    juce::WeakReference<SettingsView> weak (this);
    // A new panel at each build lists the store afresh, as its constructor refreshes. The
    // assignment destroys the previous panel, and a confirmation still open for that one then has
    // no effect.
    storagePanel = std::make_unique<StoragePanel> (processor, [weak] (const juce::String& message, std::function<void()> onConfirm)
                                                   {
                                                       if (weak != nullptr)
                                                           weak->requestStorageConfirm (message, std::move (onConfirm)); });
    content.addAndMakeVisible (*storagePanel);
}

void SettingsView::requestStorageConfirm (const juce::String& message, std::function<void()> onConfirm)
{
    askToConfirm ("Delete Samples", message, "Delete", std::move (onConfirm));
}
} // namespace tulo
