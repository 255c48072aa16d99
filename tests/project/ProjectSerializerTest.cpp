/*
 * Moves projects between a live PluginProcessor and a ProjectBundle in both directions. Capture
 * fills a bundle under a SnapshotGuard, the container code turns it into bytes and back, and read
 * applies a bundle to a processor, mostly under an ApplyScope. Most tests compare the state of the
 * processor or a second capture with what went in, along with the ReadReport that says what was
 * repaired, missing or newer. DocumentFixture supplies the processor, and each test builds its
 * own.
 */
#include "project/format/ProjectSerializer.h"
#include "processor/HostParamBridge.h"
#include "project/ContainerTestSupport.h"
#include "project/document/DocumentTestSupport.h"
#include "project/format/ContainerReader.h"
#include "project/format/ProjectContainer.h"
#include "project/format/StateTreeRepair.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

namespace tulo::project
{
namespace
{
    using test::DocumentFixture;

    /** Property order and the ids a capture normalises aside, two trees say the same. */
    ::testing::AssertionResult treesMatch (const juce::ValueTree& a, const juce::ValueTree& b, const juce::String& path = {})
    {
        // The path grows with each level, so a failure names the node it was found in.
        const auto here = path + "/" + a.getType().toString();
        if (a.getType() != b.getType())
            return ::testing::AssertionFailure() << here << ": type " << b.getType().toString();
        if (a.getNumProperties() != b.getNumProperties())
            return ::testing::AssertionFailure() << here << ": " << a.getNumProperties() << " vs " << b.getNumProperties() << " properties";
        // The counts are equal and names are unique within a node, so looking up the names of a in
        // b covers both directions. Values are compared as text, which lets the number 1 match the
        // string "1".
        for (int i = 0; i < a.getNumProperties(); ++i)
        {
            const auto name = a.getPropertyName (i);
            if (! b.hasProperty (name) || a[name].toString() != b[name].toString())
                return ::testing::AssertionFailure() << here << "." << name.toString() << ": " << a[name].toString() << " vs " << b[name].toString();
        }
        if (a.getNumChildren() != b.getNumChildren())
        {
            juce::String types;
            for (const auto& child : b)
                types << child.getType().toString() << " ";
            return ::testing::AssertionFailure() << here << ": " << a.getNumChildren() << " vs " << b.getNumChildren() << " children: " << types;
        }
        // Children are compared by position: unlike properties, their order counts.
        for (int i = 0; i < a.getNumChildren(); ++i)
            if (auto r = treesMatch (a.getChild (i), b.getChild (i), here); ! r)
                return r;
        return ::testing::AssertionSuccess();
    }

    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Buffers of different shape give a value far above any tolerance used here, so the
        // caller's comparison fails without reading past an end.
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return 1.0e9f;
        float worst = 0.0f;
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
        return worst;
    }

    // The order matters: capture runs under the guard and leaves the audio borrowed,
    // copyBorrowedAudio() gives the bundle its own samples, and encoding then needs nothing from
    // the processor.
    juce::MemoryBlock containerOf (PluginProcessor& processor)
    {
        ProjectBundle bundle;
        {
            const ProjectDocument::SnapshotGuard guard (*processor.getProjectDocument());
            ProjectSerializer::capture (bundle, processor);
        }
        bundle.copyBorrowedAudio();
        juce::MemoryBlock bytes;
        EXPECT_TRUE (encodeBundleToMemory (bundle, bytes).ok);
        return bytes;
    }

    // Decoding happens before the ApplyScope is opened, so bytes that do not decode return their
    // message without the processor being involved.
    LoadResult readBytes (PluginProcessor& processor, const juce::MemoryBlock& bytes, ReadReport& report)
    {
        ProjectBundle bundle;
        const auto decoded = decodeBundleBytes (bundle, bytes.getData(), bytes.getSize(), nullptr);
        if (! decoded.ok)
            return decoded;
        const ProjectDocument::ApplyScope scope (*processor.getProjectDocument());
        return ProjectSerializer::read (bundle, processor, &report, true);
    }

