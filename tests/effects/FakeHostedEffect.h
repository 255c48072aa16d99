#pragma once

#include "effects/EffectCatalogue.h"
#include "effects/IHostedEffect.h"
#include "state/Identifiers.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace tulo::test
{
/** An effect that stands in for a hosted plug-in in chain tests: a pure delay of "latency"
    samples followed by a "gain", that records what the chain hands it and counts its own
    instances. The catalogue makes it for the hosted type while a Scope is alive. */
class FakeHostedEffect : public Effect, public IHostedEffect
{
public:
    FakeHostedEffect()
    {
        setParamDescriptors ({ makeParamDescriptor ("gain", "Gain", 0.0f, 4.0f, 1.0f, "x"),
                               makeParamDescriptor ("latency", "Latency", 0.0f, 10000.0f, 0.0f, "") });
        ++created();
    }

    ~FakeHostedEffect() override { ++destroyed(); }

    EffectType getType() const override { return EffectType::hostedPlugin; }
    bool usesSidechain() const override { return true; }
    int latencySamples() const override { return static_cast<int> (values[1].load()); }
    void requestFlush() override { ++flushRequests; }

    void prepare (double rate, int blockSize) override
    {
        Effect::prepare (rate, blockSize);
        for (auto& line : lines)
            line.assign (16384, 0.0f);
        writeIndex = 0;
    }

    /** Like a plug-in's own reset: the delay line is emptied. */
    void reset() override
    {
        Effect::reset();
        ++resetCalls;
        for (auto& line : lines)
            std::fill (line.begin(), line.end(), 0.0f);
    }

    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport* transport, const float* sidechain) override
    {
        ++processCalls;
        lastNumSamples = numSamples;
        largestBlock = juce::jmax (largestBlock, numSamples);
        lastSidechain = sidechain;
        sawTransport = transport != nullptr;
        if (transport != nullptr)
            lastTransport = *transport;

        if (lines[0].empty())
            return;

        const auto delay = latencySamples();
        const auto gain = values[0].load();
        for (int i = 0; i < numSamples; ++i)
        {
            for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
            {
                auto& line = lines[(size_t) c];
                line[(size_t) writeIndex] = buffer.getSample (c, i);
                const auto read = (writeIndex - delay + (int) line.size()) % (int) line.size();
                buffer.setSample (c, i, line[(size_t) read] * gain);
            }
            writeIndex = (writeIndex + 1) % (int) lines[0].size();
        }
    }

    void loadState (const juce::ValueTree& slot) override
    {
        Effect::loadState (slot);
        uid = static_cast<int> (slot.getChildWithName (ids::hostedPlugin).getProperty (ids::pluginUid, 0));
    }

    int currentPluginUid() const override { return uid; }
    bool isLoading() const override { return loading; }
    bool hasPluginInstance() const override { return hasInstance; }
    juce::String pluginName() const override { return name; }
    juce::MemoryBlock getOpaqueState() const override { return opaque; }
    void setHostingContext (const HostingContext& newContext) override { context = newContext; }
    void setReadyNotification (std::function<void()> notification) override { ready = std::move (notification); }

    static std::atomic<int>& created()
    {
        static std::atomic<int> count { 0 };
        return count;
    }

    static std::atomic<int>& destroyed()
    {
        static std::atomic<int> count { 0 };
        return count;
    }

    /** A fake whose plug-in is still loading and never gets an instance; a test installs this
        maker over a Scope's own. */
    static std::unique_ptr<Effect> makeNeverLoading()
    {
        auto fake = std::make_unique<FakeHostedEffect>();
        fake->loading = true;
        fake->hasInstance = false;
        return fake;
    }

    /** Makes the catalogue create fakes for the hosted type while it lives. */
    struct Scope
    {
        Scope()
        {
            created() = 0;
            destroyed() = 0;
            effectCatalogue::setHostedEffectFactory ([]() -> std::unique_ptr<Effect>
                                                     { return std::make_unique<FakeHostedEffect>(); });
        }
        ~Scope() { effectCatalogue::setHostedEffectFactory (nullptr); }
    };

    int uid = 0;
    bool loading = false;
    bool hasInstance = true;
    juce::String name;
    juce::MemoryBlock opaque;
    HostingContext context;
    std::function<void()> ready;

    std::atomic<int> flushRequests { 0 };
    std::atomic<int> processCalls { 0 };
    int resetCalls = 0;
    int lastNumSamples = -1;
    int largestBlock = 0;
    const float* lastSidechain = nullptr;
    bool sawTransport = false;
    EffectTransport lastTransport;

private:
    std::array<std::vector<float>, 2> lines;
    int writeIndex = 0;
};
} // namespace tulo::test
