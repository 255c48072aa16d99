/*
 * Proves that playing pads and rendering them allocates no memory. Everything that may allocate,
 * such as loading pads, decoding the preview and creating the block, is done first; then a counter
 * watches 600 rounds of mixed commands, each followed by a render.
 */
#include "EngineTestSupport.h"

#include "state/BankMultiMode.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;
} // namespace

TEST (AudioEngineRealTime, CommandsStartsTheDrainAndTheRenderAllocateNothing)
{
    EngineFixture f;
    // Pads 0 to 23 hold samples, spread over six channels and two trigger modes. Pad 24 has an
    // instrument, pad 25 one that is not ready, and pads 26 and 27 are left empty, so the loop
    // over 28 pads meets each kind.
    for (int pad = 0; pad < 24; ++pad)
    {
        f.pad (pad).setChannelAssignment (pad % 6);
        f.pad (pad).setTriggerMode (pad % 2);
        f.load (pad, toneBuffer (200.0 + pad * 10.0, 0.5));
    }
    f.hostInstrument (24);
    f.hostInstrument (25).ready = false;
    f.pads.getBankMultiMode (1)->applyState (tulo::BankMultiMode::makeMultiLevelState (f.pad (8), 0));

    // A preview sounding as well: decoded before counting.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tulo-engine-rt-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    const auto samples = makeSine (700.0, engineTestRate, 26040, 0.3f);
    juce::AudioBuffer<float> wav (1, 26040);
    wav.copyFrom (0, 0, samples.data(), 26040);
    writeWav (folder.getChildFile ("p.wav"), wav, engineTestRate);
    f.engine.previewFile (folder.getChildFile ("p.wav"));
    ASSERT_TRUE (pumpUntil ([&]
                            { return f.engine.previewDecodeCount() == 1; },
                            5000));

    juce::AudioBuffer<float> block (2, 4 * EngineFixture::blockSize);
    // The lengths repeat every six rounds and include an empty block. The buffer holds four
    // prepared blocks, enough for the longest.
    constexpr int lengths[] { 128, 1, 0, 300, 512, 77 }; // and longer than prepared
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // Counting begins here, so setup that allocates has to stay above this line.
    AllocationCounter counter;
    for (int i = 0; i < 600; ++i)
    {
        const auto pad = i % 28;
        f.engine.triggerPad (pad, 0.5f + (i % 5) * 0.1f);
        if (i % 3 == 0)
            f.engine.releasePad ((pad + 7) % 28);
        if (i % 7 == 0)
            f.engine.cutPadFromEditor ((pad + 3) % 28);
        if (i % 11 == 0)
            f.engine.setPlayingRegion (pad, 0.1f, 0.9f, 0.5f);
        if (i % 13 == 0)
        {
            f.engine.pressPad (pad, 1.0f);
            f.engine.liftPad (pad);
            f.engine.triggerPadDirect (pad, nan, 0.0f);
            f.engine.stopAllRepeats();
        }
        block.clear();
        f.engine.renderPadBlock (block, lengths[(size_t) i % std::size (lengths)]);
        f.engine.editorPlayhead (pad);
    }
    EXPECT_EQ (counter.allocations(), 0u);
    // The buffer is cleared each round, so this looks at the last render, 77 samples at i = 599.
    // The final NaN velocity is sent at i = 598, since 598 = 13 × 46, one round earlier, so a
    // voice spoiled by it would still show here.
    EXPECT_TRUE (allFinite (block));
    folder.deleteRecursively();
}
