/*
 * Checks how catalogue records become the Store's texts, entries, cards and sections. Records
 * built by small helpers go through the free text functions and makeStoreEntries, then through
 * StoreViewModel, whose state the tests read back as section titles, card texts and the notice for
 * an empty list. A listener that counts its calls shows when a changed state is announced and when
 * an equal one is not. How the catalogue fetch ended is handed in as a plain value, so no server
 * is needed.
 */
#include "services/store/StoreViewModel.h"

#include <gtest/gtest.h>

namespace
{
using vyr::store_list::ProductKind;
using vyr::store_list::ProductRecord;

// Fills the fields that let a product pass makeStoreEntries, so a test changes just the one it is
// about. Price and currency stay at the record's defaults.
ProductRecord product (const juce::String& id, ProductKind kind, const juce::String& link = "https://maker.example/p")
{
    ProductRecord r;
    r.productId = id;
    r.name = "Name " + id;
    r.kind = kind;
    r.availability = "available";
    r.desktopStoreUrl = link;
    return r;
}

StoreEntry entry (ProductRecord r)
{
    // The link is copied out before the move: a braced list is evaluated left to right, so reading
    // desktopStoreUrl after std::move (r) would find a moved-from string.
    const auto link = r.desktopStoreUrl.toStdString();
    return { std::move (r), link };
}

struct CountingListener : StoreViewModel::Listener
{
    int changes = 0;
    void storeStateChanged() override { ++changes; }
};
} // namespace

TEST (StoreTexts, PricesAreTheCodeAndTwoDigitCentsOrNothing)
{
    // Amounts are in hundredths: 1205 gives 12 and 05, and 5 gives 0 and a padded 05. JPY gets two
    // digits like the others. The code must be three upper-case letters; a bad code or a negative
    // amount gives an empty text, not a partial one.
    const std::tuple<juce::int64, const char*, const char*> cases[] = {
        { 1205, "USD", "USD 12.05" },
        { 5, "USD", "USD 0.05" },
        { 1999, "EUR", "EUR 19.99" },
        { 100, "GBP", "GBP 1.00" },
        { 0, "JPY", "JPY 0.00" },
        { 1205, "usd", "" },
        { 1205, "USDX", "" },
        { 1205, "US", "" },
        { -1, "USD", "" },
    };
    for (const auto& [amount, currency, expected] : cases)
        EXPECT_EQ (vyr::formatPrice (amount, currency), expected) << amount << " " << currency;
}

TEST (StoreTexts, DisplayTextIsPlainOneLineAscii)
{
    // Inputs are raw UTF-8 bytes. Dashes, curly quotes, the ellipsis, the no-break space and the
    // euro and pound signs have ASCII replacements, while the accented letter and the emoji are
    // dropped. Runs of blanks come out as one, so "emoji" and "gone" end up a single space apart.
    // The pound literal is split because the hex escape would otherwise take the 5 as another
    // digit.
    const std::pair<const char*, const char*> cases[] = {
        { "Caf\xc3\xa9", "Caf" },
        { "Drums \xe2\x80\x94 Vol. 2", "Drums - Vol. 2" },
        { "\xe2\x80\x9cLoud\xe2\x80\x9d \xe2\x80\x98kit\xe2\x80\x99", "\"Loud\" 'kit'" },
        { "Wait\xe2\x80\xa6", "Wait..." },
        { "10\xc2\xa0\xe2\x82\xac", "10 EUR" },
        { "\xc2\xa3"
          "5",
          "GBP 5" },
        { "  two   spaces\tand\na tab  ", "two spaces and a tab" },
        { "emoji \xf0\x9f\xa5\x81 gone", "emoji gone" },
        { "cut \xe2\x80", "cut" },
        { "stray \x80\x80 bytes", "stray bytes" },
        { "", "" },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ (storeDisplayText (input), juce::String (expected)) << input;
}

TEST (StoreTexts, SectionTitlesAndKindLabels)
{
    EXPECT_EQ (storeSectionTitle (ProductKind::plugin), "Plugins");
    EXPECT_EQ (storeSectionTitle (ProductKind::app), "Apps");
    EXPECT_EQ (storeSectionTitle (ProductKind::samplePack), "Sample packs");
    // A number that matches none of the three kinds falls back to the plugin texts, for the title
    // here and for the label below.
    EXPECT_EQ (storeSectionTitle (static_cast<ProductKind> (7)), "Plugins");
    EXPECT_EQ (storeKindLabel (ProductKind::plugin), "PLUGIN");
    EXPECT_EQ (storeKindLabel (ProductKind::app), "APP");
    EXPECT_EQ (storeKindLabel (ProductKind::samplePack), "SAMPLE PACK");
    EXPECT_EQ (storeKindLabel (static_cast<ProductKind> (-3)), "PLUGIN");
}

TEST (StoreEntries, OwnAnnouncedPrototypeAndLinklessProductsAreLeftOut)
{
    // This product keeps the availability "available", so the comingSoon flag alone must drop it.
    // The next one leaves the flag untouched and drops out through its availability text.
    auto soon = product ("soon", ProductKind::plugin);
    soon.comingSoon = true;
    auto announced = product ("announced", ProductKind::plugin);
    announced.availability = "coming-soon";
    auto prototype = product ("prototype", ProductKind::app);
    prototype.availability = "prototype";

    // Seven products go in. "tulo" is dropped because its id equals the second argument and
    // "nolink" because its address is empty, which leaves "a" and "b" in list order.
    const auto entries = makeStoreEntries ({ product ("tulo", ProductKind::app), product ("a", ProductKind::plugin), soon, announced, prototype,
                                             product ("nolink", ProductKind::plugin, {}), product ("b", ProductKind::samplePack, "https://maker.example/b") },
                                           "tulo");
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].record.productId, "a");
    EXPECT_EQ (entries[1].record.productId, "b");
    EXPECT_EQ (entries[1].link, "https://maker.example/b");
}

