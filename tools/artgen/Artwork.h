#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace artgen
{
/** The faces the artwork letters with, made from font files on the build machine. */
struct Typefaces
{
    juce::Typeface::Ptr display; // condensed bold: names and key legends
    juce::Typeface::Ptr plain; // small panel markings

    juce::Font displayFont (float height) const { return juce::Font (display).withHeight (height); }
    juce::Font plainFont (float height) const { return juce::Font (plain).withHeight (height); }
};

/** Draws the image the machine shows for a resource file name at the given pixel size. PNG art
    keeps an alpha channel (round parts have transparent corners); JPEG art is opaque. */
juce::Image drawArtwork (const std::string& fileName, int width, int height, bool withAlpha, const Typefaces& faces);
} // namespace artgen
