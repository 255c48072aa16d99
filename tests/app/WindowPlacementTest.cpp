/*
 * Checks where a window lands when its saved bounds meet the displays now connected. A table pairs
 * saved bounds and displays with the expected place, covering windows off each edge, too large, on
 * a lost display or never saved. Besides the exact rectangle, the test asks that the result can be
 * grabbed on at least one display.
 */
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    using R = juce::Rectangle<int>;
    // Room kept above the window's top for its title. The expected places use this constant, not a
    // number, so they follow it if it changes.
    constexpr int title = WindowPlacement::titleAllowance;
    juce::Array<WindowPlacement::Display> screens (std::initializer_list<WindowPlacement::Display> list)
    {
        juce::Array<WindowPlacement::Display> displays;
        for (const auto& display : list)
            displays.add (display);
        return displays;
    }
    const auto oneScreen = screens ({ { R (0, 0, 1280, 800), true } });
    // A main screen and a second one to its right, with a panel along the main one's top.
    const auto twoScreens = screens ({ { R (0, 30, 1280, 770), true }, { R (1280, 0, 1024, 768), false } });
} // namespace

TEST (WindowPlacement, ASavedPlaceIsKeptOnlyWithItsTitleAndMenuBarOnADisplay)
{
    struct Case
    {
        const char* what;
        R saved;
        juce::Array<WindowPlacement::Display> displays;
        R expected;
    };
    // Size is kept where it fits and the position is moved: at 900 a width of 894 would end at
    // 1794, so x becomes 1280 - 894 = 386. Saved bounds at (-1, -1) mean that no place was saved,
    // and the window is centred below the title allowance: x is (1280 - 894) / 2 = 193. On the 600
    // high screen the height shrinks to what the title leaves.
    const Case cases[] = {
        { "on the screen", R (100, 80, 894, 671), oneScreen, R (100, 80, 894, 671) },
        { "above the top", R (100, -300, 894, 671), oneScreen, R (100, title, 894, 671) },
        { "title just above the top", R (100, 10, 894, 671), oneScreen, R (100, title, 894, 671) },
        { "past the right edge", R (5000, 80, 894, 671), oneScreen, R (1280 - 894, 80, 894, 671) },
        { "half past the right edge", R (900, 80, 894, 671), oneScreen, R (1280 - 894, 80, 894, 671) },
        { "larger than the screen", R (0, 0, 2234, 1678), oneScreen, R (0, title, 1280, 800 - title) },
        { "under a panel", R (100, 20, 894, 671), twoScreens, R (100, 30 + title, 894, 671) },
        { "on the second screen", R (1400, 50, 894, 671), twoScreens, R (1400, 50, 894, 671) },
        { "the second screen gone", R (1400, 50, 894, 671), oneScreen, R (1280 - 894, 50, 894, 671) },
        { "below every screen", R (1500, 3000, 894, 671), twoScreens, R (1280 + 1024 - 894, 768 - 671, 894, 671) },
        { "no place saved: the main screen's centre", R (-1, -1, 894, 671), oneScreen, R (193, 64 + title / 2, 894, 671) },
        { "no place saved on a small screen: shrunk, its title on it", R (-1, -1, 894, 671), screens ({ { R (0, 0, 1024, 600), true } }), R (65, title, 894, 600 - title) },
        { "no display: as saved", R (-100, -100, 894, 671), screens ({}), R (-100, -100, 894, 671) },
    };
    for (const auto& c : cases)
    {
        const auto placed = WindowPlacement::place (c.saved, c.displays);
        EXPECT_EQ (placed, c.expected) << c.what << ": " << placed.toString();
        // Without displays the bounds come back unchanged, so there is nothing to be reachable on.
        if (! c.displays.isEmpty())
        {
            auto reachable = false;
            for (const auto& display : c.displays)
                reachable = reachable || WindowPlacement::grabbableOn (placed, display.usableArea);
            EXPECT_TRUE (reachable) << c.what;
        }
    }
}
} // namespace tulo::test
