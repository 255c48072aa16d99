#include "engine/jobs/SharedThreadPool.h"

namespace tulo
{
namespace
{
    struct PoolCache
    {
        // JUCE's spin lock tries once, then 20 more times, then yields between attempts.
        juce::SpinLock lock;
        juce::ThreadPool* current = nullptr;
        std::weak_ptr<juce::ThreadPool> weak;
    };

    PoolCache& poolCache()
    {
        static PoolCache cache;
        return cache;
    }
} // namespace

std::shared_ptr<juce::ThreadPool> sharedThreadPool()
{
    auto& cache = poolCache();
    const juce::SpinLock::ScopedLockType sl (cache.lock);

    if (auto existing = cache.weak.lock(); existing != nullptr && cache.current != nullptr)
        return existing;

    // The framework's pool threads carry the name "Pool".
    auto pool = std::make_shared<juce::ThreadPool> (juce::SystemStats::getNumCpus(), 0, juce::Thread::Priority::normal);
    cache.current = pool.get();
    cache.weak = pool;
    return pool;
}
} // namespace tulo
