#include "WaveformEditorComponent.h"

#include "sampleproc/analysis/MusicAnalysis.h"
#include "sampleproc/analysis/PadAnalysisController.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "ui/waveform/WaveformChops.h"
#include "ui/waveform/WaveformEditorMenus.h"
#include "ui/waveform/WaveformSelection.h"

#include <algorithm>
#include <cmath>

// The chops, and the BPM and KEY fields.
namespace tulo
{
void WaveformEditorComponent::requestAutoChopAsync() { chops->requestAutoChopAsync(); }
void WaveformEditorComponent::requestGridChop() { chops->requestGridChop(); }
void WaveformEditorComponent::gridChop (int pad, int division) { chops->gridChop (pad, division); }
juce::int64 WaveformEditorComponent::gridOrigin (const PadParameters& params) { return chops->gridOrigin (params); }
void WaveformEditorComponent::updateGridLines() { chops->updateGridLines(); }
void WaveformEditorComponent::setGridDivision (int id) { chops->setGridDivision (id); }
void WaveformEditorComponent::showGridMenu (juce::Rectangle<int> at) { chops->showGridMenu (localAreaToGlobal (at), menuLookAndFeel); }
void WaveformEditorComponent::onAnalysisChanged() { chops->onAnalysisChanged(); }
void WaveformEditorComponent::cancelPendingGridChop() { chops->cancelPendingGridChop(); }

//==============================================================================
double WaveformEditorComponent::shownPitchSemitones() const
{
    const auto pad = padManager->getSelectedPad();
    const auto* params = selection->pointParamsFor (pad);
    if (params == nullptr)
        return 0.0;
    const auto& live = params->getLiveSnapshot();
    return static_cast<double> (live.pitch.get()) + static_cast<double> (live.turntableCleanPitch.get());
}

juce::String WaveformEditorComponent::bpmText() const
{
    if (padManager == nullptr || padManager->getSelectedPad() != shownPad || ! validPad (shownPad))
        return "BPM --";
    const auto& params = *padManager->getPadParametersByIndex (shownPad);
    const auto bpm = params.getPadBpm();
    if (bpm > 0.0)
        return "BPM " + juce::String (bpm * std::pow (2.0, shownPitchSemitones() / 12.0), 1) + (params.getPadBpmManual() ? "*" : "");
    if (analysisController != nullptr && analysisController->isAnalysisPending (shownPad))
        return "BPM ...";
    return "BPM --";
}

juce::String WaveformEditorComponent::keyText() const
{
    if (padManager == nullptr || padManager->getSelectedPad() != shownPad || ! validPad (shownPad))
        return "KEY --";
    const auto& params = *padManager->getPadParametersByIndex (shownPad);
    const auto key = params.getPadKey();
    if (key.isNotEmpty())
        return "KEY " + musicalKey::formatForDisplay (key, static_cast<int> (std::lround (shownPitchSemitones()))) + (params.getPadKeyManual() ? "*" : "");
    if (analysisController != nullptr && analysisController->isAnalysisPending (shownPad))
        return "KEY ...";
    return "KEY --";
}

void WaveformEditorComponent::beginTempoEntry (juce::Rectangle<int> at)
{
    if (padManager == nullptr || ! validPad (shownPad) || padManager->getSelectedPad() != shownPad)
        return;
    const auto bpm = padManager->getPadParametersByIndex (shownPad)->getPadBpm();
    bpmEditor.setText (bpm > 0.0 ? juce::String (bpm, 1) : juce::String(), juce::dontSendNotification);
    bpmEditor.setBounds (at);
    bpmEditor.setVisible (true);
    if (isShowing())
        bpmEditor.grabKeyboardFocus();
    bpmEditor.selectAll();
    repaint();
}

void WaveformEditorComponent::commitTempoEntry()
{
    if (! bpmEditor.isVisible())
        return;
    bpmEditor.setVisible (false);
    if (padManager == nullptr || ! validPad (shownPad) || padManager->getSelectedPad() != shownPad)
        return;
    auto& params = *padManager->getPadParametersByIndex (shownPad);
    const auto text = bpmEditor.getText().trim();
    if (text.isEmpty())
    {
        params.clearPadBpm();
        if (analysisController != nullptr)
            analysisController->clearResult (shownPad);
        requestAnalysisIfVisible();
    }
    else if (text.indexOfChar ('.') == text.lastIndexOfChar ('.'))
    {
        const auto value = text.getDoubleValue();
        if (value > 0.0)
        {
            params.setPadBpm (std::clamp (value, 30.0, 400.0));
            params.setPadBpmManual (true);
        }
    }
    updateGridLines();
    repaint();
}

void WaveformEditorComponent::hideTempoEntry()
{
    if (! bpmEditor.isVisible())
        return;
    bpmEditor.setVisible (false);
    repaint();
}

void WaveformEditorComponent::showKeyMenu (juce::Rectangle<int> at)
{
    if (padManager == nullptr || ! validPad (shownPad) || padManager->getSelectedPad() != shownPad)
        return;
    const auto stored = padManager->getPadParametersByIndex (shownPad)->getPadKey();
    WaveformEditorMenus::keyMenu (stored, findColour (juce::PopupMenu::textColourId), menuLookAndFeel)
        .showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (localAreaToGlobal (at)),
                        [safe = juce::Component::SafePointer<WaveformEditorComponent> (this)] (int id)
                        {
                            if (safe != nullptr)
                                safe->keyMenuChosen (id);
                        });
}

void WaveformEditorComponent::keyMenuChosen (int id)
{
    if (padManager == nullptr || ! validPad (shownPad) || padManager->getSelectedPad() != shownPad)
        return;
    auto& params = *padManager->getPadParametersByIndex (shownPad);
    const auto& names = musicalKey::keyNames();
    if (id >= 1 && id <= names.size())
    {
        params.setPadKey (names[id - 1]);
        params.setPadKeyManual (true);
    }
    else if (id == 25)
    {
        params.clearPadKey();
        if (analysisController != nullptr)
            analysisController->clearResult (shownPad);
        requestAnalysisIfVisible();
    }
    repaint();
}

void WaveformEditorComponent::requestAnalysisIfVisible()
{
    const auto pad = padManager != nullptr ? padManager->getSelectedPad() : -1;
    if (isVisible() && analysisController != nullptr && validPad (pad) && pad == shownPad)
        analysisController->requestAnalysis (pad);
}
} // namespace tulo
