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
    model.setUpdateInfo ({ true, "2.4.0", "https://maker.example/offer" });
    model.refresh();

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
    model.setUpdateInfo ({ true, "2.4.0", {} });
    model.refresh();
    model.dismiss();

    EXPECT_EQ (dismissed, "2.4.0");
    EXPECT_FALSE (model.isVisible());

    model.setUpdateInfo ({ true, "2.10.0", {} });
    model.refresh();
    EXPECT_TRUE (model.isVisible());
}

TEST_F (ViewModelFixture, OneOffMessageShowsInsteadAndDismissClearsOnlyIt)
{
    UpdateNoticeViewModel model (options());
    model.setUpdateInfo ({ true, "2.4.0", {} });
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
    quiet.setUpdateInfo ({ true, "2.4.0", {} });
    quiet.refresh();
    EXPECT_FALSE (quiet.isVisible());

    dismissed = "2.4.0";
    UpdateNoticeViewModel same (options());
    same.setUpdateInfo ({ true, "2.4.0", {} });
    same.refresh();
    EXPECT_FALSE (same.isVisible());

    dismissed.clear();
    auto offerPage = options();
    offerPage.linkToOfferPage = true;
    UpdateNoticeViewModel store (offerPage);
    store.setUpdateInfo ({ true, "2.4.0", "https://maker.example/offer" });
    store.refresh();
    EXPECT_EQ (store.getActionLabel(), "Open store page");
    EXPECT_EQ (store.getActionAddress(), "https://maker.example/offer");
}

TEST (UpdateNoticeViewModelVersions, DottedPartsCompareAsNumbers)
{
    EXPECT_TRUE (UpdateNoticeViewModel::isNewerVersion ("2.10", "2.9"));
    EXPECT_TRUE (UpdateNoticeViewModel::isNewerVersion ("2.4.1", "2.4"));
    EXPECT_FALSE (UpdateNoticeViewModel::isNewerVersion ("2.4.0", "2.4"));
    EXPECT_FALSE (UpdateNoticeViewModel::isNewerVersion ("1.9", "2.0"));
    EXPECT_TRUE (UpdateNoticeViewModel::isNewerVersion ("1.0", ""));
}
