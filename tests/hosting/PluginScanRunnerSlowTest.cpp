/*
 * Runs scans with real worker processes and real bundles, and checks what ends up in the known
 * list, the blacklist and the pedal, a text file of paths being scanned. A path stands on the
 * pedal while its file is in flight and leaves it with a clean outcome, so a line that outlives a
 * killed program names the file to blame, and the next full scan blacklists it. One test provokes
 * this by killing a child copy of the test program in the middle of a scan. The last test edits a
 * pedal file directly, without any scan.
 */
#include "hosting/PluginScanRunner.h"
#include "hosting/ScanController.h"
#include "hosting/ScanTestSupport.h"
#include "hosting/ScanWorkerReaper.h"
#include "hosting/SubprocessScanTransport.h"
#include "support/ChildProcess.h"

namespace tulo::test
{
namespace
{
    constexpr auto standalone = juce::AudioProcessor::wrapperType_Standalone;

    /** Temporary HOME with our three test bundles in a search folder of the store. */
    struct BundleFolderFixture : StoreFixture
    {
        BundleFolderFixture()
        {
            // The copies keep their file names, which is what lets inFolder() turn a bundle into
            // the path of its copy.
            for (const auto& bundle : { goodBundle(), crashBundle(), hangBundle() })
                bundle.copyDirectoryTo (folder.getChildFile (bundle.getFileName()));
        }

        juce::String inFolder (const juce::File& bundle) const { return folder.getChildFile (bundle.getFileName()).getFullPathName(); }

        // Initialised after the base class, whose home it is built from, and before the
        // constructor's body, which copies into it.
        juce::File folder = home.getFolder().getChildFile ("plugins");
    };

    std::vector<std::unique_ptr<SubprocessScanTransport>> realTransports (int count)
    {
        std::vector<std::unique_ptr<SubprocessScanTransport>> transports;
        for (int i = 0; i < count; ++i)
            transports.push_back (std::make_unique<SubprocessScanTransport> (nullptr, SubprocessScanTransport::ownExecutable()));
        return transports;
    }

    // The pointers own nothing, so the vector of transports has to outlive the scan that uses
    // them.
    std::vector<IPluginScanTransport*> pointersTo (const std::vector<std::unique_ptr<SubprocessScanTransport>>& transports)
    {
        std::vector<IPluginScanTransport*> pointers;
        for (auto& transport : transports)
            pointers.push_back (transport.get());
        return pointers;
    }

