/*
 * Shows the performance faders with their mode button, lamps and captions, and keeps them in step
 * with a PerformanceModeManager. Moves by the user go from the fader callbacks to the manager;
 * changes from the manager come back through the listener methods, which set the faders without
 * notification so that nothing is sent round again. The pad manager drives the multi lamp and, on
 * a bank or pad change, a reload of the fader values. Painting draws captions, fader slots and cap
 * shadows beneath the child components, and shownShadows records where shadows were drawn so that
 * a moving fader repaints just those places.
 */
#include "PerformanceComponent.h"

#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/face/assets/ScaledImageCache.h"

#include <cmath>

namespace tulo
{
namespace
{
    using Modes = PerformanceModeManager;

    constexpr int defaultFaderValue = 64;
    constexpr int faderWidth = 63;
    constexpr int lampSide = 12;
    constexpr int lampColumn = 24;
    constexpr int buttonColumnMargin = 10;
    constexpr int leftColumnWidth = 105;
    constexpr int rightMargin = 32;
    constexpr float rowHeightUnit = 22.73f;
    constexpr float titleUnit = 23.6f;
    // Room around a cap for its shadow: an offset of up to 12 plus the blur radius of 14 makes 26,
    // which fits in 28. Raising the reach or the blur means raising this too, or moving caps leave
    // traces.
    constexpr int capShadowSlack = 28;
    constexpr float capShadowReach = 12.0f;
    // The mode button's index among the positional button addresses; setAssignController builds
    // the button's MIDI address from it.
    constexpr int modeButtonSlot = 19;
    // Read with the same index as modeLamps, so the order here decides which lamp gets which
    // component ID.
    const std::array<const char*, PerformanceComponent::numLamps> lampIds { "led-tune", "led-mix", "led-pan", "led-multi" };
    const juce::Colour labelColour (0xffcccccc);
    const juce::Colour slotFallback (0xff2a2a2a);
    const juce::Colour grooveColour (0xff232323);
    const juce::Colour lineColour (0xff6a6a6a);
    const juce::Colour capShadowColour (0x90000100);

    // Zero counts as positive and reads "+0".
    juce::String signedNumber (int value) { return value >= 0 ? "+" + juce::String (value) : juce::String (value); }

    juce::String tuneText (int v)
    {
        const auto x = juce::jlimit (0, 127, v);
        // Two slopes, because 64 is the centre but not the exact middle of 0..127: 64 steps lead
        // down to -16 and 63 lead up to +16. 32 gives -8, 64 gives +0, and 96 gives 8.13, shown as
        // +8.
        const auto t = x <= 64 ? -16.0 * (1.0 - x / 64.0) : 16.0 * (x - 64) / 63.0;
        return signedNumber (static_cast<int> (std::round (t)));
    }

    juce::String panText (int v)
    {
        const auto p = v <= 64 ? v / 64.0 - 1.0 : (v - 64) / 63.0;
        // The centre has a dead band: 61 to 67 read "CENTER", while 60 (-0.0625) reads "LEFT: 6"
        // and 68 (0.063) reads "RIGHT: 6".
        if (std::abs (p) < 0.05)
            return "CENTER";
        return juce::String (p < 0.0 ? "LEFT: " : "RIGHT: ") + juce::String (juce::roundToInt (std::abs (p) * 100.0));
    }

    juce::String fromList (std::initializer_list<const char*> names, int fader)
    {
        // Faders beyond the end of the list get an empty text.
        return fader >= 0 && fader < static_cast<int> (names.size()) ? juce::String (names.begin()[fader]) : juce::String();
    }