TEST (StoreViewModel, SectionsFollowKindOrderAndCardsFollowListOrder)
{
    StoreViewModel model;
    // An empty list still counts as a state: it has no sections, yet hasState() is true
    // afterwards.
    EXPECT_TRUE (model.setProducts ({}).sections.empty());
    EXPECT_TRUE (model.hasState());

    // The kinds arrive mixed. Sections come out as plugins, apps, sample packs whatever arrived
    // first, while app2 stays ahead of app1 as in the list. The unknown kind 9 joins the plugin
    // section after "plug" instead of being lost.
    const auto& state = model.setProducts ({ entry (product ("pack", ProductKind::samplePack)), entry (product ("app2", ProductKind::app)),
                                             entry (product ("plug", ProductKind::plugin)), entry (product ("app1", ProductKind::app)),
                                             entry (product ("odd", static_cast<ProductKind> (9))) });
    ASSERT_EQ (state.sections.size(), 3u);
    EXPECT_EQ (state.sections[0].title, "Plugins");
    EXPECT_EQ (state.sections[1].title, "Apps");
    EXPECT_EQ (state.sections[2].title, "Sample packs");
    ASSERT_EQ (state.sections[0].cards.size(), 2u);
    EXPECT_EQ (state.sections[0].cards[1].productId, "odd");
    ASSERT_EQ (state.sections[1].cards.size(), 2u);
    EXPECT_EQ (state.sections[1].cards[0].productId, "app2");
    EXPECT_EQ (state.sections[1].cards[1].productId, "app1");

    // A kind without products gets no section, so Apps moves up to index 0.
    const auto& appsOnly = model.setProducts ({ entry (product ("x", ProductKind::app)) });
    ASSERT_EQ (appsOnly.sections.size(), 1u);
    EXPECT_EQ (appsOnly.sections[0].title, "Apps");
}

