/*
 * Draws one pad and turns mouse, touch and drag input on it into callbacks and pad manager calls.
 * Changes in the pad's parameter tree arrive through listener callbacks, which refresh cached
 * fields such as the wrapped name and the loading flag; paint() then draws from those. A press
 * goes either to MIDI assignment or to onPress, and a right click or long touch opens the context
 * menu. Drops are told apart by the prefix of their description, and sample and plugin drops are
 * handled after a short delay. setPad() points the same component at another pad and rebuilds what
 * was cached.
 */
#include "ui/face/PadComponent.h"

#include "edit/PadLookup.h"
#include "engine/SampleNames.h"
#include "sampleproc/FileTypes.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"
#include "ui/face/DragDescriptors.h"
#include "ui/face/DropOntoPads.h"
#include "ui/face/MidiAssignOverlay.h"
#include "ui/face/TextContrast.h"
#include "ui/face/TouchInput.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/lcd/ISampleLoadUI.h"
#include "ui/mixer/AssignTargets.h"
#include "ui/mixer/PadInstrumentName.h"

namespace
{
float lineWidth (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}

// Binary search for the longest prefix that fits. For non-empty text that is too wide the result
// is still at least 1, even if one character does not fit, so the loop in wrapPadName() always
// moves on.
int fitCount (const juce::Font& font, const juce::String& text, float maxWidth)
{
    const auto length = text.length();
    if (lineWidth (font, text) <= maxWidth)
        return length;
    int lo = 1, hi = length;
    while (lo < hi)
    {
        // Rounds up, because with hi = lo + 1 a rounded-down mid would equal lo and the loop would
        // never end. For 8 characters of which 5 fit, mid is 5, 7, 6 and lo ends at 5.
        const auto mid = (lo + hi + 1) / 2;
        if (lineWidth (font, text.substring (0, mid)) <= maxWidth)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

bool isBreakCharacter (juce::juce_wchar c) noexcept
{
    return c == ' ' || c == '-' || c == '.' || c == '_';
}

/** Whether the tree is a padInstrument node or lies anywhere below one. */
bool isWithinInstrument (juce::ValueTree tree)
{
    // The tree is a by-value handle, so climbing to the parents leaves the caller's reference
    // alone.
    for (; tree.isValid(); tree = tree.getParent())
        if (tree.hasType (tulo::ids::padInstrument))
            return true;
    return false;
}

void fillRounded (juce::Graphics& g, juce::Colour colour, juce::Rectangle<float> area, float corner)
{
    g.setColour (colour);
    g.fillRoundedRectangle (area, corner);
}

void outlineRounded (juce::Graphics& g, juce::Colour colour, juce::Rectangle<float> area, float corner)
{
    g.setColour (colour);
    // The 2 px line is centred on the edge, so half of it falls outside the area; callers that
    // outline the whole pad pass bounds reduced by 1.
    g.drawRoundedRectangle (area, corner, 2.0f);
}

juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
{
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}
} // namespace

// Breaks the text greedily into at most three lines: two are cut at a break character where
// possible, and whatever is left goes on the third, shortened with dots if it is too wide.
juce::StringArray wrapPadName (const juce::Font& font, const juce::String& text, float maxWidth)
{
    juce::StringArray result;
    auto rest = text;
    while (rest.isNotEmpty())
    {
        auto c = fitCount (font, rest, maxWidth);
        if (c == rest.length())
        {
            result.add (rest);
            break;
        }
        if (result.size() == 2)
        {
            const auto m0 = juce::jmin (c, 3);
            // Finds the longest prefix that fits together with the dots. The search starts from up
            // to three characters if those fit with the dots, else from none, so on a very narrow
            // pad the line may be just the dots.
            auto m = lineWidth (font, rest.substring (0, m0) + "...") > maxWidth ? 0 : m0;
            while (m < c)
            {
                const auto k = (m + c + 1) / 2;
                if (lineWidth (font, rest.substring (0, k) + "...") <= maxWidth)
                    m = k;
                else
                    c = k - 1;
            }
            result.add (rest.substring (0, m).trimEnd() + "...");
            break;
        }
        auto f = c;
        // The break character stays at the end of its line: if 6 characters of "Kick_Heavy" fit, i
        // = 5 finds the underscore, giving "Kick_" and then "Heavy".
        for (int i = c - 1; i >= 1; --i)
            if (isBreakCharacter (rest[i - 1]))
            {
                f = i;
                break;
            }
        // A break in the first third would waste most of the line, so the word is cut instead. For
        // "A LongWordHere" with 10 fitting characters the space gives f = 2, and 3 * 2 < 10 puts f
        // back to 10.
        if (3 * f < c)
            f = c;
        const auto line = rest.substring (0, f).trimEnd();
        if (line.isNotEmpty())
            result.add (line);
        rest = rest.substring (f).trimStart();
    }
    // Reached without a line when the text is only spaces and too wide: each cut trims to nothing.
    // Non-empty text thus always yields at least one line.
    if (result.isEmpty() && text.isNotEmpty())
        result.add (text.substring (0, fitCount (font, text, maxWidth)));
    return result;
}

PadComponent::PadComponent (tulo::PadParameters& parametersToShow, int slotInBank, int bankIndex, tulo::ISampleLoader* loader,
                            tulo::IPadManager* pads)
    : slot (slotInBank), bank (bankIndex), sampleLoader (loader), padManager (pads)
{
    hint.style = 1;
    updateComponentId();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The shadow reaches past the bounds.
    setPaintingIsUnclipped (true);
    // Created once and restarted for each touch. armLongPress() and disarmLongPress() use it
    // without a null check, so it has to exist before any mouse event.
    longPressTimer = std::make_unique<LongPressTimer> ([this]
                                                       { handleLongPress(); });
    listenTo (&parametersToShow);
    updateDisplayName();
    readLoadingState();
}

// The tree and the assign controller hold plain listener pointers to this pad, so both
// registrations must end before it goes.
PadComponent::~PadComponent()
{
    listenTo (nullptr);
    if (assignHotspot.controller != nullptr)
        assignHotspot.controller->removeListener (this);
}

// JUCE keeps listeners per ValueTree handle, not per node, so the pad registers on its own member
// and must unregister on that same member before reassigning it. Passing nullptr leaves an invalid
// tree and no registration.
void PadComponent::listenTo (tulo::PadParameters* newParameters)
{
    if (listenedNode.isValid())
        listenedNode.removeListener (this);
    parameters = newParameters;
    listenedNode = parameters != nullptr ? parameters->getTree() : juce::ValueTree();
    if (listenedNode.isValid())
        listenedNode.addListener (this);
}

void PadComponent::updateComponentId()
{
    setComponentID ("pad_" + juce::String (slot) + "_" + juce::String (bank));
}

// The order matters: the name and component ID are built from bank, and the name and loading flag
// are read through the parameters that listenTo() has just set.
void PadComponent::setPad (tulo::PadParameters& newParameters, int newBank)
{
    bank = newBank;
    listenTo (&newParameters);
    updateDisplayName();
    updateComponentId();
    readLoadingState();
    refreshAssignTarget();
    repaint();
}

// Lets go of both the listener and the raw pointer, so the parameters may be destroyed before the
// pad. The cached text stays until the next updateDisplayName(), which then yields an empty name.
void PadComponent::detachParameters()
{
    listenTo (nullptr);
}

void PadComponent::setAssignController (tulo::MidiAssignController* controller)
{
    if (assignHotspot.controller != nullptr && assignHotspot.controller != controller)
        assignHotspot.controller->removeListener (this);
    // Remembered before the assignment so that setting the same controller again refreshes the
    // target without registering this pad twice. A null controller just ends the old registration.
    const auto changed = assignHotspot.controller != controller;
    assignHotspot.controller = controller;
    assignHotspot.target = tulo::assignTargets::padAssignTarget (controller, slot, padIndex());
    if (controller != nullptr && changed)
        controller->addListener (this);
    refreshAssignState();
    repaint();
}

void PadComponent::refreshAssignTarget()
{
    assignHotspot.target = tulo::assignTargets::padAssignTarget (assignHotspot.controller, slot, padIndex());
    refreshAssignState();
}

void PadComponent::refreshAssignState()
{
    assignLabel = assignHotspot.describe();
    bindingState = assignHotspot.bindingState();
}

void PadComponent::midiAssignStateChanged()
{
    refreshAssignTarget();
    repaint();
}

void PadComponent::midiAssignResult (const juce::String&, bool)
{
    refreshAssignState();
    repaint();
}

void PadComponent::setPressed (bool down)
{
    if (pressed == down)
        return;
    // Both light sources, the press and the engine, go through isLit(). Comparing it before and
    // after skips the repaint when one changes while the other already keeps the pad lit.
    const auto wasLit = isLit();
    pressed = down;
    if (wasLit != isLit())
        repaintWithGlow();
}

void PadComponent::setEngineLit (bool lit)
{
    if (engineLit == lit)
        return;
    const auto wasLit = isLit();
    engineLit = lit;
    if (wasLit != isLit())
        repaintWithGlow();
}

void PadComponent::setMuted (bool shouldBeMuted)
{
    if (muted == shouldBeMuted)
        return;
    muted = shouldBeMuted;
    repaint();
}

// The callback keeps flag by reference until the timer fires, so pass a member of this pad, not a
// local variable.
void PadComponent::startFlash (std::unique_ptr<LongPressTimer>& timer, bool& flag, int durationMs)
{
    flag = true;
    repaint();
    // A fresh timer replaces the running one, so the flash lasts its whole time from now.
    timer = std::make_unique<LongPressTimer> ([this, &flag]
                                              {
                                                  flag = false;
                                                  repaint(); });
    timer->startTimer (durationMs);
}

void PadComponent::flashHighlight()
{
    startFlash (highlightTimer, highlightFlash, highlightFlashMs);
}

void PadComponent::flashReject()
{
    startFlash (rejectTimer, rejectFlash, rejectFlashMs);
}

int PadComponent::glowMargin (int width, int height) noexcept
{
    return juce::roundToInt (0.16f * static_cast<float> (juce::jmin (width, height))) + 2;
}

// An unlit pad casts a shadow outside its bounds and a lit one casts none, so a change has to
// redraw a strip of the parent as well. A plain repaint() would leave old shadow behind or miss
// the new one.
void PadComponent::repaintWithGlow()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
    {
        repaint();
        return;
    }
    auto area = getBounds();
    // getBounds() ignores the component's transform, while the parent needs the area as it appears
    // on screen.
    if (! getTransform().isIdentity())
        area = area.transformedBy (getTransform());
    const auto m = glowMargin (getWidth(), getHeight());
    parent->repaint (juce::Rectangle<int> (area.getX() - m, area.getY() - m, juce::jmax (0, area.getWidth() + 2 * m),
                                           juce::jmax (0, area.getHeight() + 2 * m)));
}

// Picks the name in this order: the sample's own or derived name, the instrument's name, then the
// pad's position. With an active multi mode the sample is that of the shared source pad.
juce::String PadComponent::displayName() const
{
    if (parameters == nullptr)
        return {};
    const auto* source = parameters;
    if (padManager != nullptr)
        if (const auto* multi = padManager->getBankMultiMode (bank); multi != nullptr && multi->getActiveMode() != 0)
            if (const auto* shared = padManager->getPadParametersByIndex (multi->getSourcePad() + 8 * multi->getBankIndex()))
                source = shared;
    if (source->getSampleId().isNotEmpty())
    {
        const auto name = source->getTree()[tulo::ids::padName].toString();
        return name.isNotEmpty() ? name : tulo::samplenames::padDisplayName (*source);
    }
    // Asks about this pad itself, even when the sample above was looked up on the shared source
    // pad.
    if (padManager != nullptr && tulo::padHasInstrument (*padManager, padIndex()))
    {
        const auto name = tulo::padInstrumentName (*padManager, padIndex());
        return name.isNotEmpty() ? name : juce::String ("Instrument");
    }
    // An empty pad shows its position: bank 1, slot 4 becomes "B5".
    return juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank)) + juce::String (slot + 1);
}

