#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>

namespace tulo::rack
{
/** The rack's own colours, shared by its bay, inspector and menus. */
inline constexpr juce::uint32 accentBlue = 0xff2796dd;
inline constexpr juce::uint32 textGrey = 0xffcccccc;
inline constexpr juce::uint32 dimGrey = 0xff888888;
inline constexpr juce::uint32 bypassOrange = 0xffe67e22;

/** A size that layout arithmetic may have taken below zero. */
inline int clamped (int value) { return std::max (0, value); }
} // namespace tulo::rack
