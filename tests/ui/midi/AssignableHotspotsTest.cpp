/*
 * Tests how clickable areas tied to control addresses show MIDI bindings, start a learn, remove
 * bindings and paint their overlays. Each test builds a fixture whose hotspots listen to one
 * assign controller, adds areas by key, then changes bindings or assign mode and reads the result
 * from labels, return values or pixels. Painting, learning and unbinding are expected to work only
 * once assign mode is on, so most tests switch it on after the setup. The last two tests cover
 * swapping the controller and destroying the listener.
 */
#include "ui/midi/AssignableHotspots.h"

#include "edit/MidiAssignFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace tulo::test
{
namespace
{
    /** The assign fixture with a second registered control; the owner's hotspots and a count
        of its change callbacks. */
    struct HotspotsFixture : AssignFixture
    {
        HotspotsFixture()
        {
            session.addControl ("level", "Level");
            // The callback captures this, so a fixture must stay where it was built; a copy or
            // move would leave the count going to the old object.
            hotspots.setController (&assign, [this]
                                    { ++changes; });
        }

        static ControlAddress target (const char* key) { return ControlAddress::makeNamed ("test", key); }

        // An empty visible function leaves the hotspot shown. Areas need to lie within the 200 by
        // 100 image of paintOverlays() for their pixels to be counted.
        void add (const char* key, juce::Rectangle<int> bounds, std::function<bool()> visible = {},
                  std::optional<juce::Rectangle<int>> overlay = {})
        {
            AssignableHotspots::BoundsFunction overlayBounds;
            // Without an overlay the function stays empty, and the hotspot is drawn over its
            // ordinary bounds.
            if (overlay)
                overlayBounds = [area = *overlay]
                { return area; };
            hotspots.addHotspot (
                target (key), [bounds]
                { return bounds; },
                std::move (visible), 0, std::move (overlayBounds));
        }

        // Only the CC number varies, so calling this with 21 and then 22 gives the one target two
        // bindings.
        void bindCutoff (int number) { session.bindCc (1, 1, number, session.registry.idForAddress (target ("cutoff"))); }

        juce::Image paintOverlays() const
        {
            // The image starts cleared to transparent, which is what lets paintedPixels() take a
            // non-zero alpha as proof of drawing.
            juce::Image image (juce::Image::ARGB, 200, 100, true);
            juce::Graphics g (image);
            hotspots.paintOverlays (g);
            return image;
        }

        AssignableHotspots hotspots;
        int changes = 0;
    };

    int paintedPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        auto count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return count;
    }

    /** Pixels inside the area that differ from its centre row's first pixel: text shows up as
        a spread of values over a flat tint. */
    int distinctFromTint (const juce::Image& image, juce::Rectangle<int> area)
    {
        // The reference pixel is the first one scanned, inset by 8 across and 2 down to stay off
        // the edges. For an area of 80 by 40 at (100, 0) it is (108, 2), and 64 by 36 pixels are
        // compared with it.
        const auto tint = image.getPixelAt (area.getX() + 8, area.getY() + 2);
        auto count = 0;
        for (int y = area.getY() + 2; y < area.getBottom() - 2; ++y)
            for (int x = area.getX() + 8; x < area.getRight() - 8; ++x)
                count += image.getPixelAt (x, y) != tint ? 1 : 0;
        return count;
    }
} // namespace

TEST (AssignableHotspots, LabelsAndStatesFollowTheBindingsAndTheLearnTarget)
{
    HotspotsFixture f;
    f.add ("cutoff", { 0, 0, 60, 40 });
    f.add ("missing", { 100, 0, 60, 40 });
    // The reference is kept across the later calls, so the checks below see the same entries being
    // refreshed in place.
    const auto& list = f.hotspots.getHotspots();
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].label, "unbound");
    EXPECT_EQ (list[0].bindingState, 0);
    EXPECT_EQ (list[1].label, "no target yet");
    EXPECT_EQ (list[1].bindingState, 0);

    f.bindCutoff (21);
    f.bindCutoff (22);
    f.assign.setAssignMode (true); // notifies: labels refresh, then the owner hears of it
    // With two bindings the label names the first and counts the rest. The binding state goes from
    // 0 when unbound to 1 when bound, then to 2 while the target is being learned.
    EXPECT_EQ (list[0].label, "CC 21 +1");
    EXPECT_EQ (list[0].bindingState, 1);
    EXPECT_GE (f.changes, 1);

    ASSERT_TRUE (f.hotspots.learnAt ({ 10, 10 }));
    EXPECT_TRUE (f.assign.isLearningTarget (HotspotsFixture::target ("cutoff")));
    EXPECT_EQ (list[0].bindingState, 2);
}

