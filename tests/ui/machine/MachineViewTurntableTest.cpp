/*
 * Drives the turntable through the machine view's model and judges it by the engine's deck fields
 * and by rendered audio. A setting made on the model reaches the deck, and the render is then
 * measured for two tones, 1 kHz from the deck and 300 Hz from the rest of the machine. Outside the
 * concurrency test nothing plays by itself: the platter, the voices and the playhead advance only
 * while a test renders, and the launcher light is refreshed by calling the view's timer by hand.
 * The model goes away with the view, while the deck belongs to the engine and can still be read
 * afterwards.
 */
#include "ui/machine/MachineViewTestSupport.h"

#include "edit/EditHistory.h"
#include "engine/TurntableDeck.h"
#include "midi/ControlRegistry.h"
#include "state/Identifiers.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/help/HelpModeViewModel.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/turntable/TurntableComponent.h"
#include "ui/turntable/TurntableViewModel.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace tulo;
using namespace tulo::test;

namespace
{
// The two pitches are far enough apart for toneAmplitude to read each source's level out of one
// mixed channel. 300 Hz is the tone the base fixture puts on pad 0.
constexpr double deckTone = 1000.0;
constexpr double mainTone = 300.0;

/** The machine view with pad 1 on the deck playing a 1 kHz tone; pad 0, struck by the host
    note, plays 300 Hz through the rest of the machine. */
struct MachineViewTurntable : MachineViewFixture
{
    // The base fixture has already opened the view, so the model exists here. The sample is stored
    // and assigned before the pad is selected, so the deck finds it when it binds to pad 1.
    MachineViewTurntable()
    {
        auto tone = std::make_unique<juce::AudioBuffer<float>> (makeToneBuffer (1, deckTone, rate, static_cast<int> (rate * 3.0), 0.3f));
        engine().getSampleCache().store ("test:deck", std::move (tone), rate);
        pad (1).assignSampleId ("test:deck");
        model().selectPad (1);
    }

    // Looked up through the view on each call, because a closed view takes its model with it.
    // After view.reset() only deck() may be used.
    TurntableViewModel& model() { return *view->getTurntableModel(); }
    TurntableDeck& deck() { return engine().getTurntable(); }

    /** The two tones' levels in the last 0.25 s of a 0.6 s render, struck at its start. */
    std::pair<double, double> levels (bool strike)
    {
        const auto out = render (0.6, strike);
        // At 26040 Hz the 0.6 s render has about 15624 frames and measuring starts at frame 9114.
        // That leaves out the start of the strike and the moment after a setting changed, so the
        // settled level is read.
        const auto from = static_cast<int> (rate * 0.35);
        const auto* left = out.getReadPointer (0) + from;
        const auto n = out.getNumSamples() - from;
        return { toneAmplitude (left, n, rate, deckTone), toneAmplitude (left, n, rate, mainTone) };
    }

    /** Renders until the platter reads still, at most `seconds`; false when it never did. */
    bool renderUntilStill (double seconds)
    {
        // The check comes before the render, so a platter that is already still costs no audio.
        // The read after the loop covers the last tenth of a second rendered.
        for (double t = 0.0; t < seconds; t += 0.1)
        {
            if (! model().isPlatterMoving())
                return true;
            render (0.1, false);
        }
        return ! model().isPlatterMoving();
    }
};
} // namespace

