/*
 * Checks how the manager turns fader moves into pad values, listener calls, undo steps and finally
 * sound, mostly in modes 1 to 3: tune, mix and pan. A move writes the live value at once; the
 * matching release then records one step in the edit history, provided something changed and the
 * mode is still the same. Tests about listeners, clamping and filter pages use a bare manager, and
 * the others one tied to a processor's pads. An undo acts on the pad and also brings the manager
 * back to the mode of the edit.
 */
#include "ui/face/PerformanceModeManager.h"

#include "../../processor/ProcessorTestSupport.h"
#include "edit/EditHistory.h"
#include "state/BankMultiMode.h"
#include "state/PadParameters.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulo
{
namespace
{
    // Records callbacks in the order they arrive. The surface listener is a separate object
    // because both interfaces declare the same performanceModeChanged, and one override could not
    // tell which kind of call it had received.
    struct Heard final : PerformanceModeManager::Listener
    {
        void performanceModeChanged (int mode) override { modes.push_back (mode); }
        void faderValueChanged (int fader, int value) override { values.push_back ({ fader, value }); }

        /** The surface binder's kind of listener, told of the same modes. */
        struct Surface final : PerformanceModeSource::Listener
        {
            void performanceModeChanged (int mode) override { modes->push_back (mode); }
            std::vector<int>* modes = nullptr;
        };

        std::vector<int> modes;
        std::vector<int> surfaceModes;
        std::vector<std::pair<int, int>> values;
        Surface surface;

        // The pointer refers to this object's own list, so a copied Heard would still write to the
        // original's.
        Heard() { surface.modes = &surfaceModes; }
    };

    /** A manager over a processor's pads and edit history. */
    struct ManagerFixture : test::ProcessorFixture
    {
        ManagerFixture()
        {
            // The history is what gestures are recorded in and what the undo checks read.
            manager.setEditHistory (&history());
        }

        EditHistory& history() { return p().getEditHistory(); }
        PadParameters& pad (int index) { return *p().getPadManager().getPadParametersByIndex (index); }
        const PadLiveSnapshot& live (int index) { return pad (index).getLiveSnapshot(); }

        /** One grab, move and release of a fader. */
        void drag (int fader, int value)
        {
            manager.beginFaderGesture (fader);
            manager.setFaderValue (fader, value);
            manager.endFaderGesture (fader);
        }

        // Being a member of the derived fixture, the manager is built after the processor whose
        // pads it uses and destroyed before it.
        PerformanceModeManager manager { p().getPadManager() };
    };

    float rms (const juce::AudioBuffer<float>& buffer, int channel)
    {
        return buffer.getRMSLevel (channel, 0, buffer.getNumSamples());
    }

    /** Samples from the first to the last one above a small level on either channel. */
    int soundingLength (const juce::AudioBuffer<float>& buffer)
    {
        // -1 means that nothing has been heard yet; sample 0 is a valid first position and could
        // not serve as the mark.
        int first = -1;
        int last = -1;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::abs (buffer.getSample (0, i)) > 0.01f || std::abs (buffer.getSample (1, i)) > 0.01f)
            {
                if (first < 0)
                    first = i;
                last = i;
            }
        // Both ends count: first 100 and last 149 give 50 samples. A silent buffer gives 0.
        return first < 0 ? 0 : last - first + 1;
    }
} // namespace

