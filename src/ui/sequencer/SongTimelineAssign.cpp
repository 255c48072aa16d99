/*
 * Ties the buttons of the song timeline to MIDI assignment and finds the control that help should
 * describe at a point. Two tables share the action key as their index: one holds what an action
 * does, the other where its button is. The first is handed to the control registry as trigger
 * descriptors, while the second becomes the hotspots that see a press before the component's own
 * mouse handling. The help lookup reads the rectangles set by resized() and the geometry used for
 * mouse presses, so it follows the current layout.
 */
#include "ui/sequencer/SongTimelineComponent.h"

#include "ui/sequencer/EditorActionKeys.h"

#include <cmath>

namespace tulo
{
namespace
{
    using Action = editorActionKey::SongTimeline;
} // namespace

// The position in the table is the key: the loop below pairs entry i with Action i. A new action
// therefore needs the same position here, in the enum and in the controls table of
// buildAssignHotspots. Too few entries would still compile and leave empty functions at the end.
std::vector<ControlDescriptor> SongTimelineComponent::buildAssignDescriptors()
{
    const std::function<void()> actions[editorActionKey::songTimelineActionCount] = {
        [this]
        {
            if (onTogglePlay)
                onTogglePlay();
        },
        [this]
        {
            if (viewModel != nullptr)
                viewModel->undo();
        },
        [this]
        {
            if (viewModel != nullptr)
                viewModel->redo();
        },
        [this]
        {
            if (viewModel != nullptr)
                viewModel->insertStep();
        },
        [this]
        {
            // getSelectedBlock fails without a model, so its success also covers the dereference.
            if (TimelineBlock b; getSelectedBlock (b))
                viewModel->deleteSelectedStep();
        },
        [this]
        {
            if (viewModel != nullptr)
                viewModel->cycleSegment (-1);
        },
        [this]
        {
            if (viewModel != nullptr)
                viewModel->cycleSegment (1);
        },
        [this]
        { nudgeRepeat (-1); },
        [this]
        { nudgeRepeat (1); },
        [this]
        { nudgeTempo (-1); },
        [this]
        { nudgeTempo (1); },
        [this]
        { nudgeSwing (-1); },
        [this]
        { nudgeSwing (1); },
        [this]
        { nudgeTranspose (-1); },
        [this]
        { nudgeTranspose (1); },
        [this]
        { nudgeMix (-1); },
        [this]
        { nudgeMix (1); },
        [this]
        { postClose(); },
    };

    std::vector<ControlDescriptor> descriptors;
    descriptors.reserve (editorActionKey::songTimelineActionCount);
    for (int key = 0; key < editorActionKey::songTimelineActionCount; ++key)
    {
        const auto action = static_cast<Action> (key);
        descriptors.push_back (editorActionKey::triggerDescriptor (editorActionKey::targetOf (action), editorActionKey::rowOf (action).label,
                                                                   actions[key]));
    }
    return descriptors;
}

void SongTimelineComponent::buildAssignHotspots()
{
    // open(), setMidiAssignController() and setControlRegistry() can each get here, in any order
    // and repeatedly; the flag keeps the hotspots from being added twice.
    if (hotspotsBuilt)
        return;
    hotspotsBuilt = true;

    using Bounds = std::function<juce::Rectangle<int>()>;
    // Functions rather than rectangles, because resized() reassigns these members while the
    // hotspots are added only once; a copy would keep the bounds of an earlier layout.
    const Bounds controls[editorActionKey::songTimelineActionCount] = {
        [this]
        { return playButton; },
        [this]
        { return undoButton; },
        [this]
        { return redoButton; },
        [this]
        { return insertButton; },
        [this]
        { return deleteButton; },
        [this]
        { return segmentStepper.left; },
        [this]
        { return segmentStepper.right; },
        [this]
        { return repeatStepper.left; },
        [this]
        { return repeatStepper.right; },
        [this]
        { return tempoStepper.left; },
        [this]
        { return tempoStepper.right; },
        [this]
        { return swingStepper.left; },
        [this]
        { return swingStepper.right; },
        [this]
        { return transposeStepper.left; },
        [this]
        { return transposeStepper.right; },
        [this]
        { return mixStepper.left; },
        [this]
        { return mixStepper.right; },
        [this]
        { return closeButton; },
    };
    // The host owns the tempo in the plug-in: its arrows are not offered for learning there.
    const AssignableHotspots::VisibleFunction tempoShown = [this]
    { return viewModel != nullptr && viewModel->isTempoEditable(); };

    for (int key = 0; key < editorActionKey::songTimelineActionCount; ++key)
    {
        const auto action = static_cast<Action> (key);
        const auto tempo = action == Action::tempoPrev || action == Action::tempoNext;
        assignHotspots.addHotspot (editorActionKey::targetOf (action), controls[key], tempo ? tempoShown : AssignableHotspots::VisibleFunction());
    }
}

void SongTimelineComponent::setMidiAssignController (MidiAssignController* controller)
{
    buildAssignHotspots();
    // The callback can outlive the component, so it tests a SafePointer instead of capturing this.
    const juce::Component::SafePointer<SongTimelineComponent> safe (this);
    assignHotspots.setController (controller, [safe]
                                  {
                                      if (safe != nullptr)
                                          safe->repaint(); });
}

void SongTimelineComponent::setControlRegistry (ControlRegistry* registry)
{
    controlRegistry = registry;
    // While the component is hidden the registry is only stored, and open() attaches the
    // descriptors later.
    if (controlRegistry != nullptr && isVisible())
    {
        buildAssignHotspots();
        controlRegistration.attach (controlRegistry, buildAssignDescriptors());
    }
}

// mouseDown asks this first and stops on true, so a press taken for assignment does not also work
// the control under it.
bool SongTimelineComponent::handleAssignPress (const juce::MouseEvent& event)
{
    return editorActionKey::handleAssignPress (assignHotspots, event, *this);
}

//==============================================================================
help::HelpTarget SongTimelineComponent::helpTargetAt (juce::Point<int> p)
{
    const auto layout = getSwitchLayout();
    // The first match wins. The union of a stepper's two arrows also covers the value cell between
    // them.
    const std::pair<const char*, juce::Rectangle<int>> regions[] = {
        { "view.close", closeButton },
        { "timeline.view-switch", layout.graphic.getUnion (layout.timelineLabel) },
        { "timeline.play", playButton },
        { "timeline.undo", undoButton },
        { "timeline.redo", redoButton },
        { "timeline.insert", insertButton },
        { "timeline.delete", deleteButton },
        { "timeline.segment", segmentStepper.left.getUnion (segmentStepper.right) },
        { "timeline.repeat", repeatStepper.left.getUnion (repeatStepper.right) },
        { "timeline.tempo", tempoStepper.left.getUnion (tempoStepper.right) },
        { "timeline.swing", swingStepper.left.getUnion (swingStepper.right) },
        { "timeline.transpose", transposeStepper.left.getUnion (transposeStepper.right) },
        { "timeline.mix", mixStepper.left.getUnion (mixStepper.right) },
    };
    for (const auto& [id, area] : regions)
        if (area.contains (p))
            return { id, area };

    if (laneArea.contains (p))
    {
        static const char* const lanes[] = { "timeline.lane.tempo", "timeline.lane.swing", "timeline.lane.transpose", "timeline.lane.mix" };
        // Lanes are 24 px high: a point 50 px below the top gives 50 / 24 = 2, the transpose lane,
        // whose area starts at 48. The cap keeps the index inside the four names.
        const auto lane = juce::jmin (3, (p.y - laneArea.getY()) / 24);
        return { lanes[lane], { laneArea.getX(), laneArea.getY() + 24 * lane, laneArea.getWidth(), 24 } };
    }

    if (viewModel == nullptr || ! blockArea.contains (p))
        return {};

    const auto blocks = viewModel->buildBlocks();
    const auto geometry = blockGeometry (blocks);
    const auto top = static_cast<float> (blockArea.getY());
    const auto height = static_cast<float> (blockArea.getHeight());
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const auto x = geometry.left[i];
        const auto w = geometry.advance[i];
        // These limits and offsets repeat blockPlayButton and must change together with it. With x
        // = 100 and w = 60 the centre is 129, so the button spans 117 to 141. It is tested before
        // the block that contains it.
        if (blocks[i].playable && w - 2.0f >= 32.0f && blockArea.getHeight() >= 96)
        {
            const auto centre = juce::roundToInt (x + (w - 2.0f) / 2.0f);
            const juce::Rectangle<int> play (centre - 12, blockArea.getBottom() - 39, 24, 24);
            if (play.contains (p))
                return { "timeline.block-play", play };
        }
        if (const auto block = juce::Rectangle<float> (x, top, w - 2.0f, height).getSmallestIntegerContainer(); block.contains (p))
            return { "timeline.block", block };
    }
    if (const auto add = juce::Rectangle<float> (geometry.addLeft, top, 50.0f, height).getSmallestIntegerContainer(); add.contains (p))
        return { "timeline.add-step", add };
    return {};
}
} // namespace tulo
