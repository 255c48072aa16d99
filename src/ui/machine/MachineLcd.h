#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** The master control panel's LCD as the machine view's verbs reach it: a few lines shown for
    a while, after which the panel restores its page. Message thread. */
class IMachineLcd
{
public:
    virtual ~IMachineLcd() = default;

    virtual void showLcdLinesTransient (const juce::StringArray& lines, int durationMs) = 0;
    /** Ends a save or export progress display, drawing the home screen again when one showed. */
    virtual void endProgressDisplay() {}
};

/** What an export's end shows on the LCD, and for how long. */
struct ExportFinishedLines
{
    juce::StringArray lines;
    int durationMs = 0;
};

/** "Export failed" and at most two non-empty lines of `message`, each cut to 20 characters. */
juce::StringArray exportFailedLines (const juce::String& message);
/** The success, cancel or failure lines of an export that ended. */
ExportFinishedLines exportFinishedLines (bool ok, bool cancelled, const juce::String& name, const juce::String& detail, const juce::String& message);
} // namespace tulo
