/*
 * Checks where the toast sits in its parent, that it needs a parent to show, and that it hides
 * itself while the message loop runs.
 */
#include "ui/face/ToastComponent.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace tulo::test
{
TEST (ToastComponent, AStripOverTheParentsBottomThatGoesAfterAboutTwoSeconds)
{
    juce::Component parent;
    parent.setSize (800, 600);
    ToastComponent toast;
    toast.show ("lost"); // no parent: nothing
    EXPECT_FALSE (toast.isVisible());

    parent.addChildComponent (toast);
    struct Case
    {
        int parentWidth;
        juce::Rectangle<int> bounds;
    };
    // The width is the parent's less 40, held between 160 and 360, and centred: 800 gives 360 at x
    // 220, 300 gives 260 at 20, and 150 gives 160 at -5. The top is 600 - 28 - 34 = 538.
    for (const auto& c : { Case { 800, { 220, 538, 360, 34 } }, Case { 300, { 20, 538, 260, 34 } }, Case { 150, { -5, 538, 160, 34 } } })
    {
        parent.setSize (c.parentWidth, 600);
        toast.show ("Recovered Beat");
        EXPECT_EQ (toast.getBounds(), c.bounds) << c.parentWidth;
    }
    EXPECT_TRUE (toast.isVisible());
    EXPECT_EQ (toast.getText(), "Recovered Beat");

    pumpFor (800);
    EXPECT_TRUE (toast.isVisible());
    // The long limit allows for a slow machine; the wait ends as soon as the toast hides.
    EXPECT_TRUE (pumpUntil ([&toast]
                            { return ! toast.isVisible(); },
                            10000));
}
} // namespace tulo::test
