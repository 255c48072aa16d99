#include "WaveformEditorComponent.h"

#include "edit/PadDerivedRenderer.h"
#include "edit/PadLookup.h"
#include "engine/cache/SampleCache.h"
#include "engine/interfaces/IEditorPlayback.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/PadParameters.h"
#include "ui/face/PhysicalKeys.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/waveform/SampleNames.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    bool validPadIndex (int pad) { return pad >= 0 && pad < WaveformEditorComponent::numPads; }

    juce::int64 nearest (double v) { return static_cast<juce::int64> (std::llround (v)); }
} // namespace

WaveformEditorComponent::WaveformEditorComponent()
{
    addAndMakeVisible (display);
    addAndMakeVisible (overview);
    setComponentID ("waveformEditor");
    setWantsKeyboardFocus (true);
    editHistory->addChangeListener (this);

    display.onWheel = [this] (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
    { showWheel (event, wheel); };
    display.onZoom = [this] (float x, float scale)
    {
        if (scale > 0.0f)
            zoomAt (x, display.getWidth(), 1.0 / scale);
    };
    overview.onRangeRequested = [this] (juce::int64 a, juce::int64 b)
    {
        if (viewport.totalSamples > 0)
        {
            const auto span = viewport.span();
            viewport.setViewRange ((a + b) / 2 - span / 2, (a + b) / 2 - span / 2 + span);
        }
        viewChanged();
    };
}

WaveformEditorComponent::~WaveformEditorComponent()
{
    if (padManager != nullptr)
        padManager->removeListener (this);
    editHistory->removeChangeListener (this);
}

void WaveformEditorComponent::setEditHistory (EditHistory* history)
{
    auto* next = history != nullptr ? history : &localHistory;
    if (next == editHistory)
        return;
    editHistory->removeChangeListener (this);
    editHistory = next;
    editHistory->addChangeListener (this);
    updateUndoRedoState();
}

void WaveformEditorComponent::setPadManager (IPadManager* manager)
{
    if (manager == padManager)
        return;
    if (padManager != nullptr)
        padManager->removeListener (this);
    padManager = manager;
    if (padManager != nullptr)
        padManager->addListener (this);
}

juce::String WaveformEditorComponent::padLabel (int pad)
{
    const auto bank = pad / 8;
    const juce::String letter = bank >= 0 && bank < 4 ? juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank)) : "?";
    return letter + juce::String (pad % 8 + 1);
}

bool WaveformEditorComponent::isMultiBank (int pad) const
{
    if (padManager == nullptr || ! validPadIndex (pad))
        return false;
    const auto* multi = padManager->getBankMultiMode (pad / 8);
    return multi != nullptr && multi->getActiveMode() != 0;
}

int WaveformEditorComponent::dataPadFor (int pad) const
{
    if (! isMultiBank (pad))
        return pad;
    return (pad / 8) * 8 + padManager->getBankMultiMode (pad / 8)->getSourcePad();
}

juce::String WaveformEditorComponent::effectiveSampleIdOf (int pad) const
{
    return padManager != nullptr && validPadIndex (pad) ? effectiveSampleIdForPad (*padManager, pad) : juce::String();
}

bool WaveformEditorComponent::canEditPad() const
{
    return padManager != nullptr && shownPad >= 0 && padManager->getSelectedPad() == shownPad && ! isMultiBank (shownPad);
}

void WaveformEditorComponent::openForPad (int pad)
{
    if (padManager != nullptr && validPadIndex (pad))
        padManager->selectPad (pad);
    setVisible (true);
    toFront (true);
    display.setAltPressEnabled (true);
    refreshFromPad();
    if (isShowing())
        grabKeyboardFocus();
}

void WaveformEditorComponent::closeEditor()
{
    setVisible (false);
    if (playing && editorPlayback != nullptr && shownPad >= 0)
        editorPlayback->cutPadFromEditor (shownPad);
    playing = false;
    display.setPlayhead (0, false);
    spaceHeld = false;
    noticeText = {};
    ++generation;
}

