#include "FuzzReaders.h"

// The first byte picks the file name and the route a user's file takes (a pad load, a
// download, a video's sound); the rest are the file's bytes. The seeds are in
// tests/fixtures/fuzz-audio.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    tulo::fuzz::readAudioFuzzInput (data, size);
    return 0;
}
