/*
 * Exercises a WAV writer from the conversion of a single sample up to the finished file on disk. A
 * test opens a writer on a target path, hands it float buffers, then commits or abandons it, and
 * looks at the target, the number of files in the folder and the samples decoded back. Until the
 * commit the samples live in a temporary beside the target, so file counts of two while open and
 * one afterwards are the main evidence of clean handling. Failures come back as false or as a
 * result with a message, and the target's old text shows that it was kept.
 */
#include "project/document/ExportWavWriter.h"
#include "project/document/ExportTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

using tulo::project::ExportWavWriter;
using namespace tulo::test;

namespace
{
// Both lists need the same length: the buffer is sized from the left one, so a longer right list
// would write past its end and a shorter one would leave samples unset.
juce::AudioBuffer<float> stereo (std::initializer_list<float> left, std::initializer_list<float> right)
{
    juce::AudioBuffer<float> buffer (2, static_cast<int> (left.size()));
    int i = 0;
    for (auto value : left)
        buffer.setSample (0, i++, value);
    i = 0;
    for (auto value : right)
        buffer.setSample (1, i++, value);
    return buffer;
}

TEST (ExportWavWriter, SamplesBecomeTheNearestIntegerAndWhatDoesNotFitIsClampedAndCounted)
{
    // Infinities and NaN go through the same table as ordinary values: infinities clamp to the end
    // of the range on their side, NaN becomes 0, and all of them count as clipped.
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int bits;
        float sample;
        int expected;
        bool clipped;
    };
    // The integer range is lopsided, so -1.0 fits exactly (-32768 at 16 bits) while 1.0 would need
    // 32768 and is clamped to 32767 and counted.
    const Case cases[] {
        { 24, 1.5f, 8388607, true },
        { 24, -1.0f, -8388608, false },
        { 24, 0.5f, 4194304, false },
        { 24, 2.5f / 8388608.0f, 2, false }, // halves go to the even neighbour
        { 24, 3.5f / 8388608.0f, 4, false },
        { 24, inf, 8388607, true },
        { 24, -inf, -8388608, true },
        { 24, nan, 0, true },
        { 24, 1.0e30f, 8388607, true },
        { 16, 0.25f, 8192, false },
        { 16, -1.0f, -32768, false },
        { 16, 1.0f, 32767, true },
        { 16, -inf, -32768, true },
    };

    ExportFolder folder;
    for (const auto& c : cases)
    {
        bool clipped = false;
        const auto word = ExportWavWriter::convertSample (c.sample, c.bits, clipped);
        // The converted word holds the sample in its top bits. Shifting right by 32 - bits, 8
        // places at 24 bits and 16 at 16 bits, brings it down to the plain integer with its sign
        // kept.
        EXPECT_EQ (word >> (32 - c.bits), c.expected) << c.bits << " bits, " << c.sample;
        EXPECT_EQ (clipped, c.clipped) << c.bits << " bits, " << c.sample;

        // And the same value comes back out of a written file.
        const auto target = folder.file ("case.wav");
        ExportWavWriter writer;
        ASSERT_TRUE (writer.open (target, 44100.0, c.bits).ok);
        ASSERT_TRUE (writer.write (stereo ({ c.sample }, { 0.0f }), 0, 1));
        // The right sample is 0.0 and never clips, so the count can come from the left sample
        // alone.
        EXPECT_EQ (writer.getClippedSamples(), c.clipped ? 1 : 0);
        ASSERT_TRUE (writer.commit().ok);
        const auto decoded = decodeWav (target);
        ASSERT_TRUE (decoded.ok);
        EXPECT_EQ (decoded.bits, c.bits);
        EXPECT_EQ (decoded.integers[0][0], c.expected) << c.bits << " bits, " << c.sample;
    }
}

