#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tulo
{
/** Opens an address for the user; views hold one so that tests can put a recorder in its place. */
using UrlOpener = std::function<void (const juce::String& address)>;

/** The product's opener: the address in the user's default browser (xdg-open on Linux). */
void openInDefaultBrowser (const juce::String& address);
} // namespace tulo
