#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
class WaveformAnalysisHost;
class WaveformChops;
class WaveformSelection;

/** The waveform editor's BPM and KEY fields for the shown pad: their texts at the pad's pitch,
    the typed tempo entry, the key menu, and the tempo and key analysis that fills them when
    the user has set neither. Values are stored untransposed on the pad. Message thread. */
class WaveformTempoKey
{
public:
    /** What the fields sit in and work with; each outlives them. */
    struct Parts
    {
        juce::Component& editor;
        WaveformSelection& selection;
        WaveformChops& chops;
    };

    WaveformTempoKey (WaveformAnalysisHost& host, Parts parts);

    /** "BPM " and the tempo at the pad's pitch with one decimal, "*" when typed; "BPM ..."
        while the analysis runs, else "BPM --". */
    juce::String bpmText() const;
    /** "KEY " and the key moved by the pad's pitch, "*" when chosen; "KEY ..." while the
        analysis runs, else "KEY --". */
    juce::String keyText() const;
    /** The shown pad's pitch in semitones (pitch and turntable pitch), of its multi-mode
        instance in a multi bank. */
    double shownPitchSemitones() const;

    /** The tempo entry over the BPM box (editor coordinates), holding the stored tempo. */
    void beginTempoEntry (juce::Rectangle<int> at);
    /** Writes a readable tempo (clamped to 30..400, marked typed); an empty entry removes the
        tempo and asks the analysis again. Only while the entry shows. */
    void commitTempoEntry();
    void hideTempoEntry();
    juce::TextEditor& getBpmEditor() noexcept { return bpmEditor; }

    /** The key menu at the area (editor coordinates). */
    void showKeyMenu (juce::Rectangle<int> at, juce::LookAndFeel& look);
    /** 1..24 a key, 25 "Reset to detected". */
    void keyMenuChosen (int id);
    /** Asks the analysis for the selected pad while the editor shows it. */
    void requestAnalysisIfVisible();

private:
    /** The shown pad is the selected one; the fields act only then. */
    bool showsSelectedPad() const;
    /** "<name> <value>", "*" when typed; without a value "<name> ..." while the analysis runs. */
    juce::String fieldText (const char* name, bool known, const juce::String& value, bool typed) const;

    WaveformAnalysisHost& host;
    Parts parts;
    juce::TextEditor bpmEditor;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WaveformTempoKey)
    JUCE_DECLARE_NON_COPYABLE (WaveformTempoKey)
};
} // namespace tulo
