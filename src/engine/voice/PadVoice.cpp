/*
 * Plays one pad voice: start() loads region, pitch, gains and fades, and each render steps a
 * fractional position through the source, adding the result to the destination. Audible samples
 * gather in stretches of up to 64, which pass through the converter model, the audio mode, the
 * filters and the pan in that order. A plain one-shot is computed in runs; loops, fades and an
 * external platter rate go sample by sample. renderHeld() stops short of filters and mix, so that
 * several voices' filters can run side by side before addHeld() mixes them. The voice resets
 * itself when its fade or envelope is over.
 */
#include "engine/voice/PadVoice.h"

#include "engine/dsp/AdcModel.h"
#include "engine/dsp/DacQuantizer.h"
#include "engine/dsp/TargetClones.h"
#include "engine/voice/VoicePositions.h"
#include "engine/voice/VoiceReader.h"
#include "engine/voice/VoiceRegion.h"
#include "state/PadParameterRules.h"
#include "state/PadParameters.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<juce::int64>::is_always_lock_free);

    // Compared with envelope × velocity × fades, before the volume. Quieter samples are neither
    // read nor filtered.
    constexpr float silentGain = 0.0001f;
    // A seek fades down over 48 samples and up over another 48.
    constexpr double seekFadeStep = 1.0 / 48.0;
    const float logLoopFadeFloor = std::log (1.0e-5f); // a loop fades out to −100 dB

    double fraction (double value) noexcept { return value - std::floor (value); }

    PadVoice::AudioMode audioModeFrom (int mode) noexcept
    {
        return static_cast<PadVoice::AudioMode> (juce::jlimit (0, 3, mode));
    }

    // The block form, working in place. Both sides are written in the mono modes, so the later
    // stages need not know the mode.
    void applyAudioModeToBlock (PadVoice::AudioMode mode, float* left, float* right, int n) noexcept
    {
        switch (mode)
        {
            case PadVoice::AudioMode::monoSum:
                for (int i = 0; i < n; ++i)
                    left[i] = right[i] = (left[i] + right[i]) * 0.5f;
                break;
            case PadVoice::AudioMode::monoL: std::copy (left, left + n, right); break;
            case PadVoice::AudioMode::monoR: std::copy (right, right + n, left); break;
            case PadVoice::AudioMode::stereo: break;
        }
    }

    /** Adds scale × sample × gain at each offset; a stretch without gaps (the usual case) in one
        straight loop. */
    TULO_TARGET_CLONES void addPanned (const float* samples, const float* scales, const int* offsets, int n, float gain, float* out) noexcept
    {
        // The offsets ascend, so last minus first equals n − 1 only when there is no gap: 10, 11,
        // 12, 13 gives 3 for n = 4. n must be at least 1; the callers return early on an empty
        // stretch.
        if (offsets[n - 1] - offsets[0] == n - 1)
        {
            auto* dense = out + offsets[0];
            for (int j = 0; j < n; ++j)
                dense[j] += scales[j] * samples[j] * gain;
            return;
        }
        for (int j = 0; j < n; ++j)
            out[offsets[j]] += scales[j] * samples[j] * gain;
    }

    /** The gains of a run as the voice takes them one at a time, the envelope's times the
        velocity, and the scale of each (gain × volume × fade); true when every one is audible,
        so that the run needs no gathering. */
    TULO_TARGET_CLONES bool scaleRun (const float* envelopeGains, int n, float velocity, float volume, float fade, float* scales) noexcept
    {
        // Counted without leaving the loop early, which keeps it free of branches. The test uses
        // the gain before the volume, so a voice turned down to 0 still feeds its filters.
        int audible = 0;
        for (int j = 0; j < n; ++j)
        {
            const auto gain = envelopeGains[j] * velocity;
            scales[j] = gain * volume * fade;
            audible += gain >= silentGain ? 1 : 0;
        }
        return audible == n;
    }
} // namespace

