#include "ui/machine/MachineView.h"

#include "diskimage/import/DiskImport.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/ExportPlan.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"

namespace
{
constexpr auto backgroundColour = 0xff1a1a1a;
constexpr const char* recentProjectsKey = "recentProjects";
} // namespace

MachineView::MachineView (PluginProcessor& owner) : processor (owner)
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    addAndMakeVisible (header);
    addChildComponent (toast);

    confirmPrompt = [this] (const juce::String& title, const juce::String& message, std::function<void (bool)> answer)
    {
        auto options = juce::MessageBoxOptions()
                           .withIconType (juce::MessageBoxIconType::QuestionIcon)
                           .withTitle (title)
                           .withMessage (message)
                           .withButton ("Discard")
                           .withButton ("Cancel")
                           .withAssociatedComponent (this);
        juce::AlertWindow::showAsync (options, [answer = std::move (answer)] (int result)
                                      { answer (result == 1); });
    };
    attachServices();
}

void MachineView::setHeaderMenuHandler (std::function<void (juce::Component&)> handler)
{
    header.onMenu = std::move (handler);
}

const juce::UndoManager& MachineView::getUndoManager() const noexcept
{
    return processor.getEditHistory().getUndoManager();
}

void MachineView::addFaceCoveringView (juce::Component& view)
{
    coveringViews.emplace_back (&view);
}

void MachineView::removeFaceCoveringView (juce::Component& view)
{
    std::erase_if (coveringViews, [&view] (const auto& entry)
                   { return entry == nullptr || entry.getComponent() == &view; });
}

bool MachineView::isEditorViewOrMixerOpen() const
{
    return std::any_of (coveringViews.begin(), coveringViews.end(), [] (const auto& view)
                        { return view != nullptr && view->isVisible(); });
}

juce::Component* MachineView::findShowingAnchor()
{
    for (auto* candidate : { static_cast<juce::Component*> (&header), static_cast<juce::Component*> (&header.getMenuButton()), static_cast<juce::Component*> (&header.getStoreButton()) })
        if (candidate->isShowing())
            return candidate;
    return nullptr;
}

bool MachineView::openView (int viewId, int origin, juce::Component* anchor)
{
    juce::ignoreUnused (viewId, origin, anchor);
    return false;
}

void MachineView::performUndo()
{
    processor.getEditHistory().undo();
}

void MachineView::performRedo()
{
    processor.getEditHistory().redo();
}

//==============================================================================
tulo::project::ProjectDocument* MachineView::document() const
{
    return processor.getProjectDocument();
}

void MachineView::report (const tulo::project::LoadResult& result, const juce::String& successText)
{
    if (! result.ok)
        toast.show (result.message);
    else if (successText.isNotEmpty())
        toast.show (successText);
}

void MachineView::chooseFile (const juce::String& title, const juce::File& initial, const juce::String& patterns, bool saving, std::function<void (const juce::File&)> then)
{
    chooser = std::make_unique<juce::FileChooser> (title, initial, patterns);
    const auto chooserFlags = saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                                     : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    juce::Component::SafePointer<MachineView> safe (this);
    chooser->launchAsync (chooserFlags, [safe, then = std::move (then)] (const juce::FileChooser& done)
                          {
                              const auto chosen = done.getResult();
                              if (safe != nullptr && chosen != juce::File())
                                  then (chosen); });
}

void MachineView::handleSaveShortcut (bool saveAs)
{
    if (hostSaveOverride)
    {
        hostSaveOverride (saveAs);
        return;
    }
    auto* doc = document();
    if (doc == nullptr)
        return;
    if (! saveAs && doc->getCurrentFile() != juce::File())
        report (doc->saveToCurrentFile(), {});
    else
        requestSaveProjectToDisk();
}

void MachineView::handleNewShortcut()
{
    if (hostNewProjectOverride)
        hostNewProjectOverride();
    else if (! freshProjectPromptRunning)
        beginFreshProjectWithPrompt (0);
}

void MachineView::beginFreshProjectWithPrompt (int variant)
{
    auto* doc = document();
    if (doc == nullptr || freshProjectPromptRunning)
        return;
    if (doc->isExporting())
    {
        toast.show ("An export is in progress");
        return;
    }
    if (doc->isLoading())
    {
        toast.show ("A load is in progress");
        return;
    }
    if (! doc->isModified())
    {
        startFreshProject (variant);
        return;
    }

    freshProjectPromptRunning = true;
    juce::Component::SafePointer<MachineView> safe (this);
    confirmPrompt ("New Project", "Discard the unsaved changes of this project?", [safe, variant] (bool discard)
                   {
                       if (safe == nullptr)
                           return;
                       safe->freshProjectPromptRunning = false;
                       if (discard)
                           safe->startFreshProject (variant); });
}