    /** A read writes each pad's source into its node; the capture of a project that was never
        read leaves the node without one. The records carry the sources either way. */
    juce::ValueTree withoutPadSources (const juce::ValueTree& state)
    {
        // A ValueTree is a handle to shared data. Without createCopy() the removal would strip the
        // caller's bundle, and for the same reason the loops below can take bank and padNode by
        // value and still change the copy.
        auto copy = state.createCopy();
        for (auto bank : copy.getChildWithName (ids::pads))
            for (auto padNode : bank)
                padNode.removeProperty (ids::sampleSource, nullptr);
        return copy;
    }

    // Unlike containerOf, this does not copy the audio. The records point at the processor's
    // buffers through liveAudio, so the processor has to outlive the bundle.
    ProjectBundle captured (PluginProcessor& processor)
    {
        ProjectBundle bundle;
        const ProjectDocument::SnapshotGuard guard (*processor.getProjectDocument());
        ProjectSerializer::capture (bundle, processor);
        return bundle;
    }
} // namespace

// Captures one processor, carries the container to a second one and captures that, then compares
// the two captures. The pads cover a stock sample, a file, a live recording and a gain edit over a
// stored base.
TEST (ProjectSerializer, RoundTripThroughTheContainerKeepsTreeAndAudio)
{
    DocumentFixture source;
    const auto file = source.root.getChildFile ("snare.wav").getFullPathName();
    source.giveSample (0, "stock:kick", 0.5f);
    source.giveSample (1, file, 0.4f, 3000, 2);
    source.giveSample (2, "pad:3", 0.3f);
    // A gain edit over a file: its base is saved beside it.
    source.storeSample ("/tmp/base-sound.wav", 0.6f);
    // The part before the # is the key of the base stored just above. Index 9 is the second pad of
    // the second bank, hence the tulo:B:2 keys expected below.
    source.giveSample (9, "/tmp/base-sound.wav#ig6", 0.25f);
    source.pad (0).setPadName ("Kick");

    auto& root = source.p().getProjectState();
    auto mixes = root.getChildWithName (ids::mixes);
    if (! mixes.isValid())
    {
        mixes = juce::ValueTree (ids::mixes);
        root.appendChild (mixes, nullptr);
    }
    // Only the index is set on this mix; the capture is expected to add mixCaptured.
    juce::ValueTree mix (ids::mix);
    mix.setProperty (ids::index, 1, nullptr);
    mixes.appendChild (mix, nullptr);
    // Set so that its removal can be seen: the captured metadata must not contain a version.
    root.getChildWithName (ids::metadata).setProperty (ids::version, 3, nullptr);
    root.getChildWithName (ids::metadata).setProperty (ids::name, "Round trip", nullptr);
    source.engine().setMasterFaderGain (0.5f);
    // Host parameter slots as a loaded project has them: all 64, one with a value.
    auto hostParams = root.getChildWithName (ids::hostParams);
    // The report is required by the call and not looked at.
    RepairReport scratch;
    repairHostParams (hostParams, scratch);
    hostParams.getChild (0).setProperty (ids::lastValue, 0.25, nullptr);

    const auto first = captured (source.p());
    EXPECT_EQ (first.appName, "daw-Tulo");
    EXPECT_EQ (first.appVersion, "3.0.0");
    EXPECT_EQ (first.appBuild.length(), 7);
    EXPECT_TRUE (first.appBuild.containsOnly ("0123456789abcdef"));
    EXPECT_TRUE (first.createdAt.isNotEmpty());
    EXPECT_EQ (first.modifiedAt, first.createdAt);
    EXPECT_FALSE (first.state.getChildWithName (ids::metadata).hasProperty (ids::version));
    EXPECT_TRUE (static_cast<bool> (first.state.getChildWithName (ids::mixes).getChild (0)[ids::mixCaptured]));
    // Records exist only for the four pads with a sample, in pad order, so pad index 9 is the
    // fourth.
    ASSERT_EQ (first.pads.size(), 4u);
    EXPECT_EQ (first.pads[0].source, "stock:kick");
    // Only the file name is kept, so the folders of the machine it was saved on do not end up in
    // the project.
    EXPECT_EQ (first.pads[1].source, "snare.wav");
    EXPECT_TRUE (first.pads[2].liveSampled);
    ASSERT_TRUE (first.pads[3].base.has_value());
    EXPECT_EQ (first.pads[3].renderKey(), "tulo:B:2#ig6");
    EXPECT_EQ (first.pads[3].baseRenderKey(), "tulo:B:2");
    // The live tree keeps its live keys; only the copy names bundle keys.
    EXPECT_EQ (source.pad (0).getSampleId(), "stock:kick");

    const auto bytes = containerOf (source.p());

    DocumentFixture target;
    // Two entries the new project does not use. The foreign key has to survive the read, while the
    // key with the project's own prefix belongs to the project being replaced and has to go, even
    // though no pad of the new one sits at D:8.
    target.storeSample ("foreign:keep", 0.1f);
    target.storeSample ("tulo:D:8", 0.1f); // the previous project's
    ReadReport report;
    ASSERT_TRUE (readBytes (target.p(), bytes, report).ok);
    EXPECT_EQ (report.padsLoaded, 4);
    EXPECT_TRUE (report.missing.isEmpty());
    EXPECT_NE (target.cache().find ("foreign:keep"), nullptr);
    EXPECT_EQ (target.cache().find ("tulo:D:8"), nullptr);
    // The fader was set on the source's engine, so it shows that mixer values reach the second
    // engine and not only its tree.
    EXPECT_FLOAT_EQ (target.engine().getMasterFaderGain(), 0.5f);

    const auto second = captured (target.p());
    // Pad sources are taken out of both sides, since only the second processor has been through a
    // read.
    EXPECT_TRUE (treesMatch (withoutPadSources (first.state), withoutPadSources (second.state)));
    ASSERT_EQ (second.pads.size(), first.pads.size());
    for (size_t i = 0; i < first.pads.size(); ++i)
    {
        SCOPED_TRACE (first.pads[i].renderKey());
        ASSERT_NE (second.pads[i].liveAudio, nullptr);
        // Not an exact match, because the file stores 24-bit samples. One step of those is about
        // 1.2e-7 of full scale, well below the tolerance.
        EXPECT_LT (largestDifference (*first.pads[i].liveAudio, *second.pads[i].liveAudio), 1.0e-5f);
        EXPECT_EQ (second.pads[i].source, first.pads[i].source);
    }
    ASSERT_TRUE (second.pads[3].base.has_value());
    EXPECT_LT (largestDifference (*first.pads[3].base->liveAudio, *second.pads[3].base->liveAudio), 1.0e-5f);
    // Opening a project replaces the whole state, and that must not count as an edit of the
    // user's.
    EXPECT_FALSE (target.doc().isModified());
}

