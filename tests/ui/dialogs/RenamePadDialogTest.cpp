/*
 * Drives the rename dialog as a user would, by typing, pressing keys and clicking, and checks what
 * reaches its two callbacks. A fixture puts the dialog in a parent of fixed size and records each
 * committed name and each close. Tests call show with a title and a starting text, act on the name
 * field or the box, then read those records. Committing and dismissing both hide the dialog, so
 * the record of names is what tells them apart. The last test also reads pixels from snapshots,
 * which depend on the fixture's size.
 */
#include "ui/dialogs/RenamePadDialog.h"

#include "ui/dialogs/DialogTestSupport.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    // The owner is declared before the dialog, so the dialog is destroyed first and leaves a
    // parent that still exists.
    struct RenameFixture
    {
        RenameFixture()
        {
            // The pixel test depends on this size: a box of 360 by 176 centred in 1000 by 800
            // starts at (320, 312).
            owner.setSize (1000, 800);
            owner.addChildComponent (dialog);
            dialog.setBounds (owner.getLocalBounds());
            // Names are appended, not overwritten, so a second commit from one action would show
            // up in the joined text.
            dialog.onCommit = [this] (juce::String name)
            { committed.add (name); };
            dialog.onClosed = [this]
            { ++closed; };
        }

        juce::Component owner;
        RenamePadDialog dialog;
        juce::StringArray committed;
        int closed = 0;
    };
} // namespace

TEST (RenamePadDialog, CommitsTheTrimmedPrintableNameAndNeverABlankOne)
{
    RenameFixture f;
    struct Case
    {
        juce::String typed;
        juce::String committed; // empty: no commit
    };
    for (const auto& c : { Case { "  Kick  ", "Kick" }, Case { "   ", {} }, Case { "Snare 2", "Snare 2" } })
    {
        f.committed.clear();
        // The close count runs on through the loop, so each row compares against its own starting
        // value.
        const auto closedBefore = f.closed;
        f.dialog.show ("Rename Pad A1", {});
        typeInto (f.dialog.getNameField(), c.typed);
        pressIn (f.dialog.getNameField(), returnKey); // Return in the field commits
        EXPECT_FALSE (f.dialog.isVisible()) << c.typed;
        EXPECT_EQ (f.closed, closedBefore + 1) << "onClosed runs every time";
        // An empty record joins to an empty text, which is how the blank row proves that nothing
        // was committed.
        EXPECT_EQ (f.committed.joinIntoString ("|"), c.committed) << c.typed;
    }

    f.committed.clear();
    // Dropping the accented letter leaves "Caf Loop " and trimming then takes the last space. This
    // text arrives through show, not by typing, so the cleaning has to happen at the commit.
    f.dialog.show ("Rename Pad A1", juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 Loop ")));
    f.dialog.commit();
    EXPECT_EQ (f.committed.joinIntoString ("|"), "Caf Loop") << "characters outside 32..126 are dropped before trimming";

    f.committed.clear();
    // The field holds a valid name, so an empty record can only mean that Escape discarded it.
    f.dialog.show ("Rename Pad A1", "Keep");
    pressIn (f.dialog.getNameField(), escapeKey);
    EXPECT_FALSE (f.dialog.isVisible());
    EXPECT_TRUE (f.committed.isEmpty()) << "Escape in the field dismisses";
}

TEST (RenamePadDialog, TakesAtMostSixtyFourCharactersAndTitlesItselfRenameWhenGivenNone)
{
    RenameFixture f;
    f.dialog.show ({}, {});
    EXPECT_EQ (f.dialog.getTitle().getText(), "Rename");
    // One character more than the limit; the first 64 are kept.
    typeInto (f.dialog.getNameField(), juce::String::repeatedString ("a", 65));
    EXPECT_EQ (f.dialog.getNameField().getText().length(), 64) << "the 65th character is refused";

    f.dialog.show ("Save Project", "Old");
    EXPECT_EQ (f.dialog.getTitle().getText(), "Save Project");
    // Because all three characters of "Old" are selected, the typing below replaces them instead
    // of adding to them.
    EXPECT_EQ (f.dialog.getNameField().getHighlightedRegion().getLength(), 3) << "the starting text is selected";
    // The literal is split in two because a hex escape takes in every hex digit that follows, so a
    // "1" straight after \xa9 would become part of it.
    typeInto (f.dialog.getNameField(), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"
                                                                             "1")));
    EXPECT_EQ (f.dialog.getNameField().getText(), "1") << "only printable ASCII can be typed";
}

TEST (RenamePadDialog, ButtonsKeepTheirFontBetweenTwelveAndSixteen)
{
    const ScopedMachineAssets assets;
    RenamePadDialog dialog;
    auto& button = dialog.getRenameButton();
    auto& look = button.getLookAndFeel();
    // The sizes agree with half the button's height held to a floor: 32 gives 16 and 28 gives 14,
    // but 20 would give 10 and is raised to 12.
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 32).getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 20).getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 28).getHeight(), 14.0f);
}

TEST (RenamePadDialog, PaintsItsBoxFlatButtonsAndACrossThatLightsUnderThePointer)
{
    RenameFixture f;
    f.dialog.show ("Rename Pad A1", "Kick");
    const auto box = f.dialog.getBoxBounds();
    EXPECT_EQ (box, (juce::Rectangle<int> { 320, 312, 360, 176 }));
    // The cross sits 8 pixels in from the box's top and right edges: 650 + 22 = 672 against 680,
    // and 320 against 312.
    EXPECT_EQ (f.dialog.getCloseBounds(), (juce::Rectangle<int> { 650, 320, 22, 22 }));

    const auto cross = f.dialog.getCloseBounds().getCentre();
    auto image = snapshotOf (f.dialog);
    // A point far outside the box, where only the dimming layer over the parent shows.
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0xc8000000));
    EXPECT_EQ (image.getPixelAt (box.getX() + 3, box.getBottom() - 3), juce::Colour (0xff2a2a2a));
    EXPECT_EQ (image.getPixelAt (box.getX() + 242, box.getY() + 126), juce::Colour (0xff10ac84)) << "the Rename button";
    EXPECT_EQ (image.getPixelAt (box.getX() + 132, box.getY() + 126), juce::Colour (0xffc0392b)) << "the Cancel button";
    EXPECT_EQ (image.getPixelAt (cross.x, cross.y), juce::Colour (0xffcccccc)) << "grey at rest";

    f.dialog.mouseMove (pointerEvent (f.dialog, cross.toFloat(), cross.toFloat(), {}));
    EXPECT_TRUE (f.dialog.isCloseHovered());
    // A snapshot is a fixed picture, so a new one is needed to see the hover colour.
    image = snapshotOf (f.dialog);
    EXPECT_EQ (image.getPixelAt (cross.x, cross.y), juce::Colours::white);
    f.dialog.mouseExit (pointerEvent (f.dialog, cross.toFloat(), cross.toFloat(), {}));
    EXPECT_FALSE (f.dialog.isCloseHovered());

    pressAt (f.dialog, { box.getX() + 100, box.getY() + 150 });
    EXPECT_TRUE (f.dialog.isVisible()) << "a press in the box does nothing";
    pressAt (f.dialog, cross);
    EXPECT_FALSE (f.dialog.isVisible()) << "the cross dismisses";
    // Neither the press in the box nor the cross may commit the starting text "Kick".
    EXPECT_TRUE (f.committed.isEmpty());
}
} // namespace tulo::test
