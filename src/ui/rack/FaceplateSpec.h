#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tulo
{
/** A picture of the machine's asset loader, named by its accessor and resolved each time it is
    drawn: a spec may be built before the assets load, and the faceplates' pictures are decoded
    only when one is first drawn. Null names no picture. */
using FaceplateImage = const juce::Image& (*) ();

/** The picture a reference names now; an empty image for a null reference. */
const juce::Image& resolveFaceplateImage (FaceplateImage image);

/** One live control of a faceplate. Positions are fractions of the faceplate's width (x) and
    height (y); a rotary control's size is its radius as a fraction of the height. */
struct FaceplateKnobSpec
{
    enum Role
    {
        parameter = 0, ///< edits paramId
        wetDry = 1, ///< the slot's wet/dry amount, 0..1
        dryWet = 2 ///< writes "dry" = (1 - v) x 100 and "wet" = v x 100
    };

    enum Style
    {
        line = 0,
        dot = 1,
        rotatingPicture = 2,
        fader = 3,
        pictureIndicator = 4
    };

    float x = 0.0f, y = 0.0f, size = 0.0f;
    int role = parameter;
    juce::String paramId;
    /** The name printed below the control (under a fader's slot); the faceplate writes it. */
    juce::String label;
    int style = line;
    FaceplateImage image = nullptr;
    float imageAngleOffset = 0.0f;
    float faderTop = 0.0f, faderBottom = 0.0f, faderCapHeight = 0.0f;
    bool customRange = false;
    float startAngle = 0.0f, endAngle = 0.0f;
    bool invertDrag = false;
    int modeMask = 0; ///< 0 = every mode; else bit n = shown in mode n
    bool logarithmic = false;
    float halfSweep = 0.0f; ///< 0 = the spec's

    bool isShownInMode (int mode) const noexcept { return modeMask == 0 || (modeMask & (1 << (mode & 31))) != 0; }
};

/** A needle meter: where the needle's pivot sits, the pivot inside the needle picture, the
    picture's height as a fraction of the faceplate's, and the levels of the scale's ends. */
struct FaceplateVuSpec
{
    FaceplateImage needle = nullptr;
    float pivotX = 0.0f, pivotY = 0.0f;
    float imagePivotX = 0.0f, imagePivotY = 0.0f;
    float scale = 0.0f;
    float minAngle = 0.0f, maxAngle = 0.0f;
    float minDb = 0.0f, maxDb = 0.0f;
};

/** One mode of a multi-mode faceplate: its pictures (null keeps the spec's) and its button. */
struct FaceplateModeSpec
{
    FaceplateImage background = nullptr;
    FaceplateImage backgroundBypassed = nullptr;
    juce::Rectangle<float> buttonArea;
};

/** How one effect type is shown as a photographic faceplate: its pictures and the live
    controls over them, all placed as fractions of the faceplate's bounds. Areas are left, top,
    width, height. Built once per type and never changed. */
struct FaceplateSpec
{
    FaceplateImage background = nullptr;
    FaceplateImage backgroundBypassed = nullptr;
    juce::Rectangle<float> bypassArea;
    std::vector<FaceplateKnobSpec> knobs;
    juce::Colour indicatorColour { 0xffffffff };
    float indicatorInner = 0.25f;
    float indicatorOuter = 0.8f;
    const FaceplateVuSpec* vuMeter = nullptr;
    juce::Rectangle<float> sidechainArea;
    juce::Rectangle<float> choiceArea;
    juce::String choiceParamId;
    juce::String modeParamId;
    std::vector<FaceplateModeSpec> modes;
    int defaultMode = 0;
    float halfSweep = 2.3561945f;
};

namespace faceplateLayouts
{
    /** The faceplate of an effect type number, or null for a type without one (none, the mono
        maker, hosted plug-ins, numbers outside the catalogue). Each type's spec is built on the
        first call for that type, once even under concurrent first calls, and lives until the
        program ends. Any thread. */
    const FaceplateSpec* specFor (int effectType);

    /** How many specs have been built in this process, so a check can see each is built once. */
    int specsBuilt() noexcept;
} // namespace faceplateLayouts
} // namespace tulo
