/*
 * Shows an effect's faceplate as its spec describes it: a background picture, knobs and faders, a
 * meter needle, LCD texts and clickable areas, placed by fractions of the plate's size. `setSpec`
 * builds one knob per spec entry, and the later steps pair `knobs[i]` with `spec->knobs[i]`, so
 * the two must change together. User actions leave through callbacks, which may be unset; ranges
 * and values come in through `setKnobRange` and `setKnobValue`. The spec is held by plain pointer
 * and must stay alive while it is set.
 */
#include "ui/rack/EffectFaceplateComponent.h"

#include "midi/ControlAddress.h"
#include "ui/face/HelpTextCatalogue.h"
#include "ui/face/MidiAssignOverlay.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/mixer/AssignTargets.h"

#include <cmath>

namespace tulo
{
namespace
{
    // The controls' names, in the plate's small print: the height the plate was drawn with
    // (a share of its height), and on the screen capitals of 9 pixels where the plate has
    // room. The print is DejaVu Sans Condensed, whose capitals stand at 0.63 of its height.
    constexpr float printedNameHeight = 0.055f;
    // Turns a wanted height of capitals into a font height: 9 / 0.63 is about 14.3 pixels of type.
    constexpr float capitalShare = 0.63f;
    constexpr float readableCapitals = 9.0f;
    constexpr float nameGap = 4.0f;
    const juce::Colour darkInk (0xff1c1c1e);
    const juce::Colour lightInk (0xffe8e4da);
} // namespace

EffectFaceplateComponent::EffectFaceplateComponent()
{
    // Without a spec nothing is painted, so the parent has to draw what lies behind.
    setOpaque (false);
}

// The timer and the listener go first, so that neither calls into a plate that is losing its
// knobs.
EffectFaceplateComponent::~EffectFaceplateComponent()
{
    stopTimer();
    if (assignController != nullptr)
        assignController->removeListener (this);
    clearKnobs();
}

void EffectFaceplateComponent::clearKnobs()
{
    // A knob deleted while held reports its drag's end from its destructor; by then the spec
    // may be another one, so nothing may answer it.
    for (const auto& knob : knobs)
    {
        knob->onDragStart = nullptr;
        knob->onValueChange = nullptr;
        knob->onDragEnd = nullptr;
        knob->onHotspotTaken = nullptr;
    }
    knobs.clear();
}

// Gives null for an index out of range, so the setters below can be called with one and do
// nothing.
EffectFaceplateComponent::FaceplateKnob* EffectFaceplateComponent::getKnob (int index) const
{
    return index >= 0 && index < getNumKnobs() ? knobs[static_cast<size_t> (index)].get() : nullptr;
}

// Compares pointers only: a spec changed in place is not picked up by setting it again. New knobs
// get no range or value here; the owner supplies them afterwards.
void EffectFaceplateComponent::setSpec (const FaceplateSpec* newSpec)
{
    if (newSpec == spec)
        return;

    // `clearKnobs` cuts the callbacks, so a held knob would never report the end of its drag. The
    // owner hears of the cancelled gesture here instead, while the old spec is still set, and once
    // even if several knobs are held.
    for (const auto& knob : knobs)
        if (knob->isHeld())
        {
            if (onGestureCancelled)
                onGestureCancelled();
            break;
        }

    spec = newSpec;
    clearKnobs();

    if (spec != nullptr)
    {
        for (size_t i = 0; i < spec->knobs.size(); ++i)
        {
            const auto& entry = spec->knobs[i];
            auto knob = std::make_unique<FaceplateKnob>();
            auto* raw = knob.get();
            // The callbacks keep the index and look the entry up when they fire. `raw` stays valid
            // in them because the knob owns the callbacks.
            raw->onDragStart = [this, i, raw]
            {
                if (spec != nullptr && onKnobDragStarted)
                    onKnobDragStarted (spec->knobs[i], static_cast<float> (raw->getValue()));
            };
            raw->onValueChange = [this, i, raw]
            {
                if (spec != nullptr && onKnobValueChanged)
                    onKnobValueChanged (spec->knobs[i], static_cast<float> (raw->getValue()));
            };
            raw->onDragEnd = [this, i, raw]
            {
                if (spec != nullptr && onKnobDragEnded)
                    onKnobDragEnded (spec->knobs[i], static_cast<float> (raw->getValue()));
            };
            raw->onHotspotTaken = [this]
            { repaint(); };
            raw->indicatorColour = spec->indicatorColour;
            raw->indicatorInner = spec->indicatorInner;
            raw->indicatorOuter = spec->indicatorOuter;
            // A knob's own sweep wins if it is above 0; otherwise the plate's common one applies.
            raw->halfSweep = entry.halfSweep > 0.0f ? entry.halfSweep : spec->halfSweep;
            raw->style = entry.style;
            raw->image = entry.image;
            raw->imageAngleOffset = entry.imageAngleOffset;
            raw->customRange = entry.customRange;
            raw->startAngle = entry.startAngle;
            raw->endAngle = entry.endAngle;
            raw->invertDrag = entry.invertDrag;
            if (entry.style == FaceplateKnobSpec::fader)
            {
                // A fader jumps to where it is clicked. It uses a look-and-feel owned by this
                // plate, so it must be gone before that is, which the destructor ensures through
                // `clearKnobs`.
                raw->setSliderStyle (juce::Slider::LinearVertical);
                raw->setSliderSnapsToMousePosition (true);
                raw->setPaintingIsUnclipped (true);
                raw->setLookAndFeel (&faderLookAndFeel);
            }
            // The flag is remembered, so knobs built while the plate is disabled start out
            // disabled.
            raw->setEnabled (! disabled);
            addAndMakeVisible (raw);
            knobs.push_back (std::move (knob));
        }
    }

    updateModeVisibility();

    // The timer runs only for a plate with a meter. Otherwise the level falls back to silence, so
    // a later meter does not start from an old reading.
    if (spec != nullptr && spec->vuMeter != nullptr)
        startTimer (meterIntervalMs);
    else
    {
        stopTimer();
        meterLevel = silentMeterDb;
    }

    // JUCE calls `resized` only when the size changes, so the new knobs have to be placed by hand
    // here.
    refreshAssignTargets();
    resized();
    repaint();
}

// Must follow `setSpec`, which replaces the knobs and with them their ranges.
void EffectFaceplateComponent::setKnobRange (int index, double minimum, double maximum, double defaultValue, double interval)
{
    auto* knob = getKnob (index);
    if (knob == nullptr || spec == nullptr)
        return;

    const auto& entry = spec->knobs[static_cast<size_t> (index)];
    // The logarithmic range divides by the minimum and by log (maximum / minimum), so it needs a
    // minimum above 0 and a larger maximum. Other ranges, and those with a step, run linearly.
    if (entry.logarithmic && minimum > 0.0 && maximum > minimum && interval <= 0.0)
    {
        // Equal turns multiply the value by equal factors. From 20 to 20000 the middle is 20 *
        // 1000^0.5, about 632, and the second function leads 632 back to 0.5.
        juce::NormalisableRange<double> range (
            minimum, maximum,
            [] (double start, double end, double proportion)
            { return start * std::pow (end / start, proportion); },
            [] (double start, double end, double value)
            { return std::log (value / start) / std::log (end / start); });
        knob->setNormalisableRange (range);
    }
    else
    {
        // A step of 0 means continuous, and a negative one is treated the same.
        knob->setRange (minimum, maximum, juce::jmax (0.0, interval));
    }
    knob->setDoubleClickReturnValue (true, defaultValue);
}

// A held knob ignores values from outside, so they do not pull it from the user's hand. No
// notification is sent, or setting a value would come back as if the user had turned the knob.
void EffectFaceplateComponent::setKnobValue (int index, double value)
{
    if (auto* knob = getKnob (index); knob != nullptr && ! knob->isHeld())
        knob->setValue (value, juce::dontSendNotification);
}

void EffectFaceplateComponent::setDisabled (bool shouldBeDisabled)
{
    disabled = shouldBeDisabled;
    for (const auto& knob : knobs)
        knob->setEnabled (! disabled);
    repaint();
}

// Null detaches the plate. Setting the same controller again does not register twice, but still
// brings the targets up to date.
void EffectFaceplateComponent::setMidiAssignController (MidiAssignController* controller)
{
    if (controller != assignController)
    {
        if (assignController != nullptr)
            assignController->removeListener (this);
        assignController = controller;
        if (assignController != nullptr)
            assignController->addListener (this);
    }
    refreshAssignTargets();
    repaint();
}

// Binds each knob to its parameter in this effect instance; without `getInstanceId` the instance
// is 0. `spec` needs no check here, since `knobs` is empty whenever it is null.
void EffectFaceplateComponent::refreshAssignTargets()
{
    const auto instance = getInstanceId ? getInstanceId() : juce::int64 { 0 };
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto& hotspot = knobs[i]->assignHotspot;
        const auto& paramId = spec->knobs[i].paramId;
        hotspot.controller = assignController;
        hotspot.target = assignTargets::effectParamTarget (instance, paramId);
    }
    refreshAssignLabels();
}