TEST_F (MachineViewTurntable, TheModelIsWiredToTheProjectTreeAndTheEngineDeck)
{
    auto deckTree = p().getProjectState().getChildWithName (ids::turntable);
    ASSERT_TRUE (deckTree.isValid());
    model().setCrossfaderPosition (0.2f);
    // The tree holds a double made from the float, so the expected value is widened in the same
    // way: 0.2f becomes about 0.200000003, which would not pass as 0.2.
    EXPECT_DOUBLE_EQ (static_cast<double> (deckTree[ids::crossfaderPosition]), static_cast<double> (0.2f));
    EXPECT_FLOAT_EQ (deck().crossfaderPosition.load(), 0.2f);
    EXPECT_EQ (deck().getPad(), 1);

    const auto& hooks = model().getEngineHooks();
    // A channel number other than 0 still lands on the main upfader, as 5 does here, and values
    // are held to the range 0 to 1, so 1.7 becomes 1.0. The EQ hook is stricter: a channel or band
    // out of range changes nothing.
    hooks.applyUpfader (5, 0.3f);
    EXPECT_FLOAT_EQ (deck().upfaderMain.load(), 0.3f);
    hooks.applyUpfader (0, 1.7f);
    EXPECT_FLOAT_EQ (deck().upfaderDeck.load(), 1.0f);
    // Channel 2 and band 3 are each one past the end. The loop below proves that neither call
    // spilled over into a neighbouring knob, as all six still read the neutral 0.5.
    hooks.applyEq (2, 0, 0.1f);
    hooks.applyEq (0, 3, 0.1f);
    for (int band = 0; band < 3; ++band)
    {
        EXPECT_FLOAT_EQ (deck().deckEqKnobs[(size_t) band].load(), 0.5f);
        EXPECT_FLOAT_EQ (deck().mainEqKnobs[(size_t) band].load(), 0.5f);
    }
    hooks.applyEq (1, 2, -1.0f);
    EXPECT_FLOAT_EQ (deck().mainEqKnobs[2].load(), 0.0f);

    const auto bound = model().boundPadSample();
    EXPECT_NE (bound.buffer, nullptr);
    EXPECT_EQ (bound.numSamples, static_cast<juce::int64> (rate * 3.0));
    EXPECT_DOUBLE_EQ (bound.sampleRate, rate);

    // The pad names a sample the cache does not hold. That gives a null buffer with rate 0, unlike
    // having no pad selected at all, which answers with a rate of 44100; code that divides by the
    // rate must expect both.
    pad (2).assignSampleId ("test:missing");
    model().selectPad (2);
    const auto missing = model().boundPadSample();
    EXPECT_EQ (missing.buffer, nullptr);
    EXPECT_EQ (missing.sampleRate, 0.0);
    EXPECT_EQ (missing.numSamples, 0);

    model().setSelectedPad (-1);
    const auto none = model().boundPadSample();
    EXPECT_EQ (none.buffer, nullptr);
    EXPECT_EQ (none.sampleRate, 44100.0);
    EXPECT_EQ (none.numSamples, 0);
}

TEST_F (MachineViewTurntable, AStateRestoredInPlaceReachesTheDeckViews)
{
    struct Heard final : TurntableViewModel::Listener
    {
        void turntableStateChanged() override { ++count; }
        int count = 0;
    } heard;
    model().setCrossfaderPosition (0.2f);
    model().setEqBand (1, 0, 0.9f);
    // The state is captured at 0.2 and 0.9 and both values are then moved, so finding the old ones
    // again can only be the work of the load.
    const auto saved = capture (p());
    model().setCrossfaderPosition (0.7f);
    model().setEqBand (1, 0, 0.5f);

    model().addListener (&heard);
    p().setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    // Gives a notification that is posted rather than called directly the time to arrive.
    pumpFor (50);
    // The listener is a local object, so it must be taken off the model before the test returns,
    // as the model lives on until the fixture closes the view.
    model().removeListener (&heard);
    EXPECT_GT (heard.count, 0) << "the views are told of the values the load brought";
    EXPECT_FLOAT_EQ (model().crossfaderPosition(), 0.2f);
    EXPECT_FLOAT_EQ (model().eqBand (1, 0), 0.9f);
    EXPECT_FLOAT_EQ (deck().crossfaderPosition.load(), 0.2f);
}

