/*
 * Offers the waveform editor's actions to outside control and names the help topic under a point.
 * One table of actions feeds both the descriptors given to the control registry and the hotspots
 * given to the MIDI assign controller, so the two sides use the same addresses. Incoming values
 * arrive through the descriptors' callbacks and end in a control click or a new input gain. The
 * help lookup goes from the front layer to the back: an open confirm overlay, other open panels,
 * the controls, then the canvas. It reads the editor's present state on each call and changes
 * nothing.
 */
#include "WaveformEditorComponent.h"

#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "ui/waveform/WaveformConfirmOverlay.h"
#include "ui/waveform/WaveformFinePitch.h"
#include "ui/waveform/WaveformSelection.h"
#include "ui/waveform/WaveformTimestretch.h"

#include <cmath>

namespace tulo
{
namespace
{
    using Control = WaveformControl;
    using Light = WaveformLight;

    /** One assignable action: its id, its label and the toolbar control it presses. */
    struct AssignRow
    {
        // Becomes part of the control address, so renaming an id changes the address that existing
        // assignments would have to match.
        const char* id;
        const char* label;
        Control control;
    };

    // Positions in the table below, used to single out two rows. Inserting or removing a row
    // before them means adjusting these numbers too.
    constexpr int inputGainRow = 17;
    constexpr int makeupRow = 3;

    // Index 17, the input gain, is a knob and has no control here.
    constexpr std::array<AssignRow, 23> assignRows { {
        { "wfmPlayStop", "Play/Stop", Control::play },
        { "wfmLoop", "Loop", Control::loop },
        { "wfmSnap", "Zero-Cross Snap", Control::zeroX },
        { "wfmMakeup", "Make-up Gain", Control::makeupGain },
        { "wfmReverse", "Reverse", Control::reverse },
        { "wfmNormalize", "Normalize", Control::normalize },
        { "wfmTrim", "Trim", Control::trim },
        { "wfmTrimSilence", "Trim Silence", Control::trimSilence },
        { "wfmAutoChop", "Auto-Chop", Control::autoChop },
        { "wfmGridChop", "Grid Chop", Control::gridChop },
        { "wfmAddRegion", "Add Region", Control::add },
        { "wfmDeleteRegion", "Delete Region", Control::remove },
        { "wfmZoomIn", "Zoom In", Control::zoomIn },
        { "wfmZoomOut", "Zoom Out", Control::zoomOut },
        { "wfmFit", "Fit", Control::fit },
        { "wfmUndo", "Undo", Control::undo },
        { "wfmRedo", "Redo", Control::redo },
        { "wfmInputGain", "SP Input Gain", Control::close },
        { "wfmMove", "Move", Control::move },
        { "wfmCut", "Cut", Control::cut },
        { "wfmCopy", "Copy", Control::copy },
        { "wfmPaste", "Paste", Control::paste },
        { "wfmSetLoop", "Set Loop", Control::setLoop },
    } };

    /** The rows in the order they are registered: the input gain last. */
    std::vector<int> registrationOrder()
    {
        // Yields 0 to 16, then 18 to 22, then 17.
        std::vector<int> order;
        for (int i = 0; i < static_cast<int> (assignRows.size()); ++i)
            if (i != inputGainRow)
                order.push_back (i);
        order.push_back (inputGainRow);
        return order;
    }

