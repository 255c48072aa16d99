/*
 * A device's mapping moves between three places: the live routing table, a JSON file per device
 * name, and the factory maps among the built-in resources. Capturing reads one port of the device
 * and turns handles into control addresses; applying turns the addresses back into handles and
 * writes the map to every port the device occupies. The live table is read through the router's
 * snapshot and changed only through change sets. A readable saved file takes precedence over a
 * factory map, which is why a factory reset deletes the file first.
 */
#include "midi/MidiMappingStore.h"

#include "midi/ControlRegistry.h"
#include "midi/MappingChangeSet.h"
#include "midi/MidiRouter.h"

#include "ResourceTable.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <set>

namespace tulo
{
namespace
{
    /** The process locale may be anything (a host sets its own), and with it glibc's letter
        test: a name must clean to the same file name wherever it is saved and read. */
    bool isLetterOrDigit (juce::juce_wchar c)
    {
        // Created once on first use and kept for the life of the process. If the locale is not
        // available, only ASCII letters and digits pass the test.
        static const locale_t fixedLocale = newlocale (LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t> (nullptr));
        if (fixedLocale == static_cast<locale_t> (nullptr))
            return c < 128 && std::isalnum (static_cast<int> (c)) != 0;
        return iswalnum_l (static_cast<wint_t> (c), fixedLocale) != 0;
    }

    // Classes after control change have a single slot per channel, at number 0; looping over all
    // numbers would address slots they do not have.
    int numbersOf (int messageClass) noexcept
    {
        return messageClass <= static_cast<int> (MessageClass::controlChange) ? midiPorts::numNumbers : 1;
    }

    // A positional target needs a slot inside its family's range, and a stable identity needs both
    // of its parts. Other targets could not be found again from a file.
    bool isSavableTarget (const ControlAddress& target)
    {
        if (target.kind == ControlAddress::Kind::positionalSlot)
            return target.slot >= 0 && target.slot < ControlAddress::slotCount (target.family);
        return target.kind == ControlAddress::Kind::stableIdentity && target.instanceId.isNotEmpty() && target.paramKey.isNotEmpty();
    }