PadVoice::PadVoice()
{
    prepare (sampleRate);
    reset();
}

void PadVoice::prepare (double rate)
{
    sampleRate = rate;
    envelope.prepare (rate);
    filters.prepare (rate);
    declick.prepare (rate, declickMilliseconds);
}

// Returns the voice to silence and publishes −1 for positions that do not exist. The held store is
// deliberately outside this: a voice that ends during a held render is reset at once, while its
// gathered samples still wait for addHeld(). Volume, pan and the external rate also stay.
void PadVoice::reset()
{
    sounding.exchange (false);
    pad.exchange (-1);
    sourcePad.exchange (-1);
    playPosition.store (-1, std::memory_order_relaxed);
    platterAngle.store (-1.0f, std::memory_order_relaxed);
    samplesPerRevolution.store (-1, std::memory_order_relaxed);
    buffer.store (nullptr, std::memory_order_release);
    padParameters = nullptr;

    position = 0.0;
    step = 1.0;
    regionStart = regionEnd = 0;
    looping = false;
    loopStart = 0;
    loopLength = 0.0;
    loopCount = 0;
    cleanPitch = 0.0f;
    cleanRatio = 1.0;
    fineCents = 0.0f;
    fineRatio = 1.0;
    seekState = 0;
    seekFade = 1.0;
    seekTarget = -1;
    platterPhase = 0.0;
    smoothedRate = 0.0;

    envelope.reset();
    filters.clear();
    declick.reset();
    releaseWhenOpen = false;
}

// Sets every playing value before `sounding` goes true. prepare() must have set the sample rate,
// which the step and the envelope depend on. The buffer is kept as a plain pointer and not owned,
// so it has to outlive its use here.
void PadVoice::start (const juce::AudioBuffer<float>* newBuffer, float newVelocity, int newPad, float pitch,
                      const EnvelopeSettings& envelopeSettings, const FilterSettings& filterSettings,
                      const VoiceSettings& voiceSettings, const PadParameters* parameters,
                      double bufferRate, bool useFixedSettings, int newSourcePad, bool quantisePitch)
{
    padParameters = parameters;
    buffer.store (newBuffer, std::memory_order_release);
    fixedSettings = useFixedSettings;
    const auto length = newBuffer != nullptr ? newBuffer->getNumSamples() : 0;

    // A null buffer counts as length 0; renderStretches() later returns 0 for it.
    const auto region = VoiceRegion::fromFractions (length, voiceSettings.startFraction, voiceSettings.endFraction, voiceSettings.loopFraction);
    regionStart = region.start;
    regionEnd = region.end;
    looping = region.looping;
    loopStart = region.loopStart;
    loopLength = region.loopLength;
    loopCount = 0;
    position = regionStart;

    volume = voiceSettings.volume;
    audioMode = audioModeFrom (voiceSettings.audioMode);
    triggerMode = voiceSettings.gateMode ? 1 : 0;
    channelAssignment = voiceSettings.channel;
    mixGroup = voiceSettings.outputBus;
    // Forced, here and for the two pitches below, so that the derived gains and ratios are
    // computed even if the value equals the stored one.
    setPan (voiceSettings.pan, true);

    pitchMode = voiceSettings.cleanPitchMode ? PitchMode::clean : PitchMode::sp1200;
    pitchSemitones = std::isfinite (pitch) ? std::round (pitch) : 0.0f;
    // Made from the pitch as passed in, not from the rounded `pitchSemitones`. Clean pitch and
    // cents stay out of `step` and are multiplied in per render, so they can change while the
    // voice sounds.
    step = voicePitchRatio (pitch, pitchMode == PitchMode::clean, quantisePitch) * voiceRateFactor (bufferRate, sampleRate);
    setCleanPitch (voiceSettings.cleanPitch, true);
    setFineCents (voiceSettings.fineCents, true);

    velocity = newVelocity;
    pad.exchange (newPad);
    // A negative source pad means the sound belongs to the played pad itself.
    sourcePad.exchange (newSourcePad >= 0 ? newSourcePad : newPad);

    const auto seconds = length > 0 && sampleRate > 0.0 ? (regionEnd - regionStart) / sampleRate : 0.0;
    envelope.start (envelopeSettings, seconds);
    filters.start (filterSettings);
    declick.startFadeIn();
    releaseWhenOpen = false;

    seekState = 0;
    seekFade = 1.0;
    seekTarget = -1;
    platterPhase = 0.0;
    // Starts at the platter's present rate, so the smoothing does not spin up from 0.
    smoothedRate = externalRate != nullptr ? *externalRate : 0.0;

    // Last, because renderStretches() does nothing while this is false.
    sounding.exchange (true);
}

