/*
 * Tests the sampler memory rules of the machine view: clearing banks, switching modes, the
 * header's memory readout, the time left for sampling, and some of the panel's disk and transport
 * services. The fixture records what the view sends to the LCD and to the readout, while the
 * readout is also passed on to a real header. Tests fill pads with sounds of known length, call
 * the view and compare notices, colours and seconds. The worked figures rest on an engine rate of
 * 26,040 samples a second and segments of 65,530 words, where a sound takes its length plus 10
 * words.
 */
#include "ui/machine/MachineView.h"

#include "diskimage/SpModeBudget.h"
#include "edit/EditHistory.h"
#include "edit/Recorder.h"
#include "engine/sequencer/CompiledPlayback.h"
#include "project/document/ExportDocumentSupport.h"
#include "project/format/History.h"
#include "state/MachineCounts.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlServices.h"
#include "ui/machine/MachineMemory.h"
#include "ui/machine/MachineSampling.h"
#include "ui/machine/MachineViewTestSupport.h"
#include "ui/machine/SongViewPlayback.h"

#include <gtest/gtest.h>

namespace
{
// Keeps each notice as its lines joined by "|" together with its duration, in the order shown.
// last() gives an empty string when nothing was shown, whereas shown.back() needs at least one
// entry.
struct RecordingLcd : tulo::IProjectLcd
{
    void showLcdLinesTransient (const juce::StringArray& lines, int durationMs) override { shown.push_back ({ lines.joinIntoString ("|"), durationMs }); }
    juce::String last() const { return shown.empty() ? juce::String() : shown.back().first; }
    std::vector<std::pair<juce::String, int>> shown;
};

/** The memory readout as the header is handed it, and the real header behind it. */
struct ReadoutRecorder
{
    void operator() (const juce::String& t, juce::Colour c, bool v, float f)
    {
        text = t;
        colour = c.getARGB();
        visible = v;
        // Passing the values on lets tests ask the real header for the fraction it ends up
        // holding.
        header.setRemReadout (t, c, v, f);
        ++calls;
    }
    juce::String text;
    juce::uint32 colour = 0;
    bool visible = false;
    int calls = 0;
    tulo::HeaderComponent header;
};

struct ServicesFixture : tulo::test::ExportDocumentFixture
{
    ServicesFixture()
    {
        view = std::make_unique<MachineView> (p());
        view->setProjectLcd (&lcd);
        // The sink captures this fixture, and the view also points to its LCD recorder. Both
        // recorders are declared before the view and so outlive it.
        view->getMemory().setRemReadoutSink ([this] (const juce::String& t, juce::Colour c, bool v, float f)
                                             { readout (t, c, v, f); });
    }
    ~ServicesFixture() override { view.reset(); }

    tulo::MasterControlComponent& panel() { return *view->getMasterControl(); }
    juce::String lastCheckpoint() { return doc().getHistory()->checkpoints.empty() ? juce::String() : doc().getHistory()->checkpoints.back()->label; }
    juce::String undoName() { return p().getEditHistory().getUndoManager().getUndoDescription(); }
    // The parameter hides the fixture's pad() function, hence the explicit this->.
    bool loaded (int pad) { return this->pad (pad).getSampleId().isNotEmpty(); }
    /** Puts the engine into a mode without the new-project flow. */
    void mode (int m) { setting (tulo::ids::sp1200Mode, m); }
    /** A sound of `seconds` at the engine rate on the pad. */
    void giveSeconds (int padIndex, double seconds)
    {
        // The length is cut to whole samples: 2.0 seconds at 26,040 a second are 52,080 samples.
        giveSample (padIndex, "test:" + juce::String (padIndex), 0.3f, static_cast<int> (seconds * p().getEngineRate()));
    }

    /** `full` segments filled to the brim by one sound each on pads 0.., then a sound of
        `lastSamples` SP samples on the next pad (none for 0); the engine runs at the SP rate. */
    void fillSegments (int full, int lastSamples)
    {
        auto index = 0;
        // 65,520 samples plus 10 words make 65,530, a whole segment, so no second sound fits
        // beside it.
        for (; index < full; ++index)
            giveSample (index, "test:full" + juce::String (index), 0.1f, 65520);
        if (lastSamples > 0)
            giveSample (index, "test:last", 0.1f, lastSamples);
    }

