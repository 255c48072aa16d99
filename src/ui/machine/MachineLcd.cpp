/*
 * Words the end of an export for the LCD, cutting text to its width.
 */
#include "ui/machine/MachineLcd.h"

namespace tulo
{
namespace
{
    constexpr int lcdColumns = 20;
    // Counts the heading, which leaves two lines for the message.
    constexpr int maxFailureLines = 3;
} // namespace

juce::StringArray exportFailedLines (const juce::String& message)
{
    juce::StringArray lines { "Export failed" };
    for (const auto& line : juce::StringArray::fromLines (message))
    {
        if (lines.size() >= maxFailureLines)
            break;
        if (line.isNotEmpty())
            lines.add (line.substring (0, lcdColumns));
    }
    return lines;
}

ExportFinishedLines exportFinishedLines (bool ok, bool cancelled, const juce::String& name, const juce::String& detail, const juce::String& message)
{
    // Tested before `ok`, so a cancelled export is not shown as failed.
    if (cancelled)
        return { { "Export cancelled" }, 1500 };
    if (! ok)
        return { exportFailedLines (message), 3000 };
    // "Exported " takes 9 columns, leaving 11: a name of 12 or more keeps 10 characters and "~".
    const auto shown = name.length() > 11 ? name.substring (0, 10) + "~" : name;
    juce::StringArray lines { "Exported " + shown };
    if (detail.isNotEmpty())
        lines.add (detail.substring (0, lcdColumns));
    return { lines, 1500 };
}
} // namespace tulo