void PadVoice::setPan (float newPan, bool force) noexcept
{
    // The stored pan is not clamped; outside −1..1 the law would invert a channel's phase.
    newPan = clampFinite (newPan, -1.0f, 1.0f, 0.0f);
    if (! force && newPan == pan)
        return;

    pan = newPan;
    // Equal power: pan 0 gives an angle of π/4 and about 0.707 on both sides, −1 gives left 1 and
    // right 0, so the summed power stays the same across the range.
    const auto theta = (pan + 1.0f) * 0.5f * juce::MathConstants<float>::halfPi;
    gainLeft = std::cos (theta);
    gainRight = std::sin (theta);
}

void PadVoice::setCleanPitch (float semitones, bool force) noexcept
{
    semitones = limitCleanPitch (semitones);
    if (! force && semitones == cleanPitch)
        return;

    cleanPitch = semitones;
    // Twelve semitones double the reading speed. Kept as a ratio so that the power is computed on
    // a change and not per block.
    cleanRatio = std::pow (2.0, cleanPitch / 12.0);
}

void PadVoice::setFineCents (float cents, bool force) noexcept
{
    cents = limitFineCents (cents);
    if (! force && cents == fineCents)
        return;

    fineCents = cents;
    // 1200 cents make an octave, so +100 cents gives about 1.0595.
    fineRatio = std::pow (2.0, fineCents / 1200.0);
}

void PadVoice::refreshLiveValues() noexcept
{
    // Without parameters the voice keeps the values start() gave it.
    if (padParameters == nullptr)
        return;

    // Read once per render call, so volume, mode and pitch are constant within a block.
    const auto& live = padParameters->getLiveSnapshot();
    volume = live.volume.get();
    setPan (live.pan.get(), false);
    audioMode = audioModeFrom (live.audioMode.get());
    // While clean pitch is not allowed it is held at 0, a ratio of 1.
    setCleanPitch (cleanPitchAllowed ? live.turntableCleanPitch.get() : 0.0f, false);
    setFineCents (live.finePitchCents.get(), false);
}

// Fades evenly in decibels over the repeats from `loopFadeStart` to `loopLimit`. With start 4 and
// limit 8, halfway through the pass where loopCount is 5, x is (0.5 + 5 − 4) / 4 = 0.375, which is
// −37.5 dB or a gain of about 0.013. Called only while looping, since it divides by `loopLength`;
// before the loop start the pass counts as not begun.
float PadVoice::loopFade() const noexcept
{
    const auto intoPass = position < loopStart ? 0.0 : (position - loopStart) / loopLength;
    const auto x = (intoPass + loopCount - loopFadeStart) / static_cast<double> (loopLimit - loopFadeStart);
    if (x <= 0.0)
        return 1.0f;
    return std::exp (logLoopFadeFloor * static_cast<float> (std::min (x, 1.0)));
}

int PadVoice::render (juce::AudioBuffer<float>& destination, int first, int count) noexcept
{
    return renderStretches (destination, first, count, false);
}

