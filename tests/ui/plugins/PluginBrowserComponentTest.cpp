/*
 * Drives the plug-in browser panel through a fixture that owns the processor, its plug-in store
 * and the panel, and compares what comes out: child bounds, row texts, painted pixels, callbacks
 * and help targets. Most tests fill the store, make the panel, send mouse events to a child or the
 * row list, then read the rows again, because a click or a new filter can change the row model.
 * Positions handed to the row list are in its own coordinates, not the panel's. The scan tests run
 * real scans and pump the message loop until the controller stops.
 */
#include "hosting/PluginIconCache.h"
#include "ui/plugins/PluginBrowserTestSupport.h"

namespace tulo
{
namespace
{
    using Row = PluginBrowserComponent::DisplayRow;
    using test::BrowserFixture;
    using test::pluginDescription;

    // A missing child yields a rectangle that no expected layout here uses, so the comparison
    // fails with a readable message instead of dereferencing null.
    juce::Rectangle<int> boundsOf (juce::Component* component) { return component != nullptr ? component->getBounds() : juce::Rectangle<int> (-1, -1, -1, -1); }

    // Compares red, green and blue separately and ignores alpha. With the default tolerance a red
    // of 39 matches 33 to 45; one channel outside its range is enough to fail.
    bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    // Counts the pixels near a colour. The area is clipped to the image first, so one that lies
    // wholly outside counts 0; a check that expects 0 therefore means something only if the area
    // is really inside the image.
    int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += near (image.getPixelAt (x, y), colour) ? 1 : 0;
        return count;
    }

    const juce::Colour headerColour { 0xff262626 }, accent { 0xff2796dd }, gold { 0xfff2c14e }, green { 0xff27ae60 }, purple { 0xff8e44ad };
} // namespace

// The numbers hang together: the 14 px handle takes the right edge (300 - 14 = 286) and the close
// area ends against it (242 + 44 = 286). The row of buttons, the filter, the list and the status
// line all keep 8 px clear on both sides, from x 8 to 278. The viewport ends at 580, 2 px above
// the status line, which reaches the bottom at 582 + 18 = 600.
TEST (PluginBrowserLayout, A300By600PanelPlacesEveryChild)
{
    BrowserFixture f;
    auto& panel = f.makePanel();

    EXPECT_EQ (boundsOf (f.child ("plugins.resize")), juce::Rectangle<int> (286, 0, 14, 600));
    EXPECT_EQ (panel.getCloseArea(), juce::Rectangle<int> (242, 0, 44, 44));
    EXPECT_EQ (boundsOf (f.child ("helpButton")), juce::Rectangle<int> (204, 6, 32, 32));
    EXPECT_EQ (boundsOf (f.child ("plugins.scan")), juce::Rectangle<int> (8, 48, 60, 26));
    EXPECT_EQ (boundsOf (f.child ("plugins.scan-new")), juce::Rectangle<int> (72, 48, 84, 26));
    EXPECT_EQ (boundsOf (f.child ("plugins.collapse-all")), juce::Rectangle<int> (214, 48, 30, 26));
    EXPECT_EQ (boundsOf (f.child ("plugins.expand-all")), juce::Rectangle<int> (248, 48, 30, 26));
    EXPECT_EQ (boundsOf (f.child ("plugins.filter")), juce::Rectangle<int> (8, 82, 270, 32));
    EXPECT_EQ (boundsOf (f.child ("plugins.status")), juce::Rectangle<int> (8, 582, 270, 18));
    EXPECT_EQ (panel.getViewport().getBounds(), juce::Rectangle<int> (8, 120, 270, 460));
    // Never shorter than the viewport, so the background reaches the bottom.
    EXPECT_EQ (panel.getRowList().getHeight(), 460);
}

