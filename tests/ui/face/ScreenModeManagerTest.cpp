/*
 * Sets tempo, segment, song and mode on a ScreenModeManager and checks both the stored value and
 * the events sent. The fixture registers a listener that turns each callback into a line of text,
 * so a single list shows what was sent, in which order and how often. The last test uses a
 * ControlSurfaceBinder as the listener and follows it through attaching, detaching and
 * destruction.
 */
#include "ui/face/ScreenModeManager.h"

#include "midi/ControlRegistry.h"
#include "midi/ControlSurfaceBinder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct RecordingListener final : ScreenModeManager::Listener
{
    void modeChanged (int mode) override { events.push_back ("mode " + std::to_string (mode)); }
    void segmentChanged (int segment) override { events.push_back ("segment " + std::to_string (segment)); }
    void songChanged (int song) override { events.push_back ("song " + std::to_string (song)); }
    // Four decimals make a tiny change visible: a tempo of 30.0005 let through by mistake would
    // not read as 30.0000.
    void tempoChanged (double bpm) override { events.push_back ("tempo " + juce::String (bpm, 4).toStdString()); }

    std::vector<std::string> events;
};

struct ScreenModeManagerTest : ::testing::Test
{
    void SetUp() override { manager.addListener (&listener); }

    ScreenModeManager manager;
    RecordingListener listener;
};
} // namespace

TEST_F (ScreenModeManagerTest, TempoClampsAndIgnoresChangesWithinATolerance)
{
    manager.setTempo (20.0);
    // 20 was raised to the lower limit of 30. This value is only 0.0005 away, so it is neither
    // stored nor reported.
    manager.setTempo (30.0005);
    EXPECT_DOUBLE_EQ (manager.getTempo(), 30.0);
    manager.setTempo (500.0);
    EXPECT_DOUBLE_EQ (manager.getTempo(), 400.0);
    EXPECT_EQ (listener.events, (std::vector<std::string> { "tempo 30.0000", "tempo 400.0000" }));
}

TEST_F (ScreenModeManagerTest, SegmentAndSongClampAndNotifyOnlyOnChange)
{
    // -4 becomes 0 and is reported, so the manager did not start at segment 0. Setting 0 again is
    // silent, and for the song 150 becomes 99 in the same way.
    manager.setSegment (-4);
    manager.setSegment (0);
    manager.setSong (150);
    manager.setSong (99);
    // The quiet setters store and clamp like the others, -1 becoming 0, but add nothing to the
    // event list.
    manager.setSegmentQuietly (7);
    manager.setSongQuietly (-1);
    EXPECT_EQ (manager.getSegment(), 7);
    EXPECT_EQ (manager.getSong(), 0);
    EXPECT_EQ (listener.events, (std::vector<std::string> { "segment 0", "song 99" }));
}

TEST_F (ScreenModeManagerTest, ToggleModeTwiceReturnsToSegmentMode)
{
    manager.toggleMode();
    EXPECT_EQ (manager.getMode(), ScreenModeManager::songMode);
    manager.toggleMode();
    EXPECT_EQ (manager.getMode(), ScreenModeManager::segmentMode);
    EXPECT_EQ (listener.events, (std::vector<std::string> { "mode 1", "mode 0" }));
}

TEST_F (ScreenModeManagerTest, FormatsTempoToSixCharacters)
{
    // Padding has to follow rounding: 99.996 rounds to 100.00 and fills six characters, while
    // 90.00 needs a leading space.
    const std::vector<std::pair<double, std::string>> cases {
        { 90.0, " 90.00" },
        { 120.5, "120.50" },
        { 119.999, "120.00" },
        { 30.0, " 30.00" },
        { 99.996, "100.00" },
        { 141.07, "141.07" },
    };
    for (const auto& [bpm, text] : cases)
    {
        manager.setTempo (bpm);
        EXPECT_EQ (manager.formatTempo().toStdString(), text) << bpm;
    }
}

TEST_F (ScreenModeManagerTest, ListenerAddedTwiceHearsTwiceAndOneRemoveDropsBoth)
{
    // SetUp has already added this listener once, so one change now gives two events. The null
    // added next must be ignored.
    manager.addListener (&listener);
    manager.addListener (static_cast<ScreenModeManager::Listener*> (nullptr));
    manager.setSegment (5);
    EXPECT_EQ (listener.events.size(), 2u);

    manager.removeListener (&listener);
    manager.setSegment (6);
    EXPECT_EQ (listener.events.size(), 2u);
}

TEST (ScreenModeManagerBinding, ControlSurfaceBinderFollowsTheSongSegmentMode)
{
    tulo::ControlRegistry registry;
    ScreenModeManager manager;
    {
        tulo::ControlSurfaceBinder binder (registry);
        binder.attach (nullptr, nullptr, &manager);
        EXPECT_EQ (binder.getScreenMode(), 0);

        manager.toggleMode();
        EXPECT_EQ (binder.getScreenMode(), 1);
        manager.toggleMode();
        EXPECT_EQ (binder.getScreenMode(), 0);

        binder.detach();
        // The manager is now in song mode while the binder still says 0, which shows that
        // detaching cut the link.
        manager.toggleMode();
        EXPECT_EQ (binder.getScreenMode(), 0);
    }
    // The binder is gone and removed itself: toggling must not reach it.
    manager.toggleMode();
    // The fourth toggle in all, so the manager is back in segment mode.
    EXPECT_EQ (manager.getMode(), ScreenModeManager::segmentMode);
}