void PadComponent::updateDisplayName()
{
    // Line breaks in the name become spaces, because below a newline separates the wrapped lines.
    // The replacement needs one space for each character listed.
    const auto name = displayName().replaceCharacters ("\r\n\t", "   ");
    // Leaves the 4 px on each side that paint() also keeps free. Before the first layout the width
    // is 0 and a stand-by width is used; resized() then wraps again.
    auto width = static_cast<float> (getWidth() - 8);
    if (width <= 0.0f)
        width = 63.97f;
    displayText = wrapPadName (MachineAssets::europaFont (nameFontHeight), name, width).joinIntoString ("\n");
    lines = juce::StringArray::fromLines (displayText);
    if (displayText.isEmpty())
        lines.clear();
    // Cached for paint(), which uses it for the badge and the text position. It is only as fresh
    // as the last call here, so the tree callbacks for instrument nodes must come through this
    // method.
    hasInstrument = padManager != nullptr && tulo::padHasInstrument (*padManager, padIndex());
}

bool PadComponent::isSourcePadOfMultiBank() const
{
    if (padManager == nullptr)
        return false;
    const auto* multi = padManager->getBankMultiMode (bank);
    return multi != nullptr && multi->getActiveMode() != 0 && multi->getSourcePad() == slot;
}

void PadComponent::readLoadingState()
{
    const auto loading = listenedNode.isValid() && static_cast<bool> (listenedNode.getProperty (tulo::ids::loading, false));
    // Without this check a repeated notification would set the spinner back to its start angle.
    if (loading == loadingShown)
        return;
    loadingShown = loading;
    if (loading)
    {
        spinnerAngle = 0.0f;
        // This is the pad's own timer and drives only the spinner; long press, flashes and
        // deferred drops each have a timer object of their own.
        startTimer (spinnerIntervalMs);
    }
    else
    {
        stopTimer();
    }
    repaint();
}

