#pragma once

#include "ui/library/LibraryBrowserViewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace tulo
{
class MachineLookAndFeel;

/** The library panel's questions before it reorganises the library: a name or a tempo in the
    text prompt, a yes or no in the confirmation, at most one of each open at a time, and the
    reload that follows every organising write. Every callback that outlives its call does
    nothing once the panel is gone. Message thread. */
class LibraryPrompts
{
public:
    using Done = library::LibraryBrowserViewModel::Done;

    /** `rows` repaints once a typed tempo has patched the shown rows. */
    LibraryPrompts (library::LibraryBrowserViewModel& viewModel, std::shared_ptr<MachineLookAndFeel> lookAndFeel, juce::Component& rows);
    ~LibraryPrompts();

    void showTextPrompt (const juce::String& title, const juce::String& initialText, std::function<void (const juce::String&)> onAccept,
                         const juce::String& message);
    void showConfirm (const juce::String& title, const juce::String& message, const juce::String& confirmText, std::function<void()> action);

    void promptCreateCollection();
    void promptNewCollectionAndAdd (int64_t sampleId);
    void promptRenameCollection (int64_t collectionId, const juce::String& currentName);
    void promptRenameSmartCollection (int64_t smartCollectionId, const juce::String& currentName);
    void promptSaveSmartCollection();
    void promptSetBpm (int64_t sampleId, std::optional<double> currentBpm);
    void confirmRemoveSample (int64_t sampleId, const juce::String& displayName);
    /** Names the folder by its path on disk when it has one, so that same-named roots read
        apart; the removal goes by that path (or by the tag for a folder in no root). */
    void confirmRemoveFolder (const juce::String& folderKey, const juce::String& folderPath);
    void confirmDeleteCollection (int64_t collectionId, const juce::String& name);
    void confirmDeleteSmartCollection (int64_t smartCollectionId, const juce::String& name);

    /** Reloads the lists and rows once a write has been tried; nothing once the panel is gone. */
    Done makeOrgWriteCompletion();
    /** The BPM prompt's first text: whole numbers bare, others with two decimals, none empty. */
    static juce::String bpmPromptText (std::optional<double> bpm);

    juce::AlertWindow* getTextPrompt() const noexcept { return textPrompt.get(); }
    juce::AlertWindow* getConfirmation() const noexcept { return confirmation.get(); }

private:
    /** A write of an accepted name, with the completion that reloads after it. */
    using NameWrite = std::function<void (library::LibraryBrowserViewModel&, const juce::String& name, Done)>;

    /** The "Name:" prompt; an accepted name goes to the write. */
    void askName (const juce::String& title, const juce::String& initialText, NameWrite write);
    /** The confirmation; a confirmed one runs the write. */
    void confirmThen (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                      std::function<void (library::LibraryBrowserViewModel&, Done)> write);

    library::LibraryBrowserViewModel& viewModel;
    // Shared with the panel; the dialogs below close before this copy goes.
    std::shared_ptr<MachineLookAndFeel> lookAndFeel;
    juce::Component& rows;
    std::unique_ptr<juce::AlertWindow> textPrompt, confirmation;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LibraryPrompts)
    JUCE_DECLARE_NON_COPYABLE (LibraryPrompts)
};
} // namespace tulo
