/*
 * Opens a plug-in editor on a real processor and checks its layout, update bar, news overlay,
 * store panel, stored size and link callbacks. EditorFixture holds both: open() replaces the
 * editor alone, while restart() also makes a new processor, so a setting has to be written before
 * the step that reads it. Timer ticks are called by hand, and waits are used for background
 * fetches and posted clicks. Servers on the loopback address stand in for the services, and the
 * links the editor opens are collected in f.opened.
 */
#include "PluginEditorTestSupport.h"
#include "services/news/NewsTestSupport.h"
#include "support/LoopbackHttpServer.h"

#include "app/Announcements.h"
#include "services/store/ProductListService.h"
#include "support/MessagePump.h"
#include "ui/machine/MachineViewSwitcher.h"

#include <gtest/gtest.h>

namespace
{
using tulo::test::EditorFixture;
using tulo::test::WrapperKindScope;

juce::Image snapshot (juce::Component& component)
{
    // At scale 1 an image pixel matches a component coordinate, so positions taken from
    // getBounds() can be used to read the image directly.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

juce::uint32 pixel (const juce::Image& image, int x, int y)
{
    // Packed as alpha, red, green, blue: 0xff262626 is an opaque grey with 38 in each colour.
    return image.getPixelAt (x, y).getARGB();
}

//==============================================================================
TEST (PluginEditorLayout, ChildrenStackMachineBarNewsAndStoreOnADarkBackground)
{
    EditorFixture f;
    auto& editor = *f.editor;

    EXPECT_EQ (editor.getWidth(), 894);
    EXPECT_EQ (editor.getHeight(), 671);
    auto* limits = editor.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 560);
    EXPECT_EQ (limits->getMinimumHeight(), 420);
    EXPECT_EQ (limits->getMaximumWidth(), 2234);
    EXPECT_EQ (limits->getMaximumHeight(), 1678);

    // Bottom to top: the machine, the bar, the help overlay, the news, the store panel.
    ASSERT_EQ (editor.getNumChildComponents(), 6); // the last is the framework's resize corner
    // Child order is drawing order, with a higher index in front, so these indices also decide
    // which panel covers which.
    EXPECT_EQ (editor.getChildComponent (0), &f.view());
    EXPECT_EQ (editor.getChildComponent (1), &editor.getUpdateNoticeBar());
    EXPECT_EQ (editor.getChildComponent (2), &editor.getHelpOverlay());
    EXPECT_EQ (editor.getChildComponent (3), editor.getNewsOverlay());
    EXPECT_EQ (editor.getChildComponent (4), &editor.getStorePanel());
    EXPECT_TRUE (editor.getHelpOverlay().isVisible());
    EXPECT_EQ (editor.getHelpOverlay().getBounds(), editor.getLocalBounds());
    EXPECT_TRUE (f.view().isVisible());
    EXPECT_FALSE (editor.getNewsOverlay()->isVisible());
    EXPECT_FALSE (editor.getStorePanel().isVisible());
    EXPECT_TRUE (static_cast<bool> (editor.getUpdateNoticeBar().getProperties()["tuloHelpPassThrough"]));

    // The view's own ground (the table picture) shows between the launcher column and the face,
    // and above and below it.
    editor.getUpdateNoticeBar().setVisible (false);
    const auto image = snapshot (editor);
    // The ground is painted into its own image by calling paint() directly, which leaves out the
    // view's children. Comparing with that rather than with a fixed colour keeps the test valid
    // for a picture that differs from point to point.
    juce::Image ground (juce::Image::ARGB, f.view().getWidth(), f.view().getHeight(), true);
    {
        juce::Graphics g (ground);
        f.view().paint (g);
    }
    const auto face = f.view().getMachineArea().getSmallestIntegerContainer();
    const auto gapX = face.getX() - 6;
    // The points lie left of the face at half the editor's height, then above and below the face
    // at half its width (447 of 894). The snapshot is in editor coordinates and the ground in the
    // view's own, hence the subtraction.
    for (const auto& [x, y] : { std::pair { gapX, 335 }, { 447, face.getY() / 2 }, { 447, (face.getBottom() + 671) / 2 } })
        EXPECT_EQ (pixel (image, x, y), pixel (ground, x - f.view().getX(), y - f.view().getY())) << x << ", " << y;
}

TEST (PluginEditorLayout, TheNewsAreAlwaysOfferedAndAnEmptyBaseFetchesNothing)
{
    EditorFixture f;
    ASSERT_NE (f.editor->getNewsOverlay(), nullptr);
    EXPECT_TRUE (f.view().isNewsAvailable());
    EXPECT_TRUE (static_cast<bool> (f.view().getWindowHooks().newsHook));
    // With no address the wait still ends in success: it reports that the news have settled, not
    // that anything was fetched.
    ASSERT_TRUE (f.waitForNews());
    EXPECT_FALSE (f.news().fetchedFromNetwork());
    EXPECT_FALSE (f.editor->getNewsOverlay()->isVisible());
}

TEST (PluginEditorLayout, TheUpdateBarSitsOnTheMachineAreaBottomAndHidesWhileAViewCoversTheFace)
{
    // Published before the editor is built, so the bar is expected to show from the start, without
    // a timer tick.
    const auto update = EditorFixture::publishUpdate();
    EditorFixture f;
    auto& editor = *f.editor;
    auto& bar = editor.getUpdateNoticeBar();

    ASSERT_TRUE (bar.isVisible());
    EXPECT_EQ (bar.getMessageLabel().getText(), "Tulo " + update.offered() + " is available.");
    // The bar stands on the face's footer.
    const auto footerTop = [&f, &editor]
    {
        auto* footer = f.view().getFooter();
        // The footer's bounds are relative to its parent, so the conversion starts from the parent
        // and not from the footer. It is a lambda because the value is needed again after the
        // window has grown.
        return editor.getLocalArea (footer->getParentComponent(), footer->getBounds()).getY();
    };
    const auto area = f.view().getMachineArea();
    // The bar's lower edge touches the footer's top: with the footer at 600 the bar covers rows
    // 576 to 599. Its last row is therefore at getBottom() - 1, which is the second pixel read
    // below.
    const auto expected = juce::Rectangle<int> (area.getSmallestIntegerContainer().getX(), footerTop() - 24, area.getSmallestIntegerContainer().getWidth(), 24);
    EXPECT_EQ (bar.getBounds(), expected);

    // What a user sees: the bar's grey strip over the face, 24 pixels high.
    const auto image = snapshot (editor);
    EXPECT_EQ (pixel (image, expected.getX() + 3, expected.getCentreY()), 0xff262626);
    EXPECT_EQ (pixel (image, expected.getX() + 3, expected.getBottom() - 1), 0xff262626);

    // A view over the face hides the bar; closing it brings the bar back.
    juce::Component mixer;
    f.view().addChildComponent (mixer);
    f.view().getViewSwitcher().addFaceCoveringView (mixer);
    mixer.setVisible (true);
    // Showing or hiding the covering view is picked up by the editor's tick, so each change is
    // followed by one before the bar is checked.
    editor.timerCallback();
    EXPECT_FALSE (bar.isVisible());
    mixer.setVisible (false);
    editor.timerCallback();
    EXPECT_TRUE (bar.isVisible());
    // The component is declared after the fixture and so is destroyed before it. It is taken off
    // the switcher's list while it still exists.
    f.view().getViewSwitcher().removeFaceCoveringView (mixer);

    // A larger window moves the bar with the machine area.
    editor.setSize (1200, 900);
    const auto grown = f.view().getMachineArea();
    // No tick comes between the resize and this check: the bar has to be placed as part of the
    // resize itself.
    EXPECT_EQ (bar.getBottom(), footerTop());
    EXPECT_EQ (bar.getWidth(), grown.getSmallestIntegerContainer().getWidth());
}

TEST (PluginEditorLayout, OneVersionIsAnnouncedOnceAcrossTwoEditors)
{
    const auto update = EditorFixture::publishUpdate();
    // The last announced version is shared by all editors in the process. Without this reset, an
    // earlier test that announced the same version would leave nothing to be heard here.
    tulo::update::UpdateNoticeViewModel::lastAnnouncedVersion() = {};
    juce::StringArray heard;
    tulo::Announcements::setSink ([&heard] (const juce::String& text)
                                  { heard.add (text); });
    {
        EditorFixture first;
        first.editor->timerCallback();
        EditorFixture second;
        second.editor->timerCallback();
        // A new layout must not repeat the announcement either. Both editors are alive at this
        // point, so an entry for each editor would show up as two strings.
        second.editor->setSize (1000, 800);
    }
    // The sink is shared by the whole process and refers to a local list, so it is removed before
    // that list goes out of scope.
    tulo::Announcements::setSink ({});
    EXPECT_EQ (heard, juce::StringArray ("Tulo " + update.offered() + " is available."));
}

TEST (PluginEditorLayout, AOneOffMessageShowsWithoutItsActionAndIsAnnouncedOnce)
{
    EditorFixture f;
    juce::StringArray heard;
    tulo::Announcements::setSink ([&heard] (const juce::String& text)
                                  { heard.add (text); });
    auto& model = f.editor->getUpdateNoticeViewModel();
    model.setOneOffMessage ("Could not check for updates.");
    model.refresh();
    f.editor->timerCallback();
    // The second tick shows that the message is announced once and not on each tick while it stays
    // visible.
    f.editor->timerCallback();
    tulo::Announcements::setSink ({});

    auto& bar = f.editor->getUpdateNoticeBar();
    EXPECT_TRUE (bar.isVisible());
    EXPECT_EQ (bar.getMessageLabel().getText(), "Could not check for updates.");
    EXPECT_FALSE (bar.getActionButton().isVisible());
    EXPECT_EQ (heard, juce::StringArray ("Could not check for updates."));

    bar.getCloseButton().triggerClick();
    // triggerClick() only posts a message, so the click takes effect once the message loop has
    // run.
    tulo::test::pumpFor (20);
    EXPECT_EQ (model.getOneOffMessage(), "");
}

//==============================================================================
namespace
{
    /** The maker's feed on a loopback server, with the items given. */
    struct FeedServer
    {
        tulo::test::LoopbackHttpServer server;

