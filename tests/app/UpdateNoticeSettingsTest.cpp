/*
 * Checks how stored settings shape the update notice: which download address it offers, and
 * whether a dismissed version stays hidden. Each test builds a view model over a settings store
 * and then feeds it an update result, which is what makes the notice visible or not.
 */
#include "app/UpdateNoticeSettings.h"

#include "processor/TemporaryHome.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

namespace
{
// The home is declared first so that it is in place before the store is built and goes away after
// it.
struct UpdateNoticeSettings : ::testing::Test
{
    tulo::test::TemporaryHome home;
    tulo::SettingsStore settings { tulo::SettingsStore::makeOptions() };
};
} // namespace

TEST_F (UpdateNoticeSettings, WithoutAServiceAddressTheNoticeOffersNoDownloadAddress)
{
    auto model = tulo::update::makeUpdateNoticeViewModel (settings, false);
    model->setUpdateResult (true, "2.4.0", "https://maker.example/offer");

    EXPECT_TRUE (model->isVisible());
    EXPECT_EQ (model->getActionLabel(), "Download");
    EXPECT_TRUE (model->getActionAddress().isEmpty());
}

TEST_F (UpdateNoticeSettings, DownloadGoesBelowTheServiceAddressAndDismissalIsKept)
{
    settings.set (tulo::ids::serviceBaseAddress, "https://maker.example/");
    auto model = tulo::update::makeUpdateNoticeViewModel (settings, false);
    model->setUpdateResult (true, "2.4.0");
    EXPECT_EQ (model->getActionAddress(), "https://maker.example/en/downloads");

    model->dismiss();
    EXPECT_FALSE (model->isVisible());
    EXPECT_EQ (settings.get (tulo::ids::updateDismissedVersion).toString(), "2.4.0");

    // A second store with the same options stands for the next start: the dismissal must reach it
    // through storage, not through the first model's memory.
    tulo::SettingsStore reread (tulo::SettingsStore::makeOptions());
    auto again = tulo::update::makeUpdateNoticeViewModel (reread, false);
    again->setUpdateResult (true, "2.4.0");
    EXPECT_FALSE (again->isVisible());
}

TEST_F (UpdateNoticeSettings, SuppressedShowsNothing)
{
    auto model = tulo::update::makeUpdateNoticeViewModel (settings, true);
    model->setUpdateResult (true, "2.4.0");
    EXPECT_FALSE (model->isVisible());
}
