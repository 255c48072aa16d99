#pragma once

#include "library/LibraryStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class PluginProcessor;

namespace tulo
{
class EffectPickerComponent;
class ISampleLoadUI;
class LibraryBrowserComponent;
struct PadMidiValues;

/** The machine's pad verbs: copy and swap as undoable steps, the library drops onto pads
    with their LCD, the pad MIDI dialog's apply, and the instrument picker that puts a hosted
    instrument on a pad. Message thread. */
class MachinePads final
{
public:
    /** What the pad verbs ask of the machine view around them. */
    class Host
    {
    public:
        virtual ~Host() = default;
        /** The library panel; null in the plug-in and before it exists. */
        virtual LibraryBrowserComponent* getLibraryBrowser() = 0;
        /** Shows the picker alone over the face, fitted to the view. */
        virtual void showPicker (juce::Component& picker) = 0;
    };

    MachinePads (PluginProcessor& processor, Host& host);
    ~MachinePads();

    void copyPad (int fromPad, int toPad);
    void swapPads (int fromPad, int toPad);
    /** True when at least one pad was given a sample to load. */
    bool loadLibrarySamplesOntoPads (int pad, const std::vector<juce::int64>& sampleIds);
    /** The same with the library rows already read (rows without a path are skipped). */
    bool loadLibraryRowsOntoPads (int pad, const std::vector<library::LibraryStore::Record>& rows);
    /** The LCD that reports the drops, or none. */
    void setSampleLoadUI (ISampleLoadUI* ui) noexcept;
    ISampleLoadUI* getSampleLoadUI() const noexcept;

    /** The pad MIDI dialog's apply: one step per field that differs from `before`. */
    void applyPadMidiValues (int pad, const PadMidiValues& before, const PadMidiValues& values);

    /** Makes the instrument picker, once, with the views; it shows only from a pad. */
    EffectPickerComponent& makeInstrumentPicker();
    EffectPickerComponent* getInstrumentPicker() const noexcept { return instrumentPicker.get(); }
    /** The instrument picker for pad 0..31; the instrument chosen in it goes to that pad. */
    void openEffectPicker (int pad);
    /** The pad the instrument picker is open for; -1 while it is closed. */
    int getEffectPickerPad() const noexcept { return effectPickerPad; }
    void chooseInstrument (const juce::String& identifier);
    void dismissInstrumentPicker();

private:
    void transferPads (int fromPad, int toPad, int mode);
    void performPadMidiChange (int pad, int kind, int oldValue, int newValue);

    PluginProcessor& processor;
    Host& host;
    juce::WeakReference<ISampleLoadUI> sampleLoadUI;
    std::unique_ptr<EffectPickerComponent> instrumentPicker;
    int effectPickerPad = -1;

    JUCE_DECLARE_NON_COPYABLE (MachinePads)
};
} // namespace tulo
