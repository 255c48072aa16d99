/*
 * Turns the outcome of a load, save or export into a few LCD lines with a display time. Free
 * functions build the lines from their arguments alone, and the IProjectLcd defaults pass the
 * result to showLcdLinesTransient, which the concrete LCD supplies.
 */
#include "ui/lcd/ProjectLcd.h"

#include "project/document/ProjectFolders.h"
#include "ui/lcd/LcdTextWrap.h"

namespace tulo
{
namespace
{
    constexpr int lcdColumns = 20;

    /** The heading and up to two non-empty lines of the message, broken at blanks into the
        three lines below the heading. */
    juce::StringArray failureLines (const juce::String& heading, const juce::String& message)
    {
        // The heading and at most three wrapped rows stay within the four lines a transient report
        // may have.
        juce::StringArray lines { heading };
        lines.addArray (lcdtext::wrapLines (message, lcdColumns, 3, 2));
        return lines;
    }
} // namespace

LcdLines projectLoadedLines (bool ok, const juce::String& nameOrMessage, int fixedCount, const juce::String& detail, const juce::String& secondDetail)
{
    if (! ok)
        return { failureLines ("Load failed", nameOrMessage), 3000 };
    // Empty details and a zero count add no line, so later ones move up; with all present the
    // report is exactly four lines.
    juce::StringArray lines { "Loaded " + nameOrMessage };
    if (detail.isNotEmpty())
        lines.add (detail);
    if (fixedCount > 0)
        lines.add (juce::String (fixedCount) + " values fixed");
    if (secondDetail.isNotEmpty())
        lines.add (secondDetail);
    return { lines, 2500 };
}

LcdLines projectSaveFinishedLines (bool ok, const juce::String& pathOrMessage, const juce::File& projectsFolder)
{
    if (! ok)
        return { failureLines ("Save failed", pathOrMessage), 3000 };
    const juce::File file (pathOrMessage);
    juce::StringArray lines { "Saved " + file.getFileName() };
    // The folder is named only when the file went somewhere other than the projects folder, and is
    // cut to one LCD row.
    if (file.getParentDirectory() != projectsFolder)
        lines.add (file.getParentDirectory().getFileName().substring (0, lcdColumns));
    return { lines, 1500 };
}

juce::StringArray exportFailedLines (const juce::String& message)
{
    return failureLines ("Export failed", message);
}

LcdLines exportFinishedLines (bool ok, bool cancelled, const juce::String& name, const juce::String& detail, const juce::String& message)
{
    // Tested before `ok`, so a cancelled export is not reported as a failure whatever `ok` says.
    if (cancelled)
        return { { "Export cancelled" }, 1500 };
    if (! ok)
        return { exportFailedLines (message), 3000 };
    // "Exported " fills 9 of the 20 columns and leaves 11 for the name: "ABCDEFGHIJKL" becomes
    // "ABCDEFGHIJ~".
    const auto shown = name.length() > 11 ? name.substring (0, 10) + "~" : name;
    juce::StringArray lines { "Exported " + shown };
    if (detail.isNotEmpty())
        lines.add (detail.substring (0, lcdColumns));
    return { lines, 1500 };
}

void IProjectLcd::onProjectLoaded (bool ok, const juce::String& nameOrMessage, int fixedCount, const juce::String& detail, const juce::String& secondDetail)
{
    const auto shown = projectLoadedLines (ok, nameOrMessage, fixedCount, detail, secondDetail);
    showLcdLinesTransient (shown.lines, shown.durationMs);
}

void IProjectLcd::onProjectSaveFinished (bool ok, const juce::String& pathOrMessage)
{
    const auto shown = projectSaveFinishedLines (ok, pathOrMessage, project::projectsFolder());
    showLcdLinesTransient (shown.lines, shown.durationMs);
}

void IProjectLcd::onExportFinished (bool ok, bool cancelled, const juce::String& name, const juce::String& detail, const juce::String& message)
{
    // The progress display ends first because that may redraw the home screen, which would
    // otherwise cover the report.
    endProgressDisplay();
    const auto shown = exportFinishedLines (ok, cancelled, name, detail, message);
    showLcdLinesTransient (shown.lines, shown.durationMs);
}
} // namespace tulo
