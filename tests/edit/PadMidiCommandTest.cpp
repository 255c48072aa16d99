/*
 * Runs a pad MIDI command directly, without a history, over notes, channels and fixed velocities
 * inside and outside their ranges. After perform the pad's tree must hold the limited value or
 * lack the property, and undo must write back the old value given at construction.
 */
#include "edit/PadMidiCommand.h"

#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"

#include <gtest/gtest.h>

using namespace tulo;

TEST (PadMidiCommand, WritesClampedValuesAndNeverMerges)
{
    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    auto& pad = *pads.getPadParametersByIndex (3);
    struct Case
    {
        int kind, value;
        juce::Identifier property;
        juce::var stored; // void: removed
    };
    // Too high a value stops at 127 or 16. Below the range the kinds differ: note -4 and velocity
    // 0 remove the property, while channel 0 becomes 1.
    for (const auto& c : { Case { PadMidiCommand::note, 200, ids::padMidiNote, 127 }, Case { PadMidiCommand::note, -4, ids::padMidiNote, {} },
                           Case { PadMidiCommand::channel, 0, ids::padMidiChannel, 1 }, Case { PadMidiCommand::channel, 20, ids::padMidiChannel, 16 },
                           Case { PadMidiCommand::velocity, 0, ids::padMidiVelocityFixed, {} }, Case { PadMidiCommand::velocity, 300, ids::padMidiVelocityFixed, 127 } })
    {
        SCOPED_TRACE (juce::String (c.kind) + " " + juce::String (c.value));
        PadMidiCommand command (&pads, 3, c.kind, 9, c.value);
        ASSERT_TRUE (command.perform());
        EXPECT_EQ (pad.getTree()[c.property], c.stored);
        EXPECT_EQ (pad.getTree().hasProperty (c.property), ! c.stored.isVoid());
        ASSERT_TRUE (command.undo());
        EXPECT_EQ (static_cast<int> (pad.getTree()[c.property]), 9);
        EXPECT_EQ (command.getSizeInUnits(), 32);
        // This is the likeliest candidate for a merge, with the same pad and kind and starting at
        // the value where the first command ended, and it must still be turned down.
        PadMidiCommand next (&pads, 3, c.kind, c.value, 9);
        EXPECT_EQ (command.createCoalescedAction (&next), nullptr);
    }
    EXPECT_EQ (PadMidiCommand::labelFor (7), "MIDI");
    PadMidiCommand nowhere (nullptr, 3, PadMidiCommand::note, 1, 2);
    EXPECT_TRUE (nowhere.perform()) << "recorded, writing nothing";
}
