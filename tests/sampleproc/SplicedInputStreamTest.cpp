/*
 * Checks a stream that replaces byte ranges of its source against the text those replacements
 * should give. Draining it in chunks of several sizes, first from the start and then after seeks,
 * exposes errors at the seams between source and replacement.
 */
#include "sampleproc/SplicedInputStream.h"

#include <gtest/gtest.h>

using tulo::SplicedInputStream;

namespace
{
juce::String readAll (SplicedInputStream& stream, int step)
{
    juce::String text;
    char buffer[64] {};
    // The step must not exceed the 64 bytes of the buffer.
    for (int got = 0; (got = stream.read (buffer, step)) > 0;)
        text += juce::String (buffer, static_cast<size_t> (got));
    return text;
}
} // namespace

TEST (SplicedInputStream, ReadsTheSourceWithItsRangesReplacedAtAnyStepAndPosition)
{
    const juce::String source ("0123456789abcdefghij");
    std::vector<SplicedInputStream::Splice> splices;
    // Positions count source bytes and are deliberately out of order: 10, 2, 19.
    splices.push_back ({ 10, 3, juce::MemoryBlock ("ABCDEF", 6) }); // "abc" grows
    splices.push_back ({ 2, 2, juce::MemoryBlock() }); // "23" goes
    splices.push_back ({ 19, 1, juce::MemoryBlock ("!", 1) }); // the last byte
    const juce::String expected ("01456789ABCDEFdefghi!");

    for (const auto step : { 1, 2, 3, 7, 64 })
    {
        SplicedInputStream stream (std::make_unique<juce::MemoryInputStream> (source.toRawUTF8(), 20, true), splices);
        EXPECT_EQ (stream.getTotalLength(), expected.length());
        EXPECT_EQ (readAll (stream, step), expected) << step;
        EXPECT_TRUE (stream.isExhausted());

        // In the output, 8 to 13 is the inserted text, 20 the last byte, 21 the end; 30 lies past
        // it and must read as empty.
        for (const auto at : { 0, 3, 8, 13, 14, 20, 21, 30 })
        {
            ASSERT_TRUE (stream.setPosition (at));
            EXPECT_EQ (readAll (stream, step), expected.substring (at)) << "from " << at << " by " << step;
        }
    }
}
