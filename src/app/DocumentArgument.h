#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** The first token of a command line that names an existing project or disk image file by an
    absolute path (".tulo", ".sp12" or ".hfe", any case), as a full path; empty when none does.
    Tokens may be quoted. */
juce::String pickDocumentArgument (const juce::String& commandLine);
} // namespace tulo
