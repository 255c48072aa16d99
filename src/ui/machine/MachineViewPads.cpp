/*
 * Hands each pad and instrument call on to padVerbs with its arguments unchanged, so callers need
 * only the view and the work stays in one place.
 */
#include "ui/machine/MachinePads.h"
#include "ui/machine/MachineView.h"

//==============================================================================
// The pad verbs and the instrument picker (MachinePads.h).

void MachineView::copyPad (int fromPad, int toPad) { padVerbs->copyPad (fromPad, toPad); }
void MachineView::swapPads (int fromPad, int toPad) { padVerbs->swapPads (fromPad, toPad); }
// The answer comes straight from padVerbs; it is the only call here that reports a result.
bool MachineView::loadLibrarySamplesOntoPads (int pad, const std::vector<juce::int64>& sampleIds) { return padVerbs->loadLibrarySamplesOntoPads (pad, sampleIds); }
void MachineView::applyPadMidiValues (int pad, const tulo::PadMidiValues& before, const tulo::PadMidiValues& values) { padVerbs->applyPadMidiValues (pad, before, values); }
void MachineView::openEffectPicker (int pad) { padVerbs->openEffectPicker (pad); }
void MachineView::chooseInstrument (const juce::String& identifier) { padVerbs->chooseInstrument (identifier); }
