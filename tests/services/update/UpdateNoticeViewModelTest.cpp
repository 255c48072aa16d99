#include "services/update/UpdateNoticeViewModel.h"
#include "processor/SettingsKeyTable.h"
#include "services/update/JoinUrl.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

namespace
{
using tulo::update::UpdateNoticeViewModel;

struct CountingListener : UpdateNoticeViewModel::Listener
{
    int changes = 0;
    void updateNoticeChanged() override { ++changes; }
};

struct ViewModelFixture : ::testing::Test
{
    juce::String dismissed;
    UpdateNoticeViewModel::Options options()
    {
        UpdateNoticeViewModel::Options o;
        o.readDismissedVersion = [this]
        { return dismissed; };
        o.writeDismissedVersion = [this] (const juce::String& v)
        { dismissed = v; };
        o.downloadPageAddress = tulo::update::joinUrl ("https://maker.example/", "/en/downloads");
        return o;
    }
};
} // namespace

TEST (JoinUrl, OneSlashBeforeThePathAndNothingWithoutABase)
{
    const std::pair<const char*, const char*> cases[] = {
        { "https://maker.example", "https://maker.example/en/downloads" },
        { "https://maker.example/", "https://maker.example/en/downloads" },
        { "https://maker.example///", "https://maker.example/en/downloads" },
        { "", "" },
    };
    for (const auto& [base, expected] : cases)
        EXPECT_EQ (tulo::update::joinUrl (base, "/en/downloads"), juce::String (expected)) << base;
}

TEST (JoinUrl, NoManualOrDownloadAddressUntilTheServiceAddressIsSet)
{
    const auto* spec = tulo::findSettingsKeySpec (tulo::ids::serviceBaseAddress);
    ASSERT_NE (spec, nullptr);
    const auto base = spec->defaultValue.toString();
    EXPECT_TRUE (tulo::update::joinUrl (base, tulo::update::downloadPagePath).isEmpty());
    EXPECT_TRUE (tulo::update::joinUrl (base, tulo::update::userManualPath).isEmpty());
    EXPECT_EQ (tulo::update::joinUrl ("https://maker.example/", tulo::update::userManualPath), "https://maker.example/en/manuals/tulo/");
}

TEST_F (ViewModelFixture, ANewerOfferShowsDownloadToTheDownloadPage)
{
    UpdateNoticeViewModel model (options());
    EXPECT_FALSE (model.isVisible());

    CountingListener listener;
    model.addListener (&listener);
    model.setUpdateResult (true, "2.4.0", "https://maker.example/offer");

    EXPECT_TRUE (model.isVisible());
    EXPECT_EQ (model.getHeadline(), "Tulo 2.4.0 is available.");
    EXPECT_EQ (model.getActionLabel(), "Download");
    EXPECT_EQ (model.getActionAddress(), "https://maker.example/en/downloads");
    EXPECT_EQ (listener.changes, 1);

    model.refresh();
    EXPECT_EQ (listener.changes, 1);
    model.removeListener (&listener);
}

TEST_F (ViewModelFixture, DismissRemembersTheVersionUntilANewerOneComes)
{
    UpdateNoticeViewModel model (options());
    model.setUpdateResult (true, "2.4.0");
    model.dismiss();

    EXPECT_EQ (dismissed, "2.4.0");
    EXPECT_FALSE (model.isVisible());

    model.setUpdateResult (true, "2.10.0");
    EXPECT_TRUE (model.isVisible());
}

TEST_F (ViewModelFixture, OneOffMessageShowsInsteadAndDismissClearsOnlyIt)
{
    UpdateNoticeViewModel model (options());
    model.setUpdateResult (true, "2.4.0");
    model.setOneOffMessage ("Your trial ends soon.");
    model.refresh();
    EXPECT_EQ (model.getHeadline(), "Your trial ends soon.");
    EXPECT_TRUE (model.getActionLabel().isEmpty());

    model.dismiss();
    EXPECT_TRUE (dismissed.isEmpty());
    EXPECT_EQ (model.getHeadline(), "Tulo 2.4.0 is available.");
}

