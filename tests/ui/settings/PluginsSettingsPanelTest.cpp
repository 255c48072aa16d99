/*
 * Exercises the Plugins settings page: its layout, status text, filter, lists and edits, and how
 * they change during a scan or in a plug-in build. A fixture builds a real processor and settings
 * view under a temporary home; the tests drive the page through its getters and check the store,
 * or a second store opened on the same settings file where the saved state matters. Tests that
 * need a scan held at a known point give a page of their own a scripted controller, and a slower
 * one scans real bundles. Clicks, filter edits and scan completions arrive through the message
 * loop, so the tests pump it before checking what they caused.
 */
#include "ui/settings/PluginsSettingsPanel.h"
#include "hosting/PluginListStore.h"
#include "hosting/ScanController.h"
#include "hosting/ScanTestSupport.h"
#include "processor/PluginProcessor.h"
#include "processor/TemporaryHome.h"
#include "support/MessagePump.h"
#include "ui/settings/PluginsSettingsTab.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsViewTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    constexpr auto standalone = juce::AudioProcessor::wrapperType_Standalone;

    // JUCE takes a processor's wrapper type from this setting at the moment the processor is
    // constructed, so the scope has to exist before the processor does. Putting the type back to
    // undefined keeps processors made by later tests from inheriting it.
    struct WrapperScope
    {
        explicit WrapperScope (juce::AudioProcessor::WrapperType type) { juce::AudioProcessor::setTypeOfNextNewPlugin (type); }
        ~WrapperScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
    };

    // Both points are in the component's own coordinates, and downAt becomes the event's
    // mouse-down position. The moved flag is fixed at false, so a component can tell a drag from a
    // click by the distance between the two points, not by that flag.
    juce::MouseEvent mouseAt (juce::Component& component, juce::Point<int> position, juce::Point<int> downAt)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), juce::ModifierKeys::leftButtonModifier,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, downAt.toFloat(), now, 1, false);
    }

    void pressAndRelease (juce::Component& component, juce::Point<int> down, juce::Point<int> up)
    {
        // The handlers are called directly, without hit testing or the message loop, so their
        // effects can be checked straight after the call. The release carries the press position
        // too, which lets the component compare both ends.
        component.mouseDown (mouseAt (component, down, down));
        component.mouseUp (mouseAt (component, up, down));
    }

    juce::PluginDescription describe (const juce::String& name, const juce::String& maker, const juce::String& format, const juce::String& file)
    {
        juce::PluginDescription d;
        d.name = name;
        d.manufacturerName = maker;
        d.pluginFormatName = format;
        d.fileOrIdentifier = file;
        // Taken from the path, so repeated calls for one file agree on the id and no test has to
        // supply a number.
        d.uniqueId = file.hashCode();
        d.category = "Fx";
        return d;
    }

    /** The Plugins tab of a settings view over a real processor of the chosen build, under a
        temporary HOME, with the page at 600 x 560. */
    struct PluginsPageFixture
    {
        // The scope member takes the type before the processor's default initialiser runs. The
        // body runs after all members exist, so the view can be sized and switched here.
        explicit PluginsPageFixture (juce::AudioProcessor::WrapperType type = standalone) : scope (type)
        {
            view->setSize (800, 640);
            view->selectTab (SettingsView::Tab::plugins);
        }

        // The view was built on the processor, so it goes while the processor and the temporary
        // home still exist.
        ~PluginsPageFixture() { view.reset(); }

        PluginListStore& store() { return processor->getPluginListStore(); }
        // Dereferences without a check, so it may be called only while the Plugins tab is
        // selected. The reference ends with the page: selecting another tab destroys it.
        PluginsSettingsPanel& panel() { return *panelOf<PluginsSettingsTab> (*view); }

        /** The plug-in state as the settings file holds it, read by a store of its own. */
        std::unique_ptr<PluginListStore> reread() const { return std::make_unique<PluginListStore> (SettingsStore::makeOptions(), SettingsStore::fileLock()); }

        /** Types into the filter; the editor reports its change through the message loop. */
        void filter (const juce::String& text)
        {
            panel().getFilterEditor().setText (text, true);
            pumpFor (10);
        }

        // Names come back in display order, so comparing the result checks sorting as well as
        // filtering.
        juce::StringArray rowNames()
        {
            juce::StringArray names;
            for (const auto& row : panel().getPluginRows().getRows())
                names.add (row.name);
            return names;
        }

        // Declaration order is construction order and matters here: the home must be in place
        // before the processor opens its settings, the wrapper type before the processor is made,
        // and the processor before the view that refers to it.
        TemporaryHome home;
        WrapperScope scope;
        std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
        std::unique_ptr<SettingsView> view = std::make_unique<SettingsView> (*processor);
    };

    /** A controller on the processor's store whose scan waits in its file list until released,
        then examines one file through a fake worker that `launches` says may start or not. */
    struct ScriptedScan
    {
        explicit ScriptedScan (PluginListStore& store, bool launches = true)
            : controller (
                store, standalone, [launches]
                {
                    // The controller calls this factory when it wants a worker; launches is copied
                    // into both lambdas, so neither depends on the constructor's argument still
                    // being alive.
                    auto fake = std::make_unique<FakeTransport>();
                    fake->onLaunch = [launches]
                    { return launches; };
                    return fake; },
                [this]
                {
                    // Looks at the flag every 2 ms. While this waits, the controller counts as
                    // running with nothing listed yet, which is the state the tests want to
                    // examine.
                    while (! release.load())
                        std::this_thread::sleep_for (std::chrono::milliseconds (2));
                    return std::vector<ScanItem> { ScanItem { "VST3", { "/x/Waiting.vst3" } } };
                })
        {
        }

        // The flag has to be set first: without it the file list would wait forever and the
        // controller would never stop. Pumping until it has stopped keeps the lambda that captured
        // this from outliving the object, also when a failed assertion leaves a test early.
        ~ScriptedScan()
        {
            release = true;
            pumpUntil ([this]
                       { return ! controller.isRunning(); });
        }

        // Declared before the controller so that it is ready before the file list can read it and
        // is destroyed after the controller. Atomic, because the list may wait on another thread
        // than the one that sets it.
        std::atomic<bool> release { false };
        ScanController controller;
    };

    // Inheriting the page fixture lets test bodies use its members by bare name. It is built with
    // the default standalone type; the plug-in build has a test that makes the fixture itself.
    class PluginsSettingsPanelTest : public ::testing::Test, protected PluginsPageFixture
    {
    };
} // namespace