void WaveformEditorComponent::refreshFromPad()
{
    ++generation;
    sampleBuffer = nullptr;
    sampleLength = 0;
    sampleRate = 0.0;
    sampleId = {};
    display.setPlayhead (0, false);
    playing = false;

    const auto clearSample = [this]
    {
        display.clear();
        overview.clear();
        viewport.resetToLength (0);
    };

    const auto selected = padManager != nullptr ? padManager->getSelectedPad() : -1;
    if (! validPadIndex (selected))
    {
        clearSample();
        updateUndoRedoState();
        repaint();
        return;
    }
    if (! isVisible())
    {
        updateUndoRedoState();
        return;
    }

    const auto dataPad = dataPadFor (selected);
    const auto* params = padManager->getPadParametersByIndex (dataPad);
    const auto id = params != nullptr ? params->getSampleId() : juce::String();
    auto name = params != nullptr ? params->getPadName() : juce::String();
    if (name.isEmpty() && params != nullptr)
        name = samplenames::padDisplayName (*params);
    padCaption = padLabel (selected) + (name.isNotEmpty() ? " - " + name : juce::String());
    if (isMultiBank (selected))
        padCaption << " (Multi)";

    if (sampleCache != nullptr && id.isNotEmpty())
    {
        sampleBuffer = sampleCache->find (id);
        sampleRate = sampleBuffer != nullptr ? sampleCache->sourceRateFor (id) : 0.0;
        sampleLength = sampleBuffer != nullptr ? sampleBuffer->getNumSamples() : 0;
        sampleId = id;
        display.setSample (sampleBuffer, 0, sampleRate);
        overview.setSample (sampleBuffer, 0);
        shownPad = selected;
        const auto& saved = savedViews[static_cast<size_t> (selected)];
        viewport.resetToLength (sampleLength);
        if (sampleLength > 0 && saved.valid && saved.length == sampleLength)
            viewport.setViewRange (saved.start, saved.end);
        viewChanged();
    }
    else
    {
        clearSample();
        shownPad = -1;
    }
    updateUndoRedoState();
    repaint();
}

void WaveformEditorComponent::updateUndoRedoState()
{
    const auto& steps = editHistory->getUndoManager();
    const auto canUndo = steps.canUndo();
    const auto canRedo = steps.canRedo();
    if (canUndo != undoAvailable || canRedo != redoAvailable)
    {
        undoAvailable = canUndo;
        redoAvailable = canRedo;
        repaint();
    }
}

void WaveformEditorComponent::performUndo()
{
    const auto& steps = editHistory->getUndoManager();
    if (! steps.canUndo())
        return;
    const auto selected = padManager != nullptr ? padManager->getSelectedPad() : -1;
    const auto shownBefore = effectiveSampleIdOf (shownPad);
    const auto name = steps.getUndoDescription();
    if (! editHistory->undo())
        return;
    const auto stepPad = editHistory->getCurrentPad();
    if (stepPad >= 0 && stepPad != selected && padManager != nullptr && validPadIndex (stepPad))
    {
        padManager->setActiveBank (stepPad / 8);
        padManager->selectPad (stepPad);
        refreshFromPad();
    }
    else if (isVisible() && effectiveSampleIdOf (shownPad) != shownBefore)
    {
        refreshFromPad();
    }
    updateUndoRedoState();
    if (onUndoRedo)
        onUndoRedo();
    if (onNotice)
        onNotice ("Undo" + (name.isNotEmpty() ? ": " + name : juce::String())
                  + (validPadIndex (stepPad) ? " (" + padLabel (stepPad) + ")" : juce::String()));
}

void WaveformEditorComponent::performRedo()
{
    const auto& steps = editHistory->getUndoManager();
    if (! steps.canRedo())
        return;
    const auto selected = padManager != nullptr ? padManager->getSelectedPad() : -1;
    const auto shownBefore = effectiveSampleIdOf (shownPad);
    const auto name = steps.getRedoDescription();
    if (! editHistory->redo())
        return;
    const auto stepPad = editHistory->getCurrentPad();
    if (stepPad >= 0 && stepPad != selected && padManager != nullptr && validPadIndex (stepPad))
    {
        padManager->setActiveBank (stepPad / 8);
        padManager->selectPad (stepPad);
        refreshFromPad();
    }
    else if (isVisible() && effectiveSampleIdOf (shownPad) != shownBefore)
    {
        refreshFromPad();
    }
    updateUndoRedoState();
    if (onUndoRedo)
        onUndoRedo();
    if (onNotice)
        onNotice ("Redo" + (name.isNotEmpty() ? ": " + name : juce::String())
                  + (validPadIndex (stepPad) ? " (" + padLabel (stepPad) + ")" : juce::String()));
}