TEST (PluginBrowserLayout, ThePluginBuildHasNoScanButtonsAndPointsToTheSettings)
{
    BrowserFixture f (juce::AudioProcessor::wrapperType_VST3);
    f.makePanel();

    EXPECT_FALSE (f.child ("plugins.scan")->isVisible());
    EXPECT_FALSE (f.child ("plugins.scan-new")->isVisible());
    EXPECT_EQ (boundsOf (f.child ("plugins.collapse-all")), juce::Rectangle<int> (214, 48, 30, 26));
    EXPECT_EQ (boundsOf (f.child ("plugins.expand-all")), juce::Rectangle<int> (248, 48, 30, 26));
    EXPECT_EQ (f.status(), "or scan in Settings > Plugins");
    // Row 3 is the message under Effects: rows 0 and 1 are the Favorites header and its hint, row
    // 2 the Effects header.
    EXPECT_EQ (f.rowTexts()[3], "or scan in Settings > Plugins");

    // A press on a hidden Scan does nothing.
    test::click (*f.child ("plugins.scan"), { 5, 5 });
    EXPECT_FALSE (f.processor->getScanController().isRunning());
}

TEST (PluginBrowserLayout, APanelNarrowerThanTheHandleGivesEveryOtherChildZeroWidth)
{
    BrowserFixture f;
    // With a plug-in known and all groups open, the narrow panels also have to lay out and paint a
    // full plug-in row, not just messages.
    f.add (pluginDescription ("Comp", "Acme", "VST3", "/p/comp.vst3"));
    for (const auto width : { 0, 5, 13 })
    {
        auto& panel = f.makePanel (width, 600);
        panel.setAllExpanded (true);
        for (const auto* id : { "plugins.filter", "plugins.scan", "plugins.scan-new", "plugins.collapse-all", "plugins.expand-all", "plugins.status" })
            EXPECT_EQ (f.child (id)->getWidth(), 0) << id << " at " << width;
        EXPECT_EQ (panel.getViewport().getWidth(), 0);
        EXPECT_EQ (panel.getCloseArea().getWidth(), 0);
        // The handle keeps its 14 px and stays against the right edge, so its x goes negative
        // here: -14, -9 and -1 for the three widths.
        EXPECT_EQ (f.child ("plugins.resize")->getX(), width - 14);
        // A panel of width 0 has no pixels to paint.
        if (width > 0)
            f.paintPanel();
    }
}

TEST (PluginBrowserRowsTest, AnEmptyListShowsSixRowsAndAFilterWithoutMatchesSaysSo)
{
    BrowserFixture f;
    f.makePanel();
    EXPECT_EQ (f.rowTexts(), juce::StringArray ({ "Favorites", "Tap a star to add a favorite", "Effects", "No plugins - tap Scan", "Instruments", "No plugins - tap Scan" }));
    EXPECT_EQ (f.status(), "No plugins - tap Scan");

    f.add (pluginDescription ("Comp", "Acme", "VST3", "/p/comp.vst3"));
    f.typeFilter ("zzz");
    // A filter that matches nothing replaces the message in each section, even in those that had
    // no plug-ins to begin with.
    EXPECT_EQ (f.rowTexts(), juce::StringArray ({ "Favorites", "no matches", "Effects", "no matches", "Instruments", "no matches" }));

    f.typeFilter ("");
    // Clearing the filter brings back each section's own message. The status is empty now that one
    // plug-in is known, although Instruments still has none. Acme is listed without Comp because
    // its group is closed.
    EXPECT_EQ (f.rowTexts(), juce::StringArray ({ "Favorites", "Tap a star to add a favorite", "Effects", "Acme", "Instruments", "No plugins - tap Scan" }));
    EXPECT_EQ (f.status(), "");
}