TEST_F (MachineViewTurntable, TheCrossfaderUpfadersAndEqAreHeardInTheRenderedMix)
{
    model().engage();
    model().start();
    // Lets the platter come up to speed, so the first level is not taken from a tone still rising
    // in pitch and outside the measured frequency.
    render (0.3, false);

    // Hamster on (the default): 0 is the machine's mix alone, 1 the deck alone.
    model().setCrossfaderPosition (0.0f);
    const auto [deckAtMain, mainAtMain] = levels (true);
    EXPECT_LT (deckAtMain, 0.003);
    EXPECT_GT (mainAtMain, 0.05);

    model().setCrossfaderPosition (1.0f);
    const auto [deckAtDeck, mainAtDeck] = levels (true);
    EXPECT_GT (deckAtDeck, 0.1);
    EXPECT_LT (mainAtDeck, 0.003);

    // The mid band at 0 cuts the deck's 1 kHz by about 24 dB.
    model().setEqBand (0, 1, 0.0f);
    const auto cut = levels (false).first;
    // 24 dB down is a factor of about 0.063. The limits 0.15 and 0.02 lie on either side of it,
    // and the lower one proves that the band is cut and the deck not simply silent.
    EXPECT_LT (cut, deckAtDeck * 0.15);
    EXPECT_GT (cut, deckAtDeck * 0.02);
    // The band goes back to neutral first, so the silence measured next is due to the upfader
    // alone.
    model().setEqBand (0, 1, 0.5f);

    model().setUpfader (0, 0.0f);
    EXPECT_LT (levels (false).first, 0.003);
}

TEST_F (MachineViewTurntable, StartIsHeardAndStopLetsThePlatterSpinDown)
{
    model().engage();
    // Engaged without start, the deck is silent, still, and reports -1 as its position. Code that
    // reads the position has to treat -1 as nothing playing.
    EXPECT_LT (levels (false).first, 0.003);
    EXPECT_FALSE (model().isPlatterMoving());
    EXPECT_EQ (model().playPosition(), -1);

    model().start();
    EXPECT_TRUE (model().isPlatterMoving()) << "the motor asked for reads as moving at once";
    const auto running = render (0.5, false);
    // The first 0.3 s is skipped as run-up, which leaves 0.2 s in which the pitch has to be within
    // 15 Hz of the recorded tone.
    const auto tail = static_cast<int> (rate * 0.3);
    EXPECT_NEAR (dominantFrequency (running.getReadPointer (0) + tail, running.getNumSamples() - tail, rate), deckTone, 15.0);
    EXPECT_GE (model().playPosition(), 0);
    EXPECT_GT (model().viewHalfSpan(), 0);
    const auto phase = model().platterPhase();
    EXPECT_GE (phase, 0.0f);
    EXPECT_LT (phase, 1.0f);

    // Off, the platter runs down by itself: a falling pitch, then stillness and silence.
    model().stop();
    EXPECT_TRUE (model().isPlatterMoving());
    const auto slowing = render (0.5, false);
    const auto late = static_cast<int> (rate * 0.3);
    const auto falling = dominantFrequency (slowing.getReadPointer (0) + late, slowing.getNumSamples() - late, rate);
    // Heard 0.3 s to 0.5 s after the stop, the tone must lie between 300 and 900 Hz: clearly
    // slower than full speed, but not yet at rest.
    EXPECT_LT (falling, deckTone * 0.9);
    EXPECT_GT (falling, deckTone * 0.3);
    ASSERT_TRUE (renderUntilStill (8.0));
    EXPECT_LT (levels (false).first, 0.003);
}

