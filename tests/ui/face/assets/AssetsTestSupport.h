#pragma once

#include "ui/face/assets/MachineAssets.h"

namespace tulo::test
{
/** One user of the machine assets for a test's lifetime, as a processor is for its own. */
struct ScopedMachineAssets
{
    ScopedMachineAssets() { MachineAssets::acquire(); }
    ~ScopedMachineAssets() { MachineAssets::releaseAll(); }

    ScopedMachineAssets (const ScopedMachineAssets&) = delete;
    ScopedMachineAssets& operator= (const ScopedMachineAssets&) = delete;
};

/** The opaque colour of a pixel of a painted image. */
inline juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}
} // namespace tulo::test
