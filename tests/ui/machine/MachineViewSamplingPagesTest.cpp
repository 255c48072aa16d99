/*
 * Drives the master control's sampling pages through menu items, keys and faders, and checks the
 * LCD text, the page's stage and the calls that reach the sampling services. SamplingPages swaps
 * those services for lambdas over one ScriptedSampler, which a test sets to play the hardware and
 * reads to see what was asked; RealSampling keeps the services the view came with. Sample items 1
 * and 2 begin at stage 0, where a pad is confirmed; stage 1 is the record page and stage 5 the
 * speed page for a file. Some changes happen on a later turn of the message loop, so tests tick
 * the meter timer by hand and then pump until the change shows.
 */
#include "ui/machine/MachineViewTestSupport.h"

#include "sampleproc/MediaFixtures.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlSamplingPages.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/PerformanceModeManager.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
using Mode = PerformanceModeManager::Mode;

/** What the scripted sampling services hold and were asked. */
struct ScriptedSampler
{
    // 0 lets the input open; another value is handed to the pages as a refusal and leaves
    // sourceOpen false.
    int openResult = 0;
    bool sourceOpen = false;
    bool capturing = false;
    // Stands for a take whose capture ended by itself and which still has to be committed.
    bool waitingTake = false;
    bool commitOk = true;
    bool armed = false;
    bool monitor = false;
    bool fileReady = false;
    float level = 0.0f;
    float gain = 0.0f;
    float threshold = 0.0f;
    float length = -1.0f;
    // Pads count from 0, so -1 means that no pad has been asked for yet.
    int target = -1;
    int commits = 0;
    int cancels = 0;
    // One entry for each decode asked for, as "name@speed", so its size shows whether a key press
    // started a second one.
    juce::StringArray decodes;
    // Held until a test calls it, so a decode ends exactly when the test wants, as a success or as
    // a failure.
    std::function<void (bool, const juce::String&)> pendingDecode;
};

/** The machine view as the product builds it, its sampling services replaced by a script. */
struct SamplingPages : MachineViewFixture
{
    SamplingPages()
    {
        prompts = scriptPrompts (*view);
        script();
    }

    MasterControlComponent& master() { return *view->getMasterControl(); }
    MenuNavigationManager& menus() { return *master().getMenuNavigationManager(); }
    PerformanceModeManager& modes() { return view->getFaceplate()->getTop().getPerformanceModeManager(); }

    void script()
    {
        tulo::MasterControlSamplingServices s;
        // The file chooser stays the machine view's: the script answers it through the prompts.
        s.chooseSamplingFile = master().getServices().sampling.chooseSamplingFile;
        // The lambdas refer to the fixture's own member, so a field that a test changes is seen at
        // the next service call, with no need to install the services again.
        auto& f = fake;
        s.openSamplingInput = [&f]
        {
            f.sourceOpen = f.openResult == 0;
            return f.openResult;
        };
        s.closeSamplingInput = [&f]
        { f.sourceOpen = false; };
        s.isSamplingSourceOpen = [&f]
        { return f.sourceOpen; };
        s.startRecording = [&f]
        { f.capturing = true; };
        // Ends the capture and uses up the waiting take whatever the result; commitOk only decides
        // what the pages are told.
        s.commitRecording = [&f]
        {
            f.capturing = false;
            f.waitingTake = false;
            ++f.commits;
            return f.commitOk;
        };
        s.isRecording = [&f]
        { return f.capturing; };
        s.hasWaitingTake = [&f]
        { return f.waitingTake; };
        // Counted apart from commits, so a test can tell a dropped take from a kept one.
        s.cancelRecording = [&f]
        {
            f.capturing = false;
            ++f.cancels;
        };
        s.setSamplingTargetPad = [&f] (int pad)
        { f.target = pad; };
        s.setMonitor = [&f] (bool on)
        { f.monitor = on; };
        s.isMonitorOn = [&f]
        { return f.monitor; };
        s.inputLevel = [&f]
        { return f.level; };
        s.setInputGain = [&f] (float g)
        { f.gain = g; };
        s.setThresholdArmed = [&f] (bool a)
        { f.armed = a; };
        s.isThresholdArmed = [&f]
        { return f.armed; };
        s.setThreshold = [&f] (float t)
        { f.threshold = t; };
        // Returns the length in force; the script accepts the request unchanged.
        s.setSamplingLength = [&f] (float seconds)
        {
            f.length = seconds;
            return seconds;
        };
        s.cycleInputDevice = [] (int)
        { return true; };
        s.inputDeviceName = []
        { return juce::String ("Line In"); };
        s.closeEditorViews = [] {};
        s.beginFileSampling = [&f]
        {
            // Opens the source without looking at openResult, so sampling from a file works even
            // where the input is refused.
            f.sourceOpen = true;
            return true;
        };
        s.startFileSampling = [&f] (const juce::File& file, double speed, std::function<void (bool, const juce::String&)> done)
        {
            f.decodes.add (file.getFileName() + "@" + juce::String (speed));
            f.pendingDecode = std::move (done);
        };
        s.hasSamplingFile = [&f]
        { return f.fileReady; };
        // Replaces the whole set of services, which is why the view's own file chooser had to be
        // copied out first.
        master().setServices (std::move (s));
    }