        explicit FeedServer (const std::vector<vyr::news::NewsItem>& items)
        {
            server.serve ("/feeds/news.json", tulo::test::LoopbackHttpServer::text (tulo::test::newsFeedText (items)));
        }

        // Gives the address without the feed's path, as the service base; the processor has to add
        // "/feeds/news.json" itself to reach the served text.
        juce::String base() const { return server.urlFor ({}); }
    };
} // namespace

TEST (PluginEditorNews, ADeadServiceSaysOfflineAndAServedFeedShowsOverTheMachineArea)
{
    {
        // Nothing listens on this port, so the fetch fails. waitForNews() must still return true,
        // as a failed fetch is a finished one too.
        EditorFixture dead ("http://127.0.0.1:" + juce::String (tulo::test::LoopbackHttpServer::closedPort()));
        ASSERT_TRUE (dead.waitForNews());
        dead.view().getWindowHooks().newsHook();
        EXPECT_TRUE (dead.editor->getNewsOverlay()->isVisible());
        EXPECT_EQ (dead.editor->getNewsOverlay()->getStatusLabel().getText(), "No news offline.");
    }

    FeedServer feed ({});
    EditorFixture f (feed.base());
    ASSERT_TRUE (f.waitForNews());
    EXPECT_TRUE (f.news().fetchedFromNetwork());
    auto* overlay = f.editor->getNewsOverlay();
    f.view().getWindowHooks().newsHook();
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getBounds(), f.view().getMachineArea().getSmallestIntegerContainer());
    // An empty feed that was served reads differently from a service that could not be reached,
    // although neither leaves an item to show.
    EXPECT_EQ (overlay->getStatusLabel().getText(), "No news yet.");

