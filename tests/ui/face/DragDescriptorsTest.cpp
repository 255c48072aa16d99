/*
 * Pins down the texts that carry a drag's payload: a prefix naming the kind of drag, then a pad
 * number, a list of sample ids or a plugin identifier. Each kind is built and parsed back, and
 * malformed or oversized numbers must be dropped rather than read as some other item. The later
 * tests go from text to effect: they look up a slot by its instance id, then drop plugins on a pad
 * through a real controller and a list of known plugins.
 */
#include "ui/face/DragDescriptors.h"

#include "edit/effects/ControllerTestSupport.h"
#include "hosting/ScanTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;

TEST (DragDescriptors, MachinePadTextsReadAsTheirDigitsOrNotAtAll)
{
    // The prefix must match exactly, from the first character and in the same case. Spaces around
    // the digits are allowed, but a sign, a letter or an inner space spoils the whole text, and -1
    // stands for "no pad".
    const std::vector<std::pair<juce::String, int>> cases {
        { "machinePad: 7 ", 7 },
        { "machinePad:", -1 },
        { "machinePad:   ", -1 },
        { "machinePad:-3", -1 },
        { "machinePad:+3", -1 },
        { "machinePad:3a", -1 },
        { "machinePad:1 2", -1 },
        { "machinePad:42", 42 }, // out of range, left to the caller
        { "machinePad:007", 7 },
        { "MachinePad:7", -1 },
        { " machinePad:7", -1 },
        { "librarySample:7", -1 },
        // Too long for 32 bits: a wrapped value would have named pad 5.
        { "machinePad:4294967301", -1 },
        { "machinePad:2147483648", -1 },
        { "machinePad:2147483647", 2147483647 },
        { "machinePad:99999999999999999999999", -1 },
    };
    for (const auto& [text, pad] : cases)
        EXPECT_EQ (dragdrop::parseMachinePad (text), pad) << text;

    EXPECT_FALSE (dragdrop::isMachinePad ("MachinePad:7"));
    EXPECT_FALSE (dragdrop::isMachinePad (" machinePad:7"));
    // Only the prefix is tested here, so a true answer doesn't promise a usable number. Callers
    // still have to check the parsed pad for -1.
    EXPECT_TRUE (dragdrop::isMachinePad ("machinePad:x"));
}

TEST (DragDescriptors, MachinePadsRoundTrip)
{
    EXPECT_EQ (dragdrop::makeMachinePad (0), "machinePad:0");
    EXPECT_EQ (dragdrop::makeMachinePad (31), "machinePad:31");
    for (int pad = 0; pad < 32; ++pad)
        EXPECT_EQ (dragdrop::parseMachinePad (dragdrop::makeMachinePad (pad)), pad);
}

TEST (DragDescriptors, LibrarySampleTextsKeepOnlyWellFormedIds)
{
    using Ids = std::vector<juce::int64>;
    // Unlike a pad text, a bad entry here costs only itself: the well-formed ids around it are
    // kept in order. A single minus sign is allowed, and the lowest 64-bit value must read
    // although its magnitude is one more than the highest. 18446744073709551621 is 2^64 + 5, so
    // wrapping would have named sample 5.
    const std::vector<std::pair<juce::String, Ids>> cases {
        { "librarySample:", {} },
        { "librarySample:1,,2", { 1, 2 } },
        { "librarySample: 5 ,-7 ,x,9", { 5, -7, 9 } },
        { "librarySample:-", {} },
        { "librarySample:--4", {} },
        { "librarySample:007", { 7 } },
        { "librarySample:+4,4", { 4 } },
        { "librarySample:9223372036854775807", { 9223372036854775807LL } },
        { "librarySample:-9223372036854775808", { std::numeric_limits<juce::int64>::min() } },
        // Past 64 bits: skipped instead of wrapping onto another sample.
        { "librarySample:9223372036854775808,3", { 3 } },
        { "librarySample:18446744073709551621", {} },
        { "librarySample:-9223372036854775809,2", { 2 } },
        { "machinePad:1", {} },
        { " librarySample:1", {} },
    };
    for (const auto& [text, ids] : cases)
        EXPECT_EQ (dragdrop::parseLibrarySamples (text), ids) << text;
}

