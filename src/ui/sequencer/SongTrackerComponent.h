#pragma once

#include "ui/face/PadMenuLookAndFeel.h"
#include "ui/sequencer/SongTimelineComponent.h"
#include "ui/sequencer/SongTrackerViewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace tulo
{
/** The items of the segment menu of a step: "Seg NN" for each used segment (id segment + 1,
    ticked for the step's own), or the one disabled "No segments" (id 101) when none is used. */
juce::PopupMenu buildSegmentMenu (const std::vector<int>& usedSegments, int currentSegment);

/** The active song as a table, one row per step and an end row that adds one, with a footer
    of navigation and edit buttons. All state beyond layout lives in the view-model; the view
    rebuilds the rows whenever it paints. Message thread only. */
class SongTrackerComponent : public juce::Component, private juce::Timer, private SongTrackerViewModel::Listener, public help::HelpTargetProvider
{
public:
    static constexpr int rowHeight = 26;
    static constexpr int numColumns = 7;

    SongTrackerComponent();
    ~SongTrackerComponent() override;

    void setViewModel (SongTrackerViewModel* model);
    SongTrackerViewModel* getViewModel() const noexcept { return viewModel; }

    void open();
    void close();
    /** Closes later, and only when the tracker still exists by then. */
    void postClose();

    //==============================================================================
    // Assignable actions and help, registered only while the tracker is open.
    void setControlRegistry (ControlRegistry* registry);
    void setMidiAssignController (MidiAssignController* controller);
    /** One trigger descriptor per action; built afresh for every registration. */
    std::vector<ControlDescriptor> buildAssignDescriptors();
    /** Adds the hotspots once; later calls return at once. */
    void buildAssignHotspots();
    AssignableHotspots& getAssignHotspots() noexcept { return assignHotspots; }
    const ControlRegistration& getControlRegistration() const noexcept { return controlRegistration; }
    help::HelpTarget helpTargetAt (juce::Point<int> position) override;
    help::HelpToggleButton& getHelpButton() noexcept { return *helpButton; }

    int contentHeight() const;
    int maxScroll() const;
    int getScrollOffset() const noexcept { return scrollOffset; }
    int rowAt (int y) const;
    int columnAt (int x) const;
    juce::Rectangle<int> cellBounds (int column, int row) const;
    juce::Rectangle<int> getRowsArea() const noexcept { return rowsArea; }
    juce::Rectangle<int> getCloseButton() const noexcept { return closeButton; }
    juce::Rectangle<int> getPlayButton() const noexcept { return playButton; }
    juce::Rectangle<int> getSwitchGraphic() const noexcept { return switchLayout.graphic; }

    /** The text of a cell of row n (0-based) as the table shows it. */
    static juce::String cellText (const TrackerRow& row, int n, int column);

    void openTempoEditor (int stepId, int row);
    void commitTempoEditor();
    void hideTempoEditor();
    juce::TextEditor& getTempoEditor() noexcept { return tempoEditor; }

    std::function<int()> playingStepProvider;
    std::function<void()> onTogglePlay;
    std::function<bool()> isPlayingProvider;
    std::function<void()> onClose;
    std::function<void()> onShowTimeline;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void timerCallback() override;
    void trackerChanged() override;
    void ensureCursorVisible();
    void placeTempoEditor();
    int cursorRowIndex() const;
    void showSegmentMenu (int stepId, juce::Rectangle<int> cell);
    void paintRows (juce::Graphics& g, const std::vector<TrackerRow>& rows);
    bool handleAssignPress (const juce::MouseEvent& event);

    SongTrackerViewModel* viewModel = nullptr;
    juce::TextEditor tempoEditor;
    int tempoEditStepId = 0;
    juce::String tempoEditInitialText;
    PadMenuLookAndFeel menuLookAndFeel { false };

    int scrollOffset = 0;
    std::array<int, numColumns + 1> columnEdges {};
    juce::Rectangle<int> listPanel, headerStrip, rowsArea;
    juce::Rectangle<int> closeButton, helpArea, songPrev, songNumber, songNext, playButton;
    juce::Rectangle<int> undoButton, redoButton, insertButton, deleteButton, leftButton, upButton, downButton, rightButton, enterButton;
    ViewSwitchLayout switchLayout { 0, 0 };
    std::unique_ptr<help::HelpToggleButton> helpButton;

    ControlRegistry* controlRegistry = nullptr;
    ControlRegistration controlRegistration;
    AssignableHotspots assignHotspots;
    bool hotspotsBuilt = false;
    bool closeHovered = false;
    bool playHovered = false;
    int lastPlayingStep = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SongTrackerComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongTrackerComponent)
};
} // namespace tulo
