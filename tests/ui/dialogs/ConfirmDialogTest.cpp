/*
 * Calls the key, mouse and button handlers of ConfirmDialog and CopySwapPadDialog directly and
 * checks their layout, visibility and callbacks. The tests hold the two to different rules:
 * ConfirmDialog drops its callbacks when it closes and consumes keys it does not answer, while
 * CopySwapPadDialog keeps its callbacks and passes such keys on.
 */
#include "ui/dialogs/ConfirmDialog.h"
#include "ui/dialogs/CopySwapPadDialog.h"

#include "support/MessagePump.h"
#include "ui/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    /** A dialog over an owner of the given size, with each callback counting its runs. */
    struct ConfirmFixture
    {
        // The owner gets its size first, since the dialog copies its bounds from it.
        // addChildComponent leaves the dialog hidden until show().
        explicit ConfirmFixture (int width = 1000, int height = 800)
        {
            owner.setSize (width, height);
            owner.addChildComponent (dialog);
            dialog.setBounds (owner.getLocalBounds());
        }

        // Sets the callbacks anew on each call because a close clears them; the counts run on from
        // one show to the next.
        void showCounting()
        {
            dialog.onConfirm = [this]
            { ++confirmed; };
            dialog.onClosed = [this]
            { ++closed; };
            dialog.show ("Delete Background", "Delete the custom background \"Rain\"?", "Delete");
        }

        // Declared before the dialog, so that the dialog, its child, is destroyed first.
        juce::Component owner;
        ConfirmDialog dialog;
        int confirmed = 0, closed = 0;
    };
} // namespace

TEST (ConfirmDialog, LaysItsBoxAndButtonsOutFromTheRight)
{
    // The box keeps 8 pixels from each side: 300 - 16 = 284. Confirm ends 20 inside the box's
    // right edge, at 272, and keeps its full 120. Cancel gets what is left between 28 and the 12
    // pixel gap before 152, which is 112.
    ConfirmFixture narrow (300, 400);
    EXPECT_EQ (narrow.dialog.getBoxBounds().getX(), 8);
    EXPECT_EQ (narrow.dialog.getBoxBounds().getWidth(), 284);
    EXPECT_EQ (narrow.dialog.getConfirmButton().getX(), 152);
    EXPECT_EQ (narrow.dialog.getConfirmButton().getWidth(), 120);
    EXPECT_EQ (narrow.dialog.getCancelButton().getX(), 28);
    EXPECT_EQ (narrow.dialog.getCancelButton().getWidth(), 112);

    ConfirmFixture wide;
    // Centred in the owner: (1000 - 440) / 2 = 280 and (800 - 180) / 2 = 310. Confirm ends 20
    // inside the box's right and bottom edges, at 700 and 470, and Cancel ends 12 before it, at
    // 568.
    EXPECT_EQ (wide.dialog.getBoxBounds(), (juce::Rectangle<int> { 280, 310, 440, 180 }));
    EXPECT_EQ (wide.dialog.getConfirmButton().getBounds(), (juce::Rectangle<int> { 580, 436, 120, 34 }));
    EXPECT_EQ (wide.dialog.getCancelButton().getBounds(), (juce::Rectangle<int> { 448, 436, 120, 34 }));

    wide.showCounting();
    const auto image = snapshotOf (wide.dialog);
    EXPECT_EQ (image.getPixelAt (100, 100), juce::Colour (0xc8000000)) << "the backdrop";
    EXPECT_EQ (image.getPixelAt (290, 480), juce::Colour (0xff2a2a2a)) << "inside the box";
    EXPECT_EQ (wide.dialog.getConfirmButton().getButtonText(), "Delete");
    EXPECT_EQ (wide.dialog.getTitle().getText(), "Delete Background");
    EXPECT_FALSE (wide.dialog.getConfirmButton().getWantsKeyboardFocus());
}