// Label and state are stored in the knobs for `paintOverChildren`, so they must be fetched again
// whenever a binding may have changed.
void EffectFaceplateComponent::refreshAssignLabels()
{
    for (const auto& knob : knobs)
    {
        knob->assignLabel = knob->assignHotspot.describe();
        knob->assignState = knob->assignHotspot.bindingState();
    }
}

void EffectFaceplateComponent::midiAssignStateChanged()
{
    refreshAssignLabels();
    repaint();
}

// Success and failure are treated alike: the labels are read again from the hotspots, whatever the
// message says.
void EffectFaceplateComponent::midiAssignResult (const juce::String&, bool)
{
    refreshAssignLabels();
    repaint();
}

// The mode belongs to the owner and is asked for each time. The answer is clamped, so with three
// modes 5 gives 2 and -1 gives 0, and callers may index `modes` with it if that is not empty.
int EffectFaceplateComponent::currentModeIndex() const
{
    if (spec == nullptr || spec->modes.empty())
        return 0;
    const auto mode = getModeIndex ? getModeIndex() : 0;
    return juce::jlimit (0, static_cast<int> (spec->modes.size()) - 1, mode);
}

// A held knob keeps its visibility, so a mode change does not take it away during a drag; it is
// put right at the next call after the release.
void EffectFaceplateComponent::updateModeVisibility()
{
    if (spec == nullptr)
        return;
    const auto mode = currentModeIndex();
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto shown = spec->knobs[i].isShownInMode (mode);
        if (shown != knobs[i]->isVisible() && ! knobs[i]->isHeld())
            knobs[i]->setVisible (shown);
    }
}

