/*
 * Shows a hosted plug-in as a faceplate whose state is polled and whose clicks and drags go out
 * through callbacks. While the component is visible, a timer runs refresh, which takes a new
 * snapshot from readState, works out the value to show on each knob and repaints on a change.
 * Mouse handling, cursor and help share the same area methods, which scale fractions by the
 * current size. While dragIndex is 0 or more, valueAt answers with the drag's own value, so a poll
 * cannot move that knob. The MIDI assign targets are built from the snapshot and therefore follow
 * it.
 */
#include "ui/rack/HostedFaceplateComponent.h"

#include "hosting/HostedEffect.h"
#include "midi/ControlAddress.h"
#include "state/Identifiers.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/mixer/AssignTargets.h"

#include <cmath>
#include <limits>
#include <tuple>

namespace tulo
{
namespace
{
    // One entry per position, as fractions of width and height. knobArea indexes both arrays up to
    // numPositions, so they must be at least that long.
    constexpr float knobCentreX[] { 0.315f, 0.4207f, 0.5257f, 0.6304f, 0.7351f, 0.8404f, 0.9454f };
    constexpr float knobCentreY[] { 0.5868f, 0.5868f, 0.5868f, 0.588f, 0.588f, 0.588f, 0.5868f };
    constexpr float knobRadius = 0.1389f;
    // Equal within one epsilon of the larger magnitude.
    template <typename T>
    bool nearlyEqual (T a, T b)
    {
        // The tolerance scales with the values, so 0 equals 0, but a change from 0 to even a tiny
        // reading counts as a difference.
        return std::abs (a - b) <= std::numeric_limits<T>::epsilon() * juce::jmax (std::abs (a), std::abs (b));
    }