TEST_F (PluginsSettingsPanelTest, TheTabBuildsThePageAndLaysOutItsScanButtons)
{
    // Comes first because panel() dereferences this same result.
    ASSERT_NE (panelOf<PluginsSettingsTab> (*view), nullptr);
    EXPECT_EQ (panel().getParentComponent(), &view->getContent());
    EXPECT_EQ (panel().getBounds(), view->getContent().getLocalBounds());

    panel().setSize (600, 560);
    const juce::TextButton* buttons[] = { &panel().getRescanButton(), &panel().getRescanChangedButton(), &panel().getCancelButton() };
    // Pairs of left edge and width, with 4 px between buttons: 2 + 106 + 4 = 112, then 112 + 136 +
    // 4 = 252. Changing one width moves the buttons after it.
    const std::pair<int, int> expected[] = { { 2, 106 }, { 112, 136 }, { 252, 86 } };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (buttons[i]->getX(), expected[i].first) << i;
        EXPECT_EQ (buttons[i]->getWidth(), expected[i].second) << i;
        EXPECT_EQ (buttons[i]->getY(), 2);
        EXPECT_EQ (buttons[i]->getHeight(), 30);
    }
    EXPECT_EQ (panel().getFilterEditor().getBounds(), juce::Rectangle<int> (0, 84, 600, 30));

    // Another tab drops the page; coming back builds a new one.
    view->selectTab (SettingsView::Tab::engine);
    EXPECT_EQ (panelOf<PluginsSettingsTab> (*view), nullptr);
}