TEST (ConfirmDialog, PlainEscapeAndReturnAnswerAndEveryKeyIsConsumed)
{
    ConfirmFixture f;
    f.showCounting();
    // With a modifier held, Escape and Return are taken but answer nothing, the same as a letter.
    EXPECT_TRUE (f.dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (f.dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (f.dialog.keyPressed (juce::KeyPress ('x', {}, 'x')));
    EXPECT_TRUE (f.dialog.isVisible());
    EXPECT_EQ (f.confirmed + f.closed, 0) << "nothing run";

    EXPECT_TRUE (f.dialog.keyPressed (returnKey));
    EXPECT_FALSE (f.dialog.isVisible());
    EXPECT_EQ (f.confirmed, 1);
    EXPECT_EQ (f.closed, 1);

    f.showCounting();
    EXPECT_TRUE (f.dialog.keyPressed (escapeKey));
    EXPECT_EQ (f.confirmed, 1) << "Escape cancels";
    EXPECT_EQ (f.closed, 2);
}

TEST (ConfirmDialog, TheBackdropCancelsAndABareReShowRunsNoCallback)
{
    ConfirmFixture f;
    f.showCounting();
    pressAt (f.dialog, { 300, 340 }); // inside the box, off the buttons
    EXPECT_TRUE (f.dialog.isVisible());
    pressAt (f.dialog, { 50, 50 });
    EXPECT_FALSE (f.dialog.isVisible());
    EXPECT_EQ (f.confirmed, 0);
    EXPECT_EQ (f.closed, 1) << "onClosed only";

    // The first confirm raises both counts and clears the callbacks, so the two bare shows after
    // it can be confirmed and cancelled without a change.
    f.showCounting();
    f.dialog.confirm();
    f.dialog.show ("Again", "No callbacks set", "OK");
    f.dialog.confirm();
    f.dialog.show ("Again", "No callbacks set", "OK");
    f.dialog.cancel();
    EXPECT_EQ (f.confirmed, 1);
    EXPECT_EQ (f.closed, 2) << "the callbacks went with the close";
}

TEST (ConfirmDialog, ANoticeShownFromTheConfirmActionStaysUp)
{
    ConfirmFixture f;
    int noticeClosed = 0, firstClosed = 0;
    // This callback replaces onConfirm while it is itself running and then still reads its
    // captures, so the dialog must not be calling it in place from the member.
    f.dialog.onConfirm = [&f, &noticeClosed]
    {
        // As the settings view does when a removal fails.
        f.dialog.onConfirm = {};
        f.dialog.onClosed = [&noticeClosed]
        { ++noticeClosed; };
        f.dialog.show ("Couldn't Delete Background", "That image could not be removed.", "OK");
    };
    f.dialog.onClosed = [&firstClosed]
    { ++firstClosed; };
    f.dialog.show ("Delete Background", "Delete it?", "Delete");
    f.dialog.confirm();

    EXPECT_TRUE (f.dialog.isVisible()) << "the notice is up";
    EXPECT_EQ (f.dialog.getTitle().getText(), "Couldn't Delete Background");
    EXPECT_EQ (f.dialog.getConfirmButton().getButtonText(), "OK");
    // The question's own close runs once although onClosed was replaced meanwhile, and the
    // notice's close must not run along with it.
    EXPECT_EQ (firstClosed, 1);
    EXPECT_EQ (noticeClosed, 0);

    f.dialog.confirm();
    EXPECT_FALSE (f.dialog.isVisible());
    EXPECT_EQ (noticeClosed, 1) << "the notice kept its own close";
}

//==============================================================================
TEST (CopySwapPadDialog, AsksAboutTheTwoPadsAndReturnCopies)
{
    juce::Component owner;
    owner.setSize (1000, 800);
    CopySwapPadDialog dialog;
    owner.addChildComponent (dialog);
    dialog.setBounds (owner.getLocalBounds());
    // Records the order of the callbacks, which counters would not show: the choice comes before
    // the close.
    juce::StringArray ran;
    dialog.onCopy = [&ran]
    { ran.add ("copy"); };
    dialog.onSwap = [&ran]
    { ran.add ("swap"); };
    dialog.onClosed = [&ran]
    { ran.add ("closed"); };

    dialog.show ("A1", "B3");
    EXPECT_EQ (dialog.getMessage(), "Do you want to copy or swap pad A1 to pad B3?");
    // Centred like the other dialog: (1000 - 420) / 2 = 290 and (800 - 170) / 2 = 315. Swap is the
    // rightmost button, ending 20 inside the box at 690, with Copy 12 to its left.
    EXPECT_EQ (dialog.getBoxBounds(), (juce::Rectangle<int> { 290, 315, 420, 170 }));
    EXPECT_EQ (dialog.getCopyButton().getBounds(), (juce::Rectangle<int> { 458, 431, 110, 34 }));
    EXPECT_EQ (dialog.getSwapButton().getBounds(), (juce::Rectangle<int> { 580, 431, 110, 34 }));

    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress ('c', {}, 'c'))) << "other keys pass on";
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (ran.isEmpty());
    EXPECT_TRUE (dialog.keyPressed (returnKey));
    EXPECT_EQ (ran.joinIntoString (","), "copy,closed");
    EXPECT_FALSE (dialog.isVisible());

    // Escape and a press on the backdrop each add just "closed", with no choice before it.
    dialog.show ("A1", "B3");
    EXPECT_TRUE (dialog.keyPressed (escapeKey));
    dialog.show ("A1", "B3");
    pressAt (dialog, { 10, 10 });
    dialog.show ("A1", "B3");
    dialog.getSwapButton().triggerClick();
    // triggerClick() only posts the click, so the message loop has to run before the swap is
    // recorded.
    pumpFor (50);
    EXPECT_EQ (ran.joinIntoString (","), "copy,closed,closed,closed,swap,closed") << "the choices stay set after a close";
}
} // namespace tulo::test
