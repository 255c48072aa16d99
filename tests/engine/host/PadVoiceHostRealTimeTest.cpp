/*
 * Puts a heavily loaded voice host through 1400 render calls and requires that none of them, nor
 * the starts, notes, chokes and releases between them, allocates memory. Effect chains, the
 * instrument, the strip snapshot and the output buffer are all built before counting begins. After
 * the last release the count goes on while the echoes and reverbs fade.
 */
#include "HostTestSupport.h"

#include "../instrument/FakeHostedInstrument.h"
#include "effects/ChainTestSupport.h"
#include "engine/SidechainBus.h"
#include "state/Identifiers.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;
} // namespace

TEST (PadVoiceHostRealTime, StartsChokesSpansOfAnySizeAndEffectTailsAllocateNothing)
{
    HostFixture f;
    tulo::SidechainBus bus;
    bus.prepare (HostFixture::blockSize);
    f.host.setSidechainBus (&bus);
    auto taps = std::make_unique<tulo::MeterBank>();
    f.host.setMeterTaps (taps.get());
    tulo::StripParamSnapshot snapshot;
    tulo::StripParamSnapshot::Rows rows {};
    for (auto& row : rows)
    {
        row.set (tulo::StripField::eqHi, 3.0f);
        row.set (tulo::StripField::comp, 0.5f);
    }
    snapshot.publish (rows, true);
    f.host.setStripSnapshot (&snapshot);

    for (int pad = 0; pad < 8; ++pad)
    {
        juce::ValueTree chain (tulo::ids::effectChain);
        chain.appendChild (makeSlot (tulo::EffectType::gain, 1, 0, { { "gain", -3.0f } }), nullptr);
        f.host.padChain (pad).tree = chain;
        f.host.padChain (pad).rebuildFromTree();
    }

    // Echoes on pad chains, reverbs and echoes on group chains: their tails run on below.
    for (int pad = 8; pad < 11; ++pad)
    {
        f.host.padChain (pad).tree = chainOf ({ makeSlot (tulo::EffectType::delay, 1, 0, { { "time", 40.0f }, { "feedback", 60.0f } }) });
        f.host.padChain (pad).rebuildFromTree();
    }
    for (int group = 1; group <= 3; ++group)
    {
        f.host.groupChain (group).tree = chainOf ({ makeSlot (tulo::EffectType::reverb, 1, 0, { { "ir", 15.0f } }),
                                                    makeSlot (tulo::EffectType::delay, 2, 1, { { "time", 30.0f } }) });
        f.host.groupChain (group).rebuildFromTree();
    }

    f.host.instruments().setInstrumentFactory ([]
                                               { return std::make_unique<FakeHostedInstrument>(); });
    // Pad 9 also carries one of the echo chains set up above.
    f.host.instruments().rebuildPad (9, makeInstrumentNode (3));
    f.host.instruments().setPadRouting (9, 9 * 256 + 2);

    juce::AudioBuffer<float> out (4, 4096);
    out.clear();
    // The spans include an empty one, a single sample and one of 1000, well beyond the prepared
    // block size of 128.
    constexpr int spans[] { 128, 1, 0, 77, 1000, 128, 3 };

    // The counter comes after all the setup, whose allocations are allowed.
    AllocationCounter counter;
    // Starts fall on every seventh pass and so always meet the first span, while notes and chokes,
    // at periods 11 and 13, move through all seven sizes. Since 7 and 32 share no factor, the
    // starts reach every pad.
    for (int i = 0; i < 400; ++i)
    {
        if (i % 7 == 0)
            f.start (i % 32, i % 5, 1 + i % 8);
        if (i % 11 == 0)
            f.host.instruments().noteOn (9, 60 + i % 12, 100, 26, true);
        if (i % 13 == 0)
            f.host.chokeChannel (i % 5, -1);
        f.host.setPadAudible (i % 32, i % 3 != 0);
        f.host.renderSpan (out, 0, spans[i % std::size (spans)], f.transport, false, nullptr);
    }

    // No more starts: the tails ring out and stop.
    f.host.releaseAll();
    // These passes render 128,000 samples, about 4.9 seconds at the host's rate.
    for (int i = 0; i < 1000; ++i)
        f.host.renderSpan (out, 0, 128, f.transport, false, nullptr);
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_TRUE (allFinite (out));
}
