/*
 * Checks the live snapshot that a pad keeps beside its tree node, from which another thread can
 * read values while the tree changes. Tests write through PadParameters or straight to the node
 * and read the result at once, since tree listeners run inside the write. The concurrency tests
 * also demand a number of overlapping reads, because a run without overlap would prove nothing.
 */
#include "state/Identifiers.h"
#include "state/OverlappingThreads.h"
#include "state/PadParameters.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

using tulo::PadLiveSnapshot;
using tulo::PadParameters;
namespace ids = tulo::ids;

namespace
{
// node and the handle given to pad refer to the same tree data, so a write through node reaches
// the pad. live comes last because it refers into pad.
struct PadFixture
{
    juce::ValueTree node { ids::pad };
    PadParameters pad { juce::ValueTree (node), 0, 1 };
    const PadLiveSnapshot& live = pad.getLiveSnapshot();
};
} // namespace

TEST (PadLiveSnapshot, RoutingWordCarriesChannelHighAndGroupLow)
{
    PadFixture f;
    f.pad.setChannelAssignment (5);
    f.pad.setMixGroup (9);

    // Channel and group share one 64-bit word, so a single read yields both; here it is
    // 0x500000009.
    const auto word = f.live.routingWord.get();
    EXPECT_EQ (word >> 32, 5u);
    EXPECT_EQ (word & 0xffffffffu, 9u);
}

TEST (PadLiveSnapshot, DirectTreeWritesAreReadWithTheSnapshotRules)
{
    PadFixture f;

    // Reading rules differ by field. A missing note gives -1 and 300 is cut to 127, while a MIDI
    // channel of 40 passes unchanged. Mode texts must match in case, otherwise the value is 0. NaN
    // for the cutoff gives 1000, whereas -5 is raised to the minimum of 20.
    f.node.setProperty (ids::padMidiNote, 40, nullptr);
    EXPECT_EQ (f.live.padMidiNote.get(), 40);
    f.node.removeProperty (ids::padMidiNote, nullptr);
    EXPECT_EQ (f.live.padMidiNote.get(), -1);
    f.node.setProperty (ids::padMidiNote, 300, nullptr);
    EXPECT_EQ (f.live.padMidiNote.get(), 127);

    f.node.setProperty (ids::triggerMode, "Gate", nullptr);
    EXPECT_EQ (f.live.triggerMode.get(), 0);
    f.node.setProperty (ids::triggerMode, "gate", nullptr);
    EXPECT_EQ (f.live.triggerMode.get(), 1);

    f.node.setProperty (ids::audioMode, "MonoSum", nullptr);
    EXPECT_EQ (f.live.audioMode.get(), 0);
    f.node.setProperty (ids::audioMode, "monoR", nullptr);
    EXPECT_EQ (f.live.audioMode.get(), 3);

    f.node.setProperty (ids::multiFilterCutoff, std::numeric_limits<double>::quiet_NaN(), nullptr);
    EXPECT_EQ (f.live.multiFilterCutoff.get(), 1000.0f);
    f.node.setProperty (ids::multiFilterCutoff, -5.0, nullptr);
    EXPECT_EQ (f.live.multiFilterCutoff.get(), 20.0f);

    f.node.setProperty (ids::chebyshevBrightness, 9.0, nullptr);
    EXPECT_EQ (f.live.chebyshevBrightness.get(), 1.6f);
    f.node.removeProperty (ids::chebyshevBrightness, nullptr);
    EXPECT_EQ (f.live.chebyshevBrightness.get(), 0.5f);

    f.node.setProperty (ids::finePitchCents, 250.0, nullptr);
    EXPECT_EQ (f.live.finePitchCents.get(), 100.0f);

    f.node.setProperty (ids::padMidiChannel, 40, nullptr);
    EXPECT_EQ (f.live.padMidiChannel.get(), 40);
}

TEST (PadLiveSnapshot, ChildNodeChangesLeaveTheSnapshotAlone)
{
    PadFixture f;
    f.pad.setVolume (0.5f);

    // The region gets a property with the same identifier as the pad's volume, and a listener on
    // the pad's node also hears changes in its children. Without a check of which node changed,
    // 0.1 would replace 0.5.
    auto regions = f.pad.getRegionsTree();
    juce::ValueTree region (ids::region);
    regions.appendChild (region, nullptr);
    region.setProperty (ids::volume, 0.1, nullptr);

    EXPECT_EQ (f.live.volume.get(), 0.5f);
}

