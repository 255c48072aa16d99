/*
 * Checks the help topic tables as data, then the condition functions their entries refer to. An id
 * may own several entries, which stand next to each other: those with a condition come first and
 * one without a condition closes the group. The tests walk each table in order and compare it with
 * id lists kept apart from the tables, so a moved, missing or doubled topic shows up. The
 * condition tests fill in a HelpContext by hand and change one field after another, so each step
 * builds on the values set before it.
 */
#include "ui/face/help/HelpConditions.h"
#include "ui/face/help/HelpTopicEntry.h"

#include "ui/face/help/HelpTopicIds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
using namespace tulo::help;

// Pairs a table with what it should hold: its ids in order, each listed once, and its number of
// entries, which is higher where ids have several entries.
struct NamedTable
{
    const char* name;
    HelpTopicTable table;
    std::vector<std::string> ids;
    size_t entries;
};

// Copies the C strings into std::string so that comparisons go by content and not by pointer.
template <size_t N>
std::vector<std::string> idList (const std::array<const char*, N>& ids)
{
    return { ids.begin(), ids.end() };
}

// A sentence ends at ".", "!" or "?" before white space or the end of the text.
int countSentences (const std::string& text)
{
    // A full stop inside "1.5" is not counted, as a digit follows it, and "Wait..." counts once,
    // for its last dot.
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if ((text[i] == '.' || text[i] == '!' || text[i] == '?') && (i + 1 == text.size() || text[i + 1] == ' '))
            ++count;
    return count;
}

std::vector<NamedTable> allTables()
{
    return {
        { "header", headerTopics(), idList (tulo::test::headerTopicsIds), 10 },
        { "face", faceTopics(), idList (tulo::test::faceTopicsIds), 360 },
        { "waveform", waveformTopics(), idList (tulo::test::waveformTopicsIds), 64 },
        { "sequence editors", sequenceEditorTopics(), idList (tulo::test::sequenceEditorTopicsIds), 70 },
        { "mixer and turntable", mixerTurntableTopics(), idList (tulo::test::mixerTurntableTopicsIds), 61 },
        { "effects", effectsTopics(), idList (tulo::test::effectsTopicsIds), 156 },
        { "library and settings", libraryAndSettingsTopics(), idList (tulo::test::libraryAndSettingsTopicsIds), 181 },
    };
}

TEST (HelpTopicTables, idsStandTogetherInTheListedOrderAndInOneTableOnly)
{
    // Shared by the whole loop, so an id that turns up in a second table fails to insert.
    std::set<std::string> seen;
    for (const auto& t : allTables())
    {
        EXPECT_EQ (t.table.count, t.entries) << t.name;
        // Collapses neighbouring entries of one id. Entries a, a, b give a, b, but a, b, a stays
        // as it is and no longer matches the list.
        std::vector<std::string> order;
        for (const auto& entry : t.table)
            if (order.empty() || order.back() != entry.id)
                order.push_back (entry.id);
        EXPECT_EQ (order, t.ids) << t.name; // also fails when an id's entries are split apart
        for (const auto& id : order)
            EXPECT_TRUE (seen.insert (id).second) << id << " stands in two tables";
    }
    // The seven tables hold 902 entries in all for these 650 ids.
    EXPECT_EQ (seen.size(), 650u);
}

TEST (HelpTopicTables, everyIdEndsWithAnUnconditionedEntryAndTextsStayShort)
{
    for (const auto& t : allTables())
    {
        for (size_t i = 0; i < t.table.count; ++i)
        {
            const auto& entry = t.table.entries[i];
            // The test for the end of the table comes first, so entry i + 1 is read only when it
            // exists.
            const bool lastOfId = i + 1 == t.table.count || std::string (t.table.entries[i + 1].id) != entry.id;
            if (lastOfId)
                EXPECT_EQ (entry.condition, nullptr) << entry.id;
            else
                EXPECT_NE (entry.condition, nullptr) << entry.id << " has an unconditioned entry before its last";

            const std::string text (entry.text);
            EXPECT_FALSE (std::string (entry.title).empty()) << entry.id;
            // size() counts bytes, so a character that takes several bytes in UTF-8 uses up more
            // of the 220.
            EXPECT_LE (text.size(), 220u) << entry.id;
            const auto sentences = countSentences (text);
            EXPECT_GE (sentences, 1) << entry.id;
            EXPECT_LE (sentences, 4) << entry.id << ": " << text;
        }
    }
}

