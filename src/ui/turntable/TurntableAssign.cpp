/*
 * Ties the deck to MIDI assignment and to the help targets. buildAssignDescriptors turns a fixed
 * table of 27 rows into descriptors whose callbacks drive the view-model or the component itself,
 * and the registration publishes them while the deck is open. buildAssignHotspots marks the deck's
 * own controls as assignable areas under the same addresses, while the mixer and the cue strip are
 * handed the controller separately. The row number is the shared key, so the tables, the row
 * constants and the order of building have to agree. helpTargetAt maps a point to a help id using
 * the areas that resized computes.
 */
#include "TurntableComponent.h"

#include "midi/ControlRegistry.h"
#include "ui/turntable/DeckControls.h"

namespace tulo
{
namespace
{
    // Indexed by row and parallel to controlNames: entry 14 here is "ttXfader" and entry 14 there
    // is "Crossfader". A new entry means changing both tables, numAssignControls and the row
    // constants together.
    const char* const deckControlIds[TurntableComponent::numAssignControls] = {
        "ttStartStop", "ttSpeed33", "ttSpeed45", "ttSpeed78", "ttQuartz", "ttRange", "ttCue1", "ttCue2", "ttCue3",
        "ttCue4", "ttCue5", "ttCue6", "ttCue7", "ttCue8", "ttXfader", "ttCfCurve", "ttUpDeck", "ttUpSp",
        "ttEqHiDeck", "ttEqMidDeck", "ttEqLowDeck", "ttEqHiSp", "ttEqMidSp", "ttEqLowSp", "ttPitch", "ttPlatter", "ttPlatterTouch"
    };
    const char* const controlNames[TurntableComponent::numAssignControls] = {
        "Start/Stop", "33 RPM", "45 RPM", "78 RPM", "Quartz/Reset", "x2 Range", "Cue 1", "Cue 2", "Cue 3",
        "Cue 4", "Cue 5", "Cue 6", "Cue 7", "Cue 8", "Crossfader", "CF Curve", "Upfader Deck", "Upfader SP",
        "EQ Hi Deck", "EQ Mid Deck", "EQ Low Deck", "EQ Hi SP", "EQ Mid SP", "EQ Low SP", "Pitch", "Platter", "Platter Touch"
    };
    // The rows in between follow by count: the cues take 6 to 13, the four mixer ranges 14 to 17
    // and the six EQ bands 18 to 23, which leaves 24 for pitch.
    constexpr int firstCueRow = 6, firstRangeRow = 14, pitchRow = 24, platterRow = 25, touchRow = 26;
    // Share of the platter's radius that counts as its label for help. On the 740-unit scale in
    // which paintRecord lays out its text, it comes to 255.
    constexpr float labelShare = 0.3445946f;

    void addButtonDescriptor (std::vector<ControlDescriptor>& list, ControlAddress target, const char* name, std::function<void()> action)
    {
        ControlDescriptor descriptor;
        descriptor.address = std::move (target);
        descriptor.name = name;
        descriptor.kind = ControlKind::trigger;
        // A trigger fires on its press; the release with 0 does nothing.
        descriptor.setValue = [run = std::move (action)] (float v)
        {
            if (v > 0.0f)
                run();
        };
        // A trigger has no state to report, so it reads as 0 even when the thing it switches is
        // on.
        descriptor.getValue = []
        { return 0.0f; };
        list.push_back (std::move (descriptor));
    }