void WaveformEditorComponent::showNotice (const juce::String& text)
{
    noticeText = text;
    repaint();
}

void WaveformEditorComponent::normalizePad()
{
    if (derivedRenderer == nullptr || ! canEditPad())
        return;
    if (editorPlayback != nullptr)
        editorPlayback->cutPadFromEditor (shownPad);
    const auto result = derivedRenderer->normalizePad (shownPad);
    if (result == 2)
        showNotice ("Already maximized");
    else if (result == 1)
        showNotice ("Silent - nothing to normalize");
}

void WaveformEditorComponent::reversePad()
{
    if (derivedRenderer == nullptr || ! canEditPad())
        return;
    if (editorPlayback != nullptr)
        editorPlayback->cutPadFromEditor (shownPad);
    derivedRenderer->reversePad (shownPad);
}

bool WaveformEditorComponent::performEdit (juce::UndoableAction* action, const juce::String& label)
{
    const auto done = editHistory->perform (action, shownPad, label);
    updateUndoRedoState();
    return done;
}

juce::PopupMenu WaveformEditorComponent::buildPadMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&padSelectorLookAndFeel);
    if (padManager == nullptr)
        return menu;
    const auto selected = padManager->getSelectedPad();
    for (int bank = 0; bank < 4; ++bank)
    {
        juce::PopupMenu pads;
        pads.setLookAndFeel (&padSelectorLookAndFeel);
        for (int slot = 0; slot < 8; ++slot)
        {
            const auto pad = bank * 8 + slot;
            if (effectiveSampleIdOf (pad).isEmpty())
                continue;
            const auto* params = padManager->getPadParametersByIndex (dataPadFor (pad));
            auto name = params->getPadName();
            if (name.isEmpty())
                name = samplenames::padDisplayName (*params);
            auto text = padLabel (pad) + (name.isNotEmpty() ? " - " + name : juce::String());
            if (isMultiBank (pad))
                text << " (Multi)";
            pads.addItem (pad + 1, text, true, pad == selected);
        }
        if (pads.getNumItems() > 0)
            menu.addSubMenu ("Bank " + juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank)), pads);
    }
    return menu;
}

void WaveformEditorComponent::showPadMenu (juce::Rectangle<int> at)
{
    if (padManager == nullptr)
        return;
    if (padMenuOpen)
    {
        padMenuOpen = false;
        juce::PopupMenu::dismissAllActiveMenus();
        return;
    }
    padMenuOpen = true;
    buildPadMenu().showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (localAreaToGlobal (at)),
                                  [safe = juce::Component::SafePointer<WaveformEditorComponent> (this)] (int result)
                                  { padMenuChosen (safe, result); });
}

void WaveformEditorComponent::padMenuChosen (juce::Component::SafePointer<WaveformEditorComponent> editor, int result)
{
    if (editor == nullptr)
        return;
    editor->padMenuOpen = false;
    if (result < 1 || result > numPads || editor->padManager == nullptr)
        return;
    editor->padManager->selectPad (result - 1);
    editor->padManager->setActiveBank ((result - 1) / 8);
}

void WaveformEditorComponent::zoomAt (double x, int width, double factor)
{
    if (viewport.totalSamples < 1 || width < 1 || factor <= 0.0)
        return;
    viewport.zoomAround (x, width, std::clamp (factor, 0.2, 5.0));
    viewChanged();
}

void WaveformEditorComponent::zoomInStep()
{
    if (viewport.totalSamples <= 0)
        return;
    viewport.zoomBy (0.8);
    viewChanged();
}

void WaveformEditorComponent::zoomOutStep()
{
    if (viewport.totalSamples <= 0)
        return;
    viewport.zoomBy (1.25);
    viewChanged();
}

void WaveformEditorComponent::zoomToFit()
{
    if (viewport.totalSamples <= 0)
        return;
    viewport.showAll();
    viewChanged();
}

