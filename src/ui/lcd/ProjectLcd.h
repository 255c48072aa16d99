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

/** Where the project verbs and the exports put their short LCD reports: the master control panel's LCD.
    Message thread. */
class IProjectLcd
{
public:
    virtual ~IProjectLcd() = default;

    /** Up to four lines, shown for the time, then the current page again. */
    virtual void showLcdLinesTransient (const juce::StringArray& lines, int durationMs) = 0;
    /** Ends a save or export progress display, drawing the home screen again when one showed. */
    virtual void endProgressDisplay() {}

    // The project document's reports. An LCD of lines alone shows the short forms below.
    virtual void onProjectLoaded (bool ok, const juce::String& nameOrMessage, int fixedCount, const juce::String& detail, const juce::String& secondDetail);
    virtual void onProjectSaveStarted() {}
    virtual void onProjectSaveFinished (bool ok, const juce::String& pathOrMessage);
    virtual void onExportStarted (const juce::String& /*title*/, const juce::String& /*detail*/) {}
    virtual void onExportFinished (bool ok, bool cancelled, const juce::String& name, const juce::String& detail, const juce::String& message);
};

/** The end of a load: "Loaded " and the name with its details, or "Load failed" and the
    message's first two lines. */
LcdLines projectLoadedLines (bool ok, const juce::String& nameOrMessage, int fixedCount, const juce::String& detail, const juce::String& secondDetail);
/** The end of a save: "Saved " and the file's name (its folder below when that is not the
    projects folder), or "Save failed" and the message's first two lines. */
LcdLines projectSaveFinishedLines (bool ok, const juce::String& pathOrMessage, const juce::File& projectsFolder);
/** "Export failed" and at most two non-empty lines of `message`, broken between words into
    the three 20-character lines below it. */
juce::StringArray exportFailedLines (const juce::String& message);
/** The success, cancel or failure lines of an export that ended. */
LcdLines exportFinishedLines (bool ok, bool cancelled, const juce::String& name, const juce::String& detail, const juce::String& message);
} // namespace tulo
