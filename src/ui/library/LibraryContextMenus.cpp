/*
 * Builds and opens the right-click menus of the library list and carries out the chosen item. A
 * row's kind picks a make function, which returns a menu together with its result handler, and
 * launchContextMenu shows the pair asynchronously. Since the choice arrives later, when the rows
 * may have been rebuilt or the owner destroyed, handlers capture copies of what the menu showed
 * and reach the owner through a weak reference. The changes themselves are made by the view-model,
 * the prompts, the audition and the import service.
 */
#include "ui/library/LibraryContextMenus.h"

#include "library/LibraryImportService.h"
#include "library/LibraryStore.h"
#include "ui/face/MachineLookAndFeel.h"
#include "ui/library/LibraryAudition.h"
#include "ui/library/LibraryBrowserViewModel.h"
#include "ui/library/LibraryPrompts.h"
#include "ui/library/LibraryServices.h"

#include <algorithm>

namespace tulo
{
namespace
{
    using ViewModel = library::LibraryBrowserViewModel;

    // A menu and its sub-menus report through one integer, so every item needs its own id, and 0
    // is left out because JUCE returns it for a dismissed menu. Lists get a range from their first
    // id: collections may run from 100 to 1000000 before they would meet the match items, and
    // types from 2000001 to 2000100 before the keys.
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
        // The twelve major ids must be followed directly by the twelve minor ones, as the handler
        // decodes all 24 as one range.
        firstMajorKeyItem = 2000101,
        firstMinorKeyItem = 2000113,
        noKeyItem = 2000199
    };

    // Indexed by pitch class, with C as 0.
    const std::array<const char*, 12> pitchNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
} // namespace

LibraryContextMenus::LibraryContextMenus (Parts actingThrough) : parts (std::move (actingThrough)) {}

LibraryContextMenus::~LibraryContextMenus() = default;

// Walks upwards to the first row that is shallower than the given one, which is its parent. A
// sample at depth 1 passes its siblings at depth 1 and stops at the depth 0 row above them.
int64_t LibraryContextMenus::parentCollectionIdForRow (int row) const
{
    const auto& rows = parts.viewModel.rows;
    if (row < 0 || row >= static_cast<int> (rows.size()))
        return -1;
    // Depth, kind and id are known without reading the records of the rows passed over.
    const auto depth = rows.peek (static_cast<size_t> (row)).depth;
    for (auto i = row - 1; i >= 0; --i)
    {
        const auto& r = rows.peek (static_cast<size_t> (i));
        // The search ends at the parent whatever it is: a folder, Favorites or a saved search
        // gives -1, because only a stored collection has members to remove.
        if (r.depth < depth)
            return r.kind == ViewModel::collection && ! r.isSavedSearch ? r.id : -1;
    }
    // Nothing above is shallower, as for samples listed at depth 0 by a filter.
    return -1;
}

bool LibraryContextMenus::showContextMenuForRow (int row, juce::Point<int> screenPosition)
{
    if (row < 0 || row >= static_cast<int> (parts.viewModel.rows.size()))
        return false;
    const auto r = parts.viewModel.rowAt (row);
    // Tested before the kind, so a message row gets no menu whichever kind it carries.
    if (r.isMessage)
        return false;
    switch (r.kind)
    {
        case ViewModel::collectionsHeader:
            parts.prompts.promptCreateCollection();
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
        // These kinds are spelled out and there is no default label, so a compiler can warn when a
        // new kind is not handled here.
        case ViewModel::favorites:
        case ViewModel::allSamples:
        case ViewModel::matchGroup:
        case ViewModel::smartGroup:
            break;
    }
    return false;
}

void LibraryContextMenus::launchContextMenu (ContextMenu contextMenu, juce::Point<int> screenPosition)
{
    // The make functions return an empty menu for a row that is out of range or of the wrong kind,
    // and that ends here without a window.
    if (contextMenu.menu.getNumItems() == 0 || ! contextMenu.onResult)
        return;
    // The menu does not take ownership of the look-and-feel, hence the shared pointer captured
    // with the handler below.
    contextMenu.menu.setLookAndFeel (parts.lookAndFeel.get());
    // The handler keeps the look-and-feel alive until the menu's window has gone.
    contextMenu.menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 }),
                                    [handler = std::move (contextMenu.onResult), looks = parts.lookAndFeel] (int result)
                                    { handler (result); });
}

// Building is kept apart from showing: the make function opens nothing, so its menu and handler
// can also be used without a window.
void LibraryContextMenus::showSampleContextMenu (int row, juce::Point<int> screenPosition)
{
    launchContextMenu (makeSampleContextMenu (row), screenPosition);
}

void LibraryContextMenus::showFolderContextMenu (int row, juce::Point<int> screenPosition)
{
    launchContextMenu (makeFolderContextMenu (row), screenPosition);
}

void LibraryContextMenus::showCollectionContextMenu (int64_t collectionId, const juce::String& name, juce::Point<int> screenPosition)
{
    launchContextMenu (makeCollectionContextMenu (collectionId, name), screenPosition);
}