// Allocates, so it belongs in preparation and not in rendering. It also drops whatever was still
// held.
void PadVoice::prepareToHold (int capacity)
{
    // One stretch of room beyond the longest render, so a stretch never needs a check.
    held.capacity = std::max (capacity, 0);
    const auto room = static_cast<size_t> (held.capacity + 64);
    held.lefts.assign (room, 0.0f);
    held.rights.assign (room, 0.0f);
    held.scales.assign (room, 0.0f);
    held.offsets.assign (room, 0);
    held.count = 0;
    held.filtered = true;
}

// Mixes what an earlier call left behind before the store is reused. The held output pointers lead
// into `destination`, so that buffer must stay in place until addHeld() has run. A count beyond
// the prepared capacity is rendered and mixed directly, with nothing held.
int PadVoice::renderHeld (juce::AudioBuffer<float>& destination, int first, int count) noexcept
{
    if (held.count > 0)
    {
        filterHeld();
        addHeld();
    }
    return renderStretches (destination, first, count, count <= held.capacity);
}

// May be called repeatedly: once `held.filtered` is set, the filters, which carry state from
// sample to sample, are not to run over the same stretch again.
void PadVoice::filterHeld() noexcept
{
    if (! needsHeldFilters())
        return;
    filters.processBlock (held.lefts.data(), held.rights.data(), held.count);
    held.filtered = true;
}

// Filters two held voices in one pass. If either has nothing to filter, each goes through
// filterHeld() alone, where the idle one returns at once.
void PadVoice::filterHeldSideBySide (PadVoice& first, PadVoice& second) noexcept
{
    if (! first.needsHeldFilters() || ! second.needsHeldFilters())
    {
        first.filterHeld();
        second.filterHeld();
        return;
    }
    VoiceFilters::processBlockSideBySide (first.filters, first.held.lefts.data(), first.held.rights.data(), first.held.count, second.filters,
                                          second.held.lefts.data(), second.held.rights.data(), second.held.count);
    first.held.filtered = second.held.filtered = true;
}

// Expects four valid pointers. The first voice without filter work sends all four to the pairwise
// form; no sample has been touched by then, since the loop only collects pointers.
void PadVoice::filterHeldFourSideBySide (PadVoice* const* voices) noexcept
{
    VoiceFilters* filters[4];
    float* lefts[4];
    float* rights[4];
    int counts[4];
    for (int v = 0; v < 4; ++v)
    {
        auto& voice = *voices[v];
        if (! voice.needsHeldFilters())
        {
            filterHeldSideBySide (*voices[0], *voices[1]);
            filterHeldSideBySide (*voices[2], *voices[3]);
            return;
        }
        filters[v] = &voice.filters;
        lefts[v] = voice.held.lefts.data();
        rights[v] = voice.held.rights.data();
        counts[v] = voice.held.count;
    }
    VoiceFilters::processFourSideBySide (filters, lefts, rights, counts);
    for (int v = 0; v < 4; ++v)
        voices[v]->held.filtered = true;
}

// Filters first if no batch call has done so, then mixes with the pan gains saved at render time.
// Clearing the count keeps the stretch from being added twice.
void PadVoice::addHeld() noexcept
{
    if (held.count == 0)
        return;
    filterHeld();
    addPanned (held.lefts.data(), held.scales.data(), held.offsets.data(), held.count, held.gainLeft, held.outLeft);
    if (held.outRight != nullptr)
        addPanned (held.rights.data(), held.scales.data(), held.offsets.data(), held.count, held.gainRight, held.outRight);
    held.count = 0;
}