// 7 keeps the sampling row of every digit key behind its own No row, which that screen shows.
TEST (HelpTopicTables, numpadSevenHoldsItsNoRowAndTheDigitRowsOfTheSamplingScreen)
{
    std::vector<HelpCondition> conditions;
    std::vector<std::string> texts;
    for (const auto& entry : faceTopics())
    {
        if (std::string (entry.id) != "button-numpad-7")
            continue;
        conditions.push_back (entry.condition);
        texts.emplace_back (entry.text);
    }
    // The conditions are compared by function and in table order. samplingScreen is listed at
    // index 0 for the No row and again at index 4 for the digit row, and nullptr closes the group.
    const std::vector<HelpCondition> expected { samplingScreen, inSongEdit, channelAssignScreen, swingScreen, samplingScreen, setupMenuOpen,
                                                diskMenuOpen, midiMenuOpen, sampleMenuOpen, songModeActive, nullptr };
    EXPECT_EQ (conditions, expected);
    // Has to stop the test on failure, because the next line reads index 4.
    ASSERT_EQ (texts.size(), 11u);
    EXPECT_EQ (texts[4], "On the sampling screen 7 jumps to the Sample menu item with that number.");
}

TEST (HelpConditions, eachTestsItsFields)
{
    HelpContext c;
    c.openMenu = 0;
    c.performanceMode = 0;
    EXPECT_TRUE (homeScreenIdle (c));
    EXPECT_FALSE (menuOrScreenActive (c));
    EXPECT_TRUE (noFaderMode (c));

    // Mode 9 satisfies three conditions at once, so the screens they describe overlap.
    // masterFxScreen is the one here that has to stay false.
    c.performanceMode = 9;
    EXPECT_TRUE (perPadFxScreen (c));
    EXPECT_TRUE (effectChainScreen (c));
    EXPECT_TRUE (padSetupScreen (c));
    EXPECT_FALSE (masterFxScreen (c));
    EXPECT_TRUE (menuOrScreenActive (c));

    // Runs through the modes 0 to 16 to pin down the gaps too: 8 is not a pad setup screen
    // although 7 and 9 are, and 10 and 16 lie just outside the value screens.
    for (int mode = 0; mode <= 16; ++mode)
    {
        c.performanceMode = mode;
        EXPECT_EQ (valueScreen (c), mode >= 11 && mode <= 15) << mode;
        EXPECT_EQ (padSetupScreen (c), mode == 4 || mode == 5 || mode == 6 || mode == 7 || mode == 9) << mode;
    }

    c.performanceMode = 2;
    EXPECT_FALSE (multiMixMode (c));
    // The performance mode is still 2 from above, which was not enough for multiMixMode without
    // this field.
    c.multiMode = 3;
    EXPECT_TRUE (multiMixMode (c));
    EXPECT_TRUE (bankMultiChop (c));
    EXPECT_TRUE (bankInMultiMode (c));

    c.songEditOpen = true;
    EXPECT_TRUE (inSongEdit (c));
    EXPECT_FALSE (songEditInSongMode (c));
    // An open song edit does not satisfy songEditInSongMode until song mode is on too.
    c.songMode = 1;
    EXPECT_TRUE (songEditInSongMode (c));

    EXPECT_TRUE (noViewOpen (c));
    c.activeView = 13;
    EXPECT_FALSE (noViewOpen (c));
}
} // namespace
