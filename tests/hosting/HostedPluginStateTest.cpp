/*
 * Checks the parts of plug-in hosting that need no loaded plug-in: finding a stored identity among
 * the known ones, writing and reading that identity and the knob list in a value tree, and
 * cleaning rendered samples. The descriptions are made up and their paths need not exist, since
 * resolving compares fields only. The sanitising tests feed in NaN, infinite and huge samples and
 * check both the samples left behind and the returned peak in decibels, where -120 stands for
 * silence.
 */
#include "hosting/HostedPluginState.h"
#include "hosting/HostedEffect.h"
#include "hosting/HostedInstantiation.h"

#include "HostingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace tulo;
using namespace tulo::test;

juce::PluginDescription entry (int uid, const char* name, const char* maker, const char* format, const char* file)
{
    juce::PluginDescription d;
    d.uniqueId = uid;
    d.name = name;
    d.manufacturerName = maker;
    d.pluginFormatName = format;
    d.fileOrIdentifier = file;
    return d;
}

TEST (HostingContext, StoredIdentitiesResolveByIdThenByNameMakerAndFormat)
{
    HostingWorld world;
    // Two entries share id 7 and two share the name "Blocked", so the cases can tell which of
    // several matches is taken.
    const juce::PluginDescription listed[] = {
        entry (7, "Tone", "Tulo Tests", "VST3", "/new/Tone.vst3"),
        entry (7, "Tone Copy", "Tulo Tests", "VST3", "/other/ToneCopy.vst3"),
        entry (9, "Echo", "Maker", "VST3", "/new/Echo.vst3"),
        entry (11, "Blocked", "Maker", "VST3", "/bad/Blocked.vst3"),
        entry (12, "Blocked", "Maker", "VST3", "/good/Blocked.vst3"),
    };
    // The known list puts each new entry first; adding from the back keeps this order.
    for (int i = (int) std::size (listed) - 1; i >= 0; --i)
        world.known.addType (listed[i]);
    ASSERT_EQ (world.known.getTypes()[0].fileOrIdentifier, "/new/Tone.vst3");
    world.blacklist.add ("/bad/Blocked.vst3");
    world.blacklist.add ("/stored/blacklisted.vst3");

    struct Case
    {
        const char* what;
        juce::PluginDescription stored;
        const char* resolvedFile; // nullptr: does not resolve
    };
    // The stored path does not take part in the match: /old/Tone.vst3 resolves to /new/Tone.vst3
    // by id 7. It matters only when it is blacklisted itself, which refuses the lookup although id
    // 7 is listed. For "Blocked", id 0 skips the id pass and the name finds /bad/Blocked.vst3
    // first; being blacklisted, it ends the search, and the equally named entry in /good is not
    // tried.
    const Case cases[] = {
        { "a moved bundle is found by its id", entry (7, "Tone", "Tulo Tests", "VST3", "/old/Tone.vst3"), "/new/Tone.vst3" },
        { "an empty format matches any", entry (9, "", "", "", "/old/Echo.vst3"), "/new/Echo.vst3" },
        { "another format does not match by id", entry (9, "", "", "AU", "/old/Echo.vst3"), nullptr },
        { "an unknown id falls back to name, maker and format", entry (99, "Echo", "Maker", "VST3", ""), "/new/Echo.vst3" },
        { "the name pass wants the maker too", entry (99, "Echo", "Other", "VST3", ""), nullptr },
        { "the first of two entries with one id wins", entry (7, "", "", "VST3", ""), "/new/Tone.vst3" },
        { "a blacklisted match ends the search", entry (0, "Blocked", "Maker", "VST3", ""), nullptr },
        { "a blacklisted stored file is not looked up", entry (7, "Tone", "Tulo Tests", "VST3", "/stored/blacklisted.vst3"), nullptr },
        { "id 0 and no name never resolve, whatever the file", entry (0, "", "", "VST3", "/new/Tone.vst3"), nullptr },
    };

    for (const auto& c : cases)
    {
        juce::PluginDescription resolved;
        const auto found = world.context().findKnownDescription (c.stored, resolved);
        EXPECT_EQ (found, c.resolvedFile != nullptr) << c.what;
        if (found && c.resolvedFile != nullptr)
        {
            EXPECT_EQ (resolved.fileOrIdentifier, c.resolvedFile) << c.what;
        }
    }

    juce::PluginDescription resolved;
    // A default context has no lists at all, and the lookup must answer false for an identity that
    // would otherwise resolve.
    EXPECT_FALSE (HostingContext {}.findKnownDescription (entry (7, "Tone", "Tulo Tests", "VST3", ""), resolved))
        << "without a format manager and a known list nothing resolves";
}

