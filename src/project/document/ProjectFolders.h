#pragma once

#include <juce_core/juce_core.h>

namespace tulo::project
{
/** The shared sample store's folder: store base / "AudioStore", or an empty path while the
    store base is unset, and then every caller works without a store. Any thread. */
juce::File audioStoreFolder();

/** Sets the process-wide store base; an empty path unsets it. Nothing in the product sets it
    yet: projects carry their audio in the file. Any thread. */
void setAudioStoreBase (const juce::File& base);

/** A name the framework's temporary files take beside their target: it ends with ".tulo" or
    ".wav", and the last "_temp", after the first character, is followed to the end by 1 to 8
    digits or lower-case letters a to f. */
bool isTempFileName (const juce::String& fileName);
} // namespace tulo::project