// Three pads that get no audio record for three reasons: a key with nothing behind it, an
// instrument on the pad, and a sample of no length.
TEST (ProjectSerializer, PadsWithoutAudioAndInstrumentPads)
{
    DocumentFixture f;
    f.pad (4).assignSampleId ("missing:key");
    f.giveSample (5, "stock:snare", 0.5f);
    auto instrumentPad = f.pad (5).getTree();
    // The temporary is another handle to the same node, so the child is added to the live pad.
    juce::ValueTree (instrumentPad).appendChild (juce::ValueTree (ids::padInstrument), nullptr);
    f.giveSample (6, "stock:empty", 0.5f, 0);

    const auto bundle = captured (f.p());
    EXPECT_TRUE (bundle.pads.empty());
    const auto pads = bundle.state.getChildWithName (ids::pads);
    // Eight pads to a bank: index 5 is child 5 of bank 0.
    const auto padNode = [&pads] (int pad)
    { return pads.getChild (pad / 8).getChild (pad % 8); };
    // A pad whose audio could not be saved loses its key in the copy, so the stored state does not
    // name a sample the project lacks. The instrument pad keeps its key.
    EXPECT_EQ (padNode (4)[ids::sampleId].toString(), "");
    EXPECT_EQ (padNode (5)[ids::sampleId].toString(), "stock:snare");
    EXPECT_EQ (padNode (6)[ids::sampleId].toString(), "");
}