void MachineView::startFreshProject (int variant)
{
    if (variant == 1 || variant == 2)
        applySp1200Mode (variant);
    else if (auto* doc = document())
        report (doc->newProject (true), {});
}

void MachineView::applySp1200Mode (int variant)
{
    auto* doc = document();
    if (doc == nullptr)
        return;
    const auto result = doc->newProject (false);
    report (result, {});
    if (! result.ok)
        return;
    // The SP-1200's outputs: even pads on channel 7, odd pads on channel 8.
    for (int pad = 0; pad < tulo::numPads; ++pad)
        if (auto* parameters = processor.getPadManager().getPadParametersByIndex (pad))
            parameters->setChannelAssignment (pad % 2 == 0 ? 7 : 8);
    processor.getSettingsStore().set (tulo::ids::sp1200Mode, variant);
}

void MachineView::guardExplicitSave (std::optional<juce::File> target, std::function<void()> proceed, std::function<void()> cancel, std::function<void()> saveCopy)
{
    juce::ignoreUnused (target, cancel, saveCopy);
    if (proceed)
        proceed();
}

void MachineView::requestSaveProjectToDisk()
{
    auto* doc = document();
    if (doc == nullptr)
        return;
    const auto folder = tulo::project::documentsFolder();
    chooseFile ("Save Project", folder.getChildFile ("Untitled.tulo"), tulo::project::projectFilePattern(), true, [this] (const juce::File& chosen)
                {
                    if (auto* d = document())
                    {
                        const auto file = chosen.withFileExtension ("tulo");
                        report (d->saveAsNamed (file, file.getFileNameWithoutExtension()), {});
                    } });
}

void MachineView::requestOpenProjectFromDisk (const juce::String& title, const juce::String& patterns)
{
    chooseFile (title, tulo::project::documentsFolder(), patterns, false, [this] (const juce::File& chosen)
                { openIncomingFile (chosen); });
}

void MachineView::openProjectFile (const juce::File& file)
{
    if (auto* doc = document())
        report (doc->load (file), {});
}

void MachineView::openIncomingFile (const juce::File& file)
{
    auto* doc = document();
    if (doc == nullptr)
        return;
    if (doc->isLoading())
    {
        toast.show ("A load is in progress");
        return;
    }
    if (file.isDirectory())
    {
        importLegacyProject (file);
        return;
    }
    if (tulo::sp1200::isSp12ImageFile (file) || tulo::sp1200::isHfeImageFile (file))
    {
        runImport (file);
        return;
    }
    if (file.hasFileExtension ("sp12"))
        toast.show ("Not an SP-1200 image (wrong size)");
    else if (file.hasFileExtension ("hfe"))
        toast.show (file.getSize() == 2540544 ? "Not an SP-1200 image (bad HFE header)" : "Not an SP-1200 image (wrong size)");
    else
        report (doc->load (file), {});
}

void MachineView::importLegacyProject (const juce::File& file)
{
    auto* doc = document();
    if (doc == nullptr)
        return;
    if (doc->isLoading())
        toast.show ("A load is in progress");
    else
        report (doc->importLegacyFile (file), {});
}

void MachineView::runImport (const juce::File& file)
{
    auto* doc = document();
    if (doc == nullptr)
        return;
    if (doc->isLoading())
        toast.show ("A load is in progress");
    else
        report (doc->importDiskImage (file), "Imported " + file.getFileName());
}

void MachineView::setOnLoadReportDismissedOnce (std::function<void()> action)
{
    // No load report is ever left showing here.
    if (action)
        action();
}

juce::Array<juce::File> MachineView::recentProjects()
{
    const juce::ScopedLock fileLock (tulo::SettingsStore::fileLock());
    juce::PropertiesFile file (tulo::SettingsStore::makeOptions());
    juce::Array<juce::File> files;
    for (const auto& path : tulo::project::parseRecentList (file.getValue (recentProjectsKey)))
        files.add (juce::File (path));
    return files;
}

//==============================================================================
void MachineView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void MachineView::resized()
{
    auto area = getLocalBounds();
    header.setBounds (area.removeFromTop (MachineHeader::height));

    // The machine keeps its proportions, centred in what the header leaves.
    const auto scale = std::min (static_cast<float> (area.getWidth()) / machineWidth, static_cast<float> (area.getHeight()) / machineHeight);
    machineArea = juce::Rectangle<float> (machineWidth * scale, machineHeight * scale).withCentre (area.toFloat().getCentre());
    toast.setBounds (machineArea.getSmallestIntegerContainer().removeFromBottom (32));
}
