#pragma once

#include <juce_core/juce_core.h>

namespace tulo::update
{
/** The maker's pages below the service base address (the "serviceBaseAddress" setting). */
inline constexpr const char* downloadPagePath = "/en/downloads";
inline constexpr const char* userManualPath = "/en/manuals/tulo/";

/** The base address without its trailing "/" followed by the path; an empty base gives an
    empty address, so that nothing is offered until the service address is set. */
juce::String joinUrl (const juce::String& baseAddress, const juce::String& path);
} // namespace tulo::update
