/*
 * Checks when the key badge of a control shows, how large and where it is painted, and that a
 * one-shot timer stops after one call. The hover tests set the class-wide hint switch through
 * HintsShown and hand pointer events straight to the badge. The paint test draws into a
 * transparent image and measures the outcome with badgeBounds. Tests that paint or compare
 * typefaces hold the machine assets throughout.
 */
#include "ui/face/ShortcutHintBadge.h"

#include "ui/face/FaceTestSupport.h"
#include "ui/face/OneShotTimer.h"
#include "ui/face/PhysicalKeys.h"
#include "ui/face/TouchInput.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    // The switch is static and outlives each badge. The destructor turns it off even when an
    // ASSERT leaves the test early, so hints do not stay on for a later test.
    struct HintsShown
    {
        explicit HintsShown (bool shown) { ShortcutHintBadge::setHintsShown (shown); }
        ~HintsShown() { ShortcutHintBadge::setHintsShown (false); }
    };

    /** The bounds of the badge's dark pixels. */
    juce::Rectangle<int> badgeBounds (const juce::Image& image)
    {
        juce::Rectangle<int> bounds;
        // Only pixels more than half opaque count, which leaves out faint antialiased edges. An
        // image without any gives an empty rectangle.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0x80)
                    bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
        return bounds;
    }
} // namespace

TEST (ShortcutHintBadge, ShowsTheKeyLabelOnHoverOnlyWhenHintsAreOnAndNotForATouch)
{
    juce::Component control;
    control.setSize (40, 40);
    ShortcutHintBadge badge;
    badge.keyCode = keyNumber (PhysicalKey::q);
    badge.enabled = true;

    {
        HintsShown off (false);
        EXPECT_FALSE (badge.onMouseEnter (pointerEvent (control)));
        EXPECT_FALSE (badge.visible);
    }
    HintsShown on (true);
    // The copy keeps the key code, so only its enabled flag can hold it back here.
    ShortcutHintBadge disabled = badge;
    disabled.enabled = false;
    EXPECT_FALSE (disabled.onMouseEnter (pointerEvent (control)));
    {
        ui::TouchInput::ScopedSimulation touch;
        EXPECT_FALSE (badge.onMouseEnter (pointerEvent (control)));
    }

    ASSERT_TRUE (badge.onMouseEnter (pointerEvent (control)));
    EXPECT_TRUE (badge.visible);
    EXPECT_EQ (badge.text, physicalKeyCaption (keyNumber (PhysicalKey::q)));
    EXPECT_FALSE (badge.text.isEmpty());

    // The badge is still visible from the hover above, so this refused hover must also hide it.
    badge.keyCode = keyNumber (PhysicalKey::none);
    EXPECT_FALSE (badge.onMouseEnter (pointerEvent (control))) << "a key without a label shows nothing";
    EXPECT_FALSE (badge.visible);
}

TEST (ShortcutHintBadge, FontHeightFollowsTheControlWithinSevenToThirteen)
{
    ShortcutHintBadge centred, corner;
    corner.style = 1;
    // The expected heights are 0.3 of the area's height when centred and 0.17 in the corner, then
    // limited: 30 gives 9 and 60 gives 10.2, while a centred 20 would give 6 and is raised to 7,
    // and 100 would give 30 or 17 and is cut to 13.
    const std::vector<std::tuple<const ShortcutHintBadge*, float, float>> cases {
        { &centred, 20.0f, 7.0f },
        { &centred, 30.0f, 9.0f },
        { &centred, 100.0f, 13.0f },
        { &corner, 100.0f, 13.0f },
        { &corner, 60.0f, 10.2f },
        { &corner, 30.0f, 7.0f },
    };
    for (const auto& [badge, size, expected] : cases)
        EXPECT_NEAR (badge->fontHeightFor ({ 0.0f, 0.0f, 200.0f, size }), expected, 1.0e-4f) << size;
}

TEST (ShortcutHintBadge, PaintsADarkBadgeCentredOrInTheCorner)
{
    ScopedMachineAssets assets;
    const auto paint = [] (int style, bool visible)
    {
        ShortcutHintBadge badge;
        badge.style = style;
        badge.text = "Q";
        badge.visible = visible;
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        badge.paint (g, { 0.0f, 0.0f, 100.0f, 100.0f });
        return image;
    };

    EXPECT_TRUE (badgeBounds (paint (0, false)).isEmpty());

    const auto centred = badgeBounds (paint (0, true));
    ASSERT_FALSE (centred.isEmpty());
    EXPECT_NEAR (centred.getCentreX(), 50, 1);
    EXPECT_NEAR (centred.getCentreY(), 50, 1);
    // One pixel in from the left edge is clear of the letter, so this reads the badge's own
    // background.
    EXPECT_NEAR (paint (0, true).getPixelAt (centred.getX() + 1, centred.getCentreY()).getRed(), 0x10, 2);

    const auto corner = badgeBounds (paint (1, true));
    ASSERT_FALSE (corner.isEmpty());
    EXPECT_NEAR (corner.getRight(), 94, 1); // margin 0.06 of 100
    EXPECT_NEAR (corner.getBottom(), 94, 1);
    // Both are at the largest font at this size: 13 pixels plus a quarter of it above and below.
    EXPECT_NEAR (corner.getHeight(), 19.5, 1.0);
    EXPECT_NEAR (corner.getHeight(), centred.getHeight(), 1);
}

TEST (ShortcutHintBadge, ALabelBeyondAsciiIsDrawnInTheDefaultTypeface)
{
    ScopedMachineAssets assets;
    const auto machine = MachineAssets::europaFont (9.0f).getTypefaceName();
    const auto fallback = juce::Font (9.0f).getTypefaceName();
    // If both names were equal, the comparisons below would pass whichever font was chosen.
    ASSERT_NE (machine, fallback);
    EXPECT_EQ (ShortcutHintBadge::fontFor ("Q", 9.0f).getTypefaceName(), machine);
    EXPECT_EQ (ShortcutHintBadge::fontFor ("Space", 9.0f).getTypefaceName(), machine);
    EXPECT_EQ (ShortcutHintBadge::fontFor (juce::String::charToString (0x2190), 9.0f).getTypefaceName(), fallback);
    // 0x7f lies just past the last printable ASCII character, ~ (0x7e), so it marks the upper end
    // of the range.
    EXPECT_EQ (ShortcutHintBadge::fontFor (juce::String::charToString (0x7f), 9.0f).getTypefaceName(), fallback);
    EXPECT_FLOAT_EQ (ShortcutHintBadge::fontFor ("~", 9.0f).getHeight(), 9.0f);
}

TEST (OneShotTimer, StopsItselfBeforeCallingBack)
{
    int calls = 0;
    // Starts true, so the check below also fails if the callback never runs.
    bool runningInCallback = true;
    ui::OneShotTimer timer ([&]
                            {
        ++calls;
        runningInCallback = timer.isTimerRunning(); });
    timer.startTimer (500);
    // Called by hand, so the test does not wait for the 500 ms.
    timer.timerCallback();
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (runningInCallback);
    EXPECT_FALSE (timer.isTimerRunning());

    ui::OneShotTimer empty;
    empty.startTimer (500);
    empty.timerCallback();
    EXPECT_FALSE (empty.isTimerRunning());
}
} // namespace tulo::test
