/*
 * Opens the sample library, lets the engine find sample files by content hash through it and runs
 * the import service on top. Both the engine's resolver and the service are handed the store, so
 * it is made first and destroyed last.
 */
#include "processor/PluginProcessor.h"

#include "engine/AudioEngine.h"
#include "library/LibraryImportService.h"
#include "library/LibraryStore.h"

void PluginProcessor::startSampleLibrary()
{
    libraryStore = tulo::library::openDefaultLibraryStore();
    if (libraryStore->isOpen())
    {
        // Resolved on the store's own lookup connection: the message thread's reader is not
        // this caller's to use.
        auto* store = libraryStore.get();
        audioEngine->setContentPathResolver ([store] (std::uint64_t contentHash)
                                             { return store->resolveContentPath (contentHash); });
    }

    libraryImportService = std::make_unique<tulo::library::LibraryImportService> (*libraryStore);
    libraryImportService->start();
    libraryImportService->requestReconcile();
    libraryImportService->requestWaveformBackfill();
}

void PluginProcessor::stopSampleLibrary()
{
    // The resolver holds a raw pointer to the store, so it is cleared before the store is
    // destroyed.
    audioEngine->setContentPathResolver ({});
    libraryImportService.reset();
    libraryStore.reset();
}
