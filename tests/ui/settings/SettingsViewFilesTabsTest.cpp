/*
 * Clicks through the files, help and storage tabs and checks the saved settings, the callbacks and
 * the files left on disk. The storage fixture points the audio store at a temporary folder, and
 * its tests write files of a chosen age there before opening the tab, so the panel has known rows
 * to list. Clicks on buttons and list rows then lead to the view's confirmation dialog, and its
 * answer decides whether a file goes. A rebuilt tab has new components, so references to the old
 * ones have to be fetched again.
 */
#include "ui/settings/SettingsViewTestSupport.h"

#include "project/document/ProjectFolders.h"
#include "support/TemporaryFolder.h"
#include "ui/settings/FilesSettingsTab.h"
#include "ui/settings/StoragePanel.h"
#include "ui/settings/StorageSettingsTab.h"

namespace
{
namespace id = tulo::ids;
using Tab = tulo::SettingsView::Tab;

struct SettingsViewFilesTabs : tulo::test::SettingsViewFixture
{
    // A row's caption and its control can share one ID, so the flag picks between them: false
    // skips labels, true accepts nothing else. Asking for a Label therefore needs true. Null means
    // that no direct child matches.
    template <typename Type = juce::Component>
    Type* byId (const juce::String& componentId, bool caption = false)
    {
        for (auto* child : view->getContent().getChildren())
            if (child->getComponentID() == componentId && (dynamic_cast<juce::Label*> (child) != nullptr) == caption)
                if (auto* typed = dynamic_cast<Type*> (child))
                    return typed;
        return nullptr;
    }
};

/** A view on the storage tab over a temporary store folder. */
struct SettingsViewStorageTab : SettingsViewFilesTabs
{
    // The folder is derived from the base, so the base has to be set first. That base is not part
    // of the fixture and would stay in force for later tests, which is why the destructor clears
    // it.
    SettingsViewStorageTab()
    {
        tulo::project::setAudioStoreBase (base);
        folder = tulo::project::audioStoreFolder();
        folder.createDirectory();
    }

    // The view is closed before the store it shows is redirected and its folder deleted.
    ~SettingsViewStorageTab() override
    {
        view.reset();
        tulo::project::setAudioStoreBase ({});
        base.deleteRecursively();
    }

    // Every file is ten bytes long, which is where the "10 B" and "20 B" in the tests come from.
    // The time is set after the text, because writing would move it back to now.
    juce::File write (const juce::String& name, juce::int64 ageMs)
    {
        auto file = folder.getChildFile (name);
        file.replaceWithText ("0123456789");
        file.setLastModificationTime (juce::Time (juce::Time::currentTimeMillis() - ageMs));
        return file;
    }

    // Uses EXPECT because the fatal ASSERT macros work only in functions that return void.
    tulo::StoragePanel& openStorage()
    {
        selectTab (Tab::storage);
        auto* panel = tulo::test::panelOf<tulo::StorageSettingsTab> (*view);
        EXPECT_NE (panel, nullptr);
        return *panel;
    }

    static juce::Image paintList (tulo::StoragePanel& panel)
    {
        auto& list = panel.getList();
        return list.createComponentSnapshot (list.getLocalBounds(), false);
    }

    juce::File base = tulo::test::createUniqueTemporaryFolder ("tulo-store-base");
    juce::File folder;
};

/** How many pixels of the area differ from the colour at its top-left corner. */
int inkIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // The corner pixel has to be plain background; if ink covered it, the count would be of the
    // background instead.
    const auto background = image.getPixelAt (area.getX(), area.getY());
    auto count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != background)
                ++count;
    return count;
}
} // namespace

