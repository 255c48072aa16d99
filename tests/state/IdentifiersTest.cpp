/*
 * Guards the identifier vocabulary against a fixture file, text by text and in order, and checks
 * that equal names compare equal wherever the identifier was made.
 */
#include "state/Identifiers.h"
#include "support/BuiltFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace tulo::test
{
const juce::Identifier& padIdentifierFromAnotherUnit();
} // namespace tulo::test

namespace
{
// Blank lines are dropped, and a file that cannot be opened gives an empty list, which the size
// check in the caller then reports.
std::vector<std::string> readFixtureLines (const std::string& relativePath)
{
    std::ifstream in (tulo::test::testFixturesFolder().getFullPathName().toStdString() + "/" + relativePath);
    std::vector<std::string> lines;
    for (std::string line; std::getline (in, line);)
        if (! line.empty())
            lines.push_back (line);
    return lines;
}
} // namespace

TEST (Identifiers, TextsAndOrderMatchTheVocabulary)
{
    const auto expected = readFixtureLines ("state/identifiers.txt");
    ASSERT_EQ (expected.size(), 305u);
    // Both sizes must be settled before the loop, which indexes the two lists with one counter.
    ASSERT_EQ (std::size (tulo::ids::allTexts), expected.size());

    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (tulo::ids::allTexts[i], expected[i]) << "at position " << i;
}

TEST (Identifiers, CopiesFromDifferentUnitsAndStoredTextsAreEqual)
{
    EXPECT_EQ (tulo::test::padIdentifierFromAnotherUnit(), tulo::ids::pad);
    // Different addresses prove that each unit has its own copy, so the equality above does not
    // come from comparing an object with itself.
    EXPECT_NE (&tulo::test::padIdentifierFromAnotherUnit(), &tulo::ids::pad);

    // The bundle reader makes identifiers from stored texts at run time.
    const juce::String stored ("channelAssignment");
    EXPECT_EQ (juce::Identifier (stored), tulo::ids::channelAssignment);
}