    // A child that scans one file through a real worker and stays until it is killed.
    int scanOneAndWait (const juce::StringArray& args)
    {
        auto store = std::make_unique<PluginListStore> (SettingsStore::makeOptions(), SettingsStore::fileLock());
        PluginScanRunner runner (*store);
        SubprocessScanTransport transport (nullptr, SubprocessScanTransport::ownExecutable());
        // The scan gets a thread of its own so that this one can go on pumping messages. The
        // condition below is never true: the child normally ends by being killed, and the two
        // minutes only bound the wait if that does not happen.
        std::thread scan ([&]
                          { runner.scanFiles ({ ScanItem { "VST3", { childArgument (args, "file") } } }, { &transport }, {}); });
        pumpUntil ([]
                   { return false; },
                   120000);
        scan.join();
        return 0;
    }
    // The name must match the one the test passes to spawnChildMode(), as it is what selects this
    // function in the child.
    const ChildMode scanOneMode ("scan-one-and-wait", scanOneAndWait);
} // namespace

TEST (PluginScanRunnerSlow, AFullScanListsWhatLoadsAndBlacklistsWhatCrashesOrHangs)
{
    BundleFolderFixture fixture;
    auto store = fixture.makeStore();
    store->setScanConfig ({ fixture.folder.getFullPathName() }, {});
    PluginScanRunner runner (*store);
    const auto transports = realTransports (4);

    const auto result = offMessageThread ([&]
                                          { return runner.scanAll (standalone, true, pointersTo (transports), {}); },
                                          120000);

    // The crashing and the hanging bundle are the two failures. The fixture's folder holds only
    // one bundle that loads, so the other 17 additions come from plug-ins installed on the
    // machine, and the count changes with them.
    EXPECT_EQ (result.failed, 2);
    EXPECT_EQ (result.added, 18);
    EXPECT_FALSE (result.workersFailed);
    EXPECT_FALSE (result.cancelled);

    juce::StringArray names;
    for (const auto& type : store->knownList.getTypes())
        names.add (type.name);
    EXPECT_EQ (names.size(), 18);
    for (const auto* name : { "ZamComp", "ZamEQ2", "ZamDelay", "ZamVerb", "Tulo Scan Good" })
        EXPECT_TRUE (names.contains (name)) << name;
    const juce::StringArray expectedBlacklist { fixture.inFolder (crashBundle()), fixture.inFolder (hangBundle()) };
    auto blacklist = store->getBlacklist();
    // Several workers run side by side, so either file may be blacklisted first. Only the store's
    // list is sorted here, so expectedBlacklist has to be written in sorted order already.
    blacklist.sort (false);
    EXPECT_EQ (blacklist, expectedBlacklist);
    EXPECT_FALSE (runner.deadMansPedalFile().exists());

    // The settings file reads back the same lists.
    const auto reread = fixture.makeStore();
    EXPECT_EQ (reread->knownList.getNumTypes(), 18);
    auto rereadBlacklist = reread->getBlacklist();
    rereadBlacklist.sort (false);
    EXPECT_EQ (rereadBlacklist, expectedBlacklist);
    EXPECT_EQ (reread->getSearchPaths(), juce::StringArray (fixture.folder.getFullPathName()));
    EXPECT_TRUE (fixture.fileValue (PluginListStore::Keys::scanConfig).contains ("scanConfig"));

    // Nothing changed, nothing is examined; blacklisted files are never collected.
    FakeTransport fake;
    const auto again = runner.scanAll (standalone, true, { &fake }, {});
    EXPECT_EQ (again.added + again.failed, 0);
    EXPECT_EQ (fake.launches, 0);
    // The scan above could have stayed idle just because no file had changed. Collecting with the
    // other flag value checks the blacklist by itself.
    for (const auto& item : runner.collectFilesToScan (false))
        for (const auto& file : expectedBlacklist)
            EXPECT_FALSE (item.files.contains (file));

    ScanController controller (*store, standalone);
    EXPECT_FALSE (controller.rescanFile (fixture.home.getFolder().getChildFile ("notes.txt").getFullPathName()));
}

TEST (PluginScanRunnerSlow, AProgramKilledMidScanLeavesThePathOnThePedal)
{
    BundleFolderFixture fixture;
    const auto hang = fixture.inFolder (hangBundle());
    const auto pedal = PluginScanRunner::defaultDeadMansPedalFile();

    const auto child = spawnChildMode ("scan-one-and-wait", { "--file=" + hang });
    ASSERT_GT (child, 0);
    std::vector<pid_t> workers;
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                workers = findWorkerChildren (child);
                                return pedal.loadFileAsString() == hang + "\r\n" && ! workers.empty(); },
                            20000));
    pumpFor (500); // the request is on its way
    ::kill (child, SIGKILL);
    reapChild (child, true);

    // SIGKILL cannot be caught, so the child had no chance to tidy up. The line must have been
    // written before the scan's outcome was known.
    EXPECT_EQ (pedal.loadFileAsString(), hang + "\r\n");
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! processRuns (workers.front()); },
                            ScanWorkerReaper::graceMs))
        << "an orphaned worker ends within its connection time-out";

    // The next full scan blacklists it before collecting; the pedal keeps the line.
    auto store = fixture.makeStore();
    store->setScanConfig ({ fixture.folder.getFullPathName() }, {});
    PluginScanRunner runner (*store);
    FakeTransport fake;
    // A fake left at its defaults reports no failure, so the blacklist entry can only come from
    // the pedal line.
    runner.scanAll (standalone, true, { &fake }, {});
    EXPECT_TRUE (store->isBlacklisted (hang));
    EXPECT_FALSE (fake.scannedFiles().contains (hang));
    EXPECT_TRUE (pedal.existsAsFile());

    // A clean rescan of the file takes the line away, and the emptied pedal with it.
    store->removeFromBlacklist (hang);
    const auto rescan = runner.scanWithTransport (standalone, hang, &fake, {});
    EXPECT_EQ (rescan.failed, 0);
    EXPECT_FALSE (pedal.exists());
}

TEST (PluginScanRunner, ThePedalLosesOnlyTheScannedFileAndGoesWhenEmpty)
{
    TemporaryHome home;
    const auto pedal = home.getFolder().getChildFile ("pedal.txt");
    PluginScanRunner::appendToDeadMansPedal (pedal, "/p/A.vst3");
    PluginScanRunner::appendToDeadMansPedal (pedal, "/p/B.vst3");
    PluginScanRunner::appendToDeadMansPedal (pedal, "/p/A.vst3");
    EXPECT_EQ (pedal.loadFileAsString(), "/p/A.vst3\r\n/p/B.vst3\r\n/p/A.vst3\r\n");

    // Removal takes every line equal to the path, not just the first: A, B, A without A leaves B
    // alone. Taking B out as well leaves no lines, and then the file is deleted instead of staying
    // behind empty.
    PluginScanRunner::removeFromDeadMansPedal (pedal, "/p/A.vst3");
    EXPECT_EQ (pedal.loadFileAsString(), "/p/B.vst3\r\n");
    PluginScanRunner::removeFromDeadMansPedal (pedal, "/p/B.vst3");
    EXPECT_FALSE (pedal.exists());
}
} // namespace tulo::test
