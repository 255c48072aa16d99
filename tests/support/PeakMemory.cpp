#include "support/PeakMemory.h"

#include <fstream>
#include <string>

namespace tulo::test
{
namespace
{
    /** The process's high-water mark of resident memory ("VmHWM"), in bytes. */
    long long highWaterBytes()
    {
        std::ifstream status ("/proc/self/status");
        for (std::string line; std::getline (status, line);)
            if (line.rfind ("VmHWM:", 0) == 0)
                return std::stoll (line.substr (6)) * 1024;
        return 0;
    }
} // namespace

bool peakMemoryIsMeasurable()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

PeakMemoryWatch::PeakMemoryWatch()
{
    // "5" resets the mark to what is resident now (Linux 4.0 on).
    std::ofstream ("/proc/self/clear_refs") << "5";
    baseline = highWaterBytes();
}

long long PeakMemoryWatch::growth() const { return highWaterBytes() - baseline; }
} // namespace tulo::test
