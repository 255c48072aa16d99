#pragma once

#include "edit/GroupResetContext.h"
#include "ui/face/PadMenuLookAndFeel.h"
#include "ui/face/ServiceMember.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tulo
{
class EditHistory;
class IPadContextActions;
class IPadManager;
class MidiAssignController;
class PadAnalysisController;
} // namespace tulo

/** A pad's popup menu: its key and tempo, its audio, trigger and pitch modes and output
    channel, mute and solo, and the sound, MIDI and instrument functions. Built afresh from
    the pad's state at every opening and shown beside the pad. Modes are written straight
    into the pad; a channel change is one undo step; everything else goes to the pad actions.
    Missing collaborators narrow the menu. Message thread only. */
class PadContextMenu
{
public:
    enum ItemId
    {
        stereo = 1,
        monoSum = 2,
        monoLeft = 3,
        monoRight = 4,
        oneShot = 5,
        gate = 6,
        mute = 7,
        solo = 8,
        loadSound = 9,
        resamplePad = 10,
        normalizeSound = 11,
        reverseSound = 12,
        editWaveform = 13,
        deleteSound = 14,
        keyBpmRow = 16,
        renamePad = 17,
        assignMidi = 18,
        midiNote = 19,
        pitchSp1200 = 20,
        pitchClean = 21,
        loadInstrument = 22,
        openInstrument = 23,
        clearInstrument = 24,
        velocityEnabled = 25,
        velocityFullLevel = 26,
        firstChannel = 100
    };

    PadContextMenu (tulo::IPadManager& pads, tulo::IPadContextActions& actions);
    ~PadContextMenu();

    // What the pad grid hands on from the machine view; empty ones narrow the menu.
#define TULO_PAD_CONTEXT_MENU_SERVICES(X) \
    /* The machine's "sp1200Mode" (0..2); any mode but 0 offers 8 channels instead of 32. */ \
    X (sp1200ModeSource, int()) \
    /* True when MIDI notes reach the pad. */ \
    X (midiReachCheck, bool (int pad))

    TULO_PAD_CONTEXT_MENU_SERVICES (TULO_DECLARE_SERVICE)

    void forEachService (const tulo::ServiceVisitor& visit) const;

    void setEditHistory (tulo::EditHistory* history);
    void setGroupResetContext (tulo::GroupResetContext context);
    void setAnalysisController (tulo::PadAnalysisController* controller);
    void setMidiAssignController (tulo::MidiAssignController* controller);

    /** Builds and shows the menu, centred under (or over) the pad component, or at the mouse
        without one; returns at once. */
    void open (int pad, juce::Component* padComponent);

    juce::PopupMenu buildMenu (int pad);
    /** Where `open` shows the menu for the component: centred on it horizontally. */
    juce::PopupMenu::Options menuOptions (const juce::PopupMenu& menu, juce::Component* padComponent);
    void handleResult (int itemId, int pad);

    bool offersMidiVelocity (int pad) const;
    int channelCount() const;
    void assignChannel (int pad, int channel, bool applyStrip, int count);

    PadMenuLookAndFeel& mainLook() noexcept { return looks->main; }

private:
    int measureWidth (const juce::PopupMenu& menu);

    tulo::IPadManager& pads;
    tulo::IPadContextActions& actions;
    tulo::EditHistory* history = nullptr;
    tulo::GroupResetContext groupResetContext;
    tulo::PadAnalysisController* analysisController = nullptr;
    tulo::MidiAssignController* assignController = nullptr;

    /** Shared with a showing menu, which may outlive this object and keeps drawing with them. */
    struct Looks
    {
        PadMenuLookAndFeel main { true };
        PadMenuLookAndFeel submenu { false };
    };
    std::shared_ptr<Looks> looks = std::make_shared<Looks>();

    JUCE_DECLARE_WEAK_REFERENCEABLE (PadContextMenu)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadContextMenu)
};
