/*
 * Answers the controller watch's questions from the machine view's live state and passes its
 * dialog, LCD and focus requests back to that view, keeping nothing but a reference, so the view
 * must outlive it.
 */
#pragma once

#include "ui/face/MasterControlComponent.h"
#include "ui/machine/ControllerWatch.h"
#include "ui/machine/MachineDialogs.h"
#include "ui/machine/MachineView.h"

/** What the controller watch asks of the machine view. */
struct MachineView::ControllerWatchHost final : public tulo::ControllerWatch::Host
{
    explicit ControllerWatchHost (MachineView& v) : view (v) {}

    bool holdsConnectPrompts() const override
    {
        /* With no dialogs made yet, an open editor alone decides. */
        return view.isAnyEditorShowing() || (view.dialogs != nullptr && view.dialogs->holdsConnectPrompts());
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
