/*
 * Checks the text report shown after a project load or import: a title and a list of short lines.
 * Each test feeds buildProjectLoadReport a load result, an optional read report, extra notes, a
 * kind, a name and packed counts, then compares the lines. Most comparisons join the lines with a
 * bar, so a wrong order, a missing line and an extra line all fail the same check. The list and
 * text helpers that shape outside text are also called directly, where their limits are easier to
 * see.
 */
#include "ui/dialogs/ProjectLoadReport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    using project::LoadResult;
    using project::ReadReport;

    // Passed as the packed counts when a case should show no segment or song line.
    constexpr juce::int64 notCounted = -1;

    // Joining into one text lets a single comparison cover the wording, the number and the order
    // of the lines.
    std::string joined (const juce::StringArray& lines) { return lines.joinIntoString ("|").toStdString(); }

    // Counts from 1, so the number in an entry is also its place in the list: numbered ("Pad ",
    // 30) ends with "Pad 30".
    juce::StringArray numbered (const char* stem, int count)
    {
        juce::StringArray names;
        for (int i = 1; i <= count; ++i)
            names.add (stem + juce::String (i));
        return names;
    }
} // namespace

TEST (ProjectLoadReport, SuccessListsNameSourceAndCountsInOrder)
{
    struct Case
    {
        int kind;
        const char* name;
        juce::int64 counts;
        const char* title;
        const char* lines;
    };
    // Each half of the packed counts stands alone: -1 leaves its line out, while 0 is a real count
    // and gives "0 segments loaded". A count of 1 takes the singular. An empty name adds no line,
    // and the unlisted kind 7 is titled as an import but names no source.
    const Case cases[] = {
        { ProjectLoadKind::load, "", notCounted, "Project loaded", "" },
        { ProjectLoadKind::load, "Beat", packReportCounts (0, -1), "Project loaded", "Beat|0 segments loaded" },
        { ProjectLoadKind::load, "", packReportCounts (-1, 1), "Project loaded", "1 song loaded" },
        { ProjectLoadKind::sp1200Disk, "Disk Kit", packReportCounts (1, 3), "Project imported", "Disk Kit|From an SP-1200 disk|1 segment loaded|3 songs loaded" },
        { ProjectLoadKind::webProject, "Old", notCounted, "Project imported", "Old|From a web Tulo project" },
        { 7, "", notCounted, "Project imported", "" },
    };
    for (const auto& c : cases)
    {
        // Names the failing row by its expected lines, since all rows share the same two checks.
        SCOPED_TRACE (c.lines);
        const auto report = buildProjectLoadReport (LoadResult::success(), nullptr, {}, c.kind, c.name, c.counts);
        EXPECT_EQ (report.title, c.title);
        EXPECT_EQ (joined (report.lines), c.lines);
    }
}

TEST (ProjectLoadReport, MissingSoundsAreCountedAndListedAtMostTwentyFour)
{
    ReadReport read;
    read.missing = numbered ("Pad ", 30);
    const auto report = buildProjectLoadReport (LoadResult::success(), &read, {}, ProjectLoadKind::load, {}, notCounted);
    // One heading, 24 names and one closing line make 26, so the last index is 25.
    ASSERT_EQ (report.lines.size(), 1 + 24 + 1);
    EXPECT_EQ (report.lines[0], "30 sounds missing (pads silent)");
    EXPECT_EQ (report.lines[1], "  Pad 1");
    EXPECT_EQ (report.lines[24], "  Pad 24");
    // 30 names less the 24 shown leaves 6.
    EXPECT_EQ (report.lines[25], "  +6 more");

    juce::StringArray lines;
    // The edge of the limit: 24 entries fit exactly, and the 25th is replaced by "+1 more" at
    // index 24.
    appendReportList (lines, numbered ("x", 24));
    EXPECT_EQ (lines.size(), 24) << "twenty-four entries need no extra line";
    lines.clear();
    appendReportList (lines, numbered ("x", 25));
    EXPECT_EQ (lines[24], "  +1 more");

    ReadReport countOnly;
    // The list of names decides whether the section appears at all; the count only changes the
    // number in its heading.
    countOnly.missingPads = 5;
    countOnly.audioOnTablet = true;
    EXPECT_TRUE (buildProjectLoadReport (LoadResult::success(), &countOnly, {}, ProjectLoadKind::load, {}, notCounted).lines.isEmpty())
        << "a count with an empty list shows nothing, nor the store line";
}