TEST (PerformanceModeManager, CyclesTheFaderModesAndTellsBothKindsOfListener)
{
    PerformanceModeManager manager;
    Heard heard;
    // The cast names which of the two listener kinds is being registered.
    manager.addListener (static_cast<PerformanceModeManager::Listener*> (&heard));
    manager.addListener (&heard.surface);

    EXPECT_EQ (manager.mode(), 0);
    // Cycling runs 0, 1, 2, 3 and back to 0.
    for (const auto expected : { 1, 2, 3, 0, 1 })
    {
        manager.cycleFaderMode();
        EXPECT_EQ (manager.mode(), expected);
    }
    manager.setMode (7);
    manager.cycleFaderMode();
    EXPECT_EQ (manager.mode(), 1) << "any mode outside the fader modes cycles to Tune";

    manager.setMode (1); // unchanged: not announced
    // Modes 16 and -1 are out of range; they are ignored, leaving mode 1 in place and telling no
    // listener.
    manager.setMode (16);
    manager.setMode (-1);
    EXPECT_EQ (manager.mode(), 1);
    EXPECT_EQ (manager.getCurrentMode(), 1);
    // Five cycles, the jump to 7 and the cycle out of it: one entry for each real change, the same
    // for both kinds of listener.
    const std::vector<int> expected { 1, 2, 3, 0, 1, 7, 1 };
    EXPECT_EQ (heard.modes, expected);
    EXPECT_EQ (heard.surfaceModes, expected);

    manager.removeListener (static_cast<PerformanceModeManager::Listener*> (&heard));
    manager.removeListener (&heard.surface);
    manager.cycleFaderMode();
    EXPECT_EQ (heard.modes.size(), expected.size());
}

TEST (PerformanceModeManager, StoresClampedValuesAndIgnoresFadersOutsideTheEight)
{
    PerformanceModeManager manager;
    Heard heard;
    manager.addListener (static_cast<PerformanceModeManager::Listener*> (&heard));
    manager.setFaderValue (0, 200);
    manager.setFaderValue (7, -5);
    // Faders 8 and -1 do not exist, so these calls store nothing and reach no listener; reading
    // fader 8 gives 0.
    manager.setFaderValue (8, 10);
    manager.setFaderValue (-1, 10);
    EXPECT_EQ (manager.faderValue (0), 127);
    EXPECT_EQ (manager.faderValue (7), 0);
    EXPECT_EQ (manager.faderValue (8), 0);
    const std::vector<std::pair<int, int>> expected { { 0, 127 }, { 7, 0 } };
    EXPECT_EQ (heard.values, expected);
    // The listener goes out of scope before the manager does, so it is taken off first.
    manager.removeListener (static_cast<PerformanceModeManager::Listener*> (&heard));
}

TEST (PerformanceModeManager, FaderModesSetTheActiveBanksPadsAndReadThemBack)
{
    struct Case
    {
        int mode;
        int value;
        float pitch;
        float volume;
        float pan;
    };
    // Tune and pan have their centre at 64, with 64 positions below it and 63 above, so that both
    // ends and the middle are exact. In tune, 32 is half way down: -16 * 32 / 64 = -8 semitones.
    // Volume runs straight from 0 to 1, and each mode leaves the other two values at their
    // defaults.
    const Case cases[] = {
        { 1, 0, -16.0f, 1.0f, 0.0f },
        { 1, 32, -8.0f, 1.0f, 0.0f },
        { 1, 64, 0.0f, 1.0f, 0.0f },
        { 1, 127, 16.0f, 1.0f, 0.0f },
        { 2, 127, 0.0f, 1.0f, 0.0f },
        { 2, 0, 0.0f, 0.0f, 0.0f },
        { 3, 0, 0.0f, 1.0f, -1.0f },
        { 3, 64, 0.0f, 1.0f, 0.0f },
        { 3, 127, 0.0f, 1.0f, 1.0f },
        { 0, 0, 0.0f, 1.0f, 0.0f }, // mode 0 stores and sends nothing to the pad
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " value " << c.value);
        ManagerFixture f;
        // With eight pads to a bank, fader 2 in bank 1 reaches pad 8 + 2 = 10, while pad 2 belongs
        // to bank 0 and must not move.
        f.p().getPadManager().setActiveBank (1);
        f.manager.setMode (c.mode);
        f.manager.setFaderValue (2, c.value);
        EXPECT_EQ (f.manager.faderValue (2), c.value);
        EXPECT_FLOAT_EQ (f.live (10).pitch.get(), c.pitch);
        EXPECT_FLOAT_EQ (f.live (10).volume.get(), c.volume);
        EXPECT_FLOAT_EQ (f.live (10).pan.get(), c.pan);
        EXPECT_FLOAT_EQ (f.live (2).pitch.get(), 0.0f) << "bank A is left alone";

        if (c.mode != 0)
        {
            f.manager.setFaderValue (2, 99); // the stored value differs until reloaded
            f.manager.setFaderValue (2, c.value);
            f.manager.loadFaderValues();
            EXPECT_EQ (f.manager.faderValue (2), c.value);
        }
    }
}