TEST_F (PluginsSettingsPanelTest, TheStatusCountsKnownPlugins)
{
    EXPECT_EQ (panel().getStatusLabel().getText(), "0 plugins available.");
    // This goes straight into the list, past the page, so the status is refreshed by hand. The
    // count of one also checks the singular wording.
    store().knownList.addType (describe ("Alpha", "Maker", "VST3", "/x/Alpha.vst3"));
    panel().updateStatus();
    EXPECT_EQ (panel().getStatusLabel().getText(), "1 plugin available.");
    EXPECT_FALSE (panel().getStandaloneOnlyLabel().isVisible());
    EXPECT_TRUE (panel().getRescanButton().isEnabled());
    EXPECT_FALSE (panel().getCancelButton().isEnabled());
}

TEST_F (PluginsSettingsPanelTest, DuringAScanEveryEditRefusesAndTheEndRebuildsOnce)
{
    // The entry and the folder are stored before the page is built, so there is something each
    // refused edit could have removed.
    store().addToBlacklist ("/x/Broken.vst3");
    const auto folder = home.getFolder().getChildFile ("scan");
    ASSERT_TRUE (folder.createDirectory());
    store().setScanConfig ({ folder.getFullPathName() }, {});
    // Declared before the page so that the page is destroyed first and never holds a pointer to a
    // dead controller.
    ScriptedScan scan (store());
    PluginsSettingsPanel page (*processor, &scan.controller);
    page.setSize (600, 560);

    ASSERT_TRUE (scan.controller.setForceRescan (true));
    page.updateStatus();
    EXPECT_EQ (page.getStatusLabel().getText(), "Scanning 0 / 0  ");
    // With the list still held back the count is 0 of 0. The progress must come out as exactly
    // 0.0, not as the NaN that dividing the two would give.
    EXPECT_EQ (page.getProgress(), 0.0);
    EXPECT_TRUE (page.getProgressBar().isVisible());
    EXPECT_TRUE (page.getCancelButton().isEnabled());
    EXPECT_FALSE (page.getRescanButton().isEnabled());
    EXPECT_FALSE (page.canEdit());

    // Buttons made while the scan runs start disabled, not at the next tick.
    page.rebuildList();
    ASSERT_EQ (page.getBlacklistRemoveButtons().size(), 1);
    EXPECT_FALSE (page.getBlacklistRemoveButtons()[0]->isEnabled());
    EXPECT_FALSE (page.getBlacklistRescanButtons()[0]->isEnabled());
    ASSERT_EQ (page.getFolderRemoveButtons().size(), 1);
    EXPECT_FALSE (page.getFolderRemoveButtons()[0]->isEnabled());

    // Called directly, the edits refuse too.
    page.removeBlacklisted ("/x/Broken.vst3");
    page.clearBlacklistAndRebuild();
    page.rescanBlacklisted ("/x/Broken.vst3");
    page.removeSearchFolder (folder.getFullPathName());
    // The home folder exists, so it would be accepted at another time; a refusal here can only
    // come from the running scan.
    page.onFolderChosen (home.getFolder());
    ASSERT_FALSE (page.getFormatToggles().isEmpty());
    // Changed silently and then applied by hand, as if the user had clicked. The refusal must also
    // turn the toggle back on, or the page would show a choice that the store does not hold.
    page.getFormatToggles()[0]->setToggleState (false, juce::dontSendNotification);
    page.applyFormatToggles();
    EXPECT_TRUE (page.getFormatToggles()[0]->getToggleState());
    EXPECT_EQ (store().getBlacklist(), juce::StringArray ("/x/Broken.vst3"));
    EXPECT_EQ (store().getSearchPaths(), juce::StringArray (folder.getFullPathName()));
    // An empty set means that all formats are enabled, so a set that is still empty shows that the
    // switched-off toggle was not stored.
    EXPECT_TRUE (store().getEnabledFormats().isEmpty());
    page.startScan (false);

    // Read before the cancel, so that a rebuild caused by either the cancel or the completion is
    // counted.
    const auto rebuildsBefore = page.getRebuildCount();
    // Cancelling before the release means the scan is already called off when its file list
    // returns, so it ends as cancelled rather than with a worker's result.
    page.cancelScan();
    scan.release = true;
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! scan.controller.isRunning(); }));
    // Repeats the page's periodic update by hand with a little pumping between, so the completion
    // message can arrive before or after the tick that notices the end. A second rebuild at a
    // later tick would make the difference 2.
    for (int tick = 0; tick < 20; ++tick)
    {
        page.updateStatus();
        pumpFor (2);
    }
    // The tick that sees the end and the scan's own completion rebuild once between them.
    EXPECT_EQ (page.getRebuildCount() - rebuildsBefore, 1);
    EXPECT_EQ (page.getStatusLabel().getText(), "Scan cancelled.");
    EXPECT_FALSE (page.getProgressBar().isVisible());
    EXPECT_TRUE (page.getBlacklistRemoveButtons()[0]->isEnabled());
}

