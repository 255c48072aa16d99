#pragma once

#include "ui/waveform/WaveformEditorControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tulo
{
class ScaledArtCache;

/** What one paint shows, filled by the editor from its layout and its pad. */
struct WaveformEditorFace
{
    juce::Rectangle<int> bounds;
    int titleWidth = 0;
    juce::String title, padCaption, bpm, key;
    std::array<juce::Rectangle<int>, numWaveformControls> controls {};
    std::array<bool, numWaveformControls> enabled {};
    std::array<bool, numWaveformControls> hovered {};
    std::array<juce::Rectangle<int>, numWaveformLights> lights {};
    bool moveMode = false, setLoopMode = false, zeroCrossingSnap = false, multiBank = false;
    bool exportsChops = false, playing = false, playTarget = false, loopPlayback = false;
    bool padEditable = false, canEdit = false, keyColoured = false, makeupGain = false;
    bool inputGainOffered = false, inputGainEnabled = false;
    int gridDivision = 0;
    double inputGain = 0.0;
    /** Empty while the chop name editor is hidden. */
    juce::Rectangle<int> chopNameEditor, inputGainKnob;

    bool operator== (const WaveformEditorFace&) const = default;
};

/** Paints the waveform editor's own face: backdrop, title, toolbar, boxes, lights, the frame
    around the canvas and the notice over it. It reads one face of the editor's state and keeps
    none of its own but the picture of the last face it drew, which it copies while the face and
    its art stay the same: zooming and scrolling change only the canvas. Message thread. */
class WaveformEditorPainter
{
public:
    explicit WaveformEditorPainter (ScaledArtCache& artCache) noexcept : art (artCache) {}

    void paint (juce::Graphics& g, const WaveformEditorFace& face);
    /** The gutters and edge fades around the canvas and the overview, in the editor's coordinates. */
    static void paintChrome (juce::Graphics& g, juce::Rectangle<int> canvas, juce::Rectangle<int> overview);
    /** The notice box over the middle of the canvas. */
    static void paintNotice (juce::Graphics& g, juce::Rectangle<int> canvas, const juce::String& text);

private:
    /** The pictures whose change (the assets released and loaded again) redraws the face. */
    using FaceArt = std::array<juce::Image, 6>;
    static FaceArt currentFaceArt();

    void drawFace (juce::Graphics& g, const WaveformEditorFace& face) const;
    void drawToolbarButton (juce::Graphics& g, const WaveformEditorFace& face, WaveformControl control, const juce::Image* icon) const;
    void drawToolbarButton (juce::Graphics& g, juce::Rectangle<int> r, const juce::Image* icon, const juce::String& caption, bool enabled, bool hovered) const;
    void drawGridSection (juce::Graphics& g, const WaveformEditorFace& face) const;
    void drawInputGainSection (juce::Graphics& g, const WaveformEditorFace& face) const;
    static void drawTitle (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& title);
    static void drawCloseCross (juce::Graphics& g, juce::Rectangle<int> r, bool hovered);
    static void drawPadSelector (juce::Graphics& g, juce::Rectangle<int> box, const juce::String& caption);
    static void drawValueBox (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, bool enabled);
    static void drawLedIfShown (juce::Graphics& g, juce::Rectangle<int> r, bool on);
    static void drawCaption (juce::Graphics& g, juce::Rectangle<int> control, const juce::String& caption, int width, juce::Colour colour);
    static void drawKeyBox (juce::Graphics& g, const WaveformEditorFace& face);
    static void drawLoopGlyph (juce::Graphics& g, juce::Rectangle<int> r);

    ScaledArtCache& art;
    juce::Image facePicture;
    WaveformEditorFace pictureFace;
    FaceArt pictureArt;
    float pictureScale = 0.0f;
};
} // namespace tulo
