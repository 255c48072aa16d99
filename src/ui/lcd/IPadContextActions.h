#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** The pad functions behind the pad context menu, as the master control panel carries them
    out; each decides for itself whether it can run now. Every operation ignores pads outside
    0..31. Message thread. */
class IPadContextActions
{
public:
    virtual ~IPadContextActions() = default;

    virtual void loadSound (int pad) = 0;
    /** False for an empty pad or while another pad job runs; otherwise asks for confirmation. */
    virtual bool deleteSound (int pad) = 0;
    virtual void normalizeSound (int pad) = 0;
    virtual void reverseSound (int pad) = 0;
    virtual void resamplePad (int pad) = 0;
    virtual void editWaveform (int pad) = 0;
    virtual void toggleMute (int pad) = 0;
    virtual void toggleSolo (int pad) = 0;
    virtual bool isPadMuted (int pad) = 0;
    virtual bool isPadSoloed (int pad) = 0;
    virtual void renamePad (int pad) = 0;
    virtual void assignMidi (int pad) = 0;
    virtual void editMidiNote (int pad) = 0;
    virtual void loadInstrument (int pad) = 0;
    virtual void openInstrument (int pad) = 0;
    virtual void clearInstrument (int pad) = 0;
    virtual bool isInstrumentReady (int pad) = 0;
    /** Why the pad's instrument cannot open ("loading", "failed to load" ...); empty when ready. */
    virtual juce::String instrumentStatusText (int pad) = 0;
};
} // namespace tulo
