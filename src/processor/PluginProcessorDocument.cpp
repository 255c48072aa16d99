/*
 * Starts autosave for the project document and hands out the checkpoints that sample loading takes
 * before a load and drops again by id when the load fails.
 */
#include "processor/PluginProcessor.h"

#include "project/document/AutosaveController.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFolders.h"
#include "project/format/History.h"

void PluginProcessor::startDocumentServices()
{
    // Both pointers are dereferenced here, so the document and the settings store must exist
    // before this call.
    autosaveController = std::make_unique<tulo::project::AutosaveController> (*projectDocument, *settingsStore);
    autosaveController->start();
    // The standalone program prunes the autosave folder at its start, after it looked for a
    // copy to recover.
}

std::optional<int> PluginProcessor::captureCheckpoint (const juce::String& label)
{
    // During a save or load the caller gets no id and has to go on without a checkpoint.
    if (projectDocument == nullptr || projectDocument->isSaving() || projectDocument->isLoading())
        return std::nullopt;
    if (const auto id = projectDocument->takeCheckpoint (label))
        return static_cast<int> (*id);
    return std::nullopt;
}

bool PluginProcessor::dropCheckpoint (int id)
{
    return projectDocument != nullptr && projectDocument->dropNewestCheckpoint (static_cast<juce::int32> (id));
}
