/*
 * Turns the result of a load or import into a title and a list of text lines.
 * buildProjectLoadReport fixes their order and passes one list through the helpers, which append
 * to it and add nothing when they have nothing to tell. Names, messages and notes go through
 * sanitiseReportText, so the lines hold printable ASCII. A failed result ends early with its
 * message alone.
 */
#include "ProjectLoadReport.h"

namespace tulo
{
namespace
{
    constexpr int listLimit = 24;
    const juce::String gainBaseSuffix (" (gain base)");

    /** "1 <singular>" for exactly one, else the number and the plural text (zero too). */
    juce::String counted (int n, const char* singular, const char* plural)
    {
        return n == 1 ? juce::String ("1 ") + singular : juce::String (n) + " " + plural;
    }

    // The indent is added after trimming, which would otherwise strip it; blank notes are skipped.
    void addTrimmedNotes (juce::StringArray& lines, const juce::StringArray& notes, const juce::String& indent)
    {
        for (const auto& note : notes)
            if (const auto trimmed = note.trim(); trimmed.isNotEmpty())
                lines.add (indent + sanitiseReportText (trimmed));
    }

    void addMissing (juce::StringArray& lines, const project::ReadReport& report)
    {
        if (report.missing.isEmpty())
            return;
        juce::StringArray sounds, gainBases;
        for (const auto& entry : report.missing)
        {
            // "Kick (gain base)" is listed as "Kick" under the gain bases, because such a pad
            // still plays, unlike one whose sound is missing.
            if (entry.endsWith (gainBaseSuffix))
                gainBases.add (entry.dropLastCharacters (gainBaseSuffix.length()));
            else
                sounds.add (entry);
        }
        // The headline may differ from the list's length: missingPads of 3 with one entry says "3
        // sounds missing" above one name. Without a pad count the number of entries is used.
        const auto missingCount = report.missingPads > 0 ? report.missingPads : sounds.size();
        if (missingCount > 0)
        {
            lines.add (counted (missingCount, "sound missing (pad silent)", "sounds missing (pads silent)"));
            appendReportList (lines, sounds);
        }
        if (! gainBases.isEmpty())
        {
            lines.add (counted (gainBases.size(), "gain base missing (pad still plays)", "gain bases missing (pads still play)"));
            appendReportList (lines, gainBases);
        }
        // Store lines explain the missing audio, so they come only with it.
        if (report.audioOnTablet)
            lines.add ("The shared sample store is not here");
        else if (report.unresolvedReceipts && report.sampleStoreAvailable)
            lines.add ("The shared sample store was cleaned");
    }

    void addFormat (juce::StringArray& lines, const project::ReadReport& report)
    {
        // At most one of the two blocks appears, and an update takes precedence.
        if (report.updated)
        {
            lines.add ("Updated from v" + juce::String (report.formatVersion));
            addTrimmedNotes (lines, report.migrationLines, "  ");
        }
        else if (report.newerFormat)
        {
            lines.add ("Newer format kept");
            const auto version = report.savedByVersion.trim();
            lines.add (version.isNotEmpty() ? "Saved by Tulo " + sanitiseReportText (version) : juce::String ("Saved by a newer Tulo"));
            lines.add ("Newer parts kept, not applied");
            lines.add ("Saving keeps them");
        }
    }

    void addRepairs (juce::StringArray& lines, const project::ReadReport& report)
    {
        // Fixed and dropped values share one number: 2 fixed and 1 dropped read as "3 values
        // fixed".
        if (const auto fixes = report.fixedCount + report.droppedCount; fixes > 0)
            lines.add (counted (fixes, "value fixed", "values fixed"));
        if (report.historyBlobsDamaged)
            lines.add ("Checkpoints dropped (damaged)");
        if (report.checkpointsMissingAudio > 0)
            lines.add (counted (report.checkpointsMissingAudio, "checkpoint missing audio", "checkpoints missing audio"));
    }
} // namespace

juce::String sanitiseReportText (const juce::String& text)
{
    juce::String out;
    // Each character turns into one ASCII byte, so the input's byte count is room enough.
    out.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++t)
    {
        const auto c = *t;
        // Tested before the range check, since these characters also lie below 32. The loop steps
        // by whole characters, so an accented letter gives a single question mark.
        if (c == '\t' || c == '\n' || c == '\r')
            out += ' ';
        else if (c < 32 || c > 126)
            out += '?';
        else
            out += c;
    }
    return out;
}

