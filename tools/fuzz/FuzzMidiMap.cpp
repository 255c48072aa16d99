/*
 * Reads each fuzz input as mapping text; refused bytes also return 0.
 */
#include "FuzzReaders.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    tulo::fuzz::readMidiMap (data, size);
    return 0;
}
