/*
 * Places the editor's painted controls and child components, and answers the mouse from the same
 * rectangles. The layout stores one rectangle per control, empty when there is no room, and an
 * empty rectangle contains no point, so a control without room can be neither hovered nor pressed.
 * Hover and click both ask isControlEnabled, which keeps the pointing hand in step with what a
 * press will do. An open question takes the mouse before the controls, and assign mode comes next.
 */
#include "WaveformEditorComponent.h"

#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/PadParameters.h"
#include "ui/face/CloseAffordanceComponent.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/waveform/WaveformConfirmOverlay.h"
#include "ui/waveform/WaveformEditorPainter.h"
#include "ui/waveform/WaveformFinePitch.h"
#include "ui/waveform/WaveformSelection.h"
#include "ui/waveform/WaveformTempoKey.h"
#include "ui/waveform/WaveformTimestretch.h"

#include <algorithm>

namespace tulo
{
namespace
{
    using Control = WaveformControl;
    using Light = WaveformLight;

    constexpr int iconSize = 30;
    constexpr int slotGap = 8;
    constexpr int toolbarIconY = 96;
    constexpr int toolbarLightY = 104;
    constexpr int lightSize = 14;

    // The fallback has the same height, so text can be measured before the assets are loaded.
    juce::Font captionFont() { return MachineAssets::loaded() ? MachineAssets::europaFont (14.72f) : juce::Font (14.72f); }

    /** A slot is as wide as its caption, at least an icon; before the assets load every
        caption counts as 40 wide. */
    int slotWidthFor (Control control)
    {
        // The width depends on whether the assets are loaded, so slots placed before that keep
        // their provisional size until the next resized. A caption 52.3 wide gives 53 + 8 = 61,
        // one 20 wide gives the icon's 30, and before loading the result is 48.
        const auto caption = waveformControlCaption (control);
        const auto captionWidth = MachineAssets::loaded() ? juce::roundToInt (std::ceil (captionFont().getStringWidthFloat (caption))) : 40;
        return std::max (captionWidth + 8, iconSize);
    }

    /** Places slots left to right in a row of icons, each cut to what remains. */
    struct SlotRow
    {
        // The left edge of the next slot. Together with `remaining` it marks the row's right end,
        // which stays put as slots are taken.
        int x;
        int remaining;
        int iconY;

        /** The icon's bounds inside the next slot; empty when nothing remains. */
        juce::Rectangle<int> place (int slotWidth)
        {
            // For a slot of 61 at x 42 with 500 remaining, the icon starts at 42 + 30 - 15 = 57
            // and the next slot at 42 + 61 + 8 = 111. With 20 remaining, the icon is cut to 20
            // wide but keeps its full height.
            const auto width = std::min (slotWidth, remaining);
            const auto iconWidth = std::min (iconSize, width);
            const juce::Rectangle<int> icon { x + width / 2 - iconWidth / 2, iconY, iconWidth, iconWidth > 0 ? iconSize : 0 };
            advance (width);
            // The gap is cut as well, so `remaining` stops at 0 and later slots come out empty.
            advance (std::min (slotGap, remaining));
            return iconWidth > 0 ? icon : juce::Rectangle<int>();
        }

