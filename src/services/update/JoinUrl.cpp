/*
 * Joins base and path with one slash: "base//" plus "/en" gives "base/en".
 */
#include "JoinUrl.h"

namespace tulo::update
{
juce::String joinUrl (const juce::String& baseAddress, const juce::String& path)
{
    if (baseAddress.isEmpty())
        return {};

    return baseAddress.trimCharactersAtEnd ("/") + path;
}
} // namespace tulo::update
