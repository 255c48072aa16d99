#include "ui/face/FaceTopComponent.h"

#include "edit/MidiAssignController.h"
#include "processor/ProcessorTestSupport.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/MasterControlTempoPage.h"
#include "ui/face/MasterControlTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using tulo::MasterControlComponent;

/** The face top's master control over a real processor, its transport scripted the way the
    machine view hands it over. */
struct HomeFixture : tulo::test::ProcessorFixture
{
    // Some tests fill this by position, as in { true, 12.0, 5760, ... }, so the order of the
    // fields matters: moving or inserting one shifts every value after it.
    struct Transport
    {
        bool playing = false;
        double quarterNotes = 0.0;
        // -1 stands for no song position; the stopped-transport test expects the same value to
        // arrive at songTime.
        juce::int64 songTick = -1;
        std::vector<juce::int64> stepLengths;
        bool recording = false;
        bool hasSong = false;
        double elapsed = 0.0, total = 0.0;
        // The tick last handed to songTime. It starts at -2 so that a call that never came can be
        // told from one made with -1.
        juce::int64 askedTick = -2;
    };

    HomeFixture()
    {
        top = std::make_unique<tulo::FaceTopComponent> (tulo::FaceServices::of (p()));
        top->setBounds (0, 0, 1053, 500);
        // The callbacks capture `this` and read `transport` at each call, so a test may alter it,
        // or assign a whole new one, after construction. For the same reason the fixture has to
        // stay where it was built.
        tulo::test::changeServices (master(), &tulo::MasterControlServices::transport, [this] (auto& m)
                                    {
        m.isTransportPlaying = [this]
        { return transport.playing; };
        m.transportPosition = [this]
        { return transport.quarterNotes; };
        m.songTickPosition = [this]
        { return transport.songTick; };
        m.songStepLengths = [this]
        { return transport.stepLengths; };
        m.isRecorderRecording = [this]
        { return transport.recording; };
        // Keeps the tick for the test to check. Both times are written whatever the result, so
        // only the returned flag says whether there is a song.
        m.songTime = [this] (juce::int64 tick, double& elapsed, double& total)
        {
            transport.askedTick = tick;
            elapsed = transport.elapsed;
            total = transport.total;
            return transport.hasSong;
        }; });
    }

    MasterControlComponent& master() { return top->getMasterControl(); }
    LCDDisplayComponent& lcd() { return master().getLcd(); }
    ScreenModeManager& screen() { return top->getScreenModeManager(); }

    // Blanks are kept, so an expected line has to spell out all 20 cells, trailing spaces
    // included, unless the test trims it.
    juce::String lcdLine (int line)
    {
        juce::String text;
        for (int column = 0; column < LCDDisplayComponent::columnCount; ++column)
            text += juce::String::charToString (lcd().cell (column, line));
        return text;
    }

    /** The active segment, `bars` long in the time signature. */
    void activeSegment (int segment, int bars, const juce::String& timeSignature = "4/4")
    {
        auto& sequencer = p().getSequencerModel();
        tulo::writeActiveSegment (sequencer, segment);
        auto& model = sequencer.getSegment (segment);
        model.setLengthBars (bars);
        model.setTimeSignature (timeSignature);
    }

    /** The tick the songs' timer would play now. */
    void tick() { top->getSongFollowTimer().timerCallback(); }

    /** The runs of the strip's pixels that are not gaps, and how many are played. */
    std::pair<std::vector<int>, int> blocks()
    {
        std::vector<int> runs;
        int run = 0, played = 0;
        // A strip of 2 2 0 1 gives the runs { 2, 1 } and 2 played pixels; gaps count in neither
        // figure, even when the playhead has passed them.
        for (const auto pixel : lcd().pixelStrip())
        {
            if (pixel == 0)
            {
                if (run > 0)
                    runs.push_back (run);
                run = 0;
                continue;
            }
            ++run;
            played += pixel == 2 ? 1 : 0;
        }
        // A strip need not end in a gap, so its last run is still open here and would otherwise be
        // lost.
        if (run > 0)
            runs.push_back (run);
        return { runs, played };
    }

