#include "services/update/UpdateNoticeState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using vyr::update::PublishedUpdateCheck;
using vyr::update::UpdateNoticeState;

TEST (UpdateNoticeState, BeforeTheCheckFinishesNothingIsAvailable)
{
    PublishedUpdateCheck published;
    EXPECT_EQ (published.read(), UpdateNoticeState {});
    EXPECT_TRUE (published.link().empty());
}

TEST (UpdateNoticeState, FinishedChecksReportWhatTheyFound)
{
    const struct
    {
        bool newer;
        const char* version;
        const char* link;
    } cases[] = { { true, "2.4.0", "https://example.test/tulo/2.4.0" }, { false, "2.3.1", "https://example.test/tulo" }, { false, "", "" } };

    for (const auto& c : cases)
    {
        PublishedUpdateCheck published;
        ASSERT_TRUE (published.publish (c.newer, c.version, c.link));
        EXPECT_EQ (published.read(), (UpdateNoticeState { c.newer, c.version, c.link })) << c.version;
        EXPECT_EQ (published.link(), c.link);
        EXPECT_EQ (published.read(), published.read());
    }
}

TEST (UpdateNoticeState, OnlyTheFirstPublicationCounts)
{
    PublishedUpdateCheck published;
    ASSERT_TRUE (published.publish (true, "2.4.0", "https://example.test/a"));
    EXPECT_FALSE (published.publish (false, "9.9.9", "https://example.test/b"));
    EXPECT_EQ (published.read(), (UpdateNoticeState { true, "2.4.0", "https://example.test/a" }));
}

TEST (UpdateNoticeState, AWithdrawnResultReadsAsUnfinishedAndTheNextPublicationCounts)
{
    PublishedUpdateCheck published;
    ASSERT_TRUE (published.publish (true, "2.4.0", "https://example.test/a"));
    published.withdraw();
    EXPECT_EQ (published.read(), UpdateNoticeState {});
    EXPECT_TRUE (published.link().empty());

    ASSERT_TRUE (published.publish (false, "2.4.1", "https://example.test/b"));
    EXPECT_EQ (published.read(), (UpdateNoticeState { false, "2.4.1", "https://example.test/b" }));
}

TEST (UpdateNoticeState, TheProcessKeepsOneRecord)
{
    // Whichever publication came first in this process stays; a later one changes nothing.
    // Another test in the same process may have published first (a check that found nothing).
    const auto ours = vyr::update::publishNoticeState (true, "3.0.0", "https://example.test/tulo/3.0.0");
    const auto first = vyr::update::currentNoticeState();
    if (ours)
    {
        EXPECT_EQ (first, (UpdateNoticeState { true, "3.0.0", "https://example.test/tulo/3.0.0" }));
    }
    EXPECT_FALSE (vyr::update::publishNoticeState (true, "3.0.1", "https://example.test/tulo/3.0.1"));

    EXPECT_FALSE (vyr::update::publishNoticeState (false, "0.0.1", "https://example.test/other"));
    EXPECT_EQ (vyr::update::currentNoticeState(), first);
    EXPECT_EQ (vyr::update::publishedLink(), first.link);

    // Our publication ends with the test: an editor made later in this process would show its
    // update bar in place of the first start's help intro.
    if (ours)
        vyr::update::publishedUpdateCheck().withdraw();
}

TEST (UpdateNoticeStateConcurrency, ReadersNeverSeeAVersionWithoutItsState)
{
    const UpdateNoticeState finished { true, "2.4.0-long-enough-to-leave-the-small-string-buffer", "https://example.test/tulo/downloads/2.4.0" };

    for (int round = 0; round < 200; ++round)
    {
        PublishedUpdateCheck published;
        std::atomic<bool> go { false };
        std::atomic<int> torn { 0 };

        std::thread reader ([&]
                            {
                                while (! go.load())
                                    std::this_thread::yield();
                                for (int i = 0; i < 2000; ++i)
                                {
                                    const auto seen = published.read();
                                    if (! (seen == UpdateNoticeState {} || seen == finished))
                                        ++torn;
                                    const auto link = published.link();
                                    if (! (link.empty() || link == finished.link))
                                        ++torn;
                                } });

        go = true;
        if (round % 2 == 1)
            std::this_thread::yield();
        published.publish (finished.updateAvailable, finished.version, finished.link);
        reader.join();

        ASSERT_EQ (torn.load(), 0) << "round " << round;
        ASSERT_EQ (published.read(), finished);
    }
}
