#include "DrumGridEditorComponent.h"

#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "ui/face/PadMenuLookAndFeel.h"
#include "ui/waveform/SampleNames.h"

#include <cmath>

/* The grid's menus, row header controls, labels and the slider look. */
namespace tulo
{
void LaneZoomSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float,
                                                  float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto w = static_cast<float> (juce::jmax (width - 2, 0));
    const auto h = static_cast<float> (juce::jmax (height, 0));
    const auto left = static_cast<float> (x + 1);
    const auto top = static_cast<float> (y);
    const auto radius = juce::jmin (w / 2.0f, 3.0f);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillRoundedRectangle (left, top, w, h, radius);
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.fillRoundedRectangle (left, sliderPos, w, juce::jmax (0.0f, top + h - sliderPos), radius);

    const auto reference = static_cast<float> (slider.getPositionOfValue (1.0));
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x73)));
    g.fillRect (left, reference - 0.5f, w, 1.0f);

    const auto thumbH = juce::jlimit (10.0f, 18.0f, 1.4f * w);
    const auto thumbY = juce::jlimit (top, juce::jmax (top, top + h - thumbH), sliderPos - thumbH / 2.0f);
    const juce::Rectangle<float> thumb (left, thumbY, w, thumbH);
    const auto outline = juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x73));
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillRoundedRectangle (thumb, radius);
    g.setColour (outline);
    g.drawRoundedRectangle (thumb, radius, 1.0f);
    const auto gripW = juce::jmax (w - 4.0f, 1.0f);
    g.fillRect (left + 2.0f, thumb.getCentreY() - 2.0f, gripW, 1.0f);
    g.fillRect (left + 2.0f, thumb.getCentreY() + 2.0f, gripW, 1.0f);
}

//==============================================================================
juce::String DrumGridEditorComponent::padLabel (int pad)
{
    if (pad < 0 || pad > 31)
        return "--";
    return juce::String::charToString (static_cast<juce::juce_wchar> ('A' + pad / 8)) + juce::String (pad % 8 + 1);
}

bool DrumGridEditorComponent::padHostsInstrument (const PadParameters& pad)
{
    return pad.getTree().getChildWithName (ids::padInstrument).isValid();
}

juce::String DrumGridEditorComponent::laneLabel (const PadParameters& pad)
{
    if (pad.getSampleId().isNotEmpty())
    {
        const auto name = pad.getPadName();
        return name.isNotEmpty() ? name : samplenames::padDisplayName (pad);
    }
    if (padHostsInstrument (pad))
    {
        const auto name = pad.getTree().getChildWithName (ids::padInstrument).getChildWithName (ids::hostedPlugin)[ids::pluginName].toString();
        return name.isNotEmpty() ? name : juce::String ("Instrument");
    }
    return {};
}

//==============================================================================
void DrumGridEditorComponent::showMenu (juce::PopupMenu menu, juce::Rectangle<int> area, std::function<void (int)> handler)
{
    menu.setLookAndFeel (menuLookAndFeel.get());
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (localAreaToGlobal (area));
    menu.showMenuAsync (options, [safe = juce::Component::SafePointer<DrumGridEditorComponent> (this), handler] (int result)
                        {
                            if (safe != nullptr && result > 0)
                                handler (result); });
}

juce::PopupMenu DrumGridEditorComponent::buildDivisionMenu() const
{
    juce::PopupMenu menu;
    for (int i = 0; i < 8; ++i)
        menu.addItem (i + 1, divisionLabel (i), true, i == division);
    return menu;
}

void DrumGridEditorComponent::openDivisionMenu()
{
    showMenu (buildDivisionMenu(), areas.divisionButton, [this] (int result)
              { handleDivisionMenuResult (result); });
}

void DrumGridEditorComponent::handleDivisionMenuResult (int result)
{
    if (result <= 0)
        return;
    division = juce::jmin (result - 1, 7);
    markPlayheadStale();
    clampTimeZoomAndScroll();
    repaint();
}

juce::PopupMenu DrumGridEditorComponent::buildBankMenu() const
{
    juce::PopupMenu menu;
    for (int bank = 0; bank < 4; ++bank)
        menu.addItem (bank + 1, "Bank " + juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank)), true,
                      ! showAllPads && bank == bankFilter);
    menu.addItem (100, "All (32 pads)", true, showAllPads);
    return menu;
}

void DrumGridEditorComponent::openBankMenu()
{
    showMenu (buildBankMenu(), areas.bankButton, [this] (int result)
              { handleBankMenuResult (result); });
}

void DrumGridEditorComponent::handleBankMenuResult (int result)
{
    if (result <= 0 || (result > 4 && result != 100))
        return;
    int chosenBank = -1;
    if (result == 100)
    {
        showAllPads = true;
    }
    else
    {
        bankFilter = juce::jlimit (0, 3, result - 1);
        showAllPads = false;
        chosenBank = bankFilter;
    }
    rowSelected.fill (false);
    keySelected.fill (false);
    rowSelectionAnchor = -1;
    clearHitSelection();
    rowScroll = 0;
    pendingRevealRow = -1;
    resized();
    markPlayheadStale();
    repaint();
    if (chosenBank >= 0 && padManager != nullptr)
        padManager->setActiveBank (chosenBank);
}

