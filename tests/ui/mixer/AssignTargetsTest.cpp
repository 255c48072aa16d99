/*
 * These tests pin down how parts of the mixer become MIDI-assign addresses. A pad is first taken
 * through the choice between its surface slot and its own name, then addresses are compared with
 * the tier, index and field they are built from, and last a plugin name is read out of a pad's
 * tree. Requests with no matching control yield an address of kind none or one with an empty
 * instance.
 */
#include "ui/mixer/AssignTargets.h"
#include "ui/mixer/PadInstrumentName.h"

#include "edit/MidiAssignController.h"
#include "edit/MidiMappingEditorFixture.h"
#include "edit/MixerStripCommands.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;

TEST (AssignTargets, APadBindsThroughTheSurfaceSlotOnlyWhileTheSlotDrivesThatPad)
{
    const auto slot0 = ControlAddress::makePositional (SurfaceFamily::pad, 0);
    EXPECT_EQ (assignTargets::padAssignTarget (nullptr, 0, 8), slot0) << "no controller: the positional slot";

    test::MapsFolder maps;
    test::EditorSession session { maps.folder };
    MidiAssignController assign { session.learn, session.editor, session.registry };
    EXPECT_EQ (assignTargets::padAssignTarget (&assign, 0, 8), slot0) << "a slot that drives nothing stays positional";

    // Both pads get a trigger of their own, so the answer for pad 8 turns on where slot 0 leads
    // and not on a control absent from the registry.
    for (const auto pad : { 0, 8 })
    {
        ControlDescriptor trigger;
        trigger.address = assignTargets::padTriggerTarget (pad);
        ASSERT_TRUE (session.registry.registerControl (trigger));
    }
    ASSERT_TRUE (session.registry.setPositionalTargets ({ { slot0, assignTargets::padTriggerTarget (0) } }));

    EXPECT_EQ (assignTargets::padAssignTarget (&assign, 0, 0), slot0) << "A1 is what slot 0 plays";
    // Slot 0 now leads to pad 0. Answering with the slot here would bind the learnt control to A1,
    // so pad 8 is addressed by name.
    EXPECT_EQ (assignTargets::padAssignTarget (&assign, 0, 8), ControlAddress::makeNamed ("pad.8", "pad"))
        << "B1 must not be learnt as whatever slot 0 drives";
}

TEST (AssignTargets, AddressesSpellTheMixersVocabulary)
{
    using namespace assignTargets;
    const auto named = [] (const char* instance, const char* key)
    { return ControlAddress::makeNamed (instance, key); };

    EXPECT_EQ (deskInstanceId (4), "desk.4");
    EXPECT_EQ (deskButtonTarget (4, DeskButton::mute), named ("desk.4", "mute"));
    EXPECT_EQ (deskButtonTarget (31, DeskButton::groupUp), named ("desk.31", "groupUp"));
    EXPECT_EQ (deskParamTarget (0, StripField::eqHiMid), named ("desk.0", "stripEqHiMid"));
    // Desk slots run from 0 to 31, so 32 and -1 fall just outside at either end.
    EXPECT_EQ (deskButtonTarget (32, DeskButton::mute).kind, ControlAddress::Kind::none);
    EXPECT_EQ (deskParamTarget (-1, StripField::fader).kind, ControlAddress::Kind::none);

    // The master's instance carries no number, so the 17 is dropped.
    EXPECT_EQ (stripParamTarget (StripParamCommand::master, 17, StripField::fader), named ("master", "stripFader"));
    EXPECT_EQ (stripParamTarget (StripParamCommand::group, 5, StripField::comp), named ("group.5", "stripComp"));
    EXPECT_EQ (stripParamTarget (StripParamCommand::pad, 9, StripField::gain), named ("pad.9", "stripGain"));
    // Pad gain is the case where the two functions part: stripTarget leads to the pad's volume,
    // while a group's gain keeps its strip key.
    EXPECT_EQ (stripTarget (StripParamCommand::pad, 9, StripField::gain), named ("pad.9", "volume"));
    EXPECT_EQ (stripTarget (StripParamCommand::group, 9, StripField::gain), named ("group.9", "stripGain"));
    EXPECT_TRUE (stripParamTarget (7, 1, StripField::eqLow).instanceId.isEmpty());

    EXPECT_EQ (stripButtonTarget (DeskTier::pad, 3, DeskButton::groupDown), named ("pad.3", "groupDown"));
    EXPECT_EQ (stripButtonTarget (DeskTier::group, 5, DeskButton::solo), named ("group.5", "solo"));
    EXPECT_EQ (stripButtonTarget (DeskTier::group, 5, DeskButton::groupUp).kind, ControlAddress::Kind::none);

    EXPECT_EQ (runStopTarget(), named ("app", "runStop"));
    EXPECT_EQ (effectParamTarget (77, "mix"), named ("fx.77", "mix"));
    EXPECT_EQ (effectParamTarget (77, "").kind, ControlAddress::Kind::none);
    EXPECT_EQ (padVolumeTarget (31), named ("pad.31", "volume"));
}

TEST (AssignTargets, InstrumentNamesComeFromThePadsHostedPlugin)
{
    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    juce::ValueTree instrument (ids::padInstrument), plugin (ids::hostedPlugin);
    plugin.setProperty (ids::pluginName, "Tulo Test Sine", nullptr);
    instrument.appendChild (plugin, nullptr);
    // A ValueTree is a handle to shared data, so appending through this local changes the pad's
    // own tree.
    auto withPlugin = pads.getPadParametersByIndex (12)->getTree();
    withPlugin.appendChild (instrument, nullptr);
    auto withoutPlugin = pads.getPadParametersByIndex (13)->getTree();
    withoutPlugin.appendChild (juce::ValueTree (ids::padInstrument), nullptr);

    EXPECT_EQ (padInstrumentName (pads, 12), "Tulo Test Sine");
    // Pad 13 has an instrument without a plugin, pad 0 was given no instrument, and -1 and 32 lie
    // outside the pads.
    for (int pad : { 13, 0, -1, 32 })
        EXPECT_EQ (padInstrumentName (pads, pad), "") << pad;
}
} // namespace