TEST_F (PluginsSettingsPanelTest, TheLastScansOutcomeNamesItself)
{
    {
        // A full scan outside the standalone program reports itself unavailable.
        ScanController plugin (store(), juce::AudioProcessor::wrapperType_VST3, []
                               { return std::make_unique<FakeTransport>(); });
        PluginsSettingsPanel page (*processor, &plugin);
        // The request is accepted even though no scan can follow; the refusal shows up as the
        // outcome once the controller has stopped.
        ASSERT_TRUE (plugin.setForceRescan (false));
        ASSERT_TRUE (pumpUntil ([&]
                                { return ! plugin.isRunning(); }));
        page.updateStatus();
        EXPECT_EQ (page.getStatusLabel().getText(), "Scanning is available in the Standalone app only.");
    }
    // Here the worker refuses to launch. The released list hands over one file, which makes the
    // controller ask for a worker and fail.
    ScriptedScan failing (store(), false);
    PluginsSettingsPanel page (*processor, &failing.controller);
    ASSERT_TRUE (failing.controller.setForceRescan (false));
    failing.release = true;
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! failing.controller.isRunning(); }));
    page.updateStatus();
    EXPECT_EQ (page.getStatusLabel().getText(), "Scanner unavailable - could not launch the scan process.");
}

TEST_F (PluginsSettingsPanelTest, TheFilterAndTheBlacklistShapeTheLists)
{
    // Mixed case tests the order: by plain character codes "Beta Verb" would come before "alpha
    // comp". "Gone" is both known and blacklisted, while "Missing" is blacklisted without being
    // known.
    store().knownList.addType (describe ("Beta Verb", "ZAM Audio", "VST3", "/x/Beta.vst3"));
    store().knownList.addType (describe ("alpha comp", "Other", "VST3", "/x/Alpha.vst3"));
    store().knownList.addType (describe ("Gone", "Other", "VST3", "/x/Gone.vst3"));
    store().addToBlacklist ("/x/Gone.vst3");
    store().addToBlacklist ("/x/Missing.vst3");

    struct Case
    {
        const char* filter;
        juce::StringArray rows;
        int blacklistRows;
    };
    // A blacklisted plug-in is left out of the rows, so "Gone" is absent even with no filter.
    // Three spaces count as no filter. "ZAM" matches a maker, not a name, and no blacklisted path.
    // "gone" finds the path /x/Gone.vst3 despite its case, giving one blacklist line and no
    // plug-in row.
    const Case cases[] = {
        { "", { "alpha comp", "Beta Verb" }, 2 },
        { "   ", { "alpha comp", "Beta Verb" }, 2 },
        { "ZAM", { "Beta Verb" }, 0 },
        { "gone", {}, 1 },
    };
    // The store was filled behind the page's back. The first case sets an empty text on an editor
    // that is already empty, which reports no change, so the lists must be current beforehand.
    panel().rebuildList();
    for (const auto& c : cases)
    {
        filter (c.filter);
        EXPECT_EQ (rowNames(), c.rows) << c.filter;
        EXPECT_EQ (panel().getBlacklistRows().getLines().size(), c.blacklistRows) << c.filter;
        EXPECT_EQ (panel().getBlacklistRemoveButtons().size(), c.blacklistRows) << c.filter;
        EXPECT_EQ (panel().getRemoveAllButton().isVisible(), c.blacklistRows > 0) << c.filter;
    }

    // Hidden by the filter or not, "Remove All" clears the whole blacklist.
    filter ("ZAM");
    panel().clearBlacklistAndRebuild();
    EXPECT_TRUE (store().getBlacklist().isEmpty());
    // Read through a second store, so the cleared list must have reached the file and not just
    // memory.
    EXPECT_TRUE (reread()->getBlacklist().isEmpty());
    filter ("");
    // Once off the blacklist, "Gone" returns to the plug-in rows.
    EXPECT_EQ (rowNames(), juce::StringArray ({ "alpha comp", "Beta Verb", "Gone" }));

    // Remove on a row takes its entry off the blacklist.
    store().addToBlacklist ("/x/Missing.vst3");
    panel().rebuildList();
    ASSERT_EQ (panel().getBlacklistRemoveButtons().size(), 1);
    // triggerClick posts the click to the message loop, so nothing has happened until the pump
    // below runs.
    panel().getBlacklistRemoveButtons()[0]->triggerClick();
    pumpFor (20);
    EXPECT_TRUE (store().getBlacklist().isEmpty());
    EXPECT_EQ (panel().getBlacklistRows().getLines().size(), 0);
}

