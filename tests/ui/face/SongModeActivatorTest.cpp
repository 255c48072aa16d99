/*
 * Checks that the activator turns mode changes into true for song mode and false otherwise, from
 * construction until it is destroyed. The manager and the report list are declared first, so they
 * outlive it.
 */
#include "ui/face/SongModeActivator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST (SongModeActivator, ReportsSongModeAtEachChangeOnlyWhileItListens)
{
    ScreenModeManager manager;
    std::vector<bool> reports;
    auto activator = std::make_unique<tulo::SongModeActivator> (manager, [&reports] (bool song)
                                                                { reports.push_back (song); });
    EXPECT_TRUE (reports.empty()) << "nothing at construction";

    manager.toggleMode();
    manager.toggleMode();
    EXPECT_EQ (reports, (std::vector<bool> { true, false }));

    // Only mode 1 is song mode; 2 and -1 report false like 0. Repeated values are passed on too,
    // which makes six reports in all.
    for (const auto mode : { 0, 1, 2, -1 })
        activator->modeChanged (mode);
    EXPECT_EQ (reports, (std::vector<bool> { true, false, false, true, false, false }));

    activator.reset();
    manager.toggleMode();
    EXPECT_EQ (reports.size(), 6u);
}
