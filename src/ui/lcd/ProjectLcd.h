#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** Lines for the LCD and how long they stay before the page comes back. */
struct LcdLines
{
    juce::StringArray lines;
    int durationMs = 0;
};

/** Where the project verbs put their short LCD reports: the master control panel's LCD.
    Message thread. */
class IProjectLcd
{
public:
    virtual ~IProjectLcd() = default;

    /** Up to four lines, shown for the time, then the current page again. */
    virtual void showLcdLinesTransient (const juce::StringArray& lines, int durationMs) = 0;
};

/** The end of a load: "Loaded " and the name with its details, or "Load failed" and the
    message's first two lines. */
LcdLines projectLoadedLines (bool ok, const juce::String& nameOrMessage, int fixedCount, const juce::String& detail, const juce::String& secondDetail);
/** The end of a save: "Saved " and the file's name (its folder below when that is not the
    projects folder), or "Save failed" and the message's first two lines. */
LcdLines projectSaveFinishedLines (bool ok, const juce::String& pathOrMessage, const juce::File& projectsFolder);
} // namespace tulo
