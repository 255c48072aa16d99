#include "processor/PluginProcessor.h"

#include "project/document/AutosaveController.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFolders.h"
#include "project/format/History.h"

namespace
{
constexpr double startupPruneAgeSeconds = 604800.0; // 7 days
}

void PluginProcessor::startDocumentServices()
{
    autosaveController = std::make_unique<tulo::project::AutosaveController> (*projectDocument, *settingsStore);
    autosaveController->start();

    if (isStandalone())
    {
        // Once per program start: the recovery offer waits for the window's prompt, so the
        // copy stays and is offered again; old untitled copies and dead writes go.
        static std::atomic<bool> pruned { false };
        if (! pruned.exchange (true))
            tulo::project::AutosaveController::pruneAutosaves (tulo::project::autosaveFolder(), startupPruneAgeSeconds);
    }
}

std::optional<int> PluginProcessor::captureCheckpoint (const juce::String& label)
{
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
