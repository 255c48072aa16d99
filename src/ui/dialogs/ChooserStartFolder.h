#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** Where a file or folder chooser opens. A chooser given no start of its own would open in the
    process's working folder, which is wherever the program happened to be started from: it
    opens in the folder last chosen in a chooser of the same name during this run instead, and
    before any choice in the user's home folder. Message thread. */
class ChooserStartFolder
{
public:
    /** The given start when there is one, else the last folder chosen under this name, else
        the home folder. */
    static juce::File startFor (const juce::String& chooserName, const juce::File& given = {});

    /** Notes the folder of a choice (a chosen folder itself, a chosen file's folder); no file
        changes nothing. */
    static void remember (const juce::String& chooserName, const juce::File& chosen);

    /** Forgets every choice noted so far. */
    static void forgetAll();
};
} // namespace tulo
