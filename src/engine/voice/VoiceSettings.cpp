/*
 * Copies pad values into the plain records a voice works from, either from the live snapshot or
 * from a stored mix. A voice start takes pitch, envelope, filters and voice settings together, and
 * gets its filter part from the same function that serves filter-only reads. Both filter sources
 * apply the same rules for skipping the SSM2044 and Chebyshev stages.
 */
#include "engine/voice/VoiceSettings.h"

#include "engine/sequencer/SequencerTrigger.h"
#include "state/PadLiveSnapshot.h"

namespace tulo
{
// The fields are read one after another, so a change made during the call can show in some of them
// and not in others.
FilterSettings filterSettingsFor (const PadLiveSnapshot& snapshot) noexcept
{
    FilterSettings settings;
    settings.cutoff = snapshot.filterCutoff.get();
    settings.resonance = snapshot.filterResonance.get();
    settings.envAmount = snapshot.filterEnvAmount.get();
    // At a cutoff of 26041 a resonance of 1 skips the filter, while 1.1 keeps it running unless
    // the pad's own bypass is set.
    settings.ssmBypassed = (settings.cutoff >= ssmOpenCutoff && settings.resonance <= 1.0f) || snapshot.ssm2044Bypass.get();
    // The bypass is folded into the preset, so the record needs no separate flag.
    settings.chebyshevPreset = snapshot.chebyshevBypass.get() ? 0 : snapshot.chebyshevPreset.get();
    settings.chebyshevBrightness = snapshot.chebyshevBrightness.get();
    settings.channelFilterEnabled = ! snapshot.multiFilterBypass.get();
    settings.channelFilterMode = snapshot.multiFilterMode.get();
    settings.channelFilterCutoff = snapshot.multiFilterCutoff.get();
    settings.channelFilterResonance = snapshot.multiFilterResonance.get();
    return settings;
}

VoiceStartSettings startSettingsFor (const PadLiveSnapshot& snapshot) noexcept
{
    VoiceStartSettings start;
    start.pitch = snapshot.pitch.get();

    start.envelope.attackTime = snapshot.attackTime.get();
    start.envelope.decayTime = snapshot.decayTime.get();
    start.envelope.sustainLevel = snapshot.sustainLevel.get();
    start.envelope.releaseTime = snapshot.releaseTime.get();

    start.filter = filterSettingsFor (snapshot);

    // Channel and group come from one word so that a voice never sees half of a change.
    const auto routing = snapshot.routingWord.get();
    auto& voice = start.voice;
    voice.volume = snapshot.volume.get();
    voice.pan = snapshot.pan.get();
    voice.startFraction = snapshot.startPoint.get();
    voice.endFraction = snapshot.endPoint.get();
    voice.audioMode = snapshot.audioMode.get();
    // Mode 1 alone means gated; other values leave the voice ungated.
    voice.gateMode = snapshot.triggerMode.get() == 1;
    voice.channel = PadLiveSnapshot::routingChannel (routing);
    voice.loopFraction = snapshot.loopPoint.get();
    voice.cleanPitch = snapshot.turntableCleanPitch.get();
    voice.outputBus = PadLiveSnapshot::routingMixGroup (routing);
    voice.cleanPitchMode = snapshot.pitchMode.get() == 1;
    voice.fineCents = snapshot.finePitchCents.get();
    return start;
}

FilterSettings filterSettingsFromOverride (const PadMixOverride& mix) noexcept
{
    FilterSettings settings;
    settings.cutoff = mix.filterCutoff;
    settings.resonance = mix.filterResonance;
    settings.envAmount = mix.filterEnvAmount;
    // Keep this test in step with filterSettingsFor, or the same values would sound different live
    // and from a stored mix.
    settings.ssmBypassed = (mix.filterCutoff >= ssmOpenCutoff && mix.filterResonance <= 1.0f) || mix.ssm2044Bypass;
    settings.chebyshevPreset = mix.chebyshevBypass ? 0 : mix.chebyshevPreset;
    return settings; // brightness 1, channel filter off: a stored mix carries neither
}
} // namespace tulo
