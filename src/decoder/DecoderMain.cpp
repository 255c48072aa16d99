// The decoder process: FFmpeg's decodes for the program, held to a memory bound and a
// system-call filter it sets itself before it reads a byte of any file.

#include "sampleproc/DecoderProtocol.h"
#include "sampleproc/DecoderSandbox.h"
#include "sampleproc/DecoderWorker.h"

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C"
{
#include <libavutil/log.h>
}

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer an allocation past the memory bound fails as it does in any build
// (FFmpeg refuses or goes on), rather than ending the decoder with a report.
extern "C" __attribute__ ((visibility ("default"), used)) const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

int main (int argc, char** argv)
{
    // It leaves when the program goes, whatever it is doing then.
    ::prctl (PR_SET_PDEATHSIG, SIGKILL);
    if (argc != 3 || std::strcmp (argv[1], "--parent") != 0 || (pid_t) std::atol (argv[2]) != ::getppid())
    {
        std::fputs ("tulo-decoder decodes sound files for Tulo Studio, which starts it.\n", stderr);
        return 2;
    }

    // A decoder that a file made fault leaves no core file behind: the refusal says enough.
    const rlimit noCore { 0, 0 };
    ::setrlimit (RLIMIT_CORE, &noCore);

    // Nothing of the program's but its socket: descriptors it left open by mistake stay out.
    ::close_range (tulo::decoderProtocol::socketDescriptor + 1, ~0U, 0);
    av_log_set_level (AV_LOG_FATAL);

    if (! tulo::decoderSandbox::limitMemory())
        return 3;
    if (! tulo::decoderSandbox::sanitizedBuild() && ! tulo::decoderSandbox::installFilter())
        return 4;
    return tulo::decoderWorker::serve (tulo::decoderProtocol::socketDescriptor);
}
