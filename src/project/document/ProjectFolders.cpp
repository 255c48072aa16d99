#include "project/document/ProjectFolders.h"

namespace tulo::project
{
namespace
{
    struct StoreBase
    {
        juce::CriticalSection lock;
        juce::File base;
    };

    StoreBase& storeBase()
    {
        static StoreBase instance;
        return instance;
    }
} // namespace

juce::File audioStoreFolder()
{
    auto& store = storeBase();
    const juce::ScopedLock hold (store.lock);
    return store.base == juce::File() ? juce::File() : store.base.getChildFile ("AudioStore");
}

void setAudioStoreBase (const juce::File& base)
{
    auto& store = storeBase();
    const juce::ScopedLock hold (store.lock);
    store.base = base;
}

bool isTempFileName (const juce::String& fileName)
{
    juce::String stem;
    if (fileName.endsWith (".tulo"))
        stem = fileName.dropLastCharacters (5);
    else if (fileName.endsWith (".wav"))
        stem = fileName.dropLastCharacters (4);
    else
        return false;

    const auto marker = stem.lastIndexOf ("_temp");
    if (marker < 1)
        return false;

    const auto digits = stem.substring (marker + 5);
    return digits.length() >= 1 && digits.length() <= 8 && digits.containsOnly ("0123456789abcdef");
}
} // namespace tulo::project
