/*
 * Drives the scan loop with fake transports in place of worker processes, so that launches, closes
 * and answers can be scripted and counted. A test hands the runner some files and pointers to
 * fakes; onLaunch and onScan decide how each worker behaves, and the effect shows in the returned
 * result, the store's lists and the pedal file. Answered files add their descriptions, failed and
 * timed-out ones are blacklisted, and a cancelled scan or a worker that cannot start puts no blame
 * on a file. The last tests cover which programs may scan and which files are chosen.
 */
#include "hosting/PluginScanRunner.h"
#include "hosting/ScanTestSupport.h"

namespace tulo::test
{
namespace
{
    class PluginScanRunnerTest : public ::testing::Test, protected StoreFixture
    {
    protected:
        // Has to be declared before runner: members are initialised in this order, and runner is
        // built from *store.
        std::unique_ptr<PluginListStore> store = makeStore();
        PluginScanRunner runner { *store };

        static std::vector<ScanItem> items (const juce::StringArray& files) { return { ScanItem { "VST3", files } }; }
        // The fakes stay owned by the vector passed in, which must outlive the scan.
        static std::vector<IPluginScanTransport*> pointers (std::vector<std::unique_ptr<FakeTransport>>& fakes)
        {
            std::vector<IPluginScanTransport*> result;
            for (auto& fake : fakes)
                result.push_back (fake.get());
            return result;
        }
        static std::vector<std::unique_ptr<FakeTransport>> makeFakes (int count)
        {
            std::vector<std::unique_ptr<FakeTransport>> fakes;
            for (int i = 0; i < count; ++i)
                fakes.push_back (std::make_unique<FakeTransport>());
            return fakes;
        }
    };
} // namespace

TEST_F (PluginScanRunnerTest, TwoFilesLaunchTwoOfThreeWorkers)
{
    auto fakes = makeFakes (3);
    const auto result = runner.scanFiles (items ({ "/p/A.vst3", "/p/B.vst3" }), pointers (fakes), {});
    // With two files a third worker would have nothing to do. Naming fakes[2] below also pins that
    // transports are taken from the front of the list.
    EXPECT_EQ (fakes[0]->launches + fakes[1]->launches + fakes[2]->launches, 2);
    EXPECT_EQ (fakes[2]->launches, 0);
    EXPECT_EQ (result.failed, 0);
    EXPECT_FALSE (result.workersFailed);
}

TEST_F (PluginScanRunnerTest, AnsweredFilesAddTheirDescriptionsOnce)
{
    auto fakes = makeFakes (2);
    // Each file yields two descriptions that differ only in their id, so three files make 3 x 2 =
    // 6 entries. The handler captures nothing, as two workers may be calling it at the same time.
    for (auto& fake : fakes)
        fake->onScan = [] (const juce::String& file, juce::OwnedArray<juce::PluginDescription>& found)
        {
            found.add (new juce::PluginDescription (describe (file, 1)));
            found.add (new juce::PluginDescription (describe (file, 2)));
            return (int) IPluginScanTransport::answered;
        };
    const juce::StringArray files { "/p/A.vst3", "/p/B.vst3", "/p/C.vst3" };
    auto result = runner.scanFiles (items (files), pointers (fakes), {});
    EXPECT_EQ (result.added, 6);
    EXPECT_EQ (store->knownList.getNumTypes(), 6);

    result = runner.scanFiles (items (files), pointers (fakes), {});
    EXPECT_EQ (result.added, 0) << "a rescan replaces entries without counting them";
    EXPECT_EQ (store->knownList.getNumTypes(), 6);
    EXPECT_FALSE (runner.deadMansPedalFile().exists()) << "every line went with its outcome";
}

TEST_F (PluginScanRunnerTest, ProgressCountsEveryFileAndEndsWithAnEmptyFile)
{
    // A single fake keeps the calls in a fixed order. With more, the files could be handed out
    // side by side and the expected list below would not hold.
    auto fakes = makeFakes (1);
    std::vector<std::pair<int, juce::String>> calls;
    ScanCallbacks callbacks;
    callbacks.progress = [&] (int done, int total, const juce::String& file)
    {
        EXPECT_EQ (total, 2);
        calls.emplace_back (done, file);
    };
    runner.scanFiles (items ({ "/p/A.vst3", "/p/B.vst3" }), pointers (fakes), callbacks);
    // The count is of files already finished, so A is announced with 0 and B with 1. The closing
    // call has all 2 done and no file in flight, hence the empty name.
    const std::vector<std::pair<int, juce::String>> expected { { 0, "/p/A.vst3" }, { 1, "/p/B.vst3" }, { 2, "" } };
    EXPECT_EQ (calls, expected);
}

TEST_F (PluginScanRunnerTest, NoWorkerAtAllFailsTheScanAndBlacklistsNothing)
{
    auto fakes = makeFakes (2);
    for (auto& fake : fakes)
        fake->onLaunch = []
        { return false; };
    const auto result = runner.scanFiles (items ({ "/p/A.vst3", "/p/B.vst3" }), pointers (fakes), {});
    EXPECT_TRUE (result.workersFailed);
    // A worker that never started says nothing about the files, so neither is counted as failed,
    // though neither was scanned.
    EXPECT_EQ (result.failed, 0);
    EXPECT_TRUE (store->getBlacklist().isEmpty());
    EXPECT_TRUE (fakes[0]->scannedFiles().isEmpty());
}

TEST_F (PluginScanRunnerTest, AWorkerThatCannotRestartTakesNoMoreFiles)
{
    auto fakes = makeFakes (1);
    auto& fake = *fakes[0];
    // The fake counts an attempt before it asks onLaunch, so the first start sees 1 and each
    // restart sees 2 or more.
    fake.onLaunch = [&fake]
    { return fake.launches == 1; }; // only the first start works
    fake.onScan = [] (const juce::String&, juce::OwnedArray<juce::PluginDescription>&)
    { return (int) IPluginScanTransport::failed; };

    const auto result = runner.scanFiles (items ({ "/p/Crash.vst3", "/p/B.vst3", "/p/C.vst3" }), pointers (fakes), {});
    EXPECT_TRUE (result.workersFailed);
    EXPECT_EQ (result.failed, 1);
    EXPECT_EQ (store->getBlacklist(), juce::StringArray ("/p/Crash.vst3")) << "files after a failed restart are not blamed";
    // One start works, then Crash.vst3 takes the worker down and every restart is refused until
    // the limit of consecutive failures is reached. The two other files are never sent, which is
    // why failed stays at 1 while workersFailed is set.
    EXPECT_EQ (fake.launches, 1 + PluginScanRunner::maxConsecutiveLaunchFailures);
    EXPECT_FALSE (runner.deadMansPedalFile().exists());
}

TEST_F (PluginScanRunnerTest, FailuresAndTimeOutsAreBlacklistedAndTheWorkerRestarted)
{
    auto fakes = makeFakes (1);
    fakes[0]->onScan = [] (const juce::String& file, juce::OwnedArray<juce::PluginDescription>&)
    {
        if (file.contains ("Crash"))
            return (int) IPluginScanTransport::failed;
        if (file.contains ("Hang"))
            return (int) IPluginScanTransport::timedOut;
        return (int) IPluginScanTransport::answered;
    };
    const auto result = runner.scanFiles (items ({ "/p/Crash.vst3", "/p/Hang.vst3", "/p/Fine.vst3" }), pointers (fakes), {});
    EXPECT_EQ (result.failed, 2);
    EXPECT_FALSE (result.workersFailed);
    // The one worker takes the files in the order given, so the blacklist order is fixed and needs
    // no sorting.
    EXPECT_EQ (store->getBlacklist(), juce::StringArray ({ "/p/Crash.vst3", "/p/Hang.vst3" }));
    EXPECT_EQ (fakes[0]->closes, 1) << "only a hung worker is closed first";
    // One launch to begin with, one after the crash and one after the time-out. The last file is
    // answered, so no further launch follows.
    EXPECT_EQ (fakes[0]->launches, 3);
    EXPECT_EQ (fakes[0]->scannedFiles().size(), 3);
    // Entries are joined by LF with none after the last.
    EXPECT_EQ (fileValue (PluginListStore::Keys::pluginBlacklist), "/p/Crash.vst3\n/p/Hang.vst3");
}

TEST_F (PluginScanRunnerTest, CancellingLeavesTheFileInFlightUnblamed)
{
    auto fakes = makeFakes (1);
    std::atomic<bool> cancelled { false };
    // Setting the flag from inside the scan makes the cancel arrive while A is in flight. The flag
    // is atomic because isCancelled may be asked on another thread.
    fakes[0]->onScan = [&] (const juce::String&, juce::OwnedArray<juce::PluginDescription>&)
    {
        cancelled = true;
        return (int) IPluginScanTransport::cancelled;
    };
    ScanCallbacks callbacks;
    callbacks.isCancelled = [&]
    { return cancelled.load(); };
    const auto result = runner.scanFiles (items ({ "/p/A.vst3", "/p/B.vst3" }), pointers (fakes), callbacks);
    EXPECT_TRUE (result.cancelled);
    EXPECT_EQ (result.failed, 0);
    EXPECT_TRUE (store->getBlacklist().isEmpty());
    EXPECT_EQ (fakes[0]->scannedFiles().size(), 1);
    // The line of the cancelled file has to go as well: if it stayed, the next full scan would
    // take it for a crash and blacklist A.
    EXPECT_FALSE (runner.deadMansPedalFile().exists());
}

TEST_F (PluginScanRunnerTest, OnlyTheStandaloneProgramScans)
{
    auto fakes = makeFakes (1);
    // The undefined type is refused too, so a scan needs the standalone type and not merely
    // something other than a plug-in type.
    for (const auto wrapper : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Undefined })
    {
        EXPECT_TRUE (runner.scanAll (wrapper, false, pointers (fakes), {}).unavailable);
        EXPECT_TRUE (runner.scanWithTransport (wrapper, zamComp().getFullPathName(), fakes[0].get(), {}).unavailable);
    }
    EXPECT_EQ (fakes[0]->launches, 0);
}