TEST_F (SettingsViewFilesTabs, AChosenTuloFolderStoresItsParentAndDocumentsStoresTheDefault)
{
    const auto music = tulo::test::createUniqueTemporaryFolder ("tulo-music");
    // Only one answer is queued. The first click on the change button uses it up, so the later
    // click finds none and acts as a cancelled chooser.
    prompts->chosenFiles.push_back (music.getChildFile ("Tulo"));
    selectTab (Tab::files);
    auto* change = byId<juce::TextButton> ("settings.files.change");
    auto* useDocuments = byId<juce::TextButton> ("settings.files.default");
    auto* files = page<tulo::FilesSettingsTab>();
    ASSERT_NE (files, nullptr);
    auto* info = files->getFilesInfoLabel();
    ASSERT_NE (change, nullptr);
    ASSERT_NE (useDocuments, nullptr);
    ASSERT_NE (info, nullptr);
    EXPECT_FALSE (useDocuments->isEnabled());
    EXPECT_EQ (info->getBounds(), juce::Rectangle<int> (0, 0, view->getContent().getWidth(), 40));

    tulo::test::clickOn (*change);
    ASSERT_EQ (prompts->choosers.size(), 1u);
    EXPECT_EQ (prompts->choosers[0].title, "Choose where the Tulo folder goes");
    // The chosen folder is already called "Tulo", so its parent is saved; otherwise the files
    // would end up in a "Tulo" inside a "Tulo".
    EXPECT_EQ (stored (id::tuloFolderLocation).toString(), music.getFullPathName());
    EXPECT_EQ (info->getText(), "Projects and exports are saved in " + music.getChildFile ("Tulo").getFullPathName());
    EXPECT_TRUE (useDocuments->isEnabled());

    // On a case-sensitive file system a folder "tulo" is not the program's folder.
    files->applyTuloFolderLocation (music.getChildFile ("tulo"));
    EXPECT_EQ (stored (id::tuloFolderLocation).toString(), music.getChildFile ("tulo").getFullPathName());

    // The documents folder is the default, and the default is saved as an empty string, which also
    // disables the button that leads back to it.
    files->applyTuloFolderLocation (tulo::project::documentsFolder());
    EXPECT_EQ (stored (id::tuloFolderLocation).toString(), "");
    EXPECT_FALSE (useDocuments->isEnabled());
    EXPECT_EQ (info->getText(), "Projects and exports are saved in " + tulo::project::documentsFolder().getChildFile ("Tulo").getFullPathName());

    files->applyTuloFolderLocation (music);
    tulo::test::clickOn (*useDocuments);
    EXPECT_EQ (stored (id::tuloFolderLocation).toString(), "");

    // A cancelled chooser stores nothing.
    files->applyTuloFolderLocation (music);
    tulo::test::clickOn (*change);
    EXPECT_EQ (stored (id::tuloFolderLocation).toString(), music.getFullPathName());
    files->applyTuloFolderLocation ({});
    music.deleteRecursively();
}

TEST_F (SettingsViewFilesTabs, HelpRowsCallTheViewsCallbacksAndNewsOnlyWhenOffered)
{
    selectTab (Tab::help);
    auto* manual = byId<juce::TextButton> ("settings.help.manual");
    ASSERT_NE (manual, nullptr);
    EXPECT_EQ (manual->getButtonText(), "Open manual...");
    EXPECT_EQ (byId ("settings.help.news"), nullptr);
    tulo::test::clickOn (*manual); // nothing set: nothing happens

    auto manuals = 0;
    view->setOnOpenManual ([&manuals]
                           { ++manuals; });
    view->setOnShowNews ([] {});
    // The news row depends on its callback being set when the page is built, so the tab has to be
    // left and entered again.
    selectTab (Tab::engine);
    selectTab (Tab::help);
    ASSERT_NE (byId<juce::TextButton> ("settings.help.news"), nullptr);
    EXPECT_EQ (byId<juce::Label> ("settings.help.news", true)->getText(), "News");
    tulo::test::clickOn (*byId<juce::TextButton> ("settings.help.manual"));
    EXPECT_EQ (manuals, 1);
}

TEST_F (SettingsViewStorageTab, AnEmptyStoreSaysSoWithNothingToDelete)
{
    auto& panel = openStorage();
    EXPECT_EQ (panel.getBounds(), view->getContent().getLocalBounds());
    EXPECT_EQ (panel.getSummaryLabel().getText(), "0 entries, 0 B");
    EXPECT_FALSE (panel.getDeleteButton().isEnabled());
    const auto image = paintList (panel);
    EXPECT_GT (inkIn (image, { 8, 0, 200, 34 }), 20) << "the empty text in the first row";

    // Three buttons of 92 with gaps of 8 take 292 of the 300 pixels. At 600 they are 160 wide, so
    // the third starts at 2 * (160 + 8) = 336 and the row is not filled.
    panel.setBounds (0, 0, 300, 400);
    EXPECT_EQ (panel.getSelectOldButton().getBounds(), juce::Rectangle<int> (0, 34, 92, 36));
    EXPECT_EQ (panel.getDeleteButton().getBounds(), juce::Rectangle<int> (100, 34, 92, 36));
    EXPECT_EQ (panel.getRefreshButton().getBounds(), juce::Rectangle<int> (200, 34, 92, 36));
    panel.setBounds (0, 0, 600, 400);
    EXPECT_EQ (panel.getRefreshButton().getBounds(), juce::Rectangle<int> (336, 34, 160, 36));
}