TEST (HostedPluginState, TheIdentityIsWrittenWithItsVersionAndQualifiesForALoad)
{
    juce::ValueTree node (ids::padInstrument);
    hosted::writeHostedPluginState (node, entry (5, "Tone", "Tulo Tests", "VST3", "/x/Tone.vst3"));
    const auto plugin = node.getChildWithName (ids::hostedPlugin);
    EXPECT_EQ (static_cast<int> (plugin[ids::hostedFormatVersion]), 1);
    EXPECT_EQ (static_cast<int> (plugin[ids::pluginUid]), 5);
    EXPECT_EQ (plugin[ids::pluginFileOrId].toString(), "/x/Tone.vst3");

    const auto read = hosted::readHostedPluginState (node);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->name, "Tone");
    EXPECT_TRUE (hosted::qualifiesForLoad (*read));
    // A format alone is not enough to look for a plug-in; with id 0 and no name there is nothing
    // to match.
    EXPECT_FALSE (hosted::qualifiesForLoad (entry (0, "", "", "VST3", "")));

    juce::MemoryBlock blob ("abc", 3);
    juce::MemoryBlock decoded;
    EXPECT_TRUE (hosted::decodeOpaqueState (blob.toBase64Encoding(), decoded));
    EXPECT_EQ (decoded, blob);
    // The framework's base64 text starts with the byte count and a dot, so three bytes give "3.".
    EXPECT_TRUE (blob.toBase64Encoding().startsWith ("3."));
    // `decoded` still holds "abc" from the call above, so this also shows that a failed decode
    // empties its target.
    EXPECT_FALSE (hosted::decodeOpaqueState ("not base64 at all", decoded));
    EXPECT_TRUE (decoded.isEmpty());
}

TEST (HostedPluginState, KnobListsKeepSixEntriesAndSixEmptyOnesRemoveTheProperty)
{
    juce::ValueTree slot (ids::effectSlot);
    // The list mixes all three line endings, and "\r\n" must count as one break or an empty entry
    // would appear after "b". The seventh entry, "g", is dropped.
    slot.setProperty (ids::hostedKnobParams, "a\nb\r\nc\rd\ne\nf\ng", nullptr);
    EXPECT_EQ (HostedEffect::readKnobParams (slot), juce::StringArray ({ "a", "b", "c", "d", "e", "f" }));

    slot.setProperty (ids::hostedKnobParams, "x\ny", nullptr);
    // Short lists are filled up with empty names, so a reader can index all six knobs.
    EXPECT_EQ (HostedEffect::readKnobParams (slot), juce::StringArray ({ "x", "y", "", "", "", "" }));

    HostedEffect::setKnobParams (slot, { "1", "2", "3", "4", "5", "6", "7" });
    EXPECT_EQ (slot[ids::hostedKnobParams].toString(), "1\n2\n3\n4\n5\n6");
    HostedEffect::setKnobParams (slot, { "", "", "", "", "", "" });
    EXPECT_FALSE (slot.hasProperty (ids::hostedKnobParams));
}

TEST (HostedPluginState, SanitisingZeroesNonFiniteAndHugeSamplesAndMeasuresThePeak)
{
    juce::AudioBuffer<float> buffer (2, 4);
    const float left[] = { 0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e30f };
    const float right[] = { -0.25f, 9.0e29f, -1.0e31f, 0.0f };
    buffer.copyFrom (0, 0, left, 4);
    buffer.copyFrom (1, 0, right, 4);

    // The largest sample kept is 9.0e29, about 599 dB. That passes the sample check but lies
    // beyond the 200 dB limit for a level, so the sample stays and the level reads -120.
    const auto level = hosted::sanitiseAndMeasure (buffer, 2, 4);
    EXPECT_EQ (buffer.getSample (0, 1), 0.0f);
    EXPECT_EQ (buffer.getSample (0, 2), 0.0f);
    EXPECT_EQ (buffer.getSample (0, 3), 0.0f) << "1e30 is not strictly inside the range";
    EXPECT_EQ (buffer.getSample (1, 1), 9.0e29f);
    EXPECT_EQ (buffer.getSample (1, 2), 0.0f);
    EXPECT_EQ (level, -120.0f) << "a level beyond 200 dB reads -120";

    buffer.clear();
    EXPECT_EQ (hosted::sanitiseAndMeasure (buffer, 2, 4), -120.0f);
    buffer.setSample (1, 2, 0.5f);
    EXPECT_NEAR (hosted::sanitiseAndMeasure (buffer, 2, 4), -6.02f, 0.01f);
}