void PadComponent::timerCallback()
{
    // One thirtieth of a full turn per tick. Wrapping at a full turn keeps the angle small without
    // a visible jump.
    spinnerAngle += 0.20943952f;
    if (spinnerAngle > 6.2831855f)
        spinnerAngle -= 6.2831855f;
    repaint();
}

void PadComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // JUCE also reports changes in nested nodes here, and a child's property of the same name must
    // not count as the pad's.
    if (tree != listenedNode)
        return;
    if (property == tulo::ids::sampleId || property == tulo::ids::padName || property == tulo::ids::sampleSource)
    {
        updateDisplayName();
        repaint();
        // In a multi bank the other pads show this pad's name but listen to their own trees, so
        // they do not hear of the change. The callback lets the owner pass it on.
        if (onSourcePadChanged && isSourcePadOfMultiBank())
            onSourcePadChanged();
    }
    else if (property == tulo::ids::loading)
    {
        readLoadingState();
    }
}

void PadComponent::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (isWithinInstrument (child) || isWithinInstrument (parent))
    {
        updateDisplayName();
        repaint();
    }
}

void PadComponent::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // A removed child no longer has a parent to climb to, so it is tested by its own type and the
    // climb starts from the node it was taken from.
    if (child.hasType (tulo::ids::padInstrument) || isWithinInstrument (parent))
    {
        updateDisplayName();
        repaint();
    }
}

