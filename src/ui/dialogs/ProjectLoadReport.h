#pragma once

#include "project/format/LoadResult.h"
#include "project/format/ReadReport.h"

#include <juce_core/juce_core.h>

namespace tulo
{
/** What a load or an import was: a project file opened, an SP-1200 disk image or a project of
    the earlier web version imported. Any value but `load` is titled as an import. */
struct ProjectLoadKind
{
    enum Value : int
    {
        load = 0,
        sp1200Disk = 1,
        webProject = 2
    };
};

/** The plain report the load dialog shows when a load or an import ends. */
struct ProjectLoadReport
{
    juce::String title;
    /** In display order; list items begin with two spaces. */
    juce::StringArray lines;
};

/** Every tab, line feed and carriage return becomes a space and every other code point outside
    printable ASCII a "?", so no outside text can break or garble a report line. */
juce::String sanitiseReportText (const juce::String& text);

/** Appends the first 24 entries, filtered and indented by two spaces, then "  +N more" for
    the rest. */
void appendReportList (juce::StringArray& lines, const juce::StringArray& entries);

/** The two counts travel in one value: segments in the low half, songs in the high half; −1
    (either half, or the whole value) means not counted. */
juce::int64 packReportCounts (int segmentCount, int songCount);

/** The report of a finished load or import; `readReport` is the read's report (on success
    only) or null. A pure function: every input yields a report. */
ProjectLoadReport buildProjectLoadReport (const project::LoadResult& result, const project::ReadReport* readReport, const juce::StringArray& extraNotes,
                                          int kind, const juce::String& projectName, juce::int64 packedCounts);
} // namespace tulo
