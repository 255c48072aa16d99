/*
 * Tests how the controller starts, refuses, cancels and finishes scans, and how it makes its
 * one-time offer on the first run. A start call returns true or false while the work goes on
 * elsewhere; the result comes later through the progress callback, so the tests pump messages
 * until it is there. Some tests hold a scan open with fakes that wait for the release flag, others
 * launch real workers and look for their processes. Offers go through a replaceable box whose
 * answer callback the tests keep and call by hand, with 1 to accept and 0 to decline.
 */
#include "hosting/ScanController.h"
#include "hosting/ScanTestSupport.h"
#include "hosting/ScanWorkerReaper.h"

namespace tulo::test
{
namespace
{
    constexpr auto standalone = juce::AudioProcessor::wrapperType_Standalone;

    class ScanControllerTest : public ::testing::Test, protected StoreFixture
    {
    protected:
        std::unique_ptr<PluginListStore> store = makeStore();

        /** A controller whose transports are fakes that wait until `release` is set. */
        std::unique_ptr<ScanController> makeBlockingController (std::vector<ScanItem> items, juce::AudioProcessor::WrapperType wrapper = standalone)
        {
            // The items are fixed by the last argument, so no folder is searched and the paths
            // need not exist. The lambdas use the fixture's release flag, so the controller must
            // not outlive the fixture.
            return std::make_unique<ScanController> (
                *store, wrapper, [this]
                {
                    auto fake = std::make_unique<FakeTransport>();
                    fake->onScan = [this] (const juce::String&, juce::OwnedArray<juce::PluginDescription>&)
                    {
                        // Keeps the file in flight for as long as the test wants. A test has to
                        // set release before it waits for completion.
                        while (! release.load())
                            std::this_thread::sleep_for (std::chrono::milliseconds (5));
                        return (int) IPluginScanTransport::answered;
                    };
                    return fake; },
                [items]
                { return items; });
        }

        // Takes over the controller's callback slot for the length of the wait. It relies on the
        // result being delivered while messages are pumped: a scan that ended before this call is
        // still reported, as nothing was pumped in between. The callback is cleared at the end
        // because it refers to a local variable.
        std::optional<ScanResult> waitForCompletion (ScanController& controller, int timeoutMs = 20000)
        {
            std::optional<ScanResult> result;
            controller.setProgressCallback ([&result] (const ScanResult& r)
                                            { result = r; });
            pumpUntil ([&]
                       { return result.has_value(); },
                       timeoutMs);
            controller.setProgressCallback ({});
            return result;
        }

        /** Records each offer and keeps its answer callback. */
        std::vector<std::function<void (int)>> offers;
        // The answer is stored and not called, so a test decides when the user replies, even after
        // the controller is gone.
        ScanController::OfferBox recordingBox()
        {
            return [this] (juce::Component*, const juce::String& title, const juce::String& text, std::function<void (int)> answer)
            {
                EXPECT_EQ (title, "Scan for plugins?");
                EXPECT_TRUE (text.startsWith ("daw-Tulo has not scanned for VST3 plugins yet.\n")) << text;
                EXPECT_TRUE (text.endsWith ("\n\nScan now? (You can rescan any time from Settings > Plugins.)")) << text;
                EXPECT_FALSE (text.containsIgnoreCase ("Audio Unit")) << "this build scans no Audio Units";
                offers.push_back (std::move (answer));
            };
        }

