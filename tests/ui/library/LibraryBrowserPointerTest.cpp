/*
 * Checks the star strip that lies over the right end of the sample list: which points it takes for
 * itself, which fall through to the list, and that the wheel still scrolls. Hit tests go through
 * the panel's getComponentAt, while presses and wheel moves are sent to the overlay directly.
 * Points are given in panel coordinates and converted before a press.
 */
#include "ui/library/LibraryPanelTestSupport.h"

#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "ui/library/LibraryPreview.h"
#include "ui/library/LibrarySampleList.h"
#include "ui/library/LibraryStarOverlay.h"

namespace
{
using namespace tulo::test;

class LibraryBrowserStars : public LibraryPanelFixture
{
protected:
    /** A point of the panel on a row, at an x of the star overlay. */
    juce::Point<int> onRow (int row, int overlayX) const
    {
        // The y is the middle of the row counted from the top of the list, so it only fits while
        // the list is not scrolled.
        auto& overlay = panel->getStarOverlay();
        return { overlay.getX() + overlayX, panel->getList().getY() + row * tulo::LibrarySampleList::rowHeight + tulo::LibrarySampleList::rowHeight / 2 };
    }

    bool reachesTheList (juce::Point<int> at) const
    {
        // getComponentAt returns the deepest component that accepts the point, often a child of
        // the list and not the list itself, so both count.
        auto* target = panel->getComponentAt (at);
        return target != nullptr && target != &panel->getStarOverlay() && (target == &panel->getList() || panel->getList().isParentOf (target));
    }

    void pressOverlay (juce::Point<int> at)
    {
        auto& overlay = panel->getStarOverlay();
        // Mouse handlers expect positions relative to their own component. Down and up use the
        // same point, which makes it a click and not a drag.
        const auto local = overlay.getLocalPoint (panel.get(), at).toFloat();
        overlay.mouseDown (pointerEvent (overlay, local, local));
        overlay.mouseUp (pointerEvent (overlay, local, local));
    }
};

TEST_F (LibraryBrowserStars, TheLeft30PixelsOfASampleRowToggleItsStarWithoutPreviewing)
{
    const auto kick = add ("kick.wav", {}, 4410, juce::String ("Kit"));
    // The text is not a readable saved search, so opening this collection gives a message row,
    // needed for the last loop.
    const auto bad = write ([&] (auto& s)
                            { return s.createSmartCollection ("Broken", "not a saved search"); });
    ASSERT_GT (bad, 0);
    // With preview on selection switched on, a press that also selected the row would start a
    // preview; the checks after the press rely on that.
    processor->getSettingsStore().set (tulo::ids::autoPreviewOnSelect, true);
    auto& p = makePanel();
    openAllSamples();
    p.getViewModel().setExpanded ("s:" + juce::String (bad), true);
    p.getViewModel().rebuildAndNotify();
    ASSERT_TRUE (p.getStarOverlay().isVisible());
    EXPECT_EQ (p.getStarOverlay().getBounds(), p.getList().getBounds().withTrimmedLeft (p.getList().getWidth() - 44));

    const auto row = rowOf (kick);
    ASSERT_GE (row, 0);
    // The overlay takes x 0 to 29 on a sample row, and 30 is the first point that falls through.
    EXPECT_EQ (p.getComponentAt (onRow (row, 29)), &p.getStarOverlay());
    EXPECT_TRUE (reachesTheList (onRow (row, 30)));

    pressOverlay (onRow (row, 29));
    EXPECT_EQ (p.getViewModel().rowAt (row).record.favorite, 1) << "at once";
    EXPECT_EQ (p.getPreview().getPreviewedSampleId(), -1);
    EXPECT_EQ (p.getList().getNumSelectedRows(), 0);
    ASSERT_TRUE (pumpUntil ([&]
                            { return store().getRecord (kick)->favorite == 1; },
                            10000));
    pumpFor (50);
    EXPECT_EQ (p.getViewModel().rowAt (rowOf (kick)).record.favorite, 1) << "kept after the reload";
    // Presses the other edge of the area and turns the star off. The row is looked up again
    // because the reload may have rebuilt the list.
    pressOverlay (onRow (rowOf (kick), 0));
    ASSERT_TRUE (pumpUntil ([&]
                            { return store().getRecord (kick)->favorite == 0; },
                            10000));

    // Rows that are not samples: the click reaches the list.
    int others = 0;
    for (int i = 0; i < p.getSampleList().getNumRows(); ++i)
    {
        const auto& r = p.getViewModel().rowAt (i);
        if (r.kind == ViewModel::folder || r.isMessage || r.kind == ViewModel::allSamples)
        {
            EXPECT_TRUE (reachesTheList (onRow (i, 10))) << r.label;
            ++others;
        }
    }
    EXPECT_GE (others, 3) << "a folder, a message and a header row";
}

TEST_F (LibraryBrowserStars, TheWheelOverTheStarsScrollsTheList)
{
    // Enough rows to make the list taller than the panel; otherwise there would be nothing to
    // scroll.
    for (int i = 0; i < 30; ++i)
        add ("s" + juce::String (i) + ".wav", {}, 441);
    auto& p = makePanel (300, 600);
    openAllSamples();
    auto* viewport = p.getList().getViewport();
    ASSERT_EQ (viewport->getViewPositionY(), 0);
    auto& overlay = p.getStarOverlay();
    const auto at = juce::Point<float> (10.0f, 100.0f);
    juce::MouseWheelDetails wheel {};
    // In JUCE a negative deltaY scrolls down, so the view position has to rise from 0.
    wheel.deltaY = -0.5f;
    overlay.mouseWheelMove (pointerEvent (overlay, at, at, {}), wheel);
    EXPECT_GT (viewport->getViewPositionY(), 0);
}
} // namespace