TEST (PluginBrowserRowsTest, RowPartsSitWhereTheirDepthPutsThem)
{
    BrowserFixture f;
    f.add (pluginDescription ("Comp", "Acme", "VST3", "/p/comp.vst3"));
    f.store().setPluginFavorite ("Acme", "Comp", true);
    auto& panel = f.makePanel();
    panel.setAllExpanded (true);
    // The indices used below follow from this order: 1 is Comp as a favourite, 2 a section header,
    // 3 a group header, 4 Comp inside its group and 6 a message.
    EXPECT_EQ (f.rowTexts(), juce::StringArray ({ "Favorites", "Comp", "Effects", "Acme", "Comp", "Instruments", "No plugins - tap Scan" }));

    const auto geometry = [&] (int index)
    { return PluginBrowserComponent::geometryFor (panel.getRows()[(size_t) index]); };
    // Rows are 40 px high, so row 2 starts at 80. Boxes are centred in the row: a 14 px arrow sits
    // 13 px down, a 12 px arrow 14 px and a 20 px icon 10 px.
    const auto y = [] (int index)
    { return 40 * index; };

    EXPECT_EQ (geometry (2).arrow, juce::Rectangle<int> (8, y (2) + 13, 14, 14));
    EXPECT_EQ (geometry (2).textX, 28);
    EXPECT_EQ (geometry (3).arrow, juce::Rectangle<int> (22, y (3) + 14, 12, 12));
    EXPECT_EQ (geometry (3).textX, 42);
    // The same plug-in sits 14 px further right inside a group than under Favorites (48 against
    // 34). Its name follows 6 px after the 20 px icon in both places: 48 + 20 + 6 = 74 and 34 + 20
    // + 6 = 60.
    EXPECT_EQ (geometry (4).icon, juce::Rectangle<int> (48, y (4) + 10, 20, 20));
    EXPECT_EQ (geometry (4).nameX, 74);
    EXPECT_EQ (geometry (1).icon.getX(), 34);
    EXPECT_EQ (geometry (1).nameX, 60);
    EXPECT_EQ (geometry (6).textX, 42);

    // The letter squares are painted in those boxes and nowhere left of them.
    const auto image = f.paintRows();
    // The square's colour is a grey at about a quarter opacity over the row's background: 0x1e
    // (30) moves towards 0x88 (136) by 64/255 and ends near 57. That is far enough from 30 for a
    // tolerance of 3 to tell square from background.
    const auto fillOf = [&] (juce::Colour under)
    { return under.overlaidWith (juce::Colour (0xff888888).withAlpha ((juce::uint8) 0x40)); };
    // x 50 is 2 px inside the icon box that starts at 48, and x 46 is 2 px left of it; y + 20 is
    // the middle of the row.
    EXPECT_TRUE (near (image.getPixelAt (50, y (4) + 20), fillOf (juce::Colour (0xff1e1e1e)), 3));
    EXPECT_FALSE (near (image.getPixelAt (46, y (4) + 20), fillOf (juce::Colour (0xff1e1e1e)), 3));
    EXPECT_TRUE (near (image.getPixelAt (36, y (1) + 20), fillOf (juce::Colour (0xff1e1e1e)), 3));
    // The section arrow is drawn inside its box.
    EXPECT_GT (countNear (image, geometry (2).arrow, juce::Colour (0xffcccccc)), 10);
}

TEST (PluginBrowserPixels, TheHeaderIsItsColourWithAnAccentBarUnderPlugins)
{
    BrowserFixture f;
    f.makePanel();
    const auto image = f.paintPanel();

    // Flat fills are compared exactly, without a tolerance. The header colour must still be there
    // at y 43 and the panel background by y 46.
    EXPECT_EQ (image.getPixelAt (150, 3), headerColour);
    EXPECT_EQ (image.getPixelAt (150, 43), headerColour);
    EXPECT_EQ (image.getPixelAt (150, 46), juce::Colour (0xff1e1e1e));
    // 22 px title: the bar fills rows 34 and 35 from x 8 along its width.
    const auto bar = countNear (image, { 0, 34, 200, 2 }, accent);
    // The strip is two pixel rows high, so more than 80 matches means a bar over 40 px long. The
    // next two checks show that the 8 px margin and the area above the bar hold no accent pixels.
    EXPECT_GT (bar, 2 * 40);
    EXPECT_EQ (countNear (image, { 0, 34, 8, 2 }, accent), 0);
    EXPECT_EQ (countNear (image, { 0, 0, 200, 30 }, accent), 0);
}

