/*
 * Checks the text against the limits before any parsing; a text refused there leaves the result
 * untouched.
 */
#include "project/format/JsonTextGuard.h"

#include "project/format/JsonTextReader.h"

namespace tulo::project
{
juce::Result parseProjectFileJson (const juce::String& text, juce::var& result)
{
    if (const auto fault = checkJsonTextLimits (text); fault.isNotEmpty())
        return juce::Result::fail (fault);

    return parseJsonText (text, result);
}
} // namespace tulo::project
