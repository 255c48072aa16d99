#include "project/format/WriteBehind.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <thread>

using tulo::project::WriteBehind;

// A file still being written goes to the disk when asked, on the background thread, and stays
// as written: the writer goes on appending to it through its own stream afterwards. A file
// already gone by the time its flush comes is passed over.
TEST (WriteBehind, FlushesARequestedFileAndLeavesItAsWritten)
{
    const auto folder = tulo::test::createUniqueTemporaryFolder ("write-behind");
    const auto file = folder.getChildFile ("take.wav");
    const auto gone = folder.getChildFile ("gone.wav");
    juce::MemoryBlock first (1 << 20), second (1 << 19);
    first.fillWith (0x5a);
    second.fillWith (0xa5);
    {
        WriteBehind behind;
        const auto slot = behind.add (file);
        const auto goneSlot = behind.add (gone);
        ASSERT_EQ (slot, 0);
        ASSERT_EQ (goneSlot, 1);

        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        stream.write (first.getData(), first.getSize());
        stream.flush();
        behind.request (slot);
        behind.request (goneSlot);
        behind.request (-1); // an export past the slots asks with −1: nothing happens
        behind.request (7);
        while (behind.getFlushesDone() < 2)
            std::this_thread::yield();

        stream.write (second.getData(), second.getSize());
    }

    juce::MemoryBlock read;
    ASSERT_TRUE (file.loadFileAsData (read));
    ASSERT_EQ (read.getSize(), first.getSize() + second.getSize());
    EXPECT_EQ (std::memcmp (read.getData(), first.getData(), first.getSize()), 0);
    EXPECT_EQ (std::memcmp (static_cast<const char*> (read.getData()) + first.getSize(), second.getData(), second.getSize()), 0);
    EXPECT_FALSE (gone.exists());
    folder.deleteRecursively();
}

// Every slot taken, a further file gets none and its requests are ignored.
TEST (WriteBehind, GivesNoSlotPastTheLast)
{
    WriteBehind behind;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    for (int i = 0; i < WriteBehind::maxFiles; ++i)
        ASSERT_EQ (behind.add (folder.getChildFile ("stem" + juce::String (i) + ".wav")), i);
    EXPECT_EQ (behind.add (folder.getChildFile ("one-more.wav")), -1);
}
