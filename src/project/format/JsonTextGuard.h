#pragma once

#include "state/JsonTextLimits.h"

namespace tulo::project
{
using tulo::checkJsonTextLimits;
using tulo::kMaxJsonNesting;

/** `checkJsonTextLimits`, then `parseJsonText`, whose numbers read back to the bits that
    were written. The failure text is the guard's or the reader's; callers put the file's name
    in front. */
juce::Result parseProjectFileJson (const juce::String& text, juce::var& result);
} // namespace tulo::project
