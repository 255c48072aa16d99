#include "project/document/ExportWriterThread.h"
#include "project/document/ExportTestSupport.h"
#include "project/document/ExportWavWriter.h"
#include "project/format/WriteBehind.h"

#include <gtest/gtest.h>

#include <vector>

using tulo::project::ExportWavWriter;
using tulo::project::ExportWriterThread;
using tulo::project::WriteBehind;
using namespace tulo::test;

// Blocks of every length handed over faster than a file takes them (the queue fills and the
// render waits) reach each file in order: two files written beside the render hold the
// samples that the same blocks written one after another on the render's thread give, one of
// them a mono source, and a file left out of a block gets nothing from it.
TEST (ExportWriterThread, EveryFileHoldsTheBlocksInTheOrderTheyCame)
{
    constexpr int blockFrames = 96, blocks = 1500;
    juce::AudioBuffer<float> stereo (2, blockFrames), mono (1, blockFrames);

    ExportFolder folder;
    ExportWavWriter direct[2], beside[2];
    for (int f = 0; f < 2; ++f)
    {
        ASSERT_TRUE (direct[f].open (folder.file ("direct" + juce::String (f) + ".wav"), 48000.0, 24).ok);
        ASSERT_TRUE (beside[f].open (folder.file ("beside" + juce::String (f) + ".wav"), 48000.0, 24).ok);
    }

    {
        WriteBehind behind;
        std::vector<int> behindSlots { behind.add (beside[0].getTemporaryFile()), behind.add (beside[1].getTemporaryFile()) };
        ExportWriterThread thread ({ &beside[0], &beside[1] }, { nullptr, nullptr }, behindSlots, behind, 20000, blockFrames, blockFrames);
        auto value = 0;
        for (int block = 0; block < blocks; ++block)
        {
            for (int i = 0; i < blockFrames; ++i, ++value)
            {
                stereo.setSample (0, i, (float) (value % 4001 - 2000) / 2048.0f);
                stereo.setSample (1, i, (float) (value % 777) / -1024.0f);
                mono.setSample (0, i, (float) (value % 3001) / 4096.0f);
            }
            const auto start = block % 7;
            const auto count = 1 + (block * 37) % (blockFrames - start);
            thread.add (0, stereo, blockFrames, start, count);
            ASSERT_TRUE (direct[0].write (stereo, start, count));
            if (block % 5 != 0)
            {
                thread.add (1, mono, blockFrames, 0, blockFrames - start);
                ASSERT_TRUE (direct[1].write (mono, 0, blockFrames - start));
            }
            thread.send();
        }
        EXPECT_TRUE (thread.finish());
        EXPECT_FALSE (thread.hasFailed());
    }

    for (int f = 0; f < 2; ++f)
    {
        EXPECT_EQ (beside[f].getFramesWritten(), direct[f].getFramesWritten());
        ASSERT_TRUE (direct[f].commit().ok);
        ASSERT_TRUE (beside[f].commit().ok);
        const auto expected = decodeWav (direct[f].getTarget());
        const auto actual = decodeWav (beside[f].getTarget());
        ASSERT_TRUE (expected.ok && actual.ok);
        EXPECT_GT (expected.integers[0].size(), (size_t) blocks);
        EXPECT_EQ (actual.integers, expected.integers) << "file " << f;
    }
}
