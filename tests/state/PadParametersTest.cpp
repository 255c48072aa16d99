/*
 * Checks a pad's typed setters and getters against the juce::ValueTree node they work on. A
 * ValueTree is a reference-counted handle, so each test keeps one handle and gives PadParameters a
 * second one to the same data; what the pad writes can then be read straight from the node.
 * Results are checked on two sides, the stored property and the value reported by the live
 * snapshot or a getter. Tests build their own node and share no state, so they can run in any
 * order.
 */
#include "state/PadParameters.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>

using tulo::PadParameters;
namespace ids = tulo::ids;

namespace
{
// Every comparison with NaN is false, so a clamp made only of < and > would hand it through
// unchanged. The setter cases below therefore expect a fixed fallback for it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Counts property changes on a node, to prove that a write changed nothing.
struct ChangeCounter : juce::ValueTree::Listener
{
    // The listener is registered on the member handle, and JUCE ties listeners to the handle they
    // were added to. It still hears changes made through other handles to the same node, which is
    // how writes by a PadParameters are seen.
    explicit ChangeCounter (juce::ValueTree t) : tree (std::move (t)) { tree.addListener (this); }
    // Unregisters while the object is still whole, because JUCE holds only a raw pointer to the
    // listener.
    ~ChangeCounter() override { tree.removeListener (this); }

    // JUCE calls this when a property is added, removed or changed, and stays silent when
    // setProperty receives an equal value of the same type. The tree argument is ignored, so a
    // property change on a child node would be counted too.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        ++count;
        changed.add (property.toString());
    }

    juce::ValueTree tree;
    int count = 0;
    // Property names in the order of arrival, repeats included, so a test can check which property
    // changed as well as how often.
    juce::StringArray changed;
};

// The node type matters: pad nodes receive strip defaults, while the multiInstance nodes tested
// further down do not. The node starts without properties, so whatever it holds later was put
// there by the test or the pad.
juce::ValueTree makePadNode() { return juce::ValueTree (ids::pad); }

// Plain == on juce::var converts between kinds, so int 0 would match 0.0. The strict comparison
// also pins the stored type, for example int for attackTime and double for pan.
bool sameTypeAndValue (const juce::var& a, const juce::var& b) { return a.equalsWithSameType (b); }
} // namespace

