#include "FuzzReaders.h"

// The first byte picks the format by the file name, as a pad load picks it by extension; the
// rest are the file's bytes.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const names[] = { "fuzz.wav", "fuzz.aif", "fuzz.flac", "fuzz.ogg", "fuzz.mp3" };
    const auto pick = data[0] % 5;
    tulo::fuzz::decodeAudioFile (data + 1, size - 1, names[pick], pick == 4);
    return 0;
}