TEST_F (PluginScanRunnerTest, CollectsFromDefaultAndExtraFoldersOnceAndNeverBlacklistedFiles)
{
    const auto extra = home.getFolder().getChildFile ("extra");
    ASSERT_TRUE (goodBundle().copyDirectoryTo (extra.getChildFile (goodBundle().getFileName())));
    ASSERT_TRUE (crashBundle().copyDirectoryTo (extra.getChildFile (crashBundle().getFileName())));
    // The extra folder is given twice, and /usr/lib/vst3 is searched by default already, so a file
    // found by two routes must still be collected once. The crash bundle lies in the same extra
    // folder as the good one and is left out only because of its blacklist entry.
    store->setScanConfig ({ extra.getFullPathName(), extra.getFullPathName(), "/usr/lib/vst3" }, {});
    store->addToBlacklist (extra.getChildFile (crashBundle().getFileName()).getFullPathName());

    const auto collected = runner.collectFilesToScan (false);
    ASSERT_EQ (collected.size(), 1u);
    const auto& files = collected[0].files;
    EXPECT_EQ (files.size(), 18) << "17 zam bundles and the good one, each once";
    EXPECT_TRUE (files.contains (extra.getChildFile (goodBundle().getFileName()).getFullPathName()));
    EXPECT_FALSE (files.contains (extra.getChildFile (crashBundle().getFileName()).getFullPathName()));

    // The empty format list above let VST3 through, so empty means no restriction. A list naming
    // only a format that is not scanned here gives no items at all, rather than an item without
    // files.
    store->setScanConfig ({}, { "AudioUnit" });
    EXPECT_TRUE (runner.collectFilesToScan (false).empty());
}

TEST_F (PluginScanRunnerTest, ItemsForFileNeedAFormatThatMayHoldIt)
{
    // The file is really created, so the refusal is down to its format and not to a missing file.
    const auto text = home.getFolder().getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("hello"));
    EXPECT_TRUE (runner.itemsForFile (text.getFullPathName()).empty());
    EXPECT_TRUE (runner.itemsForFile ({}).empty());
    const auto items = runner.itemsForFile (zamComp().getFullPathName());
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0].formatName, "VST3");
}
} // namespace tulo::test
