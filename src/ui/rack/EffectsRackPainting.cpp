/*
 * Lays out and draws the rack, and turns mouse movement and clicks over empty bays into highlights
 * and the effect picker. A resize computes the chips, viewport, bay rectangles and inspector from
 * the top down; painting then reads those rectangles and stores the header areas that depend on
 * measured text. The strip inside the viewport forwards its events here, so the bay rectangles are
 * in the strip's coordinates, not the rack's. Drawing, hover, click and help lookup share these
 * stored areas, so a changed layout has to run before any of them is used.
 */
#include "ui/rack/EffectsRackComponent.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "ui/face/ButtonComponent.h"
#include "ui/face/CloseAffordanceComponent.h"
#include "ui/face/assets/ImageTint.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/rack/PadLabels.h"
#include "ui/rack/RackBay.h"
#include "ui/rack/RackColours.h"
#include "ui/rack/RackInspector.h"

namespace tulo
{
namespace
{
    constexpr juce::uint32 background = 0xff1e1e1e, titleInk = 0xff343434, chipLabelInk = 0xffcccccc, blue = 0xff2796dd, orange = 0xffe67e22,
                           red = 0xffe74c3c, chipFace = 0xff459a90, chipInk = 0xff1a3a35;
    using rack::clamped;

    float ratioOf (juce::Rectangle<int> picture)
    {
        // An empty picture yields 0.2, which avoids dividing by zero and still gives the bay a
        // height: 600 px wide becomes 120 px high.
        return ! picture.isEmpty() ? static_cast<float> (picture.getHeight()) / static_cast<float> (picture.getWidth()) : 0.2f;
    }