// Fixes the exact set, types and values of the properties that construction writes, then the
// snapshot values for settings that stay out of the node.
TEST (PadParameters, FreshPadNodeGetsTheDefaults)
{
    auto node = makePadNode();
    // The 2 becomes the index property; the 11 becomes both channelAssignment and mixGroup, since
    // the node has neither.
    PadParameters pad (juce::ValueTree (node), 2, 11);

    // juce::var has no float kind, so floats are stored widened to double. That is why 3.2f
    // appears as 3.200000047683716 and 1.6f as 1.600000023841858; a plain 3.2 or 1.6 would not
    // compare equal.
    const std::map<juce::String, juce::var> expected {
        { "sampleId", juce::String() },
        { "loading", false },
        { "volume", 1.0 },
        { "pan", 0.0 },
        { "pitch", 0.0 },
        { "turntableCleanPitch", 0.0 },
        { "finePitchCents", 0.0 },
        { "filterCutoff", 500.0 },
        { "filterResonance", 3.200000047683716 },
        { "filterEnvAmount", 100.0 },
        { "ssm2044Bypass", true },
        { "chebyshevPreset", 1 },
        { "chebyshevBypass", true },
        { "chebyshevBrightness", 1.600000023841858 },
        { "attackTime", 0 },
        { "decayTime", 31 },
        { "sustainLevel", 0 },
        { "releaseTime", 0 },
        { "startPoint", 0.0 },
        { "endPoint", 1.0 },
        { "loopPoint", 0.0 },
        { "coarseStartFader", 0 },
        { "fineStartFader", 0 },
        { "coarseEndFader", 127 },
        { "fineEndFader", 127 },
        { "loopFader", 0 },
        { "fineLoopFader", 0 },
        { "channelAssignment", 11 },
        { "mixGroup", 11 },
        { "stripEqHi", 0.0 },
        { "stripEqHiMid", 0.0 },
        { "stripEqLoMid", 0.0 },
        { "stripEqLow", 0.0 },
        { "stripComp", 0.0 },
        { "stripFader", 1.0 },
        { "audioMode", "stereo" },
        { "triggerMode", "oneShot" },
        { "pitchMode", "sp1200" },
        { "index", 2 },
    };

    // Together with the loop this makes the match exact: the loop finds missing properties, the
    // count finds extra ones. A new default has to be added to the table or this line fails.
    EXPECT_EQ (node.getNumProperties(), static_cast<int> (expected.size()));
    for (const auto& [name, value] : expected)
    {
        const juce::Identifier property (name);
        // Stops at the first missing property, since the comparison below would only look at a
        // void value.
        ASSERT_TRUE (node.hasProperty (property)) << name;
        EXPECT_TRUE (sameTypeAndValue (node[property], value)) << name << " holds " << node[property].toString();
    }

    // The multi filter and MIDI values below have no property in a fresh node, as the table shows,
    // so the snapshot has to supply its own defaults. For the MIDI note and the fixed velocity
    // that default is -1.
    const auto& live = pad.getLiveSnapshot();
    EXPECT_TRUE (live.multiFilterBypass.get());
    EXPECT_EQ (live.multiFilterMode.get(), 0);
    EXPECT_EQ (live.multiFilterCutoff.get(), 1000.0f);
    EXPECT_EQ (live.multiFilterResonance.get(), 0.707f);
    EXPECT_EQ (live.chebyshevBrightness.get(), 1.6f);
    EXPECT_EQ (live.padMidiNote.get(), -1);
    EXPECT_EQ (live.padMidiChannel.get(), 1);
    EXPECT_EQ (live.padMidiVelocityFixed.get(), -1);
    // The routing word carries channel and mix group in one value. Both are 11 here; the case with
    // channel 5 and group 7 further down tells the two parts apart.
    EXPECT_EQ (tulo::PadLiveSnapshot::routingChannel (live.routingWord), 11);
    EXPECT_EQ (tulo::PadLiveSnapshot::routingMixGroup (live.routingWord), 11);
}

// The default brightness depends on the preset already stored: preset 1 gives 1.6, preset 2 gives
// 0.8 and preset 5 gives 1.0.
TEST (PadParameters, BrightnessDefaultFollowsThePresetTheNodeHolds)
{
    for (const auto& [preset, brightness] : { std::pair { 1, 1.6f }, { 2, 0.8f }, { 5, 1.0f } })
    {
        auto node = makePadNode();
        // Has to come before the constructor, because the brightness default is chosen there and a
        // later preset change does not touch it.
        node.setProperty (ids::chebyshevPreset, preset, nullptr);
        PadParameters pad (juce::ValueTree (node), 0, 1);
        EXPECT_TRUE (sameTypeAndValue (node[ids::chebyshevBrightness], static_cast<double> (brightness))) << preset;
    }
}

// Wrapping a node that already has its properties must not disturb it, so a second wrapper with
// the same arguments writes nothing. A different index is the exception and replaces the stored
// one.
TEST (PadParameters, EnsureDefaultsOnACompleteNodeOnlyFixesTheIndex)
{
    auto node = makePadNode();
    {
        // Only fills the node. The wrapper is gone at the end of the block, but the properties
        // stay because the outer handle shares the data.
        PadParameters first (juce::ValueTree (node), 3, 4);
    }

    // Attached after the first construction, so the writes of the defaults are not counted.
    ChangeCounter counter (node);
    PadParameters again (juce::ValueTree (node), 3, 4);
    EXPECT_EQ (counter.count, 0);

    PadParameters moved (juce::ValueTree (node), 5, 4);
    // The list also covers the construction of the earlier wrapper, so exactly one change was made
    // in total: index went from 3 to 5.
    EXPECT_EQ (counter.changed, juce::StringArray ("index"));
}

