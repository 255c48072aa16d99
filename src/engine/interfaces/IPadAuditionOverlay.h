#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tulo
{
/** Lets a pad play a file through its own settings without changing the project: while an
    audition is installed, every hit of the pad plays the file instead. Message thread. */
class IPadAuditionOverlay
{
public:
    virtual ~IPadAuditionOverlay() = default;

    /** `done` hears true once the file plays on the pad, false when it does not. */
    virtual void auditionSampleOnPad (int pad, const juce::File& file, juce::int64 tag, std::function<void (bool)> done) = 0;
    virtual void stopAudition() = 0;
    virtual bool isAuditioning() const = 0;
    virtual int auditionPad() const = 0;
    virtual juce::int64 auditionTag() const = 0;
};
} // namespace tulo