TEST (DragDescriptors, LibrarySamplesRoundTrip)
{
    EXPECT_EQ (dragdrop::makeLibrarySamples ({}), "librarySample:");
    EXPECT_EQ (dragdrop::makeLibrarySamples ({ 12, -3 }), "librarySample:12,-3");
    // Zero and both ends of the 64-bit range are included, so a sign or digit lost in either
    // direction would show.
    const std::vector<juce::int64> ids { 12, -3, 0, std::numeric_limits<juce::int64>::max(), std::numeric_limits<juce::int64>::min() };
    EXPECT_EQ (dragdrop::parseLibrarySamples (dragdrop::makeLibrarySamples (ids)), ids);
    // An empty list still makes a text of this kind, so recognising the kind doesn't mean there is
    // a sample to drop.
    EXPECT_TRUE (dragdrop::isLibrarySamples ("librarySample:"));
}

TEST (DragDescriptors, PluginIdentifiersTravelVerbatim)
{
    // These hold a leading space, colons, commas and slashes. Everything after the prefix must
    // come back untouched, so the parser may neither trim nor split it.
    const juce::StringArray identifiers { "", " VST3-ZamComp-1a2b", "AudioUnit:Effects/aufx,zcmp,dzam", "a b: c" };
    for (const auto& id : identifiers)
    {
        EXPECT_EQ (dragdrop::parseHostedInstrument (dragdrop::makeHostedInstrument (id)), id);
        EXPECT_EQ (dragdrop::parseHostedEffectPlugin (dragdrop::makeHostedEffectPlugin (id)), id);
        EXPECT_TRUE (dragdrop::isHostedInstrument (dragdrop::makeHostedInstrument (id)));
        EXPECT_TRUE (dragdrop::isHostedEffectPlugin (dragdrop::makeHostedEffectPlugin (id)));
    }
    EXPECT_EQ (dragdrop::parseHostedInstrument ("hostedInstrument:"), "");
    // A text of the other kind gives the same empty result as an empty identifier. Telling the two
    // apart takes the matching kind check.
    EXPECT_EQ (dragdrop::parseHostedInstrument ("hostedEffectPlugin:x"), "");
    EXPECT_EQ (dragdrop::parseHostedEffectPlugin ("hostedInstrument:x"), "");
    EXPECT_FALSE (dragdrop::isHostedEffectPlugin (" hostedEffectPlugin:x"));
}

TEST (DragDescriptors, SlotsAreFoundByInstanceId)
{
    juce::ValueTree chain (ids::effectChain);
    auto slot = [] (const juce::Identifier& type, juce::int64 id, int index)
    {
        juce::ValueTree node (type);
        node.setProperty (ids::effectInstanceId, id, nullptr);
        node.setProperty (ids::slotIndex, index, nullptr);
        return node;
    };
    // Another node type with the same id comes first and must be passed over. Of the two real
    // slots with id 9 the first wins, and the answer is its stored slot index, 4, not its position
    // among the children, 1.
    chain.appendChild (slot ("other", 9, 1), nullptr);
    chain.appendChild (slot (ids::effectSlot, 9, 4), nullptr);
    chain.appendChild (slot (ids::effectSlot, 9, 6), nullptr);
    chain.appendChild (slot (ids::effectSlot, 5000000000LL, 2), nullptr);

    EXPECT_EQ (dragdrop::indexOfInstance (chain, 9), 4);
    EXPECT_EQ (dragdrop::indexOfInstance (chain, 5000000000LL), 2);
    EXPECT_EQ (dragdrop::indexOfInstance (chain, 705032704), -1); // 5000000000 cut to 32 bits
    EXPECT_EQ (dragdrop::indexOfInstance (chain, 3), -1);
    // An invalid tree counts as a chain without slots.
    EXPECT_EQ (dragdrop::indexOfInstance ({}, 9), -1);
}