TEST_F (PluginsSettingsPanelTest, FoldersAreStoredOnceAndRemovedWithTheirCopies)
{
    const auto folder = home.getFolder().getChildFile ("vst");
    ASSERT_TRUE (folder.createDirectory());
    // Completions are kept instead of answered, which leaves the chooser open for as long as the
    // test likes. The Add button must stay disabled meanwhile, so that a second chooser cannot
    // open.
    std::vector<std::function<void (const juce::File&)>> pending;
    panel().setFolderChooser ([&] (std::function<void (const juce::File&)> onChosen)
                              { pending.push_back (std::move (onChosen)); });

    // The second round picks the same folder again, and the store must still hold it once.
    for (int i = 0; i < 2; ++i)
    {
        panel().getAddFolderButton().triggerClick();
        pumpFor (10);
        // One completion per round shows that each click opened exactly one chooser.
        ASSERT_EQ (pending.size(), static_cast<size_t> (i + 1));
        EXPECT_FALSE (panel().getAddFolderButton().isEnabled());
        pending.back() (folder);
        EXPECT_TRUE (panel().getAddFolderButton().isEnabled());
    }
    EXPECT_EQ (store().getSearchPaths(), juce::StringArray (folder.getFullPathName()));
    EXPECT_EQ (reread()->getSearchPaths(), juce::StringArray (folder.getFullPathName()));
    EXPECT_EQ (panel().getFolderRows().getLines(), juce::StringArray (folder.getFullPathName()));

    // A cancelled chooser and a file that is no folder add nothing.
    panel().onFolderChosen ({});
    // This path was never created. The empty file above is what a cancelled chooser hands back.
    panel().onFolderChosen (home.getFolder().getChildFile ("none"));
    EXPECT_EQ (store().getSearchPaths().size(), 1);

    // Written straight to the store, past the page's check for duplicates. Removing the first row
    // must take the copy in the third with it, so three rows become one.
    store().setScanConfig ({ folder.getFullPathName(), "/other", folder.getFullPathName() }, {});
    panel().rebuildList();
    ASSERT_EQ (panel().getFolderRemoveButtons().size(), 3);
    panel().getFolderRemoveButtons()[0]->triggerClick();
    pumpFor (20);
    EXPECT_EQ (reread()->getSearchPaths(), juce::StringArray ("/other"));
    EXPECT_EQ (panel().getFolderRemoveButtons().size(), 1);

    // A completion after the page went does nothing.
    panel().getAddFolderButton().triggerClick();
    pumpFor (10);
    // Copied before the tab changes, so the call below reaches a page that no longer exists. The
    // folder is real and not in the store, so it would have been added had the page still been
    // there.
    auto late = pending.back();
    view->selectTab (SettingsView::Tab::engine);
    late (folder);
    EXPECT_EQ (store().getSearchPaths(), juce::StringArray ("/other"));
}