    int faderPosition (double position) { return juce::jlimit (0, 127, juce::roundToInt (position * 127.0)); }
    int logPosition (double x, double low, double high)
    {
        // Places a value on a logarithmic scale, so equal ratios take equal fader travel. 1000
        // between 20 and 20000 is log 50 / log 1000 = 0.566, which is position 72. The low end
        // must be above 0.
        return faderPosition ((std::log (juce::jlimit (low, high, x)) - std::log (low)) / (std::log (high) - std::log (low)));
    }
    // Even spacing: 3 between 1 and 20 is 2 / 19 of the travel, position 13. The two ends must
    // differ.
    int linearPosition (double x, double low, double high) { return faderPosition ((juce::jlimit (low, high, x) - low) / (high - low)); }
} // namespace

PerformanceComponent::PerformanceComponent()
{
    setComponentID ("performance");
    addAndMakeVisible (title);

    modeCycleButton.setComponentID ("button-mode-cycle");
    modeCycleButton.onPress = [this]
    {
        // The manager is fetched at the moment of the press, so the button can exist before a
        // manager is set and does nothing until then.
        if (auto* modes = performanceModes.get())
            modes->cycleFaderMode();
    };
    addAndMakeVisible (modeCycleButton);

    for (size_t i = 0; i < modeLamps.size(); ++i)
    {
        modeLamps[i] = std::make_unique<LedIndicatorComponent>();
        modeLamps[i]->setComponentID (lampIds[i]);
        addAndMakeVisible (*modeLamps[i]);
    }

    for (int i = 0; i < numFaders; ++i)
    {
        auto& fader = *(faders[static_cast<size_t> (i)] = std::make_unique<FaderComponent>());
        fader.setComponentID ("fader-" + juce::String (i + 1));
        fader.setRange (0.0, 127.0, 1.0);
        // The value is set before onValueChange is assigned and without notification, so building
        // the component sends nothing to a manager.
        fader.setValue (defaultFaderValue, juce::dontSendNotification);
        fader.setDefaultValue (defaultFaderValue);
        fader.onValueChange = [this, i]
        {
            if (auto* modes = performanceModes.get())
                modes->setFaderValue (i, static_cast<int> (getFader (i).getValue()));
            // The cap's shadow is painted by this component, not by the fader, so the fader's own
            // repaint would leave the shadow at the old place.
            repaintFader (i);
        };
        fader.onGestureStart = [this, i]
        {
            if (auto* modes = performanceModes.get())
                modes->beginFaderGesture (i);
        };
        fader.onGestureEnd = [this, i]
        {
            if (auto* modes = performanceModes.get())
                modes->endFaderGesture (i);
        };
        addAndMakeVisible (fader);
    }
}

PerformanceComponent::~PerformanceComponent()
{
    // Both sources hold a plain listener registration to this object, so it has to be taken back
    // before the object goes away.
    if (auto* modes = performanceModes.get())
        modes->removeListener (this);
    if (bankSource != nullptr)
        bankSource->removeListener (this);
}

void PerformanceComponent::setPerformanceModeManager (PerformanceModeManager* manager)
{
    if (auto* old = performanceModes.get())
        old->removeListener (this);
    performanceModes = manager;
    if (manager != nullptr)
        manager->addListener (this);
    // Only the lamps follow at once. The faders keep their values and ranges until a mode, bank or
    // pad change loads them.
    refreshModeLamps();
}

void PerformanceComponent::setBankSource (IPadManager* pads)
{
    // Setting the same source again returns early, so the listener is not registered twice.
    if (bankSource == pads)
        return;
    if (bankSource != nullptr)
        bankSource->removeListener (this);
    bankSource = pads;
    if (bankSource != nullptr)
        bankSource->addListener (this);
    // Also right for null: without a source the multi lamp goes out.
    updateMultiLamp();
}

int PerformanceComponent::currentMode() const noexcept
{
    auto* modes = performanceModes.get();
    return modes != nullptr ? modes->mode() : Modes::none;
}

PerformanceComponent::LampStates PerformanceComponent::modeLampStates() const noexcept
{
    LampStates states {};
    for (size_t i = 0; i < modeLamps.size(); ++i)
        states[i] = modeLamps[i]->isLit();
    return states;
}

void PerformanceComponent::setOnModeLampsChanged (ModeLampsCallback callback)
{
    onModeLampsChanged = std::move (callback);
    // Reports straight away, so a new callback learns the present lamp states without waiting for
    // a change.
    reportLamps();
}

void PerformanceComponent::reportLamps()
{
    if (onModeLampsChanged)
        onModeLampsChanged (modeLamps[tuneLamp]->isLit(), modeLamps[mixLamp]->isLit(), modeLamps[panLamp]->isLit(), modeLamps[multiLamp]->isLit());
}

// Tune, mix and pan follow the manager's mode, so at most one of them is lit. The multi lamp shows
// the stored multiLampOn, which updateMultiLamp maintains from the bank. The callback runs even if
// no lamp changed.
void PerformanceComponent::refreshModeLamps()
{
    const auto mode = currentMode();
    modeLamps[tuneLamp]->setLit (mode == Modes::tune);
    modeLamps[mixLamp]->setLit (mode == Modes::mix);
    modeLamps[panLamp]->setLit (mode == Modes::pan);
    modeLamps[multiLamp]->setLit (multiLampOn);
    reportLamps();
}

void PerformanceComponent::updateMultiLamp()
{
    // The lamp belongs to the active bank and is lit for any multi mode other than 0, whatever
    // mode the faders are in.
    const BankMultiMode* bank = bankSource != nullptr ? bankSource->getBankMultiMode (bankSource->getActiveBank()) : nullptr;
    const auto lit = bank != nullptr && bank->getActiveMode() != 0;
    if (lit == multiLampOn)
        return;
    multiLampOn = lit;
    modeLamps[multiLamp]->setLit (lit);
    reportLamps();
}

// Tune, mix and pan show the value; the other modes with texts name what the fader controls and
// ignore the value. The mode is read from the manager, so the same value can give another text
// after a mode change.
juce::String PerformanceComponent::valueTextFor (int fader, int value) const
{
    auto* modes = performanceModes.get();
    switch (currentMode())
    {
        case Modes::tune: return tuneText (value);
        // Percent of full travel: 64 gives 50.4, shown as 50.
        case Modes::mix: return juce::String (juce::roundToInt (juce::jlimit (0, 127, value) / 127.0 * 100.0));
        case Modes::pan: return panText (value);
        case Modes::truncate: return fromList ({ "START", "START", "END", "END", "LOOP", "LOOP" }, fader);
        case Modes::envelope: return fromList ({ "ATTACK", "DECAY", "SUSTAIN", "RELEASE" }, fader);
        case Modes::filters:
        {
            const auto page = modes != nullptr ? modes->filterPage() : 0;
            if (page == 1)
                return fromList ({ "CHANNEL" }, fader);
            if (page == 2)
                return fromList ({ "FREQ", "RES", "TYPE" }, fader);
            return fromList ({ "FREQ", "RES", "ENV" }, fader);
        }
        case Modes::masterEffects:
        case Modes::padEffects: return modes != nullptr ? modes->faderLabel (fader) : juce::String();
        default: return {};
    }
}

void PerformanceComponent::refreshFaderTexts()
{
    for (int i = 0; i < numFaders; ++i)
        getFader (i).setValueText (valueTextFor (i, static_cast<int> (getFader (i).getValue())));
}

void PerformanceComponent::setAllDefaults (int value)
{
    for (auto& fader : faders)
        fader->setDefaultValue (value);
}

// Lamps, texts and loaded values are read from the manager and not from the argument, so the
// manager must already be in the new mode when it calls this. The defaults, in contrast, are
// chosen by the argument.
void PerformanceComponent::performanceModeChanged (int mode)
{
    refreshModeLamps();
    // Compares by number: none and all modes from quantize upwards take this path, so the place of
    // a mode in the enumeration matters here.
    if (mode == Modes::none || mode >= Modes::quantize)
    {
        // These modes leave the faders idle: they rest at the centre, and nothing is sent.
        for (auto& fader : faders)
        {
            fader->setDefaultValue (defaultFaderValue);
            fader->setValue (defaultFaderValue, juce::dontSendNotification);
        }
        refreshFaderTexts();
        repaint();
        return;
    }
    // The faders keep their positions and defaults. The refresh just empties their texts, as
    // valueTextFor has none for this mode.
    if (mode == Modes::channelAssign)
    {
        refreshFaderTexts();
        return;
    }
    if (mode == Modes::envelope)
    {
        setAllDefaults (0);
        // Fader 1, the one labelled DECAY, has its default at the top; the others have theirs at
        // 0.
        getFader (1).setDefaultValue (127);
        refreshFaderRanges();
        return;
    }
    if (mode == Modes::filters)
    {
        refreshFilterFaderDefaults();
        refreshFaderRanges();
        return;
    }
    // The centre for tune and pan, the top for mix, and 0 for the modes that remain, such as
    // truncate and the effects.
    setAllDefaults (mode == Modes::tune || mode == Modes::pan ? 64 : mode == Modes::mix ? 127
                                                                                        : 0);
    refreshFaderRanges();
}

void PerformanceComponent::faderValueChanged (int fader, int value)
{
    if (fader < 0 || fader >= numFaders)
        return;
    // Without notification, or onValueChange would hand the manager back the value it has just
    // sent. That callback also does the shadow repaint, so the repaint is requested here by hand.
    getFader (fader).setValue (value, juce::dontSendNotification);
    getFader (fader).setValueText (valueTextFor (fader, value));
    repaintFader (fader);
}

void PerformanceComponent::refreshFaderRanges()
{
    auto* modes = performanceModes.get();
    // Leaves the faders untouched in modes that have no values to load.
    if (modes == nullptr || modes->mode() == Modes::none || modes->mode() == Modes::channelAssign)
        return;
    // Has to come before the loop, which reads the loaded values back one fader at a time.
    modes->loadFaderValues();
    const auto effects = modes->mode() == Modes::masterEffects || modes->mode() == Modes::padEffects;
    for (int i = 0; i < numFaders; ++i)
    {
        const auto choices = effects ? modes->faderChoiceCount (i) : 0;
        auto& fader = getFader (i);
        // An effect parameter with a few choices makes the fader snap: 5 choices give steps of
        // 31.75, so the stops are 0, 31.75, 63.5, 95.25 and 127. Counts of 0 and 1 use steps of 1,
        // which also avoids dividing by zero. The range is set before the value because the slider
        // fits a new value to its current range.
        fader.setRange (0.0, 127.0, choices > 1 ? 127.0 / (choices - 1) : 1.0);
        fader.setValue (modes->faderValue (i), juce::dontSendNotification);
    }
    refreshFaderTexts();
    repaint();
}

// Turns the default of each filter parameter into a fader position on that parameter's own scale;
// the lists follow the fader order of the names in valueTextFor.
void PerformanceComponent::refreshFilterFaderDefaults()
{
    auto* modes = performanceModes.get();
    if (modes == nullptr)
        return;
    std::array<int, 3> defaults {};
    switch (modes->filterPage())
    {
        // Gives 16, 0 and 0.
        case 1: defaults = { juce::roundToInt (0.5 * 31.75), 0, 0 }; break;
        // Gives 72 for 1000, 14 for 0.707 and 21 for the type.
        case 2: defaults = { logPosition (1000.0, 20.0, 20000.0), logPosition (0.707, 0.5, 12.0), juce::roundToInt (21.166667) }; break;
        // Gives 57 for 500, 13 for 3.2 rounded to 3, and 127 for 100, the top of its scale.
        default: defaults = { logPosition (500.0, 20.0, 26041.0), linearPosition (std::round (3.2), 1.0, 20.0), linearPosition (100.0, 1.0, 100.0) }; break;
    }
    // Three faders at most have a parameter on a filter page; the rest default to 0.
    for (int i = 0; i < numFaders; ++i)
        getFader (i).setDefaultValue (i < 3 ? defaults[static_cast<size_t> (i)] : 0);
}

void PerformanceComponent::bankSwitched (int)
{
    // Comes before the mode check because the multi lamp has to follow the bank even when no fader
    // mode is on.
    updateMultiLamp();
    if (currentMode() != Modes::none)
        refreshFaderRanges();
}

void PerformanceComponent::selectedPadChanged (int)
{
    auto* modes = performanceModes.get();
    // During a gesture a reload would move the fader away under the user's hand, so the change of
    // pad is passed over.
    if (modes == nullptr || modes->isGestureActive())
        return;
    const auto mode = modes->mode();
    // Other modes keep their faders as they are when the selected pad changes.
    if (mode == Modes::truncate || mode == Modes::envelope || mode == Modes::filters || mode == Modes::padEffects)
        refreshFaderRanges();
}

void PerformanceComponent::setAssignController (MidiAssignController* controller)
{
    for (int i = 0; i < numFaders; ++i)
        getFader (i).setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::fader, i));
    modeCycleButton.setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::button, modeButtonSlot));
}