TEST (ProjectLoadReport, GainBasesAreListedApartAndTheStoreLineFollowsTheMissing)
{
    ReadReport read;
    // An entry ending in "(gain base)" moves to its own group and loses the suffix, so the heading
    // above counts Snare alone.
    read.missing = juce::StringArray ("Kick (gain base)", "Snare");
    read.unresolvedReceipts = true;
    read.sampleStoreAvailable = true;
    const auto report = buildProjectLoadReport (LoadResult::success(), &read, {}, ProjectLoadKind::load, {}, notCounted);
    EXPECT_EQ (joined (report.lines), "1 sound missing (pad silent)|  Snare|1 gain base missing (pad still plays)|  Kick|The shared sample store was cleaned");

    // The flags set earlier stay on, so this also shows that audioOnTablet changes the closing
    // line from "cleaned" to "not here".
    read.audioOnTablet = true;
    read.missingPads = 3;
    const auto absent = buildProjectLoadReport (LoadResult::success(), &read, {}, ProjectLoadKind::load, {}, notCounted);
    EXPECT_EQ (absent.lines[0], "3 sounds missing (pads silent)") << "the counted number wins over the list";
    EXPECT_EQ (absent.lines[absent.lines.size() - 1], "The shared sample store is not here");
}

TEST (ProjectLoadReport, FormatNotesExtraNotesAndRepairsFollowInTheirOrder)
{
    ReadReport read;
    read.padsLoaded = 1;
    read.updated = true;
    read.newerFormat = true;
    read.formatVersion = 2;
    // Outside lines are tidied before the report's two-space indent is added: the ends are
    // trimmed, a tab becomes a space and a blank entry is dropped.
    read.migrationLines = juce::StringArray ("  pads renamed ", " ", "songs\tmoved");
    read.fixedCount = 2;
    read.droppedCount = 1;
    read.historyBlobsDamaged = true;
    read.checkpointsMissingAudio = 1;
    const auto report = buildProjectLoadReport (LoadResult::success(), &read, juce::StringArray (" segment 3: too long ", ""), ProjectLoadKind::load, {}, notCounted);
    EXPECT_EQ (joined (report.lines), "1 sound loaded|Updated from v2|  pads renamed|  songs moved|segment 3: too long|3 values fixed|Checkpoints dropped (damaged)|1 checkpoint missing audio")
        << "migrated and newer: only the update group";

    ReadReport newer;
    // With no update in the same report, the newer format gets its own group of four lines.
    newer.newerFormat = true;
    newer.savedByVersion = " 2.1 ";
    EXPECT_EQ (joined (buildProjectLoadReport (LoadResult::success(), &newer, {}, ProjectLoadKind::load, {}, notCounted).lines),
               "Newer format kept|Saved by Tulo 2.1|Newer parts kept, not applied|Saving keeps them");
    // A version of nothing but spaces counts as none, so the line falls back to the general
    // wording.
    newer.savedByVersion = "  ";
    EXPECT_EQ (buildProjectLoadReport (LoadResult::success(), &newer, {}, ProjectLoadKind::load, {}, notCounted).lines[1], "Saved by a newer Tulo");
}

TEST (ProjectLoadReport, FailuresShowTheMessageLinesAndNothingElse)
{
    ReadReport read;
    read.padsLoaded = 4;
    // The loaded pads, the note and the counts are all filled in to show that a failure leaves
    // them out. Only the name stays, above the message, and the CR LF pair splits it once without
    // a blank line between.
    const auto split = buildProjectLoadReport (LoadResult::failure ("Saved by newer Tulo\r\nneeds v6, reads v4"), &read, juce::StringArray ("note"), ProjectLoadKind::load, "Beat",
                                               packReportCounts (2, 2));
    EXPECT_EQ (split.title, "Load failed");
    EXPECT_EQ (joined (split.lines), "Beat|Saved by newer Tulo|needs v6, reads v4");

    // Every line of this message is blank after trimming, so the report puts in its own text
    // instead of showing an empty list.
    const auto blank = buildProjectLoadReport (LoadResult::failure ("  \n \n"), nullptr, {}, ProjectLoadKind::sp1200Disk, {}, notCounted);
    EXPECT_EQ (blank.title, "Import failed");
    EXPECT_EQ (joined (blank.lines), "Unknown error");
}

TEST (ProjectLoadReport, OutsideTextIsFilteredToPrintableAscii)
{
    // Each control character becomes one space, so CR LF leaves two.
    EXPECT_EQ (sanitiseReportText ("Kick\tLoop\r\nx"), "Kick Loop  x");
    // The accented letter takes two bytes and the note sign four, yet each gives a single question
    // mark.
    EXPECT_EQ (sanitiseReportText (juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xf0\x9f\x8e\xb5"))), "Caf? ?") << "one mark per code point";
    const auto report = buildProjectLoadReport (LoadResult::success(), nullptr, {}, ProjectLoadKind::load, "A\tB", notCounted);
    EXPECT_EQ (report.lines[0], "A B");
}
} // namespace tulo::test