// The body of both render forms. Returns how many samples the voice covered: `count` normally,
// fewer when it ended within the block, 0 when it had nothing to play.
int PadVoice::renderStretches (juce::AudioBuffer<float>& destination, int first, int count, bool hold) noexcept
{
    const auto* source = buffer.load (std::memory_order_relaxed);
    if (! sounding.load (std::memory_order_relaxed) || source == nullptr)
        return 0;

    first = std::max (first, 0);
    // Cut to the room left in the destination; a `first` beyond its end makes this negative and
    // the next test returns.
    count = std::min (count, destination.getNumSamples() - first);
    if (count <= 0 || destination.getNumChannels() == 0)
        return 0;

    const auto length = source->getNumSamples();
    const auto numChannels = source->getNumChannels();
    if (length <= 0 || numChannels <= 0)
    {
        reset();
        return 0;
    }

    // Before the steps below, which use the ratios it may change.
    refreshLiveValues();

    const auto extra = cleanRatio * fineRatio;
    const auto endPos = static_cast<double> (regionEnd - 1);
    const auto external = externalRate != nullptr;
    const auto baseStep = step * extra;
    auto effectiveStep = baseStep;

    double revolution = 0.0, wrapLength = 0.0, rateSmoothing = 0.0;
    if (external)
    {
        // One turn is 1.8 s of output at `step`: 86400 source samples at step 1 and 48000 Hz. A
        // sound shorter than a turn still wraps only after a full one, with silence in between.
        revolution = step * 1.8 * sampleRate;
        wrapLength = std::max (revolution, endPos - regionStart);
        // A one-pole smoothing with a 5 ms time constant: after 240 samples at 48000 Hz about 63 %
        // of a rate change is done.
        rateSmoothing = 1.0 - std::exp (-1.0 / (sampleRate * 0.005));
    }

    const VoiceReader reader (*source, regionStart, regionEnd - 1, external || pitchMode == PitchMode::clean, extra);
    auto* outLeft = destination.getWritePointer (0, first);
    auto* outRight = destination.getNumChannels() > 1 ? destination.getWritePointer (1, first) : nullptr;
    const auto* inl = dacModelActive && converter != nullptr ? &converter->getInlTable() : nullptr;
    const auto monoSource = numChannels == 1;
    // Settings change only between blocks, so a voice whose filters all rest skips them for the block.
    const auto filtered = ! filters.isIdle();

    // The audible samples gather in stretches; the converter model, the audio mode, the filters
    // and the pan then run over a stretch at a time, each stage as it would on one sample at a
    // time (the filters see the same samples in the same order).
    constexpr int stretch = 64;
    float localLefts[stretch], localRights[stretch], localScales[stretch];
    int localOffsets[stretch];
    // A held render gathers its stretches one after another in the held store instead.
    auto* lefts = hold ? held.lefts.data() : localLefts;
    auto* rights = hold ? held.rights.data() : localRights;
    auto* scales = hold ? held.scales.data() : localScales;
    auto* offsets = hold ? held.offsets.data() : localOffsets;
    // Everything addHeld() needs later is saved now, as the pan may have moved by then. Resting
    // filters mark the stretch as filtered from the outset.
    if (hold)
    {
        held.count = 0;
        held.filtered = ! filtered;
        held.gainLeft = gainLeft;
        held.gainRight = gainRight;
        held.outLeft = outLeft;
        held.outRight = outRight;
    }
    int pending = 0;
    // Finishes the pending samples. When holding, the four pointers move on past them and nothing
    // is mixed; `count` within the capacity, as renderHeld() ensures, keeps them inside the store.
    const auto flush = [&]() noexcept
    {
        if (pending == 0)
            return;
        if (inl != nullptr)
        {
            quantizeBlockWithDacError (*inl, lefts, pending);
            // A mono sample reads the same samples into both sides, so their codes are the same.
            if (monoSource)
                std::copy (lefts, lefts + pending, rights);
            else
                quantizeBlockWithDacError (*inl, rights, pending);
        }
        applyAudioModeToBlock (audioMode, lefts, rights, pending);
        if (hold)
        {
            held.count += pending;
            lefts += pending;
            rights += pending;
            scales += pending;
            offsets += pending;
            pending = 0;
            return;
        }
        if (filtered)
            filters.processBlock (lefts, rights, pending);
        addPanned (lefts, scales, offsets, pending, gainLeft, outLeft);
        if (outRight != nullptr)
            addPanned (rights, scales, offsets, pending, gainRight, outRight);
        pending = 0;
    };

    // The usual stretch of a one-shot: the fade open, no loop, no platter, the region's end not
    // yet reached. Nothing but the envelope changes the gain there, so its gains come a run at
    // a time, and the run ends where the per-sample path below would first do anything else.
    // The positions are stepped first (the same sums as one at a time), the audible ones
    // gathered, then read together: no read waits on the step before it.
    float envelopeGains[stretch];
    double positions[stretch], readPositions[stretch];
    // Handles as many samples from k as it can and returns their number; 0 means the region's end
    // is reached and the per-sample path must take over.
    const auto openRun = [&] (int k) noexcept
    {
        // Bounded by the rest of the block and of the stretch, so `pending` can reach 64 but not
        // pass it.
        const auto room = std::min (count - k, stretch - pending);
        const auto run = voicePositions::fill (position, effectiveStep, endPos, room, positions);
        if (run == 0)
            return 0;
        // Exactly as many gains as positions are taken, which keeps the envelope in step with the
        // reading.
        envelope.nextOutputs (envelopeGains, run);
        const auto fade = static_cast<float> (seekFade);
        if (scaleRun (envelopeGains, run, velocity, volume, fade, scales + pending))
        {
            for (int j = 0; j < run; ++j)
                offsets[pending + j] = k + j;
            reader.readRun (positions, effectiveStep, run, lefts + pending, rights + pending);
            pending += run;
        }
        else
        {
            int audible = 0;
            for (int j = 0; j < run; ++j)
            {
                // Written for every sample and kept only for the audible ones, without a branch.
                const auto gain = envelopeGains[j] * velocity;
                // For gains that are audible, silent, audible, the third sample overwrites the
                // second's slot: `audible` ends at 2 and the offsets are k and k + 2.
                readPositions[audible] = positions[j];
                scales[pending + audible] = gain * volume * fade;
                offsets[pending + audible] = k + j;
                audible += gain >= silentGain ? 1 : 0;
            }
            reader.read (readPositions, effectiveStep, audible, lefts + pending, rights + pending);
            pending += audible;
        }
        // May land at or past the end; the per-sample path then starts the release.
        position = positions[run - 1] + effectiveStep;
        if (pending == stretch)
            flush();
        return run;
    };
    // A platter, a loop or a bypassed envelope changes position or gain in ways a run does not
    // cover.
    const auto runsOpen = ! external && ! looping && ! holdWithoutEnvelope;

    for (int k = 0; k < count; ++k)
    {
        // A note-off that came during the fade-in was only remembered; it takes effect here once
        // that fade is over.
        if (releaseWhenOpen && declick.getState() != DeclickFade::State::fadingIn)
            release();

        if (runsOpen && declick.getState() == DeclickFade::State::open)
            if (const auto run = openRun (k); run > 0)
            {
                // One less than the run, as the loop's own increment adds the last.
                k += run - 1;
                continue;
            }

        const auto declickState = declick.getState();
        // The voice is over when its fade-out has completed, or when both envelope and declick
        // rest.
        if (declickState == DeclickFade::State::done
            || (envelope.isIdle() && declickState == DeclickFade::State::idle && ! holdWithoutEnvelope))
        {
            // Before the reset, which clears the filters that this stretch still needs.
            flush();
            // The filters' states go with the reset, so a held stretch is filtered first.
            filterHeld();
            reset();
            return k;
        }

        if (! external)
        {
            if (position >= endPos)
            {
                // The first pass counts too: a limit of 4 plays the region's end four times, with
                // three jumps back. The overshoot is carried over, so position 1000.5 with end 999
                // and loop start 200 continues at 201.5 and the pitch stays even.
                if (looping && loopCount + 1 < loopLimit)
                {
                    ++loopCount;
                    position = position - endPos + loopStart;
                }
                else
                {
                    // The position stands still from here on, so this is reached again on each
                    // sample until the fade is done.
                    release();
                }
            }
        }
        else
        {
            smoothedRate += (*externalRate - smoothedRate) * rateSmoothing;
            effectiveStep = baseStep * smoothedRate;

            // A seek in two halves: fade down, jump while silent, fade up.
            if (seekState == 1)
            {
                seekFade -= seekFadeStep;
                if (seekFade <= 0.0)
                {
                    seekFade = 0.0;
                    // Keeps the platter angle unchanged across the jump. From 50000 to 6800 with a
                    // turn of 86400, the position's share drops by 0.5 and the phase gains 0.5.
                    // Must come before the position is overwritten.
                    if (revolution > 0.0)
                        platterPhase = fraction (platterPhase + (position - static_cast<double> (seekTarget)) / revolution);
                    position = static_cast<double> (seekTarget);
                    seekState = 2;
                }
            }
            else if (seekState == 2)
            {
                seekFade += seekFadeStep;
                if (seekFade >= 1.0)
                {
                    seekFade = 1.0;
                    seekState = 0;
                    seekTarget = -1;
                }
            }
        }

        // Taken for each sample, audible or not, because both calls move their fades on.
        auto gain = (holdWithoutEnvelope ? 1.0f : envelope.nextOutput()) * velocity * declick.nextGain();
        if (looping)
            gain *= loopFade();

        if (gain >= silentGain)
        {
            float left = 0.0f, right = 0.0f;
            // Past the end of the sound a platter plays silence.
            if (! external || position < endPos)
                reader.read (position, effectiveStep, left, right);

            lefts[pending] = left;
            rights[pending] = right;
            scales[pending] = gain * volume * static_cast<float> (seekFade);
            offsets[pending] = k;
            if (++pending == stretch)
                flush();
        }

        if (! external)
        {
            // A finished one-shot stays at its end while the fade runs.
            if (position < endPos)
                position += effectiveStep;
        }
        else
        {
            position += effectiveStep;
            if (wrapLength <= 0.0)
            {
                position = regionStart;
            }
            else
            {
                const auto offset = position - regionStart;
                // The rate can be negative, so the position may leave at either side.
                if (offset < 0.0 || offset >= wrapLength)
                {
                    // Floor handles both directions: offset −100 with a length of 86400 gives −1
                    // and lands on 86300. The phase takes up the distance jumped, which matters
                    // when the wrap length is not a whole number of turns.
                    const auto wraps = std::floor (offset / wrapLength);
                    position -= wraps * wrapLength;
                    if (revolution > 0.0)
                        platterPhase = fraction (platterPhase + wraps * wrapLength / revolution);
                }
            }
        }
    }

    flush();
    // Not needed on the early return above, where reset() has already published −1.
    publishPositions (revolution);
    return count;
}