    // Declared before `top` and so destroyed after it: the callbacks still have something to read
    // while the panel is torn down.
    Transport transport;
    std::unique_ptr<tulo::FaceTopComponent> top;
};

const auto noteSign = static_cast<juce::juce_wchar> (0x266A);
} // namespace

// Columns count from 0 in cell(), so the eleventh column is cell 10. Both "Seg 07" and "Song 12"
// are padded to ten cells to keep the note sign in place, and a two-digit tempo gets a trailing
// blank to fill the line to 20.
TEST (MasterControlHomeScreen, LineZeroShowsTheSegmentOrSongAndTheTempoFromColumnEleven)
{
    HomeFixture f;
    tulo::writeActiveSegment (f.p().getSequencerModel(), 7);
    f.screen().setTempo (90.0);
    f.master().showHomeScreen();
    EXPECT_EQ (f.lcdLine (0), "Seg 07    " + juce::String::charToString (noteSign) + " = 90.00 ");
    EXPECT_EQ (f.lcd().cell (10, 0), noteSign);

    f.screen().toggleMode();
    f.screen().setSong (12);
    f.screen().setTempo (120.5);
    EXPECT_EQ (f.lcdLine (0), "Song 12   " + juce::String::charToString (noteSign) + " = 120.50");
}

TEST (MasterControlHomeScreen, AStoppedTransportLeavesTheBarBlankAndSongModeShowsTheTotal)
{
    HomeFixture f;
    f.transport.hasSong = true;
    f.transport.total = 200.0;
    f.master().showHomeScreen();
    EXPECT_EQ (f.lcdLine (2).trim(), "") << "segment mode shows no song time";
    EXPECT_EQ (f.lcdLine (3).trim(), "");
    EXPECT_FALSE (f.lcd().hasPixelStrip());

    f.screen().toggleMode();
    // 200 seconds are 3 * 60 + 20, shown as 03:20 in the last five cells. No elapsed time stands
    // before it, unlike in a playing song.
    EXPECT_EQ (f.lcdLine (2), juce::String::repeatedString (" ", 15) + "03:20");
    EXPECT_EQ (f.transport.askedTick, -1) << "no position while stopped";
    EXPECT_FALSE (f.lcd().hasPixelStrip());
}

TEST (MasterControlHomeScreen, APlayingSongShowsElapsedOverTotalAndItsStepsOnTheBar)
{
    HomeFixture f;
    f.screen().toggleMode();
    // The steps add up to 15360 ticks on 160 pixels, or 96 ticks a pixel. The first block takes
    // 3840 / 96 = 40 pixels; the second has 120, of which one is the gap before it, leaving 119.
    // Tick 5760 falls on pixel 60, and the playhead's own pixel counts as played: pixels 0 to 60
    // without the gap at 40 make 60.
    f.transport = { true, 12.0, 5760, { 3840, 3840 * 3 }, false, true, 45.0, 200.0, -2 };
    f.tick();
    EXPECT_EQ (f.lcdLine (2), juce::String::repeatedString (" ", 9) + "00:45/03:20");
    EXPECT_EQ (f.transport.askedTick, 5760);
    ASSERT_TRUE (f.lcd().hasPixelStrip());
    EXPECT_EQ (f.lcd().pixelStripStart(), 0);
    const auto [runs, played] = f.blocks();
    EXPECT_EQ (runs, (std::vector<int> { 40, 119 })) << "one block per step, in proportion to its length";
    EXPECT_EQ (played, 40 + 20);
}

