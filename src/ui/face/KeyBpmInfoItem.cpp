#include "ui/face/KeyBpmInfoItem.h"

#include "sampleproc/analysis/MusicAnalysis.h"
#include "sampleproc/analysis/PadAnalysisController.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/waveform/KeyColours.h"

#include <cmath>

namespace
{
const juce::Colour rowColour { 0xff185e88 }; // the look's header band, so the row blends in
const juce::Colour labelColour { 0xffeeeeee };
const juce::Colour tempoBoxColour { 0xff444444 };
} // namespace

KeyBpmInfoItem::KeyBpmInfoItem (tulo::IPadManager& padManager, tulo::PadAnalysisController* controller, int padIndex)
    : juce::PopupMenu::CustomComponent (false), pads (padManager), analysis (controller), hadAnalysis (controller != nullptr), pad (padIndex)
{
    if (controller != nullptr)
        controller->addChangeListener (this);
}

KeyBpmInfoItem::~KeyBpmInfoItem()
{
    if (auto* controller = analysis.get())
        controller->removeChangeListener (this);
}

void KeyBpmInfoItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 170;
    idealHeight = 32;
}

void KeyBpmInfoItem::changeListenerCallback (juce::ChangeBroadcaster*) { repaint(); }

bool KeyBpmInfoItem::isPending() const
{
    const auto* controller = analysis.get();
    return controller != nullptr && controller->isAnalysisPending (pad);
}

float KeyBpmInfoItem::transposition() const
{
    const auto* parameters = tulo::validPad (pad) ? pads.getPadParametersByIndex (pad) : nullptr;
    if (parameters == nullptr)
        return 0.0f;
    const auto& live = parameters->getLiveSnapshot();
    return live.pitch.get() + live.turntableCleanPitch.get();
}

juce::String KeyBpmInfoItem::keyText() const
{
    const auto ownerGone = hadAnalysis && analysis.get() == nullptr;
    const auto* parameters = ! ownerGone && tulo::validPad (pad) ? pads.getPadParametersByIndex (pad) : nullptr;
    if (parameters == nullptr)
        return "--";
    const auto key = parameters->getPadKey();
    if (key.isEmpty())
        return isPending() ? "..." : "--";

    const auto semitones = static_cast<int> (std::lround (transposition()));
    return tulo::musicalKey::formatForDisplay (key, semitones) + (parameters->getPadKeyManual() ? "*" : "");
}

juce::String KeyBpmInfoItem::tempoText() const
{
    const auto ownerGone = hadAnalysis && analysis.get() == nullptr;
    const auto* parameters = ! ownerGone && tulo::validPad (pad) ? pads.getPadParametersByIndex (pad) : nullptr;
    if (parameters == nullptr)
        return "--";
    const auto bpm = parameters->getPadBpm();
    if (! (bpm > 0.0))
        return isPending() ? "..." : "--";

    const auto played = bpm * std::pow (2.0, static_cast<double> (transposition()) / 12.0);
    return juce::String (played, 1) + (parameters->getPadBpmManual() ? "*" : "");
}

void KeyBpmInfoItem::paint (juce::Graphics& g)
{
    g.fillAll (rowColour);
    g.setFont (MachineAssets::loaded() ? MachineAssets::europaFont (18.0f) : juce::Font (18.0f));

    juce::Rectangle<int> row (10, -verticalOffset / 2, juce::jmax (0, getWidth() - 20), juce::jmax (0, getHeight()));
    const auto key = keyText();
    drawLabelValue (g, "Key: ", key, KeyColours::colourForKey (key.endsWithChar ('*') ? key.dropLastCharacters (1) : key), true, row);
    drawLabelValue (g, "BPM: ", tempoText(), tempoBoxColour, false, row);
}

void KeyBpmInfoItem::drawLabelValue (juce::Graphics& g, const juce::String& label, const juce::String& value, juce::Colour boxColour,
                                     bool fromLeft, juce::Rectangle<int>& freeArea) const
{
    const auto& font = g.getCurrentFont();
    const auto labelWidth = juce::jmin (freeArea.getWidth(), static_cast<int> (std::ceil (font.getStringWidthFloat (label))));
    const auto boxWidth = juce::jmin (freeArea.getWidth() - labelWidth, static_cast<int> (std::ceil (font.getStringWidthFloat (value))) + 12);

    juce::Rectangle<int> labelCell, boxCell;
    if (fromLeft)
    {
        labelCell = freeArea.removeFromLeft (labelWidth);
        boxCell = freeArea.removeFromLeft (boxWidth);
    }
    else
    {
        boxCell = freeArea.removeFromRight (boxWidth);
        labelCell = freeArea.removeFromRight (labelWidth);
    }

    g.setColour (labelColour);
    g.drawText (label, labelCell, juce::Justification::centredLeft, false);

    const auto box = boxCell.withTrimmedTop (6).withHeight (boxCell.getHeight() < 13 ? 0 : boxCell.getHeight() - 12);
    if (boxColour.getAlpha() == 0)
    {
        g.setColour (labelColour);
    }
    else
    {
        g.setColour (boxColour);
        g.fillRoundedRectangle (box.toFloat(), 4.0f);
        g.setColour (juce::Colours::white);
    }
    g.drawText (value, box, juce::Justification::centred, false);
}
