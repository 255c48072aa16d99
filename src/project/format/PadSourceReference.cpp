/*
 * Turns the key that a pad's audio sits under into the source text saved with the pad, and words
 * the labels and missing-audio notices shown to the user. sourceReference picks a rule by the
 * key's prefix and decodes URL names; padLabel can take its result as the fallback for an unnamed
 * pad. The message functions only read a finished ReadReport.
 */
#include "project/format/PadSourceReference.h"

#include "midi/Utf8Reader.h"

#include <string>

namespace tulo::project
{
namespace
{
    // Text without the separator comes back whole, so calls for different separators can be
    // chained.
    juce::String afterLast (const juce::String& text, juce::juce_wchar separator)
    {
        const auto index = text.lastIndexOfChar (separator);
        return index < 0 ? text : text.substring (index + 1);
    }

    /** "+" is a space and "%XX" a byte, read as UTF-8; escapes that would put a separator or
        a NUL into a file name stay as they are. */
    juce::String decodeUrlName (const juce::String& text)
    {
        // Bytes are collected first and decoded afterwards because one character may span several
        // escapes: "%C3%A9" is two bytes but a single letter.
        std::string bytes;
        const char* p = text.toRawUTF8();

        while (*p != 0)
        {
            if (*p == '+')
            {
                bytes += ' ';
                ++p;
                continue;
            }

            if (*p == '%')
            {
                const auto high = juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (static_cast<unsigned char> (p[1])));
                // The second digit is read only if the first was a hex digit, so a text ending in
                // "%" or "%4" is never read past its terminating NUL.
                const auto low = high < 0 ? -1 : juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (static_cast<unsigned char> (p[2])));

                if (high >= 0 && low >= 0)
                {
                    const auto byte = static_cast<char> ((high << 4) | low);
                    if (byte != '/' && byte != '\\' && byte != 0)
                    {
                        bytes += byte;
                        p += 3;
                        continue;
                    }
                }
            }

            // A rejected or malformed escape arrives here and only its "%" is copied; the next
            // rounds take the characters after it, so "%2F" comes out unchanged.
            bytes += *p++;
        }

        juce::String decoded;
        for (const char* q = bytes.c_str(); *q != 0;)
        {
            const auto read = readUtf8CodePoint (q);
            decoded += juce::String::charToString (read.codePoint);
            q += read.length;
        }
        return decoded;
    }

    juce::String printableAscii (const juce::String& text)
    {
        juce::String kept;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p >= 32 && *p <= 126)
                kept += juce::String::charToString (*p);
        return kept;
    }
} // namespace

juce::String sourceReference (const juce::String& keyBase, bool& liveSampled)
{
    liveSampled = false;

    if (keyBase.startsWith ("pad:"))
    {
        liveSampled = true;
        return {};
    }

    if (keyBase.startsWith ("stock:"))
        return keyBase;

    if (keyBase.startsWithIgnoreCase ("file:") || keyBase.startsWithIgnoreCase ("content:"))
    {
        auto url = keyBase.upToFirstOccurrenceOf ("#", false, false).upToFirstOccurrenceOf ("?", false, false);
        return decodeUrlName (afterLast (url, '/'));
    }

    // Handles both path styles, then a remaining prefix with a colon: "C:\a\kick.wav" and
    // "C:kick.wav" both give "kick.wav".
    auto name = afterLast (afterLast (keyBase, '/'), '\\');
    if (name.containsChar (':'))
        name = afterLast (name, ':');
    return name;
}

juce::String padLabel (const juce::String& padName, const juce::String& source)
{
    auto text = padName.trim();

    if (text.isEmpty())
    {
        text = source;
        if (text.startsWith ("stock:"))
            text = text.substring (6);
        // Only the last extension goes: "kick.v2.wav" becomes "kick.v2".
        if (text.containsChar ('.'))
            text = text.upToLastOccurrenceOf (".", false, false);
    }

    // Trims again because dropped characters can leave blanks at the ends. The fallback to the
    // source was decided earlier, so a name with no printable ASCII gives an empty label.
    return printableAscii (text).trim().substring (0, 24);
}

juce::String missingAudioMessage (const ReadReport& report)
{
    if (report.missing.isEmpty())
        return {};

    juce::StringArray shown;
    // At most four names are listed; with six missing, the text ends in "+2 more".
    for (int i = 0; i < juce::jmin (4, report.missing.size()); ++i)
        shown.add (report.missing[i]);

    auto text = "Missing audio: " + shown.joinIntoString (", ");
    if (report.missing.size() > 4)
        text << ", +" << (report.missing.size() - 4) << " more";
    text << ".";

    if (report.missingPads == 1)
        text << " That pad is silent.";
    else if (report.missingPads > 1)
        text << " Those pads are silent.";

    if (report.unresolvedReceipts)
        text << (report.audioOnTablet ? " This session's pad audio lives in Tulo's shared store on iPad and isn't available here."
                                      : " The shared sample store was cleaned or Tulo was reinstalled.");
    return text;
}

juce::String missingCountText (const ReadReport& report)
{
    const auto count = report.missing.size();
    if (count == 0)
        return {};
    return count == 1 ? juce::String ("1 pad missing") : juce::String (count) + " pads missing";
}
} // namespace tulo::project