// When only the mix group is missing, it is taken from the stored channel and not from the
// constructor argument: the node holds 9, the argument is 1, and the group becomes 9.
TEST (PadParameters, ExistingChannelBecomesTheMixGroupOfAPadWithoutOne)
{
    auto node = makePadNode();
    node.setProperty (ids::channelAssignment, 9, nullptr);
    PadParameters pad (juce::ValueTree (node), 0, 1);
    EXPECT_EQ (static_cast<int> (node[ids::mixGroup]), 9);
}

// Splits the pad's state in two. Sample, name, key, tempo, MIDI note, base rpm and input gain
// survive resetAll; playback settings, regions and cue points do not.
TEST (PadParameters, ResetAllKeepsSampleAndAnalysisAndRestoresPlaybackValues)
{
    auto node = makePadNode();
    PadParameters pad (juce::ValueTree (node), 1, 2);

    pad.assignSampleId ("kick.wav");
    pad.setPadName ("Kick");
    pad.setPadKey ("C minor");
    pad.setPadBpm (93.0);
    pad.setPadMidiNote (36);
    pad.setTurntableBaseRpm (45);
    pad.setInputGainDb (12);
    // From here on the values differ from their defaults, so a reset that skipped one of those
    // checked below would show. Moving the channel from 2 to 7 also takes the mix group along, as
    // the two were equal.
    pad.setVolume (0.25f);
    pad.setDecayTime (4);
    pad.setChannelAssignment (7);
    pad.setMultiFilterMode (2);
    pad.setMultiFilterBypass (false);
    pad.setStripFader (2.0f);
    pad.addRegion ({ 0.1f, 0.2f, 1, "A" });
    pad.setCuePosition (0, 0.5f);

    pad.resetAll();

    EXPECT_EQ (pad.getSampleId(), "kick.wav");
    EXPECT_EQ (pad.getPadName(), "Kick");
    EXPECT_EQ (pad.getPadKey(), "C minor");
    EXPECT_EQ (pad.getPadBpm(), 93.0);
    EXPECT_EQ (pad.getLiveSnapshot().padMidiNote.get(), 36);
    EXPECT_EQ (pad.getTurntableBaseRpm(), 45);
    EXPECT_EQ (pad.getInputGainDb(), 12);

    EXPECT_EQ (pad.getLiveSnapshot().volume.get(), 1.0f);
    EXPECT_EQ (pad.getLiveSnapshot().decayTime.get(), 31);
    // The channel returns to the 2 given to the constructor, not to a fixed default, and the mix
    // group returns with it.
    EXPECT_EQ (pad.getLiveSnapshot().channelAssignment.get(), 2);
    EXPECT_EQ (pad.getLiveSnapshot().mixGroup.get(), 2);
    EXPECT_EQ (pad.getLiveSnapshot().stripFader.get(), 1.0f);
    // The multi filter properties are removed, not overwritten with defaults, which leaves the
    // node as a fresh one would be. The snapshot must then fall back to bypassed and mode 0.
    for (const auto& property : { ids::multiFilterBypass, ids::multiFilterMode, ids::multiFilterCutoff, ids::multiFilterResonance })
        EXPECT_FALSE (node.hasProperty (property)) << property.toString();
    EXPECT_TRUE (pad.getLiveSnapshot().multiFilterBypass.get());
    EXPECT_EQ (pad.getLiveSnapshot().multiFilterMode.get(), 0);

    EXPECT_EQ (pad.getNumRegions(), 0);
    EXPECT_TRUE (pad.getCuePoints().empty());
}