//==============================================================================
void PadComponent::armLongPress()
{
    longPressArmed = true;
    longPressTimer->startTimer (longPressMs);
}

void PadComponent::disarmLongPress()
{
    longPressArmed = false;
    longPressTimer->stopTimer();
}

void PadComponent::openContextMenu()
{
    // Ends a running touch timer first, so it cannot open the menu a second time. The pad is
    // selected before the callback, which can therefore rely on the selection.
    disarmLongPress();
    if (padManager != nullptr)
        padManager->selectPad (padIndex());
    if (onContextMenu)
        onContextMenu (padIndex());
}

void PadComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto touch = tulo::ui::TouchInput::isTouch (event);
    if (event.mods.isRightButtonDown())
    {
        if (isAssignMode())
        {
            assignHotspot.onClick();
            repaint();
            return;
        }
        // A right click opens the menu and plays nothing.
        openContextMenu();
        return;
    }
    if (isAssignMode())
    {
        if (padManager != nullptr)
            padManager->selectPad (padIndex());
        if (touch)
            armLongPress();
        // An active hotspot takes the whole gesture: nothing is played, and the flag tells
        // mouseUp() to skip the release too.
        if (assignHotspot.isActive())
        {
            assignSwallowed = true;
            repaint();
            return;
        }
        // The hotspot did not take the press, so it plays as usual, and the check further down
        // decides afresh whether a long press is armed.
        disarmLongPress();
    }

    dragStarted = dragBlocked = false;
    if (! pressed)
    {
        pressed = true;
        if (! engineLit)
            repaintWithGlow();
    }
    // An unset isInputCaptured counts as not captured. While input is captured, holding the pad
    // does not lead to the menu.
    if (touch && ! (isInputCaptured && isInputCaptured()))
        armLongPress();
    if (onPress)
        onPress (slot, 1.0f);
}

