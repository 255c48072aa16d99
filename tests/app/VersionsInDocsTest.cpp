/*
 * Compares the version numbers stated in files.md with the constants in the code, so that raising
 * a version without updating the document fails. Each case names the words before and after a
 * number; statedNumbers collects the numbers found there, and the list must hold exactly the one
 * the code writes.
 */
#include "library/LibraryStore.h"
#include "project/format/ProjectBundle.h"
#include "project/format/ProjectManifest.h"
#include "support/BuiltFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulo::test
{
namespace
{
    /** Every number the text states right after `lead`, followed by `after`. */
    std::vector<int> statedNumbers (const juce::String& text, const char* lead, const char* after)
    {
        std::vector<int> found;
        // The search resumes one character after the last hit, so repeated statements are all
        // collected.
        for (auto at = text.indexOf (lead); at >= 0; at = text.indexOf (at + 1, lead))
        {
            const auto rest = text.substring (at + juce::String (lead).length());
            const auto digits = rest.initialSectionContainingOnly ("0123456789");
            // With "." as `after`, "version is 7." yields 7 but "version is 7 or" yields nothing.
            // An empty `after` accepts whatever follows the digits.
            if (digits.isNotEmpty() && rest.substring (digits.length()).startsWith (after))
                found.push_back (digits.getIntValue());
        }
        return found;
    }
} // namespace

// What docs/files.md tells a reader about the files on disk is what the code writes.
TEST (VersionsInDocs, FilesMdStatesTheVersionsTheCodeWrites)
{
    const auto file = sourceDocsFolder().getChildFile ("files.md");
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    const auto text = file.loadFileAsString();

    struct Case
    {
        const char* what;
        const char* lead;
        const char* after;
        int written;
    };
    const Case cases[] = {
        { "the project bundle's format version", "Its format version is ", ".", tulo::project::kProjectFormatVersion },
        { "the format a bundle is made at", "Its format version is ", ".", tulo::project::ProjectBundle {}.formatVersion },
        { "the format migrations bring a state up to", "up to format ", "", tulo::project::kProjectFormatVersion },
        { "the library's schema version", "at schema version ", "", tulo::library::LibraryStore::schemaVersion },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Comparing whole lists makes a missing sentence, a wrong number and a second statement
        // all fail.
        EXPECT_EQ (statedNumbers (text, c.lead, c.after), std::vector<int> { c.written }) << "stated once, as the code has it";
    }
}
} // namespace tulo::test