    // New items within a tick, marked read; "Read more" goes through the opener.
    f.news().setItems ({ EditorFixture::item ("a", "https://example.test/a"), EditorFixture::item ("b") });
    // The visible overlay takes up new items on its tick. Showing them also marks them read, so
    // hasUnread() is already false on the next check.
    overlay->timerCallback();
    ASSERT_EQ (overlay->getRows().size(), 2u);
    EXPECT_FALSE (f.news().hasUnread());
    // The row with a link is 30 higher than the one without: 106 against 76. The gap of 14 is
    // measured from the first row's bottom to the second row's top.
    EXPECT_EQ (overlay->getRows()[0]->getHeight(), 106);
    EXPECT_EQ (overlay->getRows()[1]->getHeight(), 76);
    EXPECT_EQ (overlay->getRows()[1]->getY() - overlay->getRows()[0]->getBottom(), 14);
    overlay->getRows()[0]->getReadMoreButton()->triggerClick();
    tulo::test::pumpFor (20);
    EXPECT_EQ (f.opened, juce::StringArray ("https://example.test/a"));

    // Escape closes it; Shift+Escape passes on.
    EXPECT_FALSE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (overlay->isVisible());
}

TEST (PluginEditorNews, TheServedFeedIsCachedForTheNextStart)
{
    FeedServer feed ({ EditorFixture::item ("a") });
    EditorFixture f (feed.base());
    // The fetch has to be complete before the restart, or there would be no cached feed for the
    // next processor to find.
    ASSERT_TRUE (f.waitForNews());
    ASSERT_EQ (f.news().items().size(), 1u);

    // The next processor shows the cached item with no service at all.
    f.restart ({});
    ASSERT_TRUE (f.waitForNews());
    EXPECT_EQ (f.news().items().size(), 1u);
    EXPECT_FALSE (f.news().fetchedFromNetwork());
}

