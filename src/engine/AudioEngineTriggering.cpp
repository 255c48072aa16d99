/*
 * Turns pad triggers and releases into sample voices or instrument notes, and decides whether a
 * pad may be heard. A trigger checks audibility, tells the sink, then takes the instrument path or
 * finds a sound, gathers start settings and starts a voice. In a multi mode a pad plays the bank's
 * source pad with settings from its own instance. Notes sent to a source pad's instrument are
 * recorded per triggering pad in heldInstrumentNotes, and the release must use that record to end
 * the right note.
 */
#include "engine/AudioEngine.h"

#include "engine/sequencer/SequencerTrigger.h"
#include "state/BankMultiMode.h"
#include "state/PadManager.h"

#include <cmath>

namespace tulo
{
namespace
{
    float clampPitch (float semitones) noexcept { return juce::jlimit (-39.0f, 48.0f, semitones); }

    int roundToInt (float value) noexcept { return static_cast<int> (std::lround (value)); }

    int padChannel (const PadParameters& parameters) noexcept
    {
        return PadLiveSnapshot::routingChannel (parameters.getLiveSnapshot().routingWord.get());
    }

    // An auditioned file stands in for the whole sound: the pad's region and loop point
    // belong to its own sample, not to this one.
    void playWholeBuffer (VoiceSettings& voice) noexcept
    {
        voice.startFraction = 0.0f;
        voice.endFraction = 1.0f;
        voice.loopFraction = 0.0f;
    }
} // namespace

bool AudioEngine::isPadAudible (int pad) const noexcept
{
    if (! validPad (pad))
        return true;
    if (padMuted[(size_t) pad].load (std::memory_order_relaxed))
        return false;
    // Mute wins over solo. With no solo set, every unmuted pad is heard; with one or more, only
    // soloed pads are.
    return soloCount.load (std::memory_order_relaxed) <= 0 || padSoloed[(size_t) pad].load (std::memory_order_relaxed);
}

bool AudioEngine::isPadAudibleForTrigger (int pad) const noexcept
{
    if (! validPad (pad))
        return true;

    const auto* mode = padManager.getBankMultiMode (pad / padsPerBank);
    const auto active = mode != nullptr ? mode->getActiveMode() : 0;
    if (active == 0 || (voiceHost->instruments().hasInstrument (pad) && multiModeSourcePad (pad) < 0))
        return isPadAudible (pad);

    // In a multi mode the pad's own mute still counts, but its own solo does not: the source pad's
    // mute and solo decide the rest. With 16 pads to a bank and source slot 5, pad 18 asks about
    // pad 21.
    if (padMuted[(size_t) pad].load (std::memory_order_relaxed))
        return false;
    return isPadAudible ((pad / padsPerBank) * padsPerBank + mode->getSourcePad());
}

// Gives the pad whose instrument should play in place of this one, or -1 unless the bank is in
// multi-pitch mode, the slot has an instance and the source hosts an instrument.
int AudioEngine::multiModeSourcePad (int pad) const noexcept
{
    if (! validPad (pad))
        return -1;

    const auto* mode = padManager.getBankMultiMode (pad / padsPerBank);
    if (mode == nullptr || mode->getActiveMode() != static_cast<int> (MultiModeKind::multiPitch)
        || mode->getInstance (pad % padsPerBank) == nullptr)
        return -1;

    const auto source = (pad / padsPerBank) * padsPerBank + mode->getSourcePad();
    return validPad (source) && voiceHost->instruments().hasInstrument (source) ? source : -1;
}

bool AudioEngine::padPlaysItself (int pad) const noexcept
{
    if (! validPad (pad))
        return true;
    const auto* mode = padManager.getBankMultiMode (pad / padsPerBank);
    return mode == nullptr || mode->getActiveMode() == 0 || pad % padsPerBank == mode->getSourcePad();
}

// The sink receives a pitch only for instrument pads; sample pads report 0.
float AudioEngine::instrumentPitchFor (int pad, float pitch) const noexcept
{
    return voiceHost->instruments().hasInstrument (pad) ? pitch : 0.0f;
}

//==============================================================================
const AuditionOverlay* AudioEngine::overlayFor (int pad) const noexcept
{
    const auto* overlay = auditionSlot.current();
    return overlay != nullptr && overlay->pad == pad && overlay->buffer != nullptr ? overlay : nullptr;
}

CachedSample AudioEngine::lookUpSample (int pad, bool& emptyId) const noexcept
{
    const auto* parameters = padManager.getPadParametersByIndex (pad);
    // The flag separates a pad with no sample from one whose id the cache cannot supply. Both
    // return no buffer, but findPadSound silences the channel only for the first.
    emptyId = true;
    if (parameters == nullptr)
        return {};

    // The id's bytes straight from the snapshot: no string is built on the audio thread.
    PadLiveSnapshot::SampleIdText text;
    const auto length = parameters->getLiveSnapshot().readSampleId (text);
    emptyId = length == 0;
    return emptyId ? CachedSample {} : sampleCache->findForAudio (std::string_view (text.data(), length));
}

AudioEngine::PadSound AudioEngine::findPadSound (int soundPad, const PadParameters& channelOwner) noexcept
{
    // An auditioned file takes precedence over the pad's sample, and its flag tells the caller to
    // ignore the pad's region.
    if (const auto* overlay = overlayFor (soundPad))
        return { { overlay->buffer, overlay->rate }, true };

    bool emptyId = true;
    const auto found = lookUpSample (soundPad, emptyId);
    if (emptyId)
        voiceHost->chokeChannel (padChannel (channelOwner), -1); // a pad without a sound silences its channel
    return { found, false };
}

void AudioEngine::triggerPadVoice (int pad, float velocity, float pitch, int offset, bool direct) noexcept
{
    if (! validPad (pad) || ! isPadAudibleForTrigger (pad))
        return;

    // The sink is told before a sound is looked up, so a trigger on an empty pad is reported too.
    notifySink (offset, pad, velocity, true, instrumentPitchFor (pad, pitch));

    const auto bank = pad / padsPerBank;
    const auto slot = pad % padsPerBank;
    auto* mode = padManager.getBankMultiMode (bank);
    auto* instance = mode != nullptr && mode->getActiveMode() != 0 ? mode->getInstance (slot) : nullptr;
    auto& instruments = voiceHost->instruments();

    if (! direct)
    {
        const auto source = multiModeSourcePad (pad);
        if (source >= 0)
        {
            // This pad has one record, overwritten below. Without this release, a retrigger would
            // lose the earlier note and it could no longer be ended.
            releaseInstrumentNote (pad);
            const auto notePitch = (instance != nullptr ? instance->getLiveSnapshot().pitch.get() : 0.0f) + pitch;
            instrumentNoteOn (source, velocity, notePitch, false, true);
            // The note must come from the same sum as in instrumentNoteOn. Root 60, instance pitch
            // 3 and an added 0.4 give 3.4, rounded to 3, so note 63 is recorded and later
            // released.
            heldInstrumentNotes[(size_t) pad] = { source, juce::jlimit (0, 127, instruments.getRootNote (source) + roundToInt (notePitch)), 0 };
            return;
        }
    }

    if (instruments.hasInstrument (pad))
    {
        instrumentNoteOn (pad, velocity, pitch, true, true);
        return;
    }

    auto* own = padManager.getPadParametersByIndex (pad);
    if (own == nullptr)
        return;

    // With an instance the audio comes from the bank's source slot, while the voice is still
    // started for the pad that was hit.
    const auto soundPad = instance != nullptr ? bank * padsPerBank + mode->getSourcePad() : pad;
    auto* soundParameters = padManager.getPadParametersByIndex (soundPad);
    if (soundParameters == nullptr)
        return;

    const auto sound = findPadSound (soundPad, instance != nullptr ? *instance : *own);
    if (sound.sample.buffer == nullptr)
        return;

    auto start = startSettingsFor (own->getLiveSnapshot());
    const PadParameters* voiceParameters = own;
    auto sourceArgument = -1;
    if (instance != nullptr)
    {
        const auto fromSource = startSettingsFor (soundParameters->getLiveSnapshot());
        start = startSettingsFor (instance->getLiveSnapshot());
        // The instance supplies the slot's own settings, but envelope, filter and output bus stay
        // those of the source pad. refreshVoiceFilters follows the same rule by reading a voice's
        // source pad.
        start.envelope = fromSource.envelope;
        start.filter = fromSource.filter;
        start.voice.outputBus = fromSource.voice.outputBus;
        voiceParameters = instance;
        sourceArgument = soundPad;
    }

    if (sound.fromAudition)
        playWholeBuffer (start.voice);

    // The limit applies to the sum: a pad pitch of 40 plus an offset of 12 starts at 48, not 52.
    voiceHost->startVoice (pad, sound.sample.buffer, velocity, clampPitch (start.pitch + pitch), start.envelope,
                           start.filter, start.voice, voiceParameters, sound.sample.rate, false, sourceArgument);
}

void AudioEngine::triggerScheduledPad (int pad, float velocity, float pitchOffset, bool hasStart, float startFraction,
                                       bool hasEnd, float endFraction, const PadMixOverride* mix, int offset,
                                       bool gateFromEvent, bool hasBasePitch, float basePitch) noexcept
{
    if (! validPad (pad))
        return;
    // Mute and solo are tested only without an override; an event that carries its own mix plays
    // regardless.
    if (mix == nullptr && ! isPadAudible (pad))
        return;

    notifySink (offset, pad, velocity, true, instrumentPitchFor (pad, pitchOffset));

    if (voiceHost->instruments().hasInstrument (pad))
    {
        instrumentNoteOn (pad, velocity, pitchOffset, false, gateFromEvent);
        return;
    }

    auto* parameters = padManager.getPadParametersByIndex (pad);
    if (parameters == nullptr)
        return;

    const auto sound = findPadSound (pad, *parameters);
    if (sound.sample.buffer == nullptr)
        return;

    auto start = startSettingsFor (parameters->getLiveSnapshot());
    if (mix != nullptr)
    {
        start.voice.volume = mix->volume;
        start.voice.pan = mix->pan;
        start.envelope = { mix->attackTime, mix->decayTime, mix->sustainLevel, mix->releaseTime };
        start.filter = filterSettingsFromOverride (*mix);
    }

    // An event's base pitch replaces the pad's, and the offset is added afterwards: base 5 with
    // offset 2 plays at 7 whatever the pad is set to. A base that is not finite falls back to the
    // pad's pitch.
    const auto base = hasBasePitch && std::isfinite (basePitch) ? basePitch : start.pitch;
    if (hasStart)
        start.voice.startFraction = startFraction;
    if (hasEnd)
        start.voice.endFraction = endFraction;
    // This comes after the event's start and end, which would otherwise cut a region out of the
    // auditioned file.
    if (sound.fromAudition)
        playWholeBuffer (start.voice);

    // An override record fixes the voice's settings: the pad's live ones must not reach it.
    const auto fixedSettings = mix != nullptr;
    voiceHost->startVoice (pad, sound.sample.buffer, velocity, clampPitch (base + pitchOffset), start.envelope,
                           start.filter, start.voice, fixedSettings ? nullptr : parameters, sound.sample.rate,
                           fixedSettings, -1);
}

//==============================================================================
void AudioEngine::instrumentNoteOn (int pad, float velocity, float pitch, bool rememberNote, bool allowGate) noexcept
{
    if (! validPad (pad))
        return;

    const auto* parameters = padManager.getPadParametersByIndex (pad);
    if (parameters == nullptr)
        return;

    const auto& live = parameters->getLiveSnapshot();
    voiceHost->chokeChannel (padChannel (*parameters), pad);

    auto& instruments = voiceHost->instruments();
    const auto note = juce::jlimit (0, 127, instruments.getRootNote (pad) + roundToInt (pitch));

    const auto fixed = live.padMidiVelocityFixed.get();
    // A fixed velocity of 1 or more overrides the played one. Otherwise 0.5 gives 63.5, rounded to
    // 64. The floor is 1 because a MIDI note-on with velocity 0 means note-off.
    const auto midiVelocity = fixed >= 1 ? juce::jmin (fixed, 127)
                                         : juce::jlimit (1, 127, roundToInt ((std::isfinite (velocity) ? velocity : 0.0f) * 127.0f));

    const auto rate = renderRate.load (std::memory_order_relaxed);
    // A gated trigger in mode 1 passes length 0. Any other gets one millisecond in samples, 44 at
    // 44100 Hz, and at least 1; defaultRate stands in until a render rate is set.
    const auto length = live.triggerMode.get() == 1 && allowGate
                            ? 0
                            : juce::jmax (1, static_cast<int> (std::lround ((rate > 0.0 ? rate : defaultRate) * 0.001)));

    instruments.noteOn (pad, note, midiVelocity, length, rememberNote);
}

void AudioEngine::instrumentNoteOff (int pad, float pitch) noexcept
{
    auto& instruments = voiceHost->instruments();
    // The pitch must be the one given at note-on, since the note number is worked out again with
    // the same rounding and limits.
    if (validPad (pad) && instruments.hasInstrument (pad))
        instruments.noteOff (pad, juce::jlimit (0, 127, instruments.getRootNote (pad) + roundToInt (pitch)));
}

void AudioEngine::releasePadVoices (int pad, int offset) noexcept
{
    // A pad may sound through sample voices, its own instrument's remembered note or a note held
    // on a source pad, so all three are released.
    voiceHost->noteOffPad (pad);
    if (validPad (pad))
        voiceHost->instruments().noteOffLast (pad);
    releaseInstrumentNote (pad);
    notifySink (offset, pad, 0.0f, false, 0.0f);
}

void AudioEngine::releaseScheduledNote (int pad, float pitch, int offset) noexcept
{
    voiceHost->noteOffPad (pad);
    if (validPad (pad))
    {
        // triggerScheduledPad starts its notes without remembering them, so the note to end is
        // found from the event's pitch.
        if (voiceHost->instruments().hasInstrument (pad))
            instrumentNoteOff (pad, pitch);
        else
            voiceHost->instruments().noteOffLast (pad);
    }
    notifySink (offset, pad, 0.0f, false, instrumentPitchFor (pad, pitch));
}

void AudioEngine::releaseInstrumentNote (int pad) noexcept
{
    if (! validPad (pad))
        return;

    auto& held = heldInstrumentNotes[(size_t) pad];
    if (held.sourcePad >= 0 && held.note >= 0)
    {
        // Another pad of the bank holding the same note takes it over; nothing is sent.
        auto handedOver = false;
        for (int other = 0; other < numPads && ! handedOver; ++other)
        {
            auto& candidate = heldInstrumentNotes[(size_t) other];
            if (other != pad && candidate.sourcePad == held.sourcePad && candidate.note == held.note)
            {
                // If pads 3 and 7 hold the same note, releasing 3 leaves 7 with one extra hold.
                // Releasing 7 then sends two note-offs, one for each note-on, and the note does
                // not stop while 7 is still down.
                candidate.extraHolds += held.extraHolds + 1;
                handedOver = true;
            }
        }

        if (! handedOver)
            for (int i = 0; i <= held.extraHolds; ++i)
                voiceHost->instruments().noteOff (held.sourcePad, held.note);
    }
    held = {};
}

//==============================================================================
void AudioEngine::refreshVoiceFilters (PadVoice& voice) noexcept
{
    const auto pad = voice.getPad();
    // Voices started from an override record keep their filter; live pad changes must not reach
    // them.
    if (! validPad (pad) || voice.hasFixedSettings())
        return;

    const auto source = voice.getSourcePad();
    const auto* parameters = padManager.getPadParametersByIndex (validPad (source) ? source : pad);
    if (parameters != nullptr)
        voice.applyFilterSettings (filterSettingsFor (parameters->getLiveSnapshot()));
}

void AudioEngine::refreshAllVoiceFilters() noexcept
{
    // Voices that are not sounding are passed over, as a new start brings its own filter settings.
    for (int i = 0; i < PadVoiceHost::numVoices; ++i)
        if (auto& voice = voiceHost->voice (i); voice.isSounding())
            refreshVoiceFilters (voice);
}
} // namespace tulo