void appendReportList (juce::StringArray& lines, const juce::StringArray& entries)
{
    // 30 entries give 24 lines and "+6 more"; exactly 24 give no closing line.
    const auto shown = std::min (entries.size(), listLimit);
    for (int i = 0; i < shown; ++i)
        lines.add ("  " + sanitiseReportText (entries[i]));
    if (entries.size() > listLimit)
        lines.add ("  +" + juce::String (entries.size() - listLimit) + " more");
}

juce::int64 packReportCounts (int segmentCount, int songCount)
{
    // Songs fill the upper 32 bits and segments the lower: 4 segments and 2 songs give 8589934596.
    // Going through uint32 first keeps a negative segment count from spreading its sign bits over
    // the songs.
    return static_cast<juce::int64> ((static_cast<juce::uint64> (static_cast<juce::uint32> (songCount)) << 32) | static_cast<juce::uint32> (segmentCount));
}

ProjectLoadReport buildProjectLoadReport (const project::LoadResult& result, const project::ReadReport* readReport, const juce::StringArray& extraNotes,
                                          int kind, const juce::String& projectName, juce::int64 packedCounts)
{
    ProjectLoadReport report;
    auto& lines = report.lines;
    const bool isLoad = kind == ProjectLoadKind::load;
    if (projectName.isNotEmpty())
        lines.add (sanitiseReportText (projectName));

    if (! result.ok)
    {
        report.title = isLoad ? "Load failed" : "Import failed";
        // Format failures put a headline and its detail on two lines; each shows apart.
        juce::StringArray messageLines;
        // Split before filtering, because sanitiseReportText turns line breaks into spaces and
        // would run the headline into its detail.
        messageLines.addLines (result.message);
        messageLines.trim();
        messageLines.removeEmptyStrings();
        if (messageLines.isEmpty())
            messageLines.add ("Unknown error");
        for (const auto& line : messageLines)
            lines.add (sanitiseReportText (line));
        return report;
    }

    report.title = isLoad ? "Project loaded" : "Project imported";
    if (kind == ProjectLoadKind::sp1200Disk)
        lines.add ("From an SP-1200 disk");
    else if (kind == ProjectLoadKind::webProject)
        lines.add ("From a web Tulo project");

    // The way back through int32 restores negative counts. Packing -1 and -1 gives -1, and both
    // come out as -1 again.
    const auto segmentCount = static_cast<juce::int32> (static_cast<juce::uint32> (static_cast<juce::uint64> (packedCounts) & 0xffffffffu));
    const auto songCount = static_cast<juce::int32> (static_cast<juce::uint32> (static_cast<juce::uint64> (packedCounts) >> 32));
    if (readReport != nullptr && readReport->padsLoaded > 0)
        lines.add (counted (readReport->padsLoaded, "sound loaded", "sounds loaded"));
    // A negative count leaves the line out, while zero is reported as "0 segments loaded".
    if (segmentCount >= 0)
        lines.add (counted (segmentCount, "segment loaded", "segments loaded"));
    if (songCount >= 0)
        lines.add (counted (songCount, "song loaded", "songs loaded"));
    if (readReport != nullptr)
    {
        addMissing (lines, *readReport);
        addFormat (lines, *readReport);
    }
    addTrimmedNotes (lines, extraNotes, {});
    // Checked for null a second time so that the extra notes, which don't need a read report,
    // stand between the format lines and the repairs.
    if (readReport != nullptr)
        addRepairs (lines, *readReport);
    return report;
}
} // namespace tulo