// A node of type multiInstance gets no EQ, compressor or fader properties, neither at construction
// nor on reset. Readers still get neutral values from the snapshot.
TEST (PadParameters, MultiInstanceNodesCarryNoStripValues)
{
    auto node = juce::ValueTree (ids::multiInstance);
    PadParameters instance (juce::ValueTree (node), 4, 0);

    for (const auto& property : { ids::stripEqHi, ids::stripEqHiMid, ids::stripEqLoMid, ids::stripEqLow, ids::stripComp, ids::stripFader })
        EXPECT_FALSE (node.hasProperty (property)) << property.toString();

    // Reset restores defaults on a pad node, so it needs the same node type distinction as
    // construction; otherwise stripFader would appear here.
    instance.resetAll();
    EXPECT_FALSE (node.hasProperty (ids::stripFader));
    EXPECT_EQ (instance.getLiveSnapshot().stripEqHi.get(), 0.0f);
    EXPECT_EQ (instance.getLiveSnapshot().stripFader.get(), 1.0f);
    EXPECT_EQ (static_cast<int> (node[ids::channelAssignment]), 0);
}

// A mix group equal to the channel moves with it; a group that was set apart stays where it is.
TEST (PadParameters, MixGroupFollowsTheChannelOnlyWhileTheyAreEqual)
{
    struct Case
    {
        int channel, group, newChannel, expectedGroup;
    };
    // In the first case group 3 equals channel 3, so moving to channel 5 gives group 5. In the
    // second, group 7 differs from channel 3 and stays 7.
    for (const auto& c : { Case { 3, 3, 5, 5 }, Case { 3, 7, 5, 7 } })
    {
        auto node = makePadNode();
        node.setProperty (ids::channelAssignment, c.channel, nullptr);
        node.setProperty (ids::mixGroup, c.group, nullptr);
        PadParameters pad (juce::ValueTree (node), 0, 1);

        // The comparison that counts is with the old channel. Once 3 has been replaced by 5, group
        // 3 would no longer look equal and would be left behind.
        pad.setChannelAssignment (c.newChannel);

        EXPECT_EQ (static_cast<int> (node[ids::channelAssignment]), c.newChannel);
        EXPECT_EQ (static_cast<int> (node[ids::mixGroup]), c.expectedGroup);
        // The packed word must agree with the node after the change, with both parts updated.
        const auto word = pad.getLiveSnapshot().routingWord.get();
        EXPECT_EQ (tulo::PadLiveSnapshot::routingChannel (word), c.newChannel);
        EXPECT_EQ (tulo::PadLiveSnapshot::routingMixGroup (word), c.expectedGroup);
    }
}

