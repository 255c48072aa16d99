#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#if JUCE_INTEL
#include <xmmintrin.h>
#endif

namespace tulo::project
{
/** Subnormal numbers as the number format has them, for the scope, whatever the thread's
    floating point mode: on a thread that flushes them to zero, as audio code leaves a thread,
    the number conversions would read and write the smallest doubles as 0. */
class ScopedSubnormals
{
public:
#if JUCE_INTEL
    ScopedSubnormals()
    {
        _mm_setcsr (saved & ~flushBits);
    }
    ~ScopedSubnormals() { _mm_setcsr (saved); }
#else
    ScopedSubnormals()
    {
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
    }
    ~ScopedSubnormals() { juce::FloatVectorOperations::disableDenormalisedNumberSupport (wasFlushing); }
#endif
    ScopedSubnormals (const ScopedSubnormals&) = delete;
    ScopedSubnormals& operator= (const ScopedSubnormals&) = delete;

private:
#if JUCE_INTEL
    static constexpr unsigned int flushBits = 0x8040; // flush to zero, denormals are zero
    const unsigned int saved = _mm_getcsr();
#else
    const bool wasFlushing = juce::FloatVectorOperations::areDenormalsDisabled();
#endif
};
} // namespace tulo::project