bool PerformanceComponent::nudgeFader (int index, int delta)
{
    if (index < 0 || index >= numFaders)
        return false;
    auto& fader = getFader (index);
    // Clamped to the fader's range: at 127 a delta of +1 leaves 127, and the method returns false
    // below without opening a gesture.
    const auto value = juce::jlimit (fader.getMinimum(), fader.getMaximum(), fader.getValue() + delta);
    if (! (value < fader.getValue() || value > fader.getValue()))
        return false;
    // The same sequence as a short drag, so the manager records one gesture.
    if (fader.onGestureStart)
        fader.onGestureStart();
    // Synchronous, so that onValueChange reaches the manager between the start and the end of the
    // gesture; an asynchronous notification would arrive after the end.
    fader.setValue (value, juce::sendNotificationSync);
    if (fader.onGestureEnd)
        fader.onGestureEnd();
    return true;
}

void PerformanceComponent::setCompactLayout (bool compact)
{
    if (compact == compactLayout)
        return;
    compactLayout = compact;
    title.setScale (compactLayout || narrowLayout ? 1.25f : 1.0f);
    // Called directly because the component's bounds have not changed, so JUCE would not lay the
    // children out again by itself.
    resized();
    repaint();
}

void PerformanceComponent::setNarrowLayout (bool narrow)
{
    if (narrow == narrowLayout)
        return;
    narrowLayout = narrow;
    title.setScale (compactLayout || narrowLayout ? 1.25f : 1.0f);
    // The narrow layout has no room for the button and lamps. They are just hidden: the lamps are
    // still set, and their states still reported.
    modeCycleButton.setVisible (! narrow);
    for (auto& lamp : modeLamps)
        lamp->setVisible (! narrow);
    for (int i = 0; i < numFaders; ++i)
        getFader (i).setKnobMode (narrow, i + 1);
    resized();
    repaint();
}