TEST_F (PluginsSettingsPanelTest, SwitchingOffTheLastFormatTurnsAllOnAndStoresTheEmptySet)
{
    auto& toggles = panel().getFormatToggles();
    ASSERT_FALSE (toggles.isEmpty());
    // Nothing is stored at this point, and an empty set shows as every format switched on.
    for (auto* toggle : toggles)
        EXPECT_TRUE (toggle->getToggleState());

    // Set without notification so that no click handler applies a half-changed set;
    // applyFormatToggles then reads them all at once.
    for (auto* toggle : toggles)
        toggle->setToggleState (false, juce::dontSendNotification);
    panel().applyFormatToggles();
    for (auto* toggle : toggles)
        EXPECT_TRUE (toggle->getToggleState());
    EXPECT_TRUE (reread()->getEnabledFormats().isEmpty());

    // Switching off a lone format is the case already covered above, so a partial set needs at
    // least two.
    if (toggles.size() > 1)
    {
        toggles[0]->setToggleState (false, juce::dontSendNotification);
        panel().applyFormatToggles();
        // Label and toggle share an index, and the label's text is the name under which the format
        // is stored.
        EXPECT_FALSE (reread()->getEnabledFormats().contains (panel().getFormatLabels()[0]->getText()));
        toggles[0]->setToggleState (true, juce::dontSendNotification);
        panel().applyFormatToggles();
        // With every format on again the store goes back to the empty set instead of listing them
        // all.
        EXPECT_TRUE (reread()->getEnabledFormats().isEmpty());
    }
}

TEST_F (PluginsSettingsPanelTest, OnePluginInTwoFormatsSharesOneStar)
{
    store().knownList.addType (describe ("Echo", "Maker", "VST3", "/x/Echo.vst3"));
    // The maker differs in case and in surrounding spaces, and the format and path differ too. One
    // star for both rows means that none of these differences enters the favourite's key.
    store().knownList.addType (describe ("Echo", " maker ", "AU", "/x/Echo.component"));
    panel().rebuildList();
    auto& rows = panel().getPluginRows();
    ASSERT_EQ (rows.rowCount(), 2);
    // Two rows of 40 px each fill the height exactly.
    rows.setSize (400, 80);

    // A release 7 px away from the press is no click.
    const auto star0 = rows.starBounds (0).getCentre();
    pressAndRelease (rows, star0, star0 + juce::Point<int> (0, 7));
    EXPECT_TRUE (store().getFavourites().isEmpty());
    // A press on one star and a release on the other toggles nothing.
    pressAndRelease (rows, star0, rows.starBounds (1).getCentre());
    EXPECT_TRUE (store().getFavourites().isEmpty());

    pressAndRelease (rows, star0, star0);
    EXPECT_EQ (store().getFavourites().size(), 1);

    // Both rows paint a filled star; a click on the second one clears the shared key.
    juce::Image image (juce::Image::ARGB, 400, 80, true);
    {
        // The context has its own block so that drawing is finished before pixels are read.
        juce::Graphics g (image);
        rows.paintEntireComponent (g, false);
    }
    // Looks at x = 376 and y = 20, then 60: the middle height of each row, 24 px in from the right
    // edge. A single click filled both stars.
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ (image.getPixelAt (400 - 24, 40 * r + 20).getARGB(), 0xfff2c14eu) << r;
    const auto star1 = rows.starBounds (1).getCentre();
    pressAndRelease (rows, star1, star1);
    EXPECT_TRUE (store().getFavourites().isEmpty());
}

