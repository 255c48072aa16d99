/*
 * Checks the text format of the lock file, how malformed process ids and heartbeats are read, and
 * which process ids count as alive. The tests write lock texts directly and read them back through
 * OwnerLock, using the test's own process id wherever a live owner is needed. Each test gets its
 * own temporary folder.
 */
#include "project/document/OwnerLock.h"
#include "project/document/AutosaveController.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tulo::project
{
namespace
{
    struct OwnerLockTest : ::testing::Test
    {
        OwnerLockTest() : folder (test::createUniqueTemporaryFolder ("tulo-lock")) {}
        ~OwnerLockTest() override { folder.deleteRecursively(); }

        // Only a path: the copy itself is never created, so the lock is the only file expected in
        // the folder.
        juce::File copy() const { return folder.getChildFile ("untitled-0123456789abcdef0123456789abcdef.tulo"); }
        void writeLockText (const juce::String& text) const { OwnerLock::pathFor (copy()).replaceWithText (text); }
        static juce::String ownPid() { return juce::String (static_cast<int> (::getpid())); }

        juce::File folder;
    };

    TEST_F (OwnerLockTest, WritesTwoCrLfLinesBesideTheCopyAndReadsItsOwnProcessAsHolding)
    {
        OwnerLock::write (copy());
        const auto lock = folder.getChildFile (copy().getFileName() + ".owner");
        ASSERT_TRUE (lock.existsAsFile());
        const auto text = lock.loadFileAsString();
        const auto before = juce::Time::currentTimeMillis();
        EXPECT_TRUE (text.startsWith ("pid=" + ownPid() + "\r\nheartbeat="));
        EXPECT_TRUE (text.endsWith ("\r\n"));
        // The first line feed must directly follow the first carriage return, so a bare line feed
        // earlier in the text would fail.
        EXPECT_EQ (text.indexOf ("\n"), text.indexOf ("\r\n") + 1);
        const auto heartbeat = text.fromFirstOccurrenceOf ("heartbeat=", false, false).trim().getLargeIntValue();
        // The clock is read after the lock was written; five seconds leave room for a slow
        // machine.
        EXPECT_LE (std::abs (before - heartbeat), 5000);
        EXPECT_TRUE (OwnerLock::read (copy()));

        // No temporary is left beside it.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

        OwnerLock::remove (copy());
        EXPECT_FALSE (lock.exists());
        EXPECT_FALSE (OwnerLock::read (copy()));
    }

    TEST_F (OwnerLockTest, PidLinesThatNameNoProcessReadAsFree)
    {
        const auto now = juce::String (juce::Time::currentTimeMillis());
        // Every text that has a heartbeat has a current one, so the process id line is what frees
        // the lock. 4294967295 would become -1 if cut to 32 bits, and the longer number does not
        // fit in 64 bits. The key must be lower case and start its line, even when the id after it
        // is alive.
        const juce::StringArray freeTexts {
            "pid=0\r\nheartbeat=" + now + "\r\n",
            "heartbeat=" + now + "\r\n",
            "pid=-1\r\nheartbeat=" + now + "\r\n",
            "pid=4294967295\r\nheartbeat=" + now + "\r\n",
            "pid=99999999999999999999999\r\nheartbeat=" + now + "\r\n",
            "PID=" + ownPid() + "\r\nheartbeat=" + now + "\r\n",
            " pid=" + ownPid() + "\r\nheartbeat=" + now + "\r\n",
            "pid=\r\nheartbeat=" + now + "\r\n",
            "",
        };
        for (const auto& text : freeTexts)
        {
            writeLockText (text);
            EXPECT_FALSE (OwnerLock::read (copy())) << text;
        }

        // Spaces and a plus sign before the digits, other line ends, a later line winning.
        for (const auto& text : { "pid= +" + ownPid() + "\nheartbeat=" + now, "pid=0\rpid=" + ownPid() + "\r" })
        {
            writeLockText (text);
            EXPECT_TRUE (OwnerLock::read (copy())) << text;
        }
    }

    TEST_F (OwnerLockTest, HeartbeatOlderThanADayFreesTheLock)
    {
        // A fixed time is passed to read(), so the age limit can be tested to the millisecond: an
        // age of exactly the limit still holds, and one millisecond more frees the lock.
        const juce::int64 now = 1900000000000;
        struct Case
        {
            juce::String heartbeatLine;
            bool held;
        };
        const Case cases[] = {
            { "heartbeat=" + juce::String (now - OwnerLock::maxHeartbeatAgeMs - 1), false },
            { "heartbeat=" + juce::String (now - OwnerLock::maxHeartbeatAgeMs), true },
            { "heartbeat=" + juce::String (now + 60000), true }, // the future counts as fresh
            { "", true },
            { "heartbeat=0", true },
        };
        for (const auto& c : cases)
        {
            writeLockText ("pid=" + ownPid() + "\r\n" + c.heartbeatLine + "\r\n");
            EXPECT_EQ (OwnerLock::read (copy(), now), c.held) << c.heartbeatLine;
        }
    }

    TEST_F (OwnerLockTest, AFolderNamedLikeALockIsNeitherReadNorRemoved)
    {
        const auto lock = OwnerLock::pathFor (copy());
        ASSERT_TRUE (lock.createDirectory());
        EXPECT_FALSE (OwnerLock::read (copy()));
        OwnerLock::remove (copy());
        EXPECT_TRUE (lock.isDirectory());
        EXPECT_FALSE (isAutosaveInUse (copy()));

        // An empty path must be harmless: writing and removing have to return quietly, and no
        // autosave is in use there.
        OwnerLock::write ({});
        OwnerLock::remove ({});
        EXPECT_FALSE (isAutosaveInUse ({}));
    }

    TEST_F (OwnerLockTest, LivenessOfProcessIds)
    {
        const auto now = juce::Time::currentTimeMillis();
        EXPECT_TRUE (OwnerLock::isOwnerAlive (::getpid(), now));
        EXPECT_TRUE (OwnerLock::isOwnerAlive (::getppid(), now));
        // For kill(), 0 means the caller's process group and -1 every process it may signal, so
        // probing these ids with it could succeed without any single owner existing. The large
        // value would turn into -1 if cut to 32 bits.
        EXPECT_FALSE (OwnerLock::isOwnerAlive (0, now));
        EXPECT_FALSE (OwnerLock::isOwnerAlive (-1, now));
        EXPECT_FALSE (OwnerLock::isOwnerAlive (4294967295LL, now));
    }
} // namespace
} // namespace tulo::project
