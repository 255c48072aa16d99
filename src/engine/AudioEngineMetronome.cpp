/*
 * Hands sequencer settings, an imported click sound and the render call on to the metronome,
 * adding the engine's format manager and its record-armed and offline states.
 */
#include "engine/AudioEngine.h"

#include "state/SequencerModel.h"

namespace tulo
{
void AudioEngine::applyMetronomeSettings (const SequencerModel& sequencer)
{
    const auto mode = sequencer.getMetronomeMode();
    const auto rate = sequencer.getMetronomeRate();
    // An unknown value falls back to 1 and is not clamped to the nearest end: mode 7 becomes 1,
    // not 2.
    metronome.setMode (mode >= 0 && mode <= 2 ? mode : 1);
    metronome.setRate (rate >= 0 && rate <= 3 ? rate : 1);
    metronome.setGain (sequencer.getMetronomeGain());
}

bool AudioEngine::importCustomMetronomeSound (const juce::File& source)
{
    return metronome.importCustomSound (source, sampleCache->getFormatManager());
}

void AudioEngine::renderMetronome (juce::AudioBuffer<float>& target, const TransportState& transport, int numSamples,
                                   double sampleRate) noexcept
{
    metronome.render (target, transport, numSamples, sampleRate, isRecordArmed(), isOfflineRendering());
}
} // namespace tulo