void LibraryContextMenus::showSmartCollectionContextMenu (int64_t smartCollectionId, const juce::String& name, juce::Point<int> screenPosition)
{
    launchContextMenu (makeSmartCollectionContextMenu (smartCollectionId, name), screenPosition);
}

LibraryContextMenus::ContextMenu LibraryContextMenus::makeSampleContextMenu (int row)
{
    auto& viewModel = parts.viewModel;
    if (row < 0 || row >= static_cast<int> (viewModel.rows.size()))
        return {};
    const auto& r = viewModel.rowAt (row);
    if (r.kind != ViewModel::sample || r.isMessage)
        return {};

    // Copied because the handler runs after this function has returned, when the row may be gone
    // or hold another sample.
    const auto record = r.record;
    const auto ready = parts.services.isLibraryReady();
    const auto favourite = record.favorite != 0;
    const auto parentCollection = parentCollectionIdForRow (row);
    // -1: the row shows no key.
    const auto shownPitch = record.keyPc.has_value() && record.tonal.value_or (0) != 0 ? *record.keyPc : -1;
    // Only mode 1 counts as minor; a missing mode or any other value is ticked as major.
    const auto shownMode = record.keyMode.value_or (0);
    auto& audition = parts.audition;
    const auto auditioningThis = audition.isAuditioningSample (record.id);

    ContextMenu result;
    auto& menu = result.menu;
    menu.addItem (favoriteItem, favourite ? "Unfavorite" : "Favorite");

    std::vector<int64_t> collectionIds;
    juce::PopupMenu addTo;
    // The item id encodes the position in collectionIds, so the third collection gets 102. The
    // handler captures that list, and a choice therefore still means the collection that was shown
    // even if the view-model's list has changed since.
    for (const auto& collection : viewModel.collections)
    {
        addTo.addItem (firstCollectionItem + static_cast<int> (collectionIds.size()), collection.name);
        collectionIds.push_back (collection.id);
    }
    if (! collectionIds.empty())
        addTo.addSeparator();
    addTo.addItem (newCollectionItem, "New Collection...");
    menu.addSubMenu ("Add to Collection", addTo);
    if (parentCollection >= 0)
        menu.addItem (removeFromCollectionItem, "Remove from Collection");

    // The sample now playing can always be stopped from here while the library is ready. Starting
    // is offered only if the selected pad has no instrument and its bank is not in multi mode.
    if (audition.hasAudition() && ready && (auditioningThis || (! audition.selectedPadHasInstrument() && ! audition.selectedPadBankInMultiMode())))
    {
        menu.addSeparator();
        menu.addItem (auditionItem, auditioningThis ? "Stop audition" : "Audition on selected pad");
    }

    // Matches, type, tempo and key are offered only while the library is ready; the items outside
    // this block are not tied to it.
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
        // The position in classLabels is encoded in the id and decoded against the same list in
        // the handler, so its order must not change while a menu is open. The last argument ticks
        // the record's present class.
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
        // The sub-menu that holds the shown key is ticked too, so the mode can be seen without
        // opening it. With no shown key neither is ticked and "No Key" is.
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
    // The menu does not block, so its owner may be destroyed before a choice arrives; the weak
    // reference then reads as null.
    juce::WeakReference<LibraryContextMenus> self (this);
    result.onResult = [self, record, favourite, parentCollection, collectionIds, wasAnalysed] (int chosen)
    {
        // Zero means that the menu was closed without a choice.
        if (chosen == 0 || self == nullptr)
            return;
        auto& with = self->parts;
        auto& model = with.viewModel;
        auto& prompts = with.prompts;
        const auto id = record.id;
        if (chosen == favoriteItem)
        {
            // Passes the state the menu showed, so the action agrees with the "Favorite" or
            // "Unfavorite" that was clicked.
            model.toggleFavorite (id, favourite, prompts.makeOrgWriteCompletion());
            with.rows.repaint();
        }
        else if (chosen == newCollectionItem)
            prompts.promptNewCollectionAndAdd (id);
        else if (chosen == removeFromCollectionItem)
        {
            if (parentCollection >= 0)
                model.removeSampleFromCollection (parentCollection, id, prompts.makeOrgWriteCompletion());
        }
        else if (chosen == removeFromLibraryItem)
            prompts.confirmRemoveSample (id, record.name);
        else if (chosen == reanalyzeItem)
        {
            // Asked again because "Re-analyze" is offered in any state and readiness may have
            // changed while the menu was open; the import service is used only once this holds.
            if (with.services.isLibraryReady())
                with.services.getImportService()->reanalyze (id, record.path, prompts.makeOrgWriteCompletion(), wasAnalysed);
        }
        else if (chosen == auditionItem)
        {
            // The audition state is read afresh, as playback may have changed since the menu
            // opened.
            if (with.audition.isAuditioningSample (id))
                with.audition.stopAudition();
            else
                with.audition.toggleAuditionForRow (id, record.path, record.name);
        }
        else if (chosen == setBpmItem)
            prompts.promptSetBpm (id, record.bpm);
        else if (chosen >= firstCollectionItem && chosen < firstCollectionItem + static_cast<int> (collectionIds.size()))
        {
            // A collection deleted while the menu was open is skipped.
            const auto collectionId = collectionIds[static_cast<size_t> (chosen - firstCollectionItem)];
            const auto& current = model.collections;
            if (std::any_of (current.begin(), current.end(), [collectionId] (const auto& c)
                             { return c.id == collectionId; }))
                model.addSampleToCollection (collectionId, id, prompts.makeOrgWriteCompletion());
        }
        else if (chosen >= firstMatchItem && chosen <= firstMatchItem + 2)
        {
            // The seed is read from the store now, not taken from the captured record, so the
            // match starts from current data and a sample no longer in the store starts none. The
            // offset, 0 to 2, is the match mode in the order of the menu's items.
            if (auto* store = with.services.getStore())
                if (const auto seed = store->getRecord (id))
                    model.startMatch (*seed, chosen - firstMatchItem);
        }
        else if (chosen >= firstClassItem && chosen < firstClassItem + static_cast<int> (ViewModel::classLabels().size()))
        {
            model.setUserClass (id, ViewModel::classLabels()[static_cast<size_t> (chosen - firstClassItem)].first, prompts.makeOrgWriteCompletion());
            with.rows.repaint();
        }
        else if (chosen >= firstMajorKeyItem && chosen < firstMajorKeyItem + 24)
        {
            // Id 2000115 gives offset 14: 14 % 12 is pitch 2, and the id is not below
            // firstMinorKeyItem, so the mode is 1, which makes D minor.
            const auto offset = chosen - firstMajorKeyItem;
            model.setUserKey (id, offset % 12, chosen >= firstMinorKeyItem ? 1 : 0, prompts.makeOrgWriteCompletion());
            with.rows.repaint();
        }
        else if (chosen == noKeyItem)
        {
            // An empty pitch is what stands for no key; the 0 only fills the mode argument.
            model.setUserKey (id, std::nullopt, 0, prompts.makeOrgWriteCompletion());
            with.rows.repaint();
        }
    };
    return result;
}

