#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace tulo
{
/** One impulse response made ready for the audio thread: a convolution loaded and prepared
    once, off the audio thread, and never loaded again. Processing it therefore never posts
    to the framework's request queue and never frees an engine. */
struct ReverbResponse
{
    explicit ReverbResponse (juce::dsp::ConvolutionMessageQueue& queue) : convolution (queue) {}

    juce::dsp::Convolution convolution;
    int key = -1; // responseKey of the response and size it was built for
};

/** What one reverb and the loader hand each other. The audio side writes `wanted` and takes
    `ready`; the loader builds `wanted` when it is not yet built and frees what the audio side
    leaves in `spent`. Each slot holds one response at most, so a reverb holds a bounded
    number of them however fast its response changes. */
struct ReverbResponseExchange
{
    std::atomic<int> wanted { -1 };
    std::atomic<ReverbResponse*> ready { nullptr };
    std::atomic<ReverbResponse*> spent { nullptr };

    // Guarded by the loader's lock.
    int built = -1;
    juce::dsp::ProcessSpec spec { 44100.0, 1, 2 };
};

/** Builds reverb responses for every reverb of the process on one thread of its own, all
    through one shared framework request queue.

    The framework's convolution loads on a queue that allows one writer at a time and, when
    that queue is full, frees an engine on whichever thread processes. So every request goes
    through here: the writers are serialised, each build takes its request out of the queue
    before it returns (the queue never holds more than the builders in flight), and a built
    response is handed to the audio thread whole. The loader lives while a reverb holds it. */
class ReverbResponseLoader : private juce::Thread
{
public:
    /** The loader every reverb shares, made when the first one asks. Message thread. */
    static std::shared_ptr<ReverbResponseLoader> shared();

    ReverbResponseLoader();
    ~ReverbResponseLoader() override;

    static constexpr int responseKey (int irChoice, int sizeChoice) noexcept { return irChoice * 4 + sizeChoice; }

    /** Any thread but the audio thread: builds the response for a key at a spec, now. */
    std::unique_ptr<ReverbResponse> build (int key, const juce::dsp::ProcessSpec& spec);

    /** Any thread, the audio thread too: clears a response's tail. False, having done nothing,
        while another thread is posting a request; the caller tries again later. */
    bool tryReset (ReverbResponse& response) noexcept;

    /** Message thread: starts or stops serving an exchange. Removing one waits for a build
        of it in progress and frees what its slots still hold. */
    void add (ReverbResponseExchange& exchange);
    void remove (ReverbResponseExchange& exchange);

    /** Message thread, with the audio side of the exchange not running: builds `key` at
        `spec` at once, and drops whatever the exchange held. */
    std::unique_ptr<ReverbResponse> rebuildNow (ReverbResponseExchange& exchange, int key, const juce::dsp::ProcessSpec& spec);

private:
    void run() override;
    void serve (ReverbResponseExchange& exchange);
    static void dropHeld (ReverbResponseExchange& exchange);

    juce::dsp::ConvolutionMessageQueue queue;
    juce::SpinLock posting; // held only while a request is written into the queue
    std::mutex lock; // the exchanges and their guarded fields
    std::vector<ReverbResponseExchange*> exchanges;

    JUCE_DECLARE_NON_COPYABLE (ReverbResponseLoader)
};
} // namespace tulo
