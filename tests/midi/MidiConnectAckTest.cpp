/*
 * Checks the stored list of acknowledged device names: what gets in, how it is written to disk,
 * and what a damaged or unwritable file leads to. Each test works in its own temporary folder, and
 * reading back is done by building a second MidiConnectAck on the same folder.
 */
#include "midi/MidiConnectAck.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using namespace tulo::test;

struct AckFolder
{
    ~AckFolder() { folder.deleteRecursively(); }
    juce::File folder = createUniqueTemporaryFolder ("tulo-ack");
};

TEST (MidiConnectAck, AcknowledgedNamesAreListedOnceExactlyAndKept)
{
    AckFolder where;
    // The test does not create this subfolder, so the first acknowledged name has to bring it into
    // being.
    const auto folder = where.folder.getChildFile ("settings");
    {
        MidiConnectAck ack (folder);
        ack.acknowledge ({});
        EXPECT_FALSE (folder.getChildFile (MidiConnectAck::fileName).exists()) << "an empty name does nothing";
        ack.acknowledge ("My Keys");
        ack.acknowledge ("My Keys");
        ack.acknowledge ("Pads");
        EXPECT_EQ (ack.getNames(), juce::StringArray ("My Keys", "Pads"));
        EXPECT_TRUE (ack.isAcknowledged ("My Keys"));
        EXPECT_FALSE (ack.isAcknowledged ("my keys"));
        EXPECT_FALSE (ack.isAcknowledged ({}));
    }

    const auto file = folder.getChildFile (MidiConnectAck::fileName);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    // The list starts at the very first byte, with no byte order mark before it.
    EXPECT_EQ (static_cast<const char*> (bytes.getData())[0], '[');
    EXPECT_TRUE (text.contains ("\r\n"));
    // With every CR LF pair taken out, a line feed still left would be a bare one.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);

    MidiConnectAck again (folder);
    EXPECT_EQ (again.getNames(), juce::StringArray ("My Keys", "Pads"));
}

TEST (MidiConnectAck, AFileThatIsNoListOfNamesGivesNone)
{
    AckFolder where;
    const auto file = where.folder.getChildFile (MidiConnectAck::fileName);
    juce::String deep;
    for (int i = 0; i < 100000; ++i)
        deep << "[";

    // In the last case the empty name and the second A are dropped, and the number 3 is taken as
    // text.
    const std::vector<std::pair<juce::String, juce::StringArray>> cases {
        { R"({"names": ["My Keys"]})", {} },
        { "not json", {} },
        { deep, {} },
        { R"(["A", "", "B", "A", 3])", juce::StringArray ("A", "B", "3") },
    };
    for (const auto& [content, expected] : cases)
    {
        ASSERT_TRUE (file.replaceWithText (content));
        MidiConnectAck ack (where.folder);
        EXPECT_EQ (ack.getNames(), expected) << content.substring (0, 40);
    }
}

TEST (MidiConnectAck, ANameThatCannotBeSavedIsDropped)
{
    AckFolder where;
    // A file where the folder should be: nothing can be written below it.
    const auto blocked = where.folder.getChildFile ("blocked");
    ASSERT_TRUE (blocked.replaceWithText ("x"));
    MidiConnectAck ack (blocked);
    // The name must not stay in memory either when it could not be written.
    ack.acknowledge ("My Keys");
    EXPECT_FALSE (ack.isAcknowledged ("My Keys"));
    EXPECT_TRUE (ack.getNames().isEmpty());
}
} // namespace
