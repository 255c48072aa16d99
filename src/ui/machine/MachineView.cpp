#include "ui/machine/MachineView.h"

#include "diskimage/import/DiskImport.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/ExportPlan.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/face/DrumGridEditorComponent.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/TurntableComponent.h"
#include "ui/face/WaveformEditorComponent.h"
#include "ui/machine/MachineViewDocumentListener.h"

namespace
{
constexpr auto backgroundColour = 0xff1a1a1a;
} // namespace

MachineView::MachineView (PluginProcessor& owner) : processor (owner)
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    addAndMakeVisible (header);
    addChildComponent (toast);
    makeFaceAndViews();

    attachProjectVerbs();
    attachServices();
}

MachineView::~MachineView()
{
    detachProjectVerbs();
    processor.getEditHistory().setUndoRedoVeto ({});
    // The views unregister before they go, so no covering entry outlives its view.
    for (auto* view : { static_cast<juce::Component*> (waveformEditor.get()), static_cast<juce::Component*> (drumGridEditor.get()), static_cast<juce::Component*> (turntable.get()) })
        removeFaceCoveringView (*view);
}

void MachineView::makeFaceAndViews()
{
    // The face takes the keys already; it shows once it has its layout and artwork.
    faceplate = std::make_unique<tulo::FaceplateComponent> (processor);
    addChildComponent (*faceplate);
    // The master control's LCD shows the project reports and the drops' messages.
    setProjectLcd (getMasterControl());
    setSampleLoadUI (getMasterControl());
    // Performance section: the faders edit the active bank's pads, one undo step a gesture.
    performanceModes = std::make_unique<tulo::PerformanceModeManager> (processor.getPadManager());
    performanceModes->setEditHistory (&processor.getEditHistory());
    auto& performance = faceplate->getTop().getPerformance();
    performance.setPerformanceModeManager (performanceModes.get());
    performance.setBankSource (&processor.getPadManager());
    performanceModes->onFaderValuesReloaded = [&performance]
    { performance.refreshFaderRanges(); };

    waveformEditor = std::make_unique<tulo::WaveformEditorComponent> (processor.getEditHistory(), toast);
    drumGridEditor = std::make_unique<tulo::DrumGridEditorComponent> ([this]
                                                                      { processor.toggleRunStop(); });
    turntable = std::make_unique<tulo::TurntableComponent>();
    for (auto* view : { static_cast<juce::Component*> (waveformEditor.get()), static_cast<juce::Component*> (drumGridEditor.get()), static_cast<juce::Component*> (turntable.get()) })
    {
        addChildComponent (*view);
        addFaceCoveringView (*view);
    }
    toast.toFront (false);
}

tulo::MasterControlComponent* MachineView::getMasterControl() noexcept
{
    return faceplate != nullptr ? &faceplate->getTop().getMasterControl() : nullptr;
}

tulo::PerformanceComponent* MachineView::getPerformance() noexcept
{
    return faceplate != nullptr ? &faceplate->getTop().getPerformance() : nullptr;
}

void MachineView::setMixerDesk (juce::Component* desk)
{
    if (mixerDesk != nullptr)
        removeFaceCoveringView (*mixerDesk);
    mixerDesk = desk;
    if (desk != nullptr)
        addFaceCoveringView (*desk);
}

bool MachineView::isMixerDeskVisible() const
{
    return mixerDesk != nullptr && mixerDesk->isVisible();
}

bool MachineView::isEditorViewOpen() const
{
    return std::any_of (coveringViews.begin(), coveringViews.end(), [this] (const auto& view)
                        { return view != nullptr && view.getComponent() != mixerDesk.getComponent() && view->isVisible(); });
}

void MachineView::setHeaderMenuHandler (std::function<void (juce::Component&)> handler)
{
    header.onMenu = std::move (handler);
}

const juce::UndoManager& MachineView::getUndoManager() const noexcept
{
    return processor.getEditHistory().getUndoManager();
}

void MachineView::addFaceCoveringView (juce::Component& view)
{
    coveringViews.emplace_back (&view);
}

void MachineView::removeFaceCoveringView (juce::Component& view)
{
    std::erase_if (coveringViews, [&view] (const auto& entry)
                   { return entry == nullptr || entry.getComponent() == &view; });
}

bool MachineView::isEditorViewOrMixerOpen() const
{
    return std::any_of (coveringViews.begin(), coveringViews.end(), [] (const auto& view)
                        { return view != nullptr && view->isVisible(); });
}

juce::Component* MachineView::findShowingAnchor()
{
    for (auto* candidate : { static_cast<juce::Component*> (&header), static_cast<juce::Component*> (&header.getMenuButton()), static_cast<juce::Component*> (&header.getStoreButton()) })
        if (candidate->isShowing())
            return candidate;
    return nullptr;
}

void MachineView::performUndo()
{
    processor.getEditHistory().undo();
}

void MachineView::performRedo()
{
    processor.getEditHistory().redo();
}

//==============================================================================
tulo::project::ProjectDocument* MachineView::document() const
{
    return processor.getProjectDocument();
}

void MachineView::report (const tulo::project::LoadResult& result, const juce::String& successText)
{
    if (! result.ok)
        toast.show (result.message);
    else if (successText.isNotEmpty())
        toast.show (successText);
}

void MachineView::chooseFile (const juce::String& title, const juce::File& initial, const juce::String& patterns, bool saving, std::function<void (const juce::File&)> then)
{
    chooser = std::make_unique<juce::FileChooser> (title, initial, patterns);
    const auto chooserFlags = saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                                     : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    juce::Component::SafePointer<MachineView> safe (this);
    chooser->launchAsync (chooserFlags, [safe, then = std::move (then)] (const juce::FileChooser& done)
                          {
                              const auto chosen = done.getResult();
                              if (safe != nullptr && chosen != juce::File())
                                  then (chosen); });
}

//==============================================================================
void MachineView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void MachineView::resized()
{
    auto area = getLocalBounds();
    header.setBounds (area.removeFromTop (MachineHeader::height));

    // The machine keeps its proportions, centred in what the header leaves.
    const auto scale = std::min (static_cast<float> (area.getWidth()) / machineWidth, static_cast<float> (area.getHeight()) / machineHeight);
    machineArea = juce::Rectangle<float> (machineWidth * scale, machineHeight * scale).withCentre (area.toFloat().getCentre());
    toast.setBounds (machineArea.getSmallestIntegerContainer().removeFromBottom (32));
    faceplate->setBounds (machineArea.getSmallestIntegerContainer());
    for (auto* view : { static_cast<juce::Component*> (waveformEditor.get()), static_cast<juce::Component*> (drumGridEditor.get()), static_cast<juce::Component*> (turntable.get()) })
        view->setBounds (machineArea.getSmallestIntegerContainer());
    noteLayout();
}
