#pragma once

#include "midi/ControlRegistry.h"
#include "midi/MidiDeviceManager.h"
#include "midi/MidiMappingStore.h"
#include "midi/MidiRouter.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <vector>

namespace tulo::test
{
/** One run of the program's mapping parts: a router, a registry and a store over a maps
    folder that outlives it, so a second run sees what the first saved. */
struct MappingSession
{
    explicit MappingSession (const juce::File& folder)
        : store (
            router, registry, [this]
            { return entries; },
            folder)
    {
    }

    /** A device named `name` open on the slot. */
    void open (const juce::String& name, int slot) { entries.push_back ({ "id." + juce::String (slot), name, slot, true }); }

    /** Registers a control ("test", key) over a value the test holds. */
    ControlAddressId addControl (const juce::String& key, const juce::String& label = {}, ControlKind kind = ControlKind::continuous)
    {
        auto& value = values[key];
        ControlDescriptor d;
        d.address = ControlAddress::makeNamed ("test", key);
        d.name = label.isNotEmpty() ? label : key;
        d.kind = kind;
        d.getValue = [&value]
        { return value; };
        d.setValue = [&value] (float v)
        { value = v; };
        registry.registerControl (d);
        return registry.idForAddress (d.address);
    }

    void bindCc (int port, int channel, int number, ControlAddressId handle, std::uint8_t flags = 0)
    {
        router.setBinding (MessageClass::controlChange, channel, number, { handle, 0, 0, flags, 1 }, port);
    }

    const BindingEntry& cc (int port, int channel, int number) const
    {
        return router.snapshot().binding (MessageClass::controlChange, channel, number, port);
    }

    MidiRouter router;
    ControlRegistry registry;
    std::vector<MidiDeviceManager::SlotEntry> entries;
    MidiMappingStore store;
    std::map<juce::String, float> values;
};

/** A maps folder of the test's own. */
struct MapsFolder
{
    ~MapsFolder()
    {
        for (const auto& file : locked)
            unlock (file);
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
        folder.deleteRecursively();
    }

    /** Makes the file impossible to delete: a folder without write access, or, for root whom
        that does not stop, the immutable attribute. False when neither can be had. */
    bool makeUndeletable (const juce::File& file)
    {
        if (::geteuid() != 0)
            return ::chmod (folder.getFullPathName().toRawUTF8(), 0500) == 0;
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        const auto ok = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags |= FS_IMMUTABLE_FL, ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0);
        ::close (fd);
        if (ok)
            locked.push_back (file);
        return ok;
    }

    static void unlock (const juce::File& file)
    {
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY);
        if (fd < 0)
            return;
        int flags = 0;
        if (::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl (fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close (fd);
    }

    juce::File folder = createUniqueTemporaryFolder ("tulo-midimaps");
    std::vector<juce::File> locked;
};

/** The framework's string hash over the name's code points, top bit cleared. */
inline juce::uint32 deviceNameHash (const juce::String& name)
{
    juce::uint32 h = 0;
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
        h = h * 31u + static_cast<juce::uint32> (p.getAndAdvance());
    return h & 0x7FFFFFFFu;
}
} // namespace tulo::test