TEST (PluginEditorNews, AViewOpenedOverTheNewsTakesTheirPlace)
{
    EditorFixture f;
    auto* overlay = f.editor->getNewsOverlay();
    f.editor->showNews();
    ASSERT_TRUE (overlay->isVisible());
    ASSERT_TRUE (f.view().openView (9, 4, nullptr));
    // The overlay is checked after a tick, which is when the editor compares it with the views
    // that are open.
    f.editor->timerCallback();
    EXPECT_TRUE (f.view().getViewSwitcher().isEditorViewOrMixerOpen());
    EXPECT_FALSE (overlay->isVisible());
}

TEST (PluginEditorNews, ReadMoreOpensOnlyPlainHttpsLinks)
{
    EditorFixture f;
    auto* overlay = f.editor->getNewsOverlay();
    const char* links[] = { "javascript:alert(1)", "file:///etc/passwd", "http://example.test/a", "https://example.test/a" };
    std::vector<vyr::news::NewsItem> items;
    for (const auto* link : links)
        items.push_back (EditorFixture::item (link, link));
    // Past the feed's own checks: the overlay guards its links too.
    f.news().setItems (items);
    f.view().getWindowHooks().newsHook();
    overlay->timerCallback();
    ASSERT_EQ (overlay->getRows().size(), std::size (links));

    for (const auto& row : overlay->getRows())
    {
        // Rows with a refused link have a button as well: the link is judged when the button is
        // pressed. Each of the four is clicked, and one address may reach the opener.
        ASSERT_NE (row->getReadMoreButton(), nullptr);
        row->getReadMoreButton()->triggerClick();
    }
    tulo::test::pumpFor (20);
    EXPECT_EQ (f.opened, juce::StringArray ("https://example.test/a"));
}

