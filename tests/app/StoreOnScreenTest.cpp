/*
 * Checks the store inside a real editor window, where keyboard focus, Tab order, scrolling and the
 * focus ring depend on the window system. The focus tests put made-up products into the catalogue
 * service and let the editor pick them up through its timer callback. The last test runs the whole
 * path instead: a loopback server supplies a catalogue and an update feed, and a child process
 * started from this same executable builds the editor, fetches both and compares what is shown.
 * The child reports through its exit code, and its output explains a failure.
 */
#include "PluginEditorTestSupport.h"

#include "services/update/UpdateCheck.h"
#include "support/ChildProcess.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <iostream>

namespace
{
using tulo::test::EditorFixture;

/** The editor in a window of its own, focused, with the catalogue's first refresh over. */
struct OnScreenStore : EditorFixture
{
    // Must succeed before anything else is done with the fixture. Returns false if the first
    // refresh takes over 10 seconds or the window never gets focus.
    bool show()
    {
        // Waiting for the refresh to finish keeps its result from arriving later and replacing the
        // products a test has set.
        if (! tulo::test::pumpUntil ([this]
                                     { return p().getProductListService().finished(); },
                                     10000))
            return false;
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        // Focus is requested again on every pass, since a single request may come before the
        // window is ready to take it.
        const auto focused = tulo::test::pumpUntil ([this]
                                                    {
                                                        editor->getPeer()->grabFocus();
                                                        return editor->getPeer()->isFocused(); });
        // The window's own focus events, which hand focus to the editor, settle first.
        tulo::test::pumpFor (200);
        return focused;
    }

    // Closes the desktop window while the editor still exists; the base class, which holds the
    // editor, is torn down after this.
    ~OnScreenStore()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    // Product ids are the prefix plus an index, so count 2 with prefix "c" gives c0 and c1. A new
    // prefix makes every record differ from the previous set, which forces the cards to be
    // rebuilt.
    void setCatalogue (int count, const juce::String& prefix)
    {
        std::vector<vyr::store_list::ProductRecord> products;
        for (int i = 0; i < count; ++i)
        {
            vyr::store_list::ProductRecord r;
            r.productId = prefix + juce::String (i);
            r.name = "Product " + r.productId;
            r.desktopStoreUrl = "https://maker.example/" + r.productId;
            products.push_back (r);
        }
        p().getProductListService().setProducts (std::move (products), vyr::store_list::ProductListSource::network);
        // Called by hand so that the panel has the new products when this returns, with no wait
        // for the timer.
        editor->timerCallback();
    }

    // Keeps asking until the component itself has the focus; false means that a focused child
    // doesn't count.
    bool focus (juce::Component& component)
    {
        return tulo::test::pumpUntil ([&component]
                                      {
                                          component.grabKeyboardFocus();
                                          return component.hasKeyboardFocus (false); });
    }

    // Enters at the window's peer, so the key takes the normal route through the focused component
    // and its parents.
    void press (int keyCode) { editor->getPeer()->handleKeyPress (juce::KeyPress (keyCode)); }

    /** Presses Tab (or Shift+Tab) on `from` until `to` has focus: the framework moves focus
        only while the window has it, and Xvfb's focus events can briefly take it away (focus
        comes back to `from` when the window has it again). */
    bool tab (juce::Component& from, juce::Component& to, bool forward = true)
    {
        const auto mods = forward ? juce::ModifierKeys() : juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
        return tulo::test::pumpUntil ([this, &from, &to, mods]
                                      {
                                          // Tested before any key is sent. If the focus arrived
                                          // between two passes, another Tab would carry it past
                                          // the target.
                                          if (to.hasKeyboardFocus (false))
                                              return true;
                                          // With the focus elsewhere a Tab would start from the
                                          // wrong place, so this pass only asks for the window's
                                          // focus and leaves the key to a later one.
                                          if (! from.hasKeyboardFocus (false))
                                          {
                                              editor->getPeer()->grabFocus();
                                              return false;
                                          }
                                          editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey, mods, 0));
                                          return to.hasKeyboardFocus (false); });
    }

    tulo::StorePanelComponent& panel() { return editor->getStorePanel(); }
};

// The alpha test rules out places where nothing was drawn, which are transparent in a snapshot.
bool isAccentish (juce::Colour c) { return c.getBlue() > c.getRed() + 40 && c.getAlpha() > 100; }