TEST (ProjectSerializer, ReadRefusesBadBundlesAndChangesNothing)
{
    struct Case
    {
        int formatVersion;
        int minReaderVersion;
        bool projectRoot;
        const char* message;
    };
    // The second row has two faults, a wrong root and a negative version, and gets the message
    // about the root, so that check comes before the version number. The first row fails on
    // minReaderVersion 5; a formatVersion of 7 alone is accepted in the next test.
    const Case cases[] = {
        { 7, 5, true, "Saved by newer Tulo\nneeds v5, reads v4" },
        { -1, 4, false, "Not a Tulo project\n(no projectState)" },
        { -1, 4, true, "Bad project.json\nbad formatVersion" },
    };

    DocumentFixture f;
    f.giveSample (0, "stock:kick", 0.5f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        ProjectBundle bundle;
        bundle.formatVersion = c.formatVersion;
        bundle.minReaderVersion = c.minReaderVersion;
        bundle.state = juce::ValueTree (c.projectRoot ? ids::projectState : ids::metadata);
        const auto result = ProjectSerializer::read (bundle, f.p(), nullptr, true);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.message, c.message);
        // The pad loaded before the loop still has its key, so a refusal comes before the old
        // project is cleared.
        EXPECT_EQ (f.pad (0).getSampleId(), "stock:kick");
    }
}

// Builds a bundle by hand, with no container in between, so that it can hold values a capture
// would not write.
TEST (ProjectSerializer, ReadAppliesRateModeDeckAndReportsMissingAudio)
{
    DocumentFixture f;
    ProjectBundle bundle;
    bundle.state = juce::ValueTree (ids::projectState);
    bundle.engineRate = 48000.0;
    bundle.formatVersion = 7; // newer, read as it is
    juce::ValueTree deck (ids::turntable);
    // Both deck values are out of range: the project has 32 pads, so 40 is expected to end at the
    // last one, 31, and the crossfader at 0.
    deck.setProperty (ids::turntableSelectedPad, 40, nullptr);
    deck.setProperty (ids::crossfaderPosition, -1.0, nullptr);
    bundle.state.appendChild (deck, nullptr);
    juce::ValueTree pads (ids::pads);
    for (int b = 0; b < 4; ++b)
    {
        juce::ValueTree bank (ids::bank);
        for (int p = 0; p < 8; ++p)
            bank.appendChild (juce::ValueTree (ids::pad), nullptr);
        pads.appendChild (bank, nullptr);
    }
    pads.getChild (0).getChild (0).setProperty (ids::padName, "Kick", nullptr);
    bundle.state.appendChild (pads, nullptr);
    bundle.state.appendChild (juce::ValueTree ("futureNode"), nullptr);
    bundle.state.setProperty ("futureProperty", 5, nullptr);

    // A1 loads but its gain base is missing; A2's audio is empty and cannot play.
    PadAudioRecord kick;
    kick.audio = std::make_unique<juce::AudioBuffer<float>> (1, 100);
    kick.audio->clear();
    kick.channels = 1;
    kick.lengthSamples = 100;
    // Only the tokens after the # are used; the x is a dummy that parse needs in front of them.
    kick.edits.layers = RenderVariantKey::parse ("x#ig6").tokens;
    BaseAudioRecord base;
    // The record is there but its audio is marked as unusable, so the pad can play while its gain
    // base cannot be restored.
    base.audioInvalid = true;
    base.channels = 1;
    base.lengthSamples = 100;
    kick.base = std::move (base);
    bundle.pads.push_back (std::move (kick));
    PadAudioRecord hollow;
    hollow.pad = 1;
    hollow.audio = std::make_unique<juce::AudioBuffer<float>> (1, 0);
    bundle.pads.push_back (std::move (hollow));

    // Stands for what the previous project left in the live state; a read has to remove it, not
    // merge the two.
    f.p().getProjectState().setProperty ("oldProperty", 1, nullptr);
    ReadReport report;
    {
        const ProjectDocument::ApplyScope scope (f.doc());
        ASSERT_TRUE (ProjectSerializer::read (bundle, f.p(), &report, true).ok);
    }

    EXPECT_TRUE (report.newerFormat);
    // The rate comes from the bundle's engineRate and not from the tree. It reaches the engine and
    // also counts as a setting the project overrides.
    EXPECT_EQ (f.engine().getSp1200SampleRate(), 48000);
    EXPECT_TRUE (f.p().getEmbeddedSettingsScope().isOverridden (ids::sp1200SampleRate));
    EXPECT_EQ (f.p().getPadManager().getSelectedPad(), 31);
    EXPECT_EQ (f.engine().getTurntable().crossfaderPosition.load(), 0.0f);
    // The entry is the pad's position, its name if it has one, and what is missing. A lost gain
    // base is listed but does not count as a missing pad, so missingPads is 1 for A2 alone.
    EXPECT_TRUE (report.missing.contains ("A1 Kick (gain base)"));
    EXPECT_TRUE (report.missing.contains ("A2"));
    EXPECT_EQ (report.missingPads, 1);
    EXPECT_EQ (report.padsLoaded, 1);
    // The pad gets a key built from its position and edit layers, whatever key the audio had
    // before.
    EXPECT_EQ (f.pad (0).getSampleId(), "tulo:A:1#ig6");
    const auto& live = f.p().getProjectState();
    EXPECT_TRUE (live.getChildWithName ("futureNode").isValid());
    EXPECT_EQ (static_cast<int> (live["futureProperty"]), 5);
    EXPECT_FALSE (live.hasProperty ("oldProperty"));
    // The bundle says nothing about the output stage, so the read has to fill in the property as
    // well as set the engine.
    EXPECT_TRUE (live.hasProperty (ids::outputStageEnabled));
    EXPECT_TRUE (f.engine().isOutputStageEnabled());
}

