/*
 * Keeps a list of names in memory and mirrors it to a JSON file, read at construction and
 * rewritten whole for each name added.
 */
#include "midi/MidiConnectAck.h"

#include "state/JsonTextLimits.h"

namespace tulo
{
MidiConnectAck::MidiConnectAck (juce::File folderToUse) : folder (std::move (folderToUse))
{
    load();
}

void MidiConnectAck::load()
{
    // Cleared before the file is looked at, so a missing or unreadable file leaves an empty list.
    names.clear();
    const auto file = getFile();
    if (! file.existsAsFile())
        return;
    const auto text = file.loadFileAsString();
    juce::var parsed;
    // The file is outside input: the parser must not meet what it cannot survive.
    if (checkJsonTextLimits (text).isNotEmpty() || juce::JSON::parse (text, parsed).failed())
        return;
    if (const auto* array = parsed.getArray())
        for (const auto& element : *array)
            if (const auto name = element.toString(); name.isNotEmpty())
                names.addIfNotAlreadyThere (name);
}

bool MidiConnectAck::save()
{
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;

    juce::Array<juce::var> array;
    for (const auto& name : names)
        array.add (name);
    const auto text = juce::JSON::toString (juce::var (array));
    const auto target = getFile();

    for (int attempt = 0; attempt < saveAttempts; ++attempt)
    {
        if (attempt > 0)
            juce::Thread::sleep (saveRetryMs);
        // The text goes to a temporary file that then replaces the target, so a failed write
        // leaves the old list in place. With the pauses between attempts, a failing save holds the
        // calling thread for at least 400 ms.
        juce::TemporaryFile temporary (target);
        if (temporary.getFile().replaceWithText (text, false, false, "\r\n") && temporary.overwriteTargetFileWithTemporary())
            return true;
    }
    return false;
}

void MidiConnectAck::acknowledge (const juce::String& name)
{
    if (name.isEmpty() || names.contains (name))
        return;
    names.add (name);
    // Taking the name back keeps memory equal to what was last saved, so a later call with the
    // same name tries the save again.
    if (! save())
        names.removeString (name);
}

bool MidiConnectAck::isAcknowledged (const juce::String& name) const
{
    return name.isNotEmpty() && names.contains (name);
}
} // namespace tulo