    RecordingLcd lcd;
    ReadoutRecorder readout;
    std::unique_ptr<MachineView> view;
};

TEST (MachineViewMemory, ClearingABankIsOneNamedStepOverItsEightPads)
{
    // Bank 2 clears pads 16 to 23. Bank 7 is out of range: its checkpoint is labelled with the
    // last bank, D, the undo step has no letter, and no pad is cleared, which firstCleared = -1
    // stands for.
    struct Case
    {
        int bank;
        const char* checkpoint;
        const char* step;
        int firstCleared;
    };
    for (const auto& c : { Case { 2, "Clear Bank C", "Clear Bank C", 16 }, Case { 7, "Clear Bank D", "Clear Bank", -1 } })
    {
        SCOPED_TRACE (c.bank);
        ServicesFixture f;
        // All pads are loaded first, so a clear that reached beyond its eight pads would show.
        for (int pad = 0; pad < tulo::numPads; ++pad)
            f.giveSample (pad, "test:" + juce::String (pad), 0.2f);
        f.view->clearBank (c.bank);
        EXPECT_EQ (f.lastCheckpoint(), c.checkpoint);
        EXPECT_EQ (f.undoName(), c.step);
        for (int pad = 0; pad < tulo::numPads; ++pad)
            EXPECT_EQ (f.loaded (pad), ! (c.firstCleared >= 0 && pad >= c.firstCleared && pad < c.firstCleared + 8)) << pad;
    }
}

TEST (MachineViewMemory, ClearsWaitForAnExportAndUndoAlsoWaits)
{
    ServicesFixture f;
    f.giveSample (0, "test:hit", 0.4f);
    // This clear, made before the export starts, is the step that undo must refuse during the
    // export and carry out after it.
    f.view->clearBank (0);
    ASSERT_FALSE (f.loaded (0));
    ASSERT_TRUE (f.doc().recordBeat (f.folder.file ("beat.wav")).ok);
    ASSERT_TRUE (f.doc().isExporting());

    EXPECT_FALSE (f.p().getEditHistory().undo());
    EXPECT_FALSE (f.loaded (0));
    // The count is taken after the refused undo, so the two refused clears must add no checkpoint
    // of their own.
    const auto checkpoints = f.doc().getHistory()->checkpoints.size();
    f.view->clearAllBanks();
    f.view->clearSegmentsAndSongs();
    EXPECT_EQ (f.lcd.last(), "Export in progress");
    EXPECT_EQ (f.lcd.shown.back().second, 1500);
    EXPECT_EQ (f.doc().getHistory()->checkpoints.size(), checkpoints);
    EXPECT_EQ (f.undoName(), "Clear Bank A");

    f.finish();
    EXPECT_TRUE (f.p().getEditHistory().undo());
    EXPECT_TRUE (f.loaded (0));
}

TEST (MachineViewMemory, DiskSubjectsAndHistoryClearing)
{
    ServicesFixture f;
    tulo::writeActiveSegment (f.p().getSequencerModel(), 7);
    EXPECT_EQ (f.panel().getServices().disk.exportSubject (4), "Seg 07");
    f.p().getPadManager().selectPad (10);
    // Pad 10 is 8 + 2, the third pad of bank B.
    EXPECT_EQ (f.panel().getServices().disk.exportSubject (3), "B3");
    EXPECT_TRUE (f.panel().getServices().disk.exportSubject (13).startsWith ("WON'T EXPORT: "));

    f.panel().getServices().disk.clearHistory();
    // The revision is read after a first clear, so that the history is already empty: clearing it
    // once more must still raise the revision by exactly one.
    const auto first = f.doc().getHistory()->revision;
    f.panel().getServices().disk.clearHistory();
    EXPECT_EQ (f.doc().getHistory()->revision, first + 1);
    EXPECT_TRUE (f.doc().isModified());
}

TEST (MachineViewMemory, ModeRequestsClampAndRefuseWhatWouldNotWork)
{
    ServicesFixture f;
    f.mode (1);
    // Requests are held to the range 0 to 2, so 5 becomes 2 and -1 becomes 0.
    f.view->getMemory().requestSp1200Mode (5);
    EXPECT_EQ (f.engine().getSp1200Mode(), 2);
    f.view->getMemory().requestSp1200Mode (-1);
    EXPECT_EQ (f.engine().getSp1200Mode(), 0);

    f.mode (2);
    f.lcd.shown.clear(); // the notice of the mode coming on
    ASSERT_TRUE (f.doc().beginSave (f.root.getChildFile ("quiet.tulo"), false, {}, true).ok);
    // Asking for the mode that is already on is no change, so it gives no notice even during a
    // save. A real change is refused as busy.
    f.view->getMemory().requestSp1200Mode (2);
    EXPECT_TRUE (f.lcd.shown.empty());
    f.view->getMemory().requestSp1200Mode (1);
    EXPECT_EQ (f.lcd.last(), "Cannot switch now|Busy - try again");
    EXPECT_EQ (f.engine().getSp1200Mode(), 2);
    ASSERT_TRUE (tulo::test::pumpUntil ([&f]
                                        { return ! f.doc().isSaving() && ! f.doc().isSavingQuietly(); }));

    // Six sounds of 2 seconds are too much for mode 1, so the switch is refused with its own
    // notice and mode 2 stays on.
    for (int pad = 0; pad < 6; ++pad)
        f.giveSeconds (pad, 2.0);
    EXPECT_FALSE (f.view->getMemory().sp1200KitFitsOriginal());
    f.view->getMemory().requestSp1200Mode (1);
    EXPECT_EQ (f.lcd.last(), "WONT FIT ORIGINAL|Free space too low");
    EXPECT_EQ (f.lcd.shown.back().second, 2500);
    EXPECT_EQ (f.engine().getSp1200Mode(), 2);
}

TEST (MachineViewMemory, TurningTheModeOnStartsABareProjectOnTheSpOutputs)
{
    ServicesFixture f;
    f.giveSample (0, "test:hit", 0.4f);
    const auto prompts = tulo::test::scriptPrompts (*f.view);
    f.view->getMemory().requestSp1200Mode (1);
    // The unsaved changes are let go ("No").
    if (! prompts->boxes.empty())
        prompts->boxes.front().answer (1);
    EXPECT_EQ (f.engine().getSp1200Mode(), 1);
    for (int pad = 0; pad < tulo::numPads; ++pad)
    {
        // The cleared pads alternate between two outputs: even indices go to 7 and odd ones to 8.
        EXPECT_EQ (static_cast<int> (f.pad (pad).getTree()[tulo::ids::channelAssignment]), pad % 2 == 0 ? 7 : 8) << pad;
        EXPECT_FALSE (f.loaded (pad)) << pad;
    }
}

TEST (MachineViewMemory, ModeNoticesReadAsTheLcdShowsThem)
{
    // The pad line takes its plural from the count and is left out altogether for 0.
    EXPECT_EQ (tulo::MachineMemory::sp1200ModeAppliedLines (3).joinIntoString ("|"), "SP1200 MODE ON|VALUES SNAPPED|3 PADS: DECAY RESET");
    EXPECT_EQ (tulo::MachineMemory::sp1200ModeAppliedLines (1).joinIntoString ("|"), "SP1200 MODE ON|VALUES SNAPPED|1 PAD: DECAY RESET");
    EXPECT_EQ (tulo::MachineMemory::sp1200ModeAppliedLines (0).joinIntoString ("|"), "SP1200 MODE ON|VALUES SNAPPED");

    ServicesFixture f;
    // The callbacks are fired directly, so this checks what the view shows for them without
    // filling a sequence or changing the mode.
    f.p().getRecorder().onSequenceFull();
    EXPECT_EQ (f.lcd.last(), "MEMORY FULL!");
    EXPECT_EQ (f.lcd.shown.back().second, 1800);
    f.p().onEnteredSp1200Mode (1);
    EXPECT_EQ (f.lcd.last(), "SP1200 MODE ON|VALUES SNAPPED|1 PAD: DECAY RESET");
    EXPECT_EQ (f.lcd.shown.back().second, 2000);
}

TEST (MachineViewMemory, TheReadoutFollowsTheMemoryLeft)
{
    ServicesFixture f;
    f.view->updateRemReadout();
    EXPECT_FALSE (f.readout.visible);

    f.mode (2);
    f.view->updateRemReadout();
    EXPECT_TRUE (f.readout.visible);
    EXPECT_EQ (f.readout.colour, 0xff43a047u);
    // The fraction is the part in use: 0 while the pads are empty.
    EXPECT_EQ (f.readout.header.getRemFraction(), 0.0f);

    // Five sounds of 52,080 samples make 260,400, about half of eight segments of 65,530 words.
    // The bounds below therefore expect a value around the middle.
    for (int pad = 0; pad < 5; ++pad)
        f.giveSeconds (pad, 2.0);
    f.view->updateRemReadout();
    EXPECT_TRUE (f.readout.text.startsWith ("Memory ")) << f.readout.text;
    const auto fraction = f.readout.header.getRemFraction();
    EXPECT_GT (fraction, 0.3f);
    EXPECT_LT (fraction, 0.7f);
    // The fraction moves in steps of 1/128, so 128 times its value is a whole number.
    EXPECT_EQ (fraction * 128.0f, std::round (fraction * 128.0f));

    // A pad whose sample is not in the cache yet leaves the last readout up.
    const auto before = f.readout.text;
    f.pad (20).assignSampleId ("test:still-loading");
    f.view->updateRemReadout();
    EXPECT_EQ (f.readout.text, before);
    EXPECT_TRUE (f.readout.visible);
    // The unloaded sample has to go again, or the readout would stay frozen for the checks below.
    f.pad (20).assignSampleId ({});

    f.mode (1);
    // Seven sounds of 2 seconds in mode 1 are one more than the six that already do not fit there,
    // so the readout takes its third colour.
    for (int pad = 5; pad < 7; ++pad)
        f.giveSeconds (pad, 2.0);
    f.view->updateRemReadout();
    EXPECT_EQ (f.readout.colour, 0xffe53935u);

    f.mode (0);
    f.view->updateRemReadout();
    EXPECT_FALSE (f.readout.visible);
    EXPECT_TRUE (f.readout.text.isEmpty());
}

TEST (MachineViewServicesAllocation, TheReadoutTickAllocatesNothingWithTheModeOff)
{
    ServicesFixture f;
    for (int pad = 0; pad < tulo::numPads; ++pad)
        f.giveSample (pad, "test:" + juce::String (pad), 0.2f);
    // One update before counting lets any first-time work happen outside the measured ticks.
    f.view->updateRemReadout();
    tulo::test::AllocationCounter counter;
    for (int tick = 0; tick < 24; ++tick)
        f.view->updateRemReadout();
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (MachineViewMemory, TheReadoutTurnsAmberWhenLittleIsLeft)
{
    // Seven full segments and 16,054 words in the eighth leave 49,476 words: 1.9 s.
    ServicesFixture f;
    // The seconds expected below hold at this rate alone, so the test stops if the rate differs.
    ASSERT_EQ (f.p().getEngineRate(), 26040.0);
    f.mode (2);
    f.fillSegments (7, 16044);
    f.view->updateRemReadout();
    // 65,530 - 16,054 = 49,476 words, and 49,476 / 26,040 = 1.9 seconds.
    EXPECT_EQ (f.readout.text, "Memory 1.9s");
    EXPECT_EQ (f.readout.colour, 0xffffb300u);
    EXPECT_TRUE (f.readout.visible);

    // Clearing the eighth sound leaves a whole segment: green again, on the very next tick.
    f.pad (7).assignSampleId ({});
    f.view->updateRemReadout();
    EXPECT_EQ (f.readout.colour, 0xff43a047u);
    // 65,530 / 26,040 is 2.516, shown as 2.5. The change from amber to green therefore lies
    // somewhere between 1.9 and 2.5 seconds.
    EXPECT_EQ (f.readout.text, "Memory 2.5s");
}

TEST (MachineViewMemory, PadAllowanceIsExactAtTheEdges)
{
    struct Case
    {
        const char* what;
        int mode;
        // A last sound of 65,506 takes 65,516 words and leaves 14, less 9 makes 5 samples. One of
        // 65,508 leaves 12, less 9 makes 3, which counts as none. One of 39,470 leaves 26,050,
        // less 9 makes 26,041.
        int lastSamples; // the eighth segment's sound; seven are full
        double pitch;
        double seconds;
    };
    // The allowance is the longest free block (even) less 9 SP samples.
    for (const auto& c : { Case { "mode off", 0, 0, 0.0, -1.0 },
                           Case { "3 SP samples count as none", 2, 65508, 0.0, 0.0 },
                           Case { "5 SP samples", 2, 65506, 0.0, 5.0 / 26040.0 },
                           Case { "26,041 SP samples an octave up", 2, 39470, 12.0, 2.0 * 26041.0 / 26040.0 } })
    {
        SCOPED_TRACE (c.what);
        ServicesFixture f;
        f.mode (c.mode);
        f.fillSegments (7, c.lastSamples);
        // Pad 31 is clear of the eight pads that fillSegments may use, so the target has no sound
        // of its own to blur the sum.
        f.view->setSamplingTargetPad (31);
        auto padTree = f.pad (31).getTree();
        // Twelve semitones up doubles the seconds that fit, which is the factor 2.0 in the last
        // case.
        padTree.setProperty (tulo::ids::turntableCleanPitch, c.pitch, nullptr);
        EXPECT_NEAR (f.view->padAllowanceSeconds(), c.seconds, 1.0e-12);
    }
}

TEST (MachineViewServicesAllocation, InReissueModeOnlyTheSequenceMeasureAllocates)
{
    ServicesFixture f;
    f.mode (2);
    // The lengths differ from pad to pad, 4000, 4100 and so on, so the measure has varied sizes to
    // place.
    for (int pad = 0; pad < tulo::numPads; ++pad)
        f.giveSample (pad, "test:" + juce::String (pad), 0.2f, 4000 + 100 * pad);
    f.view->updateRemReadout();
    ASSERT_TRUE (f.readout.visible);
    const auto shown = f.readout.text;

    // A still project is not measured again: no tick allocates. An edit is measured once, on
    // the first tick after it once the last measure is 12 ticks old.
    const auto allocatingTicks = [&f]
    {
        std::vector<int> ticks;
        for (int tick = 1; tick <= 24; ++tick)
        {
            // A fresh counter for each tick keeps the ticks apart. It is read before push_back, so
            // the growth of the result list is not counted against the view.
            tulo::test::AllocationCounter counter;
            f.view->updateRemReadout();
            if (counter.allocations() > 0)
                ticks.push_back (tick);
        }
        return ticks;
    };
    // These 24 quiet ticks also age the last measure past its 12 ticks, which is why the edit
    // below is measured on tick 1.
    EXPECT_EQ (allocatingTicks(), std::vector<int> {});
    EXPECT_EQ (f.readout.text, shown);
    // A tempo change counts as an edit but leaves the memory in use as it was, so the readout text
    // must come out the same.
    f.p().setProjectBpm (f.p().getProjectBpm() + 10.0);
    EXPECT_EQ (allocatingTicks(), std::vector<int> { 1 });
    EXPECT_EQ (f.readout.text, shown);
}

TEST (MachineViewMemory, PadAllowanceFollowsTheModeAndPitch)
{
    ServicesFixture f;
    // With the mode off there is no limit, and -1 says so.
    EXPECT_EQ (f.view->padAllowanceSeconds(), -1.0);
    f.mode (2);
    f.view->setSamplingTargetPad (3);
    const auto flat = f.view->padAllowanceSeconds();
    // The exact figure is 9 samples less, 65,521 / 26,040; the tolerance of 0.01 seconds covers
    // that difference.
    EXPECT_NEAR (flat, 65530.0 / 26040.0, 0.01); // one free segment
    auto padTree = f.pad (3).getTree();
    padTree.setProperty (tulo::ids::turntableCleanPitch, 12, nullptr);
    EXPECT_NEAR (f.view->padAllowanceSeconds(), 2.0 * flat, 1.0e-9);
}

TEST (MachineViewMemory, SamplingAndResamplingKeepToTheRoomLeft)
{
    ServicesFixture f;
    // With the mode off, a request is capped at 60 seconds and otherwise passes unchanged, 0
    // included.
    EXPECT_EQ (f.view->getSampling().samplingLengthFor (90.0), 60.0);
    EXPECT_EQ (f.view->getSampling().samplingLengthFor (0.0), 0.0);
    EXPECT_EQ (f.view->getSampling().samplingLengthFor (10.0), 10.0);
    EXPECT_EQ (f.view->getSampling().resampleAllowanceSamples (0, 44100.0), -1);

    f.mode (2);
    f.view->setSamplingTargetPad (0);
    const auto room = f.view->padAllowanceSeconds();
    // The room must exceed 1 second, or the last length check, where a request of 1 second passes
    // uncut, could not hold.
    ASSERT_GT (room, 1.0);
    EXPECT_NEAR (f.view->getSampling().samplingLengthFor (10.0), room, 1.0e-9);
    // With the mode on, a request of 0 means as much as fits, so it gives the whole room, just as
    // a request that is too long does.
    EXPECT_NEAR (f.view->getSampling().samplingLengthFor (0.0), room, 1.0e-9);
    EXPECT_EQ (f.view->getSampling().samplingLengthFor (1.0), 1.0);

    const auto spSamples = f.p().sp1200RegionAllowanceSpSamples (0);
    EXPECT_EQ (f.view->getSampling().resampleAllowanceSamples (0, 44100.0), tulo::engineSamplesToRate (spSamples, 44100.0));
    // 13,020 samples at 26,040 a second are half a second, which is 22,050 samples at 44,100.
    EXPECT_EQ (tulo::engineSamplesToRate (13020, 44100.0), 22050);
}

TEST (MachineViewMemory, TransportTimeSignatureAndSongTime)
{
    ServicesFixture f;
    auto& transport = f.engine().getInternalTransport();
    f.panel().getServices().transport.setTimeSignature (0, 8);
    EXPECT_EQ (transport.numerator.load(), 4);
    EXPECT_EQ (transport.denominator.load(), 8);
    // A denominator of -1 falls back to 4 and does not keep the 8 set before it, while the
    // numerator of 7 is taken as given.
    f.panel().getServices().transport.setTimeSignature (7, -1);
    EXPECT_EQ (transport.numerator.load(), 7);
    EXPECT_EQ (transport.denominator.load(), 4);

    auto song = std::make_unique<tulo::CompiledPlayback>();
    double elapsed = -1.0, total = -1.0;
    // A song without steps has no time: the call returns false and leaves both outputs as they
    // were.
    EXPECT_FALSE (tulo::SongViewPlayback::songTimeOf (song.get(), 0, elapsed, total));
    EXPECT_EQ (elapsed, -1.0);
    song->ppq = 960;
    // At 960 ticks a beat, 3840 ticks are 4 beats, or 2 seconds at 120 BPM. Played twice they take
    // 4 seconds and end at tick 7680.
    song->songSteps.push_back ({ 0, 3840, 2, 120.0, 0, 0, -1, 0 });
    // A repeat count of 0 still plays once: 4 beats at 60 BPM add 4 seconds, for a total of 8.
    song->songSteps.push_back ({ 7680, 3840, 0, 60.0, 0, 0, -1, 1 });
    // Tick 9600 is 1920 ticks, or 2 beats, into the second step. At 60 BPM that is 2 seconds on
    // top of the first 4, so 6 have elapsed.
    ASSERT_TRUE (tulo::SongViewPlayback::songTimeOf (song.get(), 9600, elapsed, total));
    EXPECT_NEAR (total, 8.0, 1.0e-9);
    EXPECT_NEAR (elapsed, 6.0, 1.0e-9);
}
} // namespace
