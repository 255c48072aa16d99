/*
 * Builds the right-click menus for the rows of the library list and carries out the chosen item.
 * showContextMenuForRow picks a menu by row kind; a make... method fills a ContextMenu with items
 * and a result handler, and launchContextMenu opens it asynchronously. The handler runs after the
 * method that built it has returned, so it captures ids, names and records by value and reaches
 * the component through a SafePointer. Edits go to viewModel with a completion from
 * makeOrgWriteCompletion, while renames, deletions and BPM entry go through the prompts first.
 */
#include "ui/library/LibraryBrowserComponent.h"

#include "engine/interfaces/IPadAuditionOverlay.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

namespace tulo
{
namespace
{
    // Item ids double as the menu's result codes, and 0 is left out because JUCE returns it when a
    // menu is dismissed. Each first... value opens a block indexed by offset, so blocks must not
    // overlap: collections have 100 to 1000000, and classes have 2000001 to 2000100. The minor
    // keys must start exactly 12 after the major ones, because the handler treats both as one run
    // of 24.
    enum SampleItem : int
    {
        favoriteItem = 1,
        newCollectionItem = 2,
        removeFromCollectionItem = 3,
        removeFromLibraryItem = 4,
        reanalyzeItem = 5,
        auditionItem = 6,
        setBpmItem = 7,
        firstCollectionItem = 100,
        firstMatchItem = 1000001,
        firstClassItem = 2000001,
        firstMajorKeyItem = 2000101,
        firstMinorKeyItem = 2000113,
        noKeyItem = 2000199
    };

    // The index is the pitch class, from 0 for C to 11 for B, so index 9 is A.
    const std::array<const char*, 12> pitchNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
} // namespace

// Finds the collection a row sits in by walking up to the nearest earlier row with a smaller
// depth. For a sample at depth 2 in row 5, row 4 at depth 2 is passed over and row 3 at depth 1
// decides. The result is -1 if that row is a saved search or not a collection, or if the row index
// is out of range.
int64_t LibraryBrowserComponent::parentCollectionIdForRow (int row) const
{
    if (row < 0 || row >= static_cast<int> (viewModel.rows.size()))
        return -1;
    const auto depth = viewModel.rows[static_cast<size_t> (row)].depth;
    for (auto i = row - 1; i >= 0; --i)
    {
        const auto& r = viewModel.rows[static_cast<size_t> (i)];
        if (r.depth < depth)
            return r.kind == ViewModel::collection && ! r.isSavedSearch ? r.id : -1;
    }
    return -1;
}

// Returns true when the row's kind has a context action, which onLongPress uses to decide whether
// the following mouse-up is swallowed. On the collections header the action is the name prompt for
// a new collection, not a menu.
bool LibraryBrowserComponent::showContextMenuForRow (int row, juce::Point<int> screenPosition)
{
    if (row < 0 || row >= getNumRows())
        return false;
    // Taken as a copy, so the label passed on below does not depend on the row staying in the
    // list.
    const auto r = viewModel.rowAt (row);
    if (r.isMessage)
        return false;
    switch (r.kind)
    {
        case ViewModel::collectionsHeader:
            promptCreateCollection();
            return true;
        case ViewModel::collection:
            if (r.isSavedSearch)
                showSmartCollectionContextMenu (r.id, r.label, screenPosition);
            else
                showCollectionContextMenu (r.id, r.label, screenPosition);
            return true;
        case ViewModel::folder:
            showFolderContextMenu (row, screenPosition);
            return true;
        case ViewModel::sample:
            showSampleContextMenu (row, screenPosition);
            return true;
        case ViewModel::favorites:
        case ViewModel::allSamples:
        case ViewModel::matchGroup:
        case ViewModel::smartGroup:
            break;
    }
    return false;
}

void LibraryBrowserComponent::launchContextMenu (ContextMenu contextMenu, juce::Point<int> screenPosition)
{
    // The make... methods return an empty ContextMenu for an unsuitable row, and that ends here
    // without a window.
    if (contextMenu.menu.getNumItems() == 0 || ! contextMenu.onResult)
        return;
    // Must be set before the menu is shown. The call below returns at once, and the handler runs
    // later with the chosen id.
    contextMenu.menu.setLookAndFeel (lookAndFeel.get());
    // The handler keeps the look-and-feel alive until the menu's window has gone.
    contextMenu.menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 }),
                                    [handler = std::move (contextMenu.onResult), looks = lookAndFeel] (int result)
                                    { handler (result); });
}

