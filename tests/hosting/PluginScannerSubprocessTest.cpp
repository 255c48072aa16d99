/*
 * Speaks the scan protocol to real worker processes and checks what goes over the wire. SetUp
 * launches one worker for each parameterised test, and ask() sends a request and blocks until the
 * reply handler signals or the time runs out. The suite is repeated for each program that can
 * serve as a worker, so they are all held to the same replies. The remaining tests check the exit
 * code after a fatal signal, and the encoding of requests and replies without any process.
 */
#include "hosting/ScanProtocol.h"
#include "hosting/ScanTestSupport.h"
#include "hosting/ScanWorkerReaper.h"
#include "hosting/SubprocessScanTransport.h"

#include <sys/wait.h>

namespace tulo::test
{
namespace
{
    /** The coordinator's side of the protocol, bare: records each reply. */
    class RecordingCoordinator : public juce::ChildProcessCoordinator
    {
    public:
        // The worker must be stopped here: by the time the base class destructor runs, the mutex,
        // the replies and the event are already destroyed.
        ~RecordingCoordinator() override { killWorkerProcess(); }

        void handleMessageFromWorker (const juce::MemoryBlock& message) override
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                replies.push_back (message);
            }
            // Signalled once the reply is stored and the lock released, so ask() finds the reply
            // when it wakes and need not wait for the mutex.
            replied.signal();
        }

        /** The next reply, or nothing within the time. */
        std::optional<juce::MemoryBlock> ask (const juce::MemoryBlock& request, int timeoutMs = 20000)
        {
            // Reset before sending, or a signal left by a late reply to an earlier request would
            // end the wait at once. Replies are not matched to requests, so only one request may
            // be out at a time.
            replied.reset();
            sendMessageToWorker (request);
            if (! replied.wait (timeoutMs))
                return std::nullopt;
            const std::lock_guard<std::mutex> lock (mutex);
            auto reply = replies.back();
            replies.clear();
            return reply;
        }

    private:
        std::mutex mutex;
        std::vector<juce::MemoryBlock> replies;
        juce::WaitableEvent replied;
    };

    // Takes the length from the block, because a reply carries no terminating NUL to stop at.
    juce::String textOf (const juce::MemoryBlock& block)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) block.getSize());
    }

    /** The programs that serve as workers: this test binary, and the standalone program. */
    std::vector<juce::File> workerPrograms()
    {
        std::vector<juce::File> programs { SubprocessScanTransport::ownExecutable() };
        // Without a standalone program to run, the suite covers this test binary alone instead of
        // failing.
        if (const auto program = standaloneProgram(); program != juce::File())
            programs.push_back (program);
        return programs;
    }

    class PluginScannerSubprocessTest : public ::testing::TestWithParam<juce::File>
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (GetParam().existsAsFile());
            // A fatal failure in SetUp skips the test body, so the tests can rely on a running
            // worker. The first 0 selects JUCE's default time-out, the second captures none of the
            // worker's output.
            ASSERT_TRUE (coordinator.launchWorkerProcess (GetParam(), scanProtocol::scanWorkerId, 0, 0));
        }

        // Declared before the coordinator, so the home exists before the worker starts and is
        // removed only after the coordinator's destructor has killed it.
        TemporaryHome home; // a program that starts normally by mistake writes here
        RecordingCoordinator coordinator;
    };
} // namespace

TEST_P (PluginScannerSubprocessTest, ListsTheOnePluginOfARealBundle)
{
    const auto reply = coordinator.ask (scanProtocol::makeRequest ("VST3", zamComp().getFullPathName()));
    ASSERT_TRUE (reply.has_value());

    const auto xml = juce::parseXML (textOf (*reply));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("LIST"));
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_TRUE (xml->getChildElement (0)->hasTagName ("PLUGIN"));
    EXPECT_TRUE (textOf (*reply).startsWith ("<?xml")) << "the framework's default text form";
    EXPECT_NE (reply->getData() == nullptr ? 1 : static_cast<const char*> (reply->getData())[reply->getSize() - 1], 0) << "no terminating NUL";

    juce::PluginDescription description;
    ASSERT_TRUE (description.loadFromXml (*xml->getChildElement (0)));
    EXPECT_EQ (description.name, "ZamComp");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.fileOrIdentifier, zamComp().getFullPathName());
}