LibraryContextMenus::ContextMenu LibraryContextMenus::makeFolderContextMenu (int row)
{
    ContextMenu result;
    auto& viewModel = parts.viewModel;
    if (row < 0 || row >= static_cast<int> (viewModel.rows.size()) || viewModel.rowAt (row).kind != ViewModel::folder)
        return result;
    const auto& r = viewModel.rowAt (row);
    result.menu.addItem (1, "Remove Folder from Library");
    juce::WeakReference<LibraryContextMenus> self (this);
    // Captures the folder's own strings and not the row number, so the removal still concerns the
    // folder that was clicked if the rows move while the menu is open.
    result.onResult = [self, folderKey = r.path, folderPath = r.folderPath] (int chosen)
    {
        if (chosen == 1 && self != nullptr)
            self->parts.prompts.confirmRemoveFolder (folderKey, folderPath);
    };
    return result;
}

// Both actions receive the prompts as an argument instead of capturing them. They are looked up
// through the weak reference at the moment of choice, so neither action can hold on to an owner
// that is gone.
LibraryContextMenus::ContextMenu LibraryContextMenus::makeRenameDeleteMenu (std::function<void (LibraryPrompts&)> rename, std::function<void (LibraryPrompts&)> remove)
{
    ContextMenu result;
    result.menu.addItem (1, "Rename...");
    result.menu.addItem (2, "Delete...");
    juce::WeakReference<LibraryContextMenus> self (this);
    result.onResult = [self, rename = std::move (rename), remove = std::move (remove)] (int chosen)
    {
        if (self == nullptr)
            return;
        if (chosen == 1)
            rename (self->parts.prompts);
        else if (chosen == 2)
            remove (self->parts.prompts);
    };
    return result;
}

LibraryContextMenus::ContextMenu LibraryContextMenus::makeCollectionContextMenu (int64_t collectionId, const juce::String& name)
{
    // The id and name are captured by value; the name is the one shown when the menu opened.
    return makeRenameDeleteMenu ([collectionId, name] (LibraryPrompts& prompts)
                                 { prompts.promptRenameCollection (collectionId, name); },
                                 [collectionId, name] (LibraryPrompts& prompts)
                                 { prompts.confirmDeleteCollection (collectionId, name); });
}

// Differs from a collection's menu only in the prompts it leads to, so the id must be that of a
// saved search. showContextMenuForRow sees to that by testing isSavedSearch.
LibraryContextMenus::ContextMenu LibraryContextMenus::makeSmartCollectionContextMenu (int64_t smartCollectionId, const juce::String& name)
{
    return makeRenameDeleteMenu ([smartCollectionId, name] (LibraryPrompts& prompts)
                                 { prompts.promptRenameSmartCollection (smartCollectionId, name); },
                                 [smartCollectionId, name] (LibraryPrompts& prompts)
                                 { prompts.confirmDeleteSmartCollection (smartCollectionId, name); });
}
} // namespace tulo
