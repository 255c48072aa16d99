#include "effects/reverb/ReverbResponseLoader.h"

#include "effects/reverb/ReverbImpulseResponses.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    constexpr int pollMs = 5;
} // namespace

std::shared_ptr<ReverbResponseLoader> ReverbResponseLoader::shared()
{
    static std::mutex creation;
    static std::weak_ptr<ReverbResponseLoader> instance;

    const std::lock_guard<std::mutex> guard (creation);
    auto loader = instance.lock();
    if (loader == nullptr)
    {
        loader = std::make_shared<ReverbResponseLoader>();
        instance = loader;
    }
    return loader;
}

ReverbResponseLoader::ReverbResponseLoader() : juce::Thread ("Reverb response loader") { startThread(); }

ReverbResponseLoader::~ReverbResponseLoader()
{
    stopThread (-1);

    const std::lock_guard<std::mutex> guard (lock);
    jassert (exchanges.empty());
}

std::unique_ptr<ReverbResponse> ReverbResponseLoader::build (int key, const juce::dsp::ProcessSpec& spec)
{
    const auto& table = reverbImpulseResponses();
    const auto irChoice = juce::jlimit (0, numReverbImpulseResponses - 1, key / 4);
    const auto seconds = reverbSizeSeconds[(size_t) juce::jlimit (0, 3, key % 4)];

    // The framework cuts the response while reading the file, so the limit counts samples
    // at the response's own rate (44,100 Hz), not the engine's.
    size_t maxLength = 0;
    if (seconds > 0.0)
        maxLength = static_cast<size_t> (std::max (1LL, std::llround (seconds * impulseResponseRate)));

    auto response = std::make_unique<ReverbResponse> (queue);
    response->key = key;

    const auto& entry = table[(size_t) irChoice];
    if (entry.data != nullptr)
    {
        const juce::SpinLock::ScopedLockType posted (posting);
        response->convolution.loadImpulseResponse (entry.data, entry.size, juce::dsp::Convolution::Stereo::yes,
                                                   juce::dsp::Convolution::Trim::yes, maxLength,
                                                   juce::dsp::Convolution::Normalise::yes);
    }

    // Runs the queued request (here or on the queue's own thread) before it builds the
    // engine at the spec, so the response leaves nothing behind in the queue.
    response->convolution.prepare (spec);
    return response;
}

bool ReverbResponseLoader::tryReset (ReverbResponse& response) noexcept
{
    // The framework's reset posts an empty request, which must not meet another writer.
    const juce::SpinLock::ScopedTryLockType posted (posting);
    if (! posted.isLocked())
        return false;

    response.convolution.reset();
    return true;
}

void ReverbResponseLoader::add (ReverbResponseExchange& exchange)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (std::find (exchanges.begin(), exchanges.end(), &exchange) == exchanges.end())
        exchanges.push_back (&exchange);
}

void ReverbResponseLoader::remove (ReverbResponseExchange& exchange)
{
    const std::lock_guard<std::mutex> guard (lock);
    exchanges.erase (std::remove (exchanges.begin(), exchanges.end(), &exchange), exchanges.end());
    dropHeld (exchange);
}

void ReverbResponseLoader::dropHeld (ReverbResponseExchange& exchange)
{
    delete exchange.ready.exchange (nullptr);
    delete exchange.spent.exchange (nullptr);
}

std::unique_ptr<ReverbResponse> ReverbResponseLoader::rebuildNow (ReverbResponseExchange& exchange, int key, const juce::dsp::ProcessSpec& spec)
{
    const std::lock_guard<std::mutex> guard (lock);
    dropHeld (exchange);
    exchange.spec = spec;
    exchange.built = key;
    exchange.wanted.store (key);
    return build (key, spec);
}

void ReverbResponseLoader::serve (ReverbResponseExchange& exchange)
{
    delete exchange.spent.exchange (nullptr);

    // Only the newest request is built; the ones in between were never heard.
    const auto key = exchange.wanted.load();
    if (key < 0 || key == exchange.built)
        return;

    auto response = build (key, exchange.spec);
    exchange.built = key;
    delete exchange.ready.exchange (response.release()); // one the audio side never took
}

void ReverbResponseLoader::run()
{
    while (! threadShouldExit())
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            for (auto* exchange : exchanges)
                serve (*exchange);
        }

        wait (pollMs);
    }
}
} // namespace tulo