void LibraryBrowserComponent::showSampleContextMenu (int row, juce::Point<int> screenPosition)
{
    launchContextMenu (makeSampleContextMenu (row), screenPosition);
}

void LibraryBrowserComponent::showFolderContextMenu (int row, juce::Point<int> screenPosition)
{
    launchContextMenu (makeFolderContextMenu (row), screenPosition);
}

void LibraryBrowserComponent::showCollectionContextMenu (int64_t collectionId, const juce::String& name, juce::Point<int> screenPosition)
{
    launchContextMenu (makeCollectionContextMenu (collectionId, name), screenPosition);
}

void LibraryBrowserComponent::showSmartCollectionContextMenu (int64_t smartCollectionId, const juce::String& name, juce::Point<int> screenPosition)
{
    launchContextMenu (makeSmartCollectionContextMenu (smartCollectionId, name), screenPosition);
}

LibraryBrowserComponent::ContextMenu LibraryBrowserComponent::makeSampleContextMenu (int row)
{
    if (row < 0 || row >= getNumRows())
        return {};
    const auto& r = viewModel.rowAt (row);
    if (r.kind != ViewModel::sample || r.isMessage)
        return {};

    // Copied because the handler outlives this call and the rows may be rebuilt while the menu is
    // open.
    const auto record = r.record;
    const auto ready = isLibraryReady();
    const auto favourite = record.favorite != 0;
    const auto parentCollection = parentCollectionIdForRow (row);
    // -1: the row shows no key.
    const auto shownPitch = record.keyPc.has_value() && record.tonal.value_or (0) != 0 ? *record.keyPc : -1;
    // Mode 1 means minor; a missing mode or any other value is shown as major. With keyPc 9, a
    // non-zero tonal and mode 1, the tick lands on "Am".
    const auto shownMode = record.keyMode.value_or (0);
    const auto auditioningThis = isAuditioningSample (record.id);

    ContextMenu result;
    auto& menu = result.menu;
    menu.addItem (favoriteItem, favourite ? "Unfavorite" : "Favorite");

    // Position in this vector equals the item id minus firstCollectionItem, so item 102 stands for
    // collectionIds[2]. The handler keeps its own copy, which holds the mapping even if
    // viewModel.collections changes meanwhile.
    std::vector<int64_t> collectionIds;
    juce::PopupMenu addTo;
    for (const auto& collection : viewModel.collections)
    {
        addTo.addItem (firstCollectionItem + static_cast<int> (collectionIds.size()), collection.name);
        collectionIds.push_back (collection.id);
    }
    if (! collectionIds.empty())
        addTo.addSeparator();
    addTo.addItem (newCollectionItem, "New Collection...");
    menu.addSubMenu ("Add to Collection", addTo);
    // Offered only when the row sits directly under an ordinary collection; under a saved search
    // or a folder parentCollection is -1.
    if (parentCollection >= 0)
        menu.addItem (removeFromCollectionItem, "Remove from Collection");

    // Starting an audition needs a selected pad without an instrument and a bank that is not in
    // multi mode. Stopping the one that plays this sample is offered whatever the pad's state.
    if (audition != nullptr && ready && (auditioningThis || (! selectedPadHasInstrument() && ! selectedPadBankInMultiMode())))
    {
        menu.addSeparator();
        menu.addItem (auditionItem, auditioningThis ? "Stop audition" : "Audition on selected pad");
    }

    // These items are left out until the library is ready, whereas favourites, collections,
    // re-analysis and removal are listed regardless.
    if (ready)
    {
        menu.addSeparator();
        juce::PopupMenu matches;
        matches.addItem (firstMatchItem, "Matching drums");
        matches.addItem (firstMatchItem + 1, "Key-compatible melodics/bass");
        matches.addItem (firstMatchItem + 2, "Similar sounds");
        menu.addSubMenu ("Find matches", matches);

        menu.addSeparator();
        juce::PopupMenu types;
        const auto& labels = ViewModel::classLabels();
        // The offset is the index into classLabels(), which the handler uses to look the class up
        // again. No type is ticked when the record has no class.
        for (size_t i = 0; i < labels.size(); ++i)
            types.addItem (firstClassItem + static_cast<int> (i), labels[i].second, true, record.sampleClass.has_value() && *record.sampleClass == labels[i].first);
        menu.addSubMenu ("Set Type", types);
        menu.addItem (setBpmItem, "Set BPM...");

        juce::PopupMenu keys, major, minor;
        for (int p = 0; p < 12; ++p)
        {
            const auto isShown = shownPitch == p;
            major.addItem (firstMajorKeyItem + p, pitchNames[static_cast<size_t> (p)], true, isShown && shownMode != 1);
            minor.addItem (firstMinorKeyItem + p, juce::String (pitchNames[static_cast<size_t> (p)]) + "m", true, isShown && shownMode == 1);
        }
        // The submenu title is ticked too, so the current mode shows before the submenu is opened.
        // With no key shown, neither title is ticked and "No Key" is.
        keys.addSubMenu ("Major", major, true, nullptr, shownPitch >= 0 && shownMode != 1);
        keys.addSubMenu ("Minor", minor, true, nullptr, shownPitch >= 0 && shownMode == 1);
        keys.addSeparator();
        keys.addItem (noKeyItem, "No Key", true, shownPitch < 0);
        menu.addSubMenu ("Set Key", keys);
    }

    menu.addSeparator();
    menu.addItem (reanalyzeItem, "Re-analyze");
    menu.addItem (removeFromLibraryItem, "Remove from Library");

    const auto wasAnalysed = record.analysisStatus == "done";
    // Becomes null if the browser is deleted while the menu is open, which the handler checks
    // before touching anything.
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    result.onResult = [self, record, favourite, parentCollection, collectionIds, wasAnalysed] (int chosen)
    {
        if (chosen == 0 || self == nullptr)
            return;
        auto& browser = *self;
        auto& model = browser.viewModel;
        const auto id = record.id;
        if (chosen == favoriteItem)
        {
            // Passes the favourite state the menu was built with, the same one that chose the
            // item's label.
            model.toggleFavorite (id, favourite, browser.makeOrgWriteCompletion());
            browser.list->repaint();
        }
        else if (chosen == newCollectionItem)
            browser.promptNewCollectionAndAdd (id);
        else if (chosen == removeFromCollectionItem)
        {
            if (parentCollection >= 0)
                model.removeSampleFromCollection (parentCollection, id, browser.makeOrgWriteCompletion());
        }
        else if (chosen == removeFromLibraryItem)
            browser.confirmRemoveSample (id, record.name);
        else if (chosen == reanalyzeItem)
        {
            // Checked again because this item is listed even when the library is not ready;
            // choosing it then does nothing.
            if (browser.isLibraryReady())
                browser.processor.getLibraryImportService()->reanalyze (id, record.path, browser.makeOrgWriteCompletion(), wasAnalysed);
        }
        else if (chosen == auditionItem)
        {
            // Asks for the current audition state, since playback may have changed while the menu
            // was open.
            if (browser.isAuditioningSample (id))
                browser.stopAudition();
            else
                browser.toggleAuditionForRow (id, record.path, record.name);
        }
        else if (chosen == setBpmItem)
            browser.promptSetBpm (id, record.bpm);
        else if (chosen >= firstCollectionItem && chosen < firstCollectionItem + static_cast<int> (collectionIds.size()))
        {
            // A collection deleted while the menu was open is skipped.
            const auto collectionId = collectionIds[static_cast<size_t> (chosen - firstCollectionItem)];
            const auto& current = model.collections;
            if (std::any_of (current.begin(), current.end(), [collectionId] (const auto& c)
                             { return c.id == collectionId; }))
                model.addSampleToCollection (collectionId, id, browser.makeOrgWriteCompletion());
        }
        else if (chosen >= firstMatchItem && chosen <= firstMatchItem + 2)
        {
            // The seed is read afresh from the store instead of using the captured record, and no
            // match starts if the store or the record is gone. The second argument is 0 for drums,
            // 1 for key-compatible and 2 for similar sounds.
            if (auto* store = browser.processor.getLibraryStore())
                if (const auto seed = store->getRecord (id))
                    model.startMatch (*seed, chosen - firstMatchItem);
        }
        else if (chosen >= firstClassItem && chosen < firstClassItem + static_cast<int> (ViewModel::classLabels().size()))
        {
            model.setUserClass (id, ViewModel::classLabels()[static_cast<size_t> (chosen - firstClassItem)].first, browser.makeOrgWriteCompletion());
            browser.list->repaint();
        }
        else if (chosen >= firstMajorKeyItem && chosen < firstMajorKeyItem + 24)
        {
            // Item 2000122 gives offset 21: 21 % 12 is pitch class 9 (A), and the id is not below
            // firstMinorKeyItem, so the mode is 1, A minor.
            const auto offset = chosen - firstMajorKeyItem;
            model.setUserKey (id, offset % 12, chosen >= firstMinorKeyItem ? 1 : 0, browser.makeOrgWriteCompletion());
            browser.list->repaint();
        }
        else if (chosen == noKeyItem)
        {
            // An empty pitch class stands for "no key", and the mode is passed as 0 alongside it.
            model.setUserKey (id, std::nullopt, 0, browser.makeOrgWriteCompletion());
            browser.list->repaint();
        }
    };
    return result;
}