TEST (ProjectSerializer, ReadWithoutSettingsLeavesSp1200ModeForModeZero)
{
    DocumentFixture f;
    f.engine().setSp1200Mode (1);
    // A bundle made from a bare tree has version 0, which read accepts; the negative version above
    // is refused.
    auto bundle = bundleFromTree (juce::ValueTree (ids::projectState));
    EXPECT_EQ (bundle.formatVersion, 0);
    ASSERT_TRUE (ProjectSerializer::read (bundle, f.p(), nullptr, true).ok);
    // The project gives no mode, so the 1 left by the previous session must not stay.
    EXPECT_EQ (f.engine().getSp1200Mode(), 0);
}

// A value the host sets while a project loads must not be taken for an edit, or it would overwrite
// what the project brings.
TEST (ProjectSerializer, HostValuesSetWhileAReadRunsAreNoHostEdits)
{
    DocumentFixture f;
    auto& bridge = f.p().getHostParamBridge();
    auto state = f.p().getProjectState().createCopy();
    // Macro 1 goes by three numbers in this test: slot 1 in the tree, parameter 2 in the bridge
    // and entry 0 of macroValues().
    auto slot = state.getChildWithName (ids::hostParams).getChildWithProperty (ids::slot, 1);
    ASSERT_TRUE (slot.isValid());
    // Unmapped, macro 1 holds the value it was saved with.
    slot.setProperty (ids::instanceId, juce::String(), nullptr);
    slot.setProperty (ids::paramKey, juce::String(), nullptr);
    slot.setProperty (ids::lastValue, 0.25, nullptr);
    auto bundle = bundleFromTree (state);
    bundle.formatVersion = bundle.minReaderVersion = 4;

    // The host moves master volume, swing and macro 1 as the read begins.
    int begun = 0;
    // The callback puts host changes right at the start of the read, with no second thread and no
    // timing. The count is checked later, because without a call the expectations on the
    // parameters would prove nothing.
    bridge.setBulkLoadBeginCallback ([&]
                                     {
                                         ++begun;
                                         for (int s = 0; s < 3; ++s)
                                             bridge.parameter (s).setValue (0.9f); });
    ASSERT_TRUE (ProjectSerializer::read (bundle, f.p(), nullptr, true).ok);
    // The callback captures locals by reference, so it is removed before they go out of scope.
    bridge.setBulkLoadBeginCallback ({});
    EXPECT_EQ (begun, 1);
    for (int s = 0; s < 3; ++s)
        EXPECT_FALSE (bridge.parameter (s).takeChangedByHost()) << "slot " << s;
    // The 0.9 from the host arrived first and the project's 0.25 replaced it.
    EXPECT_FLOAT_EQ (bridge.parameter (2).getValue(), 0.25f) << "macro 1 holds the project's value";
    // Runs the sync a second time over, after the read, to show that no host change is still
    // waiting to be applied.
    bridge.sync();
    EXPECT_FLOAT_EQ (bridge.macroValues()[0], 0.25f);

    // Once the read is over, what the host sets is an edit again.
    bridge.parameter (2).setValue (0.5f);
    bridge.sync();
    EXPECT_FLOAT_EQ (bridge.macroValues()[0], 0.5f);
}