void PadComponent::mouseDrag (const juce::MouseEvent& event)
{
    const auto distance = event.getDistanceFromDragStart();
    // Two separate limits: 6 px of movement may start a drag, while a long press survives up to 10
    // px so that a slightly unsteady finger does not cancel it.
    if (longPressArmed && distance > 10)
        disarmLongPress();
    if (dragStarted || dragBlocked || distance < 6)
        return;
    if (tulo::ui::TouchInput::isTouch (event))
    {
        const auto downTime = event.mouseDownTime.toMilliseconds();
        // A quick swipe across the pads never picks one up.
        if (downTime <= 0 || (event.eventTime - event.mouseDownTime).inMilliseconds() < 200)
        {
            // Blocks dragging until the next mouseDown(), so a swipe that slows down later in the
            // same gesture does not pick the pad up either.
            dragBlocked = true;
            return;
        }
    }
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr)
        return;
    dragStarted = true;
    // Otherwise the long press could still fire and open the menu in the middle of the drag.
    disarmLongPress();
    container->startDragging (dragdrop::makeMachinePad (padIndex()), this, juce::ScaledImage (createDragImage(), 1.0), false);
}

void PadComponent::mouseUp (const juce::MouseEvent&)
{
    disarmLongPress();
    // Reads and resets the flag in one step, so it covers just this release and not the next
    // gesture.
    if (std::exchange (assignSwallowed, false))
        return;
    dragStarted = false;
    if (pressed)
    {
        pressed = false;
        // A pad that the engine keeps lit looks the same after the release, so it needs no redraw.
        if (! engineLit)
            repaintWithGlow();
    }
    if (onRelease)
        onRelease (slot);
}

void PadComponent::handleLongPress()
{
    if (! longPressArmed)
        return;
    // In assign mode a long touch does what a right click does there: it passes the click to the
    // hotspot instead of opening the menu.
    if (isAssignMode())
    {
        disarmLongPress();
        assignSwallowed = false;
        assignHotspot.onClick();
        repaint();
        return;
    }
    // The state may have changed since the timer started, so the press and the input capture are
    // checked again.
    if (pressed && ! (isInputCaptured && isInputCaptured()))
        openContextMenu();
    else
        disarmLongPress();
}

void PadComponent::mouseEnter (const juce::MouseEvent& event)
{
    if (hint.onMouseEnter (event))
        repaint();
}

void PadComponent::mouseExit (const juce::MouseEvent&)
{
    if (std::exchange (hint.visible, false))
        repaint();
}

//==============================================================================
void PadComponent::drawCentredLines (juce::Graphics& g, const juce::Font& font, const juce::StringArray& textLines, juce::Rectangle<float> area)
{
    const auto n = textLines.size();
    if (n == 0 || area.getHeight() <= 0.0f)
        return;
    // Rows are at most 1.1 font heights tall and shrink when the block would not fit. Three lines
    // of a 14 px font in 50 px get 15.4 each, as 50 / 3 is more; in 36 px they get 12.
    const auto rowH = juce::jmin (area.getHeight() / static_cast<float> (n), 1.1f * font.getHeight());
    auto block = area.withSizeKeepingCentre (area.getWidth(), rowH * static_cast<float> (n));
    g.setFont (font);
    for (const auto& line : textLines)
    {
        const auto row = block.removeFromTop (juce::jmin (block.getHeight(), rowH));
        g.drawText (line, row, juce::Justification::centred, false);
    }
}