TEST (PluginEditorNews, OpensByItselfOncePerEditorAndWaitsWhileTheFaceIsCovered)
{
    // A modal panel covers the face while the editor opens and the news arrive; then the store
    // panel still covers it.
    FeedServer feed ({ EditorFixture::item ("a") });
    EditorFixture f;
    juce::Component modal;
    // The panel is made modal before the restart, so the new editor finds its face covered from
    // its first moment and cannot open the news early.
    modal.enterModalState (false);
    f.restart (feed.base());
    // Fetched after the restart, because restart() replaces the editor and a pointer into the old
    // one would dangle.
    auto* overlay = f.editor->getNewsOverlay();
    f.editor->openStore (1, nullptr);
    ASSERT_TRUE (f.waitForNews());
    // Two things cover the face here, the modal panel and the store. They are removed one at a
    // time, with a tick after each, so either one alone is shown to hold the news back.
    f.editor->timerCallback();
    EXPECT_FALSE (overlay->isVisible());
    modal.exitModalState (0);
    f.editor->timerCallback();
    EXPECT_FALSE (overlay->isVisible());

    f.editor->closeStorePanel (true);
    f.editor->timerCallback();
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_FALSE (f.news().hasUnread());

    // Closed, then more unread news: not again in this editor.
    EXPECT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Item "b" is unread, so unread news alone are not enough: this editor has already used its
    // one opening.
    f.news().setItems ({ EditorFixture::item ("a"), EditorFixture::item ("b") });
    f.editor->timerCallback();
    EXPECT_FALSE (overlay->isVisible());

    // A new editor opens it once more.
    f.open();
    f.editor->timerCallback();
    EXPECT_TRUE (f.editor->getNewsOverlay()->isVisible());
}

TEST (PluginEditorNews, AllReadNeverOpensByItself)
{
    // The user read item "a" in an earlier session.
    FeedServer feed ({ EditorFixture::item ("a") });
    EditorFixture f;
    // Written before the restart, since the processor made there is the one that has to load the
    // read ids along with the feed.
    vyr::news::JuceNewsStore (vyr::serviceCacheFolder(), "tulo").saveReadIds ({ "a" });
    f.restart (feed.base());
    ASSERT_TRUE (f.waitForNews());
    EXPECT_FALSE (f.news().hasUnread());
    // This tick sees the news settled with nothing unread, and that decides it for this editor:
    // item "b", arriving afterwards, must not open the overlay.
    f.editor->timerCallback();
    f.news().setItems ({ EditorFixture::item ("a"), EditorFixture::item ("b") });
    f.editor->timerCallback();
    EXPECT_FALSE (f.editor->getNewsOverlay()->isVisible());
}

//==============================================================================
TEST (PluginEditorStore, OnlyThePanelIsAccessibleWhileItShowsAndExactlyTheHiddenComeBack)
{
    EditorFixture f;
    auto& editor = *f.editor;
    auto& bar = editor.getUpdateNoticeBar();
    bar.setAccessible (false); // inaccessible for its own reasons: stays so

    editor.openStore (1, nullptr);
    ASSERT_TRUE (editor.getStorePanel().isVisible());
    EXPECT_EQ (editor.getStorePanel().getBounds(), editor.getLocalBounds());
    // Each direct child is compared with the panel, so a component added to the editor later is
    // covered by this check too.
    for (auto* child : editor.getChildren())
        EXPECT_EQ (child->isAccessible(), child == &editor.getStorePanel()) << child->getName();

    // Closing must restore just the children that opening had switched off. Making every child
    // accessible would wrongly switch the bar on as well.
    EXPECT_TRUE (editor.getStorePanel().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor.getStorePanel().isVisible());
    for (auto* child : editor.getChildren())
        EXPECT_EQ (child->isAccessible(), child != &bar) << child->getName();
}

TEST (PluginEditorStore, TheHelpBubblesRestWhileThePanelOrTheNewsShows)
{
    EditorFixture f;
    auto& help = f.editor->getHelpOverlay();
    f.editor->timerCallback();
    // The first tick shows the bubbles active with neither panel open, so the later results come
    // from the panels and not from the start state.
    EXPECT_FALSE (help.isSuspended());
    f.editor->openStore (1, nullptr);
    f.editor->timerCallback();
    EXPECT_TRUE (help.isSuspended());
    f.editor->closeStorePanel (false);
    f.editor->timerCallback();
    EXPECT_FALSE (help.isSuspended());
    f.editor->showNews();
    f.editor->timerCallback();
    EXPECT_TRUE (help.isSuspended());
}