    bool endsWith (std::string_view text, std::string_view suffix)
    {
        // The length is compared first, as the subtraction would wrap around for a text shorter
        // than the suffix.
        return text.size() >= suffix.size() && text.compare (text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
} // namespace

MidiMappingStore::MidiMappingStore (MidiRouter& routerToUse, ControlRegistry& registryToUse, SlotEntries entries, juce::File mapsFolder)
    : router (routerToUse), registry (registryToUse), slotEntries (std::move (entries)), folder (std::move (mapsFolder))
{
}

juce::File MidiMappingStore::mapsFolderBeside (const juce::File& settingsFile)
{
    return settingsFile.getParentDirectory().getChildFile (folderName);
}

// Cleaning can make different names equal: "A B" and "A.B" both become "A_B". The hash of the
// uncleaned name is appended to tell them apart.
juce::String MidiMappingStore::fileNameForDevice (const juce::String& name)
{
    juce::String cleaned;
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        cleaned << (isLetterOrDigit (c) || c == '-' || c == '_' ? c : static_cast<juce::juce_wchar> ('_'));
    }
    // Only an empty name gets here, because every other character leaves at least an underscore.
    if (cleaned.isEmpty())
        cleaned = "device";

    // Masking off the top bit keeps the number from being negative, so no second minus sign
    // appears in the file name.
    const auto hash = static_cast<juce::uint32> (name.hashCode()) & 0x7FFFFFFFu;
    return cleaned + "-" + juce::String (hash) + fileSuffix;
}

// The set returns each port once and in ascending order, so the first element is the device's
// lowest port. Entries with a negative slot are skipped, and without a slot callback the list is
// empty.
std::vector<int> MidiMappingStore::portsForDevice (const juce::String& name) const
{
    std::set<int> ports;
    if (slotEntries)
        for (const auto& entry : slotEntries())
            if (entry.slot >= 0 && entry.name == name)
                ports.insert (entry.slot);
    return { ports.begin(), ports.end() };
}

std::optional<midimap::MappingDocument> MidiMappingStore::loadForDevice (const juce::String& name) const
{
    const auto file = folder.getChildFile (fileNameForDevice (name));
    if (! file.existsAsFile())
        return {};
    auto document = midimap::readMappingJson (file.loadFileAsString());
    // The device name inside the file must match exactly. This also catches two names whose
    // cleaned form and hash happen to coincide.
    if (! document.has_value() || document->device != name)
        return {};
    return document;
}

const std::vector<midimap::MappingDocument>& MidiMappingStore::enumerateFactoryMaps()
{
    // The flag is set before the loading starts, so the resources are read once; one that cannot
    // be parsed is skipped and not tried again.
    if (std::exchange (factoryMapsLoaded, true))
        return factoryMaps;

    for (const auto resourceName : resources::names())
    {
        if (! endsWith (resourceName, fileSuffix))
            continue;
        const auto resource = resources::find (resourceName);
        if (! resource)
            continue;
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (resource.data), static_cast<int> (resource.size));
        if (auto document = midimap::readMappingJson (text))
            factoryMaps.push_back (std::move (*document));
    }
    return factoryMaps;
}

std::optional<midimap::MappingDocument> MidiMappingStore::factoryMapForDevice (const juce::String& name)
{
    for (const auto& document : enumerateFactoryMaps())
        if (document.device == name)
            return document;
    return {};
}

std::optional<midimap::MappingDocument> MidiMappingStore::mappingForDevice (const juce::String& name)
{
    // A saved file that is absent, unreadable or meant for another name gives no value here, so
    // the factory map is used instead.
    if (auto saved = loadForDevice (name))
        return saved;
    return factoryMapForDevice (name);
}

midimap::MappingDocument MidiMappingStore::captureDevice (const juce::String& name, std::optional<int> port) const
{
    midimap::MappingDocument document;
    document.device = name;
    const auto ports = portsForDevice (name);
    // A device without a port gives a document that holds only its name.
    if (ports.empty())
        return document;

    // The requested port counts only if the device is on it; otherwise the lowest one is read.
    // With the device on ports 2 and 4, a request for 3 reads port 2.
    const auto chosen = port.has_value() && std::find (ports.begin(), ports.end(), *port) != ports.end() ? *port : ports.front();
    const auto source = juce::jlimit (0, midiPorts::numPorts - 1, chosen);
    const auto& routing = router.snapshot();

    for (int channel = 1; channel <= midiPorts::numChannels; ++channel)
    {
        const auto route = routing.route (source, channel);
        // A route equal to the default is left out. Applying a map resets the routes as well, so
        // the omission loses nothing.
        if (route == RouteEntry {})
            continue;
        document.routes.push_back ({ channel, route.rawKind(), static_cast<std::uint8_t> (route.instrumentPad()), route.thru() });
    }

    for (int cls = 0; cls < midiPorts::numMessageClasses; ++cls)
        for (int channel = 1; channel <= midiPorts::numChannels; ++channel)
            for (int number = 0; number < numbersOf (cls); ++number)
            {
                const auto& entry = routing.binding (static_cast<MessageClass> (cls), channel, number, source);
                if (! entry.isPresent())
                    continue;
                // A handle has meaning only in the running registry, so the file gets the address
                // it stands for.
                const auto target = registry.addressForId (entry.handle);
                if (! isSavableTarget (target))
                    continue; // the control it drove is gone
                document.bindings.push_back ({ static_cast<std::uint8_t> (cls), channel, number, target, entry.mode, entry.encoding, entry.flags });
            }
    return document;
}

bool MidiMappingStore::saveForDevice (const juce::String& name, std::optional<int> port)
{
    if (name.isEmpty())
        return false;
    const auto document = captureDevice (name, port);
    // The folder is created on the first save; if that fails, nothing is written.
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;
    return fileForDevice (name).replaceWithText (midimap::writeMappingJson (document), false, false, "\r\n");
}

bool MidiMappingStore::applyToDevice (const juce::String& name)
{
    const auto document = mappingForDevice (name);
    if (! document.has_value())
        return false;
    const auto ports = portsForDevice (name);
    if (ports.empty())
        return false;

    // The resets and the map's entries for all ports travel in one change set, so the router
    // receives the whole mapping in a single call. The resets are there because the map lists only
    // what is set: a binding it does not mention would otherwise remain.
    MappingChangeSet changes;
    for (const auto port : ports)
    {
        changes.routeResets.push_back (port);
        changes.bindingResets.push_back (port);
    }
    for (const auto port : ports)
    {
        for (const auto& route : document->routes)
            changes.routeEdits.push_back ({ port, route.channel, route.kind, route.instrumentPad, route.thru });
        for (const auto& binding : document->bindings)
        {
            // The registry supplies the handle for the stored address, which may differ from the
            // handle in use when the map was saved.
            const BindingEntry entry { registry.idForAddress (binding.target), binding.mode, binding.relative, binding.flags, 1 };
            changes.bindingEdits.push_back ({ port, binding.messageClass, binding.channel, binding.number, entry });
        }
    }
    return router.applyMappingChanges (changes);
}

// Affects the live table only. A saved file stays where it is and can be applied again.
bool MidiMappingStore::clearDevice (const juce::String& name)
{
    const auto ports = portsForDevice (name);
    if (ports.empty())
        return false;
    MappingChangeSet changes;
    changes.routeResets = ports;
    changes.bindingResets = ports;
    return router.applyMappingChanges (changes);
}

bool MidiMappingStore::resetDeviceToFactory (const juce::String& name)
{
    const auto file = fileForDevice (name);
    // A file that cannot be deleted stops the reset, because applyToDevice would load it again in
    // place of the factory map.
    if (file.existsAsFile() && ! file.deleteFile())
        return false;
    // Without a factory map the result is true and the live table stays as it is. With one, the
    // result is that of applying it, so it is false for a device that has no port, even though the
    // file is already gone.
    if (factoryMapForDevice (name).has_value())
        return applyToDevice (name);
    return true;
}

std::vector<MidiMappingStore::SharedDevice> MidiMappingStore::devicesOnSeveralPorts() const
{
    std::vector<SharedDevice> shared;
    if (! slotEntries)
        return shared;
    juce::StringArray seen;
    const auto& routing = router.snapshot();
    for (const auto& entry : slotEntries())
    {
        // A device on several ports appears once per slot, so names already handled are skipped.
        if (entry.slot < 0 || seen.contains (entry.name))
            continue;
        seen.add (entry.name);
        const auto ports = portsForDevice (entry.name);
        if (ports.size() < 2)
            continue;

        SharedDevice device { entry.name, ports, {} };
        for (int channel = 1; channel <= midiPorts::numChannels; ++channel)
        {
            // One binding on any of the ports is enough to list the channel, and the inner loops
            // stop as soon as it is found.
            auto bound = false;
            for (const auto port : ports)
                for (int cls = 0; cls < midiPorts::numMessageClasses && ! bound; ++cls)
                    for (int number = 0; number < numbersOf (cls) && ! bound; ++number)
                        bound = routing.binding (static_cast<MessageClass> (cls), channel, number, port).isPresent();
            if (bound)
                device.boundChannels.push_back (channel);
        }
        shared.push_back (std::move (device));
    }
    return shared;
}
} // namespace tulo