// An area left empty in the spec stays empty, and so contains no point.
juce::Rectangle<int> EffectFaceplateComponent::pixelArea (juce::Rectangle<float> fractions) const
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    return juce::Rectangle<float> (fractions.getX() * w, fractions.getY() * h, fractions.getWidth() * w, fractions.getHeight() * h).toNearestInt();
}

void EffectFaceplateComponent::resized()
{
    if (spec == nullptr)
        return;
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& entry = spec->knobs[i];
        auto& knob = *knobs[i];
        if (entry.style == FaceplateKnobSpec::fader)
        {
            // The bounds reach half a cap beyond both ends of the track, so the cap's centre can
            // travel all the way. On a plate 200 high with the track from 0.2 to 0.7 and a cap of
            // 0.1, the cap is 20 pixels, the fader starts at 30 and is 120 high.
            const auto c = h * entry.faderCapHeight;
            knob.capHalfHeight = c * 0.5f;
            const auto& picture = resolveFaceplateImage (entry.image);
            // The cap keeps its picture's proportions, and is square if there is no picture.
            const auto capWidth = picture.getWidth() > 0 && picture.getHeight() > 0
                                      ? c * static_cast<float> (picture.getWidth()) / static_cast<float> (picture.getHeight())
                                      : c;
            knob.setBounds (juce::roundToInt (w * entry.x - capWidth * 0.5f), juce::roundToInt (h * entry.faderTop - c * 0.5f),
                            juce::roundToInt (capWidth), juce::roundToInt (h * entry.faderBottom - h * entry.faderTop + c));
        }
        else
        {
            // `size` is a radius as a share of the plate's height. Using the height for both
            // directions keeps the knob round on a wide plate: 0.1 of 200 gives a 40 by 40 box.
            const auto r = h * entry.size;
            knob.setBounds (juce::roundToInt (w * entry.x - r), juce::roundToInt (h * entry.y - r), juce::roundToInt (2.0f * r), juce::roundToInt (2.0f * r));
        }
    }
}