    // The returned reference points into the list, so it holds only until a later push_back makes
    // the vector grow.
    ControlDescriptor& addRangeDescriptor (std::vector<ControlDescriptor>& list, ControlAddress target, const char* name, float minimum,
                                           float maximum, float defaultValue, const char* unit, std::function<void (float)> apply,
                                           std::function<float()> read)
    {
        ControlDescriptor descriptor;
        descriptor.address = std::move (target);
        descriptor.name = name;
        descriptor.kind = ControlKind::continuous;
        descriptor.minValue = minimum;
        descriptor.maxValue = maximum;
        descriptor.defaultValue = defaultValue;
        descriptor.unit = unit;
        descriptor.setValue = std::move (apply);
        descriptor.getValue = std::move (read);
        list.push_back (std::move (descriptor));
        return list.back();
    }
} // namespace

// Rows outside the table are clamped to its ends, so -1 gives row 0 and 40 gives row 26 instead of
// reading past the array.
ControlAddress TurntableComponent::controlIdFor (int row)
{
    return deckControls::address (deckControlIds[juce::jlimit (0, numAssignControls - 1, row)]);
}

std::vector<ControlDescriptor> TurntableComponent::buildAssignDescriptors()
{
    std::vector<ControlDescriptor> list;
    // Room for all the rows up front, so no push_back moves the descriptors and the platter
    // reference taken below stays good.
    list.reserve (numAssignControls);
    // Every callback reaches the view-model only when it runs, so a later setViewModel holds.
    const auto withModel = [this] (std::function<void (TurntableViewModel&)> action)
    {
        // The closure keeps a bare pointer to this component, so the descriptors must be detached
        // before it goes, as the destructor does.
        return [this, run = std::move (action)]
        {
            if (viewModel != nullptr)
                run (*viewModel);
        };
    };
    addButtonDescriptor (list, controlIdFor (0), controlNames[0], [this]
                         { toggleEngaged(); });
    addButtonDescriptor (list, controlIdFor (1), controlNames[1], withModel ([] (auto& vm)
                                                                             { vm.setBaseRpm (33); }));
    addButtonDescriptor (list, controlIdFor (2), controlNames[2], withModel ([] (auto& vm)
                                                                             { vm.setBaseRpm (45); }));
    addButtonDescriptor (list, controlIdFor (3), controlNames[3], withModel ([] (auto& vm)
                                                                             { vm.setBaseRpm (78); }));
    // Quartz is no mode of its own here: the press just sets the pitch to 0.
    addButtonDescriptor (list, controlIdFor (4), controlNames[4], withModel ([] (auto& vm)
                                                                             { vm.setPitch (0.0f); }));
    // The new range is worked out from the model's state at the moment of the press, so a change
    // made on screen in the meantime is respected.
    addButtonDescriptor (list, controlIdFor (5), controlNames[5], withModel ([] (auto& vm)
                                                                             { vm.setPitchWide (! vm.pitchWide()); }));
    for (int cue = 0; cue < 8; ++cue)
        addButtonDescriptor (list, controlIdFor (firstCueRow + cue), controlNames[firstCueRow + cue], withModel ([cue] (auto& vm)
                                                                                                                 { vm.pressCue (cue); }));

    // The mixer rows: apply and read through the view-model, a fallback read without one.
    struct Range
    {
        float fallback;
        std::function<void (TurntableViewModel&, float)> apply;
        std::function<float (const TurntableViewModel&)> read;
    };
    // Order matters: these take rows 14 to 17 in turn and so must match the names there. Index 0
    // of the upfaders is the deck and 1 the SP. The leading number is the descriptor's default and
    // also what it reads as without a view-model.
    const Range ranges[] = {
        { 0.5f, [] (auto& vm, float v)
          { vm.setCrossfaderPosition (v); },
          [] (const auto& vm)
          { return vm.crossfaderPosition(); } },
        { 0.0f, [] (auto& vm, float v)
          { vm.setCrossfaderCurve (v); },
          [] (const auto& vm)
          { return vm.crossfaderCurve(); } },
        { 1.0f, [] (auto& vm, float v)
          { vm.setUpfader (0, v); },
          [] (const auto& vm)
          { return vm.upfader (0); } },
        { 1.0f, [] (auto& vm, float v)
          { vm.setUpfader (1, v); },
          [] (const auto& vm)
          { return vm.upfader (1); } },
    };
    int row = firstRangeRow;
    const auto addUnitRange = [&] (float fallback, std::function<void (TurntableViewModel&, float)> apply, std::function<float (const TurntableViewModel&)> read)
    {
        // The functions are captured by copy, because the loop variables they come from are gone
        // by the time a callback runs. The row is used at once, before the increment below, so no
        // callback depends on it.
        addRangeDescriptor (
            list, controlIdFor (row), controlNames[row], 0.0f, 1.0f, fallback, "", [this, apply] (float v)
            {
                if (viewModel != nullptr)
                    apply (*viewModel, v); },
            [this, read, fallback]
            { return viewModel != nullptr ? read (*viewModel) : fallback; });
        ++row;
    };
    for (const auto& range : ranges)
        addUnitRange (range.fallback, range.apply, range.read);
    // Deck outside and band inside matches the name table: deck 1, band 2 lands on row 18 + 1 × 3
    // + 2 = 23, "EQ Low SP".
    for (int deck = 0; deck < 2; ++deck)
        for (int band = 0; band < 3; ++band)
            addUnitRange (
                0.5f, [deck, band] (TurntableViewModel& vm, float v)
                { vm.setEqBand (deck, band, v); },
                [deck, band] (const TurntableViewModel& vm)
                { return vm.eqBand (deck, band); });

    // A binding spans the full ±32 whichever range is chosen on the deck. paint clamps the knob,
    // so in the narrow range a pitch of 20 would show it at the end of its slot.
    addRangeDescriptor (
        list, controlIdFor (pitchRow), controlNames[pitchRow], -32.0f, 32.0f, 0.0f, "%", [this] (float v)
        {
            if (viewModel != nullptr)
                viewModel->setPitch (v); },
        [this]
        { return viewModel != nullptr ? viewModel->pitch() : 0.0f; });

    // Read as 0 always, so a relative binding's step arrives as steps × 2/127.
    auto& platter = addRangeDescriptor (
        list, controlIdFor (platterRow), controlNames[platterRow], -1.0f, 1.0f, 0.0f, "", [this] (float v)
        { jogPlatter (v); },
        []
        { return 0.0f; });
    platter.acceptsRelative = true;
    // Links the platter to the touch row by address; the touch descriptor itself is only added
    // below.
    platter.companionTarget = controlIdFor (touchRow);

    ControlDescriptor touch;
    touch.address = controlIdFor (touchRow);
    touch.name = controlNames[touchRow];
    touch.kind = ControlKind::momentary;
    // A note bound as a trigger still lets go of the platter on its release.
    touch.resetOnRelease = true;
    touch.setValue = [this] (float v)
    { setPlatterTouch (v > 0.0f); };
    // closeDeck clears this flag, so a deck closed in mid-touch reads as released.
    touch.getValue = [this]
    { return touchControlHeld ? 1.0f : 0.0f; };
    list.push_back (std::move (touch));
    return list;
}

void TurntableComponent::buildAssignHotspots()
{
    // Reached from openDeck, setControlRegistry and setMidiAssignController, in whichever order
    // the owner uses them, so only the first call adds the hotspots.
    if (hotspotsBuilt)
        return;
    hotspotsBuilt = true;
    // Bounds go in as functions that read the area when called, so hotspots can be built before
    // the first layout and need no rebuilding after a resize.
    const auto add = [this] (int row, std::function<juce::Rectangle<int>()> bounds, int shape)
    { hotspots.addHotspot (controlIdFor (row), std::move (bounds), {}, shape); };
    add (
        0, [this]
        { return startStopArea; },
        0);
    add (
        1, [this]
        { return speed33Area; },
        0);
    add (
        2, [this]
        { return speed45Area; },
        0);
    add (
        3, [this]
        { return speed78Area; },
        0);
    // The square around the round button: centre (100, 50) with radius 9 gives x 91, y 41 and a
    // side of 18.
    add (
        4, [this]
        { return juce::Rectangle<int> (quartzCentre.x - quartzRadius, quartzCentre.y - quartzRadius, 2 * quartzRadius, 2 * quartzRadius); },
        0);
    add (
        5, [this]
        { return pitchRangeArea; },
        0);
    add (
        pitchRow, [this]
        { return pitchFaderArea; },
        0);
    add (
        platterRow, [this]
        { return platterArea; },
        1);
}

void TurntableComponent::setControlRegistry (ControlRegistry* registry)
{
    controlRegistry = registry;
    // A hidden deck only remembers the registry; openDeck attaches the descriptors when it is
    // shown.
    if (controlRegistry != nullptr && isVisible())
    {
        buildAssignHotspots();
        registration.attach (controlRegistry, buildAssignDescriptors());
    }
}

void TurntableComponent::setMidiAssignController (MidiAssignController* controller)
{
    buildAssignHotspots();
    // The whole deck is repainted because its own paint draws the hotspot overlays.
    hotspots.setController (controller, [this]
                            { repaint(); });
    mixer.setMidiAssignController (controller);
    cueStrip.setMidiAssignController (controller);
}

// The tonearm picture's box before rotation. paint pins picture point (309, 86) to design point
// (412, 248), so the box starts 309 × k units left of 412 and 86 × k above 248. The angle is
// ignored, so the box stays put while the arm swings. A change to paint's pivot or scale has to be
// made here too.
juce::Rectangle<int> TurntableComponent::tonearmBox() const
{
    const auto k = tonearmScale;
    const auto s = designScale;
    return { juce::roundToInt ((412.0f - 309.0f * k) * s + designOffset.x), juce::roundToInt ((248.0f - 86.0f * k) * s + designOffset.y),
             juce::roundToInt (1506.0f * k * s), juce::roundToInt (347.0f * k * s) };
}

help::HelpTarget TurntableComponent::helpTargetAt (juce::Point<int> p)
{
    if (designScale <= 0.0f)
        return {};
    const std::pair<juce::Rectangle<int>, const char*> keys[] = { { startStopArea, "turntable.start-stop" },
                                                                  { speed45Area, "turntable.speed-45" },
                                                                  { speed33Area, "turntable.speed-33" },
                                                                  { speed78Area, "turntable.speed-78" },
                                                                  { pitchRangeArea, "turntable.pitch-range" } };
    for (const auto& [area, id] : keys)
        if (area.contains (p))
            return { id, area };
    // Tested as a circle, though the target returned is the square around it: a point in the
    // square's corner falls through to the zones below.
    if (quartzRadius > 0 && p.getDistanceFrom (quartzCentre) <= quartzRadius)
        return { "turntable.quartz", { quartzCentre.x - quartzRadius, quartzCentre.y - quartzRadius, 2 * quartzRadius, 2 * quartzRadius } };
    const auto zone = hitZoneAt (p);
    if (zone == 1)
    {
        const auto centre = platterCentre();
        const auto reach = static_cast<float> (platterArea.getWidth()) / 2.0f * labelShare;
        // The label counts only while the pad has a sample, as paintRecord draws it only then;
        // otherwise the same spot is plain platter. For a platter 730 wide the reach is 365 ×
        // 0.3445946, about 126.
        if (viewModel != nullptr && viewModel->selectedPadHasSample() && p.toFloat().getDistanceFrom (centre) <= reach)
        {
            const auto half = juce::roundToInt (reach);
            const auto c = centre.toInt();
            return { "turntable.label", { c.x - half, c.y - half, 2 * half, 2 * half } };
        }
        return { "turntable.platter", platterArea };
    }
    if (zone == 2)
        return { "turntable.pitch", pitchFaderArea };
    // Tested last, so a point that the platter or the pitch fader also covers goes to them.
    if (const auto box = tonearmBox(); box.contains (p))
        return { "turntable.tonearm", box };
    return {};
}
} // namespace tulo
