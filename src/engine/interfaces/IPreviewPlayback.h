#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** Plays a file once, flat, outside the pads and the mixer. Message thread. */
class IPreviewPlayback
{
public:
    virtual ~IPreviewPlayback() = default;

    virtual void previewFile (const juce::File& file) = 0;
    virtual void stopPreview() = 0;
    virtual bool isPreviewPlaying() const = 0;
    virtual int previewStartCount() const = 0;
};
} // namespace tulo