// Paints from back to front: shadow, face, spinner, name, badge, then the state tints and last the
// assign overlay. Later layers cover earlier ones, so the order decides what stays readable.
void PadComponent::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto bounds = getLocalBounds().toFloat();
    const auto lit = isLit();
    const auto assign = isAssignMode();

    if (! lit)
    {
        const auto d = juce::jmin (w, h);
        const auto light = tulo::ui::ShadowCache::lightDirection (*this, bounds.getCentre());
        const auto radius = juce::roundToInt (0.09f * d);
        const juce::Point<int> offset (juce::roundToInt (0.07f * d * light.x), juce::roundToInt (0.07f * d * light.y));
        // Room for the blur plus its shift in the longer direction; with less, the shadow would be
        // cut off at the edge of its image.
        const auto margin = radius + juce::jmax (std::abs (offset.x), std::abs (offset.y)) + 2;
        const auto& face = MachineAssets::pad();
        shadow.leaveOut (face.isValid() ? imageCache.opaqueAreaOf (face, bounds, tulo::ui::effectiveScaleFor (*this)) : juce::Rectangle<int>());
        // The key holds everything the drawing below depends on: size and offset directly, and the
        // radius through the size. A new input to the drawing has to go into the key too.
        shadow.render (g, getWidth(), getHeight(), margin, tulo::ui::ShadowCache::packShadowKey (getWidth(), getHeight(), offset.x, offset.y, 0),
                       [&] (juce::Graphics& sg)
                       {
                           juce::Path shape;
                           shape.addRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);
                           juce::DropShadow (juce::Colour (0x90000100), radius, offset).drawForPath (sg, shape);
                       });
    }

    // Opened after the shadow, so the slight shrink of a lit pad applies to the face and all
    // layers above it, and ends with paint().
    juce::Graphics::ScopedSaveState saved (g);
    constexpr float litScale = 0.98f;
    if (lit)
        g.addTransform (juce::AffineTransform::scale (litScale, litScale, w * 0.5f, h * 0.5f));

    const auto& face = MachineAssets::pad();
    if (face.isValid())
    {
        const auto scale = tulo::ui::effectiveScaleFor (*this);
        // Lit and unlit faces are drawn at different scales. With a cache for each, switching
        // between them does not change the scale either one is asked for.
        if (lit)
            litImageCache.draw (g, face, bounds, scale * litScale);
        else
            imageCache.draw (g, face, bounds, scale);
    }
    else
        fillRounded (g, juce::Colour (0xff333333), bounds, 8.0f);

    if (lit)
        fillRounded (g, juce::Colour (0x40000000), nonNegative (2.0f, 2.0f, w - 4.0f, h - 4.0f), 4.0f);

    if (loadingShown)
    {
        juce::Path arc;
        const auto r = 0.55f * juce::jmin (w, h) / 2.0f;
        // The arc covers 72 percent of a circle, and spinnerAngle moves its gap around.
        arc.addCentredArc (w * 0.5f, h * 0.5f, r, r, 0.0f, spinnerAngle, spinnerAngle + 4.5238938f, true);
        g.setColour (juce::Colour (0x6effffff));
        g.strokePath (arc, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const auto font = MachineAssets::europaFont (nameFontHeight);
    const auto badge = juce::jlimit (8.0f, 14.0f, 0.16f * h);
    const auto band = assign ? 18.0f : (hasInstrument ? badge : 0.0f);
    auto area = nonNegative (4.0f, 4.0f, w - 8.0f, h - 8.0f);
    if (band > 0.0f && lines.size() >= 2 && area.getHeight() > 0.0f)
    {
        const auto blockH = juce::jmin (area.getHeight(), 1.1f * font.getHeight() * static_cast<float> (lines.size()));
        // Keep a centred block of several lines clear of the badge or assign band.
        if ((area.getHeight() - blockH) / 2.0f + 4.0f < band)
        {
            // On a pad 70 px high the area is 62. A block of 46 would start at (62 - 46) / 2 + 4 =
            // 12, inside the 18 px assign band, so 18 come off the top and drawCentredLines()
            // squeezes the rows into the remaining 44. A single line stays centred.
            const auto shift = juce::jmin (area.getHeight(), band);
            area = area.withTrimmedTop (shift);
        }
    }
    // On a pad colour of the user's own, dark or light by that colour.
    constexpr int padSkin = 2;
    g.setColour (MachineAssets::skinOverride (padSkin).has_value() ? tulo::ui::textColourOn (MachineAssets::skinColour (padSkin)) : juce::Colour (0xffdedede));
    drawCentredLines (g, font, lines, area);

    if (hasInstrument)
    {
        const juce::Rectangle<float> tag (3.0f, 3.0f, 2.6f * badge, badge);
        fillRounded (g, juce::Colour (0xd92796dd), tag, 0.3f * badge);
        g.setColour (juce::Colour (0xff101010));
        g.setFont (MachineAssets::tekoFont (0.82f * badge));
        g.drawFittedText ("INST", tag.toNearestInt(), juce::Justification::centred, 1, 0.0f);
    }

    if (muted)
        fillRounded (g, juce::Colour (0x99000000), bounds, 8.0f);
    if (dragHover)
    {
        fillRounded (g, juce::Colour (0x402796dd), bounds, 8.0f);
        outlineRounded (g, juce::Colour (0xff2796dd), bounds.reduced (1.0f), 8.0f);
    }
    if (highlightFlash)
        fillRounded (g, juce::Colour (0x4c4cd964), bounds, 8.0f);
    if (rejectFlash)
    {
        fillRounded (g, juce::Colour (0x4ce74c3c), bounds, 8.0f);
        outlineRounded (g, juce::Colour (0xffe74c3c), bounds.reduced (1.0f), 8.0f);
    }
    if (! assign && ! dragHover)
        hint.paint (g, bounds);
    if (assign)
        tulo::drawMidiAssignOverlay (g, bounds, assignLabel, bindingState, 0);
}

void PadComponent::resized()
{
    updateDisplayName();
}

// The image has a fixed size whatever the pad measures, and it reuses the lines already wrapped
// for the pad. If the assets are not loaded, a default font of the same height steps in.
juce::Image PadComponent::createDragImage() const
{
    juce::Image image (juce::Image::ARGB, 72, 72, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> frame (2.0f, 2.0f, 68.0f, 68.0f);
    fillRounded (g, juce::Colour (0xe62a2a2a), frame, 8.0f);
    outlineRounded (g, juce::Colour (0xff2796dd), frame, 8.0f);
    g.setColour (juce::Colour (0xffdedede));
    const auto font = MachineAssets::loaded() ? MachineAssets::europaFont (nameFontHeight) : juce::Font (nameFontHeight);
    drawCentredLines (g, font, lines, { 4.0f, 4.0f, 64.0f, 64.0f });
    return image;
}

//==============================================================================
void PadComponent::setDragHover (bool hover)
{
    if (dragHover == hover)
        return;
    dragHover = hover;
    repaint();
}

bool PadComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Every file is taken, so a drop of nothing that loads is answered instead of ignored.
    return sampleLoader != nullptr && ! files.isEmpty();
}

void PadComponent::fileDragEnter (const juce::StringArray& files, int, int)
{
    if (isInterestedInFileDrag (files))
        setDragHover (true);
}

void PadComponent::fileDragExit (const juce::StringArray&)
{
    setDragHover (false);
}

void PadComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // JUCE sends no exit callback after a drop, so the highlight has to be cleared here.
    setDragHover (false);
    if (sampleLoader == nullptr || padManager == nullptr)
        return;
    std::vector<juce::URL> urls;
    // Files of other types are skipped silently as long as one can be loaded; the rejection below
    // is only for a drop with none. Entries that are already URLs are kept as such, plain paths go
    // through juce::File.
    for (const auto& file : files)
        if (tulo::fileTypes::isAudioFile (file) || tulo::fileTypes::isVideoFile (file))
            urls.push_back (file.contains ("://") ? juce::URL (file) : juce::URL (juce::File (file)));
    if (! urls.empty())
    {
        tulo::machine::authorDropOntoPads (padIndex(), urls, *sampleLoader, *padManager, loadUI, {});
        return;
    }

    flashReject();
    if (loadUI != nullptr && ! files.isEmpty())
        loadUI->showLcdMessage ("Load failed: Not an audio file: " + files[0].fromLastOccurrenceOf ("/", false, false));
}

