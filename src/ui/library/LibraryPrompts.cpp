/*
 * Asks the user for names, tempos and confirmations in modal windows and passes the answers to the
 * view model. The name prompts go through askName and the removals through confirmThen, which hand
 * each write a completion that reloads the model. The windows are asynchronous, so the callbacks
 * hold weak references and do nothing once this object is gone. There is one slot for a text
 * prompt and one for a confirmation, and a request that finds its slot taken is dropped.
 */
#include "ui/library/LibraryPrompts.h"

#include "ui/face/MachineLookAndFeel.h"

#include <cmath>

namespace tulo
{
namespace
{
    using ViewModel = library::LibraryBrowserViewModel;

    juce::String quoted (const juce::String& before, const juce::String& name, const juce::String& after)
    {
        return before + "\"" + name + "\"" + after;
    }
} // namespace

LibraryPrompts::LibraryPrompts (library::LibraryBrowserViewModel& model, std::shared_ptr<MachineLookAndFeel> looks, juce::Component& list)
    : viewModel (model), lookAndFeel (std::move (looks)), rows (list)
{
}

LibraryPrompts::~LibraryPrompts() = default;

// Builds the callback that a write runs when it is done. The order matters: the data is reloaded,
// the rows are rebuilt from it, and only then are listeners told, so they see the new rows.
LibraryPrompts::Done LibraryPrompts::makeOrgWriteCompletion()
{
    juce::WeakReference<LibraryPrompts> self (this);
    return [self]
    {
        if (self == nullptr)
            return;
        auto& model = self->viewModel;
        model.reloadAll();
        model.rebuildRows();
        model.notifyListeners();
    };
}

void LibraryPrompts::showTextPrompt (const juce::String& title, const juce::String& initialText, std::function<void (const juce::String&)> onAccept,
                                     const juce::String& message)
{
    // The request is dropped without calling onAccept; the open prompt and its text stay as they
    // are.
    if (textPrompt != nullptr)
        return;
    textPrompt = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon);
    if (&textPrompt->getLookAndFeel() != lookAndFeel.get())
        textPrompt->setLookAndFeel (lookAndFeel.get());
    // The editor's key "name" is also what the callback uses to read the text back, so the two
    // have to match.
    textPrompt->addTextEditor ("name", initialText, {});
    textPrompt->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    textPrompt->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    juce::WeakReference<LibraryPrompts> self (this);
    // The closing false tells JUCE not to delete the window on dismissal, because the unique_ptr
    // owns it.
    textPrompt->enterModalState (true, juce::ModalCallbackFunction::create ([self, onAccept = std::move (onAccept)] (int result)
                                                                            {
        if (self == nullptr)
            return;
        juce::String text;
        // Copied out before the reset below destroys the window and its editor.
        if (result == 1 && self->textPrompt != nullptr)
            text = self->textPrompt->getTextEditorContents ("name").trim();
        // The modal state has ended, so the window may go inside its own callback; clearing the
        // slot first lets the answer open another prompt.
        self->textPrompt.reset();
        // Cancel and blank text both end here without a call, so onAccept can count on trimmed
        // text that is not empty.
        if (result == 1 && text.isNotEmpty() && onAccept)
            onAccept (text); }),
                                 false);
}

void LibraryPrompts::showConfirm (const juce::String& title, const juce::String& message, const juce::String& confirmText, std::function<void()> action)
{
    // Has its own slot, separate from the text prompt's. A second request is dropped and its
    // action never runs.
    if (confirmation != nullptr)
        return;
    confirmation = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon);
    if (&confirmation->getLookAndFeel() != lookAndFeel.get())
        confirmation->setLookAndFeel (lookAndFeel.get());
    confirmation->addButton (confirmText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    confirmation->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    juce::WeakReference<LibraryPrompts> self (this);
    confirmation->enterModalState (true, juce::ModalCallbackFunction::create ([self, action = std::move (action)] (int result)
                                                                              {
        if (self == nullptr)
            return;
        // Emptied before the action runs, so the action may open another confirmation.
        self->confirmation.reset();
        if (result == 1 && action)
            action(); }),
                                   false);
}

//==============================================================================
void LibraryPrompts::askName (const juce::String& title, const juce::String& initialText, NameWrite write)
{
    // Besides the check in showTextPrompt, this reference is needed to reach the view model and
    // build the completion when the name arrives.
    juce::WeakReference<LibraryPrompts> self (this);
    showTextPrompt (
        title, initialText, [self, write = std::move (write)] (const juce::String& name)
        {
        if (self != nullptr)
            write (self->viewModel, name, self->makeOrgWriteCompletion()); },
        "Name:");
}

void LibraryPrompts::promptCreateCollection()
{
    askName ("New Collection", {}, [] (ViewModel& model, const juce::String& name, Done done)
             { model.createCollectionAction (name, std::move (done)); });
}

