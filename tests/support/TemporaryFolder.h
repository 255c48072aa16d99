#pragma once

#include <juce_core/juce_core.h>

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
} // namespace tulo::test