TEST (AssignableHotspots, OutsideAssignModeNothingIsDrawnOrTaken)
{
    HotspotsFixture f;
    f.add ("cutoff", { 0, 0, 60, 40 });
    EXPECT_FALSE (f.hotspots.isAssignModeOn());
    EXPECT_EQ (paintedPixels (f.paintOverlays(), { 0, 0, 200, 100 }), 0);
    EXPECT_FALSE (f.hotspots.learnAt ({ 10, 10 }));
    EXPECT_FALSE (f.hotspots.unbindAt ({ 10, 10 }));
    EXPECT_FALSE (f.assign.isLearningTarget (HotspotsFixture::target ("cutoff")));

    // With no controller set the label stays empty, unlike the "unbound" or "no target yet" that a
    // controller supplies.
    AssignableHotspots detached;
    detached.addHotspot (HotspotsFixture::target ("cutoff"), []
                         { return juce::Rectangle<int> (0, 0, 60, 40); });
    EXPECT_TRUE (detached.getHotspots()[0].label.isEmpty());
    EXPECT_FALSE (detached.learnAt ({ 10, 10 }));
}

TEST (AssignableHotspots, AnUnregisteredTargetShowsNoTextAndLeavesThePressToTheOwner)
{
    HotspotsFixture f;
    f.bindCutoff (21);
    f.add ("cutoff", { 0, 0, 80, 40 });
    f.add ("missing", { 100, 0, 80, 40 });
    f.assign.setAssignMode (true);

    const auto image = f.paintOverlays();
    // The area holds 3200 pixels, so the threshold asks for most of it to be tinted without fixing
    // the exact shape.
    EXPECT_GT (paintedPixels (image, { 100, 0, 80, 40 }), 2000) << "the tint is drawn";
    EXPECT_EQ (distinctFromTint (image, { 100, 0, 80, 40 }), 0) << "\"no target yet\" is not written";
    EXPECT_GT (distinctFromTint (image, { 0, 0, 80, 40 }), 20) << "the binding text is";

    EXPECT_FALSE (f.hotspots.learnAt ({ 120, 10 }));
    EXPECT_FALSE (f.hotspots.unbindAt ({ 120, 10 }));
}

TEST (AssignableHotspots, OnlyTheFirstHotspotUnderThePointIsAsked)
{
    HotspotsFixture f;
    f.add ("missing", { 0, 0, 60, 40 }); // declines: not registered
    f.add ("cutoff", { 0, 0, 60, 40 });
    f.add ("level", { 70, 0, 60, 40 }, []
           { return false; }); // hidden
    f.add ("level", { 70, 0, 60, 40 });
    f.assign.setAssignMode (true);

    // Both hotspots contain the point, but the first one added decides. Its refusal ends the
    // search, so "cutoff" below it must not start learning.
    EXPECT_FALSE (f.hotspots.learnAt ({ 10, 10 }));
    EXPECT_FALSE (f.assign.isLearningTarget (HotspotsFixture::target ("cutoff")));

    EXPECT_TRUE (f.hotspots.learnAt ({ 80, 10 })) << "a hidden hotspot is passed over";
    EXPECT_TRUE (f.assign.isLearningTarget (HotspotsFixture::target ("level")));
}

TEST (AssignableHotspots, OverlayBoundsWidenTheDrawingButNotTheHitArea)
{
    HotspotsFixture f;
    f.add ("cutoff", { 40, 40, 20, 20 }, {}, juce::Rectangle<int> (20, 20, 60, 60));
    f.add ("level", { 120, 10, 0, 40 }); // zero width
    f.assign.setAssignMode (true);

    const auto image = f.paintOverlays();
    // This strip ends at x = 40, where the hit area begins, so only the overlay bounds can have
    // coloured it. It holds 1200 pixels, and half must be painted.
    EXPECT_GT (paintedPixels (image, { 20, 20, 20, 60 }), 600) << "the wider overlay is drawn";
    EXPECT_EQ (paintedPixels (image, { 110, 0, 30, 100 }), 0) << "a zero-width hotspot is not";

    // The point lies inside the overlay, which starts at 20, but outside the hit area, which
    // starts at 40.
    EXPECT_FALSE (f.hotspots.learnAt ({ 25, 25 })) << "the extra area misses";
    EXPECT_FALSE (f.hotspots.learnAt ({ 120, 20 }));
    EXPECT_TRUE (f.hotspots.learnAt ({ 45, 45 }));
}

