#pragma once

#include "midi/MappingDocument.h"
#include "midi/MidiDeviceManager.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace tulo
{
class ControlRegistry;
class MidiRouter;

/** Keeps one saved MIDI mapping per device name as a file of its own, knows the built-in
    mappings, and moves mappings between those documents and the router's live tables. Two
    units of one model are one device name on two ports and share one file. Message thread
    only. */
class MidiMappingStore
{
public:
    /** The input manager's slot entries as they are now. */
    using SlotEntries = std::function<std::vector<MidiDeviceManager::SlotEntry>()>;

    struct SharedDevice
    {
        juce::String name;
        std::vector<int> ports;
        std::vector<int> boundChannels;
    };

    static constexpr const char* fileSuffix = ".tulomap.json";
    static constexpr const char* folderName = "MidiMaps";

    MidiMappingStore (MidiRouter& router, ControlRegistry& registry, SlotEntries slotEntries, juce::File mapsFolder);

    /** "MidiMaps" inside the folder that holds the machine settings file. */
    static juce::File mapsFolderBeside (const juce::File& settingsFile);

    /** The cleaned name, "-", a hash of the name as given and ".tulomap.json". */
    static juce::String fileNameForDevice (const juce::String& name);

    const juce::File& mapsFolder() const noexcept { return folder; }
    juce::File fileForDevice (const juce::String& name) const { return folder.getChildFile (fileNameForDevice (name)); }
    std::vector<int> portsForDevice (const juce::String& name) const;

    std::optional<midimap::MappingDocument> loadForDevice (const juce::String& name) const;
    const std::vector<midimap::MappingDocument>& enumerateFactoryMaps();
    std::optional<midimap::MappingDocument> factoryMapForDevice (const juce::String& name);
    std::optional<midimap::MappingDocument> mappingForDevice (const juce::String& name);

    /** The live mapping of one of the device's ports: the given one when the device is open
        on it, else its lowest. */
    midimap::MappingDocument captureDevice (const juce::String& name, std::optional<int> port = {}) const;
    /** Writes `captureDevice` (name, port) to the device's file, CR LF, no byte-order mark. */
    bool saveForDevice (const juce::String& name, std::optional<int> port = {});

    bool applyToDevice (const juce::String& name);
    bool clearDevice (const juce::String& name);
    bool resetDeviceToFactory (const juce::String& name);

    std::vector<SharedDevice> devicesOnSeveralPorts() const;

private:
    MidiRouter& router;
    ControlRegistry& registry;
    SlotEntries slotEntries;
    juce::File folder;
    std::vector<midimap::MappingDocument> factoryMaps;
    bool factoryMapsLoaded = false;

    JUCE_DECLARE_NON_COPYABLE (MidiMappingStore)
};
} // namespace tulo