// Publishes the display values with relaxed stores: each is whole in itself, but a reader may see
// them from different blocks. Angle and turn length are −1 when no platter drives the voice.
void PadVoice::publishPositions (double revolution) noexcept
{
    playPosition.store (static_cast<juce::int64> (roundHalfAwayFromZero (position)), std::memory_order_relaxed);
    if (externalRate != nullptr && step > 0.0 && revolution > 0.0)
    {
        platterAngle.store (static_cast<float> (fraction ((position - regionStart) / revolution + platterPhase)), std::memory_order_relaxed);
        samplesPerRevolution.store (static_cast<juce::int64> (roundHalfAwayFromZero (revolution * cleanRatio * fineRatio)), std::memory_order_relaxed);
    }
    else
    {
        platterAngle.store (-1.0f, std::memory_order_relaxed);
        samplesPerRevolution.store (-1, std::memory_order_relaxed);
    }
}

// Starts the declick fade and lets the envelope release behind it. Clearing the flag stops a
// remembered note-off from releasing again.
void PadVoice::release() noexcept
{
    releaseWhenOpen = false;
    declick.startFadeOut();
    envelope.releaseBehindFade();
}

// Leaves the envelope on its course; the voice ends through the declick alone.
void PadVoice::releaseDeclickOnly() noexcept
{
    releaseWhenOpen = false;
    declick.startFadeOut();
}