TEST (MasterControlHomeScreen, ASegmentPlayingShowsOneBlockPerBarUpToThePlayhead)
{
    struct Case
    {
        int bars;
        double quarterNotes;
        std::vector<int> runs;
        int played;
    };
    // Four 4/4 bars are 16 quarter notes, ten pixels each, so 6.0 lies on pixel 60, and 22.0 wraps
    // to the same place. The runs and their three gaps fill the strip: 40 + 3 * (1 + 39) = 160.
    // Forty bars would have only four pixels each and are drawn as one run without gaps; 80 of 160
    // quarter notes is pixel 80, so pixels 0 to 80 make 81 played.
    const Case cases[] = {
        { 4, 6.0, { 40, 39, 39, 39 }, 40 + 20 },
        { 4, 16.0 + 6.0, { 40, 39, 39, 39 }, 40 + 20 }, // the second time round wraps
        { 40, 80.0, { 160 }, 81 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bars);
        HomeFixture f;
        f.activeSegment (3, c.bars);
        f.transport.playing = true;
        f.transport.quarterNotes = c.quarterNotes;
        f.tick();
        ASSERT_TRUE (f.lcd().hasPixelStrip());
        EXPECT_EQ (f.lcd().pixelStrip().size(), 160u);
        const auto [runs, played] = f.blocks();
        EXPECT_EQ (runs, c.runs);
        EXPECT_EQ (played, c.played);
        EXPECT_EQ (f.lcdLine (3), juce::String::repeatedString (" ", 20)) << "no text under the strip";
    }
}

TEST (MasterControlHomeScreen, ARecordingCountInShowsTheBeatsOrBarsLeftInColumnZero)
{
    struct Case
    {
        juce::String timeSignature;
        double quarterNotes;
        bool recording;
        juce::juce_wchar digit;
    };
    // A negative position is the distance to the start. The count has a single cell, so -6.0 can
    // show six beats while -12.0 falls back to bars, 12 / 4 = 3. In 12/8 a beat is half a quarter
    // note, so -1.5 leaves 3. The digit takes column 0 from the strip, whose 19 remaining columns
    // of 8 pixels give 152; without recording all 160 stay.
    const Case cases[] = {
        { "4/4", -6.0, true, '6' },
        { "4/4", -12.0, true, '3' }, // twelve beats are three bars
        { "12/8", -1.5, true, '3' }, // eighths are counted
        { "4/4", -6.0, false, ' ' },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.timeSignature + " " + juce::String (c.quarterNotes));
        HomeFixture f;
        f.activeSegment (1, 2, c.timeSignature);
        f.transport.playing = true;
        f.transport.quarterNotes = c.quarterNotes;
        f.transport.recording = c.recording;
        f.tick();
        EXPECT_EQ (f.lcd().cell (0, 3), c.digit);
        ASSERT_TRUE (f.lcd().hasPixelStrip());
        EXPECT_EQ (f.lcd().pixelStripStart(), c.recording ? 1 : 0);
        EXPECT_EQ (f.lcd().pixelStrip().size(), c.recording ? 152u : 160u);
        EXPECT_EQ (f.blocks().second, 0) << "nothing is played during the count-in";
    }
}

TEST (MasterControlHomeScreen, TheTimerRepaintsTheLinesOnlyWhenTheyChange)
{
    HomeFixture f;
    f.screen().toggleMode();
    f.transport = { true, 0.0, 960, { 3840, 3840 }, false, true, 1.2, 200.0, -2 };
    f.tick();
    // Taken after one tick, because that first tick has to draw the playing state and may repaint
    // for it.
    const auto settled = f.lcd().repaintCount();
    f.tick();
    f.tick();
    EXPECT_EQ (f.lcd().repaintCount(), settled) << "the same lines, no repaint";

    // The clock shows whole seconds, so 1.2 reads 00:01 and 2.5 reads 00:02; the strip is
    // unchanged here.
    f.transport.elapsed = 2.5;
    f.tick();
    EXPECT_EQ (f.lcd().repaintCount(), settled + 1) << "a new second repaints once";
    f.transport.songTick = 1900; // the bar's next pixel
    // Now only the strip differs. With 7680 ticks on 160 pixels a pixel is 48 ticks, so the
    // playhead goes from pixel 20 at tick 960 to pixel 39 at tick 1900.
    f.tick();
    EXPECT_EQ (f.lcd().repaintCount(), settled + 2);
}