bool PadComponent::isInterestedInDragSource (const SourceDetails& details)
{
    const auto description = details.description.toString();
    if (description.startsWith ("hostedEffectPlugin:") || description.startsWith ("librarySample:") || description.startsWith ("hostedInstrument:"))
        return true;
    if (description.startsWith ("machinePad:"))
    {
        const auto source = dragdrop::parseMachinePad (description);
        // Dropping a pad on itself is refused, as is a source index outside 0 to 31. itemDropped()
        // repeats the test before it reports the pair.
        return source >= 0 && source < 32 && source != padIndex();
    }
    return false;
}

void PadComponent::itemDragEnter (const SourceDetails& details)
{
    if (isInterestedInDragSource (details))
        setDragHover (true);
}

void PadComponent::itemDragExit (const SourceDetails&)
{
    setDragHover (false);
}

void PadComponent::deferDrop (std::unique_ptr<LongPressTimer>& timer, int target, std::function<bool()> handle)
{
    // The drag has not finished yet when this runs; handling it later keeps the drop's own
    // work (loading, instantiating) out of the framework's drag callback. A weak reference
    // lets the step run safely whatever happens to the pad meanwhile.
    juce::Component::SafePointer<PadComponent> self (this);
    // Each kind of drop has its own timer, so a second drop of the same kind replaces a pending
    // one, while different kinds do not cancel each other.
    timer = std::make_unique<LongPressTimer> ([self, target, handle = std::move (handle)]
                                              {
                                                  // Locals: the handler may rebuild the pads, and this timer with them.
                                                  auto pad = self;
                                                  const auto shown = target;
                                                  auto run = handle;
                                                  if (pad == nullptr || run())
                                                      return;
                                                  // The pad is tested again because run() may have
                                                  // deleted it. The index test keeps the rejection
                                                  // from flashing on a pad that meanwhile shows
                                                  // another bank.
                                                  if (pad != nullptr && pad->padIndex() == shown)
                                                      pad->flashReject(); });
    timer->startTimer (deferredDropMs);
}

