/*
 * Checks that help buttons mirror one shared help mode model, and that the model forgets its
 * target when help is switched off. A click toggles the model, and the model's change then lights
 * or darkens each attached button, so the tests read both the toggle state and the drawn ring.
 * Clicks arrive through the message loop, so the tests pump it before they look at the result.
 */
#include "ui/face/help/HelpToggleButton.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    // Counts notifications whatever state they report, so switching on and straight off again
    // would show as 2 rather than cancel out.
    struct CountingListener final : help::HelpModeViewModel::Listener
    {
        void helpModeChanged (bool) override { ++changes; }
        int changes = 0;
    };

    // Alpha of the accent ring, which only a lit button draws (between 2 % and 12 % of the disc).
    bool ringLit (help::HelpToggleButton& button, int x, int y)
    {
        // Reads one pixel of a fresh snapshot. On a 32-pixel disc the ring lies between about 0.6
        // and 3.8 pixels from the edge, so callers probe 2 pixels in, as at (2, 16).
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
        const auto pixel = image.getPixelAt (x, y);
        return pixel.getAlpha() > 200 && pixel.getBlue() > 180 && pixel.getRed() < 80;
    }
} // namespace

TEST (HelpToggleButton, ButtonsOnOneModelLightAndDarkenTogether)
{
    help::HelpModeViewModel model;
    help::HelpToggleButton first, second;
    for (auto* b : { &first, &second })
    {
        b->setSize (32, 32);
        b->setHelpModeViewModel (&model);
        EXPECT_FALSE (b->getToggleState());
        EXPECT_FALSE (ringLit (*b, 2, 16));
    }
    EXPECT_EQ (first.getComponentID(), "helpButton");
    EXPECT_EQ (first.getTitle(), "Help");
    EXPECT_TRUE (first.isToggleable());

    first.triggerClick();
    ASSERT_TRUE (pumpUntil ([&model]
                            { return model.isEnabled(); }));
    for (auto* b : { &first, &second })
    {
        EXPECT_TRUE (b->getToggleState());
        EXPECT_TRUE (ringLit (*b, 2, 16));
    }

    model.setEnabled (false); // what Esc in a view does
    for (auto* b : { &first, &second })
    {
        EXPECT_FALSE (b->getToggleState());
        EXPECT_FALSE (ringLit (*b, 2, 16));
    }

    second.triggerClick();
    ASSERT_TRUE (pumpUntil ([&model]
                            { return model.isEnabled(); }));
    EXPECT_TRUE (first.getToggleState());
}

TEST (HelpToggleButton, AttachingShowsTheModelsStateAtOnceAndRegistersOnce)
{
    help::HelpModeViewModel model;
    model.setEnabled (true);
    help::HelpToggleButton button;
    button.setSize (32, 32);
    button.setHelpModeViewModel (&model);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (ringLit (button, 2, 16));

    // Attaching the same model again must not add the button as a listener twice.
    button.setHelpModeViewModel (&model);
    CountingListener counter;
    model.addListener (&counter);
    button.triggerClick();
    ASSERT_TRUE (pumpUntil ([&model]
                            { return ! model.isEnabled(); }));
    // The wait above ends at the first switch to off. This extra time lets a second toggle arrive,
    // which would bring the count to 2.
    pumpFor (50);
    EXPECT_EQ (counter.changes, 1); // one toggle, not two from a double registration
    EXPECT_FALSE (button.getToggleState());

    // Once detached, the button no longer follows the model: it stays dark although the model is
    // switched on.
    button.setHelpModeViewModel (nullptr);
    model.setEnabled (true);
    EXPECT_FALSE (button.getToggleState());
    button.triggerClick();
    pumpFor (50);
    EXPECT_TRUE (model.isEnabled()); // without a model a click does nothing
    // The counter is declared after the model and so is destroyed first; it has to be off the
    // model's list before that.
    model.removeListener (&counter);
}

TEST (HelpToggleButton, AWideButtonDrawsItsDiscsSquareInTheMiddle)
{
    help::HelpModeViewModel model;
    model.setEnabled (true);
    help::HelpToggleButton button;
    button.setSize (80, 32);
    button.setHelpModeViewModel (&model);
    const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);

    // The disc is 32 across, from x = 24 to 56: its ring at both sides, nothing beyond.
    EXPECT_TRUE (ringLit (button, 26, 16));
    // The disc's last column is 55, so 53 is 2 pixels in from the right, as 26 is from the left.
    EXPECT_TRUE (ringLit (button, 53, 16));
    EXPECT_TRUE (ringLit (button, 40, 2));
    for (const auto x : { 0, 10, 22, 57, 70, 79 })
        EXPECT_LT (image.getPixelAt (x, 16).getAlpha(), 8) << x;
}

TEST (HelpModeViewModel, SwitchingOffClearsTheCurrentTarget)
{
    help::HelpModeViewModel model;
    model.setEnabled (true);
    model.setCurrentTarget ("pad.1", { 1, 2, 3, 4 });
    EXPECT_EQ (model.currentTargetId(), "pad.1");
    EXPECT_EQ (model.currentTargetBounds(), juce::Rectangle<int> (1, 2, 3, 4));
    // An empty id means no target, so the bounds passed with it are dropped as well.
    model.setCurrentTarget ({}, { 1, 2, 3, 4 });
    EXPECT_TRUE (model.currentTargetBounds().isEmpty());

    model.setCurrentTarget ("pad.1", { 1, 2, 3, 4 });
    model.toggle();
    EXPECT_FALSE (model.isEnabled());
    EXPECT_TRUE (model.currentTargetId().isEmpty());
    EXPECT_TRUE (model.currentTargetBounds().isEmpty());
}
} // namespace tulo::test