    // The single place where an address is made, so descriptors, hotspots and the gain knob cannot
    // drift apart. An index outside the table gives a default address.
    ControlAddress makeAssignTarget (int index)
    {
        if (index < 0 || index >= static_cast<int> (assignRows.size()))
            return {};
        return ControlAddress::makeNamed ("app", assignRows[static_cast<size_t> (index)].id);
    }
} // namespace

// Builds a fresh list on each call. The callbacks capture this, so a registration holding them
// must be detached before the editor goes away.
std::vector<ControlDescriptor> WaveformEditorComponent::buildAssignDescriptors()
{
    std::vector<ControlDescriptor> descriptors;
    for (const auto index : registrationOrder())
    {
        const auto& row = assignRows[static_cast<size_t> (index)];
        ControlDescriptor d;
        d.address = makeAssignTarget (index);
        d.name = row.label;
        if (index == inputGainRow)
        {
            d.kind = ControlKind::continuous;
            d.minValue = 0.0f;
            d.maxValue = 40.0f;
            d.unit = "dB";
            d.setValue = [this] (float value)
            {
                // The descriptor stays registered while the gain is not on offer, so the check is
                // made when a value arrives; such a value is dropped.
                if (! inputGainOffered())
                    return;
                // The knob moves without notifying its listeners, so the gain has to be applied
                // explicitly on the next line.
                inputGainKnob.setValue (value, juce::dontSendNotification);
                applyInputGain();
                repaint();
            };
            d.getValue = [this]
            { return static_cast<float> (inputGainKnob.getValue()); };
        }
        else
        {
            d.kind = ControlKind::trigger;
            // A release or a zero value presses nothing; a press does what a click does, and
            // nothing while the control is disabled.
            d.setValue = [this, control = row.control] (float value)
            {
                if (value > 0.0f)
                    clickControl (control);
            };
            // A trigger holds no state to report, so it reads as zero even just after a press.
            d.getValue = []
            { return 0.0f; };
        }
        descriptors.push_back (std::move (d));
    }
    return descriptors;
}

// Reached both from the assign controller setter and from attaching to the registry, in either
// order. The flag lets the first call do the work, as a second run would add each hotspot twice.
void WaveformEditorComponent::buildAssignHotspots()
{
    if (std::exchange (hotspotsBuilt, true))
        return;
    for (const auto index : registrationOrder())
    {
        // The input gain has no toolbar control to outline; its knob receives the assign target
        // directly in setMidiAssignController.
        if (index == inputGainRow)
            continue;
        const auto control = assignRows[static_cast<size_t> (index)].control;
        AssignableHotspots::VisibleFunction visible;
        // The make-up button shares the input gain's condition. Other rows pass an empty function,
        // which sets no condition of their own.
        if (index == makeupRow)
            visible = [this]
            { return inputGainOffered(); };
        // Bounds are handed over as a function and not as a rectangle, so a query after a new
        // layout gets the current position.
        hotspots.addHotspot (
            makeAssignTarget (index), [this, control]
            { return getControlBounds (control); },
            std::move (visible));
    }
}

// Hotspots are built before the controller is set, so it meets a complete list even on the first
// call.
void WaveformEditorComponent::setMidiAssignController (MidiAssignController* controller)
{
    buildAssignHotspots();
    hotspots.setController (controller, [this]
                            { repaint(); });
    inputGainKnob.setMidiAssignTarget (controller, makeAssignTarget (inputGainRow));
}

// A hidden editor only stores the pointer; its controls are registered by a later
// attachAssignControls, which reads the stored value. Null detaches at once, visible or not.
void WaveformEditorComponent::setControlRegistry (ControlRegistry* registry)
{
    controlRegistry = registry;
    if (registry == nullptr)
        controlRegistration.detach();
    else if (isVisible())
        attachAssignControls();
}

void WaveformEditorComponent::attachAssignControls()
{
    buildAssignHotspots();
    controlRegistration.attach (controlRegistry, buildAssignDescriptors());
}

//==============================================================================
help::HelpTarget WaveformEditorComponent::helpTargetAt (juce::Point<int> p)
{
    // The overlay takes over the whole editor: a point beside its buttons gets no help, so
    // controls underneath are not described while it shows.
    if (confirm->isShowing())
    {
        switch (confirm->hitTest (p))
        {
            case WaveformConfirmOverlay::Hit::yes: return { "waveform.export-confirm-yes", confirm->getYesBounds() };
            case WaveformConfirmOverlay::Hit::no: return { "waveform.export-confirm-no", confirm->getNoBounds() };
            case WaveformConfirmOverlay::Hit::sameChannel: return { "waveform.export-same-channel", confirm->getSameChannelRowBounds() };
            case WaveformConfirmOverlay::Hit::none: break;
        }
        return {};
    }
    // These panels cover the editor without topics from this lookup, so the answer is empty and
    // not that of a control behind them.
    if (timestretch->isOpen() || finePitch->isOpen())
        return {};

    const auto control = [this] (Control c)
    { return getControlBounds (c); };
    // Joins a button with its lamp, so pointing at either, or at the gap between them, finds the
    // same topic.
    const auto withLight = [this] (Control c, Light l)
    { return getControlBounds (c).getUnion (getLightBounds (l)); };
    // The order matters: the search below takes the first area that holds the point, so an earlier
    // entry wins where two overlap.
    std::vector<std::pair<juce::Rectangle<int>, const char*>> areas {
        { control (Control::close), "view.close" },
        { control (Control::padSelector), "waveform.pad-selector" },
        { control (Control::zoomIn), "waveform.zoom-in" },
        { control (Control::zoomOut), "waveform.zoom-out" },
        { control (Control::fit), "waveform.fit" },
        { control (Control::undo), "waveform.undo" },
        { control (Control::redo), "waveform.redo" },
        { control (Control::move), "waveform.move" },
        { control (Control::cut), "waveform.cut" },
        { control (Control::copy), "waveform.copy" },
        { control (Control::paste), "waveform.paste" },
        { withLight (Control::zeroX, Light::zeroX), "waveform.zero-x" },
        { withLight (Control::setLoop, Light::setLoop), "waveform.set-loop" },
        { withLight (Control::loop, Light::loop), "waveform.loop" },
    };
    // Without a pad manager the index is -1. validPad is asked first, so isMultiBank is not called
    // with a bad index, and an invalid pad keeps the chop and stretch topics. Only a valid
    // multi-bank pad drops them.
    const auto selected = padManager != nullptr ? padManager->getSelectedPad() : -1;
    if (! (validPad (selected) && isMultiBank (selected)))
    {
        areas.insert (areas.end(), { { control (Control::add), "waveform.add-chop" },
                                     { control (Control::remove), "waveform.remove-chop" },
                                     { control (Control::trim), "waveform.trim" },
                                     { control (Control::trimSilence), "waveform.trim-silence" },
                                     { control (Control::autoChop), "waveform.auto-chop" } });
        if (canExportChops())
            areas.push_back ({ control (Control::exportToBank), "waveform.export" });
        areas.insert (areas.end(), { { control (Control::timeStretch), "waveform.time-stretch" },
                                     { control (Control::finePitch), "waveform.fine-pitch" },
                                     { control (Control::gridBox), "waveform.grid-division" },
                                     { control (Control::gridChop), "waveform.grid-chop" } });
    }
    if (inputGainOffered())
        areas.insert (areas.end(), { { inputGainKnob.getBounds().getUnion (getLightBounds (Light::inputGainValue)), "waveform.input-gain" },
                                     { withLight (Control::makeupGain, Light::makeupGain), "waveform.makeup-gain" } });
    areas.insert (areas.end(), { { control (Control::normalize), "waveform.normalize" },
                                 { control (Control::reverse), "waveform.reverse" },
                                 { control (Control::deletePad), "waveform.delete-pad" },
                                 { withLight (Control::play, Light::play), "waveform.play-stop" },
                                 { control (Control::bpmBox), "waveform.bpm" },
                                 { control (Control::keyBox), "waveform.key" } });
    // The name field appears only while in use, so its area is added only then.
    if (regionNameEditor.isVisible())
        areas.push_back ({ regionNameEditor.getBounds(), "waveform.chop-name" });
    areas.push_back ({ overview.getBounds(), "waveform.overview" });

    for (const auto& [bounds, id] : areas)
        if (bounds.contains (p))
            return { id, bounds };
    // The canvas comes last, after the controls have had their chance. Finer targets inside it
    // depend on the pad and are worked out separately.
    if (display.getBounds().contains (p))
        return canvasHelpTargetAt (p);
    return {};
}

// Answers from the most specific target to the plain canvas. The point is in editor coordinates,
// while the hit tests want x measured from the display's left edge.
help::HelpTarget WaveformEditorComponent::canvasHelpTargetAt (juce::Point<int> p)
{
    const auto d = display.getBounds();
    // Tested before the pad and mode checks, so the button keeps its own topic in set-loop mode.
    // While the marker is not drawn the rectangle is empty and contains no point.
    if (const auto clear = display.loopClearButtonBounds().translated (d.getX(), d.getY()); clear.contains (p))
        return { "waveform.loop-clear", clear };
    const auto pad = padManager != nullptr ? padManager->getSelectedPad() : -1;
    if (! validPad (pad) || sampleBuffer == nullptr || sampleLength <= 0)
        return { "waveform.canvas-empty", d };
    // In this mode the canvas is one target, so edges and handles are not looked up.
    if (selection->isSetLoopMode())
        return { "waveform.canvas-set-loop", d };

    const auto x = static_cast<double> (p.x - d.getX());
    const auto width = d.getWidth();
    // The 24-px strip about a sample's position, inside the canvas.
    const auto strip = [&] (juce::int64 sample)
    {
        const auto span = static_cast<double> (viewport.viewEnd - viewport.viewStart);
        // An empty view or width would divide by zero, so the strip then sits at the left edge.
        // With a view of 0..1000 on 500 px, sample 200 lands at 100 and the strip covers 88 to
        // 112. At sample 0 the clipping leaves only its right half, 12 px.
        const auto sx = span < 1.0 || width < 1 ? 0 : juce::roundToInt (static_cast<double> (sample - viewport.viewStart) / span * width);
        return juce::Rectangle<int> (d.getX() + sx - 12, d.getY(), 24, d.getHeight()).getIntersection (d);
    };
    const auto* params = selection->pointParamsFor (pad);
    if (params == nullptr)
        return { "waveform.canvas", d };
    // Chops are looked up before the selection handles, so a chop edge wins where both lie under
    // the pointer. Multi-bank pads skip this step and go straight to the handles.
    if (! isMultiBank (pad))
    {
        const auto ranges = selection->regionRangesInSamples (*params);
        const auto hit = waveformEdit::hitTestRegions (x, viewport, width, ranges);
        if (hit.kind != waveformEdit::RegionHit::none && hit.index >= 0 && hit.index < static_cast<int> (ranges.size()))
        {
            const auto range = ranges[static_cast<size_t> (hit.index)];
            if (hit.kind == waveformEdit::RegionHit::startEdge)
                return { "waveform.chop-edge", strip (range.start) };
            if (hit.kind == waveformEdit::RegionHit::endEdge)
                return { "waveform.chop-edge", strip (range.end) };
            const auto left = d.getX() + juce::roundToInt (viewport.xOfSample (range.start, width));
            const auto right = d.getX() + juce::roundToInt (viewport.xOfSample (range.end, width));
            // A chop reaching beyond the view is cut to its visible part, and a right edge left of
            // the left one counts as zero width.
            const auto span = juce::Rectangle<int> (left, d.getY(), std::max (0, right - left), d.getHeight()).getIntersection (d);
            // A chop so narrow that both edges round to one pixel has an empty span; the whole
            // canvas is returned so the topic still has an area to show.
            return { "waveform.chop", span.isEmpty() ? d : span };
        }
    }
    // The pad's stored points are converted to samples first, because the handle test and the
    // strip both work in samples.
    const auto points = capturePadPoints (*params);
    const auto s = toSample (points.startPoint);
    const auto e = toSample (points.endPoint);
    const auto handle = waveformEdit::hitTestSelectionHandles (x, viewport, width, s, e);
    if (handle == waveformEdit::startHandle)
        return { "waveform.start-handle", strip (s) };
    if (handle == waveformEdit::endHandle)
        return { "waveform.end-handle", strip (e) };
    return { "waveform.canvas", d };
}
} // namespace tulo
