/*
 * Exercises the effects rack inside a whole machine view over a real processor, and checks the
 * stored chain, the undo history and the level the engine renders. Edits go through the effects
 * controller into the project's value tree, and the rack rebuilds its bays from there in a posted
 * message, so a test calls settle() between an edit and reading a bay. Live values during a drag
 * reach the engine before anything is stored, which is why several tests compare the sound with
 * the tree. The rack's tick notices played pads and stored mixes; tests call timerCallback()
 * themselves to run it at a known moment.
 */
#include "ui/rack/EffectsRackComponent.h"

#include "edit/effects/EffectsController.h"
#include "effects/ChainTestSupport.h"
#include "effects/EffectCatalogue.h"
#include "hosting/HostingTestSupport.h"
#include "hosting/ScanTestSupport.h"
#include "state/MixModel.h"
#include "state/MixesModel.h"
#include "state/PadGroupModel.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "state/SongStepList.h"
#include "support/BuiltFiles.h"
#include "support/MessagePump.h"
#include "ui/face/ButtonComponent.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/help/HelpModeViewModel.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/machine/MachineViewTestSupport.h"
#include "ui/machine/MixerDeskBinder.h"
#include "ui/rack/RackBay.h"
#include "ui/rack/RackInspector.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    constexpr auto padTarget = EffectChainTarget::pad;

    /** The rack as the machine view builds it, over a processor whose pad 0 plays a tone. */
    struct EffectsRack : MachineViewFixture
    {
        // Both get a size up front, so bay bounds and pointer positions are real before the rack
        // is first opened.
        EffectsRack()
        {
            view->setSize (1280, 800);
            rack().setSize (1280, 800);
        }

        EffectsRackComponent& rack() { return *view->getEffectsRack(); }
        EffectsController& fx() { return p().getEffectsController(); }
        // Adds through the controller and not the rack, so an open rack shows the effect only
        // after its posted rebuild. The result is the effect's instance id, which stays with it
        // when it moves to another slot.
        juce::int64 add (EffectType type, int slot, int pad = 0) { return fx().addEffect (padTarget, pad, type, slot); }
        RackBay& bay (int i) { return rack().getBay (i); }
        /** Lets the posted rebuilds run. */
        void settle() { pumpFor (30); }
        // Takes the route through the machine view and runs the message loop, so the bays are
        // built when this returns.
        void openOnPad (int pad)
        {
            view->openEffectsRackFor (pad);
            settle();
        }
        // Reads what the project stores, not what the engine plays. A parameter that is not stored
        // gives -999, so an EXPECT_NEAR fails on it instead of taking it for 0.
        float storedParam (int slot, const char* id, int pad = 0)
        {
            return static_cast<float> (fx().slotTree (padTarget, pad, slot).getChildWithName ("effectParams").getProperty (id, -999.0f));
        }
        // Calls the handler directly, so no keyboard focus is needed. The result tells whether the
        // rack used the key.
        bool key (int code, juce::ModifierKeys mods = {}) { return rack().keyPressed (juce::KeyPress (code, mods, 0)); }

        /** Mix 3, "Verse", holds a reverb and a gain for pad 0; the song's only step recalls
            it, so the mix plays once the transport runs. */
        void storeMixRecalledBySong()
        {
            // The properties are set without an undo manager, so they leave no undo steps behind
            // for a test that counts them.
            juce::ValueTree mix (ids::mix);
            mix.setProperty (ids::mixId, 3, nullptr);
            mix.setProperty (ids::mixName, "Verse", nullptr);
            // A ValueTree is a handle to a shared node. The temporary copy appends to the
            // project's own tree, and mix still refers to the node inside it, so the chain written
            // below lands in the project.
            juce::ValueTree (p().getMixesModel().getMixesTree()).appendChild (mix, nullptr);
            juce::ValueTree chain (ids::effectChain);
            chain.appendChild (makeSlot (EffectType::reverb, 900, 0), nullptr);
            chain.appendChild (makeSlot (EffectType::gain, 901, 1), nullptr);
            MixModel (mix).writeMixFx (mixFxTarget::pad, 0, chain);
            auto segmentNode = p().getSequencerModel().getSegment (1).getTree();
            // Four bars keep the song inside its only step during the short renders of these
            // tests.
            segmentNode.setProperty (ids::lengthBars, 4, nullptr);
            auto& steps = p().getSongModel().getOrCreateSong (readActiveSong (p().getSongModel()));
            SongStep step;
            step.segmentRef = 1;
            // Must equal the mixId set above, since this number is what ties the step to the mix.
            step.mixRef = 3;
            // The counter is advanced by hand because the step is built here directly; without
            // that, a step added later could get the same id.
            step.stepId = p().getSongModel().nextStepId++;
            steps.insertStep (0, step);
            p().setSongMode (true);
            // Comes last, once the mix, the segment and the step are all in place, so that the
            // compiled playback contains them.
            p().recompilePlayback();
        }

        /** Runs or stops the transport and lets the rack's next tick see it. */
        void toggleTransportAndTick()
        {
            // The order matters: the render carries the change through the engine, the tick then
            // reads it, and settle() runs the rebuild that the tick posts. A tick before the
            // render would still find the old state.
            p().toggleRunStop();
            render (0.1, false);
            rack().timerCallback();
            settle();
        }
    };

    TEST_F (EffectsRack, EachBayShowsItsSlotAsFaceplateRowOrNothingAndOnlyTheFirstEight)
    {
        add (EffectType::gain, 0);
        add (EffectType::monoMaker, 2);
        add (EffectType::gain, 7);
        // The chain accepts slot 9, but the rack has only bays 0 to 7. The loop further down
        // checks that no bay shows this effect's id.
        add (EffectType::gain, 9);
        // A slot whose type this build does not know.
        auto chain = fx().chainTree (padTarget, 0).createCopy();
        juce::ValueTree unknown ("effectSlot");
        unknown.setProperty ("effectType", "noSuchEffect", nullptr).setProperty ("slotIndex", 3, nullptr).setProperty ("effectInstanceId", 9999, nullptr);
        chain.appendChild (unknown, nullptr);
        // The chain is changed in a copy and swapped in whole, because addEffect() takes an
        // EffectType and could not express an unknown one.
        fx().replaceChainTree (padTarget, 0, chain);
        openOnPad (0);

        // A bay with a faceplate uses the buttons on its face and hides the plain row's name
        // button, so the two layouts never show together here.
        auto& gain = bay (0);
        EXPECT_TRUE (gain.getFaceplate().isVisible());
        EXPECT_FALSE (gain.getFaceUp().isVisible()) << "nothing above bay 0";
        EXPECT_TRUE (gain.getFaceDown().isVisible());
        EXPECT_TRUE (gain.getFaceRemove().isVisible());
        EXPECT_TRUE (gain.getPresetChip().isVisible());
        EXPECT_FALSE (gain.getNameButton().isVisible());
        EXPECT_TRUE (bay (7).getFaceUp().isVisible());
        EXPECT_FALSE (bay (7).getFaceDown().isVisible()) << "nothing below bay 7";

        // The mono maker comes without a faceplate, so its bay falls back to the plain row, which
        // has move and remove buttons of its own.
        auto& mono = bay (2);
        EXPECT_FALSE (mono.getFaceplate().isVisible());
        EXPECT_TRUE (mono.getNameButton().isVisible());
        EXPECT_TRUE (mono.getPresetButton().isVisible());
        EXPECT_TRUE (mono.getWetDrySlider().isVisible());
        EXPECT_TRUE (mono.getUpButton().isVisible() && mono.getDownButton().isVisible() && mono.getRemoveButton().isVisible());

        // An effect of unknown type is not dropped: its bay shows the stored type string as the
        // name and still offers bypass, but no presets.
        auto& raw = bay (3);
        EXPECT_EQ (raw.getNameButton().getButtonText(), "noSuchEffect");
        EXPECT_TRUE (raw.getBypassButton().isVisible());
        EXPECT_FALSE (raw.getPresetButton().isVisible());

        EXPECT_FALSE (bay (1).getNameButton().isVisible()) << "an empty bay shows no row";
        EXPECT_FALSE (bay (1).getFaceplate().isVisible());
        for (int i = 0; i < EffectsRackComponent::numBays; ++i)
            EXPECT_NE (rack().slotInstanceId (i), fx().slotTree (padTarget, 0, 9).getProperty ("effectInstanceId").operator juce::int64());

        // Bay 2 is both selected and bypassed, which colours two different buttons: the name turns
        // blue for the selection and the bypass button orange. Bay 3 is neither, so its name stays
        // light grey.
        rack().selectSlot (2);
        fx().setBypass (padTarget, 0, rack().slotInstanceId (2), true);
        settle();
        EXPECT_EQ (mono.getNameButton().findColour (juce::TextButton::textColourOffId), juce::Colour (0xff2796dd));
        EXPECT_EQ (mono.getBypassButton().findColour (juce::TextButton::textColourOffId), juce::Colour (0xffe67e22));
        EXPECT_EQ (raw.getNameButton().findColour (juce::TextButton::textColourOffId), juce::Colour (0xffcccccc));
    }

    TEST_F (EffectsRack, AHostedPluginGetsItsFaceplateWithoutThePresetChip)
    {
        if (! zamComp().exists())
            GTEST_SKIP() << "ZamComp is not installed here";
        const auto comp = describeBundle (zamComp());
        ASSERT_TRUE (comp.has_value());
        // An id of 0 would mean that no effect was added, and the checks of bay 1 below would then
        // have nothing to look at.
        ASSERT_NE (fx().addHostedEffect (padTarget, 0, *comp, 1), 0);
        openOnPad (0);
        EXPECT_TRUE (bay (1).getHostedFaceplate().isVisible());
        EXPECT_FALSE (bay (1).getPresetChip().isVisible());
        EXPECT_TRUE (bay (1).getFaceUp().isVisible() && bay (1).getFaceDown().isVisible() && bay (1).getFaceRemove().isVisible());
    }

    TEST_F (EffectsRack, AGainKnobDraggedOnTheFaceplateIsOneUndoStepThatTheEngineHears)
    {
        add (EffectType::gain, 0);
        // The reference for this test: the level with the gain at its starting value, compared
        // again after the drag and after the undo.
        const auto before = struckLevel();
        openOnPad (0);
        const auto steps = undoSteps();

        auto& plate = bay (0).getFaceplate();
        auto* knob = plate.getKnob (0);
        ASSERT_NE (knob, nullptr);
        const auto centre = knob->getLocalBounds().toFloat().getCentre();
        knob->mouseDown (pointerEvent (*knob, centre, centre));
        // Twelve moves of 10 pixels, 120 downwards in all, each change the live value. The undo
        // count may still grow by one only, at the release.
        for (int pixels = 10; pixels <= 120; pixels += 10)
            knob->mouseDrag (pointerEvent (*knob, centre + juce::Point<float> (0.0f, static_cast<float> (pixels)), centre));
        knob->mouseUp (pointerEvent (*knob, centre + juce::Point<float> (0.0f, 120.0f), centre));
        settle();

        EXPECT_EQ (undoSteps(), steps + 1);
        EXPECT_EQ (undoLabel(), "Set gain");
        // The stored value and the rendered level are checked separately, since either could
        // change without the other.
        EXPECT_LT (storedParam (0, "gain"), -3.0f);
        const auto quieter = struckLevel();
        EXPECT_LT (quieter, before * 0.7f) << "the lowered gain is heard";

        // Undo has to reach the engine as well as the tree, so the sound is measured again. The 5
        // percent tolerance absorbs small differences between two renders.
        view->performUndo();
        settle();
        EXPECT_NEAR (storedParam (0, "gain"), 0.0f, 1.0e-4f);
        EXPECT_NEAR (struckLevel(), before, before * 0.05f);
    }

    TEST_F (EffectsRack, KnobGesturesStoreOneStepEachAndNoneWhenNothingChanged)
    {
        add (EffectType::gain, 0);
        add (EffectType::reverb, 1);
        openOnPad (0);
        auto& gain = bay (0).getFaceplate();
        const auto& gainKnob = gain.getSpec()->knobs[0];

        const auto steps = undoSteps();
        // Calls the faceplate's callbacks directly to control the values. The drag starts at 0.2,
        // passes 0.4 and 0.6 and ends at 0.7; only the end value is stored, as one step.
        gain.onKnobDragStarted (gainKnob, 0.2f);
        gain.onKnobValueChanged (gainKnob, 0.4f);
        gain.onKnobValueChanged (gainKnob, 0.6f);
        gain.onKnobDragEnded (gainKnob, 0.7f);
        EXPECT_EQ (undoSteps(), steps + 1);
        EXPECT_EQ (undoLabel(), "Set gain");
        EXPECT_NEAR (storedParam (0, "gain"), 0.7f, 1.0e-5f);

        gain.onKnobDragStarted (gainKnob, 0.7f);
        gain.onKnobDragEnded (gainKnob, 0.7f);
        EXPECT_EQ (undoSteps(), steps + 1) << "released at its start: no step";
        EXPECT_FALSE (history().isTransactionOpen());

        auto& reverb = bay (1).getFaceplate();
        const auto* spec = reverb.getSpec();
        ASSERT_NE (spec, nullptr);
        // Looked up by role and not by index, so the test does not depend on the order of the
        // knobs on the plate.
        const auto pair = std::find_if (spec->knobs.begin(), spec->knobs.end(), [] (const auto& k)
                                        { return k.role == FaceplateKnobSpec::dryWet; });
        ASSERT_NE (pair, spec->knobs.end());
        struct Case
        {
            float release, dry, wet;
        };
        // One knob writes two parameters: wet is the release value times 100 and dry is the rest
        // up to 100. A release at 0.25 gives 25 wet and 75 dry; 1.4 is limited to 1 and gives 100
        // and 0.
        for (const auto c : { Case { 0.25f, 75.0f, 25.0f }, Case { 1.4f, 0.0f, 100.0f } })
        {
            const auto count = undoSteps();
            // The start of 0.5 differs from both releases, because a drag that ends where it began
            // stores no step.
            reverb.onKnobDragStarted (*pair, 0.5f);
            reverb.onKnobDragEnded (*pair, c.release);
            EXPECT_EQ (undoSteps(), count + 1) << c.release;
            EXPECT_EQ (undoLabel(), "Set dry/wet");
            EXPECT_NEAR (storedParam (1, "dry"), c.dry, 1.0e-3f);
            EXPECT_NEAR (storedParam (1, "wet"), c.wet, 1.0e-3f);
        }
    }

    TEST_F (EffectsRack, AHostedKnobSixEditsTheWetDry)
    {
        add (EffectType::gain, 0);
        openOnPad (0);
        // The hosted faceplate's callbacks are bound for every bay; bay 0's slot takes the edit.
        auto& hosted = bay (0).getHostedFaceplate();
        hosted.onKnobDragStarted (HostedFaceplateComponent::wetDryPosition, {}, 1.0f);
        hosted.onKnobDragEnded (HostedFaceplateComponent::wetDryPosition, {}, 0.4f);
        EXPECT_EQ (undoLabel(), "Set wet/dry");
        // Wet/dry belongs to the slot itself, so it is read from the slot's own property and not
        // from the effectParams that storedParam() looks in.
        EXPECT_NEAR (static_cast<float> (fx().slotTree (padTarget, 0, 0).getProperty ("wetDry")), 0.4f, 1.0e-5f);
    }

    TEST_F (EffectsRack, ACancelledOrOrphanedDragPutsTheHeardValueBack)
    {
        add (EffectType::gain, 0);
        openOnPad (0);
        const auto before = struckLevel();
        auto& plate = bay (0).getFaceplate();
        const auto& knob = plate.getSpec()->knobs[0];

        // During the drag the engine plays -30 while the project still holds 0. Cancelling must
        // send the stored value again, or the pad would stay quiet although the project shows an
        // untouched gain.
        plate.onKnobDragStarted (knob, 0.0f);
        plate.onKnobValueChanged (knob, -30.0f);
        EXPECT_LT (struckLevel(), before * 0.2f) << "the live value plays during the drag";
        plate.onGestureCancelled();
        EXPECT_NEAR (struckLevel(), before, before * 0.05f) << "cancelled: the stored value plays again";
        EXPECT_FALSE (history().isTransactionOpen());

        // The effect leaves the bay during the drag: its end stores nothing and plays the start.
        const auto id = rack().slotInstanceId (0);
        plate.onKnobDragStarted (knob, 0.0f);
        plate.onKnobValueChanged (knob, -30.0f);
        // The effect keeps its id on the way from slot 0 to slot 4, so the gain read from slot 4
        // below is that of the effect being dragged. A value written on release would show up
        // there as -30.
        fx().reorderEffect (padTarget, 0, id, 4);
        plate.onKnobDragEnded (knob, -30.0f);
        EXPECT_NEAR (storedParam (4, "gain"), 0.0f, 1.0e-5f);
        EXPECT_NEAR (struckLevel(), before, before * 0.05f);
    }

    TEST_F (EffectsRack, BayButtonsBypassRemoveAndMoveAsSingleSteps)
    {
        add (EffectType::monoMaker, 0);
        add (EffectType::monoMaker, 1);
        openOnPad (0);
        const auto first = rack().slotInstanceId (0);
        const auto steps = undoSteps();

        // triggerClick() only posts the click, so nothing has happened yet until settle() has run
        // the message loop.
        bay (0).getBypassButton().triggerClick();
        settle();
        EXPECT_TRUE (static_cast<bool> (fx().slotTree (padTarget, 0, 0).getProperty ("bypass")));
        // Slot 1 is taken as well, so moving down has to make room there. The whole move still
        // counts as one step, which with the bypass makes two.
        bay (0).getDownButton().triggerClick();
        settle();
        EXPECT_EQ (rack().slotInstanceId (1), first);
        EXPECT_EQ (undoSteps(), steps + 2);

        rack().selectSlot (1);
        // Slots are fixed places: emptying bay 0 does not pull the effect in bay 1 up, so the
        // selection can stay at 1.
        bay (0).getRemoveButton().triggerClick();
        settle();
        EXPECT_EQ (rack().getSelectedSlot(), 1) << "removing another effect keeps the selection";
        bay (1).getRemoveButton().triggerClick();
        settle();
        EXPECT_EQ (rack().getSelectedSlot(), -1) << "removing the selected effect clears it";
        // An id of 0 marks an empty bay.
        EXPECT_EQ (rack().slotInstanceId (1), 0);
    }

    TEST_F (EffectsRack, FollowsTheSelectedPadOnlyWhenNothingHoldsIt)
    {
        add (EffectType::gain, 0, 3);
        openOnPad (3);
        auto& pads = p().getPadManager();
        // The selection reaches the rack through the message loop, so the target is read only
        // after settle().
        const auto select = [&] (int pad)
        {
            pads.selectPad (pad);
            settle();
        };

        auto& plate = bay (0).getFaceplate();
        plate.onKnobDragStarted (plate.getSpec()->knobs[0], 0.0f);
        select (5);
        EXPECT_EQ (rack().getTargetIndex(), 3) << "not during a knob drag";
        // Ending the drag does not catch up with pad 5. The rack stays on pad 3 until another pad
        // is selected, and the slider part below relies on that.
        plate.onKnobDragEnded (plate.getSpec()->knobs[0], 0.0f);

        // A row slider drag holds it too, and the drag's end still edits the pad it began on.
        add (EffectType::monoMaker, 1, 3);
        settle();
        auto& slider = bay (1).getWetDrySlider();
        // The three calls play a slider drag without pointer events. The order matters: the start
        // makes the rack hold its pad, and the end stores the value the slider has at that moment.
        slider.onDragStart();
        select (6);
        EXPECT_EQ (rack().getTargetIndex(), 3) << "not during a row slider drag";
        slider.setValue (0.3);
        slider.onDragEnd();
        EXPECT_NEAR (static_cast<float> (fx().slotTree (padTarget, 3, 1).getProperty ("wetDry")), 0.3f, 1.0e-5f);

        select (7);
        EXPECT_EQ (rack().getTargetIndex(), 7);
        EXPECT_EQ (rack().getSelectedSlot(), -1);

        const auto empty = rack().getBayBounds (2);
        const auto point = empty.getCentre();
        // A click on the empty bay opens the picker and remembers slot 2 as the place for the
        // choice. If the rack followed another pad now, the chosen effect would land in the wrong
        // chain.
        rack().getStrip().mouseUp (pointerEvent (rack().getStrip(), point.toFloat(), point.toFloat()));
        ASSERT_EQ (rack().getPendingInsertSlot(), 2);
        select (8);
        EXPECT_EQ (rack().getTargetIndex(), 7) << "not while the picker waits for a slot";
        rack().closePicker();

        // The target kind is 0 for a pad, 1 for a group and 2 for the master. Only a rack that
        // shows a pad follows the pad selection.
        rack().openForTarget (1, 2);
        select (9);
        EXPECT_EQ (rack().getTargetKind(), 1) << "a group target stays";
        rack().openForTarget (2, 0);
        select (10);
        EXPECT_EQ (rack().getTargetKind(), 2) << "the master stays";
    }

    TEST_F (EffectsRack, ShowingAnotherPadEndsAnOpenInspectorStep)
    {
        add (EffectType::monoMaker, 0, 3);
        openOnPad (3);
        rack().selectSlot (0);
        ASSERT_FALSE (rack().getInspector().getSliders().empty());
        // Starting the drag opens a history transaction, and no drag end follows. Showing another
        // pad takes this chain's sliders away, so the rack itself has to close the transaction.
        rack().getInspector().getSliders().front()->onDragStart();
        rack().showPadChain (4);
        EXPECT_FALSE (history().isTransactionOpen()) << "a step left open would swallow later edits";
    }

    TEST_F (EffectsRack, ASliderHeldThroughARebuildEndsAsItsReleaseWouldAndTheRackFollowsAgain)
    {
        // Pad 0 panned hard left through a mono maker: at full amount (or fully wet) the left
        // channel plays half as loud, at none it plays whole.
        pad (0).setPan (-1.0f);
        // Pad 3 needs a sample so that it can be played at the end of each case, when the rack
        // should follow it.
        pad (3).assignSampleId ("test:tone");
        add (EffectType::monoMaker, 0);
        storeMixRecalledBySong();
        // The level with the mono maker fully at work, before any drag. Each case expects twice
        // this once the slider is at zero: a folded level of 0.2 must become 0.4, give or take
        // 0.02.
        const auto folded = struckLevel();
        openOnPad (0);
        // Plays the pad through the engine and not through the pad selection. The tick by hand is
        // what lets the rack notice the played pad and follow it.
        const auto playPad = [this] (int index)
        {
            engine().pressPad (index, 1.0f);
            render (0.05, false);
            engine().releasePad (index);
            rack().timerCallback();
            settle();
        };

        struct Case
        {
            // The flags pick the dragged slider, what interrupts the drag, and whether the drag
            // survives. It survives in one case only: the wet/dry slider during a plain chain
            // change. The last field is the undo label expected.
            const char* name;
            bool inspector, mixStarts, dragGoesOn;
            const char* step;
        };
        const Case cases[] = {
            { "an inspector slider while a stored mix starts", true, true, false, "Set amount" },
            { "an inspector slider while the chain changes", true, false, false, "Set amount" },
            { "the wet/dry slider while a stored mix starts", false, true, false, "Set wet/dry" },
            { "the wet/dry slider while the chain changes", false, false, true, "Set wet/dry" },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // The case before left the rack on pad 3 and the dragged value at 0. Playing pad 0 and
            // setting both values back to 1 gives every case the same start.
            if (rack().getTargetIndex() != 0)
                playPad (0);
            ASSERT_EQ (rack().getTargetIndex(), 0);
            const auto id = rack().slotInstanceId (0);
            fx().setParam (padTarget, 0, id, "amount", 1.0f);
            fx().setWetDry (padTarget, 0, id, 1.0f);
            settle();
            rack().selectSlot (0);
            // Taken after the values were set back, so the difference at the end comes from the
            // drag alone.
            const auto steps = undoSteps();

            juce::Slider* slider = &bay (0).getWetDrySlider();
            if (c.inspector)
            {
                ASSERT_EQ (rack().getInspector().getSliders().size(), 1u);
                // A plain pointer to a slider the inspector owns, so it is good only until the
                // inspector builds its sliders anew.
                slider = rack().getInspector().getSliders().front().get();
            }
            ASSERT_GT (slider->getWidth(), 0);
            // The drag starts 2 pixels inside the right end and finishes 40 pixels left of the
            // slider, which pins the value to its minimum of 0 whatever the slider's width is.
            const juce::Point<float> right (static_cast<float> (slider->getWidth() - 2), slider->getHeight() * 0.5f);
            const juce::Point<float> left (-40.0f, right.y);
            slider->mouseDown (pointerEvent (*slider, right, right));
            slider->mouseDrag (pointerEvent (*slider, right.translated (-30.0f, 0.0f), right));
            slider->mouseDrag (pointerEvent (*slider, left, right));
            ASSERT_TRUE (rack().isDragInProgress());
            EXPECT_NEAR (struckLevel(), folded * 2.0f, folded * 0.1f) << "the dragged value plays during the drag";

            if (c.mixStarts)
            {
                // The mix starts and stops again, so the project's own chain is back when the
                // checks run. The drag must have been ended along the way without losing its
                // value.
                toggleTransportAndTick();
                ASSERT_TRUE (rack().getMixOverlay().isActive());
                toggleTransportAndTick();
                ASSERT_FALSE (rack().getMixOverlay().isActive());
            }
            else
            {
                // As a plug-in that finished loading or a sample load reports it.
                rack().chainChanged (padTarget, 0);
                settle();
            }
            // Either interruption ends an inspector drag, and a starting mix ends a wet/dry drag
            // as well.
            EXPECT_EQ (rack().isDragInProgress(), c.dragGoesOn);
            // The inspector's slider may be gone by now, so it gets no release. The wet/dry slider
            // belongs to the bay and does get one, even where the mix has already ended the drag;
            // that late release must not add a second step.
            if (! c.inspector)
                slider->mouseUp (pointerEvent (*slider, left, right));

            EXPECT_FALSE (rack().isDragInProgress());
            EXPECT_FALSE (history().isTransactionOpen()) << "no step is left open to swallow later edits";
            EXPECT_EQ (undoSteps(), steps + 1);
            EXPECT_EQ (undoLabel(), c.step);
            const auto tree = fx().slotTree (padTarget, 0, 0);
            // Both sliders were dragged to 0, but the amount is one of the effect's parameters
            // while wet/dry is a property of the slot.
            EXPECT_NEAR (c.inspector ? storedParam (0, "amount") : static_cast<float> (tree.getProperty ("wetDry")), 0.0f, 1.0e-3f);
            EXPECT_NEAR (struckLevel(), folded * 2.0f, folded * 0.1f) << "what plays is what the project holds";

            // The next pad played takes the rack with it.
            playPad (3);
            EXPECT_EQ (rack().getTargetIndex(), 3);
        }
    }

    TEST_F (EffectsRack, KeysUndoRedoCloseAndEndHelpMode)
    {
        add (EffectType::gain, 0);
        openOnPad (0);
        // Gives the keys one edit to undo and redo. bypassed() reads the project and not the
        // button, so no settle() is needed between the keys.
        fx().setBypass (padTarget, 0, rack().slotInstanceId (0), true);
        const auto bypassed = [&]
        { return static_cast<bool> (fx().slotTree (padTarget, 0, 0).getProperty ("bypass")); };
        const auto ctrl = juce::ModifierKeys::ctrlModifier;
        EXPECT_TRUE (key ('Z', ctrl));
        EXPECT_FALSE (bypassed());
        EXPECT_TRUE (key ('Y', ctrl));
        EXPECT_TRUE (bypassed());
        // Undo and redo answer to two shortcuts each, and the single bypass edit goes back and
        // forth through all four: on, off, on, off, on.
        EXPECT_TRUE (key ('Z', juce::ModifierKeys (ctrl | juce::ModifierKeys::altModifier)));
        EXPECT_FALSE (bypassed());
        EXPECT_TRUE (key ('Z', juce::ModifierKeys (ctrl | juce::ModifierKeys::shiftModifier)));
        EXPECT_TRUE (bypassed());
        // A key the rack has no use for returns false, so that other handlers can still receive
        // it.
        EXPECT_FALSE (key ('Q', ctrl));

        view->getHelpModeViewModel()->setEnabled (true);
        // Escape undoes one layer at a time: the first press ends help mode and leaves the rack
        // open, the second closes the rack.
        EXPECT_TRUE (key (juce::KeyPress::escapeKey));
        EXPECT_FALSE (view->getHelpModeViewModel()->isEnabled());
        EXPECT_TRUE (rack().isVisible());
        EXPECT_TRUE (key (juce::KeyPress::escapeKey));
        EXPECT_FALSE (rack().isVisible());
    }

    TEST_F (EffectsRack, RevealSelectsScrollsAndFlashesTheBayAndAHiddenRackDoesNotRebuild)
    {
        add (EffectType::monoMaker, 0);
        const auto id = add (EffectType::gain, 5);
        openOnPad (0);
        // At this height the strip no longer fits its viewport, so revealing a lower bay really
        // has to scroll.
        rack().setSize (1280, 500);
        rack().revealEffect (id);
        EXPECT_EQ (rack().getSelectedSlot(), 5);
        // The bay goes to the top of the view unless the strip ends first. With a bay at y 600, a
        // strip 900 high and a view of 400, the furthest position is 500, so 500 is expected and
        // not 600.
        EXPECT_EQ (rack().getViewport().getViewPositionY(), std::min (rack().getBayBounds (5).getY(), rack().getStrip().getHeight() - rack().getViewport().getViewHeight()));
        EXPECT_EQ (rack().getFlashBay(), 5);
        // The countdown reads 4, 3, 2 and 1 before the ticks, and the fourth tick clears the
        // flash. No settle() runs in here, because the message loop could let the rack's own timer
        // tick in between and upset the count.
        for (int tick = 4; tick > 0; --tick)
        {
            EXPECT_EQ (rack().getFlashCountdown(), tick);
            rack().timerCallback();
        }
        EXPECT_EQ (rack().getFlashBay(), -1);

        rack().close();
        // The project does change, but the closed rack keeps the button in the grey of an effect
        // that is not bypassed.
        fx().setBypass (padTarget, 0, rack().slotInstanceId (0), true);
        settle();
        EXPECT_EQ (bay (0).getBypassButton().findColour (juce::TextButton::textColourOffId), juce::Colour (0xff888888)) << "hidden: no rebuild";
    }

    TEST_F (EffectsRack, PaintsTheDspMeterInItsLoadColours)
    {
        openOnPad (0);
        struct Case
        {
            float load;
            juce::uint32 colour;
            const char* text;
        };
        // The loads sit on the edges of the rules. Just below 0.8 the meter is blue, and from
        // exactly 0.8 it is orange and marked HIGH. A load of 1.3 turns it red, and its text stops
        // at 125 although the load is 130 percent.
        for (const auto c : { Case { 0.79f, 0xff2796dd, "DSP 79%" }, Case { 0.8f, 0xffe67e22, "DSP 80%  HIGH" }, Case { 1.3f, 0xffe74c3c, "DSP 125%  HIGH" } })
        {
            rack().showDspLoad (c.load);
            EXPECT_EQ (EffectsRackComponent::dspMeterText (c.load), c.text);
            const auto image = rack().createComponentSnapshot (rack().getLocalBounds(), false, 1.0f);
            const auto meter = rack().dspMeterArea();
            ASSERT_FALSE (meter.isEmpty());
            // A meter 100 pixels wide with a load of 0.79 is filled for 79; above 1 the bar stays
            // at full width. The samples lie 2 pixels inside each end of the filled part.
            const auto filled = juce::roundToInt (std::min (c.load, 1.0f) * static_cast<float> (meter.getWidth()));
            EXPECT_EQ (image.getPixelAt (meter.getX() + 2, meter.getY() + 1), juce::Colour (c.colour)) << c.load;
            EXPECT_EQ (image.getPixelAt (meter.getX() + filled - 2, meter.getBottom() - 2), juce::Colour (c.colour)) << c.load;
            // A full bar leaves no empty part, so the pixel 2 past its end would lie outside the
            // meter.
            if (c.load < 1.0f)
            {
                EXPECT_EQ (image.getPixelAt (meter.getX() + filled + 2, meter.getY() + 1), juce::Colour (0xff1e1e1e)) << c.load;
            }
        }
    }

    TEST_F (EffectsRack, LaysOutTheInspectorFaceplatesAndSoloAsDrawn)
    {
        EXPECT_EQ (RackInspector::heightWanted (true, 3), 136);
        EXPECT_EQ (RackInspector::heightGiven (136, 200), 80);
        // The width decides here: 43 pixels stay free on each side, which leaves 414, and a fifth
        // of that is 82.8, rounded to 83.
        EXPECT_EQ (RackBay::faceplateBoundsIn ({ 0, 0, 500, 200 }, 1, 5.0f), juce::Rectangle<int> (43, 33, 414, 83));
        // In a low bay the height decides instead: 53 high goes with 266 wide, as a fifth of 266
        // is 53.2. The plate stays centred, since 117 + 266 + 117 is 500.
        const auto low = RackBay::faceplateBoundsIn ({ 0, 0, 500, 60 }, 1, 5.0f);
        EXPECT_EQ (low, juce::Rectangle<int> (117, 10, 266, 53)) << "a low bay limits the height: the room left, five times as wide";

        // The real rack lays out the mono maker's inspector below the strip.
        add (EffectType::monoMaker, 0);
        openOnPad (0);
        rack().selectSlot (0);
        const auto& sliders = rack().getInspector().getSliders();
        ASSERT_FALSE (sliders.empty());
        // The inspector takes the height it asks for and leaves 16 pixels free below it. In a rack
        // 800 high with 60 wanted, the viewport would end at 724.
        const auto wanted = RackInspector::heightWanted (false, static_cast<int> (sliders.size()));
        EXPECT_EQ (rack().getViewport().getBottom() + wanted, rack().getHeight() - 16);
        EXPECT_GE (sliders.front()->getY(), rack().getViewport().getBottom());

        // Every pad of group 32 moves to group 1, which leaves 32 without pads.
        for (const auto pad : p().getPadGroupModel().buildMembership (32))
            view->getMixerDeskBinder().setPadMixGroup (pad, 1);
        ASSERT_TRUE (p().getPadGroupModel().buildMembership (32).empty());
        rack().openForTarget (1, 32);
        // The header areas are read after a snapshot, which forces a paint with the new target.
        // Without it they could still be those of the target shown before.
        rack().createComponentSnapshot (rack().getLocalBounds(), false, 1.0f);
        EXPECT_TRUE (rack().getHeaderAreas().solo.isEmpty()) << "a group without pads has no solo";
        rack().openForTarget (0, 0);
        rack().createComponentSnapshot (rack().getLocalBounds(), false, 1.0f);
        EXPECT_FALSE (rack().getHeaderAreas().solo.isEmpty());
    }

    TEST_F (EffectsRack, ThePickerOffersEveryBuiltInEffectAndTheReadmeCountsAsManyAsItsSectionShows)
    {
        openOnPad (0);
        auto& strip = rack().getStrip();
        const auto bayCentre = rack().getBayBounds (0).getCentre().toFloat();
        strip.mouseUp (pointerEvent (strip, bayCentre, bayCentre));
        ASSERT_TRUE (rack().getPicker().isVisible());

        // No section can count -1, so a missing header row fails the comparison instead of passing
        // as an empty section.
        int shown = -1;
        for (const auto& row : rack().getPicker().getRows())
            if (row.kind == 0 && row.label == "Built-in FX")
                shown = row.count;
        EXPECT_EQ (shown, static_cast<int> (effectCatalogue::pickerOrder().size())) << "every effect the catalogue offers";

        const auto readme = tulo::test::readmeFile().loadFileAsString();
        // Takes the text after the first "one of the " in the README, and the number must follow
        // at once: "12 built-in effects" would read as 12. If the phrase is missing, the text is
        // empty and the assertion fails. The same phrase used earlier in the README would be read
        // instead.
        const auto sentence = readme.fromFirstOccurrenceOf ("one of the ", false, false);
        ASSERT_TRUE (sentence.upToFirstOccurrenceOf ("\n", false, false).contains ("built-in effects"))
            << "the README's step that adds an effect names how many there are";
        EXPECT_EQ (sentence.getIntValue(), shown) << "the README counts what the picker's \"Built-in FX\" section shows";
    }

    TEST_F (EffectsRack, ABayClickOpensThePickerAndItsChoiceFillsThatSlot)
    {
        openOnPad (0);
        auto& strip = rack().getStrip();
        const auto a = rack().getBayBounds (2).getCentre().toFloat(), b = rack().getBayBounds (3).getCentre().toFloat();
        // The second point is where the press began, so this one went down in bay 2 and came up in
        // bay 3. A bay counts as clicked only if both points lie in it.
        strip.mouseUp (pointerEvent (strip, b, a));
        EXPECT_FALSE (rack().getPicker().isVisible()) << "press and release in two bays";
        strip.mouseUp (pointerEvent (strip, a, a));
        ASSERT_TRUE (rack().getPicker().isVisible());
        // Calls the picker's callback in place of clicking a row. The rack still knows the clicked
        // bay, so it puts the effect into slot 2, selects it and closes the picker.
        rack().getPicker().onBuiltInChosen (EffectType::gain);
        settle();
        EXPECT_FALSE (rack().getPicker().isVisible());
        EXPECT_EQ (rack().slotEffectType (2), static_cast<int> (EffectType::gain));
        EXPECT_EQ (rack().getSelectedSlot(), 2);
        EXPECT_TRUE (bay (2).getFaceplate().isVisible());

        strip.mouseUp (pointerEvent (strip, b, b));
        // The id matches no known plug-in, so nothing can be added. The picker stays open with a
        // note, which leaves the user free to choose something else.
        rack().getPicker().onPluginChosen ("no such plug-in");
        EXPECT_EQ (rack().getPicker().getNote(), "Plugin unavailable - rescan in Settings > Plugins.");
        EXPECT_TRUE (rack().getPicker().isVisible());
    }

    TEST_F (EffectsRack, TheMachineViewOpensTheRackFromTheDeskAndFromADrop)
    {
        add (EffectType::gain, 4);
        view->getViewSwitcher().openEffectsRack (EffectChainTarget::group, 2);
        EXPECT_FALSE (rack().isVisible()) << "deferred to the message loop";
        settle();
        EXPECT_TRUE (rack().isVisible());
        EXPECT_EQ (rack().getTargetKind(), 1);
        EXPECT_EQ (rack().getTargetIndex(), 2);
        EXPECT_EQ (view->makeStatusSnapshot().activeView, 8);
        EXPECT_TRUE (view->isAnyEditorShowing());

        // The rack is already open on a group; this moves it to pad 0 and selects slot 4, where
        // the gain sits.
        view->getViewSwitcher().openEffectFaceplate (EffectChainTarget::pad, 0, 4);
        settle();
        EXPECT_EQ (rack().getTargetKind(), 0);
        EXPECT_EQ (rack().getSelectedSlot(), 4);
        view->getViewSwitcher().openEffectFaceplate (EffectChainTarget::pad, 0, 6);
        settle();
        EXPECT_EQ (rack().getSelectedSlot(), -1) << "an empty slot selects nothing";

        // Showing no editor hides the rack as well. openView() then brings it back at once, so
        // unlike the switcher's calls above it needs no settle() before the check.
        view->showOnly (nullptr);
        EXPECT_FALSE (rack().isVisible());
        view->openView (MachineView::ViewId::effects);
        EXPECT_TRUE (rack().isVisible());
        view->showOnly (nullptr);

        if (! zamComp().exists())
            GTEST_SKIP() << "ZamComp is not installed here";
        const auto comp = describeBundle (zamComp());
        ASSERT_TRUE (comp.has_value());
        // The drop passes only an identifier string, so the plug-in has to be in the known list
        // for the view to find its description.
        p().getPluginListStore().knownList.addType (*comp);
        ASSERT_TRUE (view->onHostedEffectDropped (1, comp->createIdentifierString()));
        settle();
        EXPECT_TRUE (rack().isVisible());
        EXPECT_EQ (rack().getTargetIndex(), 1);
        // The test does not fix which slot the drop fills, only that one is selected and holds a
        // hosted plug-in.
        EXPECT_GE (rack().getSelectedSlot(), 0);
        EXPECT_EQ (rack().slotEffectType (rack().getSelectedSlot()), static_cast<int> (EffectType::hostedPlugin));
    }

    TEST_F (EffectsRack, SoloFromTheRackSolosThePadAsOneStep)
    {
        openOnPad (2);
        rack().createComponentSnapshot (rack().getLocalBounds(), false, 1.0f);
        const auto solo = rack().getHeaderAreas().solo;
        ASSERT_FALSE (solo.isEmpty());
        // Solo is an area the rack paints and not a button, so the press goes to the rack itself
        // at a point inside that area. The press alone is enough; no release follows.
        rack().mouseDown (pointerEvent (rack(), solo.getCentre().toFloat(), solo.getCentre().toFloat()));
        EXPECT_TRUE (p().getSequencerModel().isPadSoloed (2));
        EXPECT_EQ (undoLabel(), "Solo Pad");
    }
    TEST_F (EffectsRack, APlayingMixShowsItsChainReadOnlyUntilTheSongStops)
    {
        add (EffectType::gain, 0);
        storeMixRecalledBySong();

        openOnPad (0);
        ASSERT_EQ (rack().slotEffectType (0), static_cast<int> (EffectType::gain));
        // Leaves slot 3 waiting for a choice, which matters again below, where a late choice
        // arrives during the mix.
        rack().getStrip().mouseUp (pointerEvent (rack().getStrip(), rack().getBayBounds (3).getCentre().toFloat(),
                                                 rack().getBayBounds (3).getCentre().toFloat()));
        ASSERT_TRUE (rack().getPicker().isVisible()) << "a picker open on an empty bay when the mix starts";

        toggleTransportAndTick();

        ASSERT_TRUE (rack().getMixOverlay().isActive());
        EXPECT_FALSE (rack().getPicker().isVisible()) << "the mix closes the picker";
        EXPECT_TRUE (rack().getStrip().helpTargetAt (rack().getBayBounds (3).getCentre()).isEmpty()) << "no new slot offered during the mix";
        EXPECT_EQ (rack().helpTargetAt ({ 40, 70 }).id, "rack.playing-mix");
        // The mix holds a reverb and a gain, while the project has a gain in slot 0 and nothing in
        // slot 1. Both slots therefore tell which of the two chains is on show.
        EXPECT_EQ (rack().slotEffectType (0), static_cast<int> (EffectType::reverb));
        EXPECT_EQ (rack().slotEffectType (1), static_cast<int> (EffectType::gain));
        // Both bays show the mix's chain, which can be looked at but not edited from here.
        EXPECT_TRUE (bay (0).getFaceplate().isDisabled());
        EXPECT_TRUE (bay (1).getFaceplate().isDisabled());
        for (const auto& slider : rack().getInspector().getSliders())
            EXPECT_FALSE (slider->isEnabled());

        // The banner runs across the top of the rack in the selection blue.
        const auto image = rack().createComponentSnapshot (rack().getLocalBounds(), false, 1.0f);
        const auto bannerColour = juce::Colour (0xff2796dd);
        int blueish = 0, pixels = 0;
        // Samples 274 by 20 pixels, 5480 in all, of which more than 4932 must be bluish. Blue has
        // to exceed red by more than 12 and be above 40, which accepts a tint over a dark
        // background where the exact colour would not match.
        for (int y = 64; y < 84; ++y)
            for (int x = 26; x < 300; ++x, ++pixels)
            {
                const auto c = image.getPixelAt (x, y);
                if (c.getBlue() > c.getRed() + 12 && c.getBlue() > 40)
                    ++blueish;
            }
        EXPECT_GT (blueish, pixels * 9 / 10) << "no banner tinted " << bannerColour.toDisplayString (false);

        // Nothing the picker chooses meanwhile reaches the project's chain.
        rack().getPicker().onBuiltInChosen (EffectType::delay);
        settle();

        // Stopped, the next tick gives the project's own chain back, live again.
        toggleTransportAndTick();
        EXPECT_FALSE (rack().getMixOverlay().isActive());
        EXPECT_EQ (rack().slotEffectType (0), static_cast<int> (EffectType::gain));
        // A type of 0 means an empty bay, so the mix's second effect has left the rack along with
        // the mix.
        EXPECT_EQ (rack().slotEffectType (1), 0);
        EXPECT_EQ (rack().slotEffectType (3), 0) << "the choice made during the mix added nothing";
        EXPECT_FALSE (bay (0).getFaceplate().isDisabled());
    }
} // namespace
} // namespace tulo::test