    constexpr float panelX = 0.28f, panelW = 0.46f, panelTop = 0.34f, panelHeight = 0.32f;
} // namespace

HostedFaceplateComponent::HostedFaceplateComponent()
{
    setOpaque (false);
}

HostedFaceplateComponent::~HostedFaceplateComponent()
{
    stopTimer();
    // The controller is not owned here and would otherwise go on calling a destroyed component.
    if (assignController != nullptr)
        assignController->removeListener (this);
}

// A null effect and one of another kind both fail the cast and take the first branch, which
// returns the names saved in the slot and leaves status, knobs and loaded at their defaults. If
// the slot has no such child, the names are empty.
HostedFaceplateState HostedFaceplateComponent::readState (const Effect* effect, const juce::ValueTree& slot)
{
    HostedFaceplateState read;
    const auto* hosted = dynamic_cast<const HostedEffect*> (effect);
    if (hosted == nullptr)
    {
        const auto plugin = slot.getChildWithName (ids::hostedPlugin);
        read.pluginName = plugin[ids::pluginName].toString();
        read.manufacturer = plugin[ids::pluginManufacturer].toString();
        return read;
    }

    read.pluginName = hosted->pluginName();
    read.manufacturer = hosted->manufacturerName();
    if (hosted->isInstanceReady())
    {
        read.status = HostedFaceplateState::ready;
        read.loaded = true;
        // The smallest of the three counts keeps descriptors[k] in range and the list within the
        // macro positions.
        const auto count = juce::jmin (numMacroKnobs, hosted->knobCount(), static_cast<int> (hosted->descriptors.size()));
        for (int k = 0; k < count; ++k)
        {
            const auto& descriptor = hosted->descriptors[static_cast<size_t> (k)];
            HostedKnobView view;
            view.paramId = descriptor.id;
            view.label = descriptor.name;
            view.minimum = descriptor.minValue;
            view.maximum = descriptor.maxValue;
            view.defaultValue = descriptor.defaultValue;
            const auto index = hosted->findParamIndex (descriptor.id);
            view.value = index >= 0 ? hosted->values[static_cast<size_t> (index)].load() : 0.0f;
            // Two readings are kept: value is what the effect stores, and liveValue what the
            // plug-in reports, or the stored value when it reports none. refresh compares both
            // from poll to poll.
            view.liveValue = hosted->pluginKnobValue (k).value_or (view.value);
            read.knobs.push_back (view);
        }
    }
    else if (hosted->loadFailed())
    {
        read.status = HostedFaceplateState::failed;
        read.errorText = hosted->errorText();
    }
    else
    {
        read.status = hosted->lacksAudioOutput() ? HostedFaceplateState::noAudioOutput : HostedFaceplateState::loading;
    }
    return read;
}

//==============================================================================
juce::Rectangle<float> HostedFaceplateComponent::frac (float x, float y, float w, float h) const
{
    const auto width = static_cast<float> (getWidth()), height = static_cast<float> (getHeight());
    return { x * width, y * height, w * width, h * height };
}

juce::Rectangle<float> HostedFaceplateComponent::knobArea (int position) const
{
    if (position < 0 || position >= numPositions)
        return {};
    // The radius comes from the height alone, so the area stays square at any proportions. At 1000
    // by 144 pixels, position 0 has a radius of 20 and its centre at 315, 84.5, giving a 40 pixel
    // square from about 295, 64.5.
    const auto r = knobRadius * static_cast<float> (getHeight());
    const auto cx = knobCentreX[position] * static_cast<float> (getWidth()), cy = knobCentreY[position] * static_cast<float> (getHeight());
    return { cx - r, cy - r, 2.0f * r, 2.0f * r };
}

juce::Rectangle<float> HostedFaceplateComponent::knobLcdArea (int position) const
{
    if (position < 0 || position >= numMacroKnobs)
        return {};
    // 0.043 is half of 0.086, which centres the display on its knob: position 0 spans 0.272 to
    // 0.358 of the width.
    return frac (knobCentreX[position] - 0.043f, 0.175f, 0.086f, 0.13f);
}

juce::Rectangle<float> HostedFaceplateComponent::openButtonArea() const { return frac (0.9106f, 0.0347f, 0.0646f, 0.2222f); }
juce::Rectangle<float> HostedFaceplateComponent::powerArea() const { return frac (0.0174f, 0.5532f, 0.0614f, 0.3287f); }
juce::Rectangle<float> HostedFaceplateComponent::latencyArea() const { return frac (0.3f, 0.82f, 0.36f, 0.15f); }
juce::Rectangle<float> HostedFaceplateComponent::nameArea() const { return frac (0.0128f, 0.0486f, 0.2304f, 0.1574f); }
juce::Rectangle<float> HostedFaceplateComponent::manufacturerArea() const { return frac (0.0128f, 0.2118f, 0.23f, 0.0729f); }

// Tests the knob's square, not its circle, and the lowest matching position wins. draggableOnly is
// true for starting a drag and for the cursor, and false for assigning and help, which also accept
// knobs that cannot be dragged. -1 means no knob.
int HostedFaceplateComponent::knobUnder (juce::Point<float> point, bool draggableOnly) const
{
    for (int position = 0; position < numPositions; ++position)
        if ((! draggableOnly || knobDraggable (position)) && knobArea (position).contains (point))
            return position;
    return -1;
}

int HostedFaceplateComponent::knobLcdUnder (juce::Point<float> point) const
{
    for (int position = 0; position < numMacroKnobs; ++position)
        if (knobLcdShown (position) && knobLcdArea (position).contains (point))
            return position;
    return -1;
}

bool HostedFaceplateComponent::latencyShown() const
{
    return state.status == HostedFaceplateState::ready && ! (isBypassed && isBypassed()) && latencySamples > 0;
}

float HostedFaceplateComponent::valueAt (int position) const
{
    // This test comes first because a poll may replace state during a drag, and the dragged knob
    // has to keep the drag's value.
    if (position == dragIndex)
        return dragValue;
    if (position == wetDryPosition)
    {
        const auto slot = getSlotState ? getSlotState() : juce::ValueTree();
        return slot.isValid() && slot.hasProperty (ids::wetDry) ? static_cast<float> (slot[ids::wetDry]) : 1.0f;
    }
    return hasKnob (position) ? state.knobs[static_cast<size_t> (position)].value : 0.0f;
}

std::pair<float, float> HostedFaceplateComponent::rangeAt (int position) const
{
    if (position != wetDryPosition && hasKnob (position))
        return { state.knobs[static_cast<size_t> (position)].minimum, state.knobs[static_cast<size_t> (position)].maximum };
    return { 0.0f, 1.0f };
}

juce::String HostedFaceplateComponent::labelAt (int position) const
{
    if (position == wetDryPosition)
        return "WET/DRY";
    return hasKnob (position) ? state.knobs[static_cast<size_t> (position)].label : juce::String();
}

juce::String HostedFaceplateComponent::latencyText() const
{
    if (! latencyShown())
        return {};
    // An unknown rate gives 0 ms and so falls back to samples. 16 samples at 48000 are 0.33 ms,
    // which rounds to 0 and reads "16 smp latency"; 512 at 44100 are 11.6 ms and read "12 ms
    // latency - high latency". The high mark tests the unrounded time, so 10.4 ms is printed as 10
    // and still marked.
    const auto ms = latencySampleRate > 0.0 ? latencySamples * 1000.0 / latencySampleRate : 0.0;
    const auto rounded = static_cast<int> (std::lround (ms));
    auto text = rounded > 0 ? juce::String (rounded) + " ms latency" : juce::String (latencySamples) + " smp latency";
    if (ms > 10.0)
        text << " - high latency";
    return text;
}

bool HostedFaceplateComponent::latencyIsHigh() const
{
    // Uses the same 10 ms limit as latencyText, and the two must change together. 480 samples at
    // 48000 are exactly 10 ms and not high.
    return latencyShown() && latencySampleRate > 0.0 && latencySamples * 1000.0 / latencySampleRate > 10.0;
}

juce::String HostedFaceplateComponent::statusTitle() const
{
    if (state.status == HostedFaceplateState::noAudioOutput)
        return "No usable audio output";
    // A failure without error text is presented as a missing plug-in, and statusDetail then gives
    // the rescan hint.
    if (state.status == HostedFaceplateState::failed)
        return state.errorText.isNotEmpty() ? "Plugin failed to load" : "Plugin missing";
    if (state.status == HostedFaceplateState::loading)
        return "Loading...";
    return {};
}

juce::String HostedFaceplateComponent::statusDetail() const
{
    if (state.status != HostedFaceplateState::failed)
        return {};
    return state.errorText.isNotEmpty() ? state.errorText : juce::String ("rescan in Settings > Plugins");
}

//==============================================================================
void HostedFaceplateComponent::setDisabled (bool shouldBeDisabled)
{
    if (shouldBeDisabled == disabled)
        return;
    disabled = shouldBeDisabled;
    if (disabled && dragIndex >= 0)
    {
        // Cleared before the callback, so valueAt already answers from state again. The later
        // mouse release finds no drag to end; this one is reported as cancelled instead.
        dragIndex = -1;
        if (onDragCancelled)
            onDragCancelled();
    }
    repaint();
}

void HostedFaceplateComponent::setMidiAssignController (MidiAssignController* controller)
{
    if (controller != assignController)
    {
        if (assignController != nullptr)
            assignController->removeListener (this);
        assignController = controller;
        if (assignController != nullptr)
            assignController->addListener (this);
    }
    targetsInstanceId = -1;
    rebuildAssignTargets();
    repaint();
}

void HostedFaceplateComponent::rebuildAssignTargets()
{
    const auto instance = getInstanceId ? getInstanceId() : juce::int64 { 0 };
    for (int position = 0; position < numPositions; ++position)
    {
        auto& hotspot = assignHotspots[static_cast<size_t> (position)];
        hotspot.controller = assignController;
        // Reads state.knobs, so the snapshot must be current. A position without a macro knob gets
        // an empty parameter id.
        const auto paramId = position < numMacroKnobs && hasKnob (position) ? state.knobs[static_cast<size_t> (position)].paramId : juce::String();
        hotspot.target = assignTargets::effectParamTarget (instance, paramId);
    }
    targetsInstanceId = instance;
    refreshAssignLabels();
}

void HostedFaceplateComponent::refreshAssignLabels()
{
    for (size_t i = 0; i < assignHotspots.size(); ++i)
    {
        assignLabels[i] = assignHotspots[i].describe();
        assignStates[i] = assignHotspots[i].bindingState();
    }
}

void HostedFaceplateComponent::midiAssignStateChanged()
{
    refreshAssignLabels();
    repaint();
}

void HostedFaceplateComponent::midiAssignResult (const juce::String&, bool)
{
    refreshAssignLabels();
    repaint();
}

void HostedFaceplateComponent::refresh()
{
    // This copy and the shown values below are taken before readState replaces the snapshot,
    // because the repaint decisions compare against them.
    const auto previous = state;
    std::array<float, trackedKnobs> shownBefore {};
    for (size_t i = 0; i < tracked.size(); ++i)
        shownBefore[i] = tracked[i].shown;

    state = readState (getEffect ? getEffect() : nullptr, getSlotState ? getSlotState() : juce::ValueTree());

    auto viewChanged = state.status != previous.status || state.knobs.size() != previous.knobs.size() || state.errorText != previous.errorText;
    // A different knob count has already set viewChanged, so both lists have the same length here.
    if (! viewChanged)
        for (size_t i = 0; i < state.knobs.size(); ++i)
            viewChanged = viewChanged || state.knobs[i].label != previous.knobs[i].label;
    if (viewChanged || state.pluginName != previous.pluginName || state.manufacturer != previous.manufacturer)
        repaint();

    const auto instance = getInstanceId ? getInstanceId() : juce::int64 { 0 };
    // After a change of instance or view the remembered readings no longer apply; entries that are
    // not primed start again from the live value.
    if (viewChanged || instance != lastInstanceId)
        for (auto& t : tracked)
            t.primed = false;
    lastInstanceId = instance;

    auto valueMoved = false;
    for (size_t i = 0; i < state.knobs.size() && i < tracked.size(); ++i)
    {
        auto& knob = state.knobs[i];
        auto& t = tracked[i];
        const auto stored = knob.value, live = knob.liveValue;
        // Whichever reading moved last is shown, and the stored one wins if both moved. Starting
        // with both at 0.5, live moving to 0.7 shows 0.7, and a poll without changes keeps it;
        // storing 0.2 then shows 0.2 even while live still says 0.7.
        if (! t.primed)
        {
            t.shown = live;
            t.primed = true;
        }
        else if (stored != t.lastStored)
            t.shown = stored;
        else if (live != t.lastLive)
            t.shown = live;
        t.lastStored = stored;
        t.lastLive = live;
        // Replaces the stored value with the shown one for valueAt to read, so lastStored has to
        // be saved before this.
        knob.value = t.shown;
        if (static_cast<int> (i) != dragIndex && t.shown != shownBefore[i])
            valueMoved = true;
    }
    if (! viewChanged && valueMoved)
        repaint();

    const auto reading = getLatency ? getLatency() : LatencyReading {};
    if (reading.samples != latencySamples || ! nearlyEqual (reading.sampleRate, latencySampleRate))
    {
        latencySamples = reading.samples;
        latencySampleRate = reading.sampleRate;
        repaint();
    }

    // Comes after the snapshot is replaced, since the targets are made from the new knob ids.
    if (instance != targetsInstanceId || viewChanged)
        rebuildAssignTargets();
}

void HostedFaceplateComponent::visibilityChanged()
{
    // A hidden faceplate does not poll, so its state stays as it was until the timer runs again.
    if (isVisible())
        startTimer (pollIntervalMs);
    else
        stopTimer();
}

void HostedFaceplateComponent::timerCallback()
{
    refresh();
    if (state.status == HostedFaceplateState::loading)
    {
        // From 0, twenty steps of 0.32 make 6.4, which wraps to about 0.12. One subtraction is
        // enough because a step is far smaller than a full turn.
        spinnerPhase += 0.32f;
        if (spinnerPhase > juce::MathConstants<float>::twoPi)
            spinnerPhase -= juce::MathConstants<float>::twoPi;
        repaint();
    }
    if (getMeterLevel)
    {
        const auto level = getMeterLevel();
        if (! nearlyEqual (level, meterLevel))
        {
            meterLevel = level;
            repaint();
        }
    }
}

//==============================================================================
void HostedFaceplateComponent::mouseDown (const juce::MouseEvent& event)
{
    dragIndex = -1;
    if (disabled || ! event.mods.isLeftButtonDown() || event.mods.isRightButtonDown())
        return;

    // In assign mode a press on an active hotspot must not start a drag, so it returns with
    // dragIndex still -1.
    if (assignController != nullptr && assignController->isAssignMode())
        if (const auto position = knobUnder (event.position, false); position >= 0 && assignHotspots[static_cast<size_t> (position)].isActive())
        {
            repaint();
            return;
        }

    const auto position = knobUnder (event.position, true);
    if (position < 0)
        return;
    dragStartY = event.position.y;
    // valueAt must run before dragIndex is set, or it would return the dragValue left by the
    // previous drag. The id and range are copied below, so a poll during the drag cannot change
    // what is reported.
    dragStartValue = dragValue = valueAt (position);
    dragIndex = position;
    dragParamId = position == wetDryPosition ? juce::String() : state.knobs[static_cast<size_t> (position)].paramId;
    std::tie (dragMinimum, dragMaximum) = rangeAt (position);
    if (onKnobDragStarted)
        onKnobDragStarted (dragIndex, dragParamId, dragValue);
}

void HostedFaceplateComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (dragIndex < 0)
        return;
    // Measured from the press point and not step by step. y grows downwards, so moving up raises
    // the value: with a range of 0 to 10 and a start of 5, moving up a quarter of
    // dragPixelsForRange gives 7.5.
    const auto moved = dragStartValue + (dragStartY - event.position.y) / dragPixelsForRange * (dragMaximum - dragMinimum);
    dragValue = juce::jlimit (dragMinimum, dragMaximum, moved);
    if (onKnobDragged)
        onKnobDragged (dragIndex, dragParamId, dragValue);
    repaint();
}

