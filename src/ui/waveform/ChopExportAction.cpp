/*
 * Wraps the chop export in an undoable step. The target bank is captured before the exporter
 * overwrites it and again afterwards, and both snapshots go to an ExportCommand together with the
 * bank that was active at the start. A result other than exported returns its notice before the
 * bank is switched or the history touched.
 */
#include "ui/waveform/ChopExportAction.h"

#include "edit/EditHistory.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "ui/waveform/ChopExporter.h"
#include "ui/waveform/ExportCommand.h"

namespace tulo
{
namespace
{
    std::vector<ExportPadState> captureBank (const IPadManager& padManager, int bank, int count)
    {
        std::vector<ExportPadState> states;
        for (int i = 0; i < count; ++i)
        {
            const auto pad = bank * padsPerBank + i;
            if (const auto* parameters = padManager.getPadParametersByIndex (pad))
                states.push_back (captureExportPadState (*parameters, pad));
        }
        return states;
    }
} // namespace

juce::String exportChopsToBank (ChopExporter& exporter, IPadManager& padManager, ISampleCommitter* sampleCommitter, EditHistory& history, int sourcePad, int targetBank, bool copyChannelAssignment)
{
    // A bad index only skips the capture; the exporter's own range check turns it into the failure
    // notice.
    const auto validBank = targetBank >= 0 && targetBank < numBanks;
    auto before = validBank ? captureBank (padManager, targetBank, padsPerBank) : std::vector<ExportPadState> {};
    const auto previousBank = padManager.getActiveBank();

    const auto result = exporter.exportChops (sourcePad, targetBank, copyChannelAssignment);
    if (result.status == ChopExportResult::nothingToExport)
        return "No chops to export";
    if (result.status != ChopExportResult::exported)
        return result.message.isNotEmpty() ? result.message : juce::String ("Export failed");

    // While its performedOnce is false the command leaves the active bank alone, so the switch is
    // made here.
    padManager.setActiveBank (targetBank);
    // Three chops change three pads, so the snapshot of the whole bank is cut to its first three.
    before.resize (std::min (before.size(), static_cast<size_t> (result.count)));
    auto after = captureBank (padManager, targetBank, result.count);
    history.perform (new ExportCommand (&padManager, sampleCommitter, std::move (before), std::move (after), previousBank, targetBank), sourcePad, "Export Chops");

    const auto letter = juce::String::charToString (static_cast<juce::juce_wchar> ('A' + targetBank));
    return "Exported " + juce::String (result.count) + (result.count == 1 ? " chop to Bank " : " chops to Bank ") + letter;
}
} // namespace tulo