help::HelpTarget PerformanceComponent::helpTargetAt (juce::Point<int> position)
{
    // A child that offers its own help target goes first; otherwise the visible child under the
    // position answers with its component ID. The title and children without an ID are passed
    // over.
    auto target = help::findChildHelpTarget (*this, position);
    if (! target.isEmpty())
        return target;
    for (auto* child : getChildren())
        if (child->isVisible() && child != &title && child->getComponentID().isNotEmpty() && child->getBounds().contains (position))
            return { child->getComponentID(), child->getBounds() };
    return {};
}

juce::Point<int> PerformanceComponent::modeButtonSize() const noexcept
{
    return compactLayout ? juce::Point<int> (44, 42) : juce::Point<int> (33, 32);
}

int PerformanceComponent::titleHeight() const noexcept
{
    // At a scale of 1 this is 23.6 + 11, cut to 34.
    return static_cast<int> (layoutScale() * titleUnit + 11.0f);
}

void PerformanceComponent::resized()
{
    if (narrowLayout)
        layoutNarrow();
    else
        layoutLandscape();
}

// Places title, mode button, lamps and faders from left to right. paint and paintSlots work out
// the same columns again for the captions and grooves, so a change to the geometry here has to be
// made there as well.
void PerformanceComponent::layoutLandscape()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto s = layoutScale();
    const auto inner = juce::jmax (0, w - rightMargin);
    const auto t = juce::jmin (h, titleHeight());
    const auto r = h - t;
    title.setBounds (0, 0, inner, t);

    const auto column = juce::jmin (inner, leftColumnWidth);
    const auto x0 = column + (compactLayout ? 8 : 0);
    const auto area = juce::jmax (0, inner - x0);

    const auto button = modeButtonSize();
    // Width of the button column. With the normal button it is 33 + 10 = 43, so the lamps start at
    // 43 + (24 - 12) / 2 = 49 and paint puts the captions at 43 + 24 = 67.
    const auto b = juce::jmin (column, button.x + buttonColumnMargin);
    modeCycleButton.setBounds ((b - button.x) / 2, t + (r - button.y) / 2, button.x, button.y);

    const auto row = static_cast<int> (s * rowHeightUnit);
    const auto block = static_cast<int> (numLamps * s * rowHeightUnit);
    // Centres the block of lamps in the height below the title.
    auto y = t + juce::jmin (r, (r - block) / 2);
    const auto lampX = b + (juce::jmin (column - b, lampColumn) - lampSide) / 2;
    for (auto& lamp : modeLamps)
    {
        // Rows shrink to nothing once the height is used up.
        const auto rowHeight = juce::jmin (juce::jmax (0, h - y), row);
        lamp->setBounds (lampX, y + (rowHeight - lampSide) / 2, lampSide, lampSide);
        y += rowHeight;
    }

    const auto pad = compactLayout ? 4 : 8;
    const auto faderHeight = juce::jmax (0, r - 2 * pad);
    // Whole pixels per fader: an area of 563 gives eight cells of 70, and the 3 pixels left over
    // stay empty at the right.
    const auto cell = area / numFaders;
    auto x = x0;
    for (auto& fader : faders)
    {
        const auto cellWidth = juce::jmin (x0 + area - x, cell);
        fader->setBounds (x + (cellWidth - faderWidth) / 2, t + pad, faderWidth, faderHeight);
        x += cellWidth;
    }
}

