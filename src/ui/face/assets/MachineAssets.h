#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The machine's single images: accessor name (the file name in lower camel case) and resource.
#define TULO_MACHINE_IMAGES(X) \
    X (machineviewbackground, machineviewbackground_jpg) \
    X (headerFooterBg, headerfooterbg_png) \
    X (bgTexture, bgtexture_png) \
    X (fadersBg, fadersbg_png) \
    X (topborder, topborder_png) \
    X (leftborder, leftborder_png) \
    X (rightborder, rightborder_png) \
    X (bottomborder, bottomborder_png) \
    X (display, display_png) \
    X (realisticLcd, realisticlcd_png) \
    X (realisticLcdNoReflection, realisticlcdnoreflection_png) \
    X (realisticLcdInverted, realisticlcdinverted_png) \
    X (realisticLcdNoReflectionInverted, realisticlcdnoreflectioninverted_png) \
    X (buttonNew, buttonnew_png) \
    X (buttonPressedNew, buttonpressednew_png) \
    X (buttonRedNew, buttonrednew_png) \
    X (buttonRedPressedNew, buttonredpressednew_png) \
    X (padBase, pad_jpg) \
    X (songBlockCap, songblockcap_png) \
    X (knob, knob_png) \
    X (faderCap, fadercap_png) \
    X (pianoKeyWhite, pianokeywhite_png) \
    X (pianoKeyBlack, pianokeyblack_png) \
    X (ledOn, ledon_png) \
    X (ledOff, ledoff_png) \
    X (settings, settings_png) \
    X (helpButton, helpbutton_png) \
    X (screw, screw_png) \
    X (mixerLeft, mixerleft_jpg) \
    X (mixerRight, mixerright_jpg) \
    X (mixerFaderCap, mixerfadercap_png) \
    X (soloMuteLed, solomuteled_png) \
    X (top, top_png) \
    X (space, space_png) \
    X (bottom, bottom_png) \
    X (topHover, tophover_png) \
    X (spaceHover, spacehover_png) \
    X (bottomHover, bottomhover_png) \
    X (topFilled, topfilled_png) \
    X (spaceFilled, spacefilled_png) \
    X (bottomFilled, bottomfilled_png) \
    X (rackArrowUp, rackarrowup_png) \
    X (rackArrowDown, rackarrowdown_png) \
    X (rackRemove, rackremove_png)

