/*
 * Turns presses, drags, wheel jogs and digit keys into calls on the view-model. Drags and jogs
 * only add to platterTurns; the timer turns what was added since its last tick into a speed and
 * sends it with scratch. The platter is held either by a pointer (platterPointer at 0 or above) or
 * by a MIDI hold (platterHeld), and the pointer wins. A cue key is only noted when it goes down:
 * its release taps the cue, unless the timer has already cleared the cue after a long hold.
 */
#include "TurntableComponent.h"

#include "ui/face/PhysicalKeys.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/turntable/DeckControls.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr int firstCueKeyId = 30; // the digit key 1
    constexpr int numCueKeys = 8;
    constexpr juce::uint32 cueHoldMs = 500;
    // Jog steps bring no release of their own, so a hold they began ends after this long without a
    // step.
    constexpr juce::uint32 jogHoldMs = 80;
    // The speed is worked out with this fixed length; the real time between ticks is not measured.
    constexpr double tickSeconds = 1.0 / 60.0;
    constexpr double nominalTurnsPerSecond = 0.5555555555555556; // 33 1/3 rpm
    constexpr float jogStepValue = 0.015748031f; // 2/127, one relative encoder step
    // One step in one tick is 1/128 turn in 1/60 s, or about 0.47 turns per second, which is sent
    // as a speed of about 0.84.
    constexpr double jogStepsPerTurn = 128.0;

    // The digit keys by their place on the keyboard, read from the key state the face's keys
    // read, so the same keys count on every layout.
    bool isCueKeyDown (int index)
    {
        return isPhysicalKeyDown (firstCueKeyId + index);
    }
} // namespace

//==============================================================================
int TurntableComponent::hitZoneAt (juce::Point<int> point) const
{
    // The fader is tested first, so it wins wherever it overlaps the platter's circle.
    if (pitchFaderArea.contains (point))
        return 2;
    const auto centre = platterCentre();
    return point.toFloat().getDistanceFrom (centre) <= static_cast<float> (platterArea.getWidth()) / 2.0f ? 1 : 0;
}

bool TurntableComponent::isOverControl (juce::Point<int> point) const
{
    for (const auto& area : { startStopArea, speed33Area, speed45Area, speed78Area, pitchRangeArea })
        if (area.contains (point))
            return true;
    // Without the radius test, a radius of 0 would still hit at the exact centre.
    if (quartzRadius > 0 && point.getDistanceFrom (quartzCentre) <= quartzRadius)
        return true;
    return hitZoneAt (point) != 0;
}

double TurntableComponent::angleAroundPlatter (juce::Point<float> point) const
{
    // The result is in radians from -pi to pi, with 0 to the right of the centre.
    const auto centre = platterCentre();
    return std::atan2 (static_cast<double> (point.y - centre.y), static_cast<double> (point.x - centre.x));
}

void TurntableComponent::setPitchFromX (float x)
{
    if (viewModel == nullptr)
        return;
    const auto left = 935.0f * designScale + designOffset.x;
    const auto right = 1477.0f * designScale + designOffset.x;
    // The divisor is at least 1, so a collapsed layout cannot divide by zero. At a range of 16,
    // design x 1341.5 gives t = 0.75 and a pitch of 8; points past either end are limited below.
    const auto t = (x - left) / std::max (right - left, 1.0f);
    const auto range = pitchRange();
    viewModel->setPitch (juce::jlimit (-range, range, 2.0f * t * range - range));
}

void TurntableComponent::beginHold()
{
    // Both counters restart together, or the first tick would send the difference left by an
    // earlier hold as speed. Callers must have checked viewModel, as it is used here untested.
    platterTurns = sentPlatterTurns = 0.0;
    platterHeld = true;
    viewModel->scratch (true, 0.0f);
}

void TurntableComponent::setPlatterTouch (bool pressed)
{
    // Noted before the early returns, so the timer knows the touch is down even when nothing else
    // happens here.
    touchControlHeld = pressed;
    if (viewModel == nullptr || platterPointer >= 0)
        return;
    if (pressed)
    {
        // A hold that a jog already began is kept as it is, with the turns it has counted.
        if (selectedPadIsEmpty() || platterHeld)
            return;
        beginHold();
        repaint (platterArea);
    }
    else if (platterHeld)
    {
        endPlatterTouch();
    }
}

void TurntableComponent::jogPlatter (float value)
{
    if (viewModel == nullptr)
        return;
    // The sign gives the direction, and a value of 0.015748031 is one step forward.
    const auto steps = static_cast<double> (value / jogStepValue);
    if (steps == 0.0 || platterPointer >= 0 || selectedPadIsEmpty())
        return;
    // This must come before the steps are added, because beginHold sets the counters to zero.
    if (! platterHeld)
        beginHold();
    platterTurns += steps / jogStepsPerTurn;
    lastJogTime = now();
}

