#pragma once

#include "engine/DeferredReleaseList.h"
#include "engine/TransportState.h"
#include "engine/voice/PadVoice.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace tulo
{
/** One built click: its samples and their rate. Never changed once published. */
struct MetronomeSound
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
};

/** Clicks on the beat grid of the running transport, accents the first beat of each bar an
    octave up, and plays a four-click count-in on request, through a voice of its own so a
    click starts at any sample and rings across blocks.

    A sound change builds a new sound and publishes it whole; the old one is retired and
    freed only once no render can still start it and the voice no longer plays it.

    Settings and sound changes run on the message thread; `requestCountIn` on any thread;
    `prepare` while rendering is stopped; `render` on the audio thread. */
class Metronome
{
public:
    static constexpr const char* customFileName = "metronome-custom.wav";
    static constexpr const char* classicResourceName = "metronome-classic.wav";

    explicit Metronome (const RenderCounters* counters);

    /** The voice's rate; rebuilds the current sound, whose synthesised forms depend on it. */
    void prepare (double engineRate);

    void setMode (int mode) noexcept { metronomeMode.store (mode, std::memory_order_relaxed); }
    int getMode() const noexcept { return metronomeMode.load (std::memory_order_relaxed); }
    void setRate (int rate) noexcept { metronomeRate.store (rate, std::memory_order_relaxed); }
    int getRate() const noexcept { return metronomeRate.load (std::memory_order_relaxed); }
    void setGain (float gain) noexcept { metronomeGain.store (gain, std::memory_order_relaxed); }
    float getGain() const noexcept { return metronomeGain.load (std::memory_order_relaxed); }

    /** Beat unit of a rate setting in quarter notes: 0 half, 1 quarter, 2 eighth, 3 sixteenth. */
    static double beatUnit (int rate) noexcept;

    /** Builds the named sound ("default", "classic", "custom", "sine", "square", "noise";
        anything else is classic) and publishes it. */
    void setSound (const juce::String& name);
    juce::String getSoundName() const;
    void reloadSound() { setSound (getSoundName()); }

    /** The folder "metronome-custom.wav" lives in (the settings file's folder). */
    void setCustomFolder (const juce::File& folder);
    juce::File customFile() const;

    /** Takes at most one second of the source and writes it as 16-bit WAV over the custom
        file, through a temporary file beside it; the old file stays unless the new one is
        complete. False when the source cannot be read or is empty, or the target cannot be
        written. */
    bool importCustomSound (const juce::File& source, juce::AudioFormatManager& formats);

    /** The format registry the sound builds use (the sample cache's). */
    void setFormatManager (juce::AudioFormatManager* formats) noexcept { formatManager = formats; }

    void requestCountIn() noexcept { countInRequested.store (true, std::memory_order_release); }
    /** Any thread: the next render plays one click of the current sound at the gain,
        whatever the transport does, so the user can hear a sound before using it. */
    void requestPreview() noexcept { previewRequested.store (true, std::memory_order_release); }
    bool isCountingIn() const noexcept { return clicksLeft > 0; }

    /** Audio thread: adds the block's clicks into the first two channels of `target`. */
    void render (juce::AudioBuffer<float>& target, const TransportState& transport, int numSamples, double sampleRate,
                 bool recordArmed, bool offline) noexcept;

    /** The published sound; valid while the render that read it runs. */
    const MetronomeSound* currentSound() const noexcept { return published.load (std::memory_order_acquire); }

    int countRetired (juce::int64 nowMs) const { return retired.countExpired (nowMs); }
    int collectRetired (juce::int64 nowMs) { return retired.collect (nowMs); }
    int numRetired() const { return retired.size(); }

    /** The synthesised click of a name at a rate (no file, no resource): for tests and builds. */
    static std::unique_ptr<MetronomeSound> synthesise (const juce::String& name, double sampleRate);
    /** The first second at most of a WAV stream; null when it holds no samples. */
    static std::unique_ptr<MetronomeSound> decodeWav (std::unique_ptr<juce::InputStream> stream, juce::AudioFormatManager& formats);

private:
    std::unique_ptr<MetronomeSound> build (const juce::String& name) const;
    void startClick (float level, float pitch, const MetronomeSound& sound) noexcept;

    std::atomic<int> metronomeMode { 0 };
    std::atomic<int> metronomeRate { 1 };
    std::atomic<float> metronomeGain { 0.5f };

    juce::String soundName { "default" };
    juce::CriticalSection nameLock;
    juce::File customFolder;
    juce::AudioFormatManager* formatManager = nullptr;
    double engineRate = 0.0;

    std::unique_ptr<MetronomeSound> owned;
    std::atomic<const MetronomeSound*> published { nullptr };
    DeferredReleaseList<MetronomeSound> retired;

    PadVoice voice;
    std::atomic<bool> countInRequested { false };
    std::atomic<bool> previewRequested { false };
    int clicksLeft = 0;
    int samplesToNext = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Metronome)
};
} // namespace tulo
