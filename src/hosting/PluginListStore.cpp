/*
 * Keeps the plug-in lists in memory and mirrors them to the settings file. The constructor loads
 * them; a change edits the memory under the list lock, releases it, then saves through
 * `writeKeys`, which holds the file lock and, if given, the process lock. Where the file and list
 * locks nest, in `loadPluginState`, the file lock comes first, so no method may enter `writeKeys`
 * with the list lock held. The blacklist exists twice, here and inside the known list, and edits
 * go to both.
 */
#include "hosting/PluginListStore.h"

namespace tulo
{
namespace
{
    // Lists are written joined by LF; read back at LF, CR LF or a lone CR, without blank lines.
    juce::StringArray splitLines (const juce::String& text)
    {
        juce::StringArray lines;
        lines.addLines (text.replace ("\r\n", "\n").replaceCharacter ('\r', '\n'));
        juce::StringArray kept;
        // Trimming only decides whether a line is blank; a kept line keeps its spaces.
        for (const auto& line : lines)
            if (line.trim().isNotEmpty())
                kept.add (line);
        return kept;
    }

    juce::String joinLines (const juce::StringArray& lines) { return lines.joinIntoString ("\n"); }
} // namespace

juce::String hosted::pluginIdentityKey (const juce::String& maker, const juce::String& name)
{
    // "Acme " and "Verb" become "acme", 0x1F, "verb". The separator keeps "ab" with "c" apart from
    // "a" with "bc".
    return maker.trim().toLowerCase() + juce::String::charToString ((juce::juce_wchar) 0x1f) + name.trim().toLowerCase();
}

PluginListStore::PluginListStore (const juce::PropertiesFile::Options& options, juce::CriticalSection& settingsFileLock)
    : fileLock (settingsFileLock), processLock (options.processLock)
{
    auto ownOptions = options;
    // Every change is saved at once under the locks; the framework's delayed save would run
    // a timer from the scan threads and write outside them.
    ownOptions.millisecondsBeforeSaving = -1;
    properties.setStorageParameters (ownOptions);
    // The format manager takes ownership of the format.
    formatManager.addFormat (new juce::VST3PluginFormat());
    loadPluginState();
}

PluginListStore::~PluginListStore()
{
    // Closing destroys the properties file, which saves pending changes as it goes, so the lock is
    // needed here too.
    const juce::ScopedLock scope (fileLock);
    properties.closeFiles();
}

// Call with the file lock held. The framework links the user file to the common settings as a
// fallback; cutting that link makes a missing key read as missing. May return null, which each
// caller tests.
juce::PropertiesFile* PluginListStore::openFile()
{
    auto* file = properties.getUserSettings();
    if (file != nullptr)
        file->setFallbackPropertySet (nullptr);
    return file;
}

void PluginListStore::loadPluginState()
{
    const juce::ScopedLock scope (fileLock);
    auto* file = openFile();
    if (file == nullptr)
        return;

    // Rebuilding replaces the list's contents and its own blacklist, so it has to come before the
    // entries below are added to it.
    if (const auto known = file->getValue (Keys::knownPluginList); known.isNotEmpty())
        if (const auto xml = juce::parseXML (known))
            knownList.recreateFromXml (*xml);

    const juce::ScopedLock lists (listLock);
    blacklist = splitLines (file->getValue (Keys::pluginBlacklist));
    for (const auto& entry : blacklist)
        knownList.addToBlacklist (entry);

    favourites = splitLines (file->getValue (Keys::pluginFavorites));

    if (const auto config = file->getValue (Keys::scanConfig); config.isNotEmpty())
        if (const auto xml = juce::parseXML (config); xml != nullptr && xml->hasTagName (Keys::scanConfig))
        {
            searchPaths = splitLines (xml->getStringAttribute ("searchPaths"));
            enabledFormats = splitLines (xml->getStringAttribute ("enabledFormats"));
        }
}

void PluginListStore::writeKeys (const std::function<void (juce::PropertiesFile&)>& change)
{
    const juce::ScopedLock scope (fileLock);
    auto* file = openFile();
    if (file == nullptr)
        return;

    // Optional, hence the pointer. Declared after the file lock's scope, it is released before it,
    // once the file is saved.
    std::unique_ptr<juce::InterProcessLock::ScopedLockType> processScope;
    if (processLock != nullptr)
        processScope = std::make_unique<juce::InterProcessLock::ScopedLockType> (*processLock);

    // Rereads the file so that keys written meanwhile by others are not overwritten with old
    // values. It must come before the change, which it would otherwise discard.
    file->reload();
    change (*file);
    file->saveIfNeeded();
}

void PluginListStore::savePluginState()
{
    // The texts are taken together under one lock and written after it is released.
    juce::String knownText, blacklistText, configText;
    {
        // The known list leaves its own blacklist unguarded: the list lock covers it.
        const juce::ScopedLock lists (listLock);
        if (const auto known = createKnownListXml())
            knownText = known->toString();
        blacklistText = joinLines (blacklist);
        juce::XmlElement config (Keys::scanConfig);
        config.setAttribute ("searchPaths", joinLines (searchPaths));
        config.setAttribute ("enabledFormats", joinLines (enabledFormats));
        configText = config.toString();
    }

    writeKeys ([&] (juce::PropertiesFile& file)
               {
                   file.setValue (Keys::knownPluginList, knownText);
                   file.setValue (Keys::pluginBlacklist, blacklistText);
                   file.setValue (Keys::scanConfig, configText); });
}

void PluginListStore::setScanConfig (const juce::StringArray& searchFolders, const juce::StringArray& formats)
{
    {
        const juce::ScopedLock lists (listLock);
        searchPaths = searchFolders;
        enabledFormats = formats;
    }
    savePluginState();
}

void PluginListStore::saveFavorites()
{
    const auto text = joinLines (getFavourites());
    writeKeys ([&] (juce::PropertiesFile& file)
               { file.setValue (Keys::pluginFavorites, text); });
}

void PluginListStore::setPluginFavorite (const juce::String& maker, const juce::String& name, bool on)
{
    const auto key = hosted::pluginIdentityKey (maker, name);
    {
        const juce::ScopedLock lists (listLock);
        const auto present = favourites.contains (key);
        // Already as asked, so nothing is written: switching on a listed key neither duplicates it
        // nor saves.
        if (on == present)
            return;
        if (on)
            favourites.add (key);
        else
            favourites.removeString (key);
    }
    saveFavorites();
}

void PluginListStore::addToBlacklist (const juce::String& file)
{
    if (file.isEmpty())
        return;
    {
        const juce::ScopedLock lists (listLock);
        // The comparison is case-sensitive. A repeat returns before the save, so it costs no file
        // write.
        if (blacklist.contains (file))
            return;
        blacklist.add (file);
        knownList.addToBlacklist (file);
    }
    savePluginState();
}

void PluginListStore::removeFromBlacklist (const juce::String& file)
{
    {
        const juce::ScopedLock lists (listLock);
        const auto index = blacklist.indexOf (file);
        if (index < 0)
            return;
        blacklist.remove (index);
        knownList.removeFromBlacklist (file);
    }
    savePluginState();
}

void PluginListStore::clearBlacklist()
{
    {
        const juce::ScopedLock lists (listLock);
        // The known list may hold entries of its own, read from its XML, so both must be empty
        // before the work is skipped.
        if (blacklist.isEmpty() && knownList.getBlacklistedFiles().isEmpty())
            return;
        blacklist.clear();
        knownList.clearBlacklistedFiles();
    }
    savePluginState();
}

void PluginListStore::setPluginScanOffered()
{
    writeKeys ([] (juce::PropertiesFile& file)
               { file.setValue (Keys::pluginScanOffered, true); });
}

bool PluginListStore::getPluginScanOffered()
{
    const juce::ScopedLock scope (fileLock);
    auto* file = openFile();
    // A missing file, like a missing key, counts as not offered yet.
    return file != nullptr && file->getBoolValue (Keys::pluginScanOffered, false);
}

juce::StringArray PluginListStore::getBlacklist() const
{
    const juce::ScopedLock lists (listLock);
    return blacklist;
}

bool PluginListStore::isBlacklisted (const juce::String& file) const
{
    const juce::ScopedLock lists (listLock);
    return blacklist.contains (file) || knownList.getBlacklistedFiles().contains (file);
}

juce::StringArray PluginListStore::getSearchPaths() const
{
    const juce::ScopedLock lists (listLock);
    return searchPaths;
}

juce::StringArray PluginListStore::getEnabledFormats() const
{
    const juce::ScopedLock lists (listLock);
    return enabledFormats;
}

std::unique_ptr<juce::XmlElement> PluginListStore::createKnownListXml() const
{
    const juce::ScopedLock lists (listLock);
    return knownList.createXml();
}

juce::StringArray PluginListStore::getFavourites() const
{
    const juce::ScopedLock lists (listLock);
    return favourites;
}

HostingContext PluginListStore::hostingContext()
{
    // Pointers, not copies: code reading the blacklist through them must hold the list lock handed
    // out with it.
    return { &formatManager, &knownList, &blacklist, &listLock };
}
} // namespace tulo
