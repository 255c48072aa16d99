#pragma once

#include "engine/LoadResult.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace tulo
{
/** How an edited or derived buffer enters the sample cache: the caller cuts the pad's voice
    first, commits the buffer under its key, then points the pad at the key. Message thread. */
class ISampleCommitter
{
public:
    virtual ~ISampleCommitter() = default;

    /** Stores the buffer under the key (new audio replaces what the key held); a null
        buffer fails with "Null processed buffer". */
    virtual LoadResult commitSampleToPad (const juce::String& key, std::unique_ptr<juce::AudioBuffer<float>> buffer, double sampleRate) = 0;

    /** Stops the pad's voice in the next block so nothing plays the old buffer. */
    virtual void cutPadForCommit (int pad) = 0;

    /** True when a buffer is stored under the key, so that a new render can take a key of
        its own instead of replacing audio that a pad or an undo step may still name. A
        committer without a store of its own holds nothing. */
    virtual bool holdsSampleKey (const juce::String& key) const
    {
        juce::ignoreUnused (key);
        return false;
    }
};
} // namespace tulo