// Needs a spec; `paint` checks that first. The mode's picture for the present bypass state wins,
// and if the mode has none the plate's own picture for that state is used.
const juce::Image& EffectFaceplateComponent::currentBackground() const
{
    const auto bypassed = isBypassed && isBypassed();
    if (! spec->modes.empty())
    {
        const auto& mode = spec->modes[static_cast<size_t> (currentModeIndex())];
        if (const auto ref = bypassed ? mode.backgroundBypassed : mode.background; ref != nullptr)
            return resolveFaceplateImage (ref);
    }
    return resolveFaceplateImage (bypassed ? spec->backgroundBypassed : spec->background);
}

void EffectFaceplateComponent::paintNeedle (juce::Graphics& g) const
{
    const auto* vu = spec->vuMeter;
    if (vu == nullptr)
        return;
    const auto& needle = resolveFaceplateImage (vu->needle);
    if (needle.getHeight() <= 0)
        return;

    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    // The level's place on the scale, held between 0 and 1: on a scale from -20 to 0, a level of
    // -5 gives 0.75, and with angles from -0.8 to 0.8 the needle stands at 0.4. A scale without
    // extent gives 0 and avoids a division by zero.
    const auto t = vu->maxDb > vu->minDb ? juce::jlimit (0.0f, 1.0f, (meterLevel - vu->minDb) / (vu->maxDb - vu->minDb)) : 0.0f;
    const auto angle = vu->minAngle + (vu->maxAngle - vu->minAngle) * t;
    // Scales the picture so that its full height is `scale` of the plate's: for 0.5 of a 200 pixel
    // plate, a picture 400 high shrinks to 0.25.
    const auto g0 = h * vu->scale / static_cast<float> (needle.getHeight());
    // The order matters: the needle's pivot goes to the origin, the picture is scaled and turned
    // about it, and only then is the pivot moved to its place on the plate. Turning after the last
    // move would swing the needle round the plate's corner.
    const auto transform = juce::AffineTransform::translation (-vu->imagePivotX * static_cast<float> (needle.getWidth()),
                                                               -vu->imagePivotY * static_cast<float> (needle.getHeight()))
                               .scaled (g0)
                               .rotated (angle)
                               .translated (w * vu->pivotX, h * vu->pivotY);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.drawImageTransformed (needle, transform);
}