    // Occupied wins over highlighted, so a filled bay keeps its picture under the mouse. The first
    // and last bays have end pictures of their own; those between share one set.
    const juce::Image& bayImage (int bay, bool occupied, bool highlighted)
    {
        if (bay == 0)
            return occupied ? MachineAssets::topFilled() : highlighted ? MachineAssets::topHover()
                                                                       : MachineAssets::top();
        if (bay == EffectsRackComponent::numBays - 1)
            return occupied ? MachineAssets::bottomFilled() : highlighted ? MachineAssets::bottomHover()
                                                                          : MachineAssets::bottom();
        return occupied ? MachineAssets::spaceFilled() : highlighted ? MachineAssets::spaceHover()
                                                                     : MachineAssets::space();
    }
} // namespace

//==============================================================================
juce::String EffectsRackComponent::targetKindLabel (int kind)
{
    return kind == 0 ? "Per-Pad" : kind == 1 ? "Group"
                                             : "Master";
}

juce::String EffectsRackComponent::targetIndexWord (int kind)
{
    // Master has no index, so its word is empty; paint draws no index chip for it either.
    return kind == 0 ? "Pad" : kind == 1 ? "Group"
                                         : "";
}

juce::String EffectsRackComponent::dspMeterText (float load)
{
    const auto l = juce::jlimit (0.0f, 1.25f, load);
    // The clamp caps the text at 125%. HIGH is decided on the unrounded load, so 0.796 reads "DSP
    // 80%" without it while 0.8 gets it.
    return "DSP " + juce::String (juce::roundToInt (l * 100.0f)) + "%" + (l >= 0.8f ? "  HIGH" : "");
}

juce::Colour EffectsRackComponent::dspBarColour (float load)
{
    const auto l = juce::jlimit (0.0f, 1.25f, load);
    // Orange starts at the same 0.8 as the HIGH text, and red takes over from a full load of 1.0.
    return juce::Colour (l >= 1.0f ? red : l >= 0.8f ? orange
                                                     : blue);
}

//==============================================================================
juce::Rectangle<int> EffectsRackComponent::headerArea() const
{
    const auto h = getHeight();
    // From 60 px up the header is 44 high, with 8 px above and below it in the 60 px band. A
    // shorter rack keeps those margins and shrinks the header: 50 px gives 34.
    const auto headerHeight = clamped (h < 60 ? h - 16 : 44);
    return { 16, 8, clamped (getWidth() - 32), headerHeight };
}

juce::Rectangle<int> EffectsRackComponent::closeBoxArea() const
{
    const auto inset = closeCornerInset (*this);
    const auto w = getWidth();
    // The box normally ends 32 px plus the inset from the right edge. At a width of 32 the formula
    // gives -22 - inset, and narrower racks stay at that value.
    const auto x = w <= 32 ? -22 - inset : w - 54 - inset;
    return { x, headerArea().getHeight() / 2, 22, 22 };
}

juce::Rectangle<int> EffectsRackComponent::dspMeterArea() const
{
    const auto inset = closeCornerInset (*this);
    const auto c = clamped (getWidth() - 32);
    const auto half = c - c / 2;
    // The meter lives in the right half of the content, 10 px past its middle, and leaves room for
    // the controls at the far right. With a width of 832 and no inset, c is 800 and half is 400,
    // so it runs from x 426 to 726; the help button starts at 748.
    const auto width = clamped (clamped (half - inset - 22 - 8 - 50) - 20);
    return { c / 2 + 26, 20, width, clamped (headerArea().getHeight() - 24) };
}

void EffectsRackComponent::resized()
{
    layoutContent();
    const auto box = closeBoxArea();
    helpButton->setBounds (box.getX() - 8 - box.getWidth(), box.getY(), box.getWidth(), box.getHeight());
    // A hidden picker can be skipped because SlotStrip::mouseUp gives it its bounds just before
    // showing it.
    if (picker.isVisible())
        picker.setBounds (getLocalBounds());
}

void EffectsRackComponent::layoutContent()
{
    const auto cw = clamped (getWidth() - 32);
    const auto ch = clamped (getHeight() - 32);
    auto y = 16;
    auto rest = ch;
    // Takes a row off the top of the remaining height, never more than is left. A rack that is too
    // short therefore loses its lower rows first, down to zero, instead of getting negative
    // heights.
    const auto take = [&rest, &y] (int amount)
    {
        const auto got = std::min (rest, amount);
        rest -= got;
        y += got;
        return got;
    };
    take (44);
    take (14);
    const auto chipRowTop = y;
    const auto chipRow = take (44);
    // The first 18 px of the chip row belong to the label. At full height the row starts at y 74,
    // so the chip spans 92 to 118.
    const auto chipTop = chipRowTop + std::min (chipRow, 18);
    const auto chipHeight = clamped (chipRow - 18);

    // Target and index chips fill from the left, and the preset chip is pinned to the right with
    // what remains. A content width of 800 gives 120, 110 and 140 px; at 300 the preset chip is
    // down to 60 and touches the index chip.
    auto remaining = cw;
    const auto targetWidth = std::min (cw, 120);
    headerAreas.targetChip = { 16, chipTop, targetWidth, chipHeight };
    remaining -= targetWidth;
    if (targetKind != 2)
    {
        const auto indexWidth = std::min (clamped (remaining - 10), 110);
        headerAreas.indexChip = { headerAreas.targetChip.getRight() + 10, chipTop, indexWidth, chipHeight };
        remaining -= 10 + indexWidth;
    }
    else
        headerAreas.indexChip = {};
    const auto presetWidth = std::min (clamped (remaining), 140);
    headerAreas.presetChip = { 16 + cw - presetWidth, chipTop, presetWidth, chipHeight };

    take (10);
    // The inspector's height is settled first and the viewport gets the rest, so a taller
    // inspector shortens the visible strip.
    const auto inspectorHeight = RackInspector::heightGiven (inspector->heightWanted(), rest);
    const auto viewportHeight = clamped (rest - inspectorHeight);
    viewport.setBounds (16, y, cw, viewportHeight);
    y += viewportHeight;

    // The scroll bar's thickness is taken off whether or not the bar is showing, so the bays keep
    // their width when it appears.
    const auto stripWidth = clamped (cw - viewport.getScrollBarThickness());
    const auto total = layoutBays (stripWidth);
    // The strip is at least as tall as the viewport. The rows are then laid out explicitly,
    // because setSize calls resized just when the size really changes, while the compact state can
    // change without that. Both need the bay rectangles from layoutBays.
    strip.setSize (stripWidth, std::max (total, viewportHeight));
    layoutSlotRows();

    inspector->layOut ({ 16, y, cw, inspectorHeight }, headerAreas.targetChip.getWidth());
}

int EffectsRackComponent::layoutBays (int width)
{
    auto y = 0;
    for (int bay = 0; bay < numBays; ++bay)
    {
        // The shape alone: a rack laid out while hidden decodes nothing until it is painted.
        const auto* picture = bay == 0 ? "top_png" : bay == numBays - 1 ? "bottom_png"
                                                                        : "space_png";
        // Each height is rounded before it is added to y, so neighbouring bays meet exactly, with
        // no gap or overlap.
        const auto height = juce::roundToInt (static_cast<float> (width) * ratioOf (MachineAssets::pictureBounds (picture)));
        bayBounds[static_cast<size_t> (bay)] = { 0, y, width, height };
        y += height;
    }
    return y;
}

void EffectsRackComponent::layoutSlotRows()
{
    // Moving both rectangles to the origin compares sizes alone: a rack of a different size from
    // its parent is compact, wherever it sits. Without a parent it is not compact.
    const auto compact = getParentComponent() != nullptr && getParentComponent()->getBounds().withZeroOrigin() != getBounds().withZeroOrigin();
    for (int bay = 0; bay < numBays; ++bay)
        slots[static_cast<size_t> (bay)]->layOut (bayBounds[static_cast<size_t> (bay)], compact);
}

//==============================================================================
void EffectsRackComponent::paintLcdChip (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool dimmed)
{
    if (area.isEmpty() || ! MachineAssets::loaded())
        return;
    g.setColour (juce::Colour (chipFace));
    g.fillRect (area);
    g.setColour (juce::Colours::black);
    g.drawRect (area, 1);
    g.setColour (juce::Colour (chipInk));
    g.setFont (MachineAssets::lcdFont (10.0f));
    // The text stops short of the arrow: in a 120 px chip it runs from 8 to 96, while the arrow
    // covers 105 to 113.
    g.drawText (text, area.getX() + 8, area.getY(), clamped (clamped (area.getWidth() - 16) - 16), area.getHeight(), juce::Justification::centredLeft, false);
    const auto r = static_cast<float> (area.getRight() - 11);
    const auto cy = static_cast<float> (area.getY()) + static_cast<float> (area.getHeight()) * 0.5f;
    juce::Path arrow;
    arrow.addTriangle (r - 4.0f, cy - 2.5f, r + 4.0f, cy - 2.5f, r, cy + 3.0f);
    g.fillPath (arrow);
    // The veil goes on last so that it also dims the text and arrow. The cast picks the 0 to 255
    // overload of withAlpha; 0x73 is about 45%.
    if (dimmed)
    {
        g.setColour (juce::Colour (background).withAlpha (static_cast<juce::uint8> (0x73)));
        g.fillRect (area);
    }
}

void EffectsRackComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto assets = MachineAssets::loaded();
    g.fillAll (juce::Colour (background));

