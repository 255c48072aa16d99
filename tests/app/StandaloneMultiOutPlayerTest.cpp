/*
 * Drives the standalone player by hand in place of an audio driver and inspects the raw output
 * memory it writes. A fixture sounds two pads, one on the main pair and one routed to another
 * pair, so a channel's peak tells which signal landed there. The calls follow a device's life: the
 * offset setting is stored, the player is told a device is about to start, blocks are rendered,
 * and the device is stopped. On that path the tests check where the pairs land, how many outputs
 * the processor is given, and that rendering allocates no memory.
 */
#include "app/StandaloneMultiOutPlayer.h"

#include "processor/ChannelRoutingModel.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulo::test
{
namespace
{
    /** A running device with a given number of active outputs; nothing opens or plays. */
    struct FakeDevice final : juce::AudioIODevice
    {
        explicit FakeDevice (int outputs) : juce::AudioIODevice ("fake", "fake")
        {
            // With zero outputs the mask stays empty, which is how the 64-output test describes a
            // device that has nothing to play through.
            if (outputs > 0)
                active.setRange (0, outputs, true);
        }

        juce::StringArray getOutputChannelNames() override { return {}; }
        juce::StringArray getInputChannelNames() override { return {}; }
        juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
        int getDefaultBufferSize() override { return blockSize; }
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
        void close() override {}
        bool isOpen() override { return true; }
        void start (juce::AudioIODeviceCallback*) override {}
        void stop() override {}
        bool isPlaying() override { return true; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return blockSize; }
        double getCurrentSampleRate() override { return 48000.0; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return active; }
        juce::BigInteger getActiveInputChannels() const override { return {}; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

        // Serves both as the size the device announces and as the length of a normal block, so a
        // block longer than this breaks the announcement on purpose.
        static constexpr int blockSize = 512;
        juce::BigInteger active;
    };

    /** Hits pad 0 (main pair) and pad 1 (routed to the pair at 2) in the first block. */
    struct TwoPadHits final : MidiIntentSource
    {
        MidiIntentList process (const juce::MidiBuffer&, int) override
        {
            // The hits are handed out once in this object's life. A second run on the same fixture
            // would get no new hits, so the cases below build a fixture each.
            if (fired)
                return {};
            fired = true;
            return { hits, 2, 0 };
        }
        void setClock (const MidiClockState&) override {}

        MidiIntent hits[2] = { { 0, 0, 1.0f, true, -1 }, { 0, 1, 1.0f, true, -1 } };
        bool fired = false;
    };

    /** Device memory for one block, filled with garbage the player must not leave behind. */
    struct DeviceBlock
    {
        // The pointers are taken once the channel vectors exist and refer to their heap buffers.
        // Moving a block keeps them valid because a vector move hands its buffer over; a copied
        // block would still point into the source's memory.
        DeviceBlock (int outputs, int samples) : memory ((size_t) outputs, std::vector<float> ((size_t) samples, 0.7f))
        {
            for (auto& channel : memory)
                pointers.push_back (channel.data());
        }

        // A channel the player never wrote reports 0.7, so a peak of exactly 0 shows that the
        // garbage was overwritten with silence.
        float peak (int channel) const
        {
            float p = 0.0f;
            for (auto v : memory[(size_t) channel])
                p = std::max (p, std::abs (v));
            return p;
        }

        std::vector<std::vector<float>> memory;
        std::vector<float*> pointers;
    };

    struct PlayerFixture : ProcessorFixture
    {
        PlayerFixture()
        {
            loadFlatSample (0, 0.6f);
            loadFlatSample (1, 0.6f);
            p().getChannelRoutingModel().setChannelOutput (1, 2, 2);
            engine().setRoutedChannelsStayInMain (false);
        }

        // The processor belongs to the base class and outlives this class's members, so the engine
        // must let go of `hits` before they are destroyed.
        ~PlayerFixture() { engine().setMidiIntentSource (nullptr); }

        /** Starts the player on a device of `outputs` channels and plays a few blocks. */
        DeviceBlock play (int outputs, int offset, int blocks = 8)
        {
            FakeDevice device (outputs);
            // Stored before the device starts, so the player already finds the offset when it sets
            // itself up for this device.
            p().getSettingsStore().set (ids::mainOutputChannel, offset);
            player.audioDeviceAboutToStart (&device);
            p().applyChannelRouting();
            // Installed after the start and just before the loop, so both hits fall into the first
            // rendered block. The default 8 blocks of 512 samples span 4096 samples, about 85 ms
            // at 48 kHz.
            engine().setMidiIntentSource (&hits);

            DeviceBlock last (outputs, FakeDevice::blockSize);
            for (int i = 0; i < blocks; ++i)
            {
                // Fresh garbage for each block: the returned one shows what the last callback
                // wrote, with nothing left over from an earlier block.
                last = DeviceBlock (outputs, FakeDevice::blockSize);
                player.audioDeviceIOCallbackWithContext (nullptr, 0, last.pointers.data(), outputs, FakeDevice::blockSize, {});
            }
            // The device is a local of this method, so the player is told to stop while it still
            // exists.
            player.audioDeviceStopped();
            return last;
        }

        TwoPadHits hits;
        StandaloneMultiOutPlayer player { p() };
    };
} // namespace

TEST (StandaloneMultiOutPlayer, TheMainPairTradesPlacesWithThePairAtAUsableOffset)
{
    struct Case
    {
        int outputs;
        int offset;
        int mainAt; // device channel of the main pair's left side
        int auxAt; // device channel of the pair routed to processor channel 2, or -1 when it does not fit
    };
    // An offset counts when it is even, not negative, and leaves room for a pair; otherwise main
    // stays at 0. With 8 outputs, offset 2 puts main on 2 and 3 and sends the routed pair to 0 and
    // 1. Offset 6 leaves the routed pair at 2, as it trades with nothing there. Offset 8 falls
    // back to 0 on 8 outputs but is used on 70.
    const Case cases[] = {
        { 8, 0, 0, 2 },
        { 8, 2, 2, 0 },
        { 8, 3, 0, 2 },
        { 8, 6, 6, 2 },
        { 8, 8, 0, 2 },
        { 8, -2, 0, 2 },
        { 2, 0, 0, -1 },
        { 2, 2, 0, -1 },
        { 2, 6, 0, -1 },
        { 2, -2, 0, -1 },
        { 70, 0, 0, 2 },
        { 70, 2, 2, 0 },
        { 70, 3, 0, 2 },
        { 70, 6, 6, 2 },
        { 70, 8, 8, 2 },
        { 70, -2, 0, 2 },
    };

    for (const auto& c : cases)
    {
        PlayerFixture f;
        const auto out = f.play (c.outputs, c.offset);
        const auto label = juce::String (c.outputs) + " outputs, offset " + juce::String (c.offset);

        EXPECT_GT (out.peak (c.mainAt), 0.05f) << label;
        EXPECT_GT (out.peak (c.mainAt + 1), 0.05f) << label;
        for (int channel = 0; channel < c.outputs; ++channel)
        {
            const auto sounding = channel == c.mainAt || channel == c.mainAt + 1
                                  || (c.auxAt >= 0 && (channel == c.auxAt || channel == c.auxAt + 1));
            if (! sounding)
            {
                // Compared exactly rather than with a tolerance, since an unused channel must be
                // cleared and not merely quiet.
                EXPECT_EQ (out.peak (channel), 0.0f) << label << ", channel " << channel;
            }
        }
        if (c.auxAt >= 0)
        {
            EXPECT_GT (out.peak (c.auxAt), 0.05f) << label;
            EXPECT_GT (out.peak (c.auxAt + 1), 0.05f) << label;
        }
    }
}

TEST (StandaloneMultiOutPlayer, TheProcessorSeesAtMost64OutputsAndTheRestStaySilent)
{
    PlayerFixture f;
    const auto out = f.play (70, 0);
    // Read after `play` has stopped the device: the count from the last start is still there.
    EXPECT_EQ (f.p().getOutputChannelCount(), 64);
    for (int channel = 64; channel < 70; ++channel)
        EXPECT_EQ (out.peak (channel), 0.0f) << channel;

    FakeDevice none (0);
    f.player.audioDeviceAboutToStart (&none);
    EXPECT_EQ (f.p().getOutputChannelCount(), 0);
    // No channels and a null pointer array: the callback has to return without touching output
    // memory.
    f.player.audioDeviceIOCallbackWithContext (nullptr, 0, nullptr, 0, FakeDevice::blockSize, {});
    f.player.audioDeviceStopped();
}

TEST (StandaloneMultiOutPlayer, BlocksAllocateNothingUpTo64Outputs)
{
    for (const auto outputs : { 2, 31, 32, 64 })
    {
        PlayerFixture f;
        FakeDevice device (outputs);
        // On the 2-output device this offset does not fit and main stays at 0; on the larger ones
        // the pairs trade places, so the counted blocks cover both paths.
        f.p().getSettingsStore().set (ids::mainOutputChannel, 2);
        f.player.audioDeviceAboutToStart (&device);
        f.engine().setMidiIntentSource (&f.hits);
        DeviceBlock shortBlock (outputs, FakeDevice::blockSize);
        // The first blocks settle the engine's own lazy state.
        for (int i = 0; i < 4; ++i)
            f.player.audioDeviceIOCallbackWithContext (nullptr, 0, shortBlock.pointers.data(), outputs, FakeDevice::blockSize, {});

        // Built before the counter, because its own vectors allocate. It holds 1536 samples per
        // channel, three times what the device announced.
        DeviceBlock longBlock (outputs, FakeDevice::blockSize * 3);
        AllocationCounter counter;
        for (int i = 0; i < 50; ++i)
            f.player.audioDeviceIOCallbackWithContext (nullptr, 0, shortBlock.pointers.data(), outputs, FakeDevice::blockSize, {});
        // A device block longer than announced is cut, still without allocating.
        f.player.audioDeviceIOCallbackWithContext (nullptr, 0, longBlock.pointers.data(), outputs, FakeDevice::blockSize * 3, {});
        // Checked before the device is stopped, so whatever stopping allocates is not held against
        // the blocks.
        EXPECT_EQ (counter.allocations(), 0u) << outputs;
        f.player.audioDeviceStopped();
    }
}
} // namespace tulo::test