// Each row makes one or two setter calls on a fresh pad and names the property value that must
// result. Not every setter limits its input: volume 7.5, pan -3 and preset 42 are stored as given.
// Unknown audio, trigger and pitch modes fall back to a default text, whereas an rpm of 44 is
// ignored and the earlier 45 stays.
TEST (PadParameters, SettersClampAsTheirRulesSay)
{
    using Setter = std::function<void (PadParameters&)>;
    struct Case
    {
        // Printed on failure, as the loop would otherwise not tell which row failed.
        const char* what;
        Setter set;
        juce::Identifier property;
        juce::var expected; // void: the property must be absent
    };

    // A default-constructed var is void, which no row uses as a real value. Rows expecting it
    // first store something, such as note 36 before -1, so that they prove removal and not just
    // that nothing was ever written.
    const juce::var absent;
    // Out-of-range numbers go to the nearest limit, so a cutoff of 5 becomes 20. NaN goes to a
    // fallback instead: 0 for pitch and EQ, 1000 for cutoff. Infinity depends on the setter: clean
    // pitch takes -infinity to its limit of -120, while brightness and the strip fader take
    // +infinity to 1.0 and not to their upper limits. Expected values written as a cast from
    // float, like 0.707f, are those a double literal would not match exactly.
    const std::vector<Case> cases {
        { "volume unclamped", [] (auto& p)
          { p.setVolume (7.5f); },
          ids::volume, 7.5 },
        { "pan unclamped", [] (auto& p)
          { p.setPan (-3.0f); },
          ids::pan, -3.0 },
        { "clean pitch high", [] (auto& p)
          { p.setTurntableCleanPitch (500.0f); },
          ids::turntableCleanPitch, 120.0 },
        { "clean pitch -kInf", [] (auto& p)
          { p.setTurntableCleanPitch (-kInf); },
          ids::turntableCleanPitch, -120.0 },
        { "clean pitch NaN", [] (auto& p)
          { p.setTurntableCleanPitch (kNaN); },
          ids::turntableCleanPitch, 0.0 },
        { "fine pitch low", [] (auto& p)
          { p.setFinePitchCents (-300.0f); },
          ids::finePitchCents, -100.0 },
        { "fine pitch valid", [] (auto& p)
          { p.setFinePitchCents (25.0f); },
          ids::finePitchCents, 25.0 },
        { "fine pitch NaN", [] (auto& p)
          { p.setFinePitchCents (kNaN); },
          ids::finePitchCents, 0.0 },
        { "brightness NaN", [] (auto& p)
          { p.setChebyshevBrightness (kNaN); },
          ids::chebyshevBrightness, 1.0 },
        { "brightness +kInf", [] (auto& p)
          { p.setChebyshevBrightness (kInf); },
          ids::chebyshevBrightness, 1.0 },
        { "brightness low", [] (auto& p)
          { p.setChebyshevBrightness (0.1f); },
          ids::chebyshevBrightness, 0.5 },
        { "brightness high", [] (auto& p)
          { p.setChebyshevBrightness (3.0f); },
          ids::chebyshevBrightness, static_cast<double> (1.6f) },
        { "multi mode high", [] (auto& p)
          { p.setMultiFilterMode (9); },
          ids::multiFilterMode, 2 },
        { "multi mode low", [] (auto& p)
          { p.setMultiFilterMode (-1); },
          ids::multiFilterMode, 0 },
        { "multi cutoff low", [] (auto& p)
          { p.setMultiFilterCutoff (5.0f); },
          ids::multiFilterCutoff, 20.0 },
        { "multi cutoff high", [] (auto& p)
          { p.setMultiFilterCutoff (1.0e6f); },
          ids::multiFilterCutoff, 20000.0 },
        { "multi cutoff NaN", [] (auto& p)
          { p.setMultiFilterCutoff (kNaN); },
          ids::multiFilterCutoff, 1000.0 },
        { "multi q -kInf", [] (auto& p)
          { p.setMultiFilterResonance (-kInf); },
          ids::multiFilterResonance, static_cast<double> (0.707f) },
        { "multi q high", [] (auto& p)
          { p.setMultiFilterResonance (50.0f); },
          ids::multiFilterResonance, 12.0 },
        { "eq low", [] (auto& p)
          { p.setStripEqLow (-20.0f); },
          ids::stripEqLow, -12.0 },
        { "eq hi NaN", [] (auto& p)
          { p.setStripEqHi (kNaN); },
          ids::stripEqHi, 0.0 },
        { "eq hi-mid +kInf", [] (auto& p)
          { p.setStripEqHiMid (kInf); },
          ids::stripEqHiMid, 0.0 },
        { "eq lo-mid valid", [] (auto& p)
          { p.setStripEqLoMid (3.0f); },
          ids::stripEqLoMid, 3.0 },
        { "comp NaN", [] (auto& p)
          { p.setStripComp (kNaN); },
          ids::stripComp, 0.0 },
        { "comp negative", [] (auto& p)
          { p.setStripComp (-0.5f); },
          ids::stripComp, 0.0 },
        { "comp high", [] (auto& p)
          { p.setStripComp (2.0f); },
          ids::stripComp, 1.0 },
        { "fader +kInf", [] (auto& p)
          { p.setStripFader (kInf); },
          ids::stripFader, 1.0 },
        { "fader high", [] (auto& p)
          { p.setStripFader (4.0f); },
          ids::stripFader, static_cast<double> (3.9810717f) },
        { "fader negative", [] (auto& p)
          { p.setStripFader (-1.0f); },
          ids::stripFader, 0.0 },
        { "audio mode 7", [] (auto& p)
          { p.setAudioMode (7); },
          ids::audioMode, "stereo" },
        { "audio mode 1", [] (auto& p)
          { p.setAudioMode (1); },
          ids::audioMode, "monoSum" },
        { "audio mode 2", [] (auto& p)
          { p.setAudioMode (2); },
          ids::audioMode, "monoL" },
        { "audio mode 3", [] (auto& p)
          { p.setAudioMode (3); },
          ids::audioMode, "monoR" },
        { "trigger gate", [] (auto& p)
          { p.setTriggerMode (1); },
          ids::triggerMode, "gate" },
        { "trigger other", [] (auto& p)
          { p.setTriggerMode (4); },
          ids::triggerMode, "oneShot" },
        { "pitch clean", [] (auto& p)
          { p.setPitchMode (1); },
          ids::pitchMode, "clean" },
        { "pitch other", [] (auto& p)
          { p.setPitchMode (-2); },
          ids::pitchMode, "sp1200" },
        { "midi note high", [] (auto& p)
          { p.setPadMidiNote (200); },
          ids::padMidiNote, 127 },
        { "midi note valid", [] (auto& p)
          { p.setPadMidiNote (36); },
          ids::padMidiNote, 36 },
        { "midi note none", [] (auto& p)
          { p.setPadMidiNote (36); p.setPadMidiNote (-1); },
          ids::padMidiNote, absent },
        { "midi channel 0", [] (auto& p)
          { p.setPadMidiChannel (0); },
          ids::padMidiChannel, 1 },
        { "midi channel 40", [] (auto& p)
          { p.setPadMidiChannel (40); },
          ids::padMidiChannel, 16 },
        { "fixed velocity 0", [] (auto& p)
          { p.setPadMidiVelocityFixed (90); p.setPadMidiVelocityFixed (0); },
          ids::padMidiVelocityFixed, absent },
        { "fixed velocity high", [] (auto& p)
          { p.setPadMidiVelocityFixed (300); },
          ids::padMidiVelocityFixed, 127 },
        { "velocity in off", [] (auto& p)
          { p.setPadMidiVelocityIn (true); p.setPadMidiVelocityIn (false); },
          ids::padMidiVelocityIn, absent },
        { "velocity in on", [] (auto& p)
          { p.setPadMidiVelocityIn (true); },
          ids::padMidiVelocityIn, true },
        { "rpm 44 ignored", [] (auto& p)
          { p.setTurntableBaseRpm (45); p.setTurntableBaseRpm (44); },
          ids::turntableBaseRpm, 45 },
        { "rpm 78", [] (auto& p)
          { p.setTurntableBaseRpm (78); },
          ids::turntableBaseRpm, 78 },
        { "input gain -3", [] (auto& p)
          { p.setInputGainDb (-3); },
          ids::inputGainDb, 0 },
        { "input gain 99", [] (auto& p)
          { p.setInputGainDb (99); },
          ids::inputGainDb, 40 },
        { "turntable pitch high", [] (auto& p)
          { p.setTurntablePitch (40.0f); },
          ids::turntablePitch, 32.0 },
        { "turntable pitch NaN", [] (auto& p)
          { p.setTurntablePitch (kNaN); },
          ids::turntablePitch, 0.0 },
        { "content hash", [] (auto& p)
          { p.setPadContentHash (juce::int64 (1) << 40); },
          ids::padContentHash, juce::int64 (1) << 40 },
        { "content hash none", [] (auto& p)
          { p.setPadContentHash (7); p.setPadContentHash (std::nullopt); },
          ids::padContentHash, absent },
        { "preset unclamped", [] (auto& p)
          { p.setChebyshevPreset (42); },
          ids::chebyshevPreset, 42 },
    };

    for (const auto& c : cases)
    {
        // A new node for each row keeps one row's writes from deciding the result of the next.
        auto node = makePadNode();
        PadParameters pad (juce::ValueTree (node), 0, 1);
        c.set (pad);

        // Absence needs hasProperty, because reading a missing property also yields a void var and
        // would look the same as a stored void.
        if (c.expected.isVoid())
            EXPECT_FALSE (node.hasProperty (c.property)) << c.what;
        else
            EXPECT_TRUE (sameTypeAndValue (node[c.property], c.expected))
                << c.what << ": stored " << node[c.property].toString() << ", expected " << c.expected.toString();
    }
}