TEST (PerformanceModeManager, LoadsTheModelsValuesForEachFaderMode)
{
    ManagerFixture f;
    // Values are set on the pads directly, so the faders can only learn of them through
    // loadFaderValues.
    f.pad (0).setPitch (-8.0f);
    f.pad (1).setVolume (0.5f);
    f.pad (2).setPan (0.0f);
    f.pad (3).setPan (-0.5f);
    f.manager.setMode (1);
    f.manager.loadFaderValues();
    EXPECT_EQ (f.manager.faderValue (0), 32);
    EXPECT_EQ (f.manager.faderValue (1), 64);
    f.manager.setMode (2);
    f.manager.loadFaderValues();
    // 0.5 * 127 is 63.5, which rounds up to 64. The untouched pad 0 is at full volume and shows
    // 127.
    EXPECT_EQ (f.manager.faderValue (1), 64);
    EXPECT_EQ (f.manager.faderValue (0), 127);
    f.manager.setMode (3);
    f.manager.loadFaderValues();
    EXPECT_EQ (f.manager.faderValue (2), 64);
    EXPECT_EQ (f.manager.faderValue (3), 32);
    // For mode 12 the load leaves all the faders at 0, clearing what the pan mode had put there.
    f.manager.setMode (12);
    f.manager.loadFaderValues();
    for (int fader = 0; fader < PerformanceModeManager::numFaders; ++fader)
        EXPECT_EQ (f.manager.faderValue (fader), 0);
}

TEST (PerformanceModeManager, AGestureIsOneUndoStepAndANestedResetCommitsOnce)
{
    ManagerFixture f;
    f.manager.setMode (2);
    f.drag (0, 30);
    EXPECT_TRUE (f.history().getUndoManager().canUndo());
    EXPECT_EQ (f.history().getUndoManager().getUndoDescription(), "Mix");

    // A double click: the fader's own bracket around the slider's reset bracket.
    f.manager.beginFaderGesture (0);
    // Grabs of the same fader nest, so it takes two releases to end the gesture and commit.
    f.manager.beginFaderGesture (0);
    EXPECT_TRUE (f.manager.isGestureActive());
    f.manager.setFaderValue (0, 127);
    f.manager.endFaderGesture (0);
    EXPECT_TRUE (f.manager.isGestureActive()) << "the inner end does not commit";
    f.manager.endFaderGesture (0);
    EXPECT_FALSE (f.manager.isGestureActive());
    EXPECT_FLOAT_EQ (f.live (0).volume.get(), 1.0f);

    // The first undo takes back only the double click and lands on the dragged 30 / 127; the
    // second reaches the pad's initial volume, after which nothing is left.
    ASSERT_TRUE (f.history().undo());
    EXPECT_NEAR (f.live (0).volume.get(), 30.0f / 127.0f, 1.0e-6f) << "the double click was one step";
    ASSERT_TRUE (f.history().undo());
    EXPECT_FLOAT_EQ (f.live (0).volume.get(), 1.0f);
    EXPECT_FALSE (f.history().getUndoManager().canUndo());
}

