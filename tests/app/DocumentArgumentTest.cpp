/*
 * Runs pickDocumentArgument over a table of command lines, with real files in a temporary folder
 * because the result depends on what exists on disk.
 */
#include "app/DocumentArgument.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace tulo::test
{
TEST (DocumentArgument, TheFirstAbsoluteExistingProjectOrImageWins)
{
    const auto root = createUniqueTemporaryFolder ("tulo-arguments");
    struct Folder
    {
        juce::File root;
        juce::File file (const juce::String& name) const { return root.getChildFile (name); }
        // Deleting in the destructor also clears the folder when an ASSERT leaves the test early.
        ~Folder() { root.deleteRecursively(); }
    } folder { root };
    const auto project = folder.file ("My Beat.tulo");
    // The upper-case extension shows that case does not matter.
    const auto image = folder.file ("disk.SP12");
    const auto other = folder.file ("notes.txt");
    ASSERT_TRUE (project.replaceWithText ("x"));
    ASSERT_TRUE (image.replaceWithText ("x"));
    ASSERT_TRUE (other.replaceWithText ("x"));
    // A folder with a project's extension, which must not be picked.
    folder.file ("dir.tulo").createDirectory();

    const auto quoted = [] (const juce::File& f)
    { return "\"" + f.getFullPathName() + "\""; };
    struct Case
    {
        juce::String commandLine;
        juce::String expected;
    };
    // In the second case the flag and the text file are passed over and the image wins over the
    // project, because it comes first. An empty expected string means that nothing qualifies.
    const Case cases[] = {
        { quoted (project), project.getFullPathName() },
        { "--flag " + quoted (other) + " " + quoted (image) + " " + quoted (project), image.getFullPathName() },
        { "My\\ Beat.tulo relative.tulo", {} },
        { quoted (folder.file ("dir.tulo")), {} },
        { quoted (folder.file ("missing.tulo")), {} },
        { quoted (other), {} },
        { "", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pickDocumentArgument (c.commandLine), c.expected) << c.commandLine;
}
} // namespace tulo::test