TEST (MasterControlHomeScreen, OnlyTheHomeScreenIsFollowedByTheTimer)
{
    HomeFixture f;
    f.transport.playing = true;
    f.transport.quarterNotes = 1.0;
    EXPECT_TRUE (f.master().isHomeScreenShown());
    f.top->getMenuNavigationManager().openMenu (MenuNavigationManager::disk);
    EXPECT_FALSE (f.master().isHomeScreenShown());
    const auto menuTitle = f.lcdLine (0);
    f.tick();
    EXPECT_FALSE (f.lcd().hasPixelStrip()) << "the menu keeps the LCD";
    EXPECT_EQ (f.lcdLine (0), menuTitle);
    f.top->getMenuNavigationManager().closeMenu();

    f.master().showLcdMessage ("Saved");
    EXPECT_FALSE (f.master().isHomeScreenShown()) << "a message keeps the LCD for its time";
    // Ends the message's time at once instead of waiting for it; the home screen must come back by
    // itself.
    f.master().getTransientTimer()->timerCallback();
    EXPECT_TRUE (f.master().isHomeScreenShown());
    f.tick();
    EXPECT_TRUE (f.lcd().hasPixelStrip());

    f.master().beginTempoEntry();
    EXPECT_TRUE (f.master().isHomeScreenShown()) << "the tempo page is the home screen";
}

TEST (MasterControlHomeScreen, ANewAssignControllerTakesTheKeysAndKnobsFromTheOldOne)
{
    HomeFixture f;
    // Lends a second, independent assign controller. It is declared after `f` and destroyed before
    // it, so the panel has to be detached from that controller before the test ends.
    tulo::test::ProcessorFixture other;
    auto& first = f.p().getMidiAssign();
    auto& second = other.p().getMidiAssign();
    auto& key = f.master().getNavButton (MasterControlComponent::enter);
    auto& digit = f.master().getNumpadButton (4);
    auto& knob = f.master().getKnob (1);
    std::vector<tulo::test::RepaintRecorder*> recorders;
    for (juce::Component* control : std::initializer_list<juce::Component*> { &key, &digit, &knob })
        recorders.push_back (&tulo::test::RepaintRecorder::installIn (*control));
    // Counts the controls repainted since the last call, each at most once however many areas it
    // recorded, and clears the records for the next step.
    const auto heard = [&recorders]
    {
        int count = 0;
        for (auto* recorder : recorders)
            count += recorder->areas.empty() ? 0 : 1;
        for (auto* recorder : recorders)
            recorder->areas.clear();
        return count;
    };

    f.master().setMidiAssignController (&first);
    // Throws away the repaints caused by setting the controller, so that the next count holds only
    // what the notification brings about.
    heard();
    first.notifyListeners();
    EXPECT_EQ (heard(), 3) << "the controls listen to the first controller";

    f.master().setMidiAssignController (&second);
    heard();
    first.notifyListeners();
    EXPECT_EQ (heard(), 0) << "none is left on the first one";
    second.notifyListeners();
    EXPECT_EQ (heard(), 3);

    f.master().setMidiAssignController (nullptr);
    heard();
    second.notifyListeners();
    EXPECT_EQ (heard(), 0);
    EXPECT_EQ (key.getAssignLabel(), "");
}

TEST (MasterControlHomeScreen, ATappedTempoRewritesTheWholeTempoField)
{
    HomeFixture f;
    f.screen().setTempo (120.0);
    // The tap clock runs in milliseconds: two taps 1000 apart give 60000 / 1000 = 60 beats a
    // minute.
    double now = 1000.0;
    f.master().getTempoPage().setTapClock ([&now]
                                           { return now; });
    f.master().getNavButton (MasterControlComponent::tempo).pressFromKey();
    f.master().getNavButton (MasterControlComponent::tempo).releaseFromKey();
    ASSERT_TRUE (f.master().getTempoPage().isTempoEntryActive());
    f.master().handleTapTempo();
    now += 1000.0;
    f.master().handleTapTempo();
    EXPECT_DOUBLE_EQ (f.screen().getTempo(), 60.0);
    // "60.00" is one character shorter than "120.00", so the field needs its trailing blank to
    // wipe the old last digit.
    EXPECT_EQ (f.lcdLine (0).substring (10), juce::String::charToString (noteSign) + " = 60.00 ") << "no digit of 120.00 is left";
}