    juce::String line (int index)
    {
        juce::String text;
        for (int column = 0; column < LCDDisplayComponent::columnCount; ++column)
            text += juce::String::charToString (master().getLcd().cell (column, index));
        // Only the end is trimmed, since leading blanks give the column of a marker; tests that
        // don't care about the column trim the rest themselves.
        return text.trimEnd();
    }

    void nav (int key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            master().handleNavKey (key);
    }

    // Press and release together, so no digit is left held down for the next step.
    void type (int digit)
    {
        master().handleNumpadDigit (digit);
        master().handleNumpadRelease (digit);
    }

    /** The item chosen from the Sample menu opened afresh, which leaves a running mode. */
    void choose (int item)
    {
        if (menus().getCurrentMenuId() != MenuNavigationManager::none)
            menus().closeMenu();
        menus().openMenu (MenuNavigationManager::sample);
        // A failed ASSERT returns from this helper only; the test that called it carries on and
        // fails at its later checks.
        ASSERT_TRUE (menus().selectItemByNumber (item));
    }

    int meterCells (int line)
    {
        // Counts full-block characters alone, so a cell taken by the threshold marker is not
        // included.
        int n = 0;
        for (int column = 0; column < LCDDisplayComponent::columnCount; ++column)
            n += master().getLcd().cell (column, line) == 0x2588 ? 1 : 0;
        return n;
    }

    ScriptedSampler fake;
    std::shared_ptr<ScriptedMachinePrompts::Shared> prompts;
};
} // namespace

TEST_F (SamplingPages, TheMeterFillsByDecibelsAndTheTimerTicksIt)
{
    // The expected cells fit 20 columns spread over 60 dB: 0.1 is -20 dB, and 40/60 of 20 is 13.3,
    // which gives 13. 0.001 is -60 dB and gives none, and silence, which has no finite decibel
    // value, must give none too.
    for (const auto& [level, cells] : { std::pair { 1.0f, 20 }, std::pair { 0.1f, 13 }, std::pair { 0.001f, 0 }, std::pair { 0.0f, 0 } })
        EXPECT_EQ (tulo::MasterControlSamplingPages::meterCellCount (level), cells) << level;

    choose (1);
    EXPECT_EQ (modes().getMode(), Mode::sampling);
    ASSERT_NE (master().getSamplingPages().getSamplingVuTimer(), nullptr);
    EXPECT_EQ (master().getSamplingPages().getSamplingVuTimer()->getTimerInterval(), tulo::MasterControlSamplingPages::samplingMeterMs);
    EXPECT_EQ (line (0).trim(), "Select Pad");
    EXPECT_EQ (line (3).trim(), "Overwrite? (yes/no)") << "pad A1 has a sound";
    // On a yes/no page 9 answers yes and 7 answers no; on the record page that follows, 7 arms the
    // threshold instead.
    type (9);
    EXPECT_EQ (line (0), "A1   Monitor: OFF(8)");
    EXPECT_EQ (line (3).trim(), "<Input: Line In>");
    fake.level = 0.1f;
    // Called directly, so the meter is redrawn at once and the test doesn't depend on real time
    // passing.
    master().getSamplingPages().getSamplingVuTimer()->timerCallback();
    EXPECT_EQ (meterCells (1), 13);
    fake.level = 1.0f;
    master().getSamplingPages().getSamplingVuTimer()->timerCallback();
    EXPECT_EQ (meterCells (1), 20);

    // Armed: the threshold's marker over the meter.
    type (7);
    EXPECT_TRUE (fake.armed);
    EXPECT_EQ (line (2).trim(), "[ Armed  7=cancel ]");
    // The meter is full at level 1.0, yet column 0 shows the marker: the lowest threshold sits at
    // the left edge and is drawn over the blocks.
    EXPECT_EQ (master().getLcd().cell (0, 1), '|');

    // A source that stops ends the mode on a later turn of the message loop.
    fake.sourceOpen = false;
    master().getSamplingPages().getSamplingVuTimer()->timerCallback();
    // The tick itself leaves the mode on, so the check before pumping proves that the exit is
    // deferred. Once it has happened, the timer is gone as well.
    EXPECT_EQ (modes().getMode(), Mode::sampling);
    EXPECT_TRUE (pumpUntil ([this]
                            { return modes().getMode() == Mode::none; }));
    EXPECT_EQ (master().getSamplingPages().getSamplingVuTimer(), nullptr);
}