TEST_F (SettingsViewStorageTab, ClicksTickFreeRowsAndDeletionWaitsForTheConfirmation)
{
    const auto hash = juce::String::repeatedString ("a", 32);
    // The product is 3,456,000,000 ms, too large for a 32-bit int, so the first factor has to be a
    // 64-bit one.
    const auto old = write (hash + ".wav", 40LL * 24 * 3600 * 1000);
    const auto busy = write (juce::String::repeatedString ("b", 32) + "_temp00000001.wav", 90 * 1000);
    auto& panel = openStorage();
    ASSERT_EQ (panel.getModel().rows.size(), 2u);
    EXPECT_EQ (panel.getSummaryLabel().getText(), "2 entries, 20 B");

    // The busy temp row ignores clicks; the free row flips.
    auto& list = panel.getList();
    // Rows are 34 pixels high, so y = 44 falls in the second row and y = 10 in the first.
    list.mouseDown (tulo::test::settingsMouseEvent (list, { 20, 34 + 10 }));
    EXPECT_FALSE (panel.getModel().rows[1].selected);
    list.mouseDown (tulo::test::settingsMouseEvent (list, { 20, 10 }));
    EXPECT_TRUE (panel.getModel().rows[0].selected);
    EXPECT_EQ (panel.getSummaryLabel().getText(), "2 entries, 20 B  |  1 selected (10 B)");
    EXPECT_TRUE (panel.getDeleteButton().isEnabled());
    const auto image = paintList (panel);
    // The snapshot keeps transparency, so a pixel near the corner, clear of the text, shows the
    // tint's own alpha: 0x59 is 89 of 255, about 35 percent.
    const auto tick = image.getPixelAt (2, 2);
    EXPECT_NEAR (tick.getAlpha(), 0x59, 2);
    EXPECT_GT (tick.getBlue(), tick.getRed() + 100) << "a ticked row is tinted blue";
    EXPECT_GT (inkIn (image, { list.getWidth() - 80, 34, 72, 34 }), 10) << "BUSY shows at the right";

    // The question is put in the view's dialog; a rebuilt page leaves the answer without effect.
    tulo::test::clickOn (panel.getDeleteButton());
    auto& dialog = view->getConfirmDialog();
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getMessage(), "Delete 1 sample (10 B)? Projects that still use them will open with those pads silent. This cannot be undone.");
    // The dialog belongs to the view and outlives the page, so it can still be confirmed after the
    // panel that asked is gone. The file must survive that answer.
    view->rebuildTabContent();
    dialog.confirm();
    EXPECT_TRUE (old.existsAsFile());

    // The earlier panel and list references belong to the replaced page and must not be used from
    // here on.
    auto& fresh = *tulo::test::panelOf<tulo::StorageSettingsTab> (*view);
    // Ticks the row that is 40 days old and leaves the 90-second-old busy one, so the deletion
    // below removes exactly one file.
    fresh.selectOld();
    EXPECT_TRUE (fresh.getModel().rows[0].selected);
    EXPECT_FALSE (fresh.getModel().rows[1].selected);
    tulo::test::clickOn (fresh.getDeleteButton());
    view->getConfirmDialog().confirm();
    EXPECT_FALSE (old.existsAsFile());
    EXPECT_TRUE (busy.existsAsFile());
    EXPECT_EQ (fresh.getSummaryLabel().getText(), "1 entries, 10 B");
}

TEST (StoragePanelElapsed, ElapsedTextsTruncateToTheLargestWholeUnit)
{
    // Nothing is rounded up: 90 seconds is "1m" and 36 hours is "1d". Less than a minute is "now",
    // and so is a negative time, as from a file dated in the future.
    const std::vector<std::pair<juce::int64, juce::String>> cases { { 59000, "now" }, { 90000, "1m" }, { 3600000, "1h" }, { 36LL * 3600000, "1d" }, { -5000, "now" } };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ (tulo::storageElapsedText (ms), text) << ms;
}
