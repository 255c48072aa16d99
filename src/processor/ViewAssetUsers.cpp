#include "ViewAssetUsers.h"

#include <atomic>

namespace tulo
{
namespace
{
    // Constant-initialised, so an install made by another file's static initialiser is never lost.
    std::atomic<ViewAssetUsers::Call> acquireCall { nullptr };
    std::atomic<ViewAssetUsers::Call> releaseCall { nullptr };
} // namespace

void ViewAssetUsers::install (Call acquire, Call release) noexcept
{
    acquireCall.store (acquire);
    releaseCall.store (release);
}

void ViewAssetUsers::acquire() noexcept
{
    if (const auto call = acquireCall.load())
        call();
}

void ViewAssetUsers::release() noexcept
{
    if (const auto call = releaseCall.load())
        call();
}
} // namespace tulo
