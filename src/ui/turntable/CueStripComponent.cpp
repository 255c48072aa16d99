/*
 * Draws a strip of eight cue pads over a panel image and turns pointer presses into cue commands.
 * resized fits the design to the component, and painting, hit tests, help and MIDI hotspots take
 * their areas from that one scale and offset. mouseDown records a press per pointer and starts the
 * timer; a release on the same pad presses the cue, a long hold clears it from the timer, and
 * dragging off the pad drops it. The learn button and MIDI assignment get the click before the
 * pads do.
 */
#include "CueStripComponent.h"

#include "ui/face/assets/MachineAssets.h"
#include "ui/turntable/DeckControls.h"

namespace tulo
{
namespace
{
    // Pad edges are in design units and reach the screen through designRect. The four tables run
    // in parallel and need eight entries each, the count that the loops and index limits rely on.
    constexpr float cueLeft = 123.0f, cueRight = 232.0f;
    constexpr float cueTops[] = { 132, 288, 443, 599, 756, 912, 1068, 1224 };
    constexpr float cueBottoms[] = { 234, 390, 546, 703, 858, 1015, 1171, 1326 };
    constexpr juce::uint32 cueColours[] = { 0xffff3b30, 0xffff9500, 0xffffd400, 0xff34c759, 0xff00e5d0, 0xff2796dd, 0xff7a5cff, 0xffff4fd8 };
    const char* const cueControlIds[] = { "ttCue1", "ttCue2", "ttCue3", "ttCue4", "ttCue5", "ttCue6", "ttCue7", "ttCue8" };
} // namespace

CueStripComponent::CueStripComponent()
{
    setVisible (true);
}

CueStripComponent::~CueStripComponent()
{
    // Ends both sources of later calls into this object, the timer and the view model.
    stopTimer();
    if (viewModel != nullptr)
        viewModel->removeListener (this);
}

juce::Colour CueStripComponent::cueColour (int i) noexcept
{
    // An index out of range is clamped: -1 gives the first colour and 9 the last.
    return juce::Colour (cueColours[juce::jlimit (0, 7, i)]);
}

void CueStripComponent::setViewModel (TurntableViewModel* model)
{
    // Setting the same model again leaves its registration alone. Null detaches the strip, and the
    // pads stop glowing.
    if (model == viewModel)
        return;
    if (viewModel != nullptr)
        viewModel->removeListener (this);
    viewModel = model;
    if (viewModel != nullptr)
        viewModel->addListener (this);
    repaint();
}

void CueStripComponent::setMidiAssignController (MidiAssignController* controller)
{
    assignController = controller;
    // Hotspots are added on the first call only, since a second pass would enter each pad twice;
    // later calls just swap the controller. The area is given as a function, so it can follow a
    // resize.
    if (! hotspotsBuilt)
    {
        hotspotsBuilt = true;
        for (int i = 0; i < 8; ++i)
            hotspots.addHotspot (deckControls::address (cueControlIds[i]), [this, i]
                                 { return cueArea (i); });
    }
    hotspots.setController (controller, [this]
                            { repaint(); });
}

void CueStripComponent::turntableStateChanged()
{
    repaint();
}

void CueStripComponent::cancelPresses()
{
    // Forgets held pointers without pressing or clearing a cue; their later mouseUp finds no entry
    // and does nothing.
    presses.clear();
    stopTimer();
}

//==============================================================================
juce::Rectangle<float> CueStripComponent::designRect (float left, float top, float right, float bottom) const noexcept
{
    // With a scale of 0.5 and an x offset of 10, design x 232 lands at 10 + 116 = 126.
    const auto s = designScale;
    return juce::Rectangle<float>::leftTopRightBottom (designOffsetX + s * left, designOffsetY + s * top, designOffsetX + s * right,
                                                       designOffsetY + s * bottom);
}

juce::Rectangle<int> CueStripComponent::cueArea (int i) const
{
    // An empty area contains no point, so a bad index or a strip without a size gives no hits.
    if (i < 0 || i > 7 || designScale <= 0.0f)
        return {};
    const auto r = designRect (cueLeft, cueTops[i], cueRight, cueBottoms[i]);
    return juce::Rectangle<int>::leftTopRightBottom (juce::roundToInt (r.getX()), juce::roundToInt (r.getY()), juce::roundToInt (r.getRight()),
                                                     juce::roundToInt (r.getBottom()));
}

juce::Rectangle<int> CueStripComponent::learnButtonArea() const
{
    // Without a controller the button has no area, so it is neither painted nor clickable;
    // mouseDown relies on this.
    if (designScale <= 0.0f || assignController == nullptr)
        return {};
    const auto r = designRect (44, 1346, 292, 1410);
    return juce::Rectangle<int>::leftTopRightBottom (juce::roundToInt (r.getX()), juce::roundToInt (r.getY()), juce::roundToInt (r.getRight()),
                                                     juce::roundToInt (r.getBottom()));
}

int CueStripComponent::cueAt (juce::Point<int> point) const
{
    for (int i = 0; i < 8; ++i)
        if (cueArea (i).contains (point))
            return i;
    return -1;
}

help::HelpTarget CueStripComponent::helpTargetAt (juce::Point<int> point)
{
    if (const auto learn = learnButtonArea(); learn.contains (point))
        return { "turntable.midi-learn", learn };
    // Help numbers the pads from one, so cue 0 becomes "turntable.cue#1".
    if (const auto cue = cueAt (point); cue >= 0)
        return { "turntable.cue#" + juce::String (cue + 1), cueArea (cue) };
    return {};
}

void CueStripComponent::resized()
{
    // The smaller ratio lets the whole design fit, and the space left over is halved to centre it.
    // At zero size the scale is 0, which empties the areas and makes paint stop after the
    // background.
    designScale = juce::jmin (static_cast<float> (getHeight()) / designHeight, static_cast<float> (getWidth()) / designWidth);
    if (designScale <= 0.0f)
    {
        designOffsetX = designOffsetY = 0.0f;
        return;
    }
    designOffsetX = (static_cast<float> (getWidth()) - designWidth * designScale) / 2.0f;
    designOffsetY = (static_cast<float> (getHeight()) - designHeight * designScale) / 2.0f;
}

//==============================================================================
void CueStripComponent::paint (juce::Graphics& g)
{
    // Also covers the margins left around the fitted panel.
    g.fillAll (juce::Colour (0xff1e1e1e));
    if (designScale <= 0.0f)
        return;
    if (panelImage.isNull())
        panelImage = MachineAssets::sharedImage ("cuepoints_png"); // at the first paint, as the deck opens
    if (panelImage.isValid())
        // Whole pixels: the scaled copy is then copied, not resampled again on every paint.
        scaledPanel.draw (g, panelImage, designRect (0, 0, designWidth, designHeight).toNearestInt().toFloat(), ui::effectiveScaleFor (*this));
    // Only pads with a cue position glow. They are drawn after the image and before the assign
    // overlays and the learn button, which therefore stay on top.
    if (viewModel != nullptr)
        for (int i = 0; i < 8; ++i)
            if (viewModel->cuePosition (i).has_value())
                paintGlow (g, i);
    hotspots.paintOverlays (g);
    paintLearnButton (g);
}

void CueStripComponent::paintGlow (juce::Graphics& g, int i) const
{
    const auto r = cueArea (i).toFloat();
    if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;
    const auto s = designScale;
    const auto colour = cueColour (i);
    // Corner radius, 16 percent of the shorter side: the first pad is 109 by 102 at scale 1, which
    // gives 16.32.
    const auto o = juce::jmin (r.getWidth(), r.getHeight()) * 0.16f;
    const auto grown = [r] (float by)
    { return juce::Rectangle<float> (r.getX() - by, r.getY() - by, juce::jmax (0.0f, r.getWidth() + 2 * by), juce::jmax (0.0f, r.getHeight() + 2 * by)); };

    // Painted from the outside in: two wide translucent rings, a faint fill, then the solid
    // outline. The outline keeps at least 2 px, so at scale 0.25 it is 2 and not 1.25.
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x38)));
    g.drawRoundedRectangle (grown (10.0f * s), 6.0f * s + o, 10.0f * s);
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x66)));
    g.drawRoundedRectangle (grown (4.0f * s), 3.0f * s + o, 6.0f * s);
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x29)));
    g.fillRoundedRectangle (r, o);
    g.setColour (colour);
    g.drawRoundedRectangle (r, o, juce::jmax (5.0f * s, 2.0f));
}

