#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
class IPadManager;
class PadAnalysisController;
} // namespace tulo

/** The pad menu's first row: the pad's key and tempo as the pad plays them (transposed by
    its pitch), "..." while an analysis runs, "--" when unknown, "*" for values set by hand.
    Repaints whenever the analysis announces a result. Clicking it leaves the menu open. */
class KeyBpmInfoItem : public juce::PopupMenu::CustomComponent, private juce::ChangeListener
{
public:
    KeyBpmInfoItem (tulo::IPadManager& pads, tulo::PadAnalysisController* analysis, int pad);
    ~KeyBpmInfoItem() override;

    juce::String keyText() const;
    juce::String tempoText() const;

    void paint (juce::Graphics&) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    static constexpr int verticalOffset = 10;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    bool isPending() const;
    /** Semitones the pad plays away from its stored key. */
    float transposition() const;
    void drawLabelValue (juce::Graphics&, const juce::String& label, const juce::String& value, juce::Colour boxColour, bool fromLeft,
                         juce::Rectangle<int>& freeArea) const;

    tulo::IPadManager& pads;
    juce::WeakReference<tulo::PadAnalysisController> analysis;
    /** The analysis lives with the face that opened the menu: once it is gone, so may be the
        pads, and an open menu must not read them. */
    bool hadAnalysis = false;
    const int pad;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyBpmInfoItem)
};
