#include "ui/midi/MidiSettingsViewModel.h"

#include "edit/MidiMappingEditor.h"
#include "midi/MappingDocument.h"
#include "midi/MidiMappingStore.h"
#include "midi/MidiOutputPort.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

namespace tulo
{
namespace
{
    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }

    juce::String skippedText (int skipped)
    {
        return "Loaded, but " + juce::String (skipped) + " entries in the file could not be understood and were skipped.";
    }

    juce::String cannotWriteText (const juce::String& name)
    {
        return "Could not write the mapping file for " + quoted (name) + ".";
    }
} // namespace

juce::File MidiSettingsViewModel::mappingFile (const juce::String& name) const
{
    return processor.getMidiMappingStore().fileForDevice (name);
}

juce::String MidiSettingsViewModel::mappingFilePath (const juce::String& name) const
{
    return mappingFile (name).getFullPathName();
}

bool MidiSettingsViewModel::hasSavedMappingFile (const juce::String& name) const
{
    return mappingFilePath (name).isNotEmpty() && mappingFile (name).existsAsFile();
}

bool MidiSettingsViewModel::hasBuiltInMapping (const juce::String& name) const
{
    const auto& builtInMappings = processor.getMidiMappingStore().enumerateFactoryMaps();
    return std::any_of (builtInMappings.begin(), builtInMappings.end(), [&name] (const midimap::MappingDocument& document)
                        { return document.device == name; });
}

MidiSettingsViewModel::MappingSource MidiSettingsViewModel::mappingSource (const juce::String& name) const
{
    if (processor.getMidiMappingStore().loadForDevice (name).has_value())
        return MappingSource::saved;
    return hasBuiltInMapping (name) ? MappingSource::builtIn : MappingSource::none;
}

juce::String MidiSettingsViewModel::mappingSourceLabel (const juce::String& name) const
{
    switch (mappingSource (name))
    {
        case MappingSource::saved: return "Your saved mapping";
        case MappingSource::builtIn: return "Built-in mapping";
        case MappingSource::none: break;
    }
    return "No mapping";
}

ActionResult MidiSettingsViewModel::loadMapping (const juce::String& name)
{
    auto& store = processor.getMidiMappingStore();
    if (processor.getMidiMappingEditor().loadMapForDevice (name))
    {
        refresh();
        const auto mapping = store.mappingForDevice (name);
        if (mapping.has_value() && mapping->skippedEntries > 0)
            return { true, skippedText (mapping->skippedEntries) };
        return { true, "Loaded the mapping for " + quoted (name) + "." };
    }

    // Why nothing was loaded: a file that is not this device's says so before anything else.
    if (const auto file = mappingFile (name); file.existsAsFile())
    {
        const auto parsed = midimap::readMappingJson (file.loadFileAsString());
        if (! parsed.has_value())
            return { false, "The file " + file.getFileName() + " could not be read as a mapping." };
        if (parsed->device != name)
            return { false, "The file " + file.getFileName() + " is for the device " + quoted (parsed->device) + ", not " + quoted (name)
                                + ". Rename the \"device\" field inside the file, or re-save the mapping from this device." };
    }
    if (store.mappingForDevice (name).has_value())
        return { false, "No connected device is named " + quoted (name) + ", so there is nothing to apply the mapping to." };
    return { false, "There is no saved or built-in mapping for " + quoted (name) + "." };
}

ActionResult MidiSettingsViewModel::saveMapping (const juce::String& name)
{
    auto& store = processor.getMidiMappingStore();
    // A device that holds no slot has no live mapping: saving would empty the file it kept.
    if (store.portsForDevice (name).empty() || ! store.saveForDevice (name))
        return { false, cannotWriteText (name) };
    notifyListeners();
    return { true, "Saved to " + mappingFile (name).getFileName() + "." };
}

ActionResult MidiSettingsViewModel::clearMapping (const juce::String& name)
{
    if (! processor.getMidiMappingEditor().clearMappingForDevice (name))
        return { false, "There was nothing to clear for " + quoted (name) + "." };
    refresh();
    return { true, "Cleared the live mapping for " + quoted (name) + ". Your saved file was not deleted." };
}

ActionResult MidiSettingsViewModel::resetToBuiltIn (const juce::String& name)
{
    if (! hasBuiltInMapping (name))
        return { false, "There is no built-in mapping for " + quoted (name) + ", so there is nothing to reset to. Use Clear instead." };
    if (! processor.getMidiMappingEditor().resetToFactoryForDevice (name))
        return { false, "Could not reset " + quoted (name) + "." };
    refresh();
    return { true, "Reset " + quoted (name) + " to its built-in mapping." };
}

ActionResult MidiSettingsViewModel::loadMappingFromFile (const juce::String& fileText, const juce::String& name)
{
    auto parsed = midimap::readMappingJson (fileText);
    if (! parsed.has_value())
        return { false, "Bad mapping file" };
    const auto skipped = parsed->skippedEntries;
    parsed->device = name; // a file saved from another unit is adopted by this device

    const auto target = mappingFile (name);
    const auto folder = target.getParentDirectory();
    const auto folderWasMissing = ! folder.isDirectory();
    if (folderWasMissing && ! folder.createDirectory().wasOk())
        return { false, cannotWriteText (name) };

    // Whatever happens below, the folder ends as it began unless the mapping loads.
    const auto existed = target.existsAsFile();
    juce::MemoryBlock backup;
    const auto restore = [&]
    {
        if (existed)
            target.replaceWithData (backup.getData(), backup.getSize());
        else
            target.deleteFile();
        if (folderWasMissing)
            folder.deleteFile(); // only while empty
    };

    if (existed && ! target.loadFileAsData (backup))
        return { false, cannotWriteText (name) };
    if (! target.replaceWithText (midimap::writeMappingJson (*parsed), false, false, "\r\n"))
    {
        restore();
        return { false, cannotWriteText (name) };
    }

    const auto loaded = loadMapping (name);
    if (! loaded.ok)
        restore();
    notifyListeners();
    if (loaded.ok && skipped > 0)
        return { true, skippedText (skipped) };
    return loaded;
}

juce::String MidiSettingsViewModel::resetConfirmText (const juce::String& name) const
{
    auto text = "Reset " + quoted (name) + " to its built-in mapping?";
    if (hasSavedMappingFile (name))
        text << " This deletes your saved file " << mappingFile (name).getFileName()
             << ". Undo brings the file back, with the live mapping it held.";
    return text;
}

ActionResult MidiSettingsViewModel::findConnectedDevice (const juce::String& name)
{
    const auto found = std::any_of (devices.begin(), devices.end(), [&name] (const DeviceRow& row)
                                    { return ! row.isHost && row.name == name; });
    if (! found)
        return { false, "No connected device is named " + quoted (name) + "." };
    // The mapping about to load may route the held notes elsewhere: let them go first.
    processor.getMidiOutputPort().requestThruReset();
    return { true, {} };
}
} // namespace tulo
