#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** What the sample editors play and watch. Message thread. */
class IEditorPlayback
{
public:
    virtual ~IEditorPlayback() = default;

    virtual void playPadFromEditor (int pad) = 0;
    virtual void cutPadFromEditor (int pad) = 0;

    /** Moves the playing region of the pad's sounding voices (fractions of the sample). */
    virtual void setPlayingRegion (int pad, float start, float end, float loop) = 0;

    /** The play position, in samples of its buffer, of the pad's most recently started
        voice; −1 when none plays it. May be one block old. */
    virtual juce::int64 editorPlayhead (int pad) = 0;
};
} // namespace tulo
