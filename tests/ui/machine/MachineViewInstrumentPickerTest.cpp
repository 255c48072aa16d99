/*
 * Checks the instrument picker that the machine view opens over itself for one pad: choosing an
 * instrument, being refused, and the ways of closing it. The tests open it through
 * openEffectPicker() and send it mouse and key events. Two things are followed together, the
 * picker's visibility and the pad it was opened for, which reads -1 while it is closed.
 */
#include "ui/machine/MachineViewTestSupport.h"

#include "edit/InstrumentController.h"
#include "hosting/HostingTestSupport.h"
#include "hosting/PluginListStore.h"
#include "ui/machine/MachinePads.h"
#include "ui/plugins/PluginBrowserTestSupport.h"
#include "ui/rack/EffectPickerComponent.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
using MachineViewInstrumentPicker = MachineViewFixture;

/** Opens the picker's first maker group and clicks the first instrument twice: select, then
    choose. */
void pickFirstInstrument (EffectPickerComponent& picker)
{
    auto& rows = picker.getRowsComponent();
    const auto find = [&picker] (int kind)
    {
        // Gives the bounds of the first row of this kind, or an empty rectangle if none is listed.
        // Kind 1 is a maker group and kind 2 an instrument in it.
        for (const auto& row : picker.getRows())
            if (row.kind == kind)
                return row.bounds;
        return juce::Rectangle<int>();
    };
    // The group is clicked only while no instrument row is listed: a second pick may find it still
    // open, and another click could close it.
    if (find (2).isEmpty())
        click (rows, find (1).getCentre().withX (60));
    // Looked up again, since opening the group changes the rows.
    const auto item = find (2).getCentre().withX (90);
    click (rows, item);
    click (rows, item);
}

// Takes the louder of channels 0 and 1, so the buffer needs at least two channels.
float peakOf (const juce::AudioBuffer<float>& buffer)
{
    return juce::jmax (buffer.getMagnitude (0, 0, buffer.getNumSamples()), buffer.getMagnitude (1, 0, buffer.getNumSamples()));
}
} // namespace

TEST_F (MachineViewInstrumentPicker, AChosenInstrumentSoundsFromThePadAndARefusedOneKeepsThePickerOpen)
{
    const auto instrument = describeBundle (testSineBundle());
    if (! instrument.has_value())
        GTEST_SKIP() << "the test instrument was not built";
    p().getPluginListStore().knownList.addType (*instrument);
    // Without its sample the pad is silent, so sound heard later must come from the instrument.
    pad (0).assignSampleId ({});
    EXPECT_LT (peakOf (render (0.3, true)), 1.0e-4f) << "the pad is empty before";

    view->setBounds (0, 0, 1200, 800);
    auto* picker = view->getPads().getInstrumentPicker();
    ASSERT_NE (picker, nullptr);
    view->openEffectPicker (32);
    EXPECT_FALSE (picker->isVisible()) << "pad 32 opens nothing";
    EXPECT_EQ (view->getPads().getEffectPickerPad(), -1);

    view->openEffectPicker (0);
    ASSERT_TRUE (picker->isVisible());
    EXPECT_EQ (view->getPads().getEffectPickerPad(), 0);
    EXPECT_EQ (picker->getBounds(), view->getLocalBounds());
    for (const auto& row : picker->getRows())
    {
        EXPECT_EQ (row.section, 1) << row.label;
        EXPECT_TRUE (picker->starBounds (row).isEmpty()) << row.label;
    }
    EXPECT_EQ (picker->getRows().front().label, "Instruments");

    pickFirstInstrument (*picker);
    EXPECT_FALSE (picker->isVisible());
    EXPECT_EQ (view->getPads().getEffectPickerPad(), -1);
    ASSERT_TRUE (pumpUntil ([this]
                            { return view->isPadInstrumentReady (0); },
                            10000));
    EXPECT_GT (peakOf (render (0.3, true)), 0.01f) << "the pad plays its instrument";

    // The pad has an instrument already: the controller refuses a second one.
    view->openEffectPicker (0);
    pickFirstInstrument (*picker);
    // A refusal leaves the picker up with a note and still tied to pad 0, so another choice can be
    // made.
    EXPECT_TRUE (picker->isVisible());
    EXPECT_EQ (picker->getNote(), "Could not load that instrument.");
    EXPECT_EQ (view->getPads().getEffectPickerPad(), 0);
}

TEST_F (MachineViewInstrumentPicker, EscapeAnOutsideClickAndTheCloseMarkDismissIt)
{
    view->setBounds (0, 0, 1200, 800);
    auto* picker = view->getPads().getInstrumentPicker();
    ASSERT_NE (picker, nullptr);

    // Opens the picker on pad 5 afresh for each way of closing it. An ASSERT that fails in here
    // leaves the lambda only, not the test.
    const auto dismissedBy = [&] (const std::function<void()>& action, const char* how)
    {
        view->openEffectPicker (5);
        ASSERT_TRUE (picker->isVisible()) << how;
        ASSERT_EQ (view->getPads().getEffectPickerPad(), 5);
        action();
        EXPECT_FALSE (picker->isVisible()) << how;
        EXPECT_EQ (view->getPads().getEffectPickerPad(), -1) << how;
    };
    dismissedBy ([&]
                 { picker->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); },
                 "Escape");
    // The picker covers the whole view, so a click near its corner still reaches it but misses the
    // panel.
    dismissedBy ([&]
                 { picker->mouseDown (mouseEventAt (*picker, { 4, 4 }, { 4, 4 })); },
                 "outside the panel");
    dismissedBy ([&]
                 {
        const auto close = picker->getCloseBounds().getCentre();
        picker->mouseDown (mouseEventAt (*picker, close, close)); },
                 "the close mark");
}
