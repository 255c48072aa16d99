#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "support/MessagePump.h"
#include "ui/face/PadComponent.h"
#include "ui/face/TouchInput.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    /** The machine view's part in a drag: the container around the pad. */
    struct MachineStandIn : juce::Component, juce::DragAndDropContainer
    {
        MachineStandIn (PadComponent& pad, PadComponent& other)
        {
            addAndMakeVisible (pad);
            pad.setBounds (100, 100, 72, 72);
            addAndMakeVisible (other);
            other.setBounds (250, 100, 72, 72);
            setSize (400, 300);
        }
    };

    struct PadComponentDragDisplay : ::testing::Test
    {
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
            pad = std::make_unique<PadComponent> (*pads.getPadParametersByIndex (3), 3, 0, nullptr, &pads);
            other = std::make_unique<PadComponent> (*pads.getPadParametersByIndex (5), 5, 0, nullptr, &pads);
            other->onPadDropped = [this] (int from, int to)
            { moves.push_back ({ from, to }); };
            machine = std::make_unique<MachineStandIn> (*pad, *other);
            // The display's own pointer stays off the window, so it moves no simulated gesture.
            juce::Desktop::setMousePosition ({ 1270, 790 });
            machine->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            machine->setTopLeftPosition (0, 0);
            machine->setVisible (true);
            pumpFor (200);
        }

        void TearDown() override
        {
            machine.reset();
            other.reset();
            pad.reset();
        }

        /** An event `laterMs` after the previous one by the time the events carry, which is
            the time the pad measures a touch by: a loaded machine's pause between two calls
            does not make a quick swipe a held one. */
        void send (juce::Point<int> inMachine, bool pressed, int laterMs = 10)
        {
            eventTime += laterMs;
            const auto modifiers = pressed ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys();
            machine->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inMachine.toFloat(), modifiers,
                                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, eventTime);
            pumpFor (10);
        }

        juce::String dragging() const { return machine->isDragAndDropActive() ? machine->getCurrentDragDescription().toString() : juce::String(); }

        ScopedMachineAssets assets;
        juce::ValueTree project { ids::projectState };
        PadManager pads { project };
        std::unique_ptr<PadComponent> pad, other;
        std::vector<std::pair<int, int>> moves;
        std::unique_ptr<MachineStandIn> machine;
        juce::int64 eventTime = juce::Time::currentTimeMillis();
    };
} // namespace

TEST_F (PadComponentDragDisplay, SixPixelsOfMouseDragPickUpThePad)
{
    const juce::Point<int> centre (136, 136);
    send (centre, false);
    send (centre, true);
    send (centre + juce::Point<int> (5, 0), true);
    EXPECT_EQ (dragging(), "");
    send (centre + juce::Point<int> (6, 0), true);
    EXPECT_EQ (dragging(), "machinePad:3");
    // Dropped on the pad next to it, it asks for a move from pad 3 to pad 5.
    const auto over = other->getBounds().getCentre();
    send (over - juce::Point<int> (4, 0), true);
    send (over, true);
    send (over, false);
    pumpFor (50);
    EXPECT_EQ (moves, (std::vector<std::pair<int, int>> { { 3, 5 } }));
}

TEST_F (PadComponentDragDisplay, AQuickTouchSwipeNeverPicksUpThePad)
{
    const ui::TouchInput::ScopedSimulation touch;
    const juce::Point<int> centre (136, 136);
    send (centre, false);
    send (centre, true);
    send (centre + juce::Point<int> (8, 0), true); // 10 ms after the touch
    EXPECT_EQ (dragging(), "");
    send (centre + juce::Point<int> (12, 0), true, 250); // the swipe stays blocked until the next touch
    EXPECT_EQ (dragging(), "");
    send (centre + juce::Point<int> (12, 0), false);

    // A touch held past 200 ms before it moves does pick the pad up.
    send (centre, true);
    send (centre + juce::Point<int> (8, 0), true, 250);
    EXPECT_EQ (dragging(), "machinePad:3");
    send (centre + juce::Point<int> (8, 0), false);
    pumpFor (50);
}
} // namespace tulo::test
