#pragma once

#include "sampleproc/RenderVariantKey.h"
#include "sampleproc/stretch/TimeStretchEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace tulo
{
class EditHistory;
class IEditorPlayback;
class IPadManager;
class ISampleCommitter;
class PadParameters;
class SampleCache;
struct InputStageSwitches;

/** Reverse, normalise, input gain and time-stretch of a pad's sample. Each reads the pad's
    buffer from the sample cache by its render-variant key, stores the derived buffer under
    a key built from the old one (or switches to a key already cached), points the pad at it
    and records the change as one undoable pad edit. Nothing is written to disk: a derived
    render lives in the cache and is named by its key.

    Every operation takes a pad 0..31 and returns a small code for the caller to turn into a
    message; a failure changes nothing. Message thread only. */
class PadDerivedRenderer
{
public:
    /** The pad manager is not owned and must outlive the renderer. */
    explicit PadDerivedRenderer (IPadManager& padManager);

    /** The engine's cache and committer are required; none of these is owned. */
    void setSampleCache (SampleCache* cache) { sampleCache = cache; }
    void setCommitter (ISampleCommitter* committer) { sampleCommitter = committer; }
    /** Without a history the edits still apply but leave no undo step. */
    void setEditHistory (EditHistory* history) { editHistory = history; }
    /** What the undo steps cut the pad's sounding voice with; may stay null. */
    void setVoiceCutter (IEditorPlayback* cutter) { voiceCutter = cutter; }

    /** 0 reversed, 1 back to forward, 2 failed. */
    int reversePad (int pad);
    /** 0 normalised, 1 silent sample, 2 nothing to do (already at or above full scale), 3 failed. */
    int normalizePad (int pad);
    /** gainDb is clamped to 0..40. 0 rendered, 1 switched back to the ungained sample,
        2 unchanged, 3 failed. */
    int setInputGain (int pad, int gainDb);
    /** Normalises the options in place. 0 stretched, 1 unchanged, 2 failed. */
    int timeStretchPad (int pad, TimeStretchEngine::Options& options);

    /** The engine's analog input stage driven by gainDb (nothing at 0 or below), with the
        output scaled back by the drive unless make-up is off, and the stage's analog-model
        switches as the engine has them. A rate that is not above 0 counts as 44.1 kHz. */
    static void applyInputGainStage (juce::AudioBuffer<float>& buffer, int gainDb, bool makeupOff, double sourceRate,
                                     const InputStageSwitches& switches);

    /** Whether `replayEdit` rebuilds what the token's render made, from the same sound, with
        nothing else involved: normalise, reverse and time-stretch. Any thread. */
    static bool replaysExactly (const RenderVariantKey::Token& token) noexcept;

    /** One edit of a key rebuilt on a buffer at its rate, as the render that first wrote it
        did; tokens it does not rebuild leave the buffer alone. False when a stretch fails.
        Any thread. */
    static bool replayEdit (juce::AudioBuffer<float>& buffer, double rate, const RenderVariantKey::Token& token);

    /** Hears "Reverse ", "Normalize ", "Input Gain " or "Stretch " and the pad label (A1..D8)
        after each successful operation. */
    std::function<void (const juce::String&)> onStatus;

private:
    struct Edit;

    bool begin (int pad, Edit& edit) const;
    void finish (Edit& edit, const juce::String& newKey, const juce::String& status, const juce::String& label,
                 const std::function<void (PadParameters&)>& updates);
    bool commit (const juce::String& key, juce::AudioBuffer<float> buffer, double rate);
    InputStageSwitches currentSwitches() const;

    IPadManager& padManager;
    SampleCache* sampleCache = nullptr;
    ISampleCommitter* sampleCommitter = nullptr;
    EditHistory* editHistory = nullptr;
    IEditorPlayback* voiceCutter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadDerivedRenderer)
};
} // namespace tulo
