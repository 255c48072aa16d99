#pragma once

#include "ui/dialogs/CopySwapPadDialog.h"
#include "ui/dialogs/LoadSoundSourceDialog.h"
#include "ui/dialogs/PadMidiDialog.h"
#include "ui/dialogs/ProjectLoadDialog.h"
#include "ui/dialogs/RenamePadDialog.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/machine/ControllerWatch.h"
#include "ui/machine/MachineView.h"

#include <algorithm>

/** What the controller watch asks of the machine view. */
struct MachineView::ControllerWatchHost final : public tulo::ControllerWatch::Host
{
    explicit ControllerWatchHost (MachineView& v) : view (v) {}

    bool holdsConnectPrompts() const override
    {
        if (view.isAnyEditorShowing())
            return true;
        // The generic confirm box does not hold a prompt back; the other dialogs do.
        const juce::Component* holding[] = { view.renamePadDialog.get(), view.copySwapPadDialog.get(), view.loadSoundDialog.get(), view.projectLoadDialog.get(), view.padMidiDialog.get() };
        return std::any_of (std::begin (holding), std::end (holding), [] (const juce::Component* dialog)
                            { return dialog != nullptr && dialog->isVisible(); });
    }

    void fitDialogToView (juce::Component& dialog) override { view.fitDialogToView (&dialog); }
    MachinePrompts& getPrompts() override { return *view.prompts; }

    void showLcdNotice (const juce::String& text) override
    {
        if (auto* panel = view.getMasterControl())
            panel->showLcdMessage (text);
    }

    void takeFocusIfShowing() override { view.takeFocusIfShowing(); }

    MachineView& view;
};