juce::PopupMenu DrumGridEditorComponent::buildPadMenu() const
{
    juce::PopupMenu menu;
    if (padManager == nullptr)
        return menu;
    const auto current = currentPad();
    for (int bank = 0; bank < 4; ++bank)
    {
        juce::PopupMenu sub;
        for (int slot = 0; slot < 8; ++slot)
        {
            const auto pad = bank * 8 + slot;
            auto text = padLabel (pad);
            if (const auto* parameters = padParameters (pad))
                if (const auto lane = laneLabel (*parameters); lane.isNotEmpty())
                    text << " - " << lane;
            sub.addItem (pad + 1, text, true, pad == current);
        }
        menu.addSubMenu ("Bank " + juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank)), sub);
    }
    return menu;
}

void DrumGridEditorComponent::openPadMenu()
{
    if (padManager == nullptr)
        return;
    showMenu (buildPadMenu(), areas.bankButton, [this] (int result)
              { handlePadMenuResult (result); });
}

void DrumGridEditorComponent::handlePadMenuResult (int result)
{
    if (result <= 0 || padManager == nullptr)
        return;
    const auto pad = juce::jlimit (0, 31, result - 1);
    padManager->selectPad (pad);
    padManager->setActiveBank (pad / 8);
}

void DrumGridEditorComponent::toggleRecording()
{
    if (isRecording && isRecording())
    {
        if (stopRecording)
            stopRecording();
    }
    else if (startRecording)
    {
        startRecording();
    }
    playheadTick = -1;
    markPlayheadStale();
    repaint();
}

//==============================================================================
void DrumGridEditorComponent::buttonMetrics (int row, int& size, int& lamp, int& top) const
{
    size = 0;
    lamp = 0;
    top = 0;
    const auto bounds = rowBounds (row);
    const auto h = bounds.getHeight();
    if (h < 7)
        return;
    const auto s = juce::jmin (static_cast<int> ((h - 7) / 1.32), 32);
    int block = 0;
    if (s < 16)
    {
        size = juce::jmin (h - 6, 32);
        block = size;
    }
    else
    {
        size = s;
        lamp = juce::jmax (juce::roundToInt (0.32 * s), 5);
        block = s + 1 + lamp;
    }
    top = bounds.getY() + h / 2 - block / 2;
}

juce::Rectangle<int> DrumGridEditorComponent::clearButtonBounds (int row) const
{
    if (isPiano() || padForRow (row) < 0)
        return {};
    int size = 0, lamp = 0, top = 0;
    buttonMetrics (row, size, lamp, top);
    if (size <= 0)
        return {};
    return { areas.rowHeader.getRight() - size - 4, top, size, size };
}

juce::Rectangle<int> DrumGridEditorComponent::soloButtonBounds (int row) const
{
    const auto clear = clearButtonBounds (row);
    if (clear.isEmpty())
        return {};
    return clear.translated (-clear.getWidth() - 6, 0);
}

juce::Rectangle<int> DrumGridEditorComponent::muteButtonBounds (int row) const
{
    const auto solo = soloButtonBounds (row);
    if (solo.isEmpty())
        return {};
    return solo.translated (-solo.getWidth() - 4, 0);
}

namespace
{
    juce::Rectangle<int> lampUnder (const juce::Rectangle<int>& button, int lamp, const juce::Rectangle<int>& row)
    {
        if (button.isEmpty() || lamp <= 0)
            return {};
        const juce::Rectangle<int> area (button.getCentreX() - lamp / 2, button.getBottom() + 1, lamp, lamp);
        return row.getBottom() >= area.getBottom() ? area : juce::Rectangle<int>();
    }
} // namespace

juce::Rectangle<int> DrumGridEditorComponent::muteLampBounds (int row) const
{
    int size = 0, lamp = 0, top = 0;
    buttonMetrics (row, size, lamp, top);
    return lampUnder (muteButtonBounds (row), lamp, rowBounds (row));
}

juce::Rectangle<int> DrumGridEditorComponent::soloLampBounds (int row) const
{
    int size = 0, lamp = 0, top = 0;
    buttonMetrics (row, size, lamp, top);
    return lampUnder (soloButtonBounds (row), lamp, rowBounds (row));
}

juce::Rectangle<int> DrumGridEditorComponent::padButtonBounds (int row) const
{
    if (isPiano() || padForRow (row) < 0)
        return {};
    const auto bounds = rowBounds (row);
    const auto columnWidth = (minGridRowHeight > 0 || minPianoRowHeight > 0) ? 22 : 16;
    const auto left = areas.rowHeader.getX() + columnWidth;
    const auto mute = muteButtonBounds (row);
    const auto available = mute.isEmpty() ? bounds.getHeight() - 5 : juce::jmax (8, mute.getX() - left - 6);
    auto side = juce::jmin (bounds.getHeight() - 5, available);
    if (side < 9)
        side = 8;
    return { left, bounds.getY() + (bounds.getHeight() - side) / 2, side, side };
}

} // namespace tulo