TEST (PluginBrowserPixels, AChipClickTurnsTheGreenVst3IntoAPurpleAuAndTheIdentifierFollows)
{
    BrowserFixture f;
    // The two descriptions share maker and name and differ in format, so they become one row with
    // two variants; chosen is the index of the variant in use.
    f.add (pluginDescription ("Comp", "Acme", "VST3", "/p/comp.vst3"));
    f.add (pluginDescription ("Comp", "Acme", "AudioUnit", "AudioUnit:Effects/aufx,comp,acme"));
    f.store().setPluginFavorite ("Acme", "Comp", true);
    auto& panel = f.makePanel();
    panel.setAllExpanded (true);

    // The last argument picks the section: 0 is Effects and 2 is Favorites, which is not the order
    // on screen. The row is a copy, so its identifier stays as it was before the click.
    const auto sectionRow = f.row (Row::plugin, "Comp", 0);
    const auto chip = panel.formatChipBounds (sectionRow);
    // A 5 by 8 patch near the chip's left edge, 40 pixels in all, of which more than 30 must have
    // the format's colour.
    const auto chipProbe = juce::Rectangle<int> (chip.getX() + 3, chip.getY() + 6, 5, 8);
    EXPECT_GT (countNear (f.paintRows(), chipProbe, green), 30);
    EXPECT_EQ (sectionRow.identifier, f.store().knownList.getTypeForFile ("/p/comp.vst3")->createIdentifierString());

    test::click (panel.getRowList(), chip.getCentre());
    const auto after = f.row (Row::plugin, "Comp", 0);
    EXPECT_EQ (after.chosen, 1);
    EXPECT_EQ (after.identifier, f.store().knownList.getTypeForFile ("AudioUnit:Effects/aufx,comp,acme")->createIdentifierString());
    // The chip is measured again from the new row, since the earlier bounds belong to the copy
    // taken before the click.
    const auto newChip = panel.formatChipBounds (after);
    EXPECT_GT (countNear (f.paintRows(), { newChip.getX() + 3, newChip.getY() + 6, 5, 8 }, purple), 30);
    EXPECT_EQ (countNear (f.paintRows(), newChip, green), 0);
    // The choice is kept by key: the favourite row shows the same variant.
    EXPECT_EQ (f.row (Row::plugin, "Comp", 2).chosen, 1);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "two formats need no menu";
}

TEST (PluginBrowserPixels, AStarClickMakesItGoldInBothPlacesAndKeepsTheScrollPosition)
{
    BrowserFixture f;
    for (int i = 0; i < 30; ++i)
        f.add (pluginDescription ("Fx " + juce::String (i).paddedLeft ('0', 2), "Acme", "VST3", "/p/fx" + juce::String (i) + ".vst3"));
    auto& panel = f.makePanel();
    panel.setAllExpanded (true);
    // All open, the list has 36 rows: three headers, one group, 30 plug-ins and two messages. At
    // 40 px each that is 1440 px against a 460 px viewport, so a position of 400 is within reach.
    panel.getViewport().setViewPosition (0, 400);
    ASSERT_EQ (panel.getViewport().getViewPositionY(), 400);

    const auto target = f.row (Row::plugin, "Fx 12", 0);
    const auto star = panel.starBounds (target);
    EXPECT_EQ (countNear (f.paintRows(), star, gold), 0);
    test::click (panel.getRowList(), star.getCentre());

    EXPECT_EQ (panel.getViewport().getViewPositionY(), 400);
    EXPECT_TRUE (f.store().getFavourites().contains (hosted::pluginIdentityKey ("Acme", "Fx 12")));
    const auto image = f.paintRows();
    EXPECT_GT (countNear (image, panel.starBounds (f.row (Row::plugin, "Fx 12", 0)), gold), 40);
    EXPECT_GT (countNear (image, panel.starBounds (f.row (Row::plugin, "Fx 12", 2)), gold), 40);
    // The favourite takes the place of the hint in row 1, so the row count stays the same and the
    // effects below do not shift under the kept scroll position.
    EXPECT_EQ (f.rowTexts()[1], "Fx 12");

    // A press on the star released outside it changes nothing.
    const auto other = panel.starBounds (f.row (Row::plugin, "Fx 20", 0));
    panel.getRowList().mouseDown (test::mouseEventAt (panel.getRowList(), other.getCentre(), other.getCentre()));
    // The release is 60 px right of the star's centre while the event still carries the original
    // press position, so both points have to be on the star for it to toggle.
    panel.getRowList().mouseUp (test::mouseEventAt (panel.getRowList(), other.getCentre() + juce::Point<int> (60, 0), other.getCentre(), true));
    EXPECT_FALSE (f.store().getFavourites().contains (hosted::pluginIdentityKey ("Acme", "Fx 20")));
}

