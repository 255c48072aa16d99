#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** Where pads and drops report the outcome of a sample load: the LCD of the master control
    panel, which shows a text for a moment and then restores its page. Message thread. */
class ISampleLoadUI
{
public:
    virtual ~ISampleLoadUI() = default;

    virtual void showLcdMessage (const juce::String& text) = 0;
};
} // namespace tulo
