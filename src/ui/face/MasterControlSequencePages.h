#pragma once

#include "ui/face/MasterControlPageContext.h"

#include <juce_core/juce_core.h>

#include <array>

namespace tulo
{
class KnobComponent;
struct MasterControlModeServices;
struct MasterControlTransportServices;

/** The sequence setting pages of performance modes 11 to 15 on the master control's LCD:
    quantize, segment length, time signature and swing of the active segment, each step one
    undoable edit, and the recorder's count-in, set directly. Left is -1, Right +1. Message
    thread. */
class MasterControlSequencePages
{
public:
    MasterControlSequencePages (const MasterControlPageContext& context, const MasterControlTransportServices& transport, const MasterControlModeServices& mode,
                                KnobComponent& metronomeKnob);

    void cycleQuantizeValue (int delta);
    void cycleSegmentLengthValue (int delta);
    void cycleTimeSignatureValue (int delta);
    void cycleSwingValue (int delta);
    void enterSwingDigit (int digit);
    void completeSwingInput();
    /** Not undoable: the count-in is the recorder's, not the segment's. */
    void stepCountIn (int delta);
    void refreshIfSwingPageShown();
    void notifyTimeSignatureChanged();
    /** The page of the running mode, 11 to 15. */
    void drawSettingPage();
    void showQuantizePage();
    void showSegmentLengthPage();
    void showTimeSignaturePage();
    void showSwingPage();
    void showCountInPage();
    /** A half-typed swing is forgotten. */
    void dropSwingDigits() noexcept { swingDigitCount = 0; }
    /** The Metronome Volume knob from the model, without telling its listeners. */
    void syncMetronomeKnob();
    static juce::String quantizeLabel (int value);
    static juce::String countInLabel (double bars);

    /** Left and Right step the running mode's value; false outside modes 11 to 15. */
    bool handleNavKey (int key);
    /** The swing page takes typed digits outside the SP-1200 mode. */
    void handleDigit (int digit);

private:
    bool isSp1200Mode() const;

    MasterControlScreen& screen;
    MasterControlLinks& links;
    ILcdPageHost& host;
    const MasterControlTransportServices& transportServices;
    const MasterControlModeServices& modeServices;
    KnobComponent& metronomeKnob;
    std::array<int, 2> swingDigits {};
    int swingDigitCount = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MasterControlSequencePages)
};
} // namespace tulo