TEST (PluginBrowserRowsTest, HeaderClicksOpenAndCloseAndExpandAllReachesEveryGroup)
{
    BrowserFixture f;
    f.add (pluginDescription ("Comp", "Acme", "VST3", "/p/comp.vst3"));
    // The last argument marks Synth as an instrument, which puts its maker under Instruments.
    f.add (pluginDescription ("Synth", "Zed", "VST3", "/p/synth.vst3", true));
    auto& panel = f.makePanel();
    EXPECT_EQ (f.rowTexts(), juce::StringArray ({ "Favorites", "Tap a star to add a favorite", "Effects", "Acme", "Instruments", "Zed" }));

    auto& rows = panel.getRowList();
    const auto acme = f.row (Row::groupHeader, "Acme").bounds.getCentre();
    rows.mouseDown (test::mouseEventAt (rows, acme, acme));
    // The pointer wanders 12 px sideways and 3 px down but stays inside the 40 px row, and the
    // release must still count as a click that opens Acme.
    rows.mouseDrag (test::mouseEventAt (rows, acme + juce::Point<int> (12, 3), acme, true));
    rows.mouseUp (test::mouseEventAt (rows, acme + juce::Point<int> (12, 3), acme, true));
    EXPECT_EQ (f.rowTexts(), juce::StringArray ({ "Favorites", "Tap a star to add a favorite", "Effects", "Acme", "Comp", "Instruments", "Zed" }));

    test::click (rows, f.row (Row::sectionHeader, "Effects").bounds.getCentre());
    EXPECT_EQ (f.rowTexts(), juce::StringArray ({ "Favorites", "Tap a star to add a favorite", "Effects", "Instruments", "Zed" }));

    // A click on a plug-in's name does nothing.
    test::click (rows, f.row (Row::groupHeader, "Zed").bounds.getCentre());
    test::click (rows, f.row (Row::plugin, "Synth").bounds.getCentre());
    // Opening Zed took the five rows to six by adding Synth; the click on Synth's name must leave
    // it at six.
    EXPECT_EQ (f.rowTexts().size(), 6);

    test::click (*f.child ("plugins.collapse-all"), { 10, 10 });
    EXPECT_EQ (f.rowTexts(), juce::StringArray ({ "Favorites", "Effects", "Instruments" }));
    test::click (*f.child ("plugins.expand-all"), { 10, 10 });
    // Effects and the groups were all closed, so this shows that expanding reaches groups inside
    // closed sections too.
    EXPECT_EQ (f.rowTexts(), juce::StringArray ({ "Favorites", "Tap a star to add a favorite", "Effects", "Acme", "Comp", "Instruments", "Zed", "Synth" }));

    // A group new to the model after a filter change starts closed.
    f.add (pluginDescription ("Delay", "Beta", "VST3", "/p/delay.vst3"));
    f.typeFilter ("e");
    // The filter "e" matches the new plug-in, yet only its group's header appears: neither the
    // earlier expand-all nor the filter opens a group that was not there before. An index of -1
    // means there is no such row.
    EXPECT_EQ (f.rowIndex (Row::plugin, "Delay"), -1);
    EXPECT_NE (f.rowIndex (Row::groupHeader, "Beta"), -1);
}