TEST (PluginEditorStore, ShowsTheBundledListAndFollowsTheCatalogueWhileOpen)
{
    EditorFixture f;
    auto& catalogue = f.p().getProductListService();
    auto& panel = f.editor->getStorePanel();
    f.editor->openStore (1, nullptr);
    // Waits for the service to settle, so that the source and the products read below are final
    // and not those of a request still under way.
    ASSERT_TRUE (tulo::test::pumpUntil ([&catalogue]
                                        { return catalogue.finished(); },
                                        10000));
    f.editor->timerCallback();
    // The program's own list offers nothing yet: Tulo itself and an announced pack. With no
    // address to ask, the store says so rather than showing an empty box.
    EXPECT_EQ (catalogue.getSource(), vyr::store_list::ProductListSource::fallback);
    // The list has products and the panel no cards: only products on offer get one, so the two
    // counts need not agree.
    EXPECT_GT (catalogue.getProducts().size(), 0u);
    EXPECT_EQ (panel.getCardCount(), 0);
    EXPECT_FALSE (panel.getCatalogueHeading().isVisible());
    EXPECT_TRUE (panel.getEmptyNotice().isVisible());
    EXPECT_EQ (panel.getEmptyNotice().getText(), storeEmptyNotice (vyr::store_list::ProductListFetch::notAsked));

    vyr::store_list::ProductRecord kit;
    kit.productId = "kit";
    kit.name = "Kit";
    // With an address to buy from, the product counts as offered and gets a card on the next tick.
    kit.desktopStoreUrl = "https://example.test/kit";
    catalogue.setProducts ({ kit }, vyr::store_list::ProductListSource::network);
    f.editor->timerCallback();
    ASSERT_EQ (panel.getCardCount(), 1);
    EXPECT_EQ (panel.getCard (0).getTitle(), "Kit");
    EXPECT_TRUE (panel.getCatalogueHeading().isVisible());
    EXPECT_FALSE (panel.getEmptyNotice().isVisible());

    // Closed, the store no longer follows; opening it again catches up.
    f.editor->closeStorePanel (false);
    catalogue.setProducts ({}, vyr::store_list::ProductListSource::network);
    f.editor->timerCallback();
    // The one card is stale on purpose: the list is already empty, but a closed panel is not
    // rebuilt by the tick.
    EXPECT_EQ (panel.getCardCount(), 1);
    f.editor->openStore (1, nullptr);
    // No tick is needed here, because opening the store reads the list at once.
    EXPECT_EQ (panel.getCardCount(), 0);
}

// The store asks the service at its address; whatever becomes of that, an empty store says why.
TEST (PluginEditorStore, AnEmptyStoreSaysWhyWhetherOfflineOrTheListWasEmptyOrRefused)
{
    using Fetch = vyr::store_list::ProductListFetch;
    // Shared by all the cases and declared outside the loop, so it outlives each fixture that asks
    // it. The processor adds "/listCatalog" to its base address, which is why the bases below end
    // before it.
    tulo::test::LoopbackHttpServer server;
    server.serve ("/empty/listCatalog", tulo::test::LoopbackHttpServer::text (R"({"products":[]})"));
    // The text breaks off after the colon and cannot be parsed, so it counts as refused. The
    // complete but empty list above counts as empty, and the closed port as unreachable.
    server.serve ("/broken/listCatalog", tulo::test::LoopbackHttpServer::text (R"({"products":)"));
    const auto offline = "http://127.0.0.1:" + juce::String (tulo::test::LoopbackHttpServer::closedPort());

    const std::pair<juce::String, Fetch> cases[] = {
        { offline, Fetch::unreachable },
        { server.urlFor ("/empty"), Fetch::empty },
        { server.urlFor ("/broken"), Fetch::refused },
    };
    for (const auto& [base, fetch] : cases)
    {
        EditorFixture f;
        // A new processor reads the address; the update check keeps its own (none) and stays out.
        f.settings().set (tulo::ids::serviceFunctionsBase, base);
        f.restart ({});
        auto& catalogue = f.p().getProductListService();
        f.editor->openStore (1, nullptr);
        ASSERT_TRUE (tulo::test::pumpUntil ([&catalogue]
                                            { return catalogue.finished(); },
                                            10000))
            << base;
        f.editor->timerCallback();

        auto& panel = f.editor->getStorePanel();
        ASSERT_TRUE (panel.isVisible()) << base;
        EXPECT_EQ (panel.getCardCount(), 0) << base;
        EXPECT_TRUE (panel.getEmptyNotice().isVisible()) << base;
        EXPECT_EQ (panel.getEmptyNotice().getText(), storeEmptyNotice (fetch)) << base;
    }
}

