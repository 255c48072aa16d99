/*
 * Keeps the settings in a ValueTree that mirrors the file, and routes bound keys to the getter and
 * setter of their owner. A change goes first into the tree and the list of unsaved keys, then
 * through mergeWithFile, which rereads the file, lays the unsaved keys over it and makes the
 * result the new tree. Values are checked with coerceStoredValue before convertToKind gives them
 * their declared type. Instance-local keys set before an owner exists wait in pendingLocalKeys
 * until bind hands them over.
 */
#include "processor/SettingsStore.h"

#include "processor/SettingsKeyTable.h"
#include "state/Identifiers.h"

#include <algorithm>
#include <charconv>

namespace tulo
{
namespace
{
    juce::String trimmedText (const juce::var& value) { return value.toString().trim(); }

    // The whole text must be a decimal int. "12abc" fails because parsing stops before the end,
    // "99999999999" because it overflows, and "+5" because from_chars takes no plus sign. It skips
    // no leading blanks either, so callers trim first.
    bool parsesAsInt (const juce::String& text)
    {
        if (text.isEmpty())
            return false;
        const auto utf8 = text.toStdString();
        int parsed = 0;
        const auto [end, error] = std::from_chars (utf8.data(), utf8.data() + utf8.size(), parsed, 10);
        return error == std::errc() && end == utf8.data() + utf8.size();
    }

    // from_chars ignores the locale, so the decimal sign is a point on every machine; "1,5" stops
    // at the comma and is refused.
    bool parsesAsDouble (const juce::String& text)
    {
        if (text.isEmpty())
            return false;
        const auto utf8 = text.toStdString();
        double parsed = 0.0;
        const auto [end, error] = std::from_chars (utf8.data(), utf8.data() + utf8.size(), parsed);
        return error == std::errc() && end == utf8.data() + utf8.size();
    }

    // Doubles are left out on purpose of the integer check: 2.5 given for an integer setting falls
    // through to the text test, which refuses it.
    bool isNumber (const juce::var& value) { return value.isInt() || value.isInt64(); }

    template <typename Container>
    bool contains (const Container& keys, const juce::Identifier& key)
    {
        return std::find (keys.begin(), keys.end(), key) != keys.end();
    }

    juce::String settingsText (const juce::ValueTree& tree)
    {
        // A ValueTree is a handle to a shared node, and mergeWithFile has already made
        // settingsTree refer to the node passed in. Stripping it directly would also erase the
        // pending instance-local values from memory.
        auto copy = tree.createCopy();
        SettingsStore::stripInstanceLocalKeys (copy);
        if (auto xml = copy.createXml())
            return xml->toString();
        return {};
    }
} // namespace

SettingsStore::SettingsStore (const juce::PropertiesFile::Options& options)
    : settingsTree (tulo::ids::settings)
{
    // The options must be in place before openFile, since the framework needs them to find the
    // file.
    properties.setStorageParameters (options);

    const juce::ScopedLock lock (fileLock());
    if (auto* file = openFile())
    {
        const auto text = file->getValue (machineSettingsKey);
        if (text.isNotEmpty())
            settingsTree = parseSettingsXml (text);
    }
}

SettingsStore::~SettingsStore()
{
    // The framework's own save at close would write outside the locks; everything this
    // store wrote is on disk already.
    const juce::ScopedLock lock (fileLock());
    properties.closeFiles();
}

juce::PropertiesFile::Options SettingsStore::makeOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "daw-Tulo";
    options.filenameSuffix = ".settings";
#if JUCE_LINUX || JUCE_BSD
    // The framework puts Linux settings straight under HOME; ours belong with the rest of the
    // machine's own files in the application-data folder (XDG), which an absolute folder name
    // selects. Resolved at each call, so a changed HOME is followed.
    options.folderName = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile ("daw-Tulo")
                             .getFullPathName();
#else
    options.folderName = "daw-Tulo";
#endif
    options.osxLibrarySubFolder = "Application Support/daw-Tulo";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // The store does not rely on this delayed save of three seconds; mergeWithFile calls
    // saveIfNeeded right after changing the value.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // The options keep only a pointer, which stays valid because the lock is a static. The
    // framework takes the same lock for its own loads and saves.
    options.processLock = &processLock();
    return options;
}

juce::CriticalSection& SettingsStore::fileLock()
{
    static juce::CriticalSection lock;
    return lock;
}

juce::InterProcessLock& SettingsStore::processLock()
{
    // Processes exclude each other by this name, so all programs that share the file have to use
    // the same one.
    static juce::InterProcessLock lock ("daw-Tulo.settings");
    return lock;
}

// The returned file belongs to the properties member and is gone after closeFiles. Null means it
// could not be opened; the store then works from memory alone.
juce::PropertiesFile* SettingsStore::openFile()
{
    auto* file = properties.getUserSettings();
    if (file == nullptr)
        return nullptr;
    // The all-users file the framework opens beside it is not ours to read.
    file->setFallbackPropertySet (nullptr);
    return file;
}

