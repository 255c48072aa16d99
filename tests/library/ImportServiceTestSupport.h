/*
 * Gives import tests a library store, a temporary folder for sound files and an import service
 * whose results collect in vectors. A test writes tones, starts the service, pumps the message
 * loop until enough summaries have arrived and then reads the rows through a raw database
 * connection. ThreadGate can park the import thread in between, so that work queues up behind it.
 */
#pragma once

#include "AudioFileMaker.h"
#include "LibraryTestSupport.h"
#include "library/LibraryImportService.h"
#include "support/MessagePump.h"

#include <juce_events/juce_events.h>

namespace tulo::test
{
/** Holds the import thread inside a write task until released, so a test can line work up
    behind it. */
class ThreadGate
{
public:
    // The task captures this gate, which therefore has to outlive it. Call waitEntered before
    // queueing more work to be sure that the thread is parked.
    void holdIn (library::LibraryImportService& service)
    {
        service.enqueueWrite ([this] (library::LibraryStore&)
                              {
            entered.signal();
            released.wait (-1); },
                              {});
    }

    bool waitEntered (int timeoutMs = 5000) { return entered.wait (timeoutMs); }
    void release() { released.signal(); }

private:
    // Both events reset only by hand and stay signalled, so a release that comes before the wait
    // is not lost. A gate once released no longer holds anything.
    juce::WaitableEvent entered { true };
    juce::WaitableEvent released { true };
};

/** An open store, a folder of sample files and the service over them; the service is
    destroyed before the store. */
class ImportServiceFixture : public LibraryFixture
{
protected:
    using Service = library::LibraryImportService;

    void TearDown() override
    {
        // Must come first: a thread still parked in its endless wait could not come to an end when
        // the service goes.
        gate.release();
        service.reset();
        // Deliver what the thread posted while this fixture's callbacks can still take it.
        pumpFor (20);
        samples.deleteRecursively();
    }

    Service& makeService()
    {
        service = std::make_unique<Service> (store);
        service->setOnFinished ([this] (const Service::Summary& summary)
                                { summaries.push_back (summary); });
        service->setOnWaveformsReady ([this] (const std::vector<int64_t>& ids)
                                      { waveformGroups.push_back (ids); });
        return *service;
    }

    // Keeps a service the test has already made, so work can be queued on it before the thread
    // starts.
    Service& startService()
    {
        if (service == nullptr)
            makeService();
        service->start();
        return *service;
    }

    // Counts all summaries since the fixture was set up: after a second import, wait for 2.
    bool waitForSummaries (size_t count, int timeoutMs = 20000)
    {
        return pumpUntil ([&]
                          { return summaries.size() >= count; },
                          timeoutMs);
    }

    juce::File tone (const juce::String& relative, int seed, int frames = 4410)
    {
        const auto file = samples.getChildFile (relative);
        EXPECT_TRUE (writeTone (file, seed, frames)) << relative;
        return file;
    }

    juce::String status (int64_t id)
    {
        return raw().scalar ("SELECT analysis_status FROM samples WHERE id = " + juce::String (id));
    }

    // Quotes in the path are doubled for SQL. An empty answer, or one that starts with "prepare",
    // becomes -1.
    int64_t idOf (const juce::File& file)
    {
        const auto value = raw().scalar ("SELECT id FROM samples WHERE path = '" + file.getFullPathName().replace ("'", "''") + "'");
        return value.isEmpty() || value.startsWith ("prepare") ? -1 : value.getLargeIntValue();
    }

    // Takes at most seven values, in the order of the names below; with fewer, the remaining
    // fields go unchecked.
    static void expectSummary (const Service::Summary& summary, std::initializer_list<int> fields)
    {
        const int actual[] = { summary.imported, summary.failed, summary.duplicates, summary.cancelled, summary.removed, summary.skipped, summary.relinked };
        const char* names[] = { "imported", "failed", "duplicates", "cancelled", "removed", "skipped", "relinked" };
        int index = 0;
        for (const auto expected : fields)
        {
            EXPECT_EQ (actual[index], expected) << names[index];
            ++index;
        }
    }

    juce::File samples = createUniqueTemporaryFolder ("tulo-import");
    ThreadGate gate;
    // TearDown resets this explicitly, because the vectors its callbacks fill are declared later
    // and would be destroyed before it.
    std::unique_ptr<Service> service;
    std::vector<Service::Summary> summaries;
    std::vector<std::vector<int64_t>> waveformGroups;
};
} // namespace tulo::test