TEST_F (SamplingPages, ThresholdAndLengthPagesFollowFaderOne)
{
    choose (4);
    EXPECT_EQ (line (0).trim(), "Set Threshold");
    EXPECT_EQ (line (1), "| Use Fader #1");
    // Faders run from 0 to 127, and the top value puts the marker in column 19, the last of the
    // 20, with the threshold at full scale.
    modes().setFaderValue (0, 127);
    EXPECT_EQ (line (1), juce::String::repeatedString (" ", 19) + "|");
    EXPECT_NEAR (fake.threshold, 1.0f, 1.0e-5f);
    EXPECT_EQ (line (3).trim(), "Confirm? (yes/no)");
    type (7);
    EXPECT_EQ (master().getSamplingPages().getSamplingStage(), 1) << "7 restores";
    EXPECT_NEAR (fake.threshold, 0.001f, 1.0e-6f);

    // The hint follows the marker only while both fit: columns 0..6.
    choose (4);
    // The hint and its marker take 14 characters, so from column 6 they end exactly at column 20,
    // and from column 7 they would need 21. Opening the page afresh keeps the moved threshold,
    // unlike answering 7, which puts the old one back.
    modes().setFaderValue (0, 44); // column 6
    EXPECT_EQ (line (1), "      |") << "moved: no hint";
    choose (4);
    EXPECT_EQ (line (1), "      | Use Fader #1") << "column 6: the hint still fits";
    modes().setFaderValue (0, 47); // column 7
    choose (4);
    EXPECT_EQ (line (1), "       |");

    choose (5);
    EXPECT_EQ (line (1).trim(), "Length: Free");
    // Full travel is 60 seconds; before the fader is moved the page shows no limit.
    modes().setFaderValue (0, 127);
    EXPECT_EQ (line (1).trim(), "Length: 60.0sec");
    EXPECT_FLOAT_EQ (fake.length, 60.0f);
    type (9);
    EXPECT_EQ (master().getSamplingPages().getSamplingStage(), 1);
}

TEST_F (SamplingPages, EscapeStepsBackAsTempoDoesAndACommandWaitsForATakeItWouldLose)
{
    // A setting page restores what it was entered with, then the record page leaves the
    // mode, then the Sample menu goes, and only then is nothing left to leave.
    choose (4);
    modes().setFaderValue (0, 127);
    // Each call steps back one level and returns true while there was something to leave; the last
    // one returns false.
    ASSERT_TRUE (master().leaveOpenPage());
    EXPECT_EQ (master().getSamplingPages().getSamplingStage(), 1);
    EXPECT_NEAR (fake.threshold, 0.001f, 1.0e-6f) << "restored";
    ASSERT_TRUE (master().leaveOpenPage());
    EXPECT_EQ (modes().getMode(), Mode::none);
    EXPECT_FALSE (fake.sourceOpen);
    EXPECT_EQ (line (0).trim(), "Sample Mode");
    ASSERT_TRUE (master().leaveOpenPage());
    EXPECT_EQ (menus().getCurrentMenuId(), MenuNavigationManager::none);
    EXPECT_FALSE (master().leaveOpenPage());

    // A file command leaves the record page, unless a take is armed or being recorded.
    const struct
    {
        bool armed, capturing;
        const char* says;
        const char* key;
    } takes[] = { { true, false, "Sampling is armed", "7 = Cancel" }, { false, true, "Sampling records", "Enter = Stop" } };
    for (const auto& take : takes)
    {
        SCOPED_TRACE (take.says);
        choose (1);
        type (9);
        ASSERT_EQ (master().getSamplingPages().getSamplingStage(), 1);
        // The flags are set straight on the script, so only what the services report decides
        // whether the command may go on.
        fake.armed = take.armed;
        fake.capturing = take.capturing;
        EXPECT_FALSE (master().leaveEntryForCommand());
        EXPECT_EQ (modes().getMode(), Mode::sampling);
        EXPECT_EQ (line (0).trim(), take.says);
        EXPECT_EQ (line (2).trim(), take.key);
        // A refusal must leave the take alone: the mode stays on, the LCD names the key that ends
        // it, and nothing is cancelled.
        EXPECT_EQ (fake.cancels, 0);
        fake.armed = fake.capturing = false;
        EXPECT_TRUE (master().leaveEntryForCommand());
        EXPECT_EQ (modes().getMode(), Mode::none);
        EXPECT_FALSE (master().isEntryActive());
    }
}