// A pad whose audio lies in a sample store that cannot be reached must not be lost by opening and
// saving the project again.
TEST (ProjectSerializer, UnresolvedReceiptsAreCarriedIntoTheNextCapture)
{
    DocumentFixture f;
    juce::ValueTree state (ids::projectState);
    juce::ValueTree pads (ids::pads);
    juce::ValueTree bank (ids::bank);
    bank.appendChild (juce::ValueTree (ids::pad), nullptr);
    pads.appendChild (bank, nullptr);
    state.appendChild (pads, nullptr);
    auto bundle = bundleFromTree (state);
    bundle.formatVersion = 4;
    bundle.minReaderVersion = 4;
    // With the store away, the receipt can be neither confirmed nor ruled out; that differs from a
    // pad whose audio is known to be missing.
    bundle.sampleStoreAvailable = false;
    PadAudioRecord stored;
    stored.audioInvalid = true;
    stored.receiptUnresolved = true;
    stored.receipt = Receipt { "0123456789abcdef0123456789abcdef", 1234 };
    stored.channels = 1;
    stored.lengthSamples = 10;
    stored.source = "snare.wav";
    bundle.pads.push_back (std::move (stored));

    ReadReport report;
    ASSERT_TRUE (ProjectSerializer::read (bundle, f.p(), &report, true).ok);
    EXPECT_TRUE (report.unresolvedReceipts);
    EXPECT_TRUE (report.audioOnTablet);
    // The hash still counts as referenced, although no audio was loaded for it.
    EXPECT_EQ (f.doc().storeReferenceSet().count ("0123456789abcdef0123456789abcdef"), 1u);

    // This pad has no audio to capture, yet it gets a record, marked as carried over and with its
    // receipt. A pad that merely lacks a sample gets none, as shown further up.
    const auto next = captured (f.p());
    ASSERT_EQ (next.pads.size(), 1u);
    EXPECT_TRUE (next.pads[0].carriedOver);
    EXPECT_EQ (next.pads[0].receipt->hash, "0123456789abcdef0123456789abcdef");
}
} // namespace tulo::project

namespace tulo::project
{
namespace
{
    // Lists the types of the direct children in order, so one string comparison covers both
    // content and order.
    std::string childTypes (const juce::ValueTree& tree)
    {
        juce::StringArray types;
        for (const auto& child : tree)
            types.add (child.getType().toString());
        return types.joinIntoString (" ").toStdString();
    }
} // namespace

// The extra part has a type the program does not define, so its place can only come from the
// stored order.
TEST (ProjectSerializer, ReadsKeepTheStoredOrderOfTheProjectsParts)
{
    DocumentFixture f;
    f.p().getProjectState().appendChild (juce::ValueTree ("futurePart"), nullptr);

    ReadReport report;
    const auto first = containerOf (f.p());
    ProjectBundle stored;
    ASSERT_TRUE (decodeBundleBytes (stored, first.getData(), first.getSize(), nullptr).ok);
    const auto order = childTypes (stored.state);

    // Several rounds on one processor, because a part that moved by one place per read could
    // otherwise go unnoticed.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        const auto bytes = containerOf (f.p());
        ASSERT_TRUE (readBytes (f.p(), bytes, report).ok);
        EXPECT_EQ (childTypes (f.p().getProjectState()), order);
    }

    // A project stored in another order comes back in that order.
    auto reversed = stored.state.createCopy();
    // The last child is moved to position i each time: a b c becomes c a b, then c b a.
    for (int i = 0; i < reversed.getNumChildren(); ++i)
        reversed.moveChild (reversed.getNumChildren() - 1, i, nullptr);
    stored.state = reversed;
    // Stays open to the end of the test and so covers the read below.
    const ProjectDocument::ApplyScope scope (f.doc());
    ASSERT_TRUE (ProjectSerializer::read (stored, f.p(), &report, true).ok);
    EXPECT_EQ (childTypes (f.p().getProjectState()), childTypes (reversed));
}
} // namespace tulo::project

