/*
 * Finds the first command-line token that names an existing project or disk file by absolute path,
 * and returns an empty string if there is none.
 */
#include "DocumentArgument.h"

namespace tulo
{
juce::String pickDocumentArgument (const juce::String& commandLine)
{
    juce::StringArray tokens;
    tokens.addTokens (commandLine, " \n\r\t", "\"");
    for (auto token : tokens)
    {
        token = token.trim();
        if (token.length() >= 2 && (token.startsWithChar ('"') || token.startsWithChar ('\'')) && token.getLastCharacter() == token[0])
            token = token.substring (1, token.length() - 1);
        // juce::File expects an absolute path, so options and relative names are skipped before
        // one is built.
        if (token.isEmpty() || ! juce::File::isAbsolutePath (token))
            continue;
        const juce::File file (token);
        if (file.existsAsFile() && file.hasFileExtension ("tulo;sp12;hfe"))
            return file.getFullPathName();
    }
    return {};
}
} // namespace tulo