TEST_F (PluginsSettingsPanelTest, ListsPaintStripesOnlyUnderRows)
{
    store().addToBlacklist ("/x/One.vst3");
    store().addToBlacklist ("/x/Two.vst3");
    panel().rebuildList();
    auto& lines = panel().getBlacklistRows();
    // 120 px hold the two 40 px rows and one row's height of empty space below them.
    lines.setSize (400, 120);
    juce::Image image (juce::Image::ARGB, 400, 120, true);
    {
        juce::Graphics g (image);
        lines.paint (g);
    }
    // Row 0 unstriped, row 1 striped, below the rows nothing.
    EXPECT_EQ (image.getPixelAt (390, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (390, 60).getAlpha(), 0x59);
    EXPECT_EQ (image.getPixelAt (390, 100).getAlpha(), 0);
    // The line's text shows in its row, left of the buttons' reserve.
    auto inked = 0;
    // Scans 112 x 20 pixels for ones more than half opaque. The low threshold asks that text is
    // there without tying the test to a font's exact shape.
    for (int x = 8; x < 120; ++x)
        for (int y = 10; y < 30; ++y)
            inked += image.getPixelAt (x, y).getAlpha() > 0x80 ? 1 : 0;
    EXPECT_GT (inked, 20);

    // Painting a component that was never given rows must neither fail nor draw a stripe.
    pluginsPage::RowsComponent empty;
    empty.setSize (100, 80);
    juce::Image blank (juce::Image::ARGB, 100, 80, true);
    {
        juce::Graphics g (blank);
        empty.paint (g);
    }
    EXPECT_EQ (blank.getPixelAt (50, 60).getAlpha(), 0);
}

TEST_F (PluginsSettingsPanelTest, ARescanWithNothingToScanKeepsTheEntry)
{
    // The file does not exist, so no scan can start for it. Dropping the entry anyway would take
    // it off the blacklist without its ever having been examined.
    store().addToBlacklist ("/x/NotThere.txt");
    panel().rebuildList();
    panel().rescanBlacklisted ("/x/NotThere.txt");
    EXPECT_EQ (store().getBlacklist(), juce::StringArray ("/x/NotThere.txt"));
    EXPECT_FALSE (processor->getScanController().isRunning());
}

TEST (PluginsSettingsPanelPlugin, ThePluginBuildShowsTheListsAndEditsNothing)
{
    PluginsPageFixture fixture (juce::AudioProcessor::wrapperType_VST3);
    auto& panel = fixture.panel();
    auto& store = fixture.store();
    store.knownList.addType (describe ("Echo", "Maker", "VST3", "/x/Echo.vst3"));
    store.addToBlacklist ("/x/Bad.vst3");
    // The store itself accepts changes under this wrapper type; the refusals checked below come
    // from the page.
    store.setScanConfig ({ "/somewhere" }, {});
    // The button lists are filled here, which the access to index 0 below depends on.
    panel.rebuildList();
    panel.updateStatus();

    EXPECT_TRUE (panel.getStandaloneOnlyLabel().isVisible());
    EXPECT_EQ (panel.getStandaloneOnlyLabel().getText(), "Plugin scanning is available in the Standalone app only.");
    EXPECT_FALSE (panel.getRescanButton().isEnabled());
    EXPECT_FALSE (panel.getAddFolderButton().isEnabled());
    EXPECT_FALSE (panel.getBlacklistRemoveButtons()[0]->isEnabled());
    EXPECT_TRUE (panel.getFilterEditor().isEnabled());

    panel.startScan (false);
    EXPECT_FALSE (fixture.processor->getScanController().isRunning());
    panel.removeBlacklisted ("/x/Bad.vst3");
    panel.clearBlacklistAndRebuild();
    panel.removeSearchFolder ("/somewhere");
    // An existing folder, so it is the build and not the path that makes the page refuse.
    panel.onFolderChosen (fixture.home.getFolder());
    EXPECT_EQ (store.getBlacklist(), juce::StringArray ("/x/Bad.vst3"));
    EXPECT_EQ (store.getSearchPaths(), juce::StringArray ("/somewhere"));

    // The star still works.
    auto& rows = panel.getPluginRows();
    rows.setSize (400, 40);
    const auto star = rows.starBounds (0).getCentre();
    pressAndRelease (rows, star, star);
    EXPECT_EQ (store.getFavourites().size(), 1);
}

TEST (PluginsSettingsPanelSlow, ARealScanListsTheTestPluginAndBlacklistsTheCrashingOne)
{
    PluginsPageFixture fixture;
    const auto folder = fixture.home.getFolder().getChildFile ("plugins");
    // The scan works on copies under the temporary home. copyDirectoryTo creates missing parent
    // folders, so the plugins folder needs no separate step.
    for (const auto& bundle : { goodBundle(), crashBundle() })
        ASSERT_TRUE (bundle.copyDirectoryTo (folder.getChildFile (bundle.getFileName())));
    fixture.store().setScanConfig ({ folder.getFullPathName() }, {});
    auto& panel = fixture.panel();
    panel.startScan (false);
    ASSERT_TRUE (fixture.processor->getScanController().isRunning());
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                // Updating the status on each check does the work of the page's
                                // periodic tick while the scan runs.
                                panel.updateStatus();
                                return ! fixture.processor->getScanController().isRunning(); },
                            180000));
    // The controller may stop before its last messages are delivered; this gives the lists time to
    // be rebuilt.
    pumpFor (50);
    panel.updateStatus();
    EXPECT_TRUE (fixture.rowNames().contains ("Tulo Scan Good")) << fixture.rowNames().joinIntoString (", ");
    // The blacklist holds the full path of the copy, not that of the original bundle.
    const auto crashed = folder.getChildFile (crashBundle().getFileName()).getFullPathName();
    EXPECT_TRUE (fixture.store().getBlacklist().contains (crashed));
    EXPECT_EQ (panel.getBlacklistRemoveButtons().size(), fixture.store().getBlacklist().size());
    // The count is left open; the ending alone tells a finished scan from the cancelled or
    // unavailable texts.
    EXPECT_TRUE (panel.getStatusLabel().getText().endsWith (" available.")) << panel.getStatusLabel().getText();
}
} // namespace tulo::test