TEST_F (ViewModelFixture, SuppressedOrNotNewerShowsNothingAndOfferPageLinksToTheOffer)
{
    auto suppressed = options();
    suppressed.suppress = true;
    UpdateNoticeViewModel quiet (suppressed);
    quiet.setUpdateResult (true, "2.4.0");
    EXPECT_FALSE (quiet.isVisible());

    dismissed = "2.4.0";
    UpdateNoticeViewModel same (options());
    same.setUpdateResult (true, "2.4.0");
    EXPECT_FALSE (same.isVisible());

    dismissed.clear();
    auto offerPage = options();
    offerPage.linkToOfferPage = true;
    UpdateNoticeViewModel store (offerPage);
    store.setUpdateResult (true, "2.4.0", "https://maker.example/offer");
    EXPECT_EQ (store.getActionLabel(), "Open store page");
    EXPECT_EQ (store.getActionAddress(), "https://maker.example/offer");
}

TEST (UpdateNoticeViewModelVersions, AnOfferIsNewerByVersionPrecedence)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        { "3.1.0", "", true },
        { "3.1.0", "3.1.0", false },
        { "3.1.1", "3.1.0", true },
        { "3.10.0", "3.9.0", true },
        { "3.0.9", "3.1.0", false },
        { "3.1.0", "3.1.0-beta.1", true }, // a final release outranks its pre-release
        { "3.1.0", "later", true }, // a stored word hides nothing
        { "3.1", "", false }, // not a version: never offered
        { "soon", "3.0.0", false },
    };
    for (const auto& [offered, dismissed, newer] : cases)
        EXPECT_EQ (UpdateNoticeViewModel::isNewerThanDismissed (offered, dismissed), newer) << offered << " over " << dismissed;
}

TEST_F (ViewModelFixture, OfferedThenDismissedThenANewerOneShowsAgain)
{
    UpdateNoticeViewModel model (options());
    CountingListener listener;
    model.addListener (&listener);
    model.setUpdateResult (true, "3.1.0");
    EXPECT_TRUE (model.isVisible());
    EXPECT_EQ (model.getHeadline(), "Tulo 3.1.0 is available.");
    EXPECT_EQ (model.getActionLabel(), "Download");
    EXPECT_EQ (model.getActionAddress(), "https://maker.example/en/downloads");

    model.dismiss();
    EXPECT_EQ (dismissed, "3.1.0");
    EXPECT_FALSE (model.isVisible());
    model.setUpdateResult (true, "3.1.0");
    EXPECT_FALSE (model.isVisible());
    model.setUpdateResult (true, "3.1.1");
    EXPECT_TRUE (model.isVisible());
    EXPECT_EQ (listener.changes, 3);

    dismissed = "someday";
    model.setUpdateResult (true, "3.1.1");
    EXPECT_TRUE (model.isVisible());
    model.setUpdateResult (false, "3.1.1");
    EXPECT_FALSE (model.isVisible());
    model.removeListener (&listener);
}

TEST_F (ViewModelFixture, EachVersionIsAnnouncedOncePerProcessAcrossModels)
{
    UpdateNoticeViewModel::lastAnnouncedVersion() = {};
    UpdateNoticeViewModel first (options());
    EXPECT_FALSE (first.needsAnnouncement()); // nothing shown
    first.markAnnounced();
    EXPECT_TRUE (UpdateNoticeViewModel::lastAnnouncedVersion().isEmpty());

    first.setUpdateResult (true, "4.2.0");
    EXPECT_TRUE (first.needsAnnouncement());
    first.markAnnounced();
    EXPECT_FALSE (first.needsAnnouncement());

    UpdateNoticeViewModel second (options());
    second.setUpdateResult (true, "4.2.0");
    EXPECT_FALSE (second.needsAnnouncement());
    second.setUpdateResult (true, "4.2.1");
    EXPECT_TRUE (second.needsAnnouncement());
    UpdateNoticeViewModel::lastAnnouncedVersion() = {};
}