TEST (PluginBrowserRowsTest, HelpTargetsNameEachPartOfARow)
{
    BrowserFixture f;
    f.add (pluginDescription ("Comp", "Acme", "VST3", "/p/comp.vst3"));
    auto& panel = f.makePanel();
    panel.setAllExpanded (true);
    auto& rows = panel.getRowList();
    const auto plugin = f.row (Row::plugin, "Comp", 0);
    const auto chip = panel.formatChipBounds (plugin);
    const auto star = panel.starBounds (plugin);

    // One probe: a point in the row list, the help id expected there and the area the help should
    // point at. Chip and star answer with their own bounds, everything else with the whole row.
    struct Case
    {
        juce::Point<int> position;
        const char* id;
        juce::Rectangle<int> bounds;
    };
    // x 80 falls on the plug-in's name, which starts at 74. The last point is below the seven
    // rows, which end at 280, but still inside the list, which is at least as tall as the 460 px
    // viewport; it must give an empty target.
    const Case cases[] = {
        { chip.getCentre(), "plugins.format", chip },
        { star.getCentre(), "plugins.favorite", star },
        { plugin.bounds.getCentre().withX (80), "plugins.effect", plugin.bounds },
        { f.row (Row::sectionHeader, "Effects").bounds.getCentre(), "plugins.category", f.row (Row::sectionHeader, "Effects").bounds },
        { f.row (Row::groupHeader, "Acme").bounds.getCentre(), "plugins.manufacturer", f.row (Row::groupHeader, "Acme").bounds },
        { f.row (Row::message, "Tap a star to add a favorite").bounds.getCentre(), "plugins.empty", f.row (Row::message, "Tap a star to add a favorite").bounds },
        { { 10, 450 }, "", {} },
    };
    for (const auto& c : cases)
    {
        const auto target = rows.helpTargetAt (c.position);
        EXPECT_EQ (target.id, c.id);
        EXPECT_EQ (target.bounds, c.bounds) << c.id;
    }
    EXPECT_EQ (panel.helpTargetAt (panel.getCloseArea().getCentre()).id, "view.close");
    // This point lies over Comp's row, since 300 less the viewport's top of 120 is 180, within row
    // 4. The panel still returns nothing, because rows are answered for by the row list.
    EXPECT_TRUE (panel.helpTargetAt ({ 50, 300 }).isEmpty());

    // A single format: a press on its chip starts no format change.
    test::click (rows, chip.getCentre());
    EXPECT_EQ (f.row (Row::plugin, "Comp", 0).chosen, 0);
}

TEST (PluginBrowserPanel, TheCloseMarkCallsOnCloseOncePerPressAndTheHandleReportsItsX)
{
    BrowserFixture f;
    auto& panel = f.makePanel();
    int closes = 0;
    std::vector<int> widths;
    panel.onClose = [&]
    { ++closes; };
    panel.onResize = [&] (int x)
    { widths.push_back (x); };

    const auto close = panel.getCloseArea().getCentre();
    panel.mouseDown (test::mouseEventAt (panel, close, close));
    // A press elsewhere on the panel must not close it, so the count stays at one. The callback
    // comes on the press itself; no release is sent.
    panel.mouseDown (test::mouseEventAt (panel, { 20, 300 }, { 20, 300 }));
    EXPECT_EQ (closes, 1);

    auto& handle = *f.child ("plugins.resize");
    handle.mouseDrag (test::mouseEventAt (handle, { 3, 100 }, { 7, 100 }, true));
    ASSERT_EQ (widths.size(), 1u);
    // The handle reports the pointer's x in the panel: 286 for its own position plus 3. The grab
    // point at 7 is not subtracted, which would have given 282.
    EXPECT_EQ (widths[0], 289);

    // Hovering repaints the mark white.
    panel.mouseMove (test::mouseEventAt (panel, close, close));
    // Only the close area is counted, so white elsewhere in the panel cannot affect the result.
    // Near white means 249 or more in each channel.
    EXPECT_GT (countNear (f.paintPanel(), panel.getCloseArea(), juce::Colours::white), 10);
    panel.mouseExit (test::mouseEventAt (panel, { 0, 300 }, { 0, 300 }));
    EXPECT_EQ (countNear (f.paintPanel(), panel.getCloseArea(), juce::Colours::white), 0);
}
} // namespace tulo