    const auto band = juce::Rectangle<int> (0, 0, w, std::min (h, 60));
    if (assets && MachineAssets::headerFooterBg().isValid())
        g.setTiledImageFill (MachineAssets::headerFooterBg(), 0, 0, 1.0f);
    else
        g.setColour (juce::Colour (0xff333333));
    g.fillRect (band);

    const auto headerBox = headerArea();
    // tx is the running right edge of the title. Each word draws its first letter bold and the
    // rest regular, so the two parts are measured separately, and the space added after the last
    // word is taken off again. The transport button is placed from the result, which is why its
    // area is set here and not in layoutContent; without the assets tx stays at 16.
    auto tx = 16.0f;
    if (assets)
    {
        g.setColour (juce::Colour (titleInk));
        for (const auto* word : { "Effects", "Rack" })
        {
            const juce::String text (word);
            const auto bold = MachineAssets::europaBoldFont (27.0f), regular = MachineAssets::europaFont (27.0f);
            const auto first = text.substring (0, 1), others = text.substring (1);
            g.setFont (bold);
            g.drawText (first, juce::Rectangle<float> (tx, static_cast<float> (headerBox.getY()), 200.0f, static_cast<float> (headerBox.getHeight())), juce::Justification::centredLeft);
            tx += bold.getStringWidthFloat (first);
            g.setFont (regular);
            g.drawText (others, juce::Rectangle<float> (tx, static_cast<float> (headerBox.getY()), 200.0f, static_cast<float> (headerBox.getHeight())), juce::Justification::centredLeft);
            tx += regular.getStringWidthFloat (others) + regular.getStringWidthFloat (" ");
        }
        tx -= MachineAssets::europaFont (27.0f).getStringWidthFloat (" ");
    }