TEST_F (MachineViewTurntable, ACueTapStoresThePositionAndASecondTapJumpsBack)
{
    model().engage();
    model().start();
    render (0.5, false);
    const auto stored = model().playPosition();
    // The cue is empty, so this press stores the position. The same call further down finds a
    // stored cue and jumps to it instead.
    model().pressCue (0);
    ASSERT_TRUE (model().cuePosition (0).has_value());
    // A cue is kept as a fraction of the sample's length. With 78120 samples the tolerance of
    // 0.0001 is about 8 samples.
    EXPECT_NEAR (*model().cuePosition (0), TurntableViewModel::fractionOfLength (stored, static_cast<juce::int64> (rate * 3.0)), 1.0e-4);

    // 0.5 s and 1.0 s together stay within the 3 s sample, so the playhead has not come round to
    // the start and the later position is the larger one.
    render (1.0, false);
    const auto before = model().playPosition();
    model().pressCue (0);
    render (0.05, false);
    const auto after = model().playPosition();
    EXPECT_LT (after, before) << "the jump went back to the cue";
    // The 0.05 s rendered after the jump moves the playhead on by about 1302 samples, well inside
    // the 2604 allowed.
    EXPECT_NEAR (static_cast<double> (after), static_cast<double> (stored), rate * 0.1);
}

TEST_F (MachineViewTurntable, ClosingTheViewStopsTheMotorAndLeavesThePadManager)
{
    model().engage();
    model().start();
    model().scratch (true, 0.5f);
    render (0.2, false);
    view.reset();
    // Stopped while the hooks held: the motor is off and the hand lifted (a hand left on would
    // keep the platter moving), so the platter runs down.
    for (int i = 0; i < 80 && deck().isPlatterMoving(); ++i)
        render (0.1, false);
    EXPECT_FALSE (deck().isPlatterMoving());
    // The pad manager outlives the view. A model still listening to it would be called here after
    // its deletion.
    p().getPadManager().selectPad (4);
    pumpFor (50);
}

// Looks for one of the deck's controls in the registry as a sign of whether the deck has its
// controls registered, which is the case only while it is open.
bool hasDeckTargets (PluginProcessor& processor)
{
    return processor.getControlRegistry().findControl (ControlAddress::makeNamed ("app", "ttStartStop")) != nullptr;
}

TEST_F (MachineViewTurntable, TheLauncherOpensTheDeckAndAnotherViewClosesIt)
{
    view->setSize (1280, 800);
    auto& turntable = *view->getTurntable();
    EXPECT_EQ (turntable.getParentComponent(), view.get());
    EXPECT_FALSE (turntable.isVisible());
    EXPECT_FALSE (hasDeckTargets (p()));

    auto& launcher = *view->getEditorLauncher();
    const auto entry = static_cast<int> (EditorLauncherComponent::Editor::turntable);
    ASSERT_TRUE (launcher.isEntryEnabled (entry));
    const auto centre = launcher.buttonRectFor (entry).getCentre().toFloat();
    // The press alone opens the deck; no release is sent.
    launcher.mouseDown (pointerEvent (launcher, centre, centre));
    EXPECT_TRUE (turntable.isVisible());
    EXPECT_TRUE (turntable.isTimerRunning());
    EXPECT_TRUE (hasDeckTargets (p()));
    EXPECT_TRUE (model().isEngaged());
    EXPECT_EQ (turntable.getBounds(), view->getLocalBounds());

    view->openView (MachineView::ViewId::waveformEditor);
    EXPECT_FALSE (turntable.isVisible());
    EXPECT_FALSE (turntable.isTimerRunning());
    EXPECT_FALSE (hasDeckTargets (p()));
}

