/*
 * Keeps named presets in one tree that mirrors an entry of a shared settings file. Lookups read
 * the tree in memory, while saving and deleting pass a small change function to modify, which
 * applies it to what the file holds now and then adopts the result. Effect presets and chain
 * presets are siblings in that tree, told apart by their node type. The in-process lock is taken
 * before the file is opened, and a change that reaches the file also takes the process lock before
 * reloading it.
 */
#include "edit/effects/EffectPresetStore.h"

#include "effects/EffectCatalogue.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"

namespace tulo
{
namespace
{
    // The node type is part of the match, so a chain preset and an effect preset may share a name
    // without one replacing the other.
    bool isChainPreset (const juce::ValueTree& entry, const juce::String& name)
    {
        return entry.hasType (ids::chainPreset) && entry[ids::presetName].toString() == name;
    }

    // The type key is part of the identity: the same name saved for two effect types makes two
    // entries.
    bool isTypedPreset (const juce::ValueTree& entry, const juce::String& name, const juce::String& typeKey)
    {
        return entry.hasType (ids::effectPreset) && entry[ids::presetName].toString() == name && entry[ids::effectType].toString() == typeKey;
    }
} // namespace

EffectPresetStore::EffectPresetStore() : EffectPresetStore (SettingsStore::makeOptions()) {}

// The tree starts valid but empty, so lookups and the first save work even when the file holds no
// presets.
EffectPresetStore::EffectPresetStore (const juce::PropertiesFile::Options& options)
    : presets (ids::effectPresets)
{
    properties.setStorageParameters (options);
    readFromSettings();
}

EffectPresetStore::~EffectPresetStore()
{
    // Everything was written at once; the framework's own save at close would run outside
    // the locks.
    const juce::ScopedLock lock (SettingsStore::fileLock());
    properties.closeFiles();
}

juce::PropertiesFile* EffectPresetStore::openFile()
{
    auto* file = properties.getUserSettings();
    // ApplicationProperties links the user file to the common settings as a fallback. Without
    // this, a key missing from the user file could be answered from there, and a later write would
    // copy that value into the user file.
    if (file != nullptr)
        file->setFallbackPropertySet (nullptr);
    return file;
}

juce::ValueTree EffectPresetStore::parse (const juce::String& text)
{
    if (text.isEmpty())
        return {};
    // Null means the text is not well-formed XML.
    const auto xml = juce::parseXML (text);
    if (xml == nullptr)
        return {};
    auto tree = juce::ValueTree::fromXml (*xml);
    // Well-formed XML with another root type counts as unreadable too, so callers need only test
    // isValid.
    return tree.hasType (ids::effectPresets) ? tree : juce::ValueTree();
}

void EffectPresetStore::readFromSettings()
{
    const juce::ScopedLock lock (SettingsStore::fileLock());
    // With no file or no readable tree, the presets already in memory stay as they are.
    if (auto* file = openFile())
        if (auto tree = parse (file->getValue (settingsKey)); tree.isValid())
            presets = tree;
}

void EffectPresetStore::keepUnreadableCopy (juce::PropertiesFile& file, const juce::String& text)
{
    // The user's presets may still be recoverable by hand from text we cannot read.
    const auto copy = file.getFile().getSiblingFile ("effectPresets-unreadable.xml").getNonexistentSibling();
    const auto kept = copy.replaceWithText (text);
    juce::Logger::writeToLog ("[Tulo:Presets] unreadable \"effectPresets\" "
                              + (kept ? "kept as " + copy.getFullPathName() : juce::String ("could not be kept"))
                              + " before it is replaced");
}

void EffectPresetStore::modify (const Change& change)
{
    const juce::ScopedLock lock (SettingsStore::fileLock());
    auto* file = openFile();
    if (file == nullptr)
    {
        // Without a settings file the change still takes effect, but only in this store's memory.
        change (presets);
        return;
    }

    // Held from the reload to the save at the end. Released in between, another process could
    // write its presets after we read and have them overwritten.
    const juce::InterProcessLock::ScopedLockType processScope (SettingsStore::processLock());
    file->reload();

    // What the file holds now wins over what this store read earlier: another instance may
    // have saved presets since.
    const auto text = file->getValue (settingsKey);
    auto current = parse (text);
    if (! current.isValid())
    {
        // Empty text only means that nothing was stored yet, so there is nothing to keep.
        if (text.isNotEmpty())
            keepUnreadableCopy (*file, text);
        // The base is then what this store has in memory. A ValueTree is a handle to shared data,
        // so without the copy the change would also alter the tree and entries already handed out.
        current = presets.createCopy();
    }

    change (current);
    presets = current;
    file->setValue (settingsKey, presets.toXmlString());
    // Written here while both locks are held; a save left to the file's own timer would run after
    // their release.
    file->saveIfNeeded();
}

//==============================================================================
juce::ValueTree EffectPresetStore::findPreset (const juce::String& name) const
{
    // Names compare exactly, case included. The entry returned is a handle into the store's tree,
    // not a copy, and an invalid tree means not found.
    for (const auto& entry : presets)
        if (isChainPreset (entry, name))
            return entry;
    return {};
}

juce::ValueTree EffectPresetStore::findTypedPreset (const juce::String& name, EffectType type) const
{
    const auto key = effectCatalogue::keyFor (type);
    for (const auto& entry : presets)
        if (isTypedPreset (entry, name, key))
            return entry;
    return {};
}

juce::StringArray EffectPresetStore::collectPresets() const
{
    // Names come in tree order. Saving a preset again moves it to the end.
    juce::StringArray names;
    for (const auto& entry : presets)
        if (entry.hasType (ids::chainPreset))
            names.add (entry[ids::presetName].toString());
    return names;
}

juce::StringArray EffectPresetStore::collectTypedPresets (EffectType type) const
{
    const auto key = effectCatalogue::keyFor (type);
    juce::StringArray names;
    for (const auto& entry : presets)
        if (entry.hasType (ids::effectPreset) && entry[ids::effectType].toString() == key)
            names.add (entry[ids::presetName].toString());
    return names;
}

void EffectPresetStore::removeAll (juce::ValueTree& presetTree, const std::function<bool (const juce::ValueTree&)>& matches)
{
    // Runs backwards because a removal shifts the later children down: with three children it
    // visits 2, 1, 0, so none is skipped. The null undo manager keeps preset edits out of any undo
    // history.
    for (int i = presetTree.getNumChildren(); --i >= 0;)
        if (matches (presetTree.getChild (i)))
            presetTree.removeChild (i, nullptr);
}

void EffectPresetStore::deletePreset (const juce::String& name)
{
    // The lambda may capture by reference because modify runs it before returning. A name that
    // matches nothing removes nothing, but the store still adopts the file's current presets.
    modify ([&name] (juce::ValueTree& tree)
            { removeAll (tree, [&name] (const juce::ValueTree& entry)
                         { return isChainPreset (entry, name); }); });
}

void EffectPresetStore::deleteTypedPreset (const juce::String& name, EffectType type)
{
    const auto key = effectCatalogue::keyFor (type);
    modify ([&name, &key] (juce::ValueTree& tree)
            { removeAll (tree, [&name, &key] (const juce::ValueTree& entry)
                         { return isTypedPreset (entry, name, key); }); });
}

void EffectPresetStore::savePreset (const juce::String& name, const std::vector<juce::ValueTree>& slots)
{
    juce::ValueTree entry (ids::chainPreset);
    entry.setProperty (ids::presetName, name, nullptr);
    for (const auto& source : slots)
    {
        // Slots are built from a fixed list of properties rather than copied whole. The instance
        // id and slot index stay behind, so sources at slots 0 and 3 become simply the first and
        // second child.
        juce::ValueTree slot (ids::effectSlot);
        slot.setProperty (ids::effectType, source[ids::effectType], nullptr);
        // A source without a wet/dry value is stored as fully wet, 1.0.
        slot.setProperty (ids::wetDry, source.getProperty (ids::wetDry, 1.0), nullptr);
        // Optional properties are written only when the source has them, so an absent one stays
        // distinguishable from a default.
        for (const auto& property : { ids::bypass, ids::opaqueState, ids::sidechainSource })
            if (source.hasProperty (property))
                slot.setProperty (property, source[property], nullptr);
        for (const auto& child : { ids::effectParams, ids::hostedPlugin })
            if (const auto node = source.getChildWithName (child); node.isValid())
                slot.appendChild (node.createCopy(), nullptr);
        entry.appendChild (slot, nullptr);
    }

    modify ([&name, &entry] (juce::ValueTree& tree)
            {
                // Removal and append share one change, so the file is written once, with the new
                // entry in place of the old.
                removeAll (tree, [&name] (const juce::ValueTree& e)
                           { return isChainPreset (e, name); });
                tree.appendChild (entry, nullptr); });
}

void EffectPresetStore::saveTypedPreset (const juce::String& name, EffectType type, float wet, const juce::ValueTree& parameters)
{
    const auto key = effectCatalogue::keyFor (type);
    juce::ValueTree entry (ids::effectPreset);
    entry.setProperty (ids::presetName, name, nullptr);
    entry.setProperty (ids::effectType, key, nullptr);
    entry.setProperty (ids::wetDry, static_cast<double> (wet), nullptr);
    // Invalid parameters become an empty node, so every entry saved here has a parameter child.
    entry.appendChild (parameters.isValid() ? parameters.createCopy() : juce::ValueTree (ids::effectParams), nullptr);

    modify ([&name, &key, &entry] (juce::ValueTree& tree)
            {
                removeAll (tree, [&name, &key] (const juce::ValueTree& e)
                           { return isTypedPreset (e, name, key); });
                tree.appendChild (entry, nullptr); });
}
} // namespace tulo
