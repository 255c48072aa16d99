/*
 * Tests the dialog that edits the MIDI note, channel and velocity a pad sends, against the pads of
 * a real processor. Text goes into the fields and comes back through parseFields, the info and
 * conflict lines, or the save callback. A value of -1 stands for a blank note or velocity, while a
 * blank channel means 1. Changes to a field are delivered as messages, so tests that set text let
 * those run before they read what the dialog made of it.
 */
#include "ui/dialogs/PadMidiDialog.h"

#include "edit/PadMidiCommand.h"
#include "processor/ProcessorTestSupport.h"
#include "ui/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    /** The dialog over an owner, reading the pads of a real processor. */
    struct PadMidiFixture : ::testing::Test, ProcessorFixture
    {
        PadMidiFixture()
        {
            owner.setSize (1000, 800);
            owner.addChildComponent (dialog);
            dialog.setBounds (owner.getLocalBounds());
        }

        IPadManager* pads() { return &p().getPadManager(); }

        // Changes a pad's stored value behind the dialog's back. The 1 or -1 passed ahead of the
        // new value is what a blank field of that kind parses to.
        void store (int pad, int kind, int value)
        {
            PadMidiCommand (pads(), pad, kind, kind == PadMidiCommand::channel ? 1 : -1, value).perform();
        }

        // Passing true asks for change notifications. They arrive later as messages, so they are
        // delivered here before the caller looks at the dialog.
        void setFields (const juce::String& note, const juce::String& channel, const juce::String& velocity)
        {
            dialog.getNoteField().setText (note, true);
            dialog.getChannelField().setText (channel, true);
            dialog.getVelocityField().setText (velocity, true);
            deliverFieldMessages();
        }

        juce::Component owner;
        PadMidiDialog dialog;
    };
} // namespace

TEST_F (PadMidiFixture, ParsesEachFieldIntoItsRangeAndBlanksIntoTheirMeanings)
{
    struct Case
    {
        juce::String note, channel, velocity;
        PadMidiValues saved;
    };
    // Out-of-range numbers move to the nearest end: channel 17 becomes 16, velocity 999 becomes
    // 127 and note 200 becomes 127. Zero is a real note but lies below the range of the other two,
    // where it becomes 1.
    const Case cases[] = {
        { "", "", "", { -1, 1, -1 } },
        { "60", "0", "0", { 60, 1, 1 } },
        { "0", "17", "999", { 0, 16, 127 } },
        { "200", "16", "1", { 127, 16, 1 } },
        { "12", "3", "", { 12, 3, -1 } },
    };
    for (const auto& c : cases)
    {
        setFields (c.note, c.channel, c.velocity);
        EXPECT_EQ (dialog.parseFields(), c.saved) << c.note << "/" << c.channel << "/" << c.velocity;
    }

    // parseFields reads any text as atol does.
    dialog.getNoteField().setText (" 7a ", false);
    // Leading space is skipped and reading stops at the letter. No change message is sent, so
    // parseFields must read the field's text itself.
    EXPECT_EQ (dialog.parseFields().note, 7);
}

TEST_F (PadMidiFixture, TellsTheSentNoteAsTheOutputNumbersPads)
{
    // The flag chooses the numbering. With true each pad has its own note, 36 + 10 = 46. Pad 10 is
    // called B3 because 10 / 8 = 1 is the second bank and 10 % 8 = 2 its third pad.
    dialog.showForPad (10, pads(), true, -1, 1, -1);
    EXPECT_EQ (dialog.getTitle().getText(), "MIDI Note: Pad B3");
    EXPECT_EQ (dialog.getInfoLine(), "Sends note 46 ch 1 (derived)");
    EXPECT_EQ (dialog.getConflictLine(), "");

    dialog.showForPad (10, pads(), false, -1, 1, -1);
    EXPECT_EQ (dialog.getInfoLine(), "Sends note 38 ch 1 (derived)") << "bank-relative: 36 + 10 % 8";
    // Bank-relative numbering gives pads 2, 18 and 26 the same remainder of 2, so one pad in each
    // other bank shares note 38.
    EXPECT_EQ (dialog.getConflictLine(), "Also on pad A3, C3, D3 - both send note 38 ch 1");

    dialog.showForPad (0, pads(), false, -1, 0, 0);
    EXPECT_EQ (dialog.getConflictLine(), "Also on pad B1, C1, D1 - both send note 36 ch 1");
    EXPECT_EQ (dialog.getChannelField().getText(), "1") << "a stored channel of 0 shows as 1";
    EXPECT_EQ (dialog.getVelocityField().getText(), "") << "velocity 0 shows blank";

    typeInto (dialog.getNoteField(), "50");
    EXPECT_EQ (dialog.getInfoLine(), "Sends note 50 ch 1 (override)") << "typing updates both lines at once";
    // Derived notes here run only from 36 to 43, so 50 meets no other pad.
    EXPECT_EQ (dialog.getConflictLine(), "");
}