// A controller together with a plugin list holding one effect and one instrument, so that a drop
// can be accepted or refused by the kind of plugin.
struct HostedDropFixture : test::ControllerFixture
{
    HostedDropFixture()
    {
        auto description = [] (const juce::String& name, const juce::String& file, bool instrument)
        {
            juce::PluginDescription d;
            d.name = name;
            d.manufacturerName = "Damien Zammit";
            d.pluginFormatName = "VST3";
            d.fileOrIdentifier = file;
            d.isInstrument = instrument;
            // Setting the lowest bit keeps the id from ever being 0, whatever the path hashes to.
            d.uniqueId = file.hashCode() | 1;
            return d;
        };
        known.addType (description ("ZamComp", test::zamComp().getFullPathName(), false));
        known.addType (description ("Synth", "/usr/lib/vst3/Synth.vst3", true));
    }

    // Builds the identifier from the listed description, so it matches what a lookup in the same
    // list expects. An unlisted name gives an empty string, which the refusal test would then see
    // as a repeat of its empty case.
    juce::String identifierOf (const juce::String& name) const
    {
        for (const auto& d : known.getTypes())
            if (d.name == name)
                return d.createIdentifierString();
        return {};
    }

    juce::KnownPluginList known;
};

TEST (DragDescriptors, ADroppedEffectPluginReportsTheSlotItLandedIn)
{
    HostedDropFixture f;
    // The pad already holds one effect, so the dropped plugin must report slot 1. On an empty
    // chain a result that was merely left at 0 would pass unnoticed.
    f.controller.addEffect (EffectChainTarget::pad, 3, EffectType::gain, -1);
    // Taken after the setup, so the later comparison counts the drop alone: it has to be exactly
    // one step.
    const auto stepsBefore = f.steps();

    const auto result = dragdrop::addHostedEffectToPad (f.controller, f.known, 3, f.identifierOf ("ZamComp"));
    ASSERT_TRUE (result.added);
    EXPECT_NE (result.instanceId, 0);
    EXPECT_EQ (result.slotIndex, 1);
    // Looks the slot up by the returned id, which proves that the id and the index in the result
    // describe the same node of the chain.
    const auto node = EffectsController::findSlotById (f.controller.chainTree (EffectChainTarget::pad, 3), result.instanceId);
    ASSERT_TRUE (node.isValid());
    EXPECT_EQ (static_cast<int> (node[ids::slotIndex]), result.slotIndex);
    EXPECT_EQ (f.steps(), stepsBefore + 1);
    EXPECT_EQ (f.lastLabel(), "Add ZamComp");
}

TEST (DragDescriptors, EmptyUnknownOrInstrumentDropsChangeNothing)
{
    HostedDropFixture f;
    // Three ways to be refused: no identifier, one that isn't in the list, and one that is listed
    // but belongs to an instrument.
    for (const auto& id : { juce::String(), juce::String ("VST3-Missing-1-2"), f.identifierOf ("Synth") })
    {
        const auto result = dragdrop::addHostedEffectToPad (f.controller, f.known, 4, id);
        EXPECT_FALSE (result.added) << id;
        EXPECT_EQ (result.instanceId, 0) << id;
        EXPECT_EQ (result.slotIndex, -1) << id;
    }
    // Nothing was added to this fixture beforehand, so an empty chain and zero steps show that a
    // refused drop doesn't even leave an empty step behind.
    EXPECT_TRUE (f.controller.slotInstanceIds (EffectChainTarget::pad, 4).empty());
    EXPECT_EQ (f.steps(), 0);
}
} // namespace