void PadComponent::itemDropped (const SourceDetails& details)
{
    setDragHover (false);
    const auto target = padIndex();
    const auto description = details.description.toString();
    if (description.startsWith ("machinePad:"))
    {
        const auto source = dragdrop::parseMachinePad (description);
        // Pad to pad is reported at once, without deferDrop(), and an unsuitable source is ignored
        // without a flash.
        if (source >= 0 && source < 32 && source != target && onPadDropped)
            onPadDropped (source, target);
    }
    else if (description.startsWith ("librarySample:"))
    {
        // The handler and the parsed ids are copied into the step, so it needs neither the drag
        // details nor the pad's callback member later. A missing handler or an empty list returns
        // false, which makes the pad flash its rejection.
        deferDrop (samplesDropTimer, target,
                   [handler = onLibrarySamplesDropped, target, ids = dragdrop::parseLibrarySamples (description)]
                   { return handler && ! ids.empty() && handler (target, ids); });
    }
    else if (description.startsWith ("hostedInstrument:"))
    {
        deferDrop (instrumentDropTimer, target,
                   [handler = onHostedInstrumentDropped, target, id = dragdrop::parseHostedInstrument (description)]
                   { return handler && handler (target, id); });
    }
    else if (description.startsWith ("hostedEffectPlugin:"))
    {
        deferDrop (effectDropTimer, target,
                   [handler = onHostedEffectDropped, target, id = dragdrop::parseHostedEffectPlugin (description)]
                   { return handler && handler (target, id); });
    }
}