// The mixer's knob names are live text: at the standalone's default window (less its menu
// bar) their capitals stand at least 9 pixels high in the print's own colour.
TEST_F (MachineViewTurntable, TheMixersKnobNamesReadAtTheDefaultWindow)
{
    view->setSize (894, 647);
    view->openView (MachineView::ViewId::turntable);
    auto& mixer = view->getTurntable()->getMixer();
    const auto image = view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f);
    // Where the panel has its names, in its design units: beside each EQ knob (left of channel
    // 1's, right of channel 2's) and above the curve knob.
    const float names[][4] = { { 233, 207, 423, 307 }, { 233, 373, 423, 473 }, { 233, 534, 423, 634 }, { 918, 207, 1108, 307 }, { 919, 374, 1109, 474 }, { 917, 535, 1107, 635 }, { 560, 2306, 760, 2388 } };
    for (const auto& name : names)
    {
        SCOPED_TRACE (juce::String (name[0]) + ", " + juce::String (name[1]));
        const auto box = juce::Rectangle<int>::leftTopRightBottom (mixer.toPixels (name[0], name[1]).x, mixer.toPixels (name[0], name[1]).y,
                                                                   mixer.toPixels (name[2], name[3]).x, mixer.toPixels (name[2], name[3]).y);
        // The mixer's box is converted to the view's coordinates, in which the snapshot was taken
        // at scale 1, and clipped to the image so that no pixel is read outside it.
        const auto area = view->getLocalArea (&mixer, box).getIntersection (image.getBounds());
        ASSERT_FALSE (area.isEmpty());
        // The limits start out crossed. If no pixel is bright enough, bottom - top + 1 comes to
        // minus the box's height, and the height check fails instead of passing by accident.
        auto top = area.getBottom(), bottom = area.getY() - 1;
        auto brightest = 0.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto brightness = image.getPixelAt (x, y).getBrightness();
                brightest = juce::jmax (brightest, brightness);
                if (brightness > 0.6f)
                {
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }
            }
        EXPECT_GE (brightest, 0.7f);
        // Both rows count: bright pixels from row 100 to row 108 give a height of 9.
        EXPECT_GE (bottom - top + 1, 9) << "the name's capitals on the screen";
    }
}

TEST_F (MachineViewTurntable, ClosingTheDeckWhileTheHandHoldsItLiftsTheHandInTheEngine)
{
    view->setSize (1280, 800);
    view->openView (MachineView::ViewId::turntable);
    auto& turntable = *view->getTurntable();
    const auto at = turntable.getPlatterArea().getCentre().toFloat().translated (0.0f, 100.0f);
    turntable.mouseDown (pointerEvent (turntable, at, at));
    // The hand turns the record a little each tick, and keeps its speed until it lets go.
    const auto area = turntable.getPlatterArea().toFloat();
    // From below the centre to its left is a quarter turn clockwise. The button is never released,
    // so ending the hold is left entirely to closeDeck.
    turntable.mouseDrag (pointerEvent (turntable, area.getCentre().translated (-100.0f, 0.0f), at));
    turntable.timerCallback();
    render (0.1, false);
    EXPECT_TRUE (deck().isPlatterMoving()) << "a hand turns the platter";
    turntable.closeDeck();
    EXPECT_TRUE (renderUntilStill (8.0)) << "nothing holds it after the deck closed";
}