void EffectFaceplateComponent::paint (juce::Graphics& g)
{
    if (spec == nullptr)
        return;

    const auto scale = ui::effectiveScaleFor (*this);
    const auto& background = currentBackground();
    backgroundCache.draw (g, background, getLocalBounds().toFloat(), scale);
    paintNeedle (g);

    // The names are live text at the size they are seen. Each keeps to its share of the row
    // (halfway to the next control shown) and to the plate's foot; a name its room cannot hold
    // at the readable size takes smaller type, never less than the plate's own print.
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    // Divided by the display scale because the font is set in component units: about 14.3 at scale
    // 1 and 7.1 at scale 2 look equally large. The lower bound avoids dividing by zero.
    const auto readable = readableCapitals / capitalShare / juce::jmax (scale, 0.01f);
    const auto bypassed = isBypassed && isBypassed();
    for (size_t i = 0; i < knobs.size() && i < spec->knobs.size(); ++i)
    {
        const auto& entry = spec->knobs[i];
        if (entry.label.isEmpty() || ! knobs[i]->isVisible())
            continue;
        const auto centre = w * entry.x;
        auto room = w;
        for (size_t j = 0; j < knobs.size() && j < spec->knobs.size(); ++j)
            if (j != i && knobs[j]->isVisible())
                room = juce::jmin (room, 2.0f * std::abs (w * spec->knobs[j].x - centre) - nameGap);
        // Names start just under their control. For a knob that is 1.22 radii below its centre: on
        // a plate 200 high, a knob at 0.5 with size 0.1 ends at 120 and its name starts at 124.4.
        const auto top = entry.style == FaceplateKnobSpec::fader ? h * (entry.faderBottom + 0.02f) : h * (entry.y + 1.22f * entry.size);
        const auto printed = printedNameHeight * h;
        // With 200 pixels of height the print is 11. A name starting at 188 has 12 left to the
        // foot, so it gets 12 and not the readable 14.3.
        auto height = juce::jmax (printed, juce::jmin (readable, h - top));
        auto font = MachineAssets::europaFont (height);
        // Text width grows with the type's height, so shrinking by room / width makes it fit. Type
        // 14 high that is 80 wide in a room of 60 would need 10.5, but stops at the printed 11.
        if (const auto width = font.getStringWidthFloat (entry.label); width > room && room > 0.0f)
            font = MachineAssets::europaFont (height = juce::jmax (printed, height * room / width));
        // Ink as the plate's paint asks: dark on a light plate, light on a dark one.
        auto ink = lightInk;
        // One pixel of the picture under the middle of the name decides. Its place is converted
        // from plate to picture size and clamped, as rounding can land just past the edge. Without
        // a picture the ink stays light.
        if (background.isValid() && w > 0.0f && h > 0.0f)
        {
            const auto px = juce::jlimit (0, background.getWidth() - 1, juce::roundToInt (centre / w * static_cast<float> (background.getWidth())));
            const auto py = juce::jlimit (0, background.getHeight() - 1, juce::roundToInt ((top + 0.5f * height) / h * static_cast<float> (background.getHeight())));
            if (background.getPixelAt (px, py).getPerceivedBrightness() > 0.55f)
                ink = darkInk;
        }
        // Only light ink is dimmed for bypass; dark ink stays as it is.
        g.setColour (bypassed && ink == lightInk ? ink.withMultipliedBrightness (0.55f) : ink);
        g.setFont (font);
        g.drawText (entry.label, juce::Rectangle<float> (centre - 0.5f * juce::jmax (room, 0.0f), top, juce::jmax (room, 0.0f), height), juce::Justification::centredTop, false);
    }

    if (! MachineAssets::loaded())
        return;
    // An LCD needs both its callback and an area in the spec. Its type is sized from the area, so
    // it scales with the plate.
    if (const auto area = pixelArea (spec->sidechainArea); getSidechainText && ! area.isEmpty())
    {
        FaceplateLcdStyle style;
        style.fontHeight = 0.52f * static_cast<float> (area.getHeight());
        paintFaceplateLcd (g, area.toFloat(), getSidechainText(), style, disabled);
    }
    if (const auto area = pixelArea (spec->choiceArea); getChoiceText && ! area.isEmpty())
    {
        FaceplateLcdStyle style;
        style.fontHeight = 0.375f * static_cast<float> (area.getHeight());
        paintFaceplateLcd (g, area.toFloat(), getChoiceText(), style, disabled);
    }
}

// The knobs are children and would cover anything drawn in `paint`, so the assign overlay goes on
// top here.
void EffectFaceplateComponent::paintOverChildren (juce::Graphics& g)
{
    if (assignController == nullptr || ! assignController->isAssignMode())
        return;
    for (const auto& knob : knobs)
        if (knob->isVisible())
            drawMidiAssignOverlay (g, knob->getBounds().toFloat(), knob->assignLabel, knob->assignState, knob->style == FaceplateKnobSpec::fader ? 0 : 1);
}

void EffectFaceplateComponent::mouseUp (const juce::MouseEvent& event)
{
    if (disabled || spec == nullptr)
        return;
    // JUCE still lists the released button in `mods` at this point. A press that turned into a
    // drag is not a click.
    if (! event.mods.isLeftButtonDown() || event.mods.isRightButtonDown() || event.mouseWasDraggedSinceMouseDown())
        return;

    const auto point = event.getPosition();
    // The areas are tried in a fixed order and the first hit ends the search, so where two overlap
    // the earlier one wins, with bypass ahead of the rest.
    if (pixelArea (spec->bypassArea).contains (point))
    {
        if (onBypassClicked)
            onBypassClicked();
        repaint();
        return;
    }
    for (size_t mode = 0; mode < spec->modes.size(); ++mode)
        if (const auto area = pixelArea (spec->modes[mode].buttonArea); ! area.isEmpty() && area.contains (point))
        {
            if (onModeSelected)
            {
                // The owner switches first, because `updateModeVisibility` and the repaint ask it
                // for the mode that now applies.
                onModeSelected (static_cast<int> (mode));
                updateModeVisibility();
                repaint();
            }
            return;
        }
    if (const auto area = pixelArea (spec->sidechainArea); ! area.isEmpty() && area.contains (point))
    {
        // The area is handed over in screen coordinates.
        if (onSidechainClicked)
            onSidechainClicked (localAreaToGlobal (area));
        return;
    }
    if (const auto area = pixelArea (spec->choiceArea); ! area.isEmpty() && area.contains (point))
    {
        if (onChoiceClicked)
            onChoiceClicked (localAreaToGlobal (area));
        return;
    }
    // Reached only when the click hit none of the areas above.
    if (onBackgroundClicked)
        onBackgroundClicked();
}

