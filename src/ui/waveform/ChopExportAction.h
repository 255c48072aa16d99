#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
class ChopExporter;
class EditHistory;
class IPadManager;
class ISampleCommitter;

/** The waveform editor's export-to-bank action: exports the source pad's chops to the bank
    and records the change of the bank's pads as one "Export Chops" step tagged with the
    source pad. Returns the notice to show ("Exported 3 chops to Bank B", "No chops to
    export", or the failure). Nothing is recorded unless chops were exported. Message thread. */
juce::String exportChopsToBank (ChopExporter& exporter, IPadManager& padManager, ISampleCommitter* sampleCommitter, EditHistory& history, int sourcePad, int targetBank, bool copyChannelAssignment);
} // namespace tulo
