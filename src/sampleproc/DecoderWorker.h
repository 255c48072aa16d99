#pragma once

#include "sampleproc/DecoderProtocol.h"

#include <functional>

/* The decoder process's side: FFmpeg's decode of one file into a memory file, and the loop
   that serves the program's requests. The decode runs in the program too (the fuzz target
   reads through it), so what the decoder does is what the program's tests see. */
namespace tulo::decoderWorker
{
using ProgressCallback = std::function<void (const decoderProtocol::Progress&)>;

/** Decodes the regular file behind `input` into the memory file `output`, each channel at
    the reply's stride (a sparse file: untouched pages cost nothing), told by `progress` once
    the stream is set up and after each second of audio. The samples are written, never
    mapped, so they are not held twice. */
decoderProtocol::Reply decodeToFile (int input, int output, const char* fileName, double maxSeconds, const ProgressCallback& progress);

/** Serves requests on `socket` until the program closes it; the exit code. */
int serve (int socket);
} // namespace tulo::decoderWorker