// The part of the plate the needle can sweep, for repainting and for help. With a plate of 400 by
// 200, a scale of 0.5 and the pivot at (200, 150), the reach is 160: the box runs from 40 to 360
// across and, clipped at the top, from 0 to 190 down.
juce::Rectangle<int> EffectFaceplateComponent::meterBounds() const
{
    if (spec == nullptr || spec->vuMeter == nullptr)
        return {};
    const auto* vu = spec->vuMeter;
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto c = h * vu->scale * 1.6f;
    const auto px = w * vu->pivotX, py = h * vu->pivotY;
    const auto left = juce::jmax (0.0f, px - c), right = juce::jmin (w, px + c);
    const auto top = juce::jmax (0.0f, py - c), bottom = juce::jmin (h, py + 0.25f * c);
    // A pivot far outside the plate can turn the clipped box inside out; that counts as no meter
    // area.
    if (right - left < 0.0f || bottom - top < 0.0f)
        return {};
    // Rounds outwards, so no edge of the old needle is left behind after a repaint.
    return juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom).getSmallestIntegerContainer();
}

bool EffectFaceplateComponent::isVisibleInTree() const
{
    // Showing within its own tree: the tree's top need not be on the desktop, so a faceplate
    // painted offscreen meters as one in a window does.
    for (const auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

void EffectFaceplateComponent::timerCallback()
{
    if (spec == nullptr || spec->vuMeter == nullptr || ! getMeterLevel || ! isVisibleInTree())
        return;
    const auto level = getMeterLevel();
    // Compared with the level last drawn, not the last one read, so a slow drift adds up until it
    // is large enough to show.
    if (std::abs (level - meterLevel) < meterRepaintStepDb)
        return;
    meterLevel = level;
    repaint (meterBounds());
}

// Goes from the particular to the general: the mix roles have fixed ids, then comes the text for
// this effect's parameter, then the one shared by effects, and last a general id. The catalogue is
// asked before an id is used, so a parameter without its own text still gets help.
juce::String EffectFaceplateComponent::knobHelpId (const FaceplateKnobSpec& entry) const
{
    if (entry.role == FaceplateKnobSpec::wetDry)
        return "effect.wet-dry";
    if (entry.role == FaceplateKnobSpec::dryWet)
        return "effect.dry-wet";

    auto p = entry.paramId;
    if (p.startsWith ("band") && p.length() > 4 && p.substring (4).containsOnly ("0123456789"))
        p = "band#" + p.substring (4);
    if (effectKey.isNotEmpty())
        if (const auto own = "effect." + effectKey + "." + p; help::hasHelpText (own))
            return own;
    if (const auto shared = "effect.param." + p; help::hasHelpText (shared))
        return shared;
    return "effect.param";
}

// Knobs lie on top of the plate and are asked first; hidden ones are passed over, since another
// mode's knob may share the spot. Help also works on a disabled plate, unlike clicks. A point that
// hits nothing special gets the effect's own id, or an empty one if no effect key is set.
help::HelpTarget EffectFaceplateComponent::helpTargetAt (juce::Point<int> position)
{
    if (spec == nullptr || ! getLocalBounds().contains (position))
        return {};

    for (size_t i = 0; i < knobs.size(); ++i)
        if (knobs[i]->isVisible() && knobs[i]->getBounds().contains (position))
            return { knobHelpId (spec->knobs[i]), knobs[i]->getBounds() };

    if (const auto area = pixelArea (spec->bypassArea); area.contains (position))
        return { "effect.bypass", area };
    for (const auto& mode : spec->modes)
        if (const auto area = pixelArea (mode.buttonArea); area.contains (position))
            return { "effect.mode", area };
    if (const auto area = pixelArea (spec->sidechainArea); area.contains (position))
        return { "effect.sidechain", area };
    if (const auto area = pixelArea (spec->choiceArea); area.contains (position))
        return { "effect.choice-lcd", area };
    if (const auto area = meterBounds(); area.contains (position))
        return { "effect.vu-meter", area };
    return { effectKey.isNotEmpty() ? "effect." + effectKey : juce::String(), getLocalBounds() };
}
} // namespace tulo