        // Does no clamping: the caller must pass at most `remaining`.
        void advance (int by)
        {
            x += by;
            remaining -= by;
        }
    };
} // namespace

//==============================================================================
void WaveformEditorComponent::resized()
{
    // The parts used below (the confirm question, both dialogs and the BPM editor) must exist
    // before the first resize, as they are dereferenced without a test.
    const auto w = getWidth();
    const auto h = getHeight();
    // The content keeps 24 pixels free on either side: a width of 1000 gives 952, centred on 500.
    const auto cw = std::max (0, w - 48);
    const auto cx = 24 + cw / 2;
    const auto inset = closeCornerInset (*this);

    // Cleared first because the layout skips some controls and lights when space is short; their
    // old rectangles would otherwise still take presses.
    controlBounds.fill ({});
    lightBounds.fill ({});

    auto& close = controlBounds[static_cast<size_t> (Control::close)];
    close = { w - inset - 42, 8, 34, 32 };
    helpButton.setBounds (w - inset - 82, 8, 32, 32);
    juce::Rectangle<int> box { cx - 150, 17, 300, 30 };
    const auto helpX = helpButton.getX();
    // The box first slides left at full width until it ends 8 before the help button, and narrows
    // once it meets the left margin. With the help button at 318, x stops at 24 and the width
    // becomes 318 - 24 - 8 = 286.
    if (helpX - 8 < box.getRight())
    {
        box.setX (std::max (24, helpX - 308));
        box.setWidth (std::max (0, helpX - box.getX() - 8));
    }
    controlBounds[static_cast<size_t> (Control::padSelector)] = box;

    layoutToolbar (cw);
    // The canvas ends 12 above the overview: at a height of 600 it spans 138 to 448, and the
    // overview 460 to 516.
    display.setBounds (30, 138, std::max (0, cw - 12), std::max (0, h - 290));
    overview.setBounds (24, h - 140, cw, 56);
    layoutBottomRow (cw, cx);

    for (auto* cover : std::initializer_list<juce::Component*> { &timestretch->getDialog(), &chrome, &finePitch->getDialog() })
        cover->setBounds (getLocalBounds());
    // Must follow the canvas's setBounds, since the question is laid out inside the canvas area.
    confirm->layout (display.getBounds());
}

void WaveformEditorComponent::layoutToolbar (int cw)
{
    auto bounds = [this] (Control c) -> juce::Rectangle<int>&
    { return controlBounds[static_cast<size_t> (c)]; };
    lightBounds[static_cast<size_t> (Light::zeroX)] = { 24, toolbarLightY, lightSize, lightSize };
    // Starts 4 past the Zero-X light, and the 18 taken off the width keeps the row's right end at
    // 24 + cw.
    SlotRow row { 42, std::max (0, cw - 18), toolbarIconY };

    bounds (Control::zeroX) = row.place (slotWidthFor (Control::zeroX));
    bounds (Control::move) = row.place (slotWidthFor (Control::move));
    // Set Loop's light sits as far from its icon as Zero-X's does from its own.
    const auto lightOffset = bounds (Control::zeroX).getX() - 24;
    const auto setLoopWidth = slotWidthFor (Control::setLoop);
    // Leaves room for the light ahead of the icon. With an offset of 28 and a slot of 62, the row
    // advances 28 - 16 = 12, the icon lands 28 past the old x and the light exactly on it. A wide
    // caption already leaves that room, hence the clamp at 0, and the upper clamp respects what
    // advance requires.
    row.advance (std::clamp (lightOffset - (setLoopWidth - iconSize) / 2, 0, row.remaining));
    bounds (Control::setLoop) = row.place (setLoopWidth);
    if (! bounds (Control::setLoop).isEmpty())
        lightBounds[static_cast<size_t> (Light::setLoop)] = { bounds (Control::setLoop).getX() - lightOffset, toolbarLightY, lightSize, lightSize };
    // Placed in reading order, so a narrow editor loses the last of these first.
    for (auto c : { Control::undo, Control::redo, Control::cut, Control::copy, Control::paste, Control::add, Control::remove,
                    Control::trim, Control::trimSilence, Control::autoChop })
        bounds (c) = row.place (slotWidthFor (c));

    // The zoom cluster takes the right end of what remains.
    const auto right = row.x + row.remaining;
    // Zoom In sits at the far right, with Zoom Out and Fit stepping left from it. With the row at
    // 900 and its end at 976 they would start at 946, 908 and 870; Fit would end at 900, where the
    // row begins, so it comes out empty.
    auto zoomX = right - iconSize;
    for (auto c : { Control::zoomIn, Control::zoomOut, Control::fit })
    {
        const auto left = std::max (zoomX, row.x);
        const auto width = std::max (0, zoomX + iconSize - left);
        bounds (c) = width > 0 ? juce::Rectangle<int> { left, toolbarIconY, width, iconSize } : juce::Rectangle<int>();
        zoomX -= iconSize + slotGap;
    }
    // After the loop zoomX is one step left of Fit, so this ends the row 8 before Fit's uncut
    // position.
    row.remaining = std::max (0, zoomX + iconSize - row.x);

    const auto stretchWidth = slotWidthFor (Control::timeStretch);
    const auto pitchWidth = slotWidthFor (Control::finePitch);
    const auto exportWidth = slotWidthFor (Control::exportToBank);
    // The two dialog buttons appear together or not at all, and only if Export to Bank still fits
    // whole after them; the 16 is the two gaps. Widths of 90, 70 and 100 need 276. With less,
    // Export to Bank takes the space alone and may be cut.
    if (row.remaining >= stretchWidth + pitchWidth + exportWidth + 16)
    {
        bounds (Control::timeStretch) = row.place (stretchWidth);
        bounds (Control::finePitch) = row.place (pitchWidth);
    }
    bounds (Control::exportToBank) = row.place (exportWidth);
}

void WaveformEditorComponent::layoutBottomRow (int cw, int cx)
{
    const auto h = getHeight();
    const auto rowY = h - 47;
    const auto rowCentre = h - 32;
    auto bounds = [this] (Control c) -> juce::Rectangle<int>&
    { return controlBounds[static_cast<size_t> (c)]; };
    auto light = [this] (Light l) -> juce::Rectangle<int>&
    { return lightBounds[static_cast<size_t> (l)]; };

    // The left part ends at cx - 27, which is 8 before the play button's left edge at cx - 19. A
    // content width of 952 gives 449, so it ends at 473. The cap of 490 takes effect in wide
    // editors, and the first test keeps the width from going negative.
    const auto leftWidth = cw / 2 < 28 ? 0 : std::min (cw / 2 - 27, 490);
    const auto leftEnd = 24 + leftWidth;
    // The gain value, the light and the row after them are chained from the knob's right edge, so
    // the knob must be placed first.
    inputGainKnob.setBounds (28, h - 52, 40, 40);
    light (Light::inputGainValue) = { inputGainKnob.getRight() + 8, rowY, 56, 30 };
    light (Light::makeupGain) = { light (Light::inputGainValue).getRight() + 8, rowCentre - lightSize / 2, lightSize, lightSize };
    SlotRow row { light (Light::makeupGain).getX() + 18, 0, rowY };
    // The row starts at 158, so an end at 473 leaves 315 for the slots.
    row.remaining = std::max (0, leftEnd - row.x);
    for (auto c : { Control::makeupGain, Control::normalize, Control::reverse })
        bounds (c) = row.place (slotWidthFor (c));
    // Delete Pad shows only whole: half a delete control is too easy to miss.
    if (const auto width = slotWidthFor (Control::deletePad); width <= row.remaining)
        bounds (Control::deletePad) = row.place (width);

    bounds (Control::play) = { cx - 19, rowCentre - 19, 38, 38 };
    // The light's bottom edge is 2 above the play button.
    light (Light::play) = { cx - 6, bounds (Control::play).getY() - 8 - 6, 12, 12 };
    regionNameEditor.setBounds (leftEnd + 8, rowY, 200, 30);

    // The right part runs leftwards from the content's right end, 8 apart.
    auto x = 24 + cw;
    // Stops 8 short of the play button: with the content ending at 976 and the button at 519, 449
    // remain.
    auto remaining = std::max (0, x - (bounds (Control::play).getRight() + slotGap));
    auto placeLeft = [&] (int width) -> juce::Rectangle<int>
    {
        // A box that does not fit is cut on its left side and keeps its right edge. From 976, the
        // key box takes 922 to 976, and after the gap the BPM box takes 842 to 914.
        const auto cut = std::min (width, remaining);
        x -= cut;
        remaining -= cut;
        const juce::Rectangle<int> r { x, rowY, cut, cut > 0 ? 30 : 0 };
        const auto gap = std::min (slotGap, remaining);
        x -= gap;
        remaining -= gap;
        return cut > 0 ? r : juce::Rectangle<int>();
    };
    // The order sets the priority: the key box gets space first and Loop last. The six boxes and
    // their five gaps need 260 + 40 = 300, and with less Loop is the first to be cut.
    bounds (Control::keyBox) = placeLeft (54);
    bounds (Control::bpmBox) = placeLeft (72);
    // The entry field lies exactly over the painted box, and is empty when the box is.
    tempoKey->getBpmEditor().setBounds (bounds (Control::bpmBox));
    bounds (Control::gridChop) = placeLeft (30);
    light (Light::gridArrow) = placeLeft (18);
    bounds (Control::gridBox) = placeLeft (56);
    bounds (Control::loop) = placeLeft (30);
    if (! bounds (Control::loop).isEmpty())
        light (Light::loop) = { bounds (Control::loop).getX() - 4 - lightSize, rowCentre - lightSize / 2, lightSize, lightSize };
}

//==============================================================================
bool WaveformEditorComponent::isPlayTarget() const
{
    const auto selected = padManager != nullptr ? padManager->getSelectedPad() : -1;
    // The range test matters when nothing is shown: without a pad manager both numbers can be -1,
    // and comparing them alone would give true.
    return selected >= 0 && selected < numPads && selected == shownPad;
}

bool WaveformEditorComponent::canExportChops() const
{
    // Rules out a missing manager and a negative pad before either is used for a lookup.
    if (padManager == nullptr || shownPad < 0 || isMultiBank (shownPad))
        return false;
    const auto* params = padManager->getPadParametersByIndex (shownPad);
    return params != nullptr && params->getNumRegions() > 1;
}

bool WaveformEditorComponent::isControlEnabled (Control control) const
{
    // Without a default, a compiler that checks enum switches can point out a control that has no
    // rule here.
    switch (control)
    {
        // These stay enabled with no pad shown, as they change the view or a mode and not the
        // sample.
        case Control::close:
        case Control::padSelector:
        case Control::zeroX:
        case Control::fit:
        case Control::zoomOut:
        case Control::zoomIn:
        case Control::loop: return true;
        case Control::move:
        case Control::cut:
        case Control::copy: return hasSelection();
        case Control::setLoop: return selection->hasSampleLoaded();
        case Control::undo: return undoAvailable;
        case Control::redo: return redoAvailable;
        case Control::paste: return canPaste();
        case Control::add: return canAddRegion();
        case Control::remove: return selection->getSelectedRegion() >= 0;
        case Control::trim: return canTrim();
        case Control::trimSilence:
        case Control::autoChop:
        case Control::gridBox:
        case Control::gridChop: return canEdit();
        case Control::exportToBank: return canExportChops();
        case Control::timeStretch:
        case Control::finePitch:
        case Control::normalize:
        case Control::reverse: return canEditPad();
        // An unset callback counts as available, so the empty function is tested before it is
        // called.
        case Control::makeupGain: return ! isInputGainAvailable || isInputGainAvailable();
        case Control::deletePad: return onDeletePad != nullptr && canEditPad();
        // These need the shown pad to be the selected one, but not an editable one, so a bank in a
        // multi mode does not disable them.
        case Control::play:
        case Control::bpmBox:
        case Control::keyBox: return isPlayTarget();
    }
    return false;
}

void WaveformEditorComponent::clickControl (Control control)
{
    // The press handler passes on whatever control it hits, so the enabled state is enforced here.
    // Bounds are not looked at: a direct call for a control that had no room still acts.
    if (! isControlEnabled (control))
        return;
    const auto at = getControlBounds (control);
    switch (control)
    {
        case Control::close: closeEditor(); break;
        case Control::padSelector: showPadMenu (at); break;
        case Control::zoomIn: zoomInStep(); break;
        case Control::zoomOut: zoomOutStep(); break;
        case Control::fit: zoomToFit(); break;
        case Control::undo: performUndo(); break;
        case Control::redo: performRedo(); break;
        case Control::move: selection->toggleMoveMode(); break;
        case Control::cut: cutToClipboard(); break;
        case Control::copy: copyToClipboard(); break;
        case Control::paste: pasteFromClipboard(); break;
        case Control::zeroX: toggleZeroCrossingSnap(); break;
        case Control::add: addRegionAfterLast(); break;
        case Control::remove: deleteSelectedRegion(); break;
        case Control::trim: trimToSelection(); break;
        case Control::trimSilence: trimSilence(); break;
        case Control::setLoop: toggleSetLoopMode(); break;
        case Control::autoChop: requestAutoChopAsync(); break;
        case Control::exportToBank: showExportBankMenu(); break;
        case Control::timeStretch: openTimestretchDialog(); break;
        case Control::finePitch: openFinePitchDialog(); break;
        case Control::gridBox: showGridMenu (at); break;
        case Control::gridChop: requestGridChop(); break;
        case Control::loop: toggleLoopPlayback(); break;
        case Control::makeupGain: toggleMakeupGain(); break;
        case Control::normalize: normalizePad(); break;
        case Control::reverse: reversePad(); break;
        case Control::deletePad: askToDeletePad(); break;
        case Control::play: togglePlay(); break;
        case Control::bpmBox: beginTempoEntry (at); break;
        case Control::keyBox: showKeyMenu (at); break;
    }
}

//==============================================================================
void WaveformEditorComponent::mouseMove (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    // While a question is open its answers alone react, and the hover flags of the controls are
    // left as they were.
    if (confirm->isShowing())
    {
        const auto hit = confirm->hitTest (p);
        setMouseCursor (hit != WaveformConfirmOverlay::Hit::none ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        if (confirm->setHover (hit))
            repaint();
        return;
    }
    auto changed = false;
    auto any = false;
    for (int i = 0; i < numWaveformControls; ++i)
    {
        // A disabled control does not count as hovered, so the hand appears just where a press
        // would act.
        const auto hovered = controlBounds[static_cast<size_t> (i)].contains (p) && isControlEnabled (static_cast<Control> (i));
        // Compared before the flag is overwritten on the next line; the other way round no change
        // would be seen.
        changed = changed || hovered != controlHovered[static_cast<size_t> (i)];
        controlHovered[static_cast<size_t> (i)] = hovered;
        any = any || hovered;
    }
    // Mouse moves come in quick succession, so the cursor and the repaint wait for a flag to
    // change. Sliding from one control straight to another changes two flags and still repaints.
    if (! changed)
        return;
    setMouseCursor (any ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void WaveformEditorComponent::mouseExit (const juce::MouseEvent&)
{
    if (confirm->setHover (WaveformConfirmOverlay::Hit::none))
        repaint();
    // With no control hovered there is nothing to clear, and the cursor is left alone.
    if (std::none_of (controlHovered.begin(), controlHovered.end(), [] (bool h)
                      { return h; }))
        return;
    controlHovered.fill (false);
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void WaveformEditorComponent::mouseDown (const juce::MouseEvent& event)
{
    repaint();
    const auto p = event.getPosition();
    // The question comes first and returns even when the press misses its answers, so it stays
    // open and no control behind it acts.
    if (confirm->isShowing())
    {
        switch (confirm->hitTest (p))
        {
            case WaveformConfirmOverlay::Hit::yes: confirmOverlay(); break;
            case WaveformConfirmOverlay::Hit::no: cancelOverlay(); break;
            case WaveformConfirmOverlay::Hit::sameChannel: toggleSameChannel(); break;
            case WaveformConfirmOverlay::Hit::none: break;
        }
        return;
    }
    // In assign mode a press learns the control under it and a right press unbinds it; a
    // right press acts on nothing else there, bound or not.
    if (event.mods.isPopupMenu() && hotspots.isAssignModeOn())
    {
        hotspots.unbindAt (p);
        return;
    }
    // A press taken for learning ends here; otherwise it would also run the control's action.
    if (hotspots.learnAt (p))
        return;
    // The first control containing the point wins, so the enum order decides if two rectangles
    // overlap. With assign mode off, a right press gets here too and clicks like a left one.
    for (int i = 0; i < numWaveformControls; ++i)
        if (controlBounds[static_cast<size_t> (i)].contains (p))
        {
            // A disabled control swallows the press: nothing behind it acts.
            clickControl (static_cast<Control> (i));
            return;
        }
}

void WaveformEditorComponent::mouseUp (const juce::MouseEvent&)
{
    repaint();
}
} // namespace tulo