/** Whether the ring shows on the line 3 px above the card. */
bool ringAbove (tulo::StorePanelComponent& panel, int card)
{
    auto& content = panel.getContent();
    const auto bounds = panel.getCard (card).getBounds();
    // The strip covers the rows from 4 to 2 px above the card, so its row 1 is 3 px above: for a
    // card at y 100 it spans 96 to 98 and row 97 is read. Taken from the content and not the
    // viewport, it works for cards scrolled out of view. Clipping is off so that the rows keep
    // their meaning at the content's edge.
    const auto image = content.createComponentSnapshot ({ 0, bounds.getY() - 4, content.getWidth(), 3 }, false);
    return isAccentish (image.getPixelAt (content.getWidth() / 2, 1));
}
} // namespace

// Xvfb's focus events arrive late and can hand the window's focus back to the editor at any
// moment, so each check reads focus at once after the action that moves it.

TEST (StoreOnScreen, FocusStaysAtItsPlaceWhenTheCardsAreRebuilt)
{
    if (! EditorFixture::hasDisplay())
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    OnScreenStore f;
    ASSERT_TRUE (f.show());
    f.setCatalogue (5, "a");
    auto& panel = f.panel();
    // Opening is repeated until card 0 has the focus, because a late focus event of the window can
    // take it back to the editor.
    ASSERT_TRUE (tulo::test::pumpUntil ([&f, &panel]
                                        {
                                            f.editor->openStore (1, nullptr);
                                            return panel.getCard (0).hasKeyboardFocus (false); }));
    ASSERT_TRUE (f.focus (panel.getCard (2)));

    // Six other products replace the five, so the focused card is a new object. The focus is
    // expected by position: index 2 before, index 2 after.
    f.setCatalogue (6, "b");
    ASSERT_EQ (panel.getCardCount(), 6);
    EXPECT_EQ (panel.getCard (2).getTitle(), "Product b2");
    EXPECT_TRUE (panel.getCard (2).hasKeyboardFocus (false));

    ASSERT_TRUE (f.focus (panel.getCard (4)));
    // Index 4 no longer exists among two cards, so the focus falls back to the last one, index 1.
    f.setCatalogue (2, "c");
    ASSERT_EQ (panel.getCardCount(), 2);
    EXPECT_TRUE (panel.getCard (1).hasKeyboardFocus (false));

    ASSERT_TRUE (f.focus (panel.getCard (0)));
    // With no card left to take it, the focus goes to Close and so stays inside the panel.
    f.setCatalogue (0, "d");
    EXPECT_TRUE (panel.getCloseButton().hasKeyboardFocus (false));
}

TEST (StoreOnScreen, TabToAHiddenCardScrollsItInAndRingsIt)
{
    if (! EditorFixture::hasDisplay())
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    OnScreenStore f;
    ASSERT_TRUE (f.show());
    f.setCatalogue (10, "k");
    f.editor->openStore (1, nullptr);
    auto& panel = f.panel();
    auto& viewport = panel.getViewport();
    ASSERT_TRUE (f.focus (panel.getCard (0)));
    // Focus that came without a key draws no ring.
    EXPECT_FALSE (ringAbove (panel, 0));

    int hidden = 0;
    // Finds the first card whose lower edge is below the visible area. With a view ending at 428
    // and cards ending at 180, 300, 420 and 540, the result is 3.
    while (panel.getCard (hidden).getBottom() <= viewport.getViewArea().getBottom())
        ++hidden;
    // Walks there one Tab at a time, since the ring is tied to keyboard navigation and focus set
    // directly wouldn't switch it on.
    for (int i = 0; i < hidden; ++i)
        ASSERT_TRUE (f.tab (panel.getCard (i), panel.getCard (i + 1))) << i;
    EXPECT_TRUE (panel.isKeyboardNavigation());
    EXPECT_TRUE (ringAbove (panel, hidden));
    EXPECT_FALSE (ringAbove (panel, 0));
    // The desktop tells its focus listeners on a later message; this is that notice.
    panel.globalFocusChanged (&panel.getCard (hidden));
    // The view moves just far enough to show the card with 4 px to spare, which leaves room for
    // the ring drawn 3 px outside it.
    EXPECT_EQ (viewport.getViewArea().getBottom(), panel.getCard (hidden).getBottom() + 4);

    // Back to the top scrolls up with the same margin.
    ASSERT_TRUE (f.tab (panel.getCard (hidden), panel.getCard (hidden - 1), false));
    ASSERT_TRUE (f.focus (panel.getCard (0)));
    panel.globalFocusChanged (&panel.getCard (0));
    EXPECT_EQ (viewport.getViewPositionY(), panel.getCard (0).getY() - 4);

    // From the last card, Tab goes on to Close.
    ASSERT_TRUE (f.focus (panel.getCard (9)));
    ASSERT_TRUE (f.tab (panel.getCard (9), panel.getCloseButton()));

    // Shown again: the ring waits for a key.
    f.press (juce::KeyPress::escapeKey);
    EXPECT_FALSE (panel.isVisible());
    f.editor->openStore (1, nullptr);
    EXPECT_FALSE (panel.isKeyboardNavigation());
}

