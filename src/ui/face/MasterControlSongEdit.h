#pragma once

#include "ui/face/MasterControlPageContext.h"
#include "ui/face/SongEditViewModel.h"

namespace tulo
{
class MasterControlHomeScreen;

/** The master control's side of song step editing: the Edit key's toggle, the keys it takes
    while it runs and the step page it draws from the song edit view-model. Message thread. */
class MasterControlSongEdit final : public SongEditViewModel::Listener
{
public:
    MasterControlSongEdit (const MasterControlPageContext& context, MasterControlHomeScreen& home);
    ~MasterControlSongEdit() override;

    /** Moves the step-edit listener registration. */
    void setSongEditViewModel (SongEditViewModel* viewModel);
    /** The view-model's change: the page that applies now. */
    void songEditChanged() override;
    /** The Edit key in song mode: starts or ends song step editing; false outside song mode. */
    bool toggleSongStepEdit();
    /** Escape's exit: an open repeat, tempo or mix prompt closes as keypad 7 closes it, else
        step editing ends and the page that applies is drawn; false when no step is edited. */
    bool leaveStepEditing();
    /** Ends step editing without a redraw of its own: the caller redraws. */
    void endSongStepEditing();
    /** The step page: the view-model's title, step and prompt lines, with its cursor. */
    void showSongStepPage();

    /** Song step editing takes the key first: true when it used it. Tempo ends the editing
        and goes on. */
    bool handleNavKey (int key);
    bool handleDigit (int digit);

private:
    MasterControlScreen& screen;
    MasterControlLinks& links;
    ILcdPageHost& host;
    MasterControlHomeScreen& home;
    bool songEditRedrawHeld = false;
};
} // namespace tulo
