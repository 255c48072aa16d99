/*
 * Drives the repeat controller with real pad and sequencer models and records what it sends to the
 * trigger. Each test compares the list of command strings, so order, duplicates and absent
 * commands are checked together. The usual path is begin, press a slot, release it, then end.
 */
#include "ui/face/PadRepeatController.h"

#include "engine/interfaces/IPadTrigger.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
namespace ids = tulo::ids;
using tulo::PadRepeatController;

/** Writes down the repeat commands as the engine's queue would receive them. */
struct RecordingTrigger : tulo::IPadTrigger
{
    // The plain play and release calls are not recorded, so the command lists show repeat traffic
    // alone.
    void triggerPad (int, float) override {}
    void releasePad (int) override {}
    void triggerPadDirect (int, float, float) override {}
    void releasePadDirect (int) override {}
    void pressPad (int, float) override {}
    void liftPad (int) override {}

    // The unnamed float is left out of the record; a start reads "start 2 240", that is pad, then
    // interval in ticks.
    void startRepeat (int pad, float, int ticks) override { commands.add ("start " + juce::String (pad) + " " + juce::String (ticks)); }
    void stopRepeat (int pad) override { commands.add ("stop " + juce::String (pad)); }
    void stopAllRepeats() override { commands.add ("stop all"); }
    // In ticks, as the controller computes the interval.
    void setRepeatRate (double quarterNotes) override { commands.add ("rate " + juce::String (juce::roundToInt (quarterNotes * 960.0))); }

    juce::StringArray commands;
};

struct PadRepeatFixture
{
    PadRepeatFixture()
    {
        // Each of the 32 pads gets a sample except pad 6, which stays empty for the test of an
        // empty pad.
        for (int pad = 0; pad < 32; ++pad)
            if (pad != 6)
                pads.getPadParametersByIndex (pad)->assignSampleId ("test:" + juce::String (pad));
        setQuantize (5); // 1/16
    }

    // Writes to the active segment, looked up at each call.
    void setQuantize (int code) { sequencer.getSegment (tulo::readActiveSegment (sequencer)).setQuantize (code); }

    juce::ValueTree project { ids::projectState };
    tulo::PadManager pads { project };
    tulo::SequencerModel sequencer { project };
    RecordingTrigger trigger;
    // Declared last and so destroyed first: its destructor may still send commands, and the
    // trigger and models must be alive then.
    PadRepeatController controller { trigger, sequencer, pads };
};
} // namespace

TEST (PadRepeatController, AHeldPadRepeatsAtTheQuantizeStepUntilReleased)
{
    PadRepeatFixture f;
    ASSERT_EQ (f.sequencer.getPpqResolution(), 960);
    // This press comes before begin() and must send nothing; the list checked at the end starts
    // with the rate that begin() sends.
    EXPECT_FALSE (f.controller.pressSlot (2)) << "Tap/Repeat not held: the pad plays as usual";

    f.controller.begin();
    EXPECT_TRUE (f.controller.pressSlot (2));
    f.controller.releaseSlot (2);
    f.controller.releaseSlot (2);
    // A 1/16 step is a quarter of a quarter note: 960 / 4 = 240 ticks. The single "stop 2" shows
    // that the second release did nothing.
    EXPECT_EQ (f.trigger.commands, juce::StringArray ({ "rate 240", "start 2 240", "stop 2" }));
}

TEST (PadRepeatController, QuantizeOffAnEmptyPadOrASlotOutOfRangeStartsNoRepeat)
{
    PadRepeatFixture f;
    f.controller.begin();
    EXPECT_FALSE (f.controller.pressSlot (6)) << "no sample";
    // A bank has slots 0 to 7, so 8 and -1 are the nearest values outside the range.
    EXPECT_FALSE (f.controller.pressSlot (8));
    EXPECT_FALSE (f.controller.pressSlot (-1));
    f.controller.end();

    f.setQuantize (0);
    // Drops the commands of the first hold, so what remains comes from the second begin() and the
    // refused press. The rate is sent even when it is 0.
    f.trigger.commands.clear();
    f.controller.begin();
    EXPECT_FALSE (f.controller.pressSlot (1)) << "quantize off: the pad plays normally";
    EXPECT_EQ (f.trigger.commands, juce::StringArray ("rate 0"));
}

TEST (PadRepeatController, ASecondPadInTheSameSlotStopsTheFirstBeforeItStarts)
{
    PadRepeatFixture f;
    f.controller.begin();
    ASSERT_TRUE (f.controller.pressSlot (3));
    // The slot stays held while the bank changes. In bank 1, slot 3 means pad 1 * 8 + 3 = 11, so
    // the controller must remember pad 3 in order to stop it.
    f.pads.setActiveBank (1);
    ASSERT_TRUE (f.controller.pressSlot (3));
    EXPECT_EQ (f.controller.getHeldPad (3), 11);
    EXPECT_EQ (f.trigger.commands, juce::StringArray ({ "rate 240", "start 3 240", "stop 3", "start 11 240" }));
}

TEST (PadRepeatController, ReleasingTapRepeatStopsEveryRepeatAndLaterPadReleasesDoNothing)
{
    PadRepeatFixture f;
    f.controller.begin();
    f.controller.pressSlot (0);
    f.controller.pressSlot (4);
    f.trigger.commands.clear();

    // The first end() stops all repeats at once and forgets the held pads. The second end() and
    // the late releases therefore add neither another "stop all" nor a "stop 0".
    f.controller.end();
    f.controller.end();
    f.controller.releaseSlot (0);
    f.controller.releaseSlot (4);
    EXPECT_EQ (f.trigger.commands, juce::StringArray ({ "rate 0", "stop all" }));
    EXPECT_FALSE (f.controller.isActive());
}

TEST (PadRepeatController, DestructionWhileHeldStopsTheRepeats)
{
    PadRepeatFixture f;
    {
        // This controller lives in its own scope so that its destructor runs before the check. The
        // fixture's own controller never begins here and adds no commands.
        PadRepeatController controller { f.trigger, f.sequencer, f.pads };
        controller.begin();
        controller.pressSlot (1);
    }
    EXPECT_EQ (f.trigger.commands, juce::StringArray ({ "rate 240", "start 1 240", "rate 0", "stop all" }));
}