void LibraryPrompts::promptNewCollectionAndAdd (int64_t sampleId)
{
    // The id is captured by value, so the prompt does not depend on the row it was opened from
    // still being there.
    askName ("New Collection", {}, [sampleId] (ViewModel& model, const juce::String& name, Done done)
             { model.createCollectionAndAdd (name, sampleId, std::move (done)); });
}

void LibraryPrompts::promptRenameCollection (int64_t collectionId, const juce::String& currentName)
{
    askName ("Rename Collection", currentName, [collectionId] (ViewModel& model, const juce::String& name, Done done)
             { model.renameCollectionAction (collectionId, name, std::move (done)); });
}

void LibraryPrompts::promptRenameSmartCollection (int64_t smartCollectionId, const juce::String& currentName)
{
    askName ("Rename Saved Search", currentName, [smartCollectionId] (ViewModel& model, const juce::String& name, Done done)
             { model.renameSmartCollectionAction (smartCollectionId, name, std::move (done)); });
}

void LibraryPrompts::promptSaveSmartCollection()
{
    askName ("Save as Saved Search", {}, [] (ViewModel& model, const juce::String& name, Done done)
             { model.saveSmartCollection (name, std::move (done)); });
}

juce::String LibraryPrompts::bpmPromptText (std::optional<double> bpm)
{
    if (! bpm.has_value() || ! std::isfinite (*bpm) || *bpm <= 0.0)
        return {};
    const auto whole = std::round (*bpm);
    if (std::abs (*bpm - whole) < 0.005)
        return juce::String (static_cast<juce::int64> (whole));
    return juce::String (*bpm, 2);
}

void LibraryPrompts::promptSetBpm (int64_t sampleId, std::optional<double> currentBpm)
{
    juce::WeakReference<LibraryPrompts> self (this);
    showTextPrompt (
        "Set BPM", bpmPromptText (currentBpm), [self, sampleId] (const juce::String& text)
        {
        if (self == nullptr)
            return;
        // The model's parser decides what is valid. On success the write starts and the rows
        // repaint at once, without waiting for the completion to reload the model.
        if (const auto bpm = ViewModel::parseBpmText (text))
        {
            self->viewModel.setUserBpm (sampleId, *bpm, self->makeOrgWriteCompletion());
            self->rows.repaint();
            return;
        }
        // Serves as a plain notice: the action is empty, so both buttons merely close it. The
        // entered value is not kept, and the user has to open the prompt again.
        self->showConfirm ("Set BPM", quoted ({}, text.trim(), " is not a valid BPM (use 20 - 999)."), "OK", {}); },
        "BPM:");
}

//==============================================================================
void LibraryPrompts::confirmThen (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                                  std::function<void (ViewModel&, Done)> write)
{
    // Cancel leaves the write uncalled. On confirmation the write gets the view model and a fresh
    // completion, so each caller below supplies only its wording and the model call.
    juce::WeakReference<LibraryPrompts> self (this);
    showConfirm (title, message, confirmText, [self, write = std::move (write)]
                 {
        if (self != nullptr)
            write (self->viewModel, self->makeOrgWriteCompletion()); });
}

void LibraryPrompts::confirmRemoveSample (int64_t sampleId, const juce::String& displayName)
{
    confirmThen ("Remove from Library", quoted ("Remove ", displayName, " from the library? The file on disk is not deleted."), "Remove",
                 [sampleId] (ViewModel& model, Done done)
                 { model.deleteSampleAction (sampleId, std::move (done)); });
}

void LibraryPrompts::confirmRemoveFolder (const juce::String& folderKey, const juce::String& folderPath)
{
    // The message shows the path when there is one and falls back to the key. Both are captured by
    // value, as the model call needs them after this method has returned.
    confirmThen ("Remove Folder from Library",
                 quoted ("Remove folder ", folderPath.isNotEmpty() ? folderPath : folderKey,
                         " and all its samples (including subfolders) from the library? The files on disk are not deleted."),
                 "Remove", [folderKey, folderPath] (ViewModel& model, Done done)
                 { model.deleteFolderAction (folderKey, std::move (done), folderPath); });
}

void LibraryPrompts::confirmDeleteCollection (int64_t collectionId, const juce::String& name)
{
    // Only the id reaches the model; the name is used for the question alone.
    confirmThen ("Delete Collection", quoted ("Delete collection ", name, "? Samples are not deleted."), "Delete", [collectionId] (ViewModel& model, Done done)
                 { model.deleteCollectionAction (collectionId, std::move (done)); });
}

void LibraryPrompts::confirmDeleteSmartCollection (int64_t smartCollectionId, const juce::String& name)
{
    confirmThen ("Delete Saved Search", quoted ("Delete saved search ", name, "? The samples it lists are not affected."), "Delete",
                 [smartCollectionId] (ViewModel& model, Done done)
                 { model.deleteSmartCollectionAction (smartCollectionId, std::move (done)); });
}
} // namespace tulo