TEST_F (PadMidiFixture, AnotherPadOnTheSameNoteConflictsOnlyOnTheSameChannel)
{
    // Pad 5, shown as A6, now holds note 100 on channel 2, while the dialog opens for pad 0 with
    // the same note on channel 1.
    store (5, PadMidiCommand::note, 100);
    store (5, PadMidiCommand::channel, 2);
    dialog.showForPad (0, pads(), true, 100, 1, -1);
    EXPECT_EQ (dialog.getInfoLine(), "Sends note 100 ch 1 (override)");
    EXPECT_EQ (dialog.getConflictLine(), "") << "the same note on another channel";

    // Nothing is saved here: the conflict is worked out from the text in the fields against what
    // the other pads have stored.
    dialog.getChannelField().setText ("2", true);
    deliverFieldMessages();
    EXPECT_EQ (dialog.getConflictLine(), "Also on pad A6 - both send note 100 ch 2");
}

TEST_F (PadMidiFixture, SavesOnReturnInAnyFieldAndLaysItsFieldsOutDownTheBox)
{
    std::vector<PadMidiValues> saved;
    int closed = 0;
    dialog.onSave = [&saved] (PadMidiDialog::Values values)
    { saved.push_back (values); };
    dialog.onClosed = [&closed]
    { ++closed; };

    dialog.showForPad (3, pads(), true, 40, 2, 0);
    const auto by = dialog.getBoxBounds().getY();
    // Centred in 1000 by 800: (1000 - 380) / 2 = 310 and (800 - 320) / 2 = 240. The fields below
    // follow in steps of 56, and the Save button ends 20 pixels short of the right and bottom
    // edges.
    EXPECT_EQ (dialog.getBoxBounds(), (juce::Rectangle<int> { 310, 240, 380, 320 }));
    EXPECT_EQ (dialog.getNoteField().getY(), by + 80);
    EXPECT_EQ (dialog.getChannelField().getY(), by + 136);
    EXPECT_EQ (dialog.getVelocityField().getY(), by + 192);
    EXPECT_EQ (dialog.getSaveButton().getBounds(), (juce::Rectangle<int> { 570, by + 268, 100, 32 }));

    pressIn (dialog.getVelocityField(), returnKey);
    ASSERT_EQ (saved.size(), 1u);
    // The velocity of 0 was shown as a blank field, and blank parses to -1.
    EXPECT_EQ (saved[0], (PadMidiValues { 40, 2, -1 })) << "saved unchanged, velocity 0 is stored as played";
    EXPECT_FALSE (dialog.isVisible());

    dialog.showForPad (3, pads(), true, 40, 2, 0);
    pressIn (dialog.getChannelField(), escapeKey);
    dialog.showForPad (3, pads(), true, 40, 2, 0);
    pressAt (dialog, dialog.getCloseBounds().getCentre());
    dialog.showForPad (3, pads(), true, 40, 2, 0);
    // A key the dialog has no use for is not consumed and leaves it open, so the Return on the
    // next line still saves.
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress ('q', {}, 'q')));
    EXPECT_TRUE (dialog.keyPressed (returnKey));
    EXPECT_EQ (saved.size(), 2u);
    // The dialog was shown four times and onClosed ran once for each, whether it ended by saving
    // or by cancelling. Only the two Returns saved.
    EXPECT_EQ (closed, 4);
}
} // namespace tulo::test