// The preset picks the brightness only while defaults are filled in. A node created with preset 2
// would get 0.8, but switching an existing pad to 2 keeps its 1.6.
TEST (PadParameters, PresetChangeLeavesTheBrightnessAlone)
{
    auto node = makePadNode();
    PadParameters pad (juce::ValueTree (node), 0, 1);
    pad.setChebyshevPreset (2);
    EXPECT_TRUE (sameTypeAndValue (node[ids::chebyshevBrightness], static_cast<double> (1.6f)));
}

// A new sample id clears name, key, tempo, their manual flags, the content hash and the cue
// points. Regions and volume stay, unlike in resetAll, which drops regions and keeps the name.
TEST (PadParameters, AssigningASampleDropsWhatDescribedTheOldOne)
{
    auto node = makePadNode();
    PadParameters pad (juce::ValueTree (node), 0, 1);
    pad.setPadName ("Snare");
    pad.setPadKey ("A");
    pad.setPadKeyManual (true);
    pad.setPadBpm (120.0);
    pad.setPadBpmManual (true);
    pad.setPadContentHash (1234);
    pad.setCuePosition (1, 0.25f);
    pad.addRegion ({ 0.0f, 0.5f, 2, "intro" });
    pad.setVolume (0.5f);

    pad.assignSampleId ("content:abc");

    EXPECT_EQ (pad.getSampleId(), "content:abc");
    for (const auto& property : { ids::padName, ids::padKey, ids::padKeyManual, ids::padBpm, ids::padBpmManual, ids::padContentHash })
        EXPECT_FALSE (node.hasProperty (property)) << property.toString();
    // The getter reports the missing hash as an empty optional, so 0 is not needed as a marker.
    EXPECT_FALSE (pad.getPadContentHash().has_value());
    EXPECT_TRUE (pad.getCuePoints().empty());
    EXPECT_EQ (pad.getNumRegions(), 1);
    EXPECT_EQ (pad.getLiveSnapshot().volume.get(), 0.5f);
}