void PadVoice::noteOff() noexcept
{
    // The live mode wins over the one from start(), so switching the pad while it sounds affects
    // the coming note-off. Mode 0 plays on regardless.
    const auto mode = padParameters != nullptr ? padParameters->getLiveSnapshot().triggerMode.get() : triggerMode;
    if (mode == 0)
        return;
    // Waiting for the fade-in lets even the shortest tap open fully before it fades out.
    if (declick.getState() == DeclickFade::State::fadingIn)
        releaseWhenOpen = true;
    else
        release();
}

// Moves the region of a sounding voice but not its position. If the new end lies behind the
// position, the next rendered sample loops back or starts the release. Voices on an external rate
// keep their region.
void PadVoice::setRange (float startFraction, float endFraction, float loopFraction) noexcept
{
    const auto* source = buffer.load (std::memory_order_relaxed);
    if (! sounding.load (std::memory_order_relaxed) || source == nullptr || externalRate != nullptr)
        return;

    const auto region = VoiceRegion::fromFractions (source->getNumSamples(), startFraction, endFraction, loopFraction);
    regionStart = region.start;
    regionEnd = region.end;
    looping = region.looping;
    loopStart = region.loopStart;
    loopLength = region.loopLength;
}

void PadVoice::setChebyshev (int preset, float brightness) noexcept
{
    filters.setChebyshev (preset, brightness);
}