TEST (AssignableHotspots, UnbindRemovesTheBindingsAndAMacroInProgressRemovesNothing)
{
    HotspotsFixture f;
    f.bindCutoff (21);
    f.add ("cutoff", { 0, 0, 60, 40 });
    f.assign.beginMacroAssign (3); // turns assign mode on for the macro

    // True here means the press was taken, not that a binding went away; the next check shows CC
    // 21 is still there.
    EXPECT_TRUE (f.hotspots.unbindAt ({ 10, 10 })) << "consumed";
    EXPECT_EQ (f.assign.describeBindings (HotspotsFixture::target ("cutoff")), "CC 21");

    f.assign.flushPending();
    f.assign.setAssignMode (true);
    EXPECT_TRUE (f.hotspots.unbindAt ({ 10, 10 }));
    EXPECT_EQ (f.assign.describeBindings (HotspotsFixture::target ("cutoff")), "unbound");
    EXPECT_EQ (f.hotspots.getHotspots()[0].label, "unbound");
    // Once the target is unbound the same press returns false, so the owner can tell it apart from
    // one that was consumed.
    EXPECT_FALSE (f.hotspots.unbindAt ({ 10, 10 })) << "nothing left to remove";
}

TEST (AssignableHotspots, ASecondControllerKeepsTheHotspotsAndRefreshesWithoutNotifying)
{
    HotspotsFixture f;
    f.bindCutoff (21);
    f.add ("cutoff", { 0, 0, 60, 40 });
    ASSERT_EQ (f.hotspots.getHotspots()[0].label, "CC 21");

    MapsFolder otherMaps;
    EditorSession other { otherMaps.folder };
    // The same key is registered in the second session but left without a binding, so the label
    // after the swap is "unbound" rather than "no target yet".
    other.addControl ("cutoff", "Cutoff");
    MidiAssignController second { other.learn, other.editor, other.registry };
    // The fixture was declared earlier and outlives the second controller. Locals are destroyed in
    // reverse order, so this guard detaches the hotspots while that controller still exists;
    // declaring it before the controller would defeat it.
    struct Detach
    {
        AssignableHotspots& hotspots;
        ~Detach() { hotspots.setController (nullptr, {}); }
    } detach { f.hotspots }; // the second controller goes first

    auto secondChanges = 0;
    // Compared against a baseline because the setup may already have raised the count.
    const auto before = f.changes;
    f.hotspots.setController (&second, [&secondChanges]
                              { ++secondChanges; });
    EXPECT_EQ (f.changes, before);
    EXPECT_EQ (secondChanges, 0);
    ASSERT_EQ (f.hotspots.getHotspots().size(), 1u);
    EXPECT_EQ (f.hotspots.getHotspots()[0].assign.target, HotspotsFixture::target ("cutoff"));
    EXPECT_EQ (f.hotspots.getHotspots()[0].assign.controller, &second);
    EXPECT_EQ (f.hotspots.getHotspots()[0].label, "unbound");

    f.assign.setAssignMode (true);
    EXPECT_EQ (f.changes, before) << "the first controller no longer reaches the owner";
    second.setAssignMode (true);
    EXPECT_EQ (secondChanges, 1);
}

TEST (AssignableHotspots, DestructionLeavesTheControllersListeners)
{
    HotspotsFixture f;
    // A separate count from f.changes, since the fixture's own hotspots stay attached to the same
    // controller throughout.
    auto changes = 0;
    {
        AssignableHotspots shortLived;
        shortLived.setController (&f.assign, [&changes]
                                  { ++changes; });
        f.assign.notifyListeners();
        EXPECT_EQ (changes, 1);
    }
    f.assign.notifyListeners(); // would call into the destroyed object otherwise
    EXPECT_EQ (changes, 1);
}
} // namespace tulo::test