    headerAreas.close = closeBoxArea();
    {
        const auto s = static_cast<float> (headerAreas.close.getWidth());
        const auto x = static_cast<float> (headerAreas.close.getX()), y = static_cast<float> (headerAreas.close.getY());
        g.setColour (closeHovered ? juce::Colours::black : juce::Colour (titleInk));
        const auto thickness = std::max (0.1f * s, 2.0f);
        g.drawLine (x + 0.3f * s, y + 0.3f * s, x + 0.7f * s, y + 0.7f * s, thickness);
        g.drawLine (x + 0.3f * s, y + 0.7f * s, x + 0.7f * s, y + 0.3f * s, thickness);
    }

    headerAreas.dspMeter = dspMeterArea();
    if (! headerAreas.dspMeter.isEmpty())
    {
        g.setColour (juce::Colour (background));
        g.fillRect (headerAreas.dspMeter);
        const auto load = juce::jlimit (0.0f, 1.25f, dspLoadShown);
        g.setColour (dspBarColour (load));
        // The bar stops at full width while the text and colour follow the load up to 1.25: a load
        // of 1.1 shows a full red bar reading "DSP 110%  HIGH".
        g.fillRect (headerAreas.dspMeter.withWidth (juce::roundToInt (std::min (load, 1.0f) * static_cast<float> (headerAreas.dspMeter.getWidth()))));
        g.setColour (juce::Colour (chipLabelInk));
        g.setFont (MachineAssets::europaFont (12.0f));
        g.drawText (dspMeterText (load), headerAreas.dspMeter, juce::Justification::centred, false);
    }

    const auto headerHeight = headerBox.getHeight();
    headerAreas.transport = { juce::roundToInt (tx) + 18, (headerHeight - 36) / 2 + 8, 36, 36 };
    {
        const auto area = headerAreas.transport.toFloat();
        g.setColour (juce::Colour (background));
        g.fillRoundedRectangle (area, 4.0f);
        if (assets && MachineAssets::padBase().isValid())
            g.drawImage (MachineAssets::padBase(), area);
        const auto& icon = transportShownRunning ? MachineAssets::sharedImage ("stop_png") : MachineAssets::sharedImage ("play_png");
        if (icon.isValid())
        {
            const auto inset = static_cast<float> (juce::roundToInt (0.3f * area.getWidth()));
            g.setColour (juce::Colours::white);
            ui::fillImageAlpha (g, icon, area.reduced (inset), juce::RectanglePlacement::centred);
        }
    }

    // When the target cannot be soloed the area is emptied, so helpTargetAt finds no button at its
    // former place.
    if (canSoloTarget())
    {
        headerAreas.solo = { headerAreas.transport.getRight() + 10, headerAreas.transport.getY(), 64, 36 };
        if (assets && MachineAssets::buttonNew().isValid())
            g.drawImage (MachineAssets::buttonNew(), headerAreas.solo.toFloat());
        else
        {
            g.setColour (juce::Colour (0xfffdfdfd));
            g.fillRoundedRectangle (headerAreas.solo.toFloat(), 3.0f);
        }
        if (assets)
            MachineAssets::drawLed (g, juce::Rectangle<float> (static_cast<float> (headerAreas.solo.getX() + 9), static_cast<float> (headerAreas.solo.getY() + 13), 10.0f, 10.0f), soloShown);
        g.setColour (juce::Colour (titleInk));
        g.setFont (assets ? MachineAssets::europaBoldFont (13.0f) : juce::Font (13.0f));
        g.drawText ("Solo", headerAreas.solo.getX() + 22, headerAreas.solo.getY(), clamped (headerAreas.solo.getWidth() - 26), headerAreas.solo.getHeight(), juce::Justification::centred);
    }
    else
        headerAreas.solo = {};