TEST (PerformanceModeManager, GesturesThatChangeNothingOrEndElsewhereRecordNothing)
{
    ManagerFixture f;
    f.manager.setMode (1);

    // Moved and brought back: nothing to undo.
    f.manager.beginFaderGesture (3);
    f.manager.setFaderValue (3, 100);
    // Position 64 is pitch 0, where the pad started. The release compares the end with the start,
    // not the moves in between.
    f.manager.setFaderValue (3, 64);
    f.manager.endFaderGesture (3);
    EXPECT_FALSE (f.history().getUndoManager().canUndo());

    // Released on another fader: the live change stays, the history does not hear of it.
    f.manager.beginFaderGesture (3);
    f.manager.setFaderValue (3, 127);
    // A release on the wrong fader still ends the gesture; otherwise fader 3 would count as held.
    f.manager.endFaderGesture (4);
    EXPECT_FALSE (f.manager.isGestureActive());
    EXPECT_FALSE (f.history().getUndoManager().canUndo());
    EXPECT_FLOAT_EQ (f.live (3).pitch.get(), 16.0f);

    // The mode changed under the gesture.
    f.manager.beginFaderGesture (5);
    f.manager.setFaderValue (5, 0);
    // The release finds mode 2 where the grab was made in mode 1, so no step is recorded.
    f.manager.setMode (2);
    f.manager.endFaderGesture (5);
    EXPECT_FALSE (f.history().getUndoManager().canUndo());
}

TEST (PerformanceModeManager, AnUndoShowsTheModeItBelongsTo)
{
    ManagerFixture f;
    int reloads = 0;
    f.manager.setOnFaderValuesReloaded ([&]
                                        { ++reloads; });
    f.manager.setMode (3);
    f.drag (1, 0);
    f.manager.setMode (0);
    // Zeroed after the setup, so that only the reload caused by the undo is counted.
    reloads = 0;
    // The undo is made from mode 0 and must switch to mode 3, where the edit was made, so that the
    // restored pan is on the faders.
    ASSERT_TRUE (f.history().undo());
    EXPECT_EQ (f.manager.mode(), 3);
    EXPECT_EQ (reloads, 1);
    EXPECT_FLOAT_EQ (f.live (1).pan.get(), 0.0f);
}

TEST (PerformanceModeManager, AStepOutlivesTheManagerThatRecordedIt)
{
    // The editor, and with it the manager, may close while its steps stay in the history.
    test::ProcessorFixture f;
    auto& pad = *f.p().getPadManager().getPadParametersByIndex (0);
    {
        // The manager lives only in this block. The undo and redo after it must therefore work on
        // the pad without reaching back to the manager.
        PerformanceModeManager manager { f.p().getPadManager() };
        manager.setEditHistory (&f.p().getEditHistory());
        manager.setMode (2);
        manager.beginFaderGesture (0);
        manager.setFaderValue (0, 0);
        manager.endFaderGesture (0);
    }
    ASSERT_TRUE (f.p().getEditHistory().undo());
    EXPECT_FLOAT_EQ (pad.getLiveSnapshot().volume.get(), 1.0f);
    ASSERT_TRUE (f.p().getEditHistory().redo());
    EXPECT_FLOAT_EQ (pad.getLiveSnapshot().volume.get(), 0.0f);
}

TEST (PerformanceModeManager, Sp1200TuningRaisesTheDecayInTheSameUndoStep)
{
    ManagerFixture f;
    f.manager.setSp1200ModeSource ([]
                                   { return 1; });
    f.pad (0).setDecayTime (20);
    f.manager.setMode (1);
    f.drag (0, 100);
    EXPECT_GT (f.live (0).pitch.get(), 0.0f);
    // Tuning the pad up to a positive pitch pushes its decay from 20 to 31. Both changes sit in
    // one step, so a single undo restores pitch 0 and decay 20 and leaves the history empty.
    EXPECT_EQ (f.live (0).decayTime.get(), 31);
    ASSERT_TRUE (f.history().undo());
    EXPECT_FLOAT_EQ (f.live (0).pitch.get(), 0.0f);
    EXPECT_EQ (f.live (0).decayTime.get(), 20);
    EXPECT_FALSE (f.history().getUndoManager().canUndo());

    // An empty function removes the source, and the same drag then leaves the decay at 20.
    f.manager.setSp1200ModeSource ({});
    f.drag (0, 100);
    EXPECT_EQ (f.live (0).decayTime.get(), 20) << "without SP-1200 mode the decay stays";
}