void PerformanceComponent::layoutNarrow()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto t = juce::jmin (h, 40);
    title.setBounds (0, 0, w, t);
    const auto gap = juce::jmin (h - t, 4);
    const auto y0 = t + gap;
    const auto r = h - t - gap;

    const auto column = w / 4;
    // Distance between the two rows of knobs: half of what remains after a gap of 6, plus that
    // gap. A height of 250 leaves 206, so the pitch is 106 and the rows start at 44 and 150.
    const auto pitch = (r - 6) / 2 + 6;
    // The knob takes the smaller of what height and width allow, between 25 and 74. At 360 by 250
    // that is min (78, 74) = 74, and the cell is then held to the column's 90 pixels.
    const auto knob = juce::jlimit (25, 74, juce::jmin ((h - 50) / 2 - 22, w / 4 - 16));
    const auto cellWidth = juce::jmin (knob + 36, column);
    const auto cellHeight = knob + FaderComponent::knobCaptionHeight;
    for (int i = 0; i < numFaders; ++i)
        getFader (i).setBounds ((column - cellWidth) / 2 + column * (i % 4), y0 + pitch * (i / 4), cellWidth, cellHeight);
}

juce::Rectangle<int> PerformanceComponent::capShadowArea (int fader)
{
    auto& f = getFader (fader);
    // capBounds is relative to the fader, so the fader's position is added. Rounding outwards
    // keeps partly covered pixels inside the area.
    return (f.capBounds() + f.getPosition().toFloat()).getSmallestIntegerContainer().expanded (capShadowSlack);
}