// Whole runs are converted several samples at a time: every sample of a long run, the awkward
// values at every position within such a group, gives the word and the clamp count that
// the sample converted alone gives, at both depths.
TEST (ExportWavWriter, ARunOfSamplesConvertsAsEachSampleAlone)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    // Twenty values: full scale and just around it, exact halves at both depths, infinities, NaN,
    // negative zero and a denormal.
    const float awkward[] { 1.5f, -1.0f, 0.999999f, -1.0000001f, 2.5f / 8388608.0f, 3.5f / 8388608.0f, -2.5f / 8388608.0f,
                            0.5f / 32768.0f, 1.5f / 32768.0f, -0.5f / 32768.0f, inf, -inf, nan, 1.0e30f, -1.0e30f,
                            -0.0f, 1.0e-40f, (32767.5f / 32768.0f), (8388607.5f / 8388608.0f), -1.0f - 0.5f / 32768.0f };
    constexpr int frames = 5000;
    juce::AudioBuffer<float> source (2, frames);
    std::uint32_t seed = 99u;
    for (int i = 0; i < frames; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed give a fraction from 0 up to 1, so the noise spans -1.3 to
        // 1.3 and part of it clips. The right channel takes half of that and stays within range.
        const auto noise = ((float) (seed >> 8) / 16777216.0f - 0.5f) * 2.6f;
        source.setSample (0, i, i < 400 ? awkward[(size_t) i % std::size (awkward)] : noise);
        // Stepping by 7 through 20 values reaches each of them, since the two share no factor: 3,
        // 10, 17, 4 and so on. The two channels thus hold different values at the same frame.
        source.setSample (1, i, i < 400 ? awkward[(size_t) (i * 7 + 3) % std::size (awkward)] : -noise * 0.5f);
    }

    ExportFolder folder;
    for (const int bits : { 16, 24 })
    {
        SCOPED_TRACE (testing::Message() << bits << " bits");
        std::int64_t expectedClipped = 0;
        std::vector<std::vector<int>> expected (2);
        // The expected words start at frame 3 because the write below does too, and they are kept
        // per channel to match the layout of the decoded integers.
        for (int c = 0; c < 2; ++c)
            for (int i = 3; i < frames; ++i)
            {
                bool clipped = false;
                expected[(size_t) c].push_back (ExportWavWriter::convertSample (source.getSample (c, i), bits, clipped) >> (32 - bits));
                expectedClipped += clipped ? 1 : 0;
            }
        // Without plenty of clipped samples, equal counts further down would prove little.
        ASSERT_GT (expectedClipped, 100);

        const auto target = folder.file ("run.wav");
        ExportWavWriter writer;
        ASSERT_TRUE (writer.open (target, 44100.0, bits).ok);
        ASSERT_TRUE (writer.write (source, 3, frames - 3));
        EXPECT_EQ (writer.getClippedSamples(), expectedClipped);
        ASSERT_TRUE (writer.commit().ok);
        const auto decoded = decodeWav (target);
        ASSERT_TRUE (decoded.ok);
        EXPECT_EQ (decoded.integers, expected);
    }
}

TEST (ExportWavWriter, CommitReplacesTheTargetWithTheWholeStereoFile)
{
    ExportFolder folder;
    const auto target = folder.file ("mix.wav");
    ASSERT_TRUE (target.replaceWithText ("an older file"));

    // Longer than one conversion chunk, from an offset, and a mono source (silent right side).
    juce::AudioBuffer<float> mono (1, 10000);
    for (int i = 0; i < mono.getNumSamples(); ++i)
        mono.setSample (0, i, std::sin (0.01f * static_cast<float> (i)) * 0.5f);

    ExportWavWriter writer;
    ASSERT_TRUE (writer.open (target, 48000.0, 24).ok);
    ASSERT_TRUE (writer.write (mono, 100, 9000));
    EXPECT_EQ (writer.getFramesWritten(), 9000);
    EXPECT_EQ (target.loadFileAsString(), "an older file"); // untouched until the commit
    // The two files are the old target and the writer's temporary.
    EXPECT_EQ (folder.fileCount(), 2);

    ASSERT_TRUE (writer.commit().ok);
    EXPECT_FALSE (writer.isOpen());
    EXPECT_EQ (folder.fileCount(), 1); // no temporary left behind

    const auto decoded = decodeWav (target);
    ASSERT_TRUE (decoded.ok);
    EXPECT_EQ (decoded.rate, 48000.0);
    EXPECT_EQ (decoded.channels, 2);
    ASSERT_EQ (decoded.audio.getNumSamples(), 9000);
    // Frame i of the file is frame 100 + i of the source. Rounding to 24 bits is off by at most
    // about 6e-8, well inside the tolerance.
    for (int i = 0; i < 9000; i += 97)
    {
        EXPECT_NEAR (decoded.audio.getSample (0, i), mono.getSample (0, 100 + i), 1.0e-6f) << i;
        EXPECT_EQ (decoded.audio.getSample (1, i), 0.0f) << i;
    }
}

