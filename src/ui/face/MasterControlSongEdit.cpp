// The master control's side of song step editing: the Edit key's toggle, the keys it takes
// while it runs and the step page it draws from the song edit view-model.

#include "MasterControlComponent.h"

namespace tulo
{
MasterControlComponent::SongScreenLink::~SongScreenLink()
{
    if (owner.songEditViewModel != nullptr)
        owner.songEditViewModel->removeListener (this);
    if (owner.watchedMetadata.isValid())
        owner.watchedMetadata.removeListener (this);
}

void MasterControlComponent::setSongEditViewModel (SongEditViewModel* viewModel)
{
    if (songEditViewModel != nullptr)
        songEditViewModel->removeListener (&songScreenLink);
    songEditViewModel = viewModel;
    if (songEditViewModel != nullptr)
        songEditViewModel->addListener (&songScreenLink);
}

bool MasterControlComponent::isSongStepEditing() const
{
    return songEditViewModel != nullptr && songEditViewModel->isEditing();
}

void MasterControlComponent::songEditChanged()
{
    if (! songEditRedrawHeld)
        refreshLcdPage();
}

void MasterControlComponent::endSongStepEditing()
{
    if (! isSongStepEditing())
        return;
    const juce::ScopedValueSetter<bool> held (songEditRedrawHeld, true);
    songEditViewModel->endEditing();
}

bool MasterControlComponent::toggleSongStepEdit()
{
    if (screenMode == nullptr || screenMode->getMode() != ScreenModeManager::songMode || songEditViewModel == nullptr)
        return false;
    {
        const juce::ScopedValueSetter<bool> held (songEditRedrawHeld, true);
        auto& viewModel = *songEditViewModel;
        if (viewModel.isEditing())
        {
            // Leaving keeps what the open repeat or tempo prompt shows.
            if (viewModel.isRepeatPromptOpen() || viewModel.isTempoPromptOpen())
                viewModel.confirmPrompt();
            viewModel.endEditing();
        }
        else
        {
            dropNumberEntry();
            viewModel.beginEditing();
        }
    }
    refreshLcdPage();
    return true;
}

bool MasterControlComponent::handleSongStepNavKey (int key)
{
    if (! isSongStepEditing())
        return false;
    auto& viewModel = *songEditViewModel;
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
            return false;
    }
}

bool MasterControlComponent::handleSongStepDigit (int digit)
{
    if (! isSongStepEditing())
        return false;
    songEditViewModel->numpadDigit (digit);
    return true;
}

void MasterControlComponent::showSongStepPage()
{
    if (songEditViewModel == nullptr)
        return;
    const auto lines = songEditViewModel->lcdLines();
    lcd.clearOverlay();
    lcd.setLine (0, lines.title, 1);
    lcd.setLine (1, {}, 1);
    lcd.setLine (2, lines.step, 1);
    lcd.setLine (3, lines.prompt, 1);
    if (lines.cursorVisible)
        blinkCursorAt (lines.cursorColumn, 2);
    else
        hideCursor();
}
} // namespace tulo
