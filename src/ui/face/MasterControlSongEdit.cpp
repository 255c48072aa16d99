// The master control's side of song step editing: the Edit key's toggle, the keys it takes
// while it runs and the step page it draws from the song edit view-model.

#include "ui/face/MasterControlSongEdit.h"

#include "ui/face/MasterControlHomeScreen.h"
#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/ScreenModeManager.h"

namespace tulo
{
namespace
{
    using enum LcdNavKeys::Key;
} // namespace

MasterControlSongEdit::MasterControlSongEdit (const MasterControlPageContext& context, MasterControlHomeScreen& homeScreen)
    : screen (context.screen), links (context.links), host (context.host), home (homeScreen)
{
}

MasterControlSongEdit::~MasterControlSongEdit()
{
    // Passing null takes this listener off the view-model still linked and clears the link, so no
    // change can reach a destroyed object.
    setSongEditViewModel (nullptr);
}

void MasterControlSongEdit::setSongEditViewModel (SongEditViewModel* viewModel)
{
    // The old view-model is known only through the links, so it must be unregistered before the
    // link is replaced.
    if (auto* old = links.songEditViewModel())
        old->removeListener (this);
    links.setSongEditViewModel (viewModel);
    if (viewModel != nullptr)
        viewModel->addListener (this);
}

void MasterControlSongEdit::songEditChanged()
{
    // While the flag is held, the code that set it, or its caller, does the redraw.
    if (! songEditRedrawHeld)
        host.refreshLcdPage();
}

void MasterControlSongEdit::endSongStepEditing()
{
    if (! links.isSongStepEditing())
        return;
    // The setter puts the flag back to its earlier value on leaving, so a hold inside another hold
    // does not end the outer one.
    const juce::ScopedValueSetter<bool> held (songEditRedrawHeld, true);
    links.songEditViewModel()->endEditing();
}

bool MasterControlSongEdit::leaveStepEditing()
{
    if (! links.isSongStepEditing())
        return false;
    auto& viewModel = *links.songEditViewModel();
    // With a prompt open, one Escape closes only the prompt and the step stays in editing; the
    // next one ends it. Both count as used.
    if (viewModel.isAnyPromptOpen())
        viewModel.numpadDigit (7);
    else
        viewModel.endEditing();
    return true;
}

bool MasterControlSongEdit::toggleSongStepEdit()
{
    if (links.screenMode() == nullptr || links.screenMode()->getMode() != ScreenModeManager::songMode || links.songEditViewModel() == nullptr)
        return false;
    {
        // Confirming a prompt and ending the editing can each report a change; the hold turns them
        // into the single redraw after this block.
        const juce::ScopedValueSetter<bool> held (songEditRedrawHeld, true);
        auto& viewModel = *links.songEditViewModel();
        if (viewModel.isEditing())
        {
            // Leaving keeps what the open repeat or tempo prompt shows.
            if (viewModel.isRepeatPromptOpen() || viewModel.isTempoPromptOpen())
                viewModel.confirmPrompt();
            viewModel.endEditing();
        }
        else
        {
            // Digits go to the view-model once editing runs, so a number begun on the home screen
            // could not be finished there.
            home.dropNumberEntry();
            viewModel.beginEditing();
        }
    }
    host.refreshLcdPage();
    return true;
}

bool MasterControlSongEdit::handleNavKey (int key)
{
    if (! links.isSongStepEditing())
        return false;
    auto& viewModel = *links.songEditViewModel();
    switch (key)
    {
        case tempo:
            // The key goes on: the tempo page opens over the home screen.
            viewModel.endEditing();
            return false;
        case left:
            viewModel.stepBack();
            return true;
        case right:
            viewModel.stepForward();
            return true;
        case enter:
            viewModel.confirmPrompt();
            return true;
        default:
            // Keys not taken here are left to the caller, even during editing.
            return false;
    }
}

bool MasterControlSongEdit::handleDigit (int digit)
{
    if (! links.isSongStepEditing())
        return false;
    // The digit goes on unfiltered: its meaning, such as 7 closing a prompt, is the view-model's.
    links.songEditViewModel()->numpadDigit (digit);
    return true;
}

void MasterControlSongEdit::showSongStepPage()
{
    if (links.songEditViewModel() == nullptr)
        return;
    const auto lines = links.songEditViewModel()->lcdLines();
    screen.lcd().clearOverlay();
    screen.lcd().setLine (0, lines.title, 1);
    // Row 1 has no text on this page and is written empty so that nothing from the page before
    // stays there.
    screen.lcd().setLine (1, {}, 1);
    screen.lcd().setLine (2, lines.step, 1);
    screen.lcd().setLine (3, lines.prompt, 1);
    // The view-model gives only a column; the row is fixed at 2, where its step line stands.
    if (lines.cursorVisible)
        screen.blinkCursorAt (lines.cursorColumn, 2);
    else
        screen.hideCursor();
}
} // namespace tulo