namespace tulo::project
{
namespace
{
    /** The container with one text replaced in its project.json, every entry stored again. */
    juce::MemoryBlock withManifestEdit (const juce::MemoryBlock& container, const juce::String& from, const juce::String& to)
    {
        // The stream does not copy the bytes, so container has to stay alive while the entries are
        // read from it.
        juce::MemoryInputStream stream (container, false);
        juce::ZipFile zip (stream);
        std::vector<test::RawZipEntry> entries;
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto* entry = zip.getEntry (i);
            juce::MemoryBlock bytes;
            std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
            EXPECT_NE (in, nullptr);
            if (in != nullptr)
                in->readIntoMemoryBlock (bytes);
            if (entry->filename == "project.json")
            {
                const auto text = bytes.toString();
                // If the text is not found, nothing is replaced and the caller would test an
                // unchanged project, so that counts as a failure.
                EXPECT_TRUE (text.contains (from)) << from;
                entries.push_back (test::textEntry (entry->filename, text.replaceFirstOccurrenceOf (from, to)));
            }
            else
            {
                entries.push_back (test::storedEntry (entry->filename, bytes));
            }
        }
        // Building the archive anew gives the changed manifest entry sizes and a checksum that
        // match its new text.
        return test::buildRawZip (entries);
    }
} // namespace

// Opens a project with an impossible rate, expects a repair line for it, then saves and reopens.
// The second opening must have nothing left to repair, which shows that the repaired value is what
// gets saved.
TEST (ProjectSerializer, RatesNoEngineRunsAtAreRepairedAndTheNextSaveOpens)
{
    struct Case
    {
        const char* what;
        const char* from;
        const char* to;
        juce::String line;
        int padsLoaded;
    };
    // The line break and indentation pick out which rate is replaced: two spaces for the project's
    // own engineRate, six for a pad's. A bad project rate is set to 0 and the pad still loads,
    // while a bad rate on a pad's record costs that pad its audio. 999.0 lies just under the lower
    // limit of 1 kHz.
    const Case cases[] = {
        { "the project's rate", "\n  \"engineRate\": 26040.0", "\n  \"engineRate\": 1e12", "manifest/engineRate: " + realText (1e12) + " -> 0", 1 },
        { "a pad's source rate", "\"sourceRate\": 26040.0", "\"sourceRate\": 1e12", "manifest/tulo:A:1: sourceRate out of range", 0 },
        { "a pad's source rate below 1 kHz", "\"sourceRate\": 26040.0", "\"sourceRate\": 999.0", "manifest/tulo:A:1: sourceRate out of range", 0 },
        { "a pad's stored rate", "\n      \"engineRate\": 26040.0", "\n      \"engineRate\": 1e12", "manifest/tulo:A:1: engineRate out of range", 0 },
    };
    for (const auto& c : cases)
    {
        DocumentFixture f;
        f.giveSample (0, "kick", 0.5f);
        const auto hostile = withManifestEdit (containerOf (f.p()), c.from, c.to);

        ReadReport report;
        const auto opened = readBytes (f.p(), hostile, report);
        ASSERT_TRUE (opened.ok) << c.what << ": " << opened.message;
        EXPECT_TRUE (report.repairLines.contains (c.line)) << c.what << ": " << report.repairLines.joinIntoString (" | ");
        EXPECT_EQ (report.padsLoaded, c.padsLoaded) << c.what;

        // Captured from the processor that opened the altered project, so what is written is the
        // state after the repair.
        const auto saved = containerOf (f.p());
        DocumentFixture next;
        ReadReport again;
        const auto reopened = readBytes (next.p(), saved, again);
        ASSERT_TRUE (reopened.ok) << c.what << ": " << reopened.message;
        EXPECT_TRUE (again.repairLines.isEmpty()) << c.what << ": " << again.repairLines.joinIntoString (" | ");
        EXPECT_EQ (again.padsLoaded, c.padsLoaded) << c.what;
        // A pad that was turned away at the first opening is not in the new save at all, so it is
        // neither loaded nor reported as missing.
        EXPECT_TRUE (again.missing.isEmpty()) << c.what << ": " << again.missing.joinIntoString (" | ");
    }
}
} // namespace tulo::project