TEST (StoreViewModel, CardTextsAndPriceRules)
{
    struct Case
    {
        const char* availability;
        std::optional<juce::int64> price;
        const char* currency;
        const char* expected;
    };
    // Availability wins over price: "sold-out" with price 0 reads "Sold out", not "Free". For an
    // available product 0 means free, while a missing price or an invalid currency leaves the text
    // empty.
    const Case cases[] = {
        { "sold-out", 0, "USD", "Sold out" },
        { "batch-opening-soon", 1205, "USD", "Batch opening soon" },
        { "available", 0, "USD", "Free" },
        { "available", 1205, "USD", "USD 12.05" },
        { "available", 1205, "usd", "" },
        { "available", std::nullopt, "USD", "" },
    };
    for (const auto& c : cases)
    {
        auto r = product ("p", ProductKind::samplePack);
        r.availability = c.availability;
        r.price = c.price;
        r.currency = c.currency;
        EXPECT_EQ (StoreViewModel::buildCard (entry (r)).priceText, c.expected) << c.availability;
    }

    // The literal is split before the 1, which the hex escape would otherwise swallow as a digit.
    auto r = product (juce::String::fromUTF8 ("kit\xe2\x80\x94"
                                              "1"),
                      ProductKind::samplePack, juce::String::fromUTF8 ("https://maker.example/caf\xc3\xa9"));
    r.name = juce::String::fromUTF8 ("Caf\xc3\xa9 Kit");
    r.description = "Line one\nline two";
    r.desktopPlatformLabel = juce::String::fromUTF8 ("Linux \xe2\x80\x93 VST3");
    r.iconUrl = "/img/kit.png";
    // The display filter reaches the id too: its long dash becomes a hyphen, so a card's productId
    // can differ from the record's own id.
    const auto card = StoreViewModel::buildCard ({ r, "https://maker.example/caf\xc3\xa9" });
    EXPECT_EQ (card.productId, "kit-1");
    EXPECT_EQ (card.name, "Caf Kit");
    EXPECT_EQ (card.description, "Line one line two");
    EXPECT_EQ (card.kindLabel, "SAMPLE PACK");
    EXPECT_EQ (card.platformLabel, "Linux - VST3");
    EXPECT_EQ (card.iconUrl, "/img/kit.png");
    // The link is the catalogue's, unfiltered: whether it may be opened is decided on a click.
    EXPECT_EQ (card.link, juce::String::fromUTF8 ("https://maker.example/caf\xc3\xa9"));
}

TEST (StoreViewModel, EqualListsAndEqualStatesAnnounceOnce)
{
    StoreViewModel model;
    CountingListener listener;
    model.addListener (&listener);

    const std::vector<StoreEntry> list { entry (product ("a", ProductKind::plugin)), entry (product ("b", ProductKind::app)) };
    model.setProducts (list);
    model.setProducts (list);
    EXPECT_EQ (listener.changes, 1);

    // A field the cards do not show changes the entries but not the state.
    auto other = list;
    other[0].record.sku = "changed";
    model.setProducts (other);
    EXPECT_EQ (listener.changes, 1);
    // A refresh over unchanged entries builds an equal state and so stays silent.
    model.refresh();
    EXPECT_EQ (listener.changes, 1);

    other[0].record.name = "Renamed";
    model.setProducts (other);
    EXPECT_EQ (listener.changes, 2);
    EXPECT_EQ (model.state().sections[0].cards[0].name, "Renamed");
    // The listener is declared after the model and destroyed before it. Taking it off first leaves
    // the model no pointer to a dead object.
    model.removeListener (&listener);
}

TEST (StoreViewModel, AnEmptyStoreSaysWhyAfterHowTheFetchEnded)
{
    using Fetch = vyr::store_list::ProductListFetch;
    // Each ending is recognised by a fragment of its notice; the opening shared by all of them is
    // checked separately in the loop.
    const std::pair<Fetch, const char*> reasons[] = {
        { Fetch::pending, "still being fetched" },
        { Fetch::notAsked, "no Store address is set" },
        { Fetch::unreachable, "You may be offline" },
        { Fetch::refused, "could not be read and was refused" },
        { Fetch::empty, "was empty" },
        { Fetch::fetched, "no other products are on sale yet" },
    };

    StoreViewModel model;
    CountingListener listener;
    model.addListener (&listener);
    // Until an outcome has been set, the model treats the fetch as pending.
    EXPECT_TRUE (model.setProducts ({}).emptyNotice.contains ("still being fetched"));
    for (const auto& [fetch, reason] : reasons)
    {
        const auto& state = model.setCatalogueFetch (fetch);
        EXPECT_TRUE (state.sections.empty());
        EXPECT_TRUE (state.emptyNotice.startsWith ("The Store has nothing to show: ")) << state.emptyNotice;
        EXPECT_TRUE (state.emptyNotice.contains (reason)) << state.emptyNotice;
    }
    // The loop ended on fetched, so the next call repeats the current value. The count is compared
    // with this snapshot because the loop's own announcements are not what is tested here.
    const auto announced = listener.changes;
    model.setCatalogueFetch (Fetch::fetched);
    EXPECT_EQ (listener.changes, announced) << "the same ending announces nothing";

    // With cards there is nothing to explain, however the fetch ended.
    model.setCatalogueFetch (Fetch::unreachable);
    const auto& shown = model.setProducts ({ entry (product ("a", ProductKind::plugin)) });
    ASSERT_EQ (shown.sections.size(), 1u);
    EXPECT_TRUE (shown.emptyNotice.isEmpty());
    model.removeListener (&listener);
}
