/*
 * Checks when the processor has a sample library, and that an imported file can be found by its
 * content. The wrapper type set before construction decides: standalone gets a store and an import
 * service, a VST3 plug-in gets neither. Importing runs on the service's thread, so the test pumps
 * messages until a summary arrives and then looks up the stored hash through the engine.
 */
#include "processor/ProcessorTestSupport.h"

#include "engine/AudioEngine.h"
#include "library/AudioFileMaker.h"
#include "library/LibraryImportService.h"
#include "library/LibraryStore.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;

// Declare it after the TemporaryHome and before the processor, since the type counts only while a
// processor is being constructed.
struct WrapperScope
{
    explicit WrapperScope (juce::AudioProcessor::WrapperType type) { juce::AudioProcessor::setTypeOfNextNewPlugin (type); }
    ~WrapperScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

// The library lies beside the settings file, so it moves with the temporary home.
juce::File libraryFileUnder (const TemporaryHome& home)
{
    return home.settingsFile().getParentDirectory().getChildFile ("library.db");
}

TEST (ProcessorLibrary, StandaloneOpensItsLibraryUnderHomeAndImportsIntoIt)
{
    TemporaryHome home;
    WrapperScope standalone (juce::AudioProcessor::wrapperType_Standalone);
    // Held by pointer so that the test can destroy it early, while the temporary home still
    // exists.
    auto processor = std::make_unique<PluginProcessor>();

    auto* store = processor->getLibraryStore();
    auto* service = processor->getLibraryImportService();
    ASSERT_NE (store, nullptr);
    ASSERT_NE (service, nullptr);
    EXPECT_TRUE (store->isOpen());
    EXPECT_EQ (store->getFile(), libraryFileUnder (home));
    EXPECT_TRUE (libraryFileUnder (home).existsAsFile());
    EXPECT_TRUE (service->isThreadRunning());
    EXPECT_EQ (service->getThreadName(), "tulo-library-import");

    // The start-up reconcile reports once, and an import reaches the engine's path lookup.
    std::vector<tulo::library::LibraryImportService::Summary> summaries;
    service->setOnFinished ([&] (const auto& summary)
                            { summaries.push_back (summary); });
    const auto folder = home.getFolder().getChildFile ("Samples");
    const auto kick = folder.getChildFile ("kick.wav");
    ASSERT_TRUE (writeTone (kick, 3));
    // Waits out the batch from start-up, so the import below runs by itself.
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! service->isBatchActive(); },
                            5000));
    service->importFolder (folder);
    // Looks at the last summary because the start-up pass may have put its own first.
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! summaries.empty() && summaries.back().imported == 1; },
                            10000));

    const auto records = store->queryRecords ({});
    ASSERT_EQ (records.size(), 1u);
    ASSERT_TRUE (records[0].hash.has_value());
    auto& engine = processor->getAudioEngine();
    // The stored hash is turned into an unsigned key for the lookup; a key one higher belongs to
    // no file and gives an empty result.
    EXPECT_EQ (engine.resolveContentPath (static_cast<uint64_t> (*records[0].hash)), kick.getFullPathName());
    EXPECT_FALSE (engine.resolveContentPath (static_cast<uint64_t> (*records[0].hash) + 1).has_value());

    // The callback refers to the local list of summaries, so it is removed before the processor
    // shuts down.
    service->setOnFinished ({});
    processor.reset();
    // Lets messages still queued after the shutdown run before the test's locals go away.
    pumpFor (20);
}

TEST (ProcessorLibrary, PluginHasNeitherStoreNorService)
{
    TemporaryHome home;
    WrapperScope vst3 (juce::AudioProcessor::wrapperType_VST3);
    PluginProcessor processor;
    EXPECT_EQ (processor.getLibraryStore(), nullptr);
    EXPECT_EQ (processor.getLibraryImportService(), nullptr);
    EXPECT_FALSE (processor.getAudioEngine().resolveContentPath (1).has_value());
    EXPECT_FALSE (libraryFileUnder (home).exists());
}

TEST (ProcessorLibrary, FolderInTheWayOfTheLibraryFileStartsNoThreadAndNoLookup)
{
    TemporaryHome home;
    // A folder with the library's file name keeps the database from being opened.
    ASSERT_TRUE (libraryFileUnder (home).createDirectory().wasOk());
    WrapperScope standalone (juce::AudioProcessor::wrapperType_Standalone);
    PluginProcessor processor;
    ASSERT_NE (processor.getLibraryStore(), nullptr);
    // Both objects still exist after the failure, so a non-null store does not mean a usable one:
    // callers have to ask isOpen.
    EXPECT_FALSE (processor.getLibraryStore()->isOpen());
    ASSERT_NE (processor.getLibraryImportService(), nullptr);
    EXPECT_FALSE (processor.getLibraryImportService()->isThreadRunning());
    EXPECT_FALSE (processor.getAudioEngine().resolveContentPath (1).has_value());
}
} // namespace