LibraryBrowserComponent::ContextMenu LibraryBrowserComponent::makeFolderContextMenu (int row)
{
    ContextMenu result;
    if (row < 0 || row >= getNumRows() || viewModel.rowAt (row).kind != ViewModel::folder)
        return result;
    const auto& r = viewModel.rowAt (row);
    result.menu.addItem (1, "Remove Folder from Library");
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    // Key and path are copied out of the row, so the handler does not need the row index, which
    // could point elsewhere by then.
    result.onResult = [self, folderKey = r.path, folderPath = r.folderPath] (int chosen)
    {
        if (chosen == 1 && self != nullptr)
            self->confirmRemoveFolder (folderKey, folderPath);
    };
    return result;
}

LibraryBrowserComponent::ContextMenu LibraryBrowserComponent::makeCollectionContextMenu (int64_t collectionId, const juce::String& name)
{
    ContextMenu result;
    result.menu.addItem (1, "Rename...");
    result.menu.addItem (2, "Delete...");
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    // A dismissed menu gives 0, which matches neither branch. The ids 1 and 2 can recur in other
    // menus because each menu has its own handler.
    result.onResult = [self, collectionId, name] (int chosen)
    {
        if (self == nullptr)
            return;
        if (chosen == 1)
            self->promptRenameCollection (collectionId, name);
        else if (chosen == 2)
            self->confirmDeleteCollection (collectionId, name);
    };
    return result;
}

LibraryBrowserComponent::ContextMenu LibraryBrowserComponent::makeSmartCollectionContextMenu (int64_t smartCollectionId, const juce::String& name)
{
    ContextMenu result;
    result.menu.addItem (1, "Rename...");
    result.menu.addItem (2, "Delete...");
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    // Mirrors the collection handler but leads to the saved-search prompts, so a saved search's id
    // is never passed to the collection actions.
    result.onResult = [self, smartCollectionId, name] (int chosen)
    {
        if (self == nullptr)
            return;
        if (chosen == 1)
            self->promptRenameSmartCollection (smartCollectionId, name);
        else if (chosen == 2)
            self->confirmDeleteSmartCollection (smartCollectionId, name);
    };
    return result;
}
} // namespace tulo