// Writing a value that is already there must not wake listeners. This depends on the setters
// producing the stored type as well: 1.0f widens to the stored double 1.0, and audio mode 0 yields
// the stored text "stereo".
TEST (PadParameters, EqualWritesNotifyNothing)
{
    auto node = makePadNode();
    PadParameters pad (juce::ValueTree (node), 0, 1);
    ChangeCounter counter (node);

    pad.setVolume (1.0f);
    pad.setDecayTime (31);
    pad.setAudioMode (0);
    pad.setChannelAssignment (1);
    pad.setMixGroup (1);
    // -1 means no note and removes the property; with none stored, that is no change either.
    pad.setPadMidiNote (-1);

    EXPECT_EQ (counter.count, 0);
    EXPECT_EQ (pad.getLiveSnapshot().routingWord.get(), tulo::PadLiveSnapshot::makeRoutingWord (1, 1));
}

// A default-constructed ValueTree refers to no node. Setters must then do nothing and getters must
// return their fallbacks.
TEST (PadParameters, InvalidNodeReadsAbsentValuesAndIgnoresWrites)
{
    PadParameters pad (juce::ValueTree(), 0, 1);
    pad.setVolume (0.3f);
    pad.setInputGainDb (10);
    pad.assignSampleId ("x");
    // -1 stands for no region added, as there is no node to hold one.
    EXPECT_EQ (pad.addRegion ({}), -1);
    pad.setCuePosition (0, 0.5f);

    // Still the fallback 0, not the 10 written above; the rpm fallback is 33.
    EXPECT_EQ (pad.getInputGainDb(), 0);
    EXPECT_EQ (pad.getTurntableBaseRpm(), 33);
    EXPECT_EQ (pad.getSampleId(), "");
    EXPECT_FALSE (pad.getCuePosition (0).has_value());
}
