#pragma once

#include "engine/dsp/DeclickFade.h"
#include "engine/voice/PadEnvelope.h"
#include "engine/voice/VoiceFilters.h"
#include "engine/voice/VoiceSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace tulo
{
class AdcModel;
class PadParameters;

/** Plays one sample buffer once: steps through it at a pitch-dependent rate, loops a region
    a limited number of times, shapes the level with the pad envelope and a 1.5 ms declick,
    emulates the 12-bit output converter, applies the pad's audio mode and the three voice
    filters, pans with an equal-power law and adds the result into a stereo buffer.

    In external-rate mode (the editor and turntable playback) the owner writes a speed
    factor that the voice follows smoothly, the envelope is bypassed, and the position wraps
    instead of ending.

    Everything runs on the audio thread except the readers marked "any thread": the sounding
    flag, the pad, the source pad and the published play position are atomic. Nothing here
    allocates, locks or waits. */
class PadVoice
{
public:
    enum class PitchMode
    {
        sp1200 = 0, // the machine's stepped pitch and its sample-and-hold read
        clean = 1 // windowed-sinc interpolation
    };

    enum class AudioMode
    {
        stereo = 0,
        monoSum = 1,
        monoL = 2,
        monoR = 3
    };

    static constexpr double declickMilliseconds = 1.5;

    /** One stereo sample in place: both sides the sum's half, the left, the right, or as it is. */
    static void applyAudioMode (AudioMode mode, float& left, float& right) noexcept
    {
        switch (mode)
        {
            case AudioMode::monoSum: left = right = (left + right) * 0.5f; break;
            case AudioMode::monoL: right = left; break;
            case AudioMode::monoR: left = right; break;
            case AudioMode::stereo: break;
        }
    }

    PadVoice();

    /** Stores the engine rate and prepares envelope, filters and declick for it. While the
        engine is stopped. */
    void prepare (double rate);

    /** Silent and free: no buffer, published values −1, every state cleared. */
    void reset();

    /** Starts playing `buffer` (which must outlive the voice's use of it; none is silent).
        `pitch` is in semitones, rounded to whole ones; `bufferRate` the buffer's own rate;
        `sourcePad` the pad whose strip the voice feeds (−1: `pad`); `quantisePitch` steps the
        machine pitch ratio by 1/128. `parameters`, when given, supplies live volume, pan,
        audio mode, clean and fine pitch. With `fixedSettings` the voice keeps the settings it
        starts with (a preview, a hit with its own mix values): live pad changes skip it. */
    void start (const juce::AudioBuffer<float>* buffer, float velocity, int pad, float pitch,
                const EnvelopeSettings& envelopeSettings, const FilterSettings& filterSettings,
                const VoiceSettings& voiceSettings, const PadParameters* parameters,
                double bufferRate, bool fixedSettings, int sourcePad, bool quantisePitch);

    /** Adds `count` samples into `destination` from sample `first` on. Returns how many it
        played before it stopped (all of them while it still sounds). */
    int render (juce::AudioBuffer<float>& destination, int first, int count) noexcept;

    /** The host's render, in three steps over all its voices so that the voices' filters can
        run two voices side by side: `renderHeld` renders as `render` does, but keeps the
        samples before the filters; `filterHeld` (or `filterHeldSideBySide` for two voices or four) filters them; and
        `addHeld`, called for the voices in the order they rendered, adds them, so that a bus
        sums them in the order `render` would. The destination must stay valid until then; a
        render longer than `prepareToHold`'s capacity renders as `render`. Audio thread. */
    int renderHeld (juce::AudioBuffer<float>& destination, int first, int count) noexcept;
    void filterHeld() noexcept;
    static void filterHeldSideBySide (PadVoice& first, PadVoice& second) noexcept;
    static void filterHeldFourSideBySide (PadVoice* const* voices) noexcept;
    void addHeld() noexcept;
    /** Held samples wait for their filters. */
    bool needsHeldFilters() const noexcept { return held.count > 0 && ! held.filtered; }

    /** Room for `renderHeld`'s longest render; while the engine is stopped. */
    void prepareToHold (int capacity);

    /** Fades out (1.5 ms) and moves the envelope into its release. */
    void release() noexcept;

    /** Only the fade-out: the host's choke of a channel. */
    void releaseDeclickOnly() noexcept;

    /** release, but only for a gated pad. A note-off during the fade-in waits for it to
        finish, so that the shortest gate (a press and its release in one block) is still
        heard as a faded grain. */
    void noteOff() noexcept;

    /** Moves the region of a sounding voice (fractions of the buffer); the play position stays. */
    void setRange (float startFraction, float endFraction, float loopFraction) noexcept;

    /** Preset 0..4 (0 off) and brightness of both Chebyshev filters. */
    void setChebyshev (int preset, float brightness) noexcept;

    /** A live filter change from the pad while the voice sounds. */
    void applyFilterSettings (const FilterSettings& settings) noexcept;

    /** Plays on in a longer copy of the same sound (a sample that grows while it plays). */
    void replaceBuffer (const juce::AudioBuffer<float>* newBuffer) noexcept;

    /** External-rate voices: a short fade-out, a jump to the position (within the region),
        and a fade back in. */
    void seek (juce::int64 targetPosition) noexcept;

    /** The sample nearest the position (halves away from zero), clamped to the buffer. */
    float sampleAt (int channel, double atPosition) const noexcept;

    //==============================================================================
    /** The host's options, set before `start` or before each render. */
    void setLoopLimit (int limit, int fadeStartRepeat) noexcept;
    void setConverter (const AdcModel* model) noexcept { converter = model; }
    void setDacModelActive (bool active) noexcept { dacModelActive = active; }
    void setVcaZipperActive (bool active) noexcept { envelope.setQuantise (active); }
    void setCleanPitchAllowed (bool allowed) noexcept { cleanPitchAllowed = allowed; }

    /** External-rate mode: the owner writes a speed factor into `*rate` (none: normal mode).
        The owner also sets holdWithoutEnvelope. */
    void setExternalRate (const double* rate) noexcept { externalRate = rate; }
    void setHoldWithoutEnvelope (bool hold) noexcept { holdWithoutEnvelope = hold; }

    //==============================================================================
    bool isSounding() const noexcept { return sounding.load (std::memory_order_acquire); } // any thread
    int getPad() const noexcept { return pad.load (std::memory_order_relaxed); } // any thread
    int getSourcePad() const noexcept { return sourcePad.load (std::memory_order_relaxed); } // any thread
    juce::int64 getPlayPosition() const noexcept { return playPosition.load (std::memory_order_relaxed); } // any thread
    float getPlatterAngle() const noexcept { return platterAngle.load (std::memory_order_relaxed); } // any thread
    juce::int64 getSamplesPerRevolution() const noexcept { return samplesPerRevolution.load (std::memory_order_relaxed); } // any thread

    const juce::AudioBuffer<float>* getBuffer() const noexcept { return buffer.load (std::memory_order_acquire); } // any thread
    int getStart() const noexcept { return regionStart; }
    int getEnd() const noexcept { return regionEnd; }
    bool isLooping() const noexcept { return looping; }
    int getLoopCount() const noexcept { return loopCount; }
    double getPosition() const noexcept { return position; }
    double getStep() const noexcept { return step; }
    int getChannelAssignment() const noexcept { return channelAssignment; }
    int getMixGroup() const noexcept { return mixGroup; }
    int getTriggerMode() const noexcept { return triggerMode; }
    AudioMode getAudioMode() const noexcept { return audioMode; }
    PitchMode getPitchMode() const noexcept { return pitchMode; }
    float getPitchSemitones() const noexcept { return pitchSemitones; }
    bool hasFixedSettings() const noexcept { return fixedSettings; }
    bool hasExternalRate() const noexcept { return externalRate != nullptr; }
    PadEnvelope::Stage getEnvelopeStage() const noexcept { return envelope.getStage(); }
    float getEnvelopeLevel() const noexcept { return envelope.getLevel(); }
    DeclickFade::State getDeclickState() const noexcept { return declick.getState(); }

private:
    /** What `renderHeld` keeps for `addHeld`: the samples, their scales and offsets in the
        destination, and the pan gains they are added with. */
    struct Held
    {
        std::vector<float> lefts, rights, scales;
        std::vector<int> offsets;
        int capacity = 0;
        int count = 0;
        bool filtered = true;
        float gainLeft = 0.0f, gainRight = 0.0f;
        float* outLeft = nullptr;
        float* outRight = nullptr;
    };

    int renderStretches (juce::AudioBuffer<float>& destination, int first, int count, bool hold) noexcept;
    void refreshLiveValues() noexcept;
    void setPan (float newPan, bool force) noexcept;
    float loopFade() const noexcept;
    void setCleanPitch (float semitones, bool force) noexcept;
    void setFineCents (float cents, bool force) noexcept;
    void publishPositions (double revolution) noexcept;

    std::atomic<const juce::AudioBuffer<float>*> buffer { nullptr };
    double position = 0.0;
    double step = 1.0;
    int regionStart = 0;
    int regionEnd = 0;
    bool looping = false;
    int loopStart = 0;
    double loopLength = 0.0;
    int loopCount = 0;
    int loopLimit = 7;
    int loopFadeStart = 3;
    float velocity = 1.0f;
    float pitchSemitones = 0.0f;
    float cleanPitch = 0.0f;
    double cleanRatio = 1.0;
    float fineCents = 0.0f;
    double fineRatio = 1.0;
    PitchMode pitchMode = PitchMode::sp1200;
    const double* externalRate = nullptr;
    bool holdWithoutEnvelope = false;
    bool releaseWhenOpen = false; // a gate ended during the fade-in
    int seekState = 0; // 0 idle, 1 fading out, 2 fading in
    double seekFade = 1.0;
    juce::int64 seekTarget = -1;
    double platterPhase = 0.0;
    double smoothedRate = 0.0;
    std::atomic<int> pad { -1 };
    std::atomic<int> sourcePad { -1 };
    std::atomic<bool> sounding { false };
    std::atomic<juce::int64> playPosition { -1 };
    std::atomic<float> platterAngle { -1.0f };
    std::atomic<juce::int64> samplesPerRevolution { -1 };
    float volume = 1.0f;
    float pan = 0.0f;
    float gainLeft = 0.70710678f;
    float gainRight = 0.70710678f;
    const PadParameters* padParameters = nullptr;
    AudioMode audioMode = AudioMode::stereo;
    int triggerMode = 0;
    int channelAssignment = 0;
    int mixGroup = 0;
    bool fixedSettings = false;
    bool cleanPitchAllowed = false;
    bool dacModelActive = false;
    const AdcModel* converter = nullptr;
    double sampleRate = 44100.0;
    PadEnvelope envelope;
    VoiceFilters filters;
    DeclickFade declick;
    Held held;

    JUCE_DECLARE_NON_COPYABLE (PadVoice)
};
} // namespace tulo
