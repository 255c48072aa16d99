/*
 * Ties together the two places that can show a hosted plug-in's editor, the windows and the
 * overlay, so that opening an instance in one closes it in the other. Each side's hook holds a
 * reference to the other side, so both have to stay alive while either can open an editor.
 */
#include "ui/machine/HostedEditorsBinder.h"

#include "processor/PluginProcessor.h"
#include "ui/plugins/EmbeddedPluginEditorOverlay.h"
#include "ui/plugins/HostedEditorWindowManager.h"
#include "ui/plugins/HostedPluginLookup.h"

namespace tulo
{
void HostedEditorsBinder::bind (HostedEditorWindowManager& windows, EmbeddedPluginEditorOverlay& overlay, const Machine& machine)
{
    auto& processor = machine.processor;
    windows.setInstrumentResolver ([&processor] (int pad)
                                   { return hostedPluginLookup::padInstrument (processor, pad); });
    windows.setSampleRateProvider ([&processor]
                                   { return hostedPluginLookup::hostedSampleRate (processor); });
    // An instance has one editor: the view about to show it takes it from the other.
    windows.onOpeningEditor = [&overlay] (juce::AudioProcessor& instance)
    { overlay.closeForInstance (instance); };
    overlay.onOpeningEditor = [&windows] (juce::AudioProcessor& instance)
    { windows.closeForInstance (instance); };
    overlay.onClosed = machine.overlayClosed;
}

// Sets neither an id nor an `open`, so through this row the overlay can be tested and closed but
// not opened.
ViewRow HostedEditorsBinder::row (EmbeddedPluginEditorOverlay& overlay)
{
    return { .component = [&overlay]
             { return static_cast<juce::Component*> (&overlay); },
             .place = ViewRow::Place::overFace,
             .close = [&overlay]
             { overlay.close(); },
             .showing = [&overlay]
             { return overlay.isOpen(); },
             .statusNumber = 10 };
}
} // namespace tulo