// The effect faceplates and their control images, decoded on first use: decoded they come
// to about a gigabyte, which a session that never opens the effects rack should not pay.
#define TULO_FACEPLATE_IMAGES(X) \
    X (fpBitcrushActive, fpbitcrushactive_jpg) \
    X (fpBitcrushBypassed, fpbitcrushbypassed_jpg) \
    X (fpBlockbustaActive, fpblockbustaactive_jpg) \
    X (fpBlockbustaBypassed, fpblockbustabypassed_jpg) \
    X (fpChorusActive, fpchorusactive_jpg) \
    X (fpChorusBypassed, fpchorusbypassed_jpg) \
    X (fpDuckerActive, fpduckeractive_jpg) \
    X (fpDuckerBypassed, fpduckerbypassed_jpg) \
    X (fpFilterActive, fpfilteractive_jpg) \
    X (fpFilterBypassed, fpfilterbypassed_jpg) \
    X (fpFlangerActive, fpflangeractive_jpg) \
    X (fpFlangerBypassed, fpflangerbypassed_jpg) \
    X (fpGainActive, fpgainactive_jpg) \
    X (fpGainBypassed, fpgainbypassed_jpg) \
    X (fpGateActive, fpgateactive_jpg) \
    X (fpGateBypassed, fpgatebypassed_jpg) \
    X (fpGenericActive, fpgenericactive_png) \
    X (fpGenericBypassed, fpgenericbypassed_png) \
    X (fpGraphiceqActive, fpgraphiceqactive_jpg) \
    X (fpGraphiceqBypassed, fpgraphiceqbypassed_jpg) \
    X (fpGraphiceqFader, fpgraphiceqfader_png) \
    X (fpQv560Active, fpqv560active_jpg) \
    X (fpQv560Bypassed, fpqv560bypassed_jpg) \
    X (fpQv560FaderRed, fpqv560faderred_png) \
    X (fpQv560Fader, fpqv560fader_png) \
    X (fpQv560Knob, fpqv560knob_png) \
    X (fpQvx160Active, fpqvx160active_jpg) \
    X (fpQvx160Bypassed, fpqvx160bypassed_jpg) \
    X (fpQvx160VuNeedle, fpqvx160vuneedle_png) \
    X (fpLimiterActive, fplimiteractive_jpg) \
    X (fpLimiterBypassed, fplimiterbypassed_jpg) \
    X (fpOvercompensatorActive, fpovercompensatoractive_jpg) \
    X (fpOvercompensatorBypassed, fpovercompensatorbypassed_jpg) \
    X (fpPhaserActive, fpphaseractive_jpg) \
    X (fpPhaserBypassed, fpphaserbypassed_jpg) \
    X (fpReverbActive, fpreverbactive_jpg) \
    X (fpReverbBypassed, fpreverbbypassed_jpg) \
    X (fpSamplerateActive, fpsamplerateactive_jpg) \
    X (fpSamplerateBypassed, fpsampleratebypassed_jpg) \
    X (fpSaturationActive, fpsaturationactive_jpg) \
    X (fpSaturationBypassed, fpsaturationbypassed_jpg) \
    X (fpSaturationKnobDrive, fpsaturationknobdrive_png) \
    X (fpSaturationKnobDrywet, fpsaturationknobdrywet_png) \
    X (fpSaturationKnobOutput, fpsaturationknoboutput_png) \
    X (fpStereowidthActive, fpstereowidthactive_jpg) \
    X (fpStereowidthBypassed, fpstereowidthbypassed_jpg) \
    X (fpStutterActive, fpstutteractive_jpg) \
    X (fpStutterBypassed, fpstutterbypassed_jpg) \
    X (fpTapewobbleActive, fptapewobbleactive_jpg) \
    X (fpTapewobbleBypassed, fptapewobblebypassed_jpg) \
    X (fpThiccActive, fpthiccactive_jpg) \
    X (fpThiccBypassed, fpthiccbypassed_jpg) \
    X (fpThiccThong, fpthiccthong_png) \
    X (fpTremoloActive, fptremoloactive_jpg) \
    X (fpTremoloBypassed, fptremolobypassed_jpg) \
    X (fpTrenshaperActive, fptrenshaperactive_jpg) \
    X (fpTrenshaperBypassed, fptrenshaperbypassed_jpg) \
    X (fpVinylActive, fpvinylactive_jpg) \
    X (fpVinylBypassed, fpvinylbypassed_jpg) \
    X (fpVinylFader, fpvinylfader_png) \
    X (fpVinylKnob, fpvinylknob_png) \
    X (fpVinylSeedKnob, fpvinylseedknob_png)

/** The machine UI's decoded artwork and typefaces, shared by every editor and processor in the
    process. Each processor is one user (acquire in its constructor, releaseAll in its
    destructor); the first user makes the typefaces, each picture is decoded once, the first time
    it is asked for, and the last user frees them all.

    acquire and releaseAll may run on any thread; everything else is message thread only. */
class MachineAssets
{
public:
    MachineAssets() = delete;

    enum class SkinKind
    {
        button = 0,
        redButton = 1,
        pad = 2
    };

    enum class WaveIcon
    {
        add,
        remove,
        play,
        stop,
        undo,
        redo,
        zoom,
        unzoom,
        fit,
        autochop,
        trim,
        silence,
        snap,
        exportToBank,
        switchDrum,
        switchPiano,
        normalize,
        reverse,
        stretch,
        select,
        cut,
        copy,
        paste,
        finePitch,
        loop
    };

    static void acquire();
    static void releaseAll();
    static bool loaded();
    /** Makes the typefaces and lets the pictures decode on first use. */
    static void loadAll();

#define TULO_DECLARE_IMAGE_ACCESSOR(accessor, resource) static const juce::Image& accessor();
    TULO_MACHINE_IMAGES (TULO_DECLARE_IMAGE_ACCESSOR)
    TULO_FACEPLATE_IMAGES (TULO_DECLARE_IMAGE_ACCESSOR)
#undef TULO_DECLARE_IMAGE_ACCESSOR