TEST (ExportWavWriter, AnUncommittedFileLeavesNothingAndKeepsTheTarget)
{
    ExportFolder folder;
    const auto target = folder.file ("keep.wav");
    ASSERT_TRUE (target.replaceWithText ("keep me"));
    const auto signal = stereo ({ 0.1f, 0.2f }, { 0.3f, 0.4f });

    {
        ExportWavWriter writer;
        ASSERT_TRUE (writer.open (target, 44100.0, 16).ok);
        ASSERT_TRUE (writer.write (signal, 0, 2));
        // Discarding closes the writer, so a later write is refused and a commit reports that
        // nothing is open, yet the same object can be opened again.
        writer.discard();
        EXPECT_FALSE (writer.write (signal, 0, 2));
        EXPECT_EQ (writer.commit().message, "Export writer is not open");

        ASSERT_TRUE (writer.open (target, 44100.0, 16).ok);
        ASSERT_TRUE (writer.open (target, 44100.0, 24).ok); // the first temporary goes
        // The target and one temporary: opening a second time must not leave the first temporary
        // lying about.
        EXPECT_EQ (folder.fileCount(), 2);
        ASSERT_TRUE (writer.write (signal, 0, 2));
    } // destroyed while open

    EXPECT_EQ (folder.fileCount(), 1);
    EXPECT_EQ (target.loadFileAsString(), "keep me");
}

TEST (ExportWavWriter, OpenRefusesWhatItCannotWrite)
{
    ExportFolder folder;
    const auto blocker = folder.file ("plain");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    struct Case
    {
        juce::File target;
        double rate;
        int bits;
        juce::String message;
    };
    // The last target lies below a plain file, so its parent folder cannot be created and the
    // message names that folder. The others fail on the path, the depth or the rate; NaN is
    // refused just like a rate of zero.
    const Case cases[] {
        { juce::File(), 44100.0, 24, "No file to export to" },
        { folder.file ("a.wav"), 44100.0, 20, "Unsupported bit depth" },
        { folder.file ("a.wav"), 44100.0, 32, "Unsupported bit depth" },
        { folder.file ("a.wav"), 0.0, 24, "Invalid export format" },
        { folder.file ("a.wav"), std::nan (""), 16, "Invalid export format" },
        { blocker.getChildFile ("inner").getChildFile ("a.wav"), 44100.0, 24, "Could not create inner" },
    };
    for (const auto& c : cases)
    {
        ExportWavWriter writer;
        const auto result = writer.open (c.target, c.rate, c.bits);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.message, c.message);
        EXPECT_FALSE (writer.isOpen());
    }
    // The blocker is the one file there, so no refused open left a temporary.
    EXPECT_EQ (folder.fileCount(), 1);

    // A folder that does not exist yet is made.
    ExportWavWriter writer;
    EXPECT_TRUE (writer.open (folder.file ("new").getChildFile ("b.wav"), 44100.0, 24).ok);
}

TEST (ExportWavWriter, AFullDiskFailsTheWritesAndTheCommitAndKeepsTheTarget)
{
    ExportFolder folder;
    const auto target = folder.file ("full.wav");
    ASSERT_TRUE (target.replaceWithText ("old"));

    juce::AudioBuffer<float> block (2, 4096);
    block.clear();
    ExportWavWriter writer;
    ASSERT_TRUE (writer.open (target, 44100.0, 24).ok);
    auto refused = false;
    {
        // A block takes 4096 x 2 x 3 = 24576 bytes, so three of them already pass the 65536 byte
        // limit, and twenty leave ample room for a refusal that comes late through buffering.
        const FileSizeLimit limit (64 * 1024);
        for (int i = 0; i < 20 && ! refused; ++i)
            refused = ! writer.write (block, 0, block.getNumSamples());
    }
    EXPECT_TRUE (refused);
    EXPECT_TRUE (writer.hasFailed());
    // The failure sticks: even a short write after the limit's scope has ended is refused.
    EXPECT_FALSE (writer.write (block, 0, 16));

    // Committing after a failed write must not swap in a truncated file. It reports the target's
    // name, removes the temporary and leaves the old contents.
    const auto result = writer.commit();
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "Could not write full.wav");
    EXPECT_EQ (folder.fileCount(), 1);
    EXPECT_EQ (target.loadFileAsString(), "old");
}
} // namespace
