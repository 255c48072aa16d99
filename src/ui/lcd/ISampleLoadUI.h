#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** Where pads and drops report the outcome of a sample load: the LCD of the master control
    panel, which shows a text for a moment and then restores its page. Loads outlive the
    editor that started them, so their completions hold it by weak reference. Message thread. */
class ISampleLoadUI
{
public:
    virtual ~ISampleLoadUI() = default;

    virtual void showLcdMessage (const juce::String& text) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ISampleLoadUI)
};
} // namespace tulo