    static const juce::Image& mixerStrip (bool dark);
    static const juce::Image& mixerMasterStrip (bool dark);
    static const juce::Image& mixerStripGroup (bool dark);

    /** The tinted image of the state when the kind has a colour, else the base image. */
    static const juce::Image& button (bool pressed);
    static const juce::Image& redButton (bool pressed);
    static const juce::Image& pad();

    /** 0 mute, 1 solo, 2 load, 3 resample, 4 normalize, 5 reverse, 6 edit waveform, 7 delete, 8 rename. */
    static const juce::Image& padMenuIcon (int index);
    static const juce::Image& waveIcon (WaveIcon icon);
    /** Type 0 digital, 1 tape, 2 ping-pong; an empty image for other types. */
    static const juce::Image& delayFaceplate (int type, bool bypassed);
    /** Mode 0 envelope, 1 LFO; an empty image for other modes. */
    static const juce::Image& autowahFaceplate (int mode, bool bypassed);

    static const juce::Image& stripLeftButton();
    static const juce::Image& stripLeftButtonBlank();
    static const juce::Image& stripRightButton();
    static const juce::Image& stripLedSocket();
    static const juce::Image& stripLabelPlate();

    /** An embedded picture by resource name, decoded once while the assets are loaded and shared
        by every caller until the last user releases them; an empty image for an unknown name.
        While the assets are not loaded each call decodes for its caller alone. Any thread. */
    static juce::Image sharedImage (const char* resource);
    /** An embedded picture by resource name decoded for the caller alone and never kept, for
        art a caller needs once; an empty image for an unknown name. Any thread. */
    static juce::Image decodedPicture (const char* resource);
    /** An embedded picture's width and height read from its header without decoding it, for a
        layout that needs only its shape; empty while the assets are not loaded (as the pictures
        are) or for an unknown name. Any thread. */
    static juce::Rectangle<int> pictureBounds (const char* resource);
    /** The shared picture in one colour with its alpha kept (tintIcon), made once and shared
        the same way. Any thread. */
    static juce::Image sharedTintedIcon (const char* resource, juce::Colour colour);
    /** A copy with every pixel's colour replaced by the colour, its alpha kept, so an icon keeps
        its shape; an empty image for an empty source. */
    static juce::Image tintIcon (const juce::Image& source, juce::Colour colour);

    /** The icon of an effect by its icon key ("reverb"); null when there is none. Looked up and
        decoded once per key for the life of the process. */
    static juce::Image effectIconFor (const juce::String& key);

    static juce::Font europaFont (float height);
    static juce::Font europaBoldFont (float height);
    static juce::Font bebasFont (float height);
    static juce::Font kirtBoldFont (float height);
    static juce::Font timegoingFont (float height);
    static juce::Font tekoFont (float height);
    static juce::Font unsciiFont (float height);
    static juce::Font lcdFont (float height);

    /** A font on the typeface at the height; no juce::FontOptions in this framework version. */
    static juce::Font fontFor (const juce::Typeface::Ptr& typeface, float height);

    /** The colour the kind shows: its override made opaque, else the base image's average. */
    static juce::Colour skinColour (int kind);
    /** The kind's colour as set, alpha included; none while the base images show. */
    static std::optional<juce::Colour> skinOverride (int kind);
    /** Sets or clears the kind's colour; re-tints only when it changed. */
    static void setSkinColour (int kind, std::optional<juce::Colour> colour);
    static void selectSkin (int kind);

    /** Draws an LED stretched into the bounds, with a red glow around it when lit. */
    static void drawLed (juce::Graphics& g, juce::Rectangle<float> bounds, bool lit);

    static juce::Image decodeImageOrPlaceholder (const void* data, int size);
    static juce::Image makePlaceholderImage (juce::Colour fill);
    static juce::Image cropRelative (const juce::Image& source, juce::Rectangle<float> fractions);
    static juce::Image composeStripButton (const juce::Image& dark, const juce::Image& light);
    static void blendMiddleBand (juce::Image& image);
    static void loadSkinImages();

    /** How many images have been decoded and how many effect icons looked up in the table in
        this process: lets a check see that shared decoding and the icon cache do their work. */
    static int decodeCount();
    static int effectIconLookupCount();
};
