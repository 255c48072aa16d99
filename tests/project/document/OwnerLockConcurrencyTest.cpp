/*
 * Checks lock ownership against real processes: a child started from this test binary holds a
 * lock, and the parent kills it or forges lock files with its process id. The fixture keeps the id
 * of one child and kills and reaps it if a test ends early.
 */
#include "project/document/OwnerLock.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace tulo::project
{
namespace
{
    /** Holds the lock of --file= and keeps it fresh until it is killed. */
    int holdLock (const juce::StringArray& args)
    {
        const juce::File copy (test::childArgument (args, "file"));
        // Never returns; the parent ends it with SIGKILL, so the child gets no chance to remove
        // its lock file.
        for (;;)
        {
            OwnerLock::write (copy);
            juce::Thread::sleep (200);
        }
    }
    // Registers the function under the name that startHolder() passes to the spawned process.
    const test::ChildMode holdLockMode ("hold-lock", holdLock);

    struct OwnerLockConcurrency : ::testing::Test
    {
        OwnerLockConcurrency() : folder (test::createUniqueTemporaryFolder ("tulo-lock2")) {}
        ~OwnerLockConcurrency() override
        {
            // The test for a positive id matters: kill() with -1 would signal every process this
            // user may signal.
            if (child > 0)
            {
                ::kill (child, SIGKILL);
                test::reapChild (child, true);
            }
            folder.deleteRecursively();
        }

        // Remembers a single child; starting a second one would lose the first one's id.
        pid_t startHolder (const juce::File& copy)
        {
            child = test::spawnChildMode ("hold-lock", { "--file=" + copy.getFullPathName() });
            return child;
        }

        /** Up to 30 s: a child of this large binary can take seconds to start on a loaded machine. */
        static bool waitFor (const std::function<bool()>& condition)
        {
            for (int i = 0; i < 3000; ++i)
            {
                if (condition())
                    return true;
                juce::Thread::sleep (10);
            }
            return false;
        }

        juce::File folder;
        pid_t child = -1;
    };

    TEST_F (OwnerLockConcurrency, AKilledOwnerFreesItsLockAtOnceReapedOrNot)
    {
        const auto copy = folder.getChildFile ("Song--0123456789abcdef0123456789abcdef.tulo");
        ASSERT_GT (startHolder (copy), 0);
        ASSERT_TRUE (waitFor ([&]
                              { return OwnerLock::pathFor (copy).existsAsFile(); }));
        EXPECT_TRUE (OwnerLock::read (copy));
        EXPECT_TRUE (isAutosaveInUse (copy));

        ASSERT_EQ (::kill (child, SIGKILL), 0);
        // Not reaped yet: a zombie owns nothing.
        ASSERT_TRUE (waitFor ([&]
                              { return ! OwnerLock::read (copy); }));
        // The file is still there, so the lock is free because its owner is dead and not because
        // the file is gone.
        EXPECT_TRUE (OwnerLock::pathFor (copy).existsAsFile());
        EXPECT_TRUE (test::reapChild (child, true));
        // Once reaped, the id may be given to another process, so the destructor must no longer
        // signal it.
        child = -1;
        EXPECT_FALSE (OwnerLock::read (copy));
        EXPECT_FALSE (isAutosaveInUse (copy));
    }

    TEST_F (OwnerLockConcurrency, AProcessStartedAfterTheHeartbeatIsNotTheOwner)
    {
        const auto own = folder.getChildFile ("held.tulo");
        ASSERT_GT (startHolder (own), 0);
        ASSERT_TRUE (waitFor ([&]
                              { return OwnerLock::pathFor (own).existsAsFile(); }));

        // The same pid in a lock whose heartbeat is an hour older than the process.
        const auto copy = folder.getChildFile ("stale.tulo");
        // Uses a second lock file because the child rewrites its own every 200 ms. The process id
        // stays the same in all three texts, so the heartbeat alone decides: an hour old is
        // refused, a current one is accepted, and so is a missing one.
        const auto pidLine = "pid=" + juce::String (static_cast<int> (child)) + "\r\n";
        OwnerLock::pathFor (copy).replaceWithText (pidLine + "heartbeat=" + juce::String (juce::Time::currentTimeMillis() - 3600000) + "\r\n");
        EXPECT_FALSE (OwnerLock::read (copy));

        OwnerLock::pathFor (copy).replaceWithText (pidLine + "heartbeat=" + juce::String (juce::Time::currentTimeMillis()) + "\r\n");
        EXPECT_TRUE (OwnerLock::read (copy));
        OwnerLock::pathFor (copy).replaceWithText (pidLine);
        EXPECT_TRUE (OwnerLock::read (copy));
    }
} // namespace
} // namespace tulo::project