void TurntableComponent::endPlatterTouch()
{
    // Turns added since the last tick are dropped with the hold.
    platterHeld = false;
    if (viewModel != nullptr)
        viewModel->scratch (false, 0.0f);
    repaint (platterArea);
}

void TurntableComponent::releasePlatterPointer()
{
    // platterHeld needs no reset: mouseDown cleared it, and MIDI cannot set it while a pointer
    // owns the platter.
    platterPointer = -1;
    if (viewModel != nullptr)
        viewModel->scratch (false, 0.0f);
    repaint (platterArea);
}

//==============================================================================
void TurntableComponent::mouseMove (const juce::MouseEvent& event)
{
    setMouseCursor (isOverControl (event.getPosition()) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void TurntableComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    // A press that assign mode took ends here: the control under it must not act too.
    if (hotspots.isAssignModeOn() && event.mods.isRightButtonDown())
    {
        hotspots.unbindAt (p);
        repaint();
        return;
    }
    if (hotspots.learnAt (p))
    {
        repaint();
        return;
    }
    if (viewModel == nullptr)
        return;

    // The buttons act on the press itself and add nothing to pointerKinds.
    if (startStopArea.contains (p))
        return toggleEngaged();
    if (speed45Area.contains (p))
        return viewModel->setBaseRpm (45);
    if (speed33Area.contains (p))
        return viewModel->setBaseRpm (33);
    if (speed78Area.contains (p))
        return viewModel->setBaseRpm (78);
    if (quartzRadius > 0 && p.getDistanceFrom (quartzCentre) <= quartzRadius)
        return viewModel->setPitch (0.0f);
    if (pitchRangeArea.contains (p))
        return viewModel->setPitchWide (! viewModel->pitchWide());

    const auto zone = hitZoneAt (p);
    if (zone == 0)
        return;
    // An empty pad has nothing to scratch, so its platter opens the load menu and no hold begins.
    if (zone == 1 && ! viewModel->selectedPadHasSample())
        return showLoadMenu();

    const auto source = deckControls::pointerKey (event.source);
    // An entry still here means this pointer's last release never arrived. The old hold is ended
    // first, or platterPointer would stay taken and block the new press.
    if (const auto held = pointerKinds.find (source); held != pointerKinds.end())
    {
        if (platterPointer == source)
        {
            platterPointer = -1;
            viewModel->scratch (false, 0.0f);
        }
        pointerKinds.erase (held);
    }
    if (zone == 2)
    {
        pointerKinds[source] = 2;
        setPitchFromX (static_cast<float> (p.x));
        return;
    }
    // One pointer owns the platter at a time; a second is not recorded, so its drags do not turn
    // it.
    if (platterPointer >= 0)
        return;
    // A hand takes over from a MIDI hold.
    platterHeld = false;
    platterPointer = source;
    pointerKinds[source] = 1;
    // Starting from the grab angle makes the first drag count only the movement since the press.
    lastPointerAngle = angleAroundPlatter (event.position);
    platterTurns = sentPlatterTurns = 0.0;
    viewModel->scratch (true, 0.0f);
    repaint (platterArea);
}

void TurntableComponent::mouseDrag (const juce::MouseEvent& event)
{
    const auto held = pointerKinds.find (deckControls::pointerKey (event.source));
    if (viewModel == nullptr || held == pointerKinds.end())
        return;
    if (held->second == 2)
    {
        setPitchFromX (event.position.x);
        return;
    }
    const auto a = angleAroundPlatter (event.position);
    // The angle jumps where pi meets -pi, so the shorter way round is taken: from 3.1 to -3.1 is
    // -6.2, which becomes about +0.083.
    auto d = a - lastPointerAngle;
    while (d > juce::MathConstants<double>::pi)
        d -= juce::MathConstants<double>::twoPi;
    while (d < -juce::MathConstants<double>::pi)
        d += juce::MathConstants<double>::twoPi;
    lastPointerAngle = a;
    // Screen y points down, so a clockwise turn is a growing angle: forward.
    platterTurns += d / juce::MathConstants<double>::twoPi;
}

void TurntableComponent::mouseUp (const juce::MouseEvent& event)
{
    const auto source = deckControls::pointerKey (event.source);
    const auto held = pointerKinds.find (source);
    if (held == pointerKinds.end())
        return;
    const auto kind = held->second;
    pointerKinds.erase (held);
    // Letting go of the fader must not end a scratch held by another pointer.
    if (kind == 1 && source == platterPointer)
        releasePlatterPointer();
}

void TurntableComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    // The presses of the double click have already moved the pitch to the pointer; this brings it
    // back to 0.
    if (viewModel != nullptr && ! hotspots.isAssignModeOn() && pitchFaderArea.contains (event.getPosition()))
        viewModel->setPitch (0.0f);
}