namespace tulo
{
TEST (PluginBrowserScan, ARealScanCountsUpEvery125MsAndRebuildsOnceAtTheEnd)
{
    test::BrowserFixture f;
    f.makePanel();
    const auto emptyRows = f.rowTexts();
    const auto& controller = f.processor->getScanController();

    test::click (*f.child ("plugins.scan"), { 10, 10 });
    ASSERT_TRUE (controller.isRunning());
    EXPECT_EQ (f.status(), "Scanning...");

    juce::StringArray texts;
    bool rowsKept = true;
    const auto start = juce::Time::getMillisecondCounter();
    test::pumpUntil ([&]
                     {
                         // Records a status only when it differs from the last one, so the array's
                         // size is the number of texts shown, not the number of polls.
                         if (texts.isEmpty() || texts[texts.size() - 1] != f.status())
                             texts.add (f.status());
                         // Once false this stays false, so a list that changed briefly and then
                         // went back is still caught.
                         rowsKept = rowsKept && f.rowTexts() == emptyRows;
                         return ! controller.isRunning(); },
                     120000);
    // The counter is unsigned, so the difference stays right even if it wraps during the scan. It
    // is taken before the extra pumping below, to cover only the time in which texts were
    // recorded.
    const auto elapsed = (int) (juce::Time::getMillisecondCounter() - start);
    ASSERT_FALSE (controller.isRunning());
    // The controller can stop between two of the panel's 125 ms updates; 300 ms leaves time for
    // the one that clears the status and rebuilds the rows.
    test::pumpFor (300);

    // While it runs the list stays as it was, however many plug-ins the scan has added.
    EXPECT_TRUE (rowsKept);
    // Either the plain opening text or one with progress is accepted: "Scanning 3/12..." would
    // pass, "Scanning 3..." would not.
    for (const auto& text : texts)
        EXPECT_TRUE (text == "Scanning..." || (text.startsWith ("Scanning ") && text.endsWith ("...") && text.contains ("/"))) << text;
    // One text per 125 ms interval at most, with two to spare for the one already showing and for
    // rounding. A scan of 1000 ms may show up to 1000 / 125 + 2 = 10 texts.
    EXPECT_LE (texts.size(), elapsed / 125 + 2);

    EXPECT_EQ (f.status(), "");
    // Passes only where the scan can find plug-ins by this maker, so the machine running the test
    // needs them installed.
    EXPECT_NE (f.rowIndex (PluginBrowserComponent::DisplayRow::groupHeader, "Damien Zammit"), -1);
    EXPECT_GT (f.panel->getModel().effects.groups.size(), 0u);
}
} // namespace tulo

namespace tulo
{
TEST (PluginBrowserScan, ShowingThePanelDuringAScanStartedElsewhereFollowsIt)
{
    test::BrowserFixture f;
    auto& controller = f.processor->getScanController();
    auto& panel = f.makePanel();
    panel.hide();

    // The scan is begun on the controller while the panel is hidden, not through one of its
    // buttons, so show() has to pick up a run that the panel did not start.
    ASSERT_TRUE (controller.setForceRescan (false));
    panel.show();
    // A second start while one runs does nothing.
    test::click (*f.child ("plugins.scan-new"), { 10, 10 });
    // A press that starts a scan sets "Scanning..." at once, as the test above checks, so its
    // absence here tells that the second press was ignored.
    EXPECT_NE (f.status(), "Scanning...");

    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return ! controller.isRunning(); },
                                  120000));
    test::pumpFor (300);
    EXPECT_NE (f.rowIndex (PluginBrowserComponent::DisplayRow::groupHeader, "Damien Zammit"), -1);
    EXPECT_EQ (f.status(), "");
}

TEST (PluginBrowserPanel, TheSharedIconCacheEndsWithTheLastPanel)
{
    std::weak_ptr<PluginIconCache> cache;
    {
        test::BrowserFixture f;
        f.makePanel();
        // The weak pointer does not keep the cache alive, and the shared pointer returned here is
        // gone at the end of the statement. That the cache has not expired on the next line
        // therefore shows that the panel holds it.
        cache = PluginIconCache::shared();
        EXPECT_FALSE (cache.expired());
        // The panel goes before the rest of the fixture, so the expiry is tied to the panel and
        // not to the fixture's own end. Another live panel in the same process would keep the
        // cache and fail the check.
        f.panel.reset();
        EXPECT_TRUE (cache.expired());
    }
}
} // namespace tulo
