#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The program's view of the machine settings file, which the settings store and every other
    instance also write. Each change is written at once by reloading the file and putting back
    only the keys this object changed since it last matched the file, under the settings
    store's two locks; a plain properties file would write back everything it read at start,
    undoing what others wrote meanwhile.

    Message thread only. */
class SharedPropertiesFile final : public juce::PropertiesFile
{
public:
    explicit SharedPropertiesFile (const Options& fileOptions);

protected:
    void propertyChanged() override;

private:
    juce::StringPairArray synced; // the file's content when this object last matched it
    bool syncing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedPropertiesFile)
};