void CueStripComponent::paintLearnButton (juce::Graphics& g) const
{
    const auto area = learnButtonArea();
    if (area.isEmpty())
        return;
    const auto lit = assignController != nullptr && assignController->isAssignMode();
    const auto body = area.toFloat();
    const auto corner = 0.18f * body.getHeight();
    g.setColour (juce::Colour (lit ? 0xfff0a030 : 0xff2a2a2a));
    g.fillRoundedRectangle (body, corner);
    g.setColour (juce::Colour (lit ? 0xffffc870 : 0xff5a5a5a));
    // Half a pixel inwards, so that the 1 px line covers whole pixels and is not smeared over two.
    g.drawRoundedRectangle (body.getX() + 0.5f, body.getY() + 0.5f, juce::jmax (0.0f, body.getWidth() - 1.0f), juce::jmax (0.0f, body.getHeight() - 1.0f),
                            corner, 1.0f);

    // At scale 0.5 the button is 32 high and the text 13.44; the limits hold it between 9 and 16.
    const auto height = juce::jlimit (9.0f, 16.0f, 0.42f * body.getHeight());
    g.setColour (juce::Colour (lit ? 0xff1a1a1a : 0xffffffff));
    g.setFont (MachineAssets::loaded() ? MachineAssets::europaBoldFont (height) : juce::Font (height, juce::Font::bold));
    g.drawFittedText ("MIDI LEARN", area.getX() + 4, area.getY(), juce::jmax (0, area.getWidth() - 8), area.getHeight(), juce::Justification::centred, 1);
}