TEST_P (PluginScannerSubprocessTest, RequestsItCannotServeGetAnEmptyList)
{
    // An unknown format, a known one in the wrong case, two empty texts and a path that does not
    // exist. Format names are thus matched by exact case. An empty list is still a reply; without
    // one, ask() would wait out its full 20 seconds.
    const std::vector<juce::MemoryBlock> requests {
        scanProtocol::makeRequest ("AudioUnit", zamComp().getFullPathName()),
        scanProtocol::makeRequest ("vst3", zamComp().getFullPathName()),
        scanProtocol::makeRequest ({}, {}),
        scanProtocol::makeRequest ("VST3", "/nonexistent/Nothing.vst3"),
    };
    for (const auto& request : requests)
    {
        const auto reply = coordinator.ask (request);
        ASSERT_TRUE (reply.has_value());
        const auto xml = juce::parseXML (textOf (*reply));
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("LIST"));
        EXPECT_EQ (xml->getNumChildElements(), 0) << textOf (request);
    }
}

TEST_P (PluginScannerSubprocessTest, AnEmptyMessageGetsNoReplyAndTheWorkerServesOn)
{
    // When no reply comes the whole time is spent, so it is kept well below the default.
    EXPECT_FALSE (coordinator.ask ({}, 1500).has_value());
    EXPECT_TRUE (coordinator.ask (scanProtocol::makeRequest ("VST3", zamComp().getFullPathName())).has_value());
}

INSTANTIATE_TEST_SUITE_P (Programs, PluginScannerSubprocessTest, ::testing::ValuesIn (workerPrograms()));

TEST (PluginScannerSubprocess, EndsWithCode70OnEachFatalSignal)
{
    for (const auto signalNumber : { SIGSEGV, SIGABRT, SIGILL, SIGFPE })
    {
        // Each signal ends its worker, so every round needs a fresh one.
        SubprocessScanTransport transport (nullptr, SubprocessScanTransport::ownExecutable());
        ASSERT_TRUE (transport.launch());
        const auto pid = transport.workerProcessId();
        ASSERT_GT (pid, 0);

        ::kill (pid, signalNumber);
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        // A normal exit is required, not a death by signal: the worker has to catch the signal and
        // leave with its own code. waitpid() can tell the two apart here because the worker is a
        // direct child of this process.
        ASSERT_TRUE (WIFEXITED (status)) << "signal " << signalNumber;
        EXPECT_EQ (WEXITSTATUS (status), 70) << "signal " << signalNumber;
    }
}

TEST (ScanProtocol, RequestIsTwoNulEndedTexts)
{
    const auto request = scanProtocol::makeRequest ("VST3", "/a/b.vst3");
    // 4 + 1 + 9 + 1 = 15 bytes, both NULs included. The size has to be given because the text
    // contains a NUL; the literal's own terminator would be a 16th byte and is left out.
    const juce::MemoryBlock expected ("VST3\0/a/b.vst3\0", 15);
    EXPECT_EQ (request, expected);

    juce::String format, file;
    scanProtocol::readRequest (request, format, file);
    EXPECT_EQ (format, "VST3");
    EXPECT_EQ (file, "/a/b.vst3");
}

TEST (ScanProtocol, ReplyReadsChildrenWhateverTheRootAndSkipsWhatDoesNotLoad)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    descriptions.add (new juce::PluginDescription (describe ("/x/One.vst3", 1)));
    descriptions.add (new juce::PluginDescription (describe ("/x/Two.vst3", 2)));
    // The replacement renames the opening and the closing tag alike, so the text stays
    // well-formed. The extra child added next must be passed over without ending the read, which
    // leaves two descriptions.
    auto text = textOf (scanProtocol::makeReply (descriptions)).replace ("LIST", "SOMETHING");
    text = text.replace ("</SOMETHING>", "<NOTAPLUGIN/></SOMETHING>");

    juce::OwnedArray<juce::PluginDescription> read;
    const auto utf8 = text.toUTF8();
    // sizeInBytes() counts the terminating NUL, so one is taken off to match a real reply.
    scanProtocol::readReply ({ utf8.getAddress(), utf8.sizeInBytes() - 1 }, read);
    ASSERT_EQ (read.size(), 2);
    EXPECT_EQ (read[0]->fileOrIdentifier, "/x/One.vst3");
    EXPECT_EQ (read[1]->uniqueId, 2);

    // Emptied first, so that anything in the list afterwards would have to come from the two
    // unreadable replies.
    read.clear();
    scanProtocol::readReply (juce::MemoryBlock ("not xml", 7), read);
    scanProtocol::readReply ({}, read);
    EXPECT_TRUE (read.isEmpty());
}
} // namespace tulo::test