juce::File SettingsStore::getSettingsFile()
{
    auto* file = openFile();
    return file != nullptr ? file->getFile() : juce::File();
}

//==============================================================================
juce::var SettingsStore::get (const juce::Identifier& key) const
{
    // The owner's live value comes first, even when the tree holds a different one.
    if (const auto binding = bindings.find (key); binding != bindings.end())
        return binding->second.first();

    // Without an owner or a pending value, an instance-local key reads as its default, whatever an
    // existing file says.
    if (isInstanceLocalKey (key) && ! contains (pendingLocalKeys, key))
        return tableDefault (key);

    // Returned as stored, without check or conversion. Values that came from XML are text, so an
    // integer setting may arrive as "44100".
    if (const auto* stored = settingsTree.getPropertyPointer (key))
        return *stored;
    return tableDefault (key);
}

void SettingsStore::set (const juce::Identifier& key, const juce::var& value)
{
    const auto local = isInstanceLocalKey (key);

    if (const auto binding = bindings.find (key); binding != bindings.end())
    {
        binding->second.second (value);
        if (local)
            return;
        // Reads the value back from the owner, so that what is saved is what the owner accepted,
        // perhaps clamped, rather than what was asked for. The tree must be updated before
        // saveKey, because the merge takes the new value from it.
        settingsTree.setProperty (key, binding->second.first(), nullptr);
    }
    else
    {
        settingsTree.setProperty (key, value, nullptr);
        if (local)
        {
            // The value waits in the tree for bind. Listing the key once is enough, as a later set
            // overwrites the property.
            if (! contains (pendingLocalKeys, key))
                pendingLocalKeys.push_back (key);
            return;
        }
    }

    markUnsaved (key);
    saveKey (key);
}

void SettingsStore::bind (const juce::Identifier& key, Getter getter, Setter setter, bool writeBack)
{
    auto& binding = bindings[key];
    binding = { std::move (getter), std::move (setter) };

    if (isInstanceLocalKey (key))
    {
        if (const auto pending = std::find (pendingLocalKeys.begin(), pendingLocalKeys.end(), key);
            pending != pendingLocalKeys.end())
        {
            // The pending value is used up here: copied, removed from the tree, and passed on only
            // if it fits the kind. From then on the owner alone holds it.
            pendingLocalKeys.erase (pending);
            const auto value = settingsTree.getProperty (key);
            settingsTree.removeProperty (key, nullptr);
            if (coerceStoredValue (key, value))
                binding.second (convertToKind (key, value));
        }
        resetKey (key);
        return;
    }

    const auto* stored = settingsTree.getPropertyPointer (key);
    // With nothing usable stored, the setter is not called and the owner keeps the value it
    // started with.
    if (stored == nullptr || ! coerceStoredValue (key, *stored))
        return;

    const auto converted = convertToKind (key, *stored);
    binding.second (converted);
    if (! writeBack)
        return;

    // If a stored 500 is clamped to 100 by the owner, the getter reports 100 and that replaces 500
    // in the file. Comparing with the converted value keeps float rounding from counting as a
    // change.
    const auto reported = binding.first();
    if (reported != converted)
    {
        settingsTree.setProperty (key, reported, nullptr);
        markUnsaved (key);
        saveKey (key);
    }
}

void SettingsStore::unbind (const juce::Identifier& key)
{
    bindings.erase (key);
}

//==============================================================================
void SettingsStore::markUnsaved (const juce::Identifier& key)
{
    if (! contains (unsavedKeys, key))
        unsavedKeys.push_back (key);
}

// Two stores can write in turn without undoing each other. If another one saved theme while this
// one changed uiScale, the reload brings in the new theme and only uiScale is laid over it. Owners
// are not told about values that arrive this way.
void SettingsStore::mergeWithFile (const std::function<bool (juce::ValueTree&)>& change)
{
    const juce::ScopedLock lock (fileLock());
    auto* file = openFile();
    if (file == nullptr)
        return;

    // Taken after the file lock and held from reload to save; a write by another process between
    // the two would otherwise be overwritten.
    const juce::InterProcessLock::ScopedLockType processScope (processLock());
    file->reload();

    auto fileTree = parseSettingsXml (file->getValue (machineSettingsKey));
    auto write = change (fileTree);

    // What this store changed and could not write yet overrides the file as well; every
    // other key keeps the file's value.
    for (const auto& key : unsavedKeys)
    {
        // An unsaved key that is absent from the tree stands for a removal, so it is taken out of
        // the file's tree as well.
        if (const auto* value = settingsTree.getPropertyPointer (key))
            fileTree.setProperty (key, *value, nullptr);
        else
            fileTree.removeProperty (key, nullptr);
        write = true;
    }
    // Must run before the assignment below, since it reads the pending values from the old
    // settingsTree.
    overlayPendingLocalKeys (fileTree);
    // Happens even when nothing is written, so memory follows the file. The handle now refers to
    // another node, and a ValueTree copied earlier from getTree() no longer follows the store.
    settingsTree = fileTree;

    if (! write)
        return;

    file->setValue (machineSettingsKey, settingsText (fileTree));
    // After a failed save the keys stay listed, and the next merge tries them again.
    if (file->saveIfNeeded())
        unsavedKeys.clear();
}

