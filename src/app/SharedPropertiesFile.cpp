#include "SharedPropertiesFile.h"

#include "processor/SettingsStore.h"

SharedPropertiesFile::SharedPropertiesFile (const Options& fileOptions) : juce::PropertiesFile (fileOptions)
{
    synced = getAllProperties();
}

void SharedPropertiesFile::propertyChanged()
{
    if (syncing)
        return;
    const juce::ScopedValueSetter<bool> guard (syncing, true);

    const juce::ScopedLock fileLock (tulo::SettingsStore::fileLock());
    const juce::InterProcessLock::ScopedLockType processLock (tulo::SettingsStore::processLock());

    const auto ours = getAllProperties();
    reload();
    auto& merged = getAllProperties();
    for (const auto& key : ours.getAllKeys())
        if (! synced.containsKey (key) || synced[key] != ours[key])
            merged.set (key, ours[key]);
    for (const auto& key : synced.getAllKeys())
        if (! ours.containsKey (key))
            merged.remove (juce::StringRef (key));

    save();
    synced = getAllProperties();
}