TEST_F (MachineViewTurntable, EscapeEndsHelpModeBeforeItClosesTheDeck)
{
    view->setSize (1280, 800);
    view->openView (MachineView::ViewId::turntable);
    auto& turntable = *view->getTurntable();
    auto& help = *view->getHelpModeViewModel();
    help.setEnabled (true);
    // One key press does one thing: the first ends help mode and leaves the deck open, and only
    // the second closes it.
    EXPECT_TRUE (turntable.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (help.isEnabled());
    EXPECT_TRUE (turntable.isVisible());
    EXPECT_TRUE (turntable.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (turntable.isVisible());
    EXPECT_FALSE (view->getViewSwitcher().showingView().has_value());
}

TEST_F (MachineViewTurntable, TheLauncherLightFollowsAPlayingDeck)
{
    view->setSize (1280, 800);
    auto& launcher = *view->getEditorLauncher();
    const auto entry = static_cast<int> (EditorLauncherComponent::Editor::turntable);
    view->timerCallback();
    EXPECT_FALSE (launcher.isEntryLit (entry));
    model().engage();
    model().start();
    render (0.3, false);
    view->timerCallback();
    EXPECT_TRUE (launcher.isEntryLit (entry)) << "the deck voice plays";
    model().stop();
    ASSERT_TRUE (renderUntilStill (8.0));
    // The platter is still, but the light follows the deck voice, so the engine gets a few more
    // blocks in which that voice can end.
    render (0.2, false);
    view->timerCallback();
    EXPECT_FALSE (launcher.isEntryLit (entry));
}

TEST_F (MachineViewTurntable, FilesDroppedOnAnEmptyPadLoadTheFirstSoundThroughTheUndoableLoader)
{
    view->setSize (1280, 800);
    model().selectPad (2);
    auto& turntable = *view->getTurntable();
    // The temporary file is deleted when this object goes, so it has to stay in scope until both
    // waits for the loader are over.
    const juce::TemporaryFile wav (".wav");
    ASSERT_TRUE (writeWav (wav.getFile(), makeToneBuffer (1, 440.0, rate, static_cast<int> (rate * 0.5), 0.3f), rate));
    // The text file comes first and does not exist. The drop is still accepted for the sake of the
    // second file, and the loader has to pass over the first.
    const juce::StringArray files { "/nonexistent/notes.txt", wav.getFile().getFullPathName() };
    ASSERT_TRUE (turntable.isInterestedInFileDrag (files));
    turntable.filesDropped (files, 0, 0);
    ASSERT_TRUE (pumpUntil ([this]
                            { return pad (2).getSampleId().isNotEmpty(); },
                            5000));
    EXPECT_FALSE (turntable.isInterestedInFileDrag (files)) << "the pad holds a sample now";
    // Through the undoable loader, which names the pad after its source.
    EXPECT_TRUE (pumpUntil ([this, &wav]
                            { return pad (2).getTree()[ids::sampleSource].toString().contains (wav.getFile().getFileNameWithoutExtension()); },
                            5000))
        << pad (2).getTree()[ids::sampleSource].toString();
}

/** The audio thread renders blocks while the message thread reads the platter. */
struct MachineViewTurntableConcurrency : MachineViewTurntable
{
};

TEST_F (MachineViewTurntableConcurrency, PlatterReadsFollowTheAudioThreadWithoutARace)
{
    std::atomic<bool> done { false };
    std::thread audio ([this, &done]
                       {
                           // The buffer and the MIDI list belong to this thread alone. What the
                           // two threads share is the processor and the flag that ends the loop.
                           juce::AudioBuffer<float> buffer (2, block);
                           juce::MidiBuffer midi;
                           while (! done.load())
                           {
                               buffer.clear();
                               p().processBlock (buffer, midi);
                           } });
    const auto waitFor = [] (const std::function<bool()>& condition)
    {
        // A deadline turns a platter that never reaches the awaited state into a false result
        // instead of a test that hangs.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::yield();
        }
        return true;
    };

    model().engage();
    model().start();
    const auto length = static_cast<juce::int64> (rate * 3.0);
    // EXPECT is used from here to the join on purpose: ASSERT would return while the thread is
    // still joinable, and destroying it in that state ends the whole process.
    EXPECT_TRUE (waitFor ([this]
                          { return model().playPosition() >= 0; }));
    for (int i = 0; i < 2000; ++i)
    {
        EXPECT_TRUE (model().isPlatterMoving());
        const auto position = model().playPosition();
        EXPECT_LE (position, length);
        const auto phase = model().platterPhase();
        EXPECT_LT (phase, 1.0f);
        // Stops at the first failure, so that one fault is not reported two thousand times.
        if (testing::Test::HasFailure())
            break;
    }

    model().stop();
    EXPECT_TRUE (waitFor ([this]
                          { return ! model().isPlatterMoving(); }));
    // Once still it stays still: nothing read from the block's own fields flickers back.
    for (int i = 0; i < 2000 && ! testing::Test::HasFailure(); ++i)
        EXPECT_FALSE (model().isPlatterMoving());
    done = true;
    // The thread has to be finished before the fixture closes the view and releases the processor
    // it is rendering with.
    audio.join();
}