void SettingsStore::saveKey (const juce::Identifier& key)
{
    markUnsaved (key);
    mergeWithFile ([] (juce::ValueTree& fileTree)
                   {
                       stripInstanceLocalKeys (fileTree);
                       return true; });
}

void SettingsStore::saveAll()
{
    // Returning false leaves the decision to the unsaved keys: with none listed, this only
    // refreshes memory from the file.
    mergeWithFile ([] (juce::ValueTree&)
                   { return false; });
}

void SettingsStore::resetKey (const juce::Identifier& key)
{
    settingsTree.removeProperty (key, nullptr);
    // A key still listed here but gone from the tree would count as an unsaved removal and force a
    // write.
    unsavedKeys.erase (std::remove (unsavedKeys.begin(), unsavedKeys.end(), key), unsavedKeys.end());
    mergeWithFile ([key] (juce::ValueTree& fileTree)
                   {
                       // Looked up before the strip, which would remove an instance-local key and
                       // hide that the file held it. A file without the key is not rewritten.
                       const auto held = fileTree.hasProperty (key);
                       stripInstanceLocalKeys (fileTree);
                       return held; });
}

//==============================================================================
juce::ValueTree SettingsStore::parseSettingsXml (const juce::String& text)
{
    if (text.isNotEmpty())
        if (const auto xml = juce::parseXML (text))
            if (auto tree = juce::ValueTree::fromXml (*xml); tree.isValid() && tree.hasType (tulo::ids::settings))
                return tree;
    return juce::ValueTree (tulo::ids::settings);
}

// Only judges whether a value fits, and changes nothing. Values read from XML are strings, which
// is why the numeric and boolean kinds accept text too.
bool SettingsStore::coerceStoredValue (const juce::Identifier& key, const juce::var& value)
{
    const auto* row = findSettingsKeySpec (key);
    if (row == nullptr)
        return true;

    switch (row->kind)
    {
        case SettingKind::boolean:
        {
            if (value.isBool() || isNumber (value))
                return true;
            const auto text = trimmedText (value).toLowerCase();
            return text == "0" || text == "1" || text == "true" || text == "false";
        }
        case SettingKind::integer:
            return isNumber (value) || parsesAsInt (trimmedText (value));
        case SettingKind::floating:
        case SettingKind::doublePrecision:
            return value.isDouble() || isNumber (value) || parsesAsDouble (trimmedText (value));
        case SettingKind::string:
            return value.isString();
    }
    return false;
}

juce::var SettingsStore::convertToKind (const juce::Identifier& key, const juce::var& value)
{
    const auto* row = findSettingsKeySpec (key);
    if (row == nullptr)
        return value;

    switch (row->kind)
    {
        case SettingKind::boolean:
        {
            const auto text = trimmedText (value).toLowerCase();
            if (text == "true")
                return true;
            if (text == "false")
                return false;
            // Covers "0" and "1" as well as real numbers and bools; any non-zero number counts as
            // true.
            return static_cast<int> (value) != 0;
        }
        case SettingKind::integer:
            return static_cast<int> (value);
        case SettingKind::floating:
            return static_cast<double> (static_cast<float> (static_cast<double> (value)));
        case SettingKind::doublePrecision:
            return static_cast<double> (value);
        case SettingKind::string:
            return value.toString();
    }
    return value;
}

bool SettingsStore::isInstanceLocalKey (const juce::Identifier& key)
{
    const auto* row = findSettingsKeySpec (key);
    return row != nullptr && row->instanceLocal;
}

juce::var SettingsStore::tableDefault (const juce::Identifier& key)
{
    const auto* row = findSettingsKeySpec (key);
    return row != nullptr ? row->defaultValue : juce::var();
}

void SettingsStore::stripInstanceLocalKeys (juce::ValueTree& tree)
{
    // Runs backwards because removing a property shifts the ones after it; a forward loop would
    // skip the next one.
    for (int i = tree.getNumProperties(); --i >= 0;)
        if (const auto key = tree.getPropertyName (i); isInstanceLocalKey (key))
            tree.removeProperty (key, nullptr);
}

void SettingsStore::overlayPendingLocalKeys (juce::ValueTree& tree) const
{
    for (const auto& key : pendingLocalKeys)
        if (const auto* value = settingsTree.getPropertyPointer (key))
            tree.setProperty (key, *value, nullptr);
}
} // namespace tulo