void HostedFaceplateComponent::mouseUp (const juce::MouseEvent& event)
{
    if (dragIndex >= 0)
    {
        // A press on a draggable knob ends here even without movement, so it does not go on to the
        // clicks below. The index is copied and cleared first, so that valueAt has left the drag
        // when the callback runs.
        const auto position = dragIndex;
        dragIndex = -1;
        if (onKnobDragEnded)
            onKnobDragEnded (position, dragParamId, dragValue);
        repaint();
        return;
    }
    if (disabled || ! event.mods.isLeftButtonDown() || event.mods.isRightButtonDown())
        return;

    const auto point = event.position;
    // The first area hit takes the click, even if its action cannot run because nothing is loaded.
    // onBackgroundClicked gets the clicks that hit none of them.
    if (openButtonArea().contains (point))
    {
        if (state.loaded && onOpenEditor)
            onOpenEditor();
        return;
    }
    if (const auto position = knobLcdUnder (point); position >= 0)
    {
        if (state.loaded && onKnobLcdClicked)
            onKnobLcdClicked (position, localAreaToGlobal (knobLcdArea (position).toNearestInt()));
        return;
    }
    if (powerArea().contains (point))
    {
        if (onBypassClicked)
            onBypassClicked();
        return;
    }
    if (onBackgroundClicked)
        onBackgroundClicked();
}

