/*
 * Holds the modal text prompts and confirmations of the library browser, and the completion handed
 * to its library edits. The prompt... methods go through showTextPrompt and the confirm... methods
 * through showConfirm, each of which keeps a single window in its own member. On acceptance the
 * callback calls a viewModel action and passes makeOrgWriteCompletion(), which refreshes the list.
 * Callbacks hold a SafePointer because the browser may be deleted while a window is open.
 */
#include "ui/library/LibraryBrowserComponent.h"

#include <cmath>

namespace tulo
{
namespace
{
    juce::String quoted (const juce::String& before, const juce::String& name, const juce::String& after)
    {
        return before + "\"" + name + "\"" + after;
    }
} // namespace

// The returned callback reloads the model, then rebuilds the rows, and notifies listeners last so
// that they find the rebuilt rows. It does nothing if the browser has gone by the time it runs.
LibraryBrowserComponent::ViewModel::Done LibraryBrowserComponent::makeOrgWriteCompletion()
{
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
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

// Opens a one-line text prompt and returns at once. onAccept later receives the trimmed text, but
// only after OK and only if something is left: "  Kicks " arrives as "Kicks", while blanks alone
// act like Cancel.
void LibraryBrowserComponent::showTextPrompt (const juce::String& title, const juce::String& initialText, std::function<void (const juce::String&)> onAccept,
                                              const juce::String& message)
{
    // One text prompt at a time: a request made while another is open is dropped, and its onAccept
    // never runs.
    if (textPrompt != nullptr)
        return;
    textPrompt = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon);
    if (&textPrompt->getLookAndFeel() != lookAndFeel.get())
        textPrompt->setLookAndFeel (lookAndFeel.get());
    // "name" is the key by which the callback finds this editor again, so both places must use the
    // same string.
    textPrompt->addTextEditor ("name", initialText, {});
    textPrompt->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    textPrompt->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    // The closing false argument tells JUCE not to delete the window on dismissal, because the
    // unique_ptr owns it and the callback resets it.
    textPrompt->enterModalState (true, juce::ModalCallbackFunction::create ([self, onAccept = std::move (onAccept)] (int result)
                                                                            {
        if (self == nullptr)
            return;
        // The text has to be copied out before the reset below, which destroys the editor along
        // with the window.
        juce::String text;
        if (result == 1 && self->textPrompt != nullptr)
            text = self->textPrompt->getTextEditorContents ("name").trim();
        // The modal state has ended, so the window may go inside its own callback; clearing the
        // slot first lets the answer open another prompt.
        self->textPrompt.reset();
        if (result == 1 && text.isNotEmpty() && onAccept)
            onAccept (text); }),
                                 false);
}

// Asks for a yes or no and runs action on yes. An empty action is allowed and turns the window
// into a plain notice. As with text prompts, a second request is dropped while one is open.
void LibraryBrowserComponent::showConfirm (const juce::String& title, const juce::String& message, const juce::String& confirmText, std::function<void()> action)
{
    if (confirmation != nullptr)
        return;
    confirmation = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon);
    if (&confirmation->getLookAndFeel() != lookAndFeel.get())
        confirmation->setLookAndFeel (lookAndFeel.get());
    confirmation->addButton (confirmText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    confirmation->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    confirmation->enterModalState (true, juce::ModalCallbackFunction::create ([self, action = std::move (action)] (int result)
                                                                              {
        if (self == nullptr)
            return;
        // Cleared before action runs, so that action can open another confirmation without being
        // turned away by the check at the top.
        self->confirmation.reset();
        if (result == 1 && action)
            action(); }),
                                   false);
}

//==============================================================================
void LibraryBrowserComponent::promptCreateCollection()
{
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    showTextPrompt (
        "New Collection", {}, [self] (const juce::String& name)
        {
        if (self != nullptr)
            self->viewModel.createCollectionAction (name, self->makeOrgWriteCompletion()); },
        "Name:");
}

// Unlike promptCreateCollection, this carries the sample's id through the prompt, so naming the
// collection also adds the sample. Cancelling does neither.
void LibraryBrowserComponent::promptNewCollectionAndAdd (int64_t sampleId)
{
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    showTextPrompt (
        "New Collection", {}, [self, sampleId] (const juce::String& name)
        {
        if (self != nullptr)
            self->viewModel.createCollectionAndAdd (name, sampleId, self->makeOrgWriteCompletion()); },
        "Name:");
}

void LibraryBrowserComponent::promptRenameCollection (int64_t collectionId, const juce::String& currentName)
{
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    // Starts with the current name in the editor. An emptied field is treated as a cancel, so a
    // collection cannot be renamed to nothing from here.
    showTextPrompt (
        "Rename Collection", currentName, [self, collectionId] (const juce::String& name)
        {
        if (self != nullptr)
            self->viewModel.renameCollectionAction (collectionId, name, self->makeOrgWriteCompletion()); },
        "Name:");
}

void LibraryBrowserComponent::promptRenameSmartCollection (int64_t smartCollectionId, const juce::String& currentName)
{
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    // Works like the collection rename, but the id is that of a saved search and goes to a
    // separate action.
    showTextPrompt (
        "Rename Saved Search", currentName, [self, smartCollectionId] (const juce::String& name)
        {
        if (self != nullptr)
            self->viewModel.renameSmartCollectionAction (smartCollectionId, name, self->makeOrgWriteCompletion()); },
        "Name:");
}

void LibraryBrowserComponent::promptSaveSmartCollection()
{
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    showTextPrompt (
        "Save as Saved Search", {}, [self] (const juce::String& name)
        {
        if (self != nullptr)
            self->viewModel.saveSmartCollection (name, self->makeOrgWriteCompletion()); },
        "Name:");
}

// Gives the text the BPM prompt starts with. It is empty for a missing, non-finite, zero or
// negative value, so the user begins with a blank field.
juce::String LibraryBrowserComponent::bpmPromptText (std::optional<double> bpm)
{
    if (! bpm.has_value() || ! std::isfinite (*bpm) || *bpm <= 0.0)
        return {};
    // Values within 0.005 of a whole number drop their decimals: 119.997 is 0.003 away from 120
    // and gives "120", while 87.25 stays "87.25".
    const auto whole = std::round (*bpm);
    if (std::abs (*bpm - whole) < 0.005)
        return juce::String (static_cast<juce::int64> (whole));
    return juce::String (*bpm, 2);
}

void LibraryBrowserComponent::promptSetBpm (int64_t sampleId, std::optional<double> currentBpm)
{
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    showTextPrompt (
        "Set BPM", bpmPromptText (currentBpm), [self, sampleId] (const juce::String& text)
        {
        if (self == nullptr)
            return;
        // parseBpmText decides what counts as valid. On failure the sample is left unchanged and
        // the notice below quotes the text that was entered.
        if (const auto bpm = ViewModel::parseBpmText (text))
        {
            self->viewModel.setUserBpm (sampleId, *bpm, self->makeOrgWriteCompletion());
            self->list->repaint();
            return;
        }
        // Uses the confirmation window, not the text prompt, and the empty action means OK merely
        // closes it. The user has to choose "Set BPM..." again for another try.
        self->showConfirm ("Set BPM", quoted ({}, text.trim(), " is not a valid BPM (use 20 - 999)."), "OK", {}); },
        "BPM:");
}

//==============================================================================
void LibraryBrowserComponent::confirmRemoveSample (int64_t sampleId, const juce::String& displayName)
{
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    // The id alone is captured, since the display name is needed only for the question.
    showConfirm ("Remove from Library", quoted ("Remove ", displayName, " from the library? The file on disk is not deleted."), "Remove", [self, sampleId]
                 {
        if (self != nullptr)
            self->viewModel.deleteSampleAction (sampleId, self->makeOrgWriteCompletion()); });
}

void LibraryBrowserComponent::confirmRemoveFolder (const juce::String& folderKey, const juce::String& folderPath)
{
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    // The question shows the path on disk, or the key when the path is empty. The key goes first
    // to the delete action either way, with the path as an additional argument.
    showConfirm ("Remove Folder from Library",
                 quoted ("Remove folder ", folderPath.isNotEmpty() ? folderPath : folderKey,
                         " and all its samples (including subfolders) from the library? The files on disk are not deleted."),
                 "Remove",
                 [self, folderKey, folderPath]
                 {
                     if (self != nullptr)
                         self->viewModel.deleteFolderAction (folderKey, self->makeOrgWriteCompletion(), folderPath);
                 });
}

void LibraryBrowserComponent::confirmDeleteCollection (int64_t collectionId, const juce::String& name)
{
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    // The id identifies the collection to delete; the name appears only in the question, so it
    // need not be unique.
    showConfirm ("Delete Collection", quoted ("Delete collection ", name, "? Samples are not deleted."), "Delete", [self, collectionId]
                 {
        if (self != nullptr)
            self->viewModel.deleteCollectionAction (collectionId, self->makeOrgWriteCompletion()); });
}

void LibraryBrowserComponent::confirmDeleteSmartCollection (int64_t smartCollectionId, const juce::String& name)
{
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    // Kept apart from confirmDeleteCollection because the id must reach
    // deleteSmartCollectionAction, and the question speaks of a saved search.
    showConfirm ("Delete Saved Search", quoted ("Delete saved search ", name, "? The samples it lists are not affected."), "Delete", [self, smartCollectionId]
                 {
        if (self != nullptr)
            self->viewModel.deleteSmartCollectionAction (smartCollectionId, self->makeOrgWriteCompletion()); });
}
} // namespace tulo