void WaveformEditorComponent::viewChanged()
{
    display.setVisibleRange (viewport.viewStart, viewport.viewEnd);
    overview.setWindow (viewport.viewStart, viewport.viewEnd);
    if (validPadIndex (shownPad) && viewport.totalSamples > 0)
        savedViews[static_cast<size_t> (shownPad)] = { true, viewport.totalSamples, viewport.viewStart, viewport.viewEnd };
    repaint();
}

void WaveformEditorComponent::showWheel (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto sign = wheel.isReversed ? -1.0 : 1.0;
    const auto dy = wheel.deltaY * sign;
    const auto dx = wheel.deltaX * sign;
    if (dy != 0.0)
        zoomAt (event.position.x, display.getWidth(), std::exp (-dy));
    else if (dx != 0.0 && viewport.totalSamples >= 1 && display.getWidth() >= 1)
        moveView (nearest (-dx * 0.25 * static_cast<double> (viewport.span())));
}

void WaveformEditorComponent::moveView (juce::int64 delta)
{
    viewport.scrollBySamples (delta);
    viewChanged();
}

void WaveformEditorComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto cw = std::max (0, w - 48);
    display.setBounds (30, 138, std::max (0, cw - 12), std::max (0, h - 290));
    overview.setBounds (24, h - 140, cw, 56);
}

void WaveformEditorComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1d2226));
    g.setColour (juce::Colours::white);
    g.setFont (18.0f);
    g.drawText (title, 24, 20, std::max (0, getWidth() - 48), 28, juce::Justification::centredLeft);
    g.setFont (14.0f);
    g.drawText (padCaption, 24, 56, std::max (0, getWidth() - 48), 22, juce::Justification::centredLeft);
}

bool WaveformEditorComponent::isSpaceDown() const
{
    return isPhysicalKeyDown (keyNumber (PhysicalKey::space));
}

void WaveformEditorComponent::togglePlay()
{
    // Only the selected pad's own sample plays from here.
    if (editorPlayback == nullptr || shownPad < 0 || padManager == nullptr || padManager->getSelectedPad() != shownPad)
        return;
    if (playing)
        editorPlayback->cutPadFromEditor (shownPad);
    else
        editorPlayback->playPadFromEditor (shownPad);
    playing = ! playing;
}

bool WaveformEditorComponent::keyPressed (const juce::KeyPress& key)
{
    if (help::dismissHelpOnEscape (this, key))
        return true;
    const auto mods = key.getModifiers();
    const auto bare = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    const auto code = key.getKeyCode();
    if (bare && code == juce::KeyPress::escapeKey)
    {
        closeEditor();
        return true;
    }
    if (bare && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey))
    {
        if (viewport.totalSamples > 0)
        {
            const auto step = std::max<juce::int64> (1, viewport.span() / 8);
            moveView (code == juce::KeyPress::leftKey ? -step : step);
        }
        return true;
    }
    if (bare && code == juce::KeyPress::spaceKey)
    {
        if (! spaceHeld)
        {
            spaceHeld = true;
            togglePlay();
        }
        return true;
    }
    if (! mods.isCtrlDown())
        return false;
    const auto letter = juce::CharacterFunctions::toUpperCase (key.getTextCharacter() >= ' ' ? key.getTextCharacter() : static_cast<juce::juce_wchar> (code));
    if ((mods.isShiftDown() && letter == 'Z') || letter == 'Y')
    {
        performRedo();
        return true;
    }
    if (letter == 'Z')
    {
        performUndo();
        return true;
    }
    return false;
}

bool WaveformEditorComponent::keyStateChanged (bool)
{
    if (! isSpaceDown())
        spaceHeld = false;
    return false;
}

void WaveformEditorComponent::focusLost (FocusChangeType)
{
    spaceHeld = false;
}

void WaveformEditorComponent::bankSwitched (int)
{
    refreshFromPad();
}

void WaveformEditorComponent::selectedPadChanged (int)
{
    refreshFromPad();
}

void WaveformEditorComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateUndoRedoState();
    if (! isVisible())
        return;
    const auto selected = padManager != nullptr ? padManager->getSelectedPad() : -1;
    if (validPadIndex (selected) && effectiveSampleIdOf (selected) != sampleId)
        refreshFromPad();
}
} // namespace tulo