void HostedFaceplateComponent::mouseMove (const juce::MouseEvent& event)
{
    const auto point = event.position;
    const auto pointing = ! disabled
                          && (openButtonArea().contains (point) || powerArea().contains (point) || knobLcdUnder (point) >= 0 || knobUnder (point, true) >= 0);
    setMouseCursor (pointing ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void HostedFaceplateComponent::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

//==============================================================================
help::HelpTarget HostedFaceplateComponent::helpTargetAt (juce::Point<int> position)
{
    if (! getLocalBounds().contains (position))
        return {};
    const auto point = position.toFloat();
    // The first match wins, so the order decides where areas overlap, and the whole faceplate is
    // the fallback. Numbers in the ids count from 1, so position 0 is hosted.macro#1.
    if (const auto area = openButtonArea(); area.contains (point))
        return { "hosted.open", area.toNearestInt() };
    if (const auto area = powerArea(); area.contains (point))
        return { "hosted.bypass", area.toNearestInt() };
    if (const auto lcd = knobLcdUnder (point); lcd >= 0)
        return { "hosted.knob-lcd#" + juce::String (lcd + 1), knobLcdArea (lcd).toNearestInt() };
    if (const auto knob = knobUnder (point, false); knob >= 0)
        return { knob == wetDryPosition ? juce::String ("hosted.wet-dry") : "hosted.macro#" + juce::String (knob + 1), knobArea (knob).toNearestInt() };
    if (latencyShown() && latencyArea().contains (point))
        return { "hosted.latency", latencyArea().toNearestInt() };

    auto nameplate = nameArea();
    // The union also covers the narrow gap between the two lines, from 0.206 to 0.2118 of the
    // height.
    if (const auto maker = manufacturerArea(); ! maker.isEmpty())
        nameplate = nameplate.isEmpty() ? maker : nameplate.getUnion (maker);
    if (nameplate.contains (point))
        return { "hosted.nameplate", nameplate.toNearestInt() };

    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight()), s = 0.35f * h;
    // At 1000 by 200 pixels s is 70, so the box starts at about 98, 84 and measures 140 by 77. The
    // intersection trims whatever would fall outside the component at other proportions.
    const auto meter = juce::Rectangle<float> (0.168f * w - s, 0.7708f * h - s, 2.0f * s, 1.1f * s).getIntersection (getLocalBounds().toFloat());
    if (meter.contains (point))
        return { "hosted.vu-meter", meter.toNearestInt() };
    return { "effect.hostedPlugin", getLocalBounds() };
}
} // namespace tulo