TEST (PerformanceModeManager, ABankInMultiModeHasItsVoicesEdited)
{
    ManagerFixture f;
    f.loadFlatSample (0);
    auto& bank = *f.p().getPadManager().getBankMultiMode (0);
    // Spreads bank 0 from pad 0 by applying the state directly, without going through the manager,
    // so the only step recorded is the drag's.
    bank.applyState (BankMultiMode::makeMultiLevelState (f.pad (0), 0));
    ASSERT_NE (bank.getActiveMode(), 0);
    // Taken after the spread, so the comparison covers only what the drag does.
    const auto padVolume = f.live (4).volume.get();

    f.manager.setMode (2);
    f.drag (4, 0);
    EXPECT_FLOAT_EQ (bank.getInstance (4)->getLiveSnapshot().volume.get(), 0.0f);
    EXPECT_FLOAT_EQ (f.live (4).volume.get(), padVolume) << "the pad under the voice is not touched";
    EXPECT_EQ (f.history().getUndoManager().getUndoDescription(), "Mix");
}

TEST (PerformanceModeManager, FilterPagesStepOnlyInTheFilterMode)
{
    PerformanceModeManager manager;
    int reloads = 0;
    manager.setOnFaderValuesReloaded ([&]
                                      { ++reloads; });
    // The manager is still in mode 0 here, so the step is ignored.
    manager.stepFilterSection (1);
    EXPECT_EQ (manager.filterPage(), 0);
    manager.setMode (7);
    manager.stepFilterSection (5);
    manager.stepFilterSection (1);
    manager.stepFilterSection (1);
    // Pages count from 0, so 2 is the third and last. Steps of 5, 1 and 1 must end there with
    // exactly two reloads.
    EXPECT_EQ (manager.filterPage(), 2);
    EXPECT_EQ (reloads, 2);
    manager.setMode (1);
    manager.setMode (7);
    EXPECT_EQ (manager.filterPage(), 0) << "entering the filter mode starts on the first page";
}

TEST (PerformanceModeManager, TuneMixAndPanFadersAreHeardInTheRenderedOutput)
{
    constexpr double rate = 48000.0;
    const auto render = [&] (int mode, int value)
    {
        // Each render has its own processor, so no voice or pad setting carries over from one to
        // the next.
        ManagerFixture f;
        f.p().prepareToPlay (rate, 512);
        f.loadFlatSample (0, 0.5f, 0.5);
        f.manager.setMode (mode);
        f.drag (0, value);
        auto out = test::renderStereo (f.p(), rate, 512, 1.5, true);
        f.p().releaseResources();
        return out;
    };

    // Mode 0 sends nothing to the pad, which makes this the unchanged sound the others are
    // measured against.
    const auto plain = render (0, 0);
    ASSERT_GT (rms (plain, 0), 0.01f);

    const auto up = render (1, 127); // +16 semitones plays the half second about 2.5 times faster
    const auto down = render (1, 32); // -8 semitones about 1.6 times slower
    const auto plainLength = static_cast<double> (soundingLength (plain));
    // Playing faster shortens the sound by 2^(-16/12), about 0.40 of the plain length; 8 semitones
    // down stretches it to 2^(8/12), about 1.59.
    EXPECT_NEAR (soundingLength (up) / plainLength, std::pow (2.0, -16.0 / 12.0), 0.05);
    EXPECT_NEAR (soundingLength (down) / plainLength, std::pow (2.0, 8.0 / 12.0), 0.08);

    const auto quiet = render (2, 0);
    EXPECT_LT (quiet.getMagnitude (0, quiet.getNumSamples()), 1.0e-4f);
    const auto half = render (2, 64);
    // Position 64 is a volume of about 0.5. The limits are wide, so they show that the level drops
    // without going silent and do not fix an exact gain.
    EXPECT_LT (rms (half, 0), rms (plain, 0) * 0.8f);
    EXPECT_GT (rms (half, 0), rms (plain, 0) * 0.2f);

    const auto left = render (3, 0);
    const auto right = render (3, 127);
    // Panned hard to one side, the other channel may keep at most a twentieth of the level.
    EXPECT_LT (rms (left, 1), rms (left, 0) * 0.05f);
    EXPECT_LT (rms (right, 0), rms (right, 1) * 0.05f);
}
} // namespace tulo