namespace tulo::test
{
TEST_F (PluginsSettingsPanelTest, TheListsTakeThePageAndNoHeadingLiesOverThem)
{
    // Twenty rows of 40 px ask for 800 px, more than the smaller views have in all, so the list
    // has to be cut to the space left over.
    for (int i = 0; i < 20; ++i)
        store().knownList.addType (describe ("Plugin " + juce::String (i), "Maker", "VST3", "/x/P" + juce::String (i) + ".vst3"));
    store().addToBlacklist ("/x/Broken.vst3");
    // Passing the stored formats back in changes the folders alone.
    store().setScanConfig ({ "/x/plugins" }, store().getEnabledFormats());
    panel().rebuildList();

    for (const auto viewHeight : { 560, 640, 800, 1000 })
    {
        SCOPED_TRACE ("view " + juce::String (viewHeight) + " high");
        view->setSize (800, viewHeight);
        auto& page = panel();
        ASSERT_EQ (page.getBlacklistRemoveButtons().size(), 1);
        ASSERT_EQ (page.getFolderRemoveButtons().size(), 1);

        const juce::Rectangle<int> lists[] = { page.getPluginViewport().getBounds(), page.getBlacklistViewport().getBounds(), page.getFolderViewport().getBounds() };
        const juce::Rectangle<int> headings[] = { page.getBlacklistHeader().getBounds(), page.getFoldersHeader().getBounds(), page.getFormatsHeader().getBounds() };
        for (const auto& list : lists)
            for (const auto& heading : headings)
                EXPECT_FALSE (list.intersects (heading)) << list.toString() << " under " << heading.toString();

        // From the filter down to the format row, one after the other with small gaps only.
        const juce::Rectangle<int> column[] = { page.getFilterEditor().getBounds(), lists[0], headings[0], lists[1], headings[1], page.getAddFolderButton().getBounds().expanded (2), lists[2],
                                                headings[2], page.getFormatToggles()[0]->getBounds() };
        for (size_t i = 1; i < std::size (column); ++i)
        {
            // A negative gap means that two parts overlap; one above 6 means that space is wasted
            // between them.
            const auto gap = column[i].getY() - column[i - 1].getBottom();
            EXPECT_GE (gap, 0) << i;
            EXPECT_LE (gap, 6) << i;
        }
        EXPECT_EQ (column[std::size (column) - 1].getBottom(), page.getHeight()) << "down to the page's foot";

        // The short lists take the rows they hold; the known plug-ins get all the rest.
        EXPECT_EQ (lists[1].getHeight(), 40);
        EXPECT_EQ (lists[2].getHeight(), 40);
        // Whole rows by integer division: 120 px pass as 3, while 119 px count as 2 and fail.
        EXPECT_GE (lists[0].getHeight() / 40, 3) << "rows of known plug-ins in view";
    }
}
} // namespace tulo::test
