#pragma once

#include "midi/ControlRegistration.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/midi/AssignableHotspots.h"
#include "ui/sequencer/SongTimelineViewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tulo
{
class ControlRegistry;
namespace help
{
    class HelpToggleButton;
}

/** The three rectangles of the Timeline/Tracker switch both song views show in their header. */
struct ViewSwitchLayout
{
    /** Laid out leftwards from the right edge (the help button's x), from the top. */
    ViewSwitchLayout (int rightEdge, int top);

    juce::Rectangle<int> graphic;
    juce::Rectangle<int> timelineLabel;
    juce::Rectangle<int> trackerLabel;
};

/** Mode 0 lights Timeline, 1 Tracker. */
void drawViewSwitch (juce::Graphics& g, const ViewSwitchLayout& layout, int mode, juce::Colour text);

/** The song views' tempo field: digits and a point, teal with dark text, at this height. */
void styleSongTempoEditor (juce::TextEditor& editor, float fontHeight);

/** The active song as a row of blocks, each as wide as its step plays, over four value lanes,
    with step controls above. Every edit goes through the view-model; the view holds layout,
    hover, drag and tempo-typing state only, and reads the song without ever creating it.
    Message thread only. */
class SongTimelineComponent : public juce::Component, private juce::Timer, private SongTimelineViewModel::Listener, public help::HelpTargetProvider
{
public:
    /** A stepper: left arrow, value box, right arrow. */
    struct Stepper
    {
        juce::Rectangle<int> left, value, right;
    };

    SongTimelineComponent();
    ~SongTimelineComponent() override;

    void setViewModel (SongTimelineViewModel* model);
    SongTimelineViewModel* getViewModel() const noexcept { return viewModel; }

    void open();
    void close();
    /** Closes later, and only when the timeline still exists by then. */
    void postClose();

    bool getSelectedBlock (TimelineBlock& block) const;

    void nudgeRepeat (int delta);
    void nudgeTempo (int delta);
    void nudgeSwing (int delta);
    void nudgeTranspose (int delta);
    void nudgeMix (int delta);

    //==============================================================================
    // Assignable actions and help, registered only while the timeline is open.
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

    void openTempoEditor();
    void commitTempoEditor();
    void hideTempoEditor();
    juce::TextEditor& getTempoEditor() noexcept { return tempoEditor; }

    //==============================================================================
    // Layout, in component coordinates; computed by resized.
    juce::Rectangle<int> getCloseButton() const noexcept { return closeButton; }
    juce::Rectangle<int> getPlayButton() const noexcept { return playButton; }
    juce::Rectangle<int> getFrame() const noexcept { return frame; }
    juce::Rectangle<int> getBlockArea() const noexcept { return blockArea; }
    juce::Rectangle<int> getLaneArea() const noexcept { return laneArea; }
    ViewSwitchLayout getSwitchLayout() const;
    juce::Rectangle<int> undoButton, redoButton, insertButton, deleteButton;
    Stepper segmentStepper, repeatStepper, tempoStepper, swingStepper, transposeStepper, mixStepper;

    /** The left edge and advance of each block in song order, then the add block's left. */
    struct Geometry
    {
        std::vector<float> left;
        std::vector<float> advance;
        float addLeft = 0.0f;
        double scale = 1.0;
    };
    Geometry blockGeometry (const std::vector<TimelineBlock>& blocks) const;
    /** The block index under an x, blocks.size() for the add block, -1 for none. */
    int blockAt (const Geometry& geometry, float x) const;
    juce::Rectangle<float> blockPlayButton (const Geometry& geometry, int index) const;

    /** The texts a block, its lanes and the selected step's value boxes show. */
    static juce::String blockLabel (const TimelineBlock& block);
    static juce::String laneTempoText (double bpm);
    static juce::String swingValueText (const TimelineBlock& block);

    //==============================================================================
    std::function<std::int64_t()> songTickProvider;
    std::function<void()> onTogglePlay;
    std::function<bool()> isPlayingProvider;
    std::function<void()> onClose;
    std::function<void()> onShowTracker;
    std::function<void (int)> onPlayFromStep;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void timerCallback() override;
    void timelineChanged() override;
    bool pressControls (juce::Point<int> at);
    bool handleAssignPress (const juce::MouseEvent& event);

    void paintControls (juce::Graphics& g);
    void paintBlocks (juce::Graphics& g);
    void drawBlock (juce::Graphics& g, const TimelineBlock& block, juce::Rectangle<float> area, bool selected, bool allowPlayButton);
    void paintLanes (juce::Graphics& g, const std::vector<TimelineBlock>& blocks, const Geometry& geometry);
    void paintPlayhead (juce::Graphics& g, const std::vector<TimelineBlock>& blocks, const Geometry& geometry);
    bool isMouseOverRect (juce::Rectangle<int> r) const;
    /** The skin's block cap shaded in the colour; made once per colour. */
    const juce::Image& tintedBlockImage (juce::Colour colour);

    SongTimelineViewModel* viewModel = nullptr;
    juce::TextEditor tempoEditor;
    int tempoEditStepId = 0;
    juce::String tempoEditInitialText;

    bool closeHovered = false;
    bool playHovered = false;
    int dragMode = 0; // 0 none or pending, 1 reorder, 2 repeat
    int pressedStepId = 0;
    int pressRepeat = 1;
    juce::Point<int> pressPoint;
    int grabOffset = 0;
    int dragX = 0;
    int dropTarget = -1;
    std::int64_t playheadTick = -1;

    juce::Rectangle<int> closeButton, helpArea, playButton, frame, blockArea, laneArea;
    std::unique_ptr<help::HelpToggleButton> helpButton;
    std::map<juce::uint32, juce::Image> tintedBlocks;

    ControlRegistry* controlRegistry = nullptr;
    ControlRegistration controlRegistration;
    AssignableHotspots assignHotspots;
    bool hotspotsBuilt = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SongTimelineComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongTimelineComponent)
};
} // namespace tulo
