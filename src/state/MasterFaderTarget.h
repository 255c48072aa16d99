#pragma once

namespace tulo
{
/** What the master strip model needs of the engine: its master fader, a linear gain that the
    engine keeps as an atomic for the audio thread. */
class MasterFaderTarget
{
public:
    virtual ~MasterFaderTarget() = default;

    virtual float getMasterFaderGain() const = 0;
    /** Any thread; the engine stores max(gain, 0). */
    virtual void setMasterFaderGain (float gain) = 0;
};
} // namespace tulo
