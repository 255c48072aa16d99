#pragma once

#include "engine/voice/VoiceSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tulo
{
/** Plays a pad's sample once through the voice model (region, pitch, envelope, declick and
    the three voice filters) into a new buffer, with its tail, for the pad resample service.
    There is no loop, no volume, pan or velocity, no converter emulation and no live update.

    Runs on a job thread on its own scratch state; the source is only read. */
class OfflineVoiceRender
{
public:
    struct RenderConfig
    {
        double tailThresholdDb = -72.0; // after the end, quieter than this counts as silence
        float silenceMs = 50.0f; // a silence this long ends the render
        double tailSeconds = 10.0; // the longest tail after the end
        float fadeMs = 5.0f; // the fade of a render cut by a limit
        bool quantisePitch = true; // the machine pitch in steps of 1/128
    };

    struct Result
    {
        juce::AudioBuffer<float> buffer;
        double sampleRate = 0.0;
    };

    /** The longest render, in seconds at the output rate. */
    static constexpr double maximumSeconds = 600.0;

    /** Two channels for the stereo audio mode, one for the others; empty for an empty source
        or an output rate that is not positive. */
    static Result render (const juce::AudioBuffer<float>& source, double sourceRate, double outputRate,
                          float pitchSemitones, const EnvelopeSettings& envelope,
                          const FilterSettings& filter, const VoiceSettings& settings,
                          const RenderConfig& config);
};
} // namespace tulo