    if (assets)
    {
        const auto label = [&g] (const juce::String& text, juce::Rectangle<int> chip)
        {
            g.setColour (juce::Colour (chipLabelInk));
            g.setFont (MachineAssets::europaFont (14.72f));
            // The label gets at least 120 px even above a narrower chip, so a squeezed chip does
            // not cut its label to the same width.
            g.drawText (text, chip.getX(), chip.getY() - 18, std::max (chip.getWidth(), 120), 18, juce::Justification::centredLeft);
        };
        label ("Target", headerAreas.targetChip);
        paintLcdChip (g, headerAreas.targetChip, targetKindLabel (targetKind), false);
        if (targetKind != 2)
        {
            label (targetIndexWord (targetKind), headerAreas.indexChip);
            // The index is limited to the range of its kind before it is shown, 1 to 32 for groups
            // and 0 to 31 for pads.
            paintLcdChip (g, headerAreas.indexChip, targetKind == 1 ? "Group " + juce::String (juce::jlimit (1, 32, targetIndex)) : padLabels::padCode (juce::jlimit (0, 31, targetIndex)), false);
        }
        label ("Chain Preset", headerAreas.presetChip);
        paintLcdChip (g, headerAreas.presetChip, "Presets", mixOverlay.isActive());
    }

    if (mixOverlay.isActive())
    {
        // The banner starts 2 px below the 60 px band and is 22 px high once the rack is at least
        // 86 px tall. helpTargetAt repeats this rectangle, so change both together.
        const auto bannerHeight = clamped (std::min (h - 60, 26) - 4);
        const auto banner = juce::Rectangle<int> (16, 62, clamped (w - 32), bannerHeight);
        g.setColour (juce::Colour (blue).withAlpha (static_cast<juce::uint8> (0x33)));
        g.fillRect (banner);
        g.setColour (juce::Colour (blue));
        g.setFont (MachineAssets::europaFont (14.0f));
        const auto name = mixOverlay.getMixName().isNotEmpty() ? mixOverlay.getMixName() : "Mix " + juce::String (mixOverlay.getMixId());
        // The literals hold UTF-8 bytes beyond ASCII, which juce::String decodes properly when
        // they are wrapped in CharPointer_UTF8.
        g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xb6 Playing Mix: ")) + name + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 read-only")),
                    26, 62, clamped (w - 52), bannerHeight, juce::Justification::centredLeft);
    }
}

void EffectsRackComponent::paintSlotBays (juce::Graphics& g)
{
    auto scale = ui::effectiveScaleFor (*this);
    if (scale <= 0.0f)
        scale = 1.0f;
    for (int bay = 0; bay < numBays; ++bay)
    {
        const auto area = bayBounds[static_cast<size_t> (bay)];
        const auto occupied = shownSlotTree (bay).isValid();
        // The bay the picker was opened for stays highlighted even after the mouse has moved off
        // it.
        const auto highlighted = bay == hoveredBay || bay == pickerBay;
        const auto& image = bayImage (bay, occupied, highlighted);
        if (image.isValid())
            bayImages[static_cast<size_t> (bay)].draw (g, image, area.toFloat(), scale);
    }
    // Drawn after the pictures so that it lies on top of them. The range check keeps a flashBay of
    // -1 from indexing the array.
    if (flashCountdown >= 1 && juce::isPositiveAndBelow (flashBay, numBays))
    {
        // The flash fades with the countdown: at 4 the fill is 0.45 and the outline 0.95 opaque,
        // at 1 they are about 0.19 and 0.61.
        const auto k = 0.25f * static_cast<float> (flashCountdown);
        const auto area = bayBounds[static_cast<size_t> (flashBay)].reduced (2).toFloat();
        g.setColour (juce::Colour (blue).withAlpha (juce::jlimit (0.0f, 1.0f, 0.35f * k + 0.1f)));
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (juce::Colour (blue).withAlpha (juce::jlimit (0.0f, 1.0f, 0.45f * k + 0.5f)));
        g.drawRoundedRectangle (area, 4.0f, 2.5f);
    }
}

