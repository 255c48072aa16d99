/*
 * Passes calls on the editor straight to two helper objects that its constructor creates: chops
 * handles slicing, the grid and finished analysis, while tempoKey handles the BPM and key texts,
 * tempo entry and analysis requests. No state is changed here directly, so behaviour has to be
 * changed in the helpers.
 */
#include "WaveformEditorComponent.h"

#include "ui/waveform/WaveformChops.h"
#include "ui/waveform/WaveformTempoKey.h"

// The editor's chops and its BPM and KEY fields, each carried out by a part of its own.
namespace tulo
{
void WaveformEditorComponent::requestAutoChopAsync() { chops->requestAutoChopAsync(); }
void WaveformEditorComponent::requestGridChop() { chops->requestGridChop(); }
void WaveformEditorComponent::gridChop (int pad, int division) { chops->gridChop (pad, division); }
juce::int64 WaveformEditorComponent::gridOrigin (const PadParameters& params) { return chops->gridOrigin (params); }
void WaveformEditorComponent::updateGridLines() { chops->updateGridLines(); }
void WaveformEditorComponent::setGridDivision (int id) { chops->setGridDivision (id); }
// The rectangle arrives in this component's coordinates and is converted to screen coordinates
// before it is passed on.
void WaveformEditorComponent::showGridMenu (juce::Rectangle<int> at) { chops->showGridMenu (localAreaToGlobal (at), menuLookAndFeel); }
void WaveformEditorComponent::onAnalysisChanged() { chops->onAnalysisChanged(); }
void WaveformEditorComponent::cancelPendingGridChop() { chops->cancelPendingGridChop(); }

juce::String WaveformEditorComponent::bpmText() const { return tempoKey->bpmText(); }
juce::String WaveformEditorComponent::keyText() const { return tempoKey->keyText(); }
void WaveformEditorComponent::beginTempoEntry (juce::Rectangle<int> at) { tempoKey->beginTempoEntry (at); }
void WaveformEditorComponent::commitTempoEntry() { tempoKey->commitTempoEntry(); }
void WaveformEditorComponent::hideTempoEntry() { tempoKey->hideTempoEntry(); }
// Unlike showGridMenu, this passes the rectangle on in the editor's own coordinates, unconverted.
void WaveformEditorComponent::showKeyMenu (juce::Rectangle<int> at) { tempoKey->showKeyMenu (at, menuLookAndFeel); }
void WaveformEditorComponent::requestAnalysisIfVisible() { tempoKey->requestAnalysisIfVisible(); }
} // namespace tulo
