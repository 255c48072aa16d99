#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tulo::test
{
/** Makes a new, empty folder in the temporary directory whose name no other test process can
    have taken: the shards of the suite run at once, and two of them asking for "the first free
    name" would otherwise share one folder. */
inline juce::File createUniqueTemporaryFolder (const juce::String& stem)
{
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    juce::Random random;
    for (;;)
    {
        const auto name = stem + "-" + juce::String (static_cast<int> (::getpid())) + "-" + juce::String::toHexString (random.nextInt64());
        const auto folder = temp.getChildFile (name);
        // mkdir either makes the folder or fails because it exists, in one step.
        if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0)
            return folder;
        if (errno != EEXIST)
        {
            jassertfalse;
            return folder;
        }
    }
}

/** Points an environment variable at a new folder of its own while alive; puts the variable
    back and deletes the folder afterwards. */
class ScopedFolderVariable
{
public:
    ScopedFolderVariable (const char* variableName, const juce::String& stem)
        : name (variableName), folder (createUniqueTemporaryFolder (stem))
    {
        if (const char* old = std::getenv (name))
            previous = old;
        ::setenv (name, folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedFolderVariable()
    {
        if (previous.isNotEmpty())
            ::setenv (name, previous.toRawUTF8(), 1);
        else
            ::unsetenv (name);
        folder.deleteRecursively();
    }

    const juce::File& getFolder() const noexcept { return folder; }

private:
    const char* name;
    juce::File folder;
    juce::String previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedFolderVariable)
};
} // namespace tulo::test
