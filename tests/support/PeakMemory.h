#pragma once

/* What a piece of work costs the process in memory at its peak, read from the kernel's
   high-water mark of resident memory. */
namespace tulo::test
{
/** False under AddressSanitizer, whose shadow memory swamps the figures. */
bool peakMemoryIsMeasurable();

/** The peak from its construction on: the high-water mark is reset first where the kernel
    allows it, so an earlier, larger peak of the process does not hide this one. */
class PeakMemoryWatch
{
public:
    PeakMemoryWatch();

    /** Bytes the peak rose by since construction. */
    long long growth() const;

private:
    long long baseline = 0;
};
} // namespace tulo::test
