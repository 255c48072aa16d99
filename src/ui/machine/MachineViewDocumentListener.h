/*
 * Turns each document notice into one direct call on the machine view, within the document's own
 * call and with nothing queued or filtered. It keeps a bare reference, so it must not be called
 * once the view has gone.
 */
#pragma once

#include "project/document/ProjectDocument.h"
#include "ui/machine/MachineView.h"

/** Hands the document's notices to the machine view; the view lists itself while it lives. */
struct MachineView::DocumentListener final : public tulo::project::ProjectDocument::Listener
{
    explicit DocumentListener (MachineView& v) : view (v) {}
    void stateChanged() override { view.documentChanged(); }
    void loadFinished (const tulo::project::LoadResult& result) override { view.loadFinished (result); }
    void saveStarted() override { view.saveStarted(); }
    void saveFinished (const tulo::project::LoadResult& result) override { view.saveFinished (result); }
    void exportStarted (const juce::String& title, const juce::String& subtitle) override { view.exportStarted (title, subtitle); }
    void exportFinished (const tulo::project::ExportOutcome& outcome) override { view.exportFinished (outcome); }
    MachineView& view;
};
