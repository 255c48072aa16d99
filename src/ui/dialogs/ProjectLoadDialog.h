#pragma once

#include "ui/dialogs/ConfirmDialog.h"
#include "ui/dialogs/ProjectLoadReport.h"
#include "ui/face/SectionTitle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace tulo
{
/** The overlay over the machine while a project loads or an import runs, then with the
    report of what loaded until the user dismisses it. A hidden child covering its owner:
    it dims everything under it and takes every key and click while shown. A load's progress
    is polled every 33 ms from counters the document's load job writes; an import shows its
    two steps. Message thread. */
class ProjectLoadDialog final : public juce::Component, private juce::Timer
{
public:
    using OutlineButton = ConfirmDialog::OutlineButton;

    /** What is shown. */
    struct Model
    {
        /** (done, total) of the running load; set by the owner. */
        std::function<std::pair<int, int>()> progressSource;
        int phase = 0; // 0 hidden, 1 progress, 2 report
        int kind = ProjectLoadKind::load;
        juce::String projectName; // already filtered
        int done = 0;
        int total = 0; // 0 until the first poll of a load
        int importStep = 1;
        juce::String reportTitle;
        juce::StringArray reportLines;
    };

    /** The report's lines, stacked, each up to three rows when it wraps. */
    class ReportLines final : public juce::Component
    {
    public:
        void setLines (juce::StringArray newLines);
        const juce::StringArray& getLines() const noexcept { return lines; }
        /** 1 to 3 rows for line i laid out at `width`; 1 out of range or below 1 pixel. */
        int rowsFor (int index, int width) const;
        /** 22 pixels a row, at least one row. */
        int heightFor (int width) const;
        void paint (juce::Graphics& g) override;

    private:
        juce::StringArray lines;
    };

    ProjectLoadDialog();
    ~ProjectLoadDialog() override;

    /** Called after the user dismissed the report; the dialog is hidden by then. */
    std::function<void()> onDismissed;

    void setProgressSource (std::function<std::pair<int, int>()> source) { model.progressSource = std::move (source); }

    /** Enters the progress form for a load (kind 0, polled) or an import (stepped). */
    void begin (int kind, const juce::String& name);
    /** An import's second step. */
    void advanceImportStep();
    void showReport (ProjectLoadReport report);
    /** Closes the report form and tells the owner; nothing in any other form. */
    void dismiss();
    /** Brings the children, texts and layout in line with the model. */
    void updateLines();

    const Model& getModel() const noexcept { return model; }
    bool isShowingProgress() const noexcept { return isVisible() && model.phase == 1; }
    /** "Loading project" or "Importing project". */
    juce::String progressTitle() const;
    /** "Reading project", "Loading sounds 3/12", "Rebuilding", "Loading sequences", ... */
    juce::String phaseText() const;
    /** 0..1. */
    float progressFraction() const;

    const SectionTitle& getTitle() const noexcept { return title; }
    OutlineButton& getOkButton() noexcept { return okButton; }
    const ReportLines& getReportLines() const noexcept { return reportLines; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Rectangle<int> getPanelArea() const noexcept { return panelArea; }
    juce::Rectangle<int> getBarArea() const noexcept { return barArea; }
    bool isPolling() const noexcept { return isTimerRunning(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent&) override {}

    /** One poll of the progress source, as the timer runs it. */
    void timerCallback() override;

private:
    void updateAccessibleTexts();
    void present();

    Model model;
    SectionTitle title { "Loading project" };
    OutlineButton okButton;
    ReportLines reportLines;
    juce::Viewport viewport;
    juce::Rectangle<int> panelArea, nameArea, phaseArea, barArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectLoadDialog)
};
} // namespace tulo