        // Atomic because the test sets it while a scan thread is reading it.
        std::atomic<bool> release { false };
    };
} // namespace

TEST_F (ScanControllerTest, WorkerCountIsHalfTheProcessorsLimitedToOneToFour)
{
    // Half is rounded down and then limited: 1 / 2 gives 0 and is raised to 1, 5 / 2 gives 2, and
    // 16 / 2 gives 8 and is cut to 4.
    const std::pair<int, int> cases[] = { { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 2 }, { 5, 2 }, { 6, 3 }, { 7, 3 }, { 8, 4 }, { 16, 4 } };
    for (const auto& [processors, workers] : cases)
    {
        ScanController controller (*store, standalone, {}, {}, processors);
        EXPECT_EQ (controller.getWorkerCount(), workers) << processors;
    }
    // A given transport factory means one worker, even with 16 processors.
    ScanController withFactory (
        *store, standalone, []
        { return std::make_unique<FakeTransport>(); },
        {}, 16);
    EXPECT_EQ (withFactory.getWorkerCount(), 1);
}

TEST_F (ScanControllerTest, AStartWhileRunningIsRefused)
{
    auto controller = makeBlockingController ({ ScanItem { "VST3", { "/p/A.vst3" } } });
    ASSERT_TRUE (controller->setForceRescan (true));
    EXPECT_TRUE (controller->isRunning());
    EXPECT_FALSE (controller->setForceRescan (false));
    EXPECT_FALSE (controller->rescanFile (zamComp().getFullPathName()));

    // Set only after the refusals have been checked; earlier, the scan could be over and a new
    // start would be accepted.
    release = true;
    const auto result = waitForCompletion (*controller);
    ASSERT_TRUE (result.has_value());
    EXPECT_FALSE (result->cancelled);
    EXPECT_FALSE (controller->isRunning());
    EXPECT_EQ (controller->getDone(), 1);
    EXPECT_EQ (controller->getTotal(), 1);
}

TEST_F (ScanControllerTest, ThePluginBuildReportsUnavailable)
{
    ScanController controller (*store, juce::AudioProcessor::wrapperType_VST3);
    EXPECT_FALSE (controller.rescanFile (zamComp().getFullPathName()));
    // Unlike the one-file rescan, a full scan is accepted here and says that it is unavailable in
    // its result, without a worker being started.
    ASSERT_TRUE (controller.setForceRescan (true));
    const auto result = waitForCompletion (controller);
    ASSERT_TRUE (result.has_value());
    EXPECT_TRUE (result->unavailable);
    EXPECT_TRUE (controller.lastUnavailable());
    EXPECT_TRUE (findWorkerChildren().empty());
}

TEST_F (ScanControllerTest, RescanOfAFileNoFormatTakesIsRefused)
{
    const auto text = home.getFolder().getChildFile ("readme.txt");
    ASSERT_TRUE (text.replaceWithText ("not a plug-in"));
    // Listed beforehand to show that a refused rescan leaves the entry alone. Only an accepted one
    // takes the file off the blacklist.
    store->addToBlacklist (text.getFullPathName());

    ScanController controller (*store, standalone);
    EXPECT_FALSE (controller.rescanFile (text.getFullPathName()));
    EXPECT_TRUE (store->isBlacklisted (text.getFullPathName()));
}

TEST_F (ScanControllerTest, AOneFileRescanUsesOneWorkerAndTakesTheFileOffTheBlacklist)
{
    store->addToBlacklist (zamComp().getFullPathName());
    // 16 processors would allow four workers, so a count of one below is due to the single file.
    ScanController controller (*store, standalone, {}, {}, 16);
    size_t mostWorkers = 0;
    std::optional<ScanResult> result;
    controller.setProgressCallback ([&result] (const ScanResult& r)
                                    { result = r; });
    ASSERT_TRUE (controller.rescanFile (zamComp().getFullPathName()));
    // The entry is gone as soon as rescanFile() returns, before messages are pumped and the result
    // comes in.
    EXPECT_FALSE (store->isBlacklisted (zamComp().getFullPathName()));
    pumpUntil ([&]
               {
                   // Sampled at every turn of the wait and kept as a maximum, so a second worker
                   // that lived only briefly is likely to be noticed. A final value of 1 also
                   // shows that a real process was started.
                   mostWorkers = std::max (mostWorkers, findWorkerChildren().size());
                   return result.has_value(); },
               30000);
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (mostWorkers, 1u);
    EXPECT_EQ (result->added, 1);
    EXPECT_EQ (store->knownList.getNumTypes(), 1);
}

TEST_F (ScanControllerTest, TheFirstRunOfferIsMadeAtMostOnce)
{
    ScanController controller (*store, standalone);
    controller.setOfferBox (recordingBox());
    EXPECT_TRUE (controller.shouldOfferFirstRunScan());
    controller.offerFirstRunScanIfNeeded (nullptr);
    // The first offer is still unanswered here and nothing is stored yet, so the controller itself
    // must remember that it has asked.
    controller.offerFirstRunScanIfNeeded (nullptr);
    EXPECT_EQ (offers.size(), 1u);

    // Cancel still records that the offer was answered, and starts nothing.
    offers[0](0);
    EXPECT_TRUE (store->getPluginScanOffered());
    EXPECT_FALSE (controller.isRunning());

    // A new controller has no memory of the first one's offer, so only the stored flag can hold it
    // back.
    ScanController next (*store, standalone);
    next.setOfferBox (recordingBox());
    next.offerFirstRunScanIfNeeded (nullptr);
    EXPECT_EQ (offers.size(), 1u) << "never once \"pluginScanOffered\" is set";
}

TEST_F (ScanControllerTest, TheOfferNamesTheScannedFormatAndTheFoldersItSearches)
{
    ScanController controller (*store, standalone);
    const auto text = controller.firstRunOfferText();
    EXPECT_TRUE (text.contains ("VST3")) << text;
    EXPECT_FALSE (text.containsIgnoreCase ("Audio Unit")) << text;
#if JUCE_LINUX
    const auto userHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The folders must appear as full paths, with the home folder written out and not shortened to
    // a tilde.
    for (const auto& folder : { userHome.getChildFile (".vst3").getFullPathName(), juce::String ("/usr/lib/vst3"),
                                juce::String ("/usr/local/lib/vst3") })
        EXPECT_TRUE (text.contains (folder)) << folder << " missing from: " << text;
#endif
}

TEST_F (ScanControllerTest, NoOfferWithAKnownPluginOrOutsideTheStandaloneProgram)
{
    // Tried while no plug-in is known, so the wrapper type is the only reason to make no offer.
    // The second controller has the right type and is held back by the known plug-in alone.
    ScanController plugin (*store, juce::AudioProcessor::wrapperType_VST3);
    plugin.setOfferBox (recordingBox());
    plugin.offerFirstRunScanIfNeeded (nullptr);

    store->knownList.addType (describe ("/p/Known.vst3", 3));
    ScanController controller (*store, standalone);
    controller.setOfferBox (recordingBox());
    controller.offerFirstRunScanIfNeeded (nullptr);
    EXPECT_TRUE (offers.empty());
    // Holding an offer back is not an answer, so the flag stays unset and an offer remains
    // possible later.
    EXPECT_FALSE (store->getPluginScanOffered());
}

TEST_F (ScanControllerTest, AnAnswerAfterTheControllerIsGoneDoesNothing)
{
    {
        ScanController controller (*store, standalone);
        controller.setOfferBox (recordingBox());
        controller.offerFirstRunScanIfNeeded (nullptr);
    }
    ASSERT_EQ (offers.size(), 1u);
    // An answer of 1 would normally record the offer and start a scan. The callback outlives its
    // controller, so it has to find out that the controller is gone before using it.
    offers[0](1);
    EXPECT_FALSE (store->getPluginScanOffered());
}

TEST_F (ScanControllerTest, OkStartsAFullScanOfEveryFile)
{
    auto controller = makeBlockingController ({ ScanItem { "VST3", { "/p/A.vst3" } } });
    controller->setOfferBox (recordingBox());
    controller->offerFirstRunScanIfNeeded (nullptr);
    ASSERT_EQ (offers.size(), 1u);
    offers[0](1);
    // The fake is still waiting for release, so the flag is stored when the answer comes and not
    // when the scan ends.
    EXPECT_TRUE (store->getPluginScanOffered());
    EXPECT_TRUE (controller->isRunning());
    release = true;
    EXPECT_TRUE (waitForCompletion (*controller).has_value());
}

TEST (ScanControllerSlow, CancelEndsTheScanAsCancelledWithNoWorkerLeft)
{
    StoreFixture fixture;
    auto store = fixture.makeStore();
    // The empty factory means real workers, and 2 processors give just one. The hanging bundle is
    // therefore taken first, and ZamComp cannot be scanned beside it.
    ScanController controller (
        *store, standalone, {}, []
        { return std::vector<ScanItem> { ScanItem { "VST3", { hangBundle().getFullPathName(), zamComp().getFullPathName() } } }; },
        2);
    std::optional<ScanResult> result;
    controller.setProgressCallback ([&result] (const ScanResult& r)
                                    { result = r; });
    ASSERT_TRUE (controller.setForceRescan (false));
    // The cancel should hit a file in flight, so this waits until the hanging bundle is current
    // and a worker process exists. The pause that follows gives the worker time to get into the
    // file.
    ASSERT_TRUE (pumpUntil ([&]
                            { return controller.currentFile() == hangBundle().getFullPathName() && ! findWorkerChildren().empty(); },
                            10000));
    pumpFor (300);
    controller.cancel();

    // The hanging bundle gives no answer, so a result within 5 seconds shows that cancelling does
    // not wait for the worker to finish the file.
    ASSERT_TRUE (pumpUntil ([&]
                            { return result.has_value(); },
                            5000));
    EXPECT_TRUE (result->cancelled);
    EXPECT_TRUE (controller.lastCancelled());
    EXPECT_EQ (result->failed, 0);
    EXPECT_TRUE (store->getBlacklist().isEmpty());
    // The worker may outlive the result for a while. It gets the reaper's grace time to end, plus
    // a second to spare.
    EXPECT_TRUE (pumpUntil ([]
                            { return findWorkerChildren().empty(); },
                            ScanWorkerReaper::graceMs + 1000));
}
} // namespace tulo::test