TEST_F (SamplingPages, SetLevelFromOutsideStartsAtPlusZero)
{
    choose (3);
    EXPECT_EQ (line (0).trim(), "Input Gain +00db");
    // Each step right adds 5 dB, so two give +10 dB, and the service gets that as a factor:
    // 10^(10/20) = 3.1623.
    nav (MasterControlComponent::right, 2);
    EXPECT_EQ (line (0).trim(), "Input Gain +10db");
    EXPECT_NEAR (fake.gain, 3.1622777f, 1.0e-4f);
    EXPECT_EQ (line (3).trim(), "< Confirm? (y/n) >");
    nav (MasterControlComponent::enter);
    EXPECT_EQ (master().getSamplingPages().getSamplingStage(), 1);
    // The mode has to end first, because the step is reset by entering it anew.
    modes().setMode (Mode::none);

    choose (3);
    EXPECT_EQ (line (0).trim(), "Input Gain +00db") << "a new entry resets the step";
}

TEST_F (SamplingPages, ThePlugInRefusesTheInputButSamplesFromAFile)
{
    fake.openResult = 1;
    choose (1);
    EXPECT_EQ (line (1).trim(), "Standalone only");
    EXPECT_EQ (modes().getMode(), Mode::none);
    // Item 2 never asks for the input to be opened, so the same refusal doesn't stop it.
    choose (2);
    EXPECT_EQ (modes().getMode(), Mode::sampling);
}

TEST_F (SamplingPages, AFileDecodeIsGuardedByItsGeneration)
{
    MediaFolder media;
    const auto file = media.file ("Break Beat.wav");
    writeAudioFile (file, makeSineBuffer (1, 1000, rate, 400.0, 0.5f), rate);
    // Queued before the 9 that opens the chooser, because the script answers the chooser from this
    // list.
    prompts->chosenFiles.push_back (file);
    choose (2);
    type (9);
    ASSERT_EQ (prompts->choosers.size(), 1u);
    EXPECT_EQ (prompts->choosers[0].title, "Sample from file to pad A1");
    EXPECT_EQ (master().getSamplingPages().getSamplingStage(), 5);
    EXPECT_EQ (line (1).trim(), "< 33rpm >");
    EXPECT_EQ (line (2).trim(), "Break Beat");
    nav (MasterControlComponent::enter);
    EXPECT_TRUE (master().getSamplingPages().isFileDecodeBusy());
    EXPECT_EQ (line (3).trim(), "Loading...");
    // The first decode is still pending, so these keys reach a busy page and must not ask for
    // another.
    nav (MasterControlComponent::enter);
    type (9);
    EXPECT_EQ (fake.decodes.size(), 1) << "Enter and 9 idle while decoding";

    // Choosing a Sample item afresh makes the running decode stale.
    auto stale = std::move (fake.pendingDecode);
    modes().setMode (Mode::none);
    choose (2);
    stale (true, {});
    EXPECT_EQ (master().getSamplingPages().getSamplingStage(), 0) << "a stale decode does nothing";

    // A failed decode says so, then asks for the pad again.
    prompts->chosenFiles.push_back (file);
    type (9);
    nav (MasterControlComponent::enter);
    ASSERT_TRUE (fake.pendingDecode != nullptr);
    fake.pendingDecode (false, {});
    EXPECT_EQ (line (1).trim(), "Decode failed");
    // Firing the message's timer by hand ends the message at once and brings back the page beneath
    // it.
    master().getTransientTimer()->timerCallback();
    EXPECT_EQ (line (0).trim(), "Select Pad");
}

