#pragma once

#include "diskimage/SpModeBudget.h"
#include "state/TreeChangeFlag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PluginProcessor;

namespace tulo::project
{
class ProjectDocument;
} // namespace tulo::project

namespace tulo
{
/** The machine's SP-1200 memory: the header's readout of the room left, the mode switch that
    the kit's fit guards, and the clears of banks, segments and songs that give room back.
    Message thread. */
class MachineMemory final
{
public:
    /** What the memory asks of the machine view around it. */
    class Host
    {
    public:
        virtual ~Host() = default;
        /** The project's document; null while there is none. */
        virtual project::ProjectDocument* document() = 0;
        virtual void showLcdLines (const juce::StringArray& lines, int durationMs) = 0;
        virtual bool isFreshProjectPromptRunning() = 0;
        /** Switching SP-1200 mode on from off starts a fresh project, asking first. */
        virtual void beginFreshProjectWithPrompt (int variant) = 0;
    };

    MachineMemory (PluginProcessor& processor, Host& host);

    /** Where the memory readout goes (the header's `setRemReadout` fits); unset shows nothing. */
    using RemReadoutSink = std::function<void (const juce::String& text, juce::Colour colour, bool visible, float fraction)>;
    void setRemReadoutSink (RemReadoutSink sink) { remReadoutSink = std::move (sink); }
    /** Each tick: a steady kit allocates nothing, and the sequence is measured again only
        after an edit, a new tempo or another kit. */
    void updateRemReadout();

    /** 0 off, 1 Original, 2 Reissue; refused while the document is busy or the kit does not
        fit the Original. */
    void requestSp1200Mode (int mode);
    bool sp1200KitFitsOriginal();
    /** What the LCD shows once SP-1200 mode came on and the project's values were snapped. */
    static juce::StringArray sp1200ModeAppliedLines (int padsDecayReset);

    /** Each returns whether it cleared: an export in progress refuses it. */
    bool clearBank (int bank);
    bool clearAllBanks();
    bool clearSegmentsAndSongs();

private:
    bool runClear (const juce::String& checkpointLabel, const juce::String& stepName, std::unique_ptr<juce::UndoableAction> command);

    PluginProcessor& processor;
    Host& host;
    RemReadoutSink remReadoutSink;
    struct RemReadout
    {
        juce::String text;
        juce::uint32 colour = 0;
        float fraction = 0.0f;
        bool showing = false;
    } lastReadout;
    struct SequenceMeasure
    {
        int segmentsEnd = 0, songsStart = 0;
        bool fits = true, valid = false;
    } sequenceMeasure;
    int sequenceCountdown = 0;
    /** Raised by any edit of the project, a new tempo or another kit. */
    TreeChangeFlag sequenceInputs;
    double sequenceTempo = 0.0;
    /** The kit of this tick and the kit the readout shows, kept between ticks. */
    struct ReadoutKits
    {
        sp1200::KitSoundList current, measured;
        int mode = 0;
    } readoutKits;

    JUCE_DECLARE_NON_COPYABLE (MachineMemory)
};
} // namespace tulo
