/*
 * Runs SubprocessScanTransport against real worker processes and checks its answer codes, its
 * timing and what it leaves behind in /proc. A test launches a transport, notes the worker's
 * process id and sends scans through scanOff, which moves the blocking call to a second thread
 * while the message thread keeps dispatching. Bundles that answer, hang or crash steer a scan
 * towards answered, timedOut, cancelled or failed. A launch has to come before a scan, and an id
 * has to be noted before close() or a second launch, because the transport then stops reporting
 * it.
 */
#include "hosting/SubprocessScanTransport.h"
#include "hosting/ScanTestSupport.h"
#include "hosting/ScanWorkerReaper.h"

#include <set>
#include <sys/stat.h>

namespace tulo::test
{
namespace
{
    struct Scan
    {
        // The defaults exist because offMessageThread default-constructs its result before the
        // work fills it in.
        int code = -1;
        int plugins = 0;
        juce::uint32 elapsedMs = 0;
    };

    // Blocks until the scan returns. offMessageThread pumps for at most 60000 ms and then only
    // joins, so time-outs here stay well below that; otherwise a lost connection could go
    // unreported.
    Scan scanOff (SubprocessScanTransport& transport, const juce::File& file, int timeoutMs)
    {
        return offMessageThread ([&]
                                 {
                                     juce::OwnedArray<juce::PluginDescription> found;
                                     // The clock starts inside the second thread, so starting that
                                     // thread isn't counted. The subtraction is unsigned and
                                     // survives a wrap of the counter: a start of 4294967290 and
                                     // an end of 4 give 10 ms.
                                     const auto start = juce::Time::getMillisecondCounter();
                                     const auto code = transport.scanOne ("VST3", file.getFullPathName(), timeoutMs, found);
                                     return Scan { code, found.size(), juce::Time::getMillisecondCounter() - start }; });
    }

    /** The pipe name on the worker's command line ("--id:<pipe>"). */
    juce::String pipeNameOf (pid_t pid)
    {
        juce::MemoryBlock commandLine;
        juce::File ("/proc/" + juce::String (pid) + "/cmdline").loadFileAsData (commandLine);
        // Arguments are NUL-separated, so strlen plus one skips the program path and its
        // terminator. From "prog\0--id:abc\0" this reads "--id:abc", and the text after the first
        // colon is "abc".
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (commandLine.getData()) + std::strlen (static_cast<const char*> (commandLine.getData())) + 1);
        return text.fromFirstOccurrenceOf (":", false, false);
    }

    class SubprocessScanTransportTest : public ::testing::Test
    {
    protected:
        // Declared before the transport, which holds its address: members are destroyed in reverse
        // order, so the flag outlives its user.
        std::atomic<bool> cancelFlag { false };
        SubprocessScanTransport transport { &cancelFlag, SubprocessScanTransport::ownExecutable() };
    };
} // namespace

TEST_F (SubprocessScanTransportTest, FailsBeforeAnyLaunch)
{
    juce::OwnedArray<juce::PluginDescription> found;
    EXPECT_EQ (transport.scanOne ("VST3", zamComp().getFullPathName(), 1000, found), IPluginScanTransport::failed);
    EXPECT_EQ (transport.workerProcessId(), 0);
}

TEST_F (SubprocessScanTransportTest, AnswersWithTheDescriptionsOfARealBundle)
{
    ASSERT_TRUE (transport.launch());
    const auto scan = scanOff (transport, zamComp(), 20000);
    EXPECT_EQ (scan.code, IPluginScanTransport::answered);
    EXPECT_EQ (scan.plugins, 1);

    // No launch in between: the same worker has to serve a second request after its first answer.
    const auto good = scanOff (transport, goodBundle(), 20000);
    EXPECT_EQ (good.code, IPluginScanTransport::answered);
    EXPECT_EQ (good.plugins, 1);
}

