#include "library/LibraryStore.h"
#include "project/format/ProjectBundle.h"
#include "project/format/ProjectManifest.h"
#include "support/BuiltFiles.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace tulo::test
{
namespace
{
    /** Every number docs/files.md puts where `pattern`'s one group stands. */
    std::vector<int> statedNumbers (const std::string& text, const char* pattern)
    {
        std::vector<int> found;
        const std::regex expression (pattern);
        for (auto it = std::sregex_iterator (text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it)
            found.push_back (std::stoi ((*it)[1].str()));
        return found;
    }
} // namespace

// What docs/files.md tells a reader about the files on disk is what the code writes.
TEST (VersionsInDocs, FilesMdStatesTheVersionsTheCodeWrites)
{
    const auto file = sourceDocsFolder().getChildFile ("files.md");
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    const auto text = file.loadFileAsString().toStdString();

    struct Case
    {
        const char* what;
        const char* pattern;
        int written;
    };
    const Case cases[] = {
        { "the project bundle's format version", R"(Its format version is (\d+)\.)", tulo::project::kProjectFormatVersion },
        { "the format a bundle is made at", R"(Its format version is (\d+)\.)", tulo::project::ProjectBundle {}.formatVersion },
        { "the format migrations bring a state up to", R"(up to format (\d+))", tulo::project::kProjectFormatVersion },
        { "the library's schema version", R"(at schema version (\d+))", tulo::library::LibraryStore::schemaVersion },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (statedNumbers (text, c.pattern), std::vector<int> { c.written }) << "stated once, as the code has it";
    }
}
} // namespace tulo::test