TEST (HostedPluginState, SanitisingIntoABlockFansTheLastOutputOutAndLeavesTheSourceAsItWas)
{
    struct Case
    {
        int outputs, channels;
        // The index is the destination channel and the value is the output it takes, which is the
        // smaller of the channel and the last output: two outputs into four channels give 0, 1, 1,
        // 1.
        std::vector<int> sourceOfChannel;
    };
    const std::vector<Case> cases {
        { 1, 2, { 0, 0 } },
        { 2, 2, { 0, 1 } },
        { 1, 4, { 0, 0, 0, 0 } },
        { 2, 4, { 0, 1, 1, 1 } },
        { 3, 2, { 0, 1 } },
        { 3, 1, { 0 } },
    };
    // Starting at 3 leaves samples in front of the written range, so a write that begins too early
    // shows up.
    constexpr int length = 7, start = 3;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.outputs << " outputs into " << c.channels << " channels");
        juce::AudioBuffer<float> source (c.outputs, length);
        // Each output gets its own slope, so a channel fed from the wrong output is noticed. The
        // highest value is 0.01 * 3 * 7 = 0.21, below the 0.5 planted further down as the peak.
        for (int output = 0; output < c.outputs; ++output)
            for (int i = 0; i < length; ++i)
                source.setSample (output, i, 0.01f * (float) (output + 1) * (float) (i + 1));
        source.setSample (0, 5, std::numeric_limits<float>::quiet_NaN());
        // The loudest sample sits in the last output, the one with no place of its own when
        // outputs outnumber the channels: it still counts.
        source.setSample (c.outputs - 1, 1, -0.5f);

        juce::AudioBuffer<float> destination (c.channels, start + length);
        destination.clear();
        EXPECT_NEAR (hosted::sanitiseInto (source, c.outputs, destination, start, length), -6.02f, 0.01f);

        EXPECT_TRUE (std::isnan (source.getSample (0, 5)));
        for (int j = 0; j < c.channels; ++j)
        {
            EXPECT_EQ (destination.getSample (j, start - 1), 0.0f) << "channel " << j;
            for (int i = 0; i < length; ++i)
            {
                // NaN equals nothing, itself included, so channels fed by output 0 expect 0 at
                // sample 5 instead of the source's value.
                const auto expected = i == 5 && c.sourceOfChannel[(size_t) j] == 0 ? 0.0f : source.getSample (c.sourceOfChannel[(size_t) j], i);
                EXPECT_EQ (destination.getSample (j, start + i), expected) << "channel " << j << ", sample " << i;
            }
        }
    }

    // With no outputs there is no last one to fan out, and the level must read as silence.
    juce::AudioBuffer<float> none (0, length), destination (2, length);
    destination.clear();
    EXPECT_EQ (hosted::sanitiseInto (none, 0, destination, 0, length), -120.0f);
}

TEST (HostedPluginState, SanitisingTreatsEverySampleAlikeWhateverItsPlaceInTheBlock)
{
    // Every position of blocks of 1 to 9 samples: vector lanes and the samples after them.
    for (int length = 1; length <= 9; ++length)
        for (int at = 0; at < length; ++at)
        {
            SCOPED_TRACE (testing::Message() << length << " samples, at " << at);
            juce::AudioBuffer<float> buffer (1, length);
            buffer.clear();
            // A negative sample shows that the peak is taken from the magnitude.
            buffer.setSample (0, at, -0.5f);
            EXPECT_NEAR (hosted::sanitiseAndMeasure (buffer, 1, length), -6.02f, 0.01f);

            buffer.setSample (0, at, std::numeric_limits<float>::quiet_NaN());
            // The NaN replaces the -0.5, and the neighbour at 0.25 must survive it and set the
            // level, -12.04 dB. At position 0 there is no sample before it, so the block is silent
            // and reads -120.
            if (at > 0)
                buffer.setSample (0, at - 1, 0.25f);
            EXPECT_NEAR (hosted::sanitiseAndMeasure (buffer, 1, length), at > 0 ? -12.04f : -120.0f, 0.01f);
            EXPECT_EQ (buffer.getSample (0, at), 0.0f);
        }
}
} // namespace