TEST (PluginEditorStore, ACardsClickOpensOnlySafeLinks)
{
    EditorFixture f;
    auto& catalogue = f.p().getProductListService();
    // The service's own start has to be over before the test puts in its list, so that no result
    // is still pending when the cards are counted.
    ASSERT_TRUE (tulo::test::pumpUntil ([&catalogue]
                                        { return catalogue.finished(); },
                                        10000));
    std::vector<vyr::store_list::ProductRecord> products;
    // Only the first may open. The others have a space in the host, no host before the path, no
    // host before the query, the http scheme, and the scheme in capitals, which is refused too.
    for (const auto* link : { "https://example.test/kit", "https://exa mple.test/kit", "https:///example.test", "https://?x", "http://example.test", "HTTPS://example.test" })
    {
        vyr::store_list::ProductRecord r;
        // The size before the insertion serves as a running number, giving the ids p0 to p5, so no
        // two products share one.
        r.productId = "p" + juce::String (products.size());
        r.name = link;
        r.desktopStoreUrl = link;
        products.push_back (r);
    }
    catalogue.setProducts (products, vyr::store_list::ProductListSource::network);
    f.editor->openStore (1, nullptr);
    auto& panel = f.editor->getStorePanel();
    // Refused links still get a card, so the list of opened links shows the check made at the
    // click and not a product left out earlier.
    ASSERT_EQ (panel.getCardCount(), static_cast<int> (products.size()));
    for (int i = 0; i < panel.getCardCount(); ++i)
        panel.getCard (i).triggerClick();
    tulo::test::pumpFor (50);
    EXPECT_EQ (f.opened, juce::StringArray ("https://example.test/kit"));
}

//==============================================================================
TEST (PluginEditorSize, AStoredSizeIsLimitedAndOneKeyAloneIsIgnored)
{
    struct Case
    {
        juce::var width, height;
        int expectedWidth, expectedHeight;
    };
    // Width and height are limited separately: 3000 x 100 becomes 2234 x 420. A missing, negative
    // or non-numeric value discards the pair and gives the default 894 x 671; -5 is not raised to
    // the minimum of 560.
    for (const auto& c : { Case { 3000, 100, 2234, 420 }, Case { 1000, 800, 1000, 800 }, Case { 1000, {}, 894, 671 }, Case { {}, 700, 894, 671 }, Case { -5, 700, 894, 671 }, Case { "wide", "tall", 894, 671 } })
    {
        SCOPED_TRACE (c.width.toString() + " x " + c.height.toString());
        tulo::test::ProcessorFixture processor;
        auto& settings = processor.p().getSettingsStore();
        settings.set (tulo::ids::pluginEditorWidth, c.width);
        settings.set (tulo::ids::pluginEditorHeight, c.height);
        // Built after the settings are written, as the constructor applies the size. It is also
        // declared after the processor it refers to, and so is destroyed first.
        PluginEditor editor (processor.p());
        EXPECT_EQ (editor.getWidth(), c.expectedWidth);
        EXPECT_EQ (editor.getHeight(), c.expectedHeight);
    }
}

TEST (PluginEditorSize, ThePlugInReopensAtTheSizeItWasClosedAt)
{
    EditorFixture f;
    f.editor->setSize (1000, 800);
    // Replaces the editor on the same processor, so the size has to travel through the settings
    // store, as the last check confirms.
    f.open();
    EXPECT_EQ (f.editor->getWidth(), 1000);
    EXPECT_EQ (f.editor->getHeight(), 800);
    EXPECT_EQ (static_cast<int> (f.settings().get (tulo::ids::pluginEditorWidth)), 1000);
}