TEST (PadLiveSnapshot, SampleIdIsCutAfter1023Bytes)
{
    PadFixture f;

    const auto exact = juce::String::repeatedString ("a", 1023);
    f.pad.assignSampleId (exact);
    EXPECT_EQ (f.pad.getSampleId(), exact);

    const auto longer = juce::String::repeatedString ("b", 1500);
    f.pad.assignSampleId (longer);
    EXPECT_EQ (f.pad.getSampleId(), longer.substring (0, 1023));
    // The cut affects the snapshot alone; the node keeps all 1500 characters.
    EXPECT_EQ (f.node[ids::sampleId].toString(), longer);

    // A cut inside a multi-byte character hands back only whole characters.
    const auto accented = juce::String::repeatedString ("a", 1022) + juce::String::fromUTF8 ("\xc3\xa9xyz");
    // 1022 letters plus the two bytes of the accented letter make 1024, so byte 1023 would be half
    // a character and is dropped. The text after it does not move up.
    f.pad.assignSampleId (accented);
    EXPECT_EQ (f.pad.getSampleId(), juce::String::repeatedString ("a", 1022));

    f.pad.assignSampleId ({});
    EXPECT_EQ (f.pad.getSampleId(), "");
}

TEST (PadLiveSnapshotConcurrency, ReaderNeverSeesAMixtureOfTwoIds)
{
    PadLiveSnapshot snapshot;
    const auto longId = juce::String::repeatedString ("L", 1023);
    const juce::String shortId ("short");
    // Published before the run, so that the first read already finds one of the two ids.
    snapshot.publishSampleId (shortId);
    int mixtures = 0;

    const auto counts = tulo::test::runOverlapping (
        [&]
        {
            const auto id = snapshot.getSampleId();
            if (id != longId && id != shortId)
                ++mixtures;
        },
        [&] (int round)
        {
            snapshot.publishSampleId ((round & 1) == 0 ? longId : shortId);
            // Ids change now and then, not back to back: a writer that never paused could keep
            // a slowed reader (as under a sanitizer) retrying for minutes. A yield is not enough
            // where both threads have a core of their own: the writer is back at once.
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        },
        20000,
        1000);

    EXPECT_GE (counts.overlappingReads, 1000);
    EXPECT_EQ (mixtures, 0);
}

TEST (PadLiveSnapshotConcurrency, WordFieldsAreReadWhileTheTreeChanges)
{
    PadFixture f;
    bool sawBadRouting = false;
    float volumes = 0.0f;

    const auto counts = tulo::test::runOverlapping (
        [&]
        {
            const auto word = f.live.routingWord.get();
            const auto channel = PadLiveSnapshot::routingChannel (word);
            const auto group = PadLiveSnapshot::routingMixGroup (word);
            if (channel < 1 || channel > 32 || group < 1 || group > 32)
                sawBadRouting = true;
            volumes += f.live.volume.get();
        },
        [&] (int round)
        {
            // The channel stays within 1 to 32, so a number outside that range in the reader could
            // only come from a broken read.
            f.pad.setChannelAssignment (1 + round % 32);
            f.pad.setVolume (static_cast<float> (round % 100) / 100.0f);
        },
        5000,
        1000);

    EXPECT_GE (counts.overlappingReads, 1000);
    // The sum gives the volume reads a use, and this check would also fail on NaN.
    EXPECT_GE (volumes, 0.0f);
    EXPECT_FALSE (sawBadRouting);
}

TEST (PadLiveSnapshot, AudioThreadReadsTheIdWithoutAllocating)
{
    PadFixture f;
    f.pad.assignSampleId ("content:0123456789abcdef");

    tulo::PadLiveSnapshot::SampleIdText text;
    // Created after the id is assigned, so that setup is not counted. The count is checked before
    // the text becomes a juce::String, which allocates.
    tulo::test::AllocationCounter counter;
    const auto length = f.live.readSampleId (text);
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (juce::String::fromUTF8 (text.data(), static_cast<int> (length)), "content:0123456789abcdef");
}
