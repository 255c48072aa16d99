/*
 * Checks which help id, and in places which bounds, the effects rack reports for points on its
 * header, inspector and bay strip. The fixture opens the rack on a pad, paints it, then resolves a
 * point by walking from the deepest component up to the rack. Header areas are filled in during
 * painting, so a test that changes the target or selection repaints before it reads areas or asks
 * for help. Some checks bypass the walk and ask the rack or the strip directly, to show that this
 * one component has no answer of its own.
 */
#include "ui/rack/EffectsRackComponent.h"

#include "edit/effects/EffectsController.h"
#include "state/PadGroupModel.h"
#include "support/MessagePump.h"
#include "ui/face/ButtonComponent.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/machine/MachineViewTestSupport.h"
#include "ui/rack/RackBay.h"
#include "ui/rack/RackInspector.h"
#include "ui/rack/RackMenus.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    constexpr auto padTarget = EffectChainTarget::pad;

    /** The rack as the machine view builds it, asked for help as the overlay asks: the deepest
        component under the point first, then its parents. */
    struct RackHelp : MachineViewFixture
    {
        RackHelp()
        {
            // The rack gets its size after the view, so its bounds are 1280 by 800 whatever layout
            // the view's own resize did.
            view->setSize (1280, 800);
            rack().setSize (1280, 800);
        }

        EffectsRackComponent& rack() { return *view->getEffectsRack(); }
        EffectsController& fx() { return p().getEffectsController(); }
        void openOnPad (int pad)
        {
            view->openEffectsRackFor (pad);
            pumpFor (30);
            paintRack();
        }
        /** The header's areas are placed as it paints. */
        void paintRack() { rack().createComponentSnapshot (rack().getLocalBounds(), false, 1.0f); }

        // Returns the first non-empty answer on the way up, or an empty target when nobody
        // answers. The point is converted to each provider's coordinates, but the bounds come back
        // as that provider gave them and are not converted to rack coordinates.
        help::HelpTarget helpAt (juce::Point<int> rackPoint)
        {
            for (auto* c = rack().getComponentAt (rackPoint); c != nullptr; c = c->getParentComponent())
            {
                if (auto* provider = dynamic_cast<help::HelpTargetProvider*> (c))
                    if (auto found = provider->helpTargetAt (c->getLocalPoint (&rack(), rackPoint)); ! found.isEmpty())
                        return found;
                // The rack is still asked before the walk stops here, so nothing outside it can
                // supply an answer.
                if (c == &rack())
                    break;
            }
            return {};
        }
        juce::String idAt (juce::Point<int> rackPoint) { return helpAt (rackPoint).id; }
        /** The centre of a child of the strip, in rack coordinates. */
        juce::Point<int> centreOf (const juce::Component& c) { return rack().getLocalPoint (c.getParentComponent(), c.getBounds().getCentre()); }
        // Ten pixels above the chip's top edge, where its label is: a chip with its top at y 30
        // gives y 20.
        static juce::Point<int> aboveChip (juce::Rectangle<int> chip) { return { chip.getCentreX(), chip.getY() - 10 }; }
    };

    TEST_F (RackHelp, TheHeaderNamesItsButtonsAndChipsWithTheirLabels)
    {
        openOnPad (0);
        // These are copies from the pad layout. The master check below reuses them to probe where
        // the index chip was after later paints have changed the areas.
        const auto target = rack().getHeaderAreas().targetChip, index = rack().getHeaderAreas().indexChip, chain = rack().getHeaderAreas().presetChip;
        ASSERT_FALSE (target.isEmpty() || index.isEmpty() || chain.isEmpty());

        struct Case
        {
            juce::Point<int> at;
            const char* id;
        };
        for (const auto& c : { Case { rack().getHeaderAreas().close.getCentre(), "view.close" }, Case { rack().getHeaderAreas().transport.getCentre(), "rack.transport" },
                               Case { rack().getHeaderAreas().solo.getCentre(), "rack.solo" }, Case { rack().getHeaderAreas().dspMeter.getCentre(), "rack.dsp-meter" },
                               Case { aboveChip (target), "rack.target" }, Case { target.getCentre(), "rack.target" }, Case { aboveChip (index), "rack.target-pad" },
                               Case { aboveChip (chain), "rack.chain-preset" } })
            EXPECT_EQ (idAt (c.at), c.id) << c.at.toString();
        // The target covers chip and label: the top moves up 18 pixels while the bottom stays, so
        // a chip at y 30 with height 20 gives y 12 and height 38.
        EXPECT_EQ (helpAt (aboveChip (target)).bounds, target.withTop (target.getY() - 18));

        // Choice 2 switches the target to a group, which changes the id of the index chip's label.
        // Choice 1, used further down, is the master.
        rack().getMenus().applyTargetChoice (2);
        paintRack();
        EXPECT_EQ (idAt (aboveChip (rack().getHeaderAreas().indexChip)), "rack.target-group");
        // Group 32 loses its member pads.
        constexpr int emptyGroup = 32;
        for (const auto member : p().getPadGroupModel().buildMembership (emptyGroup))
            pad (member).setMixGroup (1);
        rack().getMenus().applyIndexChoice (emptyGroup, 1);
        paintRack();

        // The solo area is empty for this target and has no useful centre, so the probe point is
        // derived from the transport area beside it.
        const auto soloPlace = juce::Point<int> (rack().getHeaderAreas().transport.getRight() + 40, rack().getHeaderAreas().transport.getCentreY());
        ASSERT_FALSE (rack().canSoloTarget()) << "group " << emptyGroup << " has no member pad";
        EXPECT_TRUE (rack().getHeaderAreas().solo.isEmpty());
        EXPECT_NE (idAt (soloPlace), "rack.solo") << "a hidden solo is never a target";

        rack().getMenus().applyTargetChoice (1);
        paintRack();
        // The rack is asked directly at the index chip's old place, so no child component can
        // answer for it.
        EXPECT_TRUE (rack().helpTargetAt (index.getCentre()).isEmpty()) << "no index chip for the master";
        EXPECT_TRUE (rack().helpTargetAt (aboveChip (index)).isEmpty());
        EXPECT_EQ (idAt (aboveChip (target)), "rack.target");
    }

    TEST_F (RackHelp, TheInspectorNamesItsParameterRows)
    {
        // Only an effect without a faceplate has its parameters in the inspector.
        fx().addEffect (padTarget, 0, EffectType::monoMaker, 0);
        openOnPad (0);
        rack().selectSlot (0);
        paintRack();
        // Without this the loop below could pass by checking no slider at all.
        ASSERT_FALSE (rack().getInspector().getSliders().empty());
        for (const auto& slider : rack().getInspector().getSliders())
        {
            // The slider's bounds are relative to its parent but are used here as a rack point, so
            // this relies on both sharing an origin.
            const auto found = helpAt (slider->getBounds().getCentre());
            EXPECT_EQ (found.id, "effect.param");
            EXPECT_TRUE (found.bounds.contains (slider->getBounds()));
            EXPECT_GT (found.bounds.getWidth(), slider->getWidth()) << "the row's label counts too";
        }
    }

    TEST_F (RackHelp, SlotRowsFaceButtonsAndEmptyBaysNameThemselvesAndTheFaceplateAnswersTheRest)
    {
        // Slot 1 gets an effect with a faceplate and slot 2 one shown as a plain row. Slot 3 stays
        // empty for the add-slot checks.
        fx().addEffect (padTarget, 0, EffectType::gain, 1);
        fx().addEffect (padTarget, 0, EffectType::monoMaker, 2);
        openOnPad (0);
        auto& faced = rack().getBay (1);
        auto& row = rack().getBay (2);
        // Both display forms must really be showing, or the controls probed below would not be the
        // ones under the points.
        ASSERT_TRUE (faced.getFaceplate().isVisible());
        ASSERT_TRUE (row.getNameButton().isVisible());

        struct Case
        {
            const juce::Component* control;
            const char* id;
        };
        for (const auto& c : { Case { &faced.getFaceUp(), "rack.slot-up" }, Case { &faced.getFaceDown(), "rack.slot-down" },
                               Case { &faced.getFaceRemove(), "rack.slot-remove" }, Case { &faced.getPresetChip(), "rack.slot-preset" },
                               Case { &row.getUpButton(), "rack.slot-up" }, Case { &row.getDownButton(), "rack.slot-down" }, Case { &row.getRemoveButton(), "rack.slot-remove" },
                               Case { &row.getPresetButton(), "rack.slot-preset" }, Case { &row.getNameButton(), "rack.slot-name" }, Case { &row.getBypassButton(), "effect.bypass" } })
        {
            const auto found = helpAt (centreOf (*c.control));
            EXPECT_EQ (found.id, c.id);
            // The answer's bounds are in strip coordinates, which match the control's own bounds
            // because it is a direct child of the strip.
            EXPECT_EQ (found.bounds, c.control->getBounds()) << c.id;
        }
        const auto wetDry = helpAt (centreOf (row.getWetDryLabel()));
        EXPECT_EQ (wetDry.id, "effect.wet-dry");
        // Pointing at the label alone still yields the slider and label together as one target.
        EXPECT_EQ (wetDry.bounds, row.getWetDrySlider().getBounds().getUnion (row.getWetDryLabel().getBounds()));

        // A point on the faceplate off its face buttons is the faceplate's.
        const auto plateCentre = faced.getFaceplate().getBounds().getCentre();
        // The strip stays silent here, leaving the answer to the faceplate. The next check
        // compares with whatever the faceplate itself reports at the same point, so no id is fixed
        // here.
        EXPECT_TRUE (rack().getStrip().helpTargetAt (plateCentre).isEmpty());
        EXPECT_EQ (idAt (centreOf (faced.getFaceplate())), faced.getFaceplate().helpTargetAt (faced.getFaceplate().getLocalBounds().getCentre()).id);

        // An empty bay's click zone offers a new slot; an occupied bay's empty corner nothing.
        const auto empty = rack().getBayBounds (3);
        const auto added = rack().getStrip().helpTargetAt (empty.getCentre());
        EXPECT_EQ (added.id, "rack.add-slot");
        // For a bay 200 wide and 400 high at the origin, the zone starts at (25, 50) and measures
        // 150 by 338.
        EXPECT_EQ (added.bounds, juce::Rectangle<float> (empty.getX() + 0.125f * empty.getWidth(), empty.getY() + 0.125f * empty.getHeight(), 0.75f * empty.getWidth(),
                                                         0.845f * empty.getHeight())
                                     .toNearestInt());
        // Two pixels in from the corner falls short of the one-eighth margin for any bay wider
        // than 16 pixels.
        EXPECT_TRUE (rack().getStrip().helpTargetAt (empty.getTopLeft() + juce::Point<int> (2, 2)).isEmpty()) << "outside the click zone";
        EXPECT_TRUE (rack().getStrip().helpTargetAt (rack().getBayBounds (2).getTopLeft() + juce::Point<int> (2, 2)).isEmpty());

        // With the effect picker open the rack itself names nothing.
        rack().getStrip().mouseUp (pointerEvent (rack().getStrip(), empty.getCentre().toFloat(), empty.getCentre().toFloat()));
        ASSERT_TRUE (rack().getPicker().isVisible());
        // The same kinds of header point gave the target chip's and close button's ids in the
        // first test, so the empty answers come from the open picker.
        EXPECT_TRUE (rack().helpTargetAt (aboveChip (rack().getHeaderAreas().targetChip)).isEmpty());
        EXPECT_TRUE (rack().helpTargetAt (rack().getHeaderAreas().close.getCentre()).isEmpty());
    }
} // namespace
} // namespace tulo::test