//==============================================================================
void CueStripComponent::mouseMove (const juce::MouseEvent& event)
{
    const auto over = cueAt (event.getPosition()) >= 0 || learnButtonArea().contains (event.getPosition());
    setMouseCursor (over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void CueStripComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();
    const auto right = event.mods.isRightButtonDown();
    if (! right && learnButtonArea().contains (point))
    {
        // The controller cannot be null here, because the button's area would then be empty.
        assignController->setAssignMode (! assignController->isAssignMode());
        repaint();
        return;
    }
    // In assign mode a right click removes a binding and never starts a cue press.
    if (hotspots.isAssignModeOn() && right)
    {
        hotspots.unbindAt (point);
        repaint();
        return;
    }
    // A click that the hotspots take for learning must not also play the cue.
    if (hotspots.learnAt (point))
    {
        repaint();
        return;
    }
    if (const auto cue = cueAt (point); cue >= 0)
    {
        // Keyed by pointer, so several touches can hold pads at once. The cue is not triggered
        // yet, as the press may still become a hold.
        presses[deckControls::pointerKey (event.source)] = { cue, clock ? clock() : juce::Time::getMillisecondCounter(), false };
        if (! isTimerRunning())
            startTimer (timerMs);
    }
}

void CueStripComponent::timerCallback()
{
    // If the pointer went down at 4294967290 and the counter now reads 10, the unsigned difference
    // is 16 ms.
    const auto now = clock ? clock() : juce::Time::getMillisecondCounter();
    for (auto& [source, press] : presses)
    {
        juce::ignoreUnused (source);
        // Unsigned: the counter wraps.
        if (! press.handled && now - press.downTime >= holdMs)
        {
            // The entry stays in the map, marked, so that the release does not press the cue just
            // cleared. Nothing called from clearCue may add or remove presses, since the loop is
            // still walking the map.
            press.handled = true;
            if (viewModel != nullptr)
                viewModel->clearCue (press.cue);
        }
    }
    stopTimerWhenIdle();
}

void CueStripComponent::mouseDrag (const juce::MouseEvent& event)
{
    // Leaving the pad drops the press for good; sliding back onto it does not revive it.
    const auto found = presses.find (deckControls::pointerKey (event.source));
    if (found != presses.end() && cueAt (event.getPosition()) != found->second.cue)
    {
        presses.erase (found);
        stopTimerWhenIdle();
    }
}

void CueStripComponent::mouseUp (const juce::MouseEvent& event)
{
    const auto found = presses.find (deckControls::pointerKey (event.source));
    if (found == presses.end())
        return;
    // Copied first, because erasing the entry makes the iterator invalid.
    const auto press = found->second;
    presses.erase (found);
    stopTimerWhenIdle();
    if (! press.handled && press.cue >= 0 && viewModel != nullptr && cueAt (event.getPosition()) == press.cue)
        viewModel->pressCue (press.cue);
}

void CueStripComponent::stopTimerWhenIdle()
{
    if (presses.empty())
        stopTimer();
}
} // namespace tulo