void PerformanceComponent::repaintFader (int fader)
{
    if (narrowLayout)
    {
        // Knobs have no entry in shownShadows, since paint draws nothing in this layout; a fixed
        // 32 pixels around the knob is repainted instead.
        const auto bounds = getFader (fader).getBounds();
        repaint (bounds.getX() - 32, bounds.getY() - 32, bounds.getWidth() + 64, bounds.getHeight() + 64);
        return;
    }
    // The shadow never reaches further than the slack around its cap, so the old and the new
    // cap with that slack are all that change.
    const auto now = capShadowArea (fader);
    const auto& shown = shownShadows[static_cast<size_t> (fader)];
    // Before the first paint the recorded area is empty and the union is just the new one. After a
    // long jump the two areas lie apart and are repainted separately, which spares the strip
    // between them.
    if (shown.isEmpty() || now.intersects (shown))
    {
        repaint (now.getUnion (shown));
    }
    else
    {
        repaint (shown);
        repaint (now);
    }
}

void PerformanceComponent::paint (juce::Graphics& g)
{
    if (narrowLayout)
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    const auto s = layoutScale();
    const auto inner = juce::jmax (0, w - rightMargin);
    const auto t = titleHeight();
    const auto height = juce::jmax (0, h - t);

    // Labels beside the lamps, right of the mode button's column.
    auto labels = juce::Rectangle<int> (0, t, juce::jmin (inner, leftColumnWidth), height);
    // Takes off the button column, by the same sum as in layoutLandscape, so the captions stay
    // beside their lamps.
    labels.removeFromLeft (juce::jmin (labels.getWidth(), modeButtonSize().x + buttonColumnMargin));
    // A moving fader repaints its own surroundings, so the captions are usually outside the clip
    // and their drawing is skipped.
    if (g.clipRegionIntersects (labels))
    {
        const auto font = MachineAssets::europaFont (s * 14.72f);
        const auto rowUnit = s * rowHeightUnit;
        const auto row = static_cast<int> (rowUnit);
        auto y = labels.getY() + static_cast<int> (juce::jmin (static_cast<float> (labels.getHeight()), (labels.getHeight() - modeLabels.size() * rowUnit) / 2.0f));
        const auto textX = labels.getX() + juce::jmin (labels.getWidth(), lampColumn);
        for (int i = 0; i < juce::jmin (modeLabels.size(), static_cast<int> (modeCaptions.size())); ++i)
        {
            modeCaptions[static_cast<size_t> (i)].drawText (g, modeLabels[i], font, labelColour,
                                                            juce::Rectangle<int> (textX, y, labels.getRight() - textX, row).toFloat(),
                                                            juce::Justification::centredLeft);
            y += row;
        }
    }

    // The fader slots: the tiled backing with a groove and a guide line per fader.
    const auto column = juce::jmin (inner, leftColumnWidth);
    // Has to match x0 and area in layoutLandscape, or the grooves would no longer sit behind the
    // caps.
    const auto x0 = column + (compactLayout ? 8 : 0);
    const auto area = juce::jmax (0, inner - x0);
    const auto pad = compactLayout ? 4 : 8;
    const auto slots = juce::Rectangle<int> (x0, t, area, height).reduced (0, pad);
    paintSlots (g, slots, x0, area);

    // After the slots, so the shadows fall on them; the faders are children and paint later, over
    // their shadows.
    drawFaderCapShadows (g);
}

