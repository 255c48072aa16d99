#pragma once

#include "state/JsonTextLimits.h"

namespace tulo::project
{
using tulo::checkJsonTextLimits;
using tulo::kMaxJsonNesting;

/** `checkJsonTextLimits`, then the framework's parser. The failure text is ours or the
    parser's; callers put the file's name in front. */
juce::Result parseProjectFileJson (const juce::String& text, juce::var& result);
} // namespace tulo::project
