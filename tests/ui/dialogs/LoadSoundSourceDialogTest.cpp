/*
 * Drives the dialog that asks where a sound should come from, without a window, by handing it
 * mouse and key events directly. The fixture shows the dialog over an owner component and records
 * each answer, so a test can tell a choice from a plain close. Positions are taken from the
 * dialog's own row, box and cross bounds, and the layout test pins those to numbers. The paint
 * test reads pixels from a snapshot taken while a row is held down.
 */
#include "ui/dialogs/LoadSoundSourceDialog.h"

#include "ui/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulo::test
{
namespace
{
    using Source = LoadSoundSourceDialog::Source;

    // The callback holds a pointer to this fixture, so a fixture has to stay where it was built.
    // The owner is declared before the dialog and therefore outlives it.
    struct ChooserFixture
    {
        explicit ChooserFixture (int width = 1000, int height = 1000)
        {
            owner.setSize (width, height);
            owner.addChildComponent (dialog);
            // The dialog covers the whole owner, so a press outside its box still lands on it as
            // the backdrop.
            dialog.setBounds (owner.getLocalBounds());
            dialog.onSourceChosen = [this] (Source s)
            { chosen.push_back (s); };
            dialog.show();
        }

        juce::Point<int> centreOf (Source s) const { return dialog.getRowBounds (s).getCentre(); }

        void press (juce::Point<int> at) { dialog.mouseDown (pointerEvent (dialog, at.toFloat(), at.toFloat())); }
        // The event carries both the place of release and the place where the press began, which
        // lets a test let go over another row.
        void release (juce::Point<int> at, juce::Point<int> from) { dialog.mouseUp (pointerEvent (dialog, at.toFloat(), from.toFloat())); }

        juce::Component owner;
        LoadSoundSourceDialog dialog;
        std::vector<Source> chosen;
    };
} // namespace

TEST (LoadSoundSourceDialog, LaysOutABoxOfRowsForTheOfferedSources)
{
    ChooserFixture f;
    const auto box = f.dialog.getBoxBounds();
    // Centred in the owner: (1000 - 460) / 2 = 270 and (1000 - 410) / 2 = 295.
    EXPECT_EQ (box, (juce::Rectangle<int> (270, 295, 460, 410)));
    // Rows are 84 high with gaps of 14, so the offsets step by 98. The last ends at 302 + 84 =
    // 386, which leaves 24 below it in the box of 410.
    for (const auto& [source, offset] : { std::pair (Source::library, 106), std::pair (Source::files, 204), std::pair (Source::photos, 302) })
        EXPECT_EQ (f.dialog.getRowBounds (source), (juce::Rectangle<int> (box.getX() + 24, box.getY() + offset, 412, 84)));
    EXPECT_EQ (f.dialog.getCloseBounds(), (juce::Rectangle<int> (690, 303, 32, 32)));

    f.dialog.setOffered (Source::library, false);
    f.dialog.setOffered (Source::photos, false);
    // Each withdrawn row takes its gap with it: 410 - 2 * 98 = 214.
    EXPECT_EQ (f.dialog.getBoxBounds().getHeight(), 214);
    EXPECT_EQ (f.dialog.getRowBounds (Source::files).getHeight(), 84);
    EXPECT_TRUE (f.dialog.getRowBounds (Source::library).isEmpty());

    ChooserFixture low (1000, 400);
    // In a low owner the box stops 16 pixels short of its height. The rows shrink equally while
    // the gaps stay at 14.
    EXPECT_EQ (low.dialog.getBoxBounds().getHeight(), 384);
    const auto first = low.dialog.getRowBounds (Source::library), second = low.dialog.getRowBounds (Source::files), third = low.dialog.getRowBounds (Source::photos);
    EXPECT_EQ (first.getHeight(), second.getHeight());
    EXPECT_EQ (second.getHeight(), third.getHeight());
    EXPECT_LT (first.getHeight(), 84);
    EXPECT_EQ (second.getY() - first.getBottom(), 14);
    EXPECT_EQ (third.getY() - second.getBottom(), 14);
}

TEST (LoadSoundSourceDialog, ARowIsChosenByPressingAndReleasingOnIt)
{
    ChooserFixture f;
    f.press (f.centreOf (Source::library));
    // Rows are numbered from the top, and -1 means none is held.
    EXPECT_EQ (f.dialog.getPressedRow(), 0);
    // Letting go elsewhere cancels the press but leaves the dialog open, so the user can try
    // again.
    f.release (f.centreOf (Source::files), f.centreOf (Source::library));
    EXPECT_TRUE (f.chosen.empty()) << "released over another row";
    EXPECT_EQ (f.dialog.getPressedRow(), -1);
    EXPECT_TRUE (f.dialog.isVisible());

    f.press (f.centreOf (Source::photos));
    f.release (f.centreOf (Source::photos), f.centreOf (Source::photos));
    ASSERT_EQ (f.chosen.size(), 1u);
    EXPECT_EQ (f.chosen[0], Source::photos);
    EXPECT_FALSE (f.dialog.isVisible());
}

TEST (LoadSoundSourceDialog, EscapeTheBackdropAndTheCrossCloseWithoutAnAnswer)
{
    ChooserFixture f;
    const auto cross = f.dialog.getCloseBounds().getCentre();
    // All three gestures share one loop, and each needs a fresh show because the one before closed
    // the dialog. The backdrop and the cross act on the press alone, without a release.
    for (const auto& close : std::vector<std::function<void()>> { [&]
                                                                  { EXPECT_TRUE (f.dialog.keyPressed (escapeKey)); },
                                                                  [&]
                                                                  { f.press ({ 5, 5 }); },
                                                                  [&]
                                                                  { f.press (cross); } })
    {
        f.dialog.show();
        close();
        EXPECT_FALSE (f.dialog.isVisible());
    }
    EXPECT_TRUE (f.chosen.empty());
    f.dialog.show();
    // The key is reported as handled, so it goes no further, but only plain Escape closes.
    EXPECT_TRUE (f.dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (f.dialog.isVisible()) << "Shift+Escape is swallowed";
}

TEST (LoadSoundSourceDialog, PaintsEachRowWithItsIconAndThePressedHighlight)
{
    ChooserFixture f;
    for (const auto s : { Source::library, Source::files, Source::photos })
        ASSERT_TRUE (f.dialog.getIcon (s).isValid()) << "every source has its picture";
    // The press is never released, so the snapshot below catches the row in its held state.
    f.press (f.centreOf (Source::files));
    const auto image = snapshotOf (f.dialog);
    // This point lies outside the box, so it shows only the backdrop: black at alpha 200 of 255.
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0xc8000000));

    // The right end of each row is plain fill: grey, or the accent at a quarter over the box.
    const auto plain = [&] (Source s)
    { const auto r = f.dialog.getRowBounds (s); return image.getPixelAt (r.getRight() - 20, r.getCentreY()); };
    EXPECT_EQ (plain (Source::library), juce::Colour (0xff333333));
    // Grey has equal red and blue, so a clear lead of blue proves the tint without fixing the
    // blended colour.
    EXPECT_GT (plain (Source::files).getBlue(), plain (Source::files).getRed() + 20) << "the pressed row is tinted blue";

    // Each icon square holds light ink at full strength, pressed or not.
    for (const auto s : { Source::library, Source::files, Source::photos })
    {
        // The square is 48 by 48 pixels, 2304 in all. The row's grey 0x33 has a brightness of 0.2,
        // well below the 0.6 limit, so the fill is not counted as ink.
        const auto r = f.dialog.getRowBounds (s);
        int light = 0;
        for (int y = r.getCentreY() - 24; y < r.getCentreY() + 24; ++y)
            for (int x = r.getX() + 18; x < r.getX() + 66; ++x)
                light += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        EXPECT_GT (light, 150) << LoadSoundSourceDialog::nameOf (s);
    }
    const auto row = f.dialog.getRowBounds (Source::library);
    // And the name is lettered in the text column.
    int text = 0;
    // Only the upper half of the row is searched, to the right of the icon square that ends at 66.
    for (int y = row.getY() + 10; y < row.getCentreY(); ++y)
        for (int x = row.getX() + 82; x < row.getX() + 220; ++x)
            text += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT (text, 40);
}
} // namespace tulo::test