void PerformanceComponent::paintSlots (juce::Graphics& g, juce::Rectangle<int> slots, int x0, int area)
{
    if (slots.isEmpty() || ! g.clipRegionIntersects (slots))
        return;
    // The tiled backing is dear to fill on every fader move, so it is drawn once per layout and
    // display scale, at the pixels it lands on, and only copied while painting.
    const auto& backing = MachineAssets::fadersBg();
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Size in physical pixels: a width of 563 at a scale of 1.25 is 703.75, rounded to 704.
    const auto pixelWidth = juce::jmax (1, juce::roundToInt (static_cast<float> (slots.getWidth()) * scale));
    const auto pixelHeight = juce::jmax (1, juce::roundToInt (static_cast<float> (slots.getHeight()) * scale));
    // Whether the artwork is valid is part of the check, so an image made with the fallback colour
    // is replaced once the artwork can be used.
    if (slotImage.isNull() || slotImageBounds != slots || slotImageHasArt != backing.isValid() || ! juce::approximatelyEqual (slotImageScale, scale))
    {
        // Not cleared, because the fill below covers the whole image.
        slotImage = juce::Image (juce::Image::RGB, pixelWidth, pixelHeight, false);
        slotImageBounds = slots;
        slotImageScale = scale;
        slotImageHasArt = backing.isValid();
        juce::Graphics ig (slotImage);
        // Uses the ratio of the rounded sizes (704 / 563) rather than the display scale, so the
        // drawing ends exactly at the image's edge.
        ig.addTransform (juce::AffineTransform::scale (static_cast<float> (pixelWidth) / static_cast<float> (slots.getWidth()),
                                                       static_cast<float> (pixelHeight) / static_cast<float> (slots.getHeight())));
        // From here on the component's own coordinates can be used, the same as in the layout.
        ig.setOrigin (-slots.getPosition());
        if (slotImageHasArt)
            ig.setTiledImageFill (backing, slots.getX(), slots.getY(), 1.0f);
        else
            ig.setColour (slotFallback);
        ig.fillRect (slots);
        const auto cell = area / numFaders;
        auto x = x0;
        for (int i = 0; i < numFaders; ++i)
        {
            const auto cellWidth = juce::jmin (x0 + area - x, cell);
            // The same centring as the fader's bounds. Groove and line together span 28 to 35,
            // whose middle, 31.5, is the middle of the 63 pixels of the fader.
            const auto left = x + (cellWidth - faderWidth) / 2;
            ig.setColour (grooveColour);
            ig.fillRect (left + 28, slots.getY(), 4, slots.getHeight());
            ig.setColour (lineColour);
            ig.fillRect (left + 32, slots.getY(), 3, slots.getHeight());
            x += cellWidth;
        }
    }
    // At equal sizes the image is copied pixel for pixel; otherwise it is drawn into the logical
    // rectangle.
    if (pixelWidth == slots.getWidth() && pixelHeight == slots.getHeight())
        g.drawImageAt (slotImage, slots.getX(), slots.getY());
    else
        ui::drawPreparedImage (g, slotImage, slots.toFloat());
}