TEST_F (SamplingPages, APadChangeCancelsACaptureAndReturnsToTheStageAfter)
{
    choose (1);
    type (9);
    nav (MasterControlComponent::enter);
    ASSERT_TRUE (fake.capturing);
    // Pad 5 is shown as A6. The change is handled on the message loop, so the test waits for stage
    // 0 before it looks at the cancel and the new target.
    p().getPadManager().selectPad (5);
    ASSERT_TRUE (pumpUntil ([this]
                            { return master().getSamplingPages().getSamplingStage() == 0; }));
    EXPECT_EQ (fake.cancels, 1);
    EXPECT_EQ (fake.target, 5);
    EXPECT_FALSE (fake.armed);
    EXPECT_EQ (line (1).trim(), "A6");
    // A1, which has a sound, was asked about with "Overwrite?"; here the plain question appears.
    EXPECT_EQ (line (3).trim(), "Confirm? (yes/no)");
    type (9);
    EXPECT_EQ (master().getSamplingPages().getSamplingStage(), 1);

    // A capture that ended by itself is taken on the next turn, then the sample is good.
    nav (MasterControlComponent::enter);
    // One tick while the capture runs and one after it stopped, so the pages see the change from
    // recording to a waiting take. The commit follows on a later turn and ends the mode.
    master().getSamplingPages().getSamplingVuTimer()->timerCallback();
    fake.capturing = false;
    fake.waitingTake = true;
    master().getSamplingPages().getSamplingVuTimer()->timerCallback();
    ASSERT_TRUE (pumpUntil ([this]
                            { return fake.commits == 1; }));
    EXPECT_EQ (modes().getMode(), Mode::none);
    EXPECT_EQ (line (1).trim(), "Sample is good");
}

//==============================================================================
// The real sampling services.

struct RealSampling : MachineViewFixture
{
    MasterControlComponent& master() { return *view->getMasterControl(); }
    MenuNavigationManager& menus() { return *master().getMenuNavigationManager(); }
    MediaFolder media;
};

TEST_F (RealSampling, AToneSampledFromAFileAt45RpmPlaysFasterOnThePad)
{
    const auto prompts = scriptPrompts (*view);
    const auto file = media.file ("tone.wav");
    // One second of a 400 Hz tone, since the frame count equals the rate.
    writeAudioFile (file, makeSineBuffer (1, static_cast<int> (rate), rate, 400.0, 0.5f), rate);
    prompts->chosenFiles.push_back (file);
    p().getPadManager().selectPad (0);

    menus().openMenu (MenuNavigationManager::sample);
    ASSERT_TRUE (menus().selectItemByNumber (2));
    master().handleNumpadDigit (9);
    ASSERT_EQ (master().getSamplingPages().getSamplingStage(), 5);
    // One step right goes from 33 to 45 rpm, and Enter then starts the decode.
    master().handleNavKey (MasterControlComponent::right);
    master().handleNavKey (MasterControlComponent::enter);
    // The decode is real here and takes real time, hence the longer limit; stage 1 shows that the
    // file is ready to record.
    ASSERT_TRUE (pumpUntil ([this]
                            { return master().getSamplingPages().getSamplingStage() == 1; },
                            10000));
    // The first Enter starts the recording and the second stops and keeps it. At 45 rpm the
    // one-second file lasts about 0.74 s, so the 0.6 s rendered between them lies within the tone.
    master().handleNavKey (MasterControlComponent::enter);
    render (0.6, false);
    master().handleNavKey (MasterControlComponent::enter);
    EXPECT_EQ (view->getFaceplate()->getTop().getPerformanceModeManager().getMode(), Mode::none) << "the sample is good";

    render (0.2, false);
    engine().triggerPad (0, 1.0f);
    const auto out = render (0.4, false);
    // Skips the first 0.05 s, where the sound starts, and measures 0.25 s, which ends at 0.30 s,
    // inside the 0.4 s rendered.
    const auto start = static_cast<int> (rate * 0.05);
    const auto length = static_cast<int> (rate * 0.25);
    // 45 over 33 1/3 is 1.35, and 400 Hz times 1.35 is 540 Hz. A tone left at its first speed
    // would stay at 400 Hz, far outside the tolerance.
    EXPECT_NEAR (dominantFrequency (out.getReadPointer (0) + start, length, rate), 540.0, 8.0);
    // A frequency alone could come from a very faint signal, so the level is checked too.
    EXPECT_GT (rms (out, 0, start, length), 0.05f);
}
