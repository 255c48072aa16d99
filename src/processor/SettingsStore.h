#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <map>
#include <vector>

namespace tulo
{
/** The machine-wide preferences, shared by the standalone program and every plug-in
    instance through one settings file ("daw-Tulo/daw-Tulo.settings" in the user's
    application-data folder), under the key "machineSettings".

    Owners bind a key to a live getter and setter; `get` and `set` of a bound key go through
    them. Every write reloads the file and merges this store's changes into what it holds now,
    under the module's file lock and the inter-process lock, so that another process or
    instance that wrote in the meantime loses nothing. Instance-local keys (`sp1200Mode`,
    `swingResolution`) never reach the file.

    Message thread only; the store takes no lock of its own. */
class SettingsStore
{
public:
    using Getter = std::function<juce::var()>;
    using Setter = std::function<void (const juce::var&)>;

    /** The properties-file key that holds the settings tree's XML. */
    static constexpr const char* machineSettingsKey = "machineSettings";

    explicit SettingsStore (const juce::PropertiesFile::Options& options);
    ~SettingsStore();

    /** The options of the settings file; every owner of keys in it uses the same. */
    static juce::PropertiesFile::Options makeOptions();

    /** Taken first by every reader and writer of the settings file in this module. */
    static juce::CriticalSection& fileLock();
    /** Excludes other processes while the file is reloaded, changed and written. */
    static juce::InterProcessLock& processLock();

    juce::var get (const juce::Identifier& key) const;
    void set (const juce::Identifier& key, const juce::var& value);

    /** Registers the owner of a key (replacing an earlier one) and applies the stored value
        at once when it is acceptable; with `writeBack`, a value the owner clamped or refused
        is replaced in the file by what the getter reports. */
    void bind (const juce::Identifier& key, Getter getter, Setter setter, bool writeBack);
    void unbind (const juce::Identifier& key);
    bool isBound (const juce::Identifier& key) const { return bindings.count (key) > 0; }

    /** Writes what this store changed since it last read the file and could not write yet;
        keys that others changed keep their values. */
    void saveAll();
    /** Writes one key over the file's current content. */
    void saveKey (const juce::Identifier& key);
    /** Drops a key from memory and from the file (instance-local keys a file still holds). */
    void resetKey (const juce::Identifier& key);

    static juce::ValueTree parseSettingsXml (const juce::String& text);
    static bool coerceStoredValue (const juce::Identifier& key, const juce::var& value);
    static juce::var convertToKind (const juce::Identifier& key, const juce::var& value);
    static bool isInstanceLocalKey (const juce::Identifier& key);
    static juce::var tableDefault (const juce::Identifier& key);
    static void stripInstanceLocalKeys (juce::ValueTree& tree);
    void overlayPendingLocalKeys (juce::ValueTree& tree) const;

    /** The settings file; its folder holds the machine's other per-user files. */
    juce::File getSettingsFile();

    /** The in-memory settings, one property per key. */
    const juce::ValueTree& getTree() const noexcept { return settingsTree; }

private:
    /** The write protocol: locks, reload, merge (the change, then every unsaved key and the
        pending local keys), and a write of the result without instance-local keys. */
    void mergeWithFile (const std::function<bool (juce::ValueTree& fileTree)>& change);
    juce::PropertiesFile* openFile();
    void markUnsaved (const juce::Identifier& key);

    juce::ApplicationProperties properties;
    juce::ValueTree settingsTree;
    std::map<juce::Identifier, std::pair<Getter, Setter>> bindings;
    std::vector<juce::Identifier> pendingLocalKeys; // in set order
    std::vector<juce::Identifier> unsavedKeys; // changed here, not yet in the file

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsStore)
};
} // namespace tulo
