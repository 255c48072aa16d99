#include "services/store/ProductListService.h"
#include "services/store/StoreIconCache.h"
#include "services/store/StoreLinks.h"
#include "services/store/StorePanelComponent.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using vyr::store_list::ProductRecord;

ProductRecord record (const juce::String& id, const juce::String& name, const juce::String& description, const juce::String& link)
{
    ProductRecord r;
    r.productId = id;
    r.name = name;
    r.description = description;
    r.desktopStoreUrl = link;
    return r;
}

struct PanelFixture : ::testing::Test
{
    tulo::StoreIconCache icons { {}, {} };
    tulo::StorePanelComponent panel { icons };
    juce::StringArray links;
    int closes = 0;

    PanelFixture()
    {
        panel.onLink = [this] (const juce::String& link)
        { links.add (link); };
        panel.onClose = [this]
        { ++closes; };
        panel.setBounds (0, 0, 894, 671);
        panel.layout (894, 671);
    }
};
} // namespace

TEST (StoreLinks, OnlyPlainHttpsAddressesWithAHostPass)
{
    const std::pair<const char*, bool> cases[] = {
        { "https://maker.example/store/kit", true },
        { "https://a", true },
        { "https://", false }, // eight characters: no host
        { "http://maker.example/store", false }, // not https
        { "HTTPS://maker.example/store", false }, // the scheme is case-sensitive
        { "https:///maker.example", false }, // "/" as ninth character
        { "https://?q=1", false }, // "?" as ninth character
        { "https://#top", false }, // "#" as ninth character
        { "https:// maker.example", false }, // a space as ninth character
        { "https://maker.example/a b", false }, // a space anywhere
        { "https://maker.example/\tb", false }, // a control character
        { "https://maker.example/caf\xc3\xa9", false }, // beyond ASCII
        { "", false },
    };
    for (const auto& [link, safe] : cases)
        EXPECT_EQ (tulo::isSafeStoreLink (juce::String::fromUTF8 (link)), safe) << link;
}

TEST (StoreIconCache, WithoutARoutineNothingIsFetchedAndARoutineFillsTheCacheLater)
{
    tulo::StoreIconCache none ({}, "https://maker.example");
    EXPECT_FALSE (none.getIcon ("/icons/kit.png").isValid());

    juce::StringArray asked;
    tulo::StoreIconCache cache ([&asked] (const juce::String& address)
                                {
                                    asked.add (address);
                                    return juce::Image (juce::Image::ARGB, 4, 4, true); },
                                "https://maker.example/");
    int loaded = 0;
    cache.onIconLoaded = [&loaded]
    { ++loaded; };

    EXPECT_FALSE (cache.getIcon ("/icons/kit.png").isValid());
    EXPECT_FALSE (cache.getIcon ("/icons/kit.png").isValid());
    ASSERT_TRUE (tulo::test::pumpUntil ([&loaded]
                                        { return loaded == 1; }));
    EXPECT_TRUE (cache.getIcon ("/icons/kit.png").isValid());
    EXPECT_EQ (asked, juce::StringArray ("https://maker.example/icons/kit.png"));
}

TEST_F (PanelFixture, EscapeClosesAndOtherKeysPassOn)
{
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('s')));
    EXPECT_EQ (closes, 1);

    panel.getCloseButton().triggerClick();
    ASSERT_TRUE (tulo::test::pumpUntil ([this]
                                        { return closes == 2; }));
}

TEST_F (PanelFixture, FirstFocusTargetIsTheFirstProductElseClose)
{
    EXPECT_EQ (panel.defaultFocusTarget(), &panel.getCloseButton());

    panel.setProducts ({ record ("a", "Kit A", "Drums", "https://maker.example/a"),
                         record ("b", "Kit B", "More drums", "https://maker.example/b") });
    ASSERT_EQ (panel.getProductCount(), 2);
    EXPECT_EQ (panel.defaultFocusTarget(), &panel.getProductButton (0));
    EXPECT_EQ (panel.getProductButton (1).getTitle(), "Kit B");
    EXPECT_EQ (panel.getProductButton (1).getDescription(), "More drums");
    EXPECT_TRUE (panel.getCardBounds().contains (panel.getProductButton (1).getBounds()));
    EXPECT_EQ (panel.getTitle(), "Store");
}

TEST_F (PanelFixture, ProductButtonsHandTheirLinkToTheOwner)
{
    panel.setProducts ({ record ("a", "Kit A", {}, "https:///not-checked-here") });
    panel.getProductButton (0).triggerClick();
    ASSERT_TRUE (tulo::test::pumpUntil ([this]
                                        { return ! links.isEmpty(); }));
    EXPECT_EQ (links, juce::StringArray ("https:///not-checked-here"));
}

TEST_F (PanelFixture, PaintDimsTheFaceAndDrawsTheCard)
{
    panel.setVisible (true);
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), false);
    const auto card = panel.getCardBounds();
    EXPECT_EQ (image.getPixelAt (card.getX() + 4, card.getBottom() - 4), juce::Colour (0xff1e1e1e));
    EXPECT_EQ (image.getPixelAt (4, 4).getAlpha(), 0xcc);
}
