/*
 * These tests check which address the desk hands out for a pad as its slot gains a registered
 * control, and which name is shown for a pad's instrument. The address test builds up in stages on
 * one session, so its order matters: no controller, then an unmapped slot, then a mapped one.
 */
#include "ui/mixer/DeskActions.h"
#include "ui/mixer/PadInstrumentName.h"

#include "edit/MidiAssignController.h"
#include "edit/MidiMappingEditorFixture.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;

TEST (DeskActions, PadTargetsAreTheDeskSlotWhenRegisteredElseThePadItself)
{
    EXPECT_EQ (DeskActions::padTargetDescriptor (nullptr, 3, 11), ControlAddress::makePositional (SurfaceFamily::pad, 3));

    test::MapsFolder maps;
    test::EditorSession session { maps.folder };
    MidiAssignController assign { session.learn, session.editor, session.registry };
    // With a controller but an unmapped slot the pad's own name wins, unlike
    // assignTargets::padAssignTarget, which keeps the positional slot in that case.
    EXPECT_EQ (DeskActions::padTargetDescriptor (&assign, 3, 11), ControlAddress::makeNamed ("pad.11", "pad"));

    // Once the desk's slot leads to a registered control, the slot is the target.
    ControlDescriptor pad;
    pad.address = ControlAddress::makeNamed ("pad.11", "pad");
    // B4 is index 11: the second bank of eight starts at 8, and slot 3 is added.
    pad.name = "Pad B4";
    ASSERT_TRUE (session.registry.registerControl (pad));
    const auto slot = ControlAddress::makePositional (SurfaceFamily::pad, 3);
    ASSERT_TRUE (session.registry.setPositionalTargets ({ { slot, pad.address } }));
    EXPECT_EQ (DeskActions::padTargetDescriptor (&assign, 3, 11), slot);
}

TEST (DeskActions, InstrumentNamesComeFromThePadsHostedPlugin)
{
    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    juce::ValueTree instrument (ids::padInstrument), plugin (ids::hostedPlugin);
    plugin.setProperty (ids::pluginName, "Tulo Test Sine", nullptr);
    instrument.appendChild (plugin, nullptr);
    auto withPlugin = pads.getPadParametersByIndex (12)->getTree();
    withPlugin.appendChild (instrument, nullptr);
    // Pad 13 gets an instrument with no plugin inside, so an empty name is expected although the
    // instrument exists.
    auto withoutPlugin = pads.getPadParametersByIndex (13)->getTree();
    withoutPlugin.appendChild (juce::ValueTree (ids::padInstrument), nullptr);

    EXPECT_EQ (padInstrumentName (pads, 12), "Tulo Test Sine");
    for (int pad : { 13, 0, -1, 32 })
        EXPECT_EQ (padInstrumentName (pads, pad), "") << pad;
}
} // namespace
