/*
 * Renders each row of the settings key table as one line of text and compares it with a fixture
 * file, then probes lookup, sections and what each deliverable offers. The small name helpers feed
 * rowText, so a changed kind, default, section or flag shows up as a differing line. The
 * comparison goes by position: inserting or moving a row needs the same change in the fixture.
 */
#include "processor/SettingsKeyTable.h"

#include "state/Identifiers.h"
#include "support/BuiltFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
using tulo::SettingKind;

std::string kindName (SettingKind kind)
{
    switch (kind)
    {
        case SettingKind::boolean: return "bool";
        case SettingKind::integer: return "int";
        case SettingKind::floating: return "float";
        case SettingKind::doublePrecision: return "double";
        case SettingKind::string: return "string";
    }
    return "?";
}

std::string sectionName (tulo::SettingsSection section)
{
    // Indexed by the enum's integer value, so the names must stay in the enumerators' order and
    // grow with them.
    static const char* names[] = { "audio", "engine", "metronome", "midi", "appearance", "general", "turntable", "library" };
    return names[static_cast<int> (section)];
}

std::string availabilityName (tulo::SettingAvailability availability)
{
    static const char* names[] = { "both", "standalone", "plug-in" };
    return names[static_cast<int> (availability)];
}

// The default as the fixture writes it: doubles with 17 significant digits, so that a float
// default that is not its literal's single-precision value shows.
std::string quoted (const std::string& text)
{
    std::string result;
    result.reserve (text.size() + 2);
    result.push_back ('"');
    result.append (text);
    result.push_back ('"');
    return result;
}

// A default whose juce::var type doesn't fit the row's kind becomes "not-int" or the like, which
// makes the row comparison fail and names the mismatch.
std::string defaultText (const tulo::SettingsKeySpec& row)
{
    const auto& value = row.defaultValue;
    switch (row.kind)
    {
        case SettingKind::boolean: return value.isBool() ? (static_cast<bool> (value) ? "true" : "false") : "not-bool";
        case SettingKind::integer: return value.isInt() ? std::to_string (static_cast<int> (value)) : "not-int";
        case SettingKind::floating:
        case SettingKind::doublePrecision:
        {
            if (! value.isDouble())
                return "not-double";
            std::ostringstream out;
            // At 17 digits 0.3f widened to double prints 0.30000001192092896, while the double 0.3
            // prints 0.29999999999999999.
            out.precision (17);
            out << static_cast<double> (value);
            auto text = out.str();
            // A whole value such as 2 prints without a point; ".0" keeps it apart from an integer
            // default.
            return text.find ('.') == std::string::npos ? text + ".0" : text;
        }
        case SettingKind::string: return value.isString() ? quoted (value.toString().toStdString()) : "not-string";
    }
    return "?";
}

std::string rowText (const tulo::SettingsKeySpec& row)
{
    // A false flag is written as "-", so each row keeps the same number of fields.
    return row.key.toString().toStdString() + " " + kindName (row.kind) + " " + defaultText (row) + " "
           + sectionName (row.section) + " " + (row.embedInProject ? "embed" : "-") + " "
           + availabilityName (row.availability) + " " + (row.instanceLocal ? "local" : "-");
}
} // namespace

TEST (SettingsKeyTable, RowsMatchTheVocabularyInOrder)
{
    std::ifstream in (tulo::test::testFixturesFolder().getChildFile ("processor/settings-keys.txt").getFullPathName().toStdString());
    std::vector<std::string> expected;
    for (std::string line; std::getline (in, line);)
        if (! line.empty())
            expected.push_back (line);
    // Stops here if the fixture can't be opened, since the stream then yields no lines; the next
    // size check keeps expected[i] in range.
    ASSERT_EQ (expected.size(), 87u);

    const auto& table = tulo::settingsKeyTable();
    ASSERT_EQ (table.size(), expected.size());
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ (rowText (table[i]), expected[i]) << "row " << i + 1;
}

TEST (SettingsKeyTable, LookupAndSections)
{
    const auto* rate = tulo::findSettingsKeySpec (tulo::ids::sp1200SampleRate);
    ASSERT_NE (rate, nullptr);
    EXPECT_EQ (static_cast<int> (rate->defaultValue), 26040);
    // An identifier may exist without a row in the table; lookup then answers null.
    EXPECT_EQ (tulo::findSettingsKeySpec (tulo::ids::makeupGainEnabled), nullptr);
    // Both calls must return the same object, not a table built anew.
    EXPECT_EQ (&tulo::settingsKeyTable(), &tulo::settingsKeyTable());

    const auto metronome = tulo::settingsKeysInSection (tulo::SettingsSection::metronome);
    ASSERT_EQ (metronome.size(), 5u);
    EXPECT_EQ (metronome.front().key, tulo::ids::metronomeMode);
    EXPECT_EQ (metronome.back().key, tulo::ids::metronomeSound);
}

TEST (SettingsKeyTable, EachDeliverableOffersItsRows)
{
    std::vector<juce::String> hiddenInPlugin, hiddenInStandalone;
    for (const auto& row : tulo::settingsKeyTable())
    {
        if (! row.isOfferedIn (false))
            hiddenInPlugin.push_back (row.key.toString());
        if (! row.isOfferedIn (true))
            hiddenInStandalone.push_back (row.key.toString());
    }

    // Vectors compare in order, so these names follow the table's order; a row offered in both
    // deliverables is in neither list.
    EXPECT_EQ (hiddenInPlugin, (std::vector<juce::String> { "selectedInputDevice", "selectedOutputDevice", "mainOutputChannel", "lastOpenedProject", "reopenLastProjectOnLaunch", "legacyScanDone", "selectedInputChannels" }));
    EXPECT_EQ (hiddenInStandalone, (std::vector<juce::String> { "pluginEditorWidth", "pluginEditorHeight" }));
}
