/*
 * Runs a scan over four fake transports on a second thread while the test thread keeps reading the
 * blacklist and the known list from the same store. Half of the files fail and half are found, so
 * the final totals are exact although the order of work is not.
 */
#include "hosting/PluginScanRunner.h"
#include "hosting/ScanTestSupport.h"

namespace tulo::test
{
// Scan threads blacklist and add descriptions while the message thread reads the lists.
TEST (PluginListStoreConcurrency, AScanBlacklistingWhileTheMessageThreadReadsTheLists)
{
    StoreFixture fixture;
    auto store = fixture.makeStore();
    PluginScanRunner runner (*store);

    std::vector<std::unique_ptr<FakeTransport>> fakes;
    std::vector<IPluginScanTransport*> transports;
    for (int i = 0; i < 4; ++i)
    {
        auto fake = std::make_unique<FakeTransport>();
        fake->onScan = [] (const juce::String& file, juce::OwnedArray<juce::PluginDescription>& found)
        {
            // Even numbers fail: of the files 0 to 39 that is 20, and the 20 odd ones each add a
            // description.
            if (file.getTrailingIntValue() % 2 == 0)
                return (int) IPluginScanTransport::failed;
            found.add (new juce::PluginDescription (describe (file, file.getTrailingIntValue())));
            return (int) IPluginScanTransport::answered;
        };
        // The raw pointer stays valid after the move, as the fake itself does not move. `fakes`
        // owns it and has to outlive the scan.
        transports.push_back (fake.get());
        fakes.push_back (std::move (fake));
    }

    juce::StringArray files;
    for (int i = 0; i < 40; ++i)
        files.add ("/p/Plugin" + juce::String (i));

    std::atomic<bool> finished { false };
    ScanResult result;
    std::thread scan ([&]
                      {
                          // `result` is written here and read by the test thread only after the
                          // join.
                          result = runner.scanFiles ({ ScanItem { "VST3", files } }, transports, {});
                          finished = true; });

    int reads = 0;
    while (! finished.load())
    {
        const auto blacklist = store->getBlacklist();
        // During the scan the number can be anything up to the 20 files that fail.
        EXPECT_LE (blacklist.size(), 20);
        EXPECT_GE (store->knownList.getNumTypes(), 0);
        const auto xml = store->createKnownListXml();
        EXPECT_TRUE (xml != nullptr && xml->hasTagName ("KNOWNPLUGINS"));
        // The answer depends on how far the scan has come, so it is not checked; the call adds one
        // more read beside the writers.
        store->isBlacklisted ("/p/Plugin0");
        ++reads;
    }
    scan.join();

    EXPECT_GT (reads, 0);
    EXPECT_EQ (result.failed, 20);
    EXPECT_EQ (result.added, 20);
    EXPECT_EQ (store->getBlacklist().size(), 20);
    EXPECT_EQ (store->knownList.getNumTypes(), 20);
}
} // namespace tulo::test