TEST (PluginEditorSize, TheStandaloneReadsAndWritesNeither)
{
    tulo::test::TemporaryHome home;
    std::unique_ptr<PluginProcessor> processor;
    {
        // JUCE processors take their wrapper type while they are constructed, so the scope needs
        // to last only for the construction and not for the editor below.
        WrapperKindScope standalone (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<PluginProcessor>();
    }
    auto& settings = processor->getSettingsStore();
    settings.set (tulo::ids::pluginEditorWidth, 1000);
    settings.set (tulo::ids::pluginEditorHeight, 800);
    {
        PluginEditor editor (*processor);
        // The stored 1000 x 800 would be within the limits, so the default size here shows that
        // the settings were not read.
        EXPECT_EQ (editor.getWidth(), 894);
        EXPECT_EQ (editor.getHeight(), 671);
        // No header-menu handler in the standalone program: its window has the menu bar.
        editor.getMachineView().getHeader().getMenuButton().triggerClick();
        tulo::test::pumpFor (20);
        EXPECT_EQ (editor.getMenuModel(), nullptr);
        // The editor is destroyed at the end of this block with a size unlike the stored one. Had
        // it written its size, the checks below would find 700 x 500.
        editor.setSize (700, 500);
    }
    EXPECT_EQ (static_cast<int> (settings.get (tulo::ids::pluginEditorWidth)), 1000);
    EXPECT_EQ (static_cast<int> (settings.get (tulo::ids::pluginEditorHeight)), 800);
}

//==============================================================================
TEST (PluginEditorCallbacks, AnUpdateActionWithoutAnAddressOpensNothing)
{
    const auto update = EditorFixture::publishUpdate();
    EditorFixture f;
    auto& bar = f.editor->getUpdateNoticeBar();
    EXPECT_EQ (f.editor->getUpdateNoticeViewModel().getActionAddress(), "");
    EXPECT_FALSE (bar.getActionButton().isEnabled());
    // Calls the handler directly, because a click on a disabled button would not reach it. The
    // handler itself therefore has to cope with an empty address, and no message loop is needed.
    bar.getActionButton().onClick();
    EXPECT_TRUE (f.opened.isEmpty());

    // With the service address set, the download page below it, one "/" before "en".
    f.settings().set (tulo::ids::serviceBaseAddress, "https://example.test//");
    f.open();
    EXPECT_TRUE (f.editor->getUpdateNoticeBar().getActionButton().isEnabled());
    f.editor->getUpdateNoticeBar().getActionButton().onClick();
    EXPECT_EQ (f.opened, juce::StringArray ("https://example.test/en/downloads"));
}

TEST (PluginEditorCallbacks, TheUserManualLivesBelowTheServiceAddress)
{
    EditorFixture f;
    EXPECT_EQ (f.editor->userManualUrl(), "");
    // The hook is present even without an address; calling it has to do nothing rather than open
    // an empty link.
    f.view().getWindowHooks().userManualHook();
    EXPECT_TRUE (f.opened.isEmpty());

    // The editor is not reopened after this change, so the address has to be read from the
    // settings on each call.
    f.settings().set (tulo::ids::serviceBaseAddress, "https://example.test/");
    EXPECT_EQ (f.editor->userManualUrl(), "https://example.test/en/manuals/tulo/");
    f.view().getWindowHooks().userManualHook();
    EXPECT_EQ (f.opened, juce::StringArray ("https://example.test/en/manuals/tulo/"));
}

TEST (PluginEditorCallbacks, TheMachineViewGetsItsHooks)
{
    EditorFixture f;
    auto* view = &f.view();
    // Calling an empty std::function throws, so these checks cover hooks that the view's buttons
    // depend on but that other tests may never call.
    EXPECT_TRUE (static_cast<bool> (view->getWindowHooks().storeHook));
    EXPECT_TRUE (static_cast<bool> (view->getWindowHooks().userManualHook));
    EXPECT_TRUE (static_cast<bool> (view->getWindowHooks().newsHook));
    EXPECT_TRUE (view->isNewsAvailable());
}
} // namespace
