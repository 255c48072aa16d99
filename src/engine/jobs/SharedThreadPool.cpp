#include "engine/jobs/SharedThreadPool.h"

#include <thread>

namespace tulo
{
namespace
{
    struct PoolCache
    {
        juce::SpinLock lock;
        juce::ThreadPool* current = nullptr;
        std::weak_ptr<juce::ThreadPool> weak;
    };

    PoolCache& poolCache()
    {
        static PoolCache cache;
        return cache;
    }

    // Holds the cache's spin lock: one attempt, then up to 20 more, then attempts with the
    // thread yielding between them. Released on every way out, an exception included.
    class ScopedSpin
    {
    public:
        explicit ScopedSpin (const juce::SpinLock& toHold) noexcept : lock (toHold)
        {
            if (lock.tryEnter())
                return;
            for (int i = 0; i < 20; ++i)
                if (lock.tryEnter())
                    return;
            while (! lock.tryEnter())
                std::this_thread::yield();
        }

        ~ScopedSpin() { lock.exit(); }

    private:
        const juce::SpinLock& lock;

        JUCE_DECLARE_NON_COPYABLE (ScopedSpin)
    };
} // namespace

std::shared_ptr<juce::ThreadPool> sharedThreadPool()
{
    auto& cache = poolCache();
    const ScopedSpin held (cache.lock);

    if (auto existing = cache.weak.lock(); existing != nullptr && cache.current != nullptr)
        return existing;

    // The framework's pool threads carry the name "Pool".
    auto pool = std::make_shared<juce::ThreadPool> (juce::SystemStats::getNumCpus(), 0, juce::Thread::Priority::normal);
    cache.current = pool.get();
    cache.weak = pool;
    return pool;
}
} // namespace tulo