TEST_F (SubprocessScanTransportTest, StartsItsWorkerWithOwnerOnlyPipesAndNoOutputPipe)
{
    ASSERT_TRUE (transport.launch());
    const auto pid = transport.workerProcessId();
    ASSERT_GT (pid, 0);

    const auto pipe = pipeNameOf (pid);
    ASSERT_TRUE (pipe.isNotEmpty());
    for (const auto* suffix : { "_in", "_out" })
    {
        struct stat info = {};
        ASSERT_EQ (::stat (("/tmp/" + pipe + suffix).toRawUTF8(), &info), 0) << suffix;
        EXPECT_TRUE (S_ISFIFO (info.st_mode));
        // The mask drops the file type bits and keeps the permissions; 0600 is read and write for
        // the owner alone.
        EXPECT_EQ (info.st_mode & 0777, 0600u) << suffix;
    }

    // Output that nobody reads must not be able to stall the worker.
    for (const auto* stream : { "1", "2" })
        EXPECT_EQ (juce::File ("/proc/" + juce::String (pid) + "/fd/" + stream).getLinkedTarget().getFullPathName(), "/dev/null");
}

/** The pipes' mode is their own: four launches at once never touch the process's umask, so a
    file another thread makes meanwhile gets the mode it always would. Each transport's worker is
    the process its start returned, serving its own pipe. */
