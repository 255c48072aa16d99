#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tulo::library
{
class LibraryBrowserViewModel;
}

namespace tulo
{
class LibraryAudition;
class LibraryPrompts;
class LibraryServices;
class MachineLookAndFeel;

/** The context menus of the library list's rows: a sample's (favourite, collections, audition,
    matches, type, tempo, key, re-analysis, removal), a folder's, a collection's and a saved
    search's. Fixed when they open; their handlers hold the values the menu showed and do
    nothing once the panel is gone. Message thread. */
class LibraryContextMenus
{
public:
    /** What the menus act through. */
    struct Parts
    {
        library::LibraryBrowserViewModel& viewModel;
        const LibraryServices& services;
        LibraryPrompts& prompts;
        LibraryAudition& audition;
        /** Repaints the rows a menu item patched. */
        juce::Component& rows;
        /** Shared with the panel; a menu keeps it alive until its window has gone. */
        std::shared_ptr<MachineLookAndFeel> lookAndFeel;
    };

    /** A built menu and what a chosen item does. */
    struct ContextMenu
    {
        juce::PopupMenu menu;
        std::function<void (int)> onResult;
    };

    explicit LibraryContextMenus (Parts parts);
    ~LibraryContextMenus();

    /** Opens the row's menu at a screen point (on the Collections header the new-collection
        prompt); false for a row that has none. */
    bool showContextMenuForRow (int row, juce::Point<int> screenPosition);
    void showSampleContextMenu (int row, juce::Point<int> screenPosition);
    void showFolderContextMenu (int row, juce::Point<int> screenPosition);
    void showCollectionContextMenu (int64_t collectionId, const juce::String& name, juce::Point<int> screenPosition);
    void showSmartCollectionContextMenu (int64_t smartCollectionId, const juce::String& name, juce::Point<int> screenPosition);

    ContextMenu makeSampleContextMenu (int row);
    /** The menu of a folder row: its removal goes by the row's folder on disk. */
    ContextMenu makeFolderContextMenu (int row);
    ContextMenu makeCollectionContextMenu (int64_t collectionId, const juce::String& name);
    ContextMenu makeSmartCollectionContextMenu (int64_t smartCollectionId, const juce::String& name);

    /** The collection a sample row is listed under; -1 under anything else. */
    int64_t parentCollectionIdForRow (int row) const;

private:
    /** "Rename..." and "Delete..." of a collection or a saved search. */
    ContextMenu makeRenameDeleteMenu (std::function<void (LibraryPrompts&)> rename, std::function<void (LibraryPrompts&)> remove);
    void launchContextMenu (ContextMenu contextMenu, juce::Point<int> screenPosition);

    Parts parts;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LibraryContextMenus)
    JUCE_DECLARE_NON_COPYABLE (LibraryContextMenus)
};
} // namespace tulo