//==============================================================================
namespace
{
// The price is in hundredths of the currency: 1205 is shown as "USD 12.05", and 0 as "Free".
nlohmann::json catalogueRecord (const std::string& id, const std::string& kind, int price)
{
    return { { "productId", id },
             { "name", "Name " + id },
             { "sku", id },
             { "currency", "USD" },
             { "price", price },
             { "kind", kind },
             { "availability", "available" },
             { "description", "About " + id },
             { "desktopPlatformLabel", "Linux" },
             { "desktopStoreUrl", "https://maker.example/" + id },
             { "theming", { { "surface", "wood" }, { "accentColor", "#A0B0C0" }, { "ledPriceDisplay", true } } } };
}

// Every step of the child has a code of its own, so the exit code alone tells where it stopped; 0
// is left for success.
int fail (int code, const char* what)
{
    std::cerr << "store end to end: " << what << std::endl;
    return code;
}

/** A fresh process, so that its one update check is its own: the editor over services whose
    bases point at the loopback server. */
int storeEndToEnd (const juce::StringArray& args)
{
    const auto base = tulo::test::childArgument (args, "base");
    EditorFixture f;
    // The base is stored before the restart, so that the services the editor comes up with already
    // use the loopback server.
    f.settings().set (tulo::ids::serviceFunctionsBase, base);
    f.restart (base);

    auto& catalogue = f.p().getProductListService();
    // Having finished isn't enough, as a refresh can also end without the server. The second
    // condition demands that the list really came over the network.
    if (! tulo::test::pumpUntil ([&catalogue]
                                 { return catalogue.finished(); },
                                 10000)
        || ! catalogue.fetchedFromNetwork())
        return fail (2, "the catalogue did not come from the server");
    if (! tulo::test::pumpUntil ([]
                                 { return vyr::update::currentNoticeState().updateAvailable; },
                                 15000))
        return fail (3, "no update was published");

    // Hands the published update to the bar at once; the message pump may not have run the timer
    // since it was published.
    f.editor->timerCallback();
    auto& bar = f.editor->getUpdateNoticeBar();
    if (! bar.isVisible() || bar.getMessageLabel().getText() != "Tulo 3.0.1 is available.")
        return fail (4, "the update bar does not offer 3.0.1");

    f.editor->openStore (1, nullptr);
    auto& panel = f.editor->getStorePanel();
    // The server lists three products, but the one with the id "tulo" gets no card, which leaves
    // one plug-in and one sample pack.
    if (! panel.isVisible() || panel.getCardCount() != 2 || panel.getSectionHeadingCount() != 2)
        return fail (5, "the store does not show two sections of one card");
    if (panel.getCard (0).getTitle() != "Name bus" || panel.getCard (1).getTitle() != "Name kit" || panel.getSectionHeading (1).getText() != "Sample packs")
        return fail (6, "the cards are not the catalogue's");
    if (panel.getCard (0).getCard().priceText != "USD 12.05" || panel.getCard (1).getCard().priceText != "Free")
        return fail (7, "the prices are wrong");
    return 0;
}

// Registers the mode during static initialisation. The name must match the --tulo-child argument
// the test passes below.
const tulo::test::ChildMode storeEndToEndMode ("store-end-to-end", storeEndToEnd);
} // namespace

TEST (StoreEndToEnd, TheServersCatalogueAndUpdateReachTheEditor)
{
    tulo::test::LoopbackHttpServer server;
    // The kit is listed before the plug-in on purpose: the expected cards come in section order,
    // not in the server's. The inner braces become a JSON array because their elements are objects
    // and not key and value pairs.
    const auto list = nlohmann::json { { "source", "test" },
                                       { "products", { catalogueRecord ("kit", "sample-pack", 0), catalogueRecord ("tulo", "app", 100), catalogueRecord ("bus", "plugin", 1205) } } };
    server.serve ("/listCatalog", tulo::test::LoopbackHttpServer::text (list.dump()));
    server.serve ("/feeds/tulo/platforms.json",
                  tulo::test::LoopbackHttpServer::text (R"({"sku":"tulo","platforms":{"linux_deb":{"version":"3.0.1","url":"https://maker.example/tulo/3.0.1"}}})"));
    const auto base = server.urlFor ({});

    juce::ChildProcess child;
    // The responses are in place before the child starts, since it makes its requests as soon as
    // its editor is up.
    ASSERT_TRUE (child.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                  "--tulo-child=store-end-to-end", "--base=" + base }));
    // Reads until the child closes its output, and only then waits for its end. The other way
    // round, a child with much to print could block on a full pipe.
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (30000));
    EXPECT_EQ (child.getExitCode(), 0u) << output;
}