//==============================================================================
bool TurntableComponent::keyPressed (const juce::KeyPress& key)
{
    // Help gets Escape first, so one press closes the help and not the deck as well.
    if (help::dismissHelpOnEscape (this, key))
        return true;
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        closeDeck();
        return true;
    }
    if (mods.isCtrlDown())
        return false;

    std::array<bool, numCueKeys> polled {};
    auto anyDown = false;
    for (int i = 0; i < numCueKeys; ++i)
    {
        polled[(size_t) i] = isCueKeyDown (i);
        anyDown = anyDown || polled[(size_t) i];
    }
    const auto time = now();
    if (anyDown)
    {
        auto used = false;
        // Only keys that were up before start a press, so key repeat does not restart the hold
        // time.
        for (int i = 0; i < numCueKeys; ++i)
            if (polled[(size_t) i] && ! cueKeyDown[(size_t) i])
            {
                cueKeyPresses[i] = { time, false };
                used = true;
            }
        cueKeyDown = polled;
        return used;
    }
    // Used when polling shows no digit key down: the typed character picks the cue, so '3' gives
    // index 2.
    const auto character = key.getTextCharacter();
    if (character < '1' || character > '8')
        return false;
    const auto index = static_cast<int> (character - '1');
    if (cueKeyDown[(size_t) index])
        return false;
    cueKeyPresses[index] = { time, false };
    cueKeyDown[(size_t) index] = true;
    return true;
}

bool TurntableComponent::keyStateChanged (bool)
{
    for (int i = 0; i < numCueKeys; ++i)
    {
        if (isCueKeyDown (i))
            continue;
        // Releases are found by polling all eight keys, since the callback does not name the key.
        cueKeyDown[(size_t) i] = false;
        if (const auto press = cueKeyPresses.find (i); press != cueKeyPresses.end())
        {
            // A press released before the hold deleted the cue taps it.
            if (! press->second.handled && viewModel != nullptr)
                viewModel->pressCue (i);
            cueKeyPresses.erase (press);
        }
    }
    return false;
}

//==============================================================================
void TurntableComponent::timerCallback()
{
    if (viewModel == nullptr)
        return;
    mixer.updatePlayWindow();

    const auto time = now();
    // The unsigned difference stays right when the counter wraps. A key down at 1000 clears its
    // cue on the first tick at 1500 or later, and handled stops both a second clear and the tap on
    // release.
    for (auto& [index, press] : cueKeyPresses)
        if (! press.handled && time - press.downTime >= cueHoldMs)
        {
            press.handled = true;
            viewModel->clearCue (index);
        }

    // A touch control that is still down keeps the hold, however long the platter rests.
    if (platterHeld && platterPointer < 0 && ! touchControlHeld && time - lastJogTime > jogHoldMs)
        endPlatterTouch();

    // Sent on each tick of a hold, so a resting hand sends 0. A hundredth of a turn in one tick
    // gives 0.01 × 60 / 0.5556, or 1.08 times nominal speed.
    if (platterPointer >= 0 || platterHeld)
    {
        const auto speed = (platterTurns - sentPlatterTurns) / tickSeconds / nominalTurnsPerSecond;
        sentPlatterTurns = platterTurns;
        viewModel->scratch (true, static_cast<float> (speed));
    }

    auto changed = false;
    const auto phase = viewModel->platterPhase();
    // A negative phase means there is no position, and the platter keeps its last angle.
    if (phase >= 0.0f)
    {
        const auto angle = phase * 6.2831855f;
        changed = std::abs (angle - platterAngle) > 0.0001f;
        platterAngle = angle;
    }

    // With the motor off but a phase still reported, the arm stays where it is; it goes to rest
    // once the phase is gone.
    const auto target = viewModel->isRunning() ? tonearmPlayAngle : phase >= 0.0f ? tonearmAngle
                                                                                  : tonearmRestAngle;
    // Each tick covers 14% of what is left: from 0 towards 20 the arm reaches 2.8, then about 5.2.
    tonearmAngle += (target - tonearmAngle) * 0.14f;

    if (tickCount % 30 == 0 && viewModel->selectedPad() >= 0)
        viewModel->requestSelectedPadAnalysis();
    ++tickCount;

    // The texts are polled, so analysis results and pitch changes appear without a notification.
    if (const auto bpm = viewModel->selectedPadBpmText(); bpm != bpmText)
    {
        bpmText = bpm;
        changed = true;
    }
    if (const auto keyName = viewModel->selectedPadKeyText(); keyName != keyText)
    {
        keyText = keyName;
        changed = true;
    }
    // Within 0.01 of its target the arm asks for no more repaints, so an idle deck stops drawing.
    if (changed || std::abs (target - tonearmAngle) > 0.01f)
    {
        ++tickRepaints;
        repaint();
    }
}
} // namespace tulo
