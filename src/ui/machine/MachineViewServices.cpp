#include "ui/machine/MachineView.h"

#include "edit/InstrumentController.h"
#include "edit/MidiAssignController.h"
#include "engine/AudioEngine.h"
#include "hosting/HostedInstrument.h"
#include "hosting/PluginListStore.h"
#include "midi/MidiLearnController.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/PadGridComponent.h"
#include "ui/mixer/DeskActions.h"

namespace
{
constexpr juce::uint32 defaultLcdTextColour = 0xff020202;
} // namespace

int MachineView::sp1200ModeProvider() const { return processor.getAudioEngine().getSp1200Mode(); }

void MachineView::installPadGridServices (PadGridComponent& grid)
{
    const auto view = juce::Component::SafePointer<MachineView> (this);
    grid.setSp1200ModeSource ([view]
                              { return view != nullptr ? view->sp1200ModeProvider() : 0; });
    grid.setHostedInstrumentDropHandler ([view] (int pad, const juce::String& pluginId)
                                         { return view != nullptr && view->onHostedInstrumentDropped (pad, pluginId); });
    grid.setLibrarySamplesDropHandler ([view] (int pad, const std::vector<juce::int64>& sampleIds)
                                       { return view != nullptr && view->loadLibrarySamplesOntoPads (pad, sampleIds); });
}

bool MachineView::onHostedInstrumentDropped (int pad, const juce::String& pluginId)
{
    auto* instruments = processor.getInstrumentController();
    return instruments != nullptr && instruments->assignInstrumentById (processor.getPluginListStore().knownList, pad, pluginId);
}

void MachineView::installLcdLookProviders (LCDDisplayComponent& lcd)
{
    auto& settings = processor.getSettingsStore();
    lcd.setGlareProvider ([&settings]
                          { return static_cast<bool> (settings.get (tulo::ids::lcdGlare)); });
    lcd.setInvertProvider ([&settings]
                           { return static_cast<bool> (settings.get (tulo::ids::lcdInvert)); });
    lcd.setHueProvider ([&settings]
                        { return static_cast<float> (static_cast<double> (settings.get (tulo::ids::lcdBgHue))); });
    lcd.setSaturationProvider ([&settings]
                               { return static_cast<float> (static_cast<double> (settings.get (tulo::ids::lcdBgSat))); });
    lcd.setTextColourProvider ([view = juce::Component::SafePointer<MachineView> (this)]
                               { return view != nullptr ? view->lcdTextColour() : juce::Colour (defaultLcdTextColour); });
}

juce::Colour MachineView::lcdTextColour() const
{
    const auto text = processor.getSettingsStore().get (tulo::ids::lcdTextColor).toString();
    return text.isEmpty() ? juce::Colour (defaultLcdTextColour) : juce::Colour::fromString (text);
}

void MachineView::clearPadInstrument (int pad)
{
    if (auto* instruments = processor.getInstrumentController())
        instruments->clearInstrument (pad);
}

bool MachineView::isPadInstrumentReady (int pad) const
{
    if (! tulo::validPad (pad))
        return false;
    const auto* instrument = processor.getAudioEngine().instrumentHost().ownedInstrument (pad);
    return instrument != nullptr && instrument->isReady();
}

juce::String MachineView::padInstrumentStatus (int pad) const
{
    if (! tulo::validPad (pad))
        return {};
    const auto* hosted = dynamic_cast<const tulo::HostedInstrument*> (processor.getAudioEngine().instrumentHost().ownedInstrument (pad));
    return hosted != nullptr ? hosted->statusText() : juce::String();
}

void MachineView::assignPadMidi (int pad)
{
    auto& assign = processor.getMidiAssign();
    if (processor.getMidiLearn().getState() != tulo::MidiLearnController::State::idle)
        assign.cancel();
    if (! assign.isAssignMode())
        assign.setAssignMode (true);
    const auto slot = ((pad % tulo::padsPerBank) + tulo::padsPerBank) % tulo::padsPerBank;
    assign.beginLearnFor (tulo::DeskActions::padTargetDescriptor (&assign, slot, pad));
}

void MachineView::toggleMidiAssign()
{
    auto& assign = processor.getMidiAssign();
    assign.setAssignMode (! assign.isAssignMode());
}

juce::String MachineView::clockSyncSource() const { return processor.getSettingsStore().get (tulo::ids::midiClockSyncSource).toString(); }

void MachineView::setClockSyncSource (const juce::String& source) { processor.getSettingsStore().set (tulo::ids::midiClockSyncSource, source); }

bool MachineView::clockSendEnabled() const { return static_cast<bool> (processor.getSettingsStore().get (tulo::ids::midiClockSendEnabled)); }

void MachineView::setClockSendEnabled (bool enabled) { processor.getSettingsStore().set (tulo::ids::midiClockSendEnabled, enabled); }

void MachineView::pushMixSnapshot() { processor.pushMixSnapshot (false); }

bool MachineView::isTempoExternal() const
{
    auto& engine = processor.getAudioEngine();
    return &engine.getCurrentTransport() != &engine.getInternalTransport();
}

double MachineView::currentEngineTempo() const { return processor.getAudioEngine().getCurrentTransport().snapshot().bpm; }