void PadVoice::applyFilterSettings (const FilterSettings& settings) noexcept
{
    filters.apply (settings);
}

// Swaps in a longer buffer under a playing one-shot and extends the region to its full length. The
// position stays, so the sound continues without a jump only if the new buffer begins with the
// same audio. Looping and platter voices, and buffers no longer than the present region end, are
// left alone. The old buffer is not freed here.
void PadVoice::replaceBuffer (const juce::AudioBuffer<float>* newBuffer) noexcept
{
    const auto* current = buffer.load (std::memory_order_relaxed);
    if (! sounding.load (std::memory_order_relaxed) || current == nullptr || newBuffer == nullptr
        || externalRate != nullptr || looping || newBuffer->getNumSamples() <= regionEnd)
        return;

    buffer.store (newBuffer, std::memory_order_release);
    regionEnd = newBuffer->getNumSamples();
}

// Asks for a jump that the render loop carries out, so it has no effect without an external rate.
// The upper bound is at least the region start, which keeps the range valid for an empty region. A
// new seek during the fade-up turns back down from the gain reached.
void PadVoice::seek (juce::int64 targetPosition) noexcept
{
    if (externalRate == nullptr)
        return;

    seekTarget = juce::jlimit (static_cast<juce::int64> (regionStart),
                               static_cast<juce::int64> (std::max (regionStart, regionEnd - 1)),
                               targetPosition);
    seekState = 1;
}

float PadVoice::sampleAt (int channel, double atPosition) const noexcept
{
    const auto* source = buffer.load (std::memory_order_relaxed);
    return source != nullptr ? readSampleNearest (*source, channel, atPosition) : 0.0f;
}

// The limit is set first because the fade start is bounded by it: limit 4 with fade start 9 gives
// 3. The two therefore differ by at least 1, which loopFade() needs for its division.
void PadVoice::setLoopLimit (int limit, int fadeStartRepeat) noexcept
{
    loopLimit = std::max (1, limit);
    loopFadeStart = juce::jlimit (0, loopLimit - 1, fadeStartRepeat);
}
} // namespace tulo
