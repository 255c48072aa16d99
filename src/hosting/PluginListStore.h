#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include "effects/HostingContext.h"

namespace tulo
{
/** The machine's plug-in lists: the known plug-ins, the blacklist of files that failed, the
    favourites and the scan configuration, kept in the machine settings file beside the
    settings store's own key, through a properties access of its own.

    The lists change on the message thread, and on the scan threads during a scan; the store's
    list lock guards the blacklist and the scan configuration, the known list guards itself.
    Readers on other threads take copies under it (`getBlacklist`). */
class PluginListStore
{
public:
    /** The properties-file keys the store owns. */
    struct Keys
    {
        static constexpr const char* knownPluginList = "knownPluginList";
        static constexpr const char* pluginBlacklist = "pluginBlacklist";
        static constexpr const char* pluginFavorites = "pluginFavorites";
        static constexpr const char* scanConfig = "scanConfig";
        static constexpr const char* pluginScanOffered = "pluginScanOffered";
    };

    /** `settingsFileLock` is taken first by every reader and writer of the file in this
        process; the options' process lock is taken after it by every writer. */
    PluginListStore (const juce::PropertiesFile::Options& options, juce::CriticalSection& settingsFileLock);
    ~PluginListStore();

    /** Writes the known list, the blacklist and the scan configuration. Any thread. */
    void savePluginState();
    void setScanConfig (const juce::StringArray& searchFolders, const juce::StringArray& formats);
    void saveFavorites();
    void setPluginFavorite (const juce::String& maker, const juce::String& name, bool on);

    /** Any thread. An empty or already listed file is ignored. */
    void addToBlacklist (const juce::String& file);
    void removeFromBlacklist (const juce::String& file);
    void clearBlacklist();

    void setPluginScanOffered();
    bool getPluginScanOffered();

    /** Copies taken under the list lock; any thread. */
    juce::StringArray getBlacklist() const;
    /** In the blacklist or in the known list's own. */
    bool isBlacklisted (const juce::String& file) const;
    juce::StringArray getSearchPaths() const;
    juce::StringArray getEnabledFormats() const;
    juce::StringArray getFavourites() const;
    /** The known list's XML, its own blacklist included. */
    std::unique_ptr<juce::XmlElement> createKnownListXml() const;

    /** What hosted plug-ins use to find and create instances: the format manager, the known
        list and the blacklist with its lock. They live as long as the store. */
    HostingContext hostingContext();

    juce::AudioPluginFormatManager formatManager;
    juce::KnownPluginList knownList;

private:
    void loadPluginState();
    /** Locks, reload, the change, save when changed, unlock. */
    void writeKeys (const std::function<void (juce::PropertiesFile&)>& change);
    juce::PropertiesFile* openFile();

    juce::ApplicationProperties properties;
    juce::CriticalSection& fileLock;
    juce::InterProcessLock* processLock;

    mutable juce::CriticalSection listLock;
    juce::StringArray blacklist;
    juce::StringArray searchPaths;
    juce::StringArray enabledFormats;
    juce::StringArray favourites;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginListStore)
};

namespace hosted
{
    /** The favourite identity key of a plug-in: trimmed, lower-cased maker, 0x1F, name. */
    juce::String pluginIdentityKey (const juce::String& maker, const juce::String& name);
} // namespace hosted
} // namespace tulo