// Returns the empty bay whose add zone holds the point, or -1 over an occupied bay, outside the
// zone, or while a mix is shown. Hover and click use different zones, so callers must pass the
// flag that fits their purpose.
int EffectsRackComponent::emptyBayAt (juce::Point<int> point, bool hover) const
{
    if (mixOverlay.isActive())
        return -1;
    for (int bay = 0; bay < numBays; ++bay)
    {
        const auto area = bayBounds[static_cast<size_t> (bay)];
        if (! area.contains (point))
            continue;
        if (shownSlotTree (bay).isValid())
            return -1;
        const auto w = static_cast<float> (area.getWidth()), h = static_cast<float> (area.getHeight());
        const auto x = static_cast<float> (area.getX()), y = static_cast<float> (area.getY());
        juce::Rectangle<float> zone;
        if (hover)
        {
            // The pair is the zone's top and bottom as fractions of the bay's height. A 400 x 100
            // middle bay lights up for x 100 to 300 and y 69 to 100; the last bay's zone sits
            // higher, from 55 to 83.
            const auto [o, m] = bay == 0 ? std::pair (0.72f, 1.0f) : bay == numBays - 1 ? std::pair (0.55f, 0.83f)
                                                                                        : std::pair (0.69f, 1.0f);
            zone = { x + 0.25f * w, y + o * h, 0.5f * w, (m - o) * h };
        }
        else
            zone = { x + 0.125f * w, y + 0.125f * h, 0.75f * w, 0.845f * h };
        return zone.contains (point.toFloat()) ? bay : -1;
    }
    return -1;
}

void EffectsRackComponent::setHoveredBay (juce::Point<int> point)
{
    const auto bay = emptyBayAt (point, true);
    // Mouse moves arrive constantly, so repainting is limited to a real change, and then to the
    // bay left and the bay entered.
    if (bay != hoveredBay)
    {
        const auto old = hoveredBay;
        hoveredBay = bay;
        repaintBay (old);
        repaintBay (bay);
    }
    strip.setMouseCursor (bay >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

//==============================================================================
void EffectsRackComponent::SlotStrip::mouseMove (const juce::MouseEvent& event) { rack.setHoveredBay (event.getPosition()); }

void EffectsRackComponent::SlotStrip::mouseExit (const juce::MouseEvent&)
{
    const auto old = rack.hoveredBay;
    rack.hoveredBay = -1;
    rack.repaintBay (old);
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void EffectsRackComponent::SlotStrip::mouseUp (const juce::MouseEvent& event)
{
    // A movement of more than 6 px counts as a drag, not a click.
    if (event.mods.isRightButtonDown() || event.getDistanceFromDragStart() > 6)
        return;
    const auto bay = rack.emptyBayAt (event.getPosition(), false);
    // Press and release must fall in the same bay's add zone, so a short slip from one bay to its
    // neighbour opens nothing.
    if (bay < 0 || rack.emptyBayAt (event.getMouseDownPosition(), false) != bay || rack.mixOverlay.isActive())
        return;
    // The target slot and the highlighted bay are recorded before the picker shows. Its bounds are
    // set here because resized skips it while it is hidden.
    rack.pendingInsertSlot = bay;
    rack.pickerBay = bay;
    rack.repaintBay (bay);
    rack.picker.setBounds (rack.getLocalBounds());
    rack.picker.show();
}

void EffectsRackComponent::SlotStrip::paint (juce::Graphics& g) { rack.paintSlotBays (g); }
// Reached through strip.setSize in layoutContent, after layoutBays has stored the new rectangles
// that the rows are placed in.
void EffectsRackComponent::SlotStrip::resized() { rack.layoutSlotRows(); }
help::HelpTarget EffectsRackComponent::SlotStrip::helpTargetAt (juce::Point<int> position) { return rack.slotHelpTargetAt (position); }

} // namespace tulo