ui::ShadowCache& PerformanceComponent::capShadowFor (std::uint64_t key)
{
    // The caps share their shadows: a cap's offset changes as it travels, and the eight caps
    // pass through the same few offsets, so each is blurred once rather than on every change.
    if (capShadows.size() >= maxCapShadows && capShadows.find (key) == capShadows.end())
        capShadows.clear();
    // Use the reference before asking for another key: a later call may clear the map and end its
    // life.
    return capShadows[key];
}

// Draws the shadows of the caps that touch the clip and records in shownShadows where they are,
// which repaintFader needs to erase them at the next move.
void PerformanceComponent::drawFaderCapShadows (juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    for (int i = 0; i < numFaders; ++i)
    {
        auto& fader = getFader (i);
        if (! fader.isVisible())
            continue;
        const auto cap = fader.capBounds() + fader.getPosition().toFloat();
        const auto area = cap.getSmallestIntegerContainer().expanded (capShadowSlack);
        if (! clip.intersects (area))
            continue;
        // A paint that covers only part of the shadow may leave an older one beside it.
        auto& shown = shownShadows[static_cast<size_t> (i)];
        const auto onComponent = area.getIntersection (getLocalBounds());
        // If the clip holds the whole new area, the record is replaced; otherwise it grows to take
        // in both, so that the next repaint reaches the older remains too.
        shown = clip.contains (onComponent) || shown.isEmpty() ? onComponent : shown.getUnion (onComponent);

        const auto light = ui::ShadowCache::lightDirection (*this, cap.getCentre());
        // Whole pixels keep the number of different offsets, and so of cached shadows, small: a
        // component of 0.5 gives 6.
        const auto dx = juce::roundToInt (light.x * capShadowReach);
        const auto dy = juce::roundToInt (light.y * capShadowReach);
        // The shadow is drawn relative to this whole pixel corner, and local keeps the cap's
        // fraction of a pixel within it.
        const auto origin = juce::Point<int> (static_cast<int> (std::floor (cap.getX())), static_cast<int> (std::floor (cap.getY())));
        const auto width = static_cast<int> (std::ceil (cap.getRight())) - origin.x;
        const auto height = static_cast<int> (std::ceil (cap.getBottom())) - origin.y;
        // Offset plus the blur radius of 14 and 2 to spare: offsets of 6 and 12 give 28. A wider
        // blur below needs a wider margin here.
        const auto margin = juce::jmax (std::abs (dx), std::abs (dy)) + 16;
        const auto key = ui::ShadowCache::packShadowKey (width, height, dx, dy, 0);
        const auto local = cap - origin.toFloat();

        // The fader paints after this, its cap's opaque middle over the shadow.
        auto& shadow = capShadowFor (key);
        // Converts the opaque area from the fader's coordinates to those of the shadow, which
        // start at origin.
        shadow.leaveOut (fader.opaqueCapArea (g.getInternalContext().getPhysicalPixelScaleFactor()) + fader.getPosition() - origin);
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (origin);
        shadow.render (g, width, height, margin, key, [local, dx, dy] (juce::Graphics& shadowGraphics)
                       {
                                                        juce::Path shape;
                                                        shape.addRoundedRectangle (local, 8.0f);
                                                        juce::DropShadow (capShadowColour, 14, { dx, dy }).drawForPath (shadowGraphics, shape); });
    }
}
} // namespace tulo