TEST (SubprocessScanTransportLaunch, ParallelLaunchesLeaveTheUmaskAloneAndKnowTheirOwnWorker)
{
    // The umask belongs to the whole process, so a change made by a launching thread shows up when
    // this thread reads it.
    const auto umaskNow = []
    {
        const auto status = juce::File ("/proc/self/status").loadFileAsString();
        return status.fromFirstOccurrenceOf ("Umask:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
    };
    const auto before = umaskNow();
    // Without this check, a kernel that reports no umask would let the later comparison pass on
    // empty strings.
    ASSERT_TRUE (before.isNotEmpty()) << "this kernel shows no umask in /proc";

    std::vector<std::unique_ptr<SubprocessScanTransport>> transports;
    for (int i = 0; i < 4; ++i)
        transports.push_back (std::make_unique<SubprocessScanTransport> (nullptr, SubprocessScanTransport::ownExecutable()));

    std::atomic<int> finished { 0 };
    std::atomic<bool> allLaunched { true };
    std::vector<std::thread> launchers;
    for (auto& transport : transports)
        launchers.emplace_back ([&, t = transport.get()]
                                {
                                    allLaunched = t->launch() && allLaunched;
                                    ++finished; });
    juce::StringArray seen;
    // Samples the umask for as long as launches are running. Only new values are added, so a
    // switch from 0022 to 0077 and back would leave two entries and fail the comparison with the
    // single earlier value.
    while (finished < 4)
        seen.addIfNotAlreadyThere (umaskNow());
    for (auto& launcher : launchers)
        launcher.join();

    EXPECT_TRUE (allLaunched);
    EXPECT_EQ (seen, juce::StringArray (before));

    // A set, so two transports reporting the same worker would leave fewer than four entries.
    std::set<pid_t> pids;
    for (auto& transport : transports)
    {
        const auto pid = transport->workerProcessId();
        pids.insert (pid);
        const auto pipe = pipeNameOf (pid);
        EXPECT_TRUE (pipe.isNotEmpty() && juce::File ("/tmp/" + pipe + "_in").exists()) << pid;
        EXPECT_EQ (scanOff (*transport, zamComp(), 20000).plugins, 1);
    }
    EXPECT_EQ (pids.size(), 4u);
    // Looked up while the transports are still in scope, since their workers have to be running to
    // be found.
    const auto children = findWorkerChildren();
    for (const auto pid : pids)
        EXPECT_NE (std::find (children.begin(), children.end(), pid), children.end()) << pid << " is a worker child of this process";
}

TEST_F (SubprocessScanTransportTest, TimeOutZeroGivesUpAfterOneWait)
{
    ASSERT_TRUE (transport.launch());
    const auto scan = scanOff (transport, hangBundle(), 0);
    EXPECT_EQ (scan.code, IPluginScanTransport::timedOut);
    // The lower bound shows that a zero time-out still waits once; the upper bound shows that it
    // doesn't go on waiting.
    EXPECT_GE (scan.elapsedMs, 95u);
    EXPECT_LT (scan.elapsedMs, 1000u);
}

TEST_F (SubprocessScanTransportTest, CancelEndsTheWaitAndLeavesTheWorkerAlive)
{
    ASSERT_TRUE (transport.launch());
    const auto pid = transport.workerProcessId();
    std::thread canceller ([this]
                           {
                               // The delay lets the request get under way first, so the flag is
                               // raised during the wait and not before it.
                               std::this_thread::sleep_for (std::chrono::milliseconds (300));
                               cancelFlag = true; });
    const auto scan = scanOff (transport, hangBundle(), 20000);
    canceller.join();

    EXPECT_EQ (scan.code, IPluginScanTransport::cancelled);
    // Far below the 20000 ms time-out, so the flag must have ended the wait.
    EXPECT_LT (scan.elapsedMs, 1500u);
    EXPECT_TRUE (processRuns (pid));
}

TEST_F (SubprocessScanTransportTest, AWorkerKilledMidRequestFails)
{
    ASSERT_TRUE (transport.launch());
    const auto pid = transport.workerProcessId();
    // Also guards the kill below: signalling process id 0 would hit this test's whole process
    // group.
    ASSERT_GT (pid, 0);
    std::thread killer ([pid]
                        {
                            std::this_thread::sleep_for (std::chrono::milliseconds (300));
                            ::kill (pid, SIGKILL); });
    // The expected code is failed, not timedOut: the lost connection ends the wait early, and that
    // news arrives through the message thread scanOff keeps running.
    const auto scan = scanOff (transport, hangBundle(), 20000);
    killer.join();
    EXPECT_EQ (scan.code, IPluginScanTransport::failed);
}

TEST_F (SubprocessScanTransportTest, ACrashingBundleFails)
{
    ASSERT_TRUE (transport.launch());
    const auto scan = scanOff (transport, crashBundle(), 20000);
    EXPECT_EQ (scan.code, IPluginScanTransport::failed);
}

TEST_F (SubprocessScanTransportTest, ASecondLaunchReplacesTheFirstWorker)
{
    ASSERT_TRUE (transport.launch());
    const auto first = transport.workerProcessId();
    ASSERT_TRUE (transport.launch());
    const auto second = transport.workerProcessId();
    ASSERT_GT (first, 0);
    ASSERT_GT (second, 0);
    EXPECT_NE (first, second);

    EXPECT_EQ (scanOff (transport, zamComp(), 20000).code, IPluginScanTransport::answered);
    EXPECT_TRUE (processRuns (second));
    // processExists also counts zombies, so this wait ends only once the first worker has been
    // reaped, not merely killed.
    EXPECT_TRUE (waitUntil ([first]
                            { return ! processExists (first); },
                            9000))
        << "the first worker ended and was reaped";
}

TEST (SubprocessScanTransportSlow, AHungWorkerTimesOutAndLeavesNoProcessOnceClosed)
{
    SubprocessScanTransport transport (nullptr, SubprocessScanTransport::ownExecutable());
    ASSERT_TRUE (transport.launch());
    // Noted now because the transport reports 0 after close(), while the process itself may need
    // the grace period to go.
    const auto pid = transport.workerProcessId();
    ASSERT_GT (pid, 0);

    const auto scan = scanOff (transport, hangBundle(), 2000);
    EXPECT_EQ (scan.code, IPluginScanTransport::timedOut);
    EXPECT_GE (scan.elapsedMs, 2000u);
    EXPECT_LT (scan.elapsedMs, 2600u);

    transport.close();
    EXPECT_EQ (transport.workerProcessId(), 0);
    // Pumps through the reaper's grace period plus a 500 ms margin before looking for leftovers.
    pumpFor (ScanWorkerReaper::graceMs + 500);
    EXPECT_FALSE (processExists (pid)) << "neither running nor a zombie";
}
TEST (SubprocessScanTransportSlow, APluginSlowerThanTheKeepAliveIsGivenTheWholeTimeOut)
{
    // The worker's connection keeps answering while the plug-in loads, so the wait is the
    // transport's to end, not the connection's.
    SubprocessScanTransport transport (nullptr, SubprocessScanTransport::ownExecutable());
    ASSERT_TRUE (transport.launch());
    const auto pid = transport.workerProcessId();
    const auto scan = scanOff (transport, hangBundle(), 12000);
    EXPECT_EQ (scan.code, IPluginScanTransport::timedOut);
    EXPECT_GE (scan.elapsedMs, 12000u);
    // Running out of time doesn't end the worker by itself; the hung process is still there after
    // the scan has returned.
    EXPECT_TRUE (processRuns (pid));
}
} // namespace tulo::test
