/*
 * Builds the constant FaceplateSpec of each effect type from 1 to 28 except 2 and 22. specFor
 * refuses numbers without a faceplate, then dispatch turns the run-time number into a template
 * argument, and specOf calls build on that type's first use. build starts from base, which sets
 * pictures, power area and indicator, and then adds the knobs and extras such as modes or a meter.
 * Pictures are stored as accessor functions, so building a spec fetches no image. The only state
 * that keeps changing is an atomic counter of builds.
 */
#include "ui/rack/FaceplateSpec.h"

#include "ui/face/assets/MachineAssets.h"

#include <atomic>

namespace tulo
{
// Returns a reference, so the null case needs an image that outlives the call; one static empty
// image serves all null references. The accessor is called afresh each time and its result is not
// kept here.
const juce::Image& resolveFaceplateImage (FaceplateImage image)
{
    static const juce::Image none;
    return image != nullptr ? image() : none;
}

namespace faceplateLayouts
{
    namespace
    {
        // Counts builds, not lookups. It is atomic because different types can be built on
        // different threads at the same moment, each under its own guard.
        std::atomic<int> built { 0 };

        // 135 degrees to each side of the middle, so 270 degrees in all. It is what base uses when
        // a case passes no sweep of its own.
        constexpr float threeQuarterPi = 2.3561945f;

        // Areas are given by their corners; width and height are the single-precision differences.
        juce::Rectangle<float> corners (float left, float top, float right, float bottom)
        {
            // For example, corners (0.8609, 0.1389, 0.9044, 0.706) gives a width of 0.0435 and a
            // height of 0.5671. Right and bottom must not be smaller than left and top, or the
            // size comes out negative.
            return { left, top, right - left, bottom - top };
        }

        // The fields not set here keep the struct's defaults, and those matter: role stays
        // parameter, modeMask 0 shows the control in every mode, and halfSweep 0 falls back to the
        // spec's. A case that needs something else changes the field afterwards.
        FaceplateKnobSpec control (const char* paramId, float x, float y, float size, int style = FaceplateKnobSpec::line, FaceplateImage image = nullptr)
        {
            FaceplateKnobSpec knob;
            knob.paramId = paramId;
            knob.x = x;
            knob.y = y;
            knob.size = size;
            knob.style = style;
            knob.image = image;
            return knob;
        }

        // Goes through control() and then switches the role, so the value belongs to the slot's
        // wet/dry amount and no parameter id is needed.
        FaceplateKnobSpec wetDry (float x, float y, float size, int style = FaceplateKnobSpec::line, FaceplateImage image = nullptr)
        {
            auto knob = control ("", x, y, size, style, image);
            knob.paramId = {};
            knob.role = FaceplateKnobSpec::wetDry;
            return knob;
        }

        // Callers here give 0 for y, since top and bottom set the vertical place as fractions of
        // the height. The vinyl TONE fader, for example, runs from 0.31 to 0.72, about 62 to 144
        // pixels on a plate 200 pixels high.
        FaceplateKnobSpec fader (const char* paramId, float x, float y, float size, FaceplateImage cap, float top, float bottom, float capHeight)
        {
            auto knob = control (paramId, x, y, size, FaceplateKnobSpec::fader, cap);
            knob.faderTop = top;
            knob.faderBottom = bottom;
            knob.faderCapHeight = capHeight;
            return knob;
        }

        /** The control with the name printed beside it on the plate. */
        FaceplateKnobSpec named (const char* label, FaceplateKnobSpec knob)
        {
            knob.label = label;
            return knob;
        }

        // The graphic equaliser's bands, left to right.
        const char* const bandLabels[] = { "60", "150", "400", "1K", "2.4K", "6K", "10K", "15K" };

        // Leaves knobs, modes, meter, side-chain area and choice field empty for the case to fill.
        // The colour is a 32-bit ARGB value, so its top byte is the opacity; halfSweep is in
        // radians.
        FaceplateSpec base (FaceplateImage active, FaceplateImage bypassed, juce::Rectangle<float> power, juce::uint32 colour, float inner, float outer, float halfSweep = threeQuarterPi)
        {
            FaceplateSpec spec;
            spec.background = active;
            spec.backgroundBypassed = bypassed;
            spec.bypassArea = power;
            spec.indicatorColour = juce::Colour (colour);
            spec.indicatorInner = inner;
            spec.indicatorOuter = outer;
            spec.halfSweep = halfSweep;
            return spec;
        }

        // The landed loader numbers the auto-wah's pictures envelope 0, LFO 1; the faceplate's
        // mode 0 is the LFO.
        const juce::Image& autowahLfoActive() { return MachineAssets::autowahFaceplate (1, false); }
        // A FaceplateImage is a plain function without arguments, so each pairing of mode and
        // bypass needs a wrapper that fixes the loader's two arguments. The second one is true for
        // the bypassed picture.
        const juce::Image& autowahLfoBypassed() { return MachineAssets::autowahFaceplate (1, true); }
        const juce::Image& autowahEnvActive() { return MachineAssets::autowahFaceplate (0, false); }
        const juce::Image& autowahEnvBypassed() { return MachineAssets::autowahFaceplate (0, true); }
        // The delay needs no renumbering: 0, 1 and 2 are digital, tape and ping-pong both for the
        // loader and in the modes list of case 17.
        const juce::Image& delayDigitalActive() { return MachineAssets::delayFaceplate (0, false); }
        const juce::Image& delayDigitalBypassed() { return MachineAssets::delayFaceplate (0, true); }
        const juce::Image& delayTapeActive() { return MachineAssets::delayFaceplate (1, false); }
        const juce::Image& delayTapeBypassed() { return MachineAssets::delayFaceplate (1, true); }
        const juce::Image& delayPingPongActive() { return MachineAssets::delayFaceplate (2, false); }
        const juce::Image& delayPingPongBypassed() { return MachineAssets::delayFaceplate (2, true); }

        using A = MachineAssets;

        // Returns a fresh spec by value, which specOf stores. Several cases adjust knobs by index
        // or through back() after filling the list, so moving an entry there means changing those
        // indices too. A rotary size of 0.1753 on a plate 200 pixels high is a radius of about 35
        // pixels.
        FaceplateSpec build (int type)
        {
            switch (type)
            {
                case 1:
                {
                    auto s = base (&A::fpGainActive, &A::fpGainBypassed, corners (0.8609f, 0.1389f, 0.9044f, 0.706f), 0xffffffff, 0.3f, 0.92f);
                    s.knobs = { named ("GAIN", control ("gain", 0.7334f, 0.5208f, 0.1753f)) };
                    return s;
                }
                case 3:
                {
                    auto s = base (&A::fpStereowidthActive, &A::fpStereowidthBypassed, corners (0.118f, 0.7f, 0.163f, 0.85f), 0xffffffff, 0.25f, 0.8f);
                    s.knobs = { named ("WIDTH", control ("width", 0.5567f, 0.586f, 0.2315f)), named ("MIX", wetDry (0.7705f, 0.586f, 0.2315f)) };
                    return s;
                }
                case 4:
                {
                    auto s = base (&A::fpSaturationActive, &A::fpSaturationBypassed, corners (0.813f, 0.347f, 0.896f, 0.648f), 0xffffffff, 0.25f, 0.8f);
                    s.knobs = { named ("DRIVE", control ("drive", 0.3443f, 0.4915f, 0.2172f, 2, &A::fpSaturationKnobDrive)),
                                named ("OUTPUT", control ("output", 0.5144f, 0.4895f, 0.217f, 2, &A::fpSaturationKnobOutput)),
                                named ("MIX", wetDry (0.6754f, 0.5013f, 0.1656f, 2, &A::fpSaturationKnobDrywet)) };
                    return s;
                }
                case 5:
                {
                    auto s = base (&A::fpBitcrushActive, &A::fpBitcrushBypassed, corners (0.866f, 0.27f, 0.962f, 0.66f), 0xffffffff, 0.3f, 0.85f);
                    s.knobs = { named ("BITS", control ("bits", 0.4693f, 0.4986f, 0.2951f)), named ("MIX", wetDry (0.7112f, 0.4983f, 0.2205f)) };
                    return s;
                }
                case 6:
                {
                    auto s = base (&A::fpSamplerateActive, &A::fpSamplerateBypassed, corners (0.8752f, 0.2257f, 0.9088f, 0.6481f), 0xffffffff, 0.3f, 0.92f);
                    s.knobs = { named ("DOWNSAMPLE", control ("downsample", 0.5941f, 0.4823f, 0.2138f)), named ("MIX", wetDry (0.7687f, 0.4914f, 0.14f)) };
                    return s;
                }
                case 7:
                {
                    auto s = base (&A::fpGraphiceqActive, &A::fpGraphiceqBypassed, corners (0.9044f, 0.3125f, 0.9437f, 0.8333f), 0xffffffff, 0.67f, 1.0f);
                    // One centre for each of the eight bands. This array, bandLabels and the loop
                    // bound must agree, because both arrays are indexed by band without a check.
                    const float xs[] { 0.3308f, 0.3867f, 0.4426f, 0.4989f, 0.555f, 0.6112f, 0.6671f, 0.723f };
                    for (int band = 0; band < 8; ++band)
                    {
                        s.knobs.push_back (named (bandLabels[band], fader ("", xs[band], 0.0f, 0.0f, &A::fpGraphiceqFader, 0.3252315f, 0.8130787f, 0.2777778f)));
                        // Parameter ids count from 1 while band counts from 0, so band 0 becomes
                        // band1, printed as 60, and band 7 becomes band8, printed as 15K. The id
                        // is set here because it has to be put together from the number.
                        s.knobs.back().paramId = "band" + juce::String (band + 1);
                    }
                    s.knobs.push_back (named ("MIX", wetDry (0.829f, 0.5509f, 0.1736f)));
                    return s;
                }
                case 8:
                {
                    auto s = base (&A::fpQvx160Active, &A::fpQvx160Bypassed, corners (0.245f, 0.2f, 0.305f, 0.66f), 0xff1a1a1a, 0.0f, 0.95f);
                    s.knobs = { named ("THRESHOLD", control ("threshold", 0.3481f, 0.548f, 0.135f)), named ("RATIO", control ("ratio", 0.4846f, 0.546f, 0.135f)),
                                named ("OUTPUT", control ("output", 0.6024f, 0.553f, 0.135f)), named ("MIX", wetDry (0.8772f, 0.55f, 0.135f)) };
                    // The spec holds only a pointer to its meter, so the meter is static: a plain
                    // local would be gone once build returns and leave vuMeter dangling. The
                    // angles are radians, about -7 to 96 degrees, for a scale from -40 to 20 dB.
                    // The needle turns about 0.735, 0.746 on the plate, which is the point 0.95,
                    // 0.975 inside its picture.
                    static const FaceplateVuSpec meter { &A::fpQvx160VuNeedle, 0.735f, 0.746f, 0.95f, 0.975f, 0.35f, -0.12217305f, 1.6755161f, -40.0f, 20.0f };
                    s.vuMeter = &meter;
                    return s;
                }
                case 9:
                {
                    auto s = base (&A::fpLimiterActive, &A::fpLimiterBypassed, corners (0.9f, 0.32f, 0.955f, 0.66f), 0xffe8e6df, 0.14f, 0.75f);
                    s.knobs = { named ("CEILING", control ("ceiling", 0.354f, 0.524f, 0.22f, 1)), named ("ATTACK", control ("attack", 0.5f, 0.524f, 0.22f, 1)),
                                named ("RELEASE", control ("release", 0.645f, 0.524f, 0.22f, 1)), named ("MIX", wetDry (0.791f, 0.524f, 0.22f, 1)) };
                    return s;
                }
                case 10:
                {
                    auto s = base (&A::fpGateActive, &A::fpGateBypassed, corners (0.8926f, 0.1852f, 0.9522f, 0.7708f), 0xffffffff, 0.3f, 0.92f);
                    s.knobs = { named ("THRESHOLD", control ("threshold", 0.3151f, 0.4863f, 0.111f)), named ("ATTACK", control ("attack", 0.4038f, 0.4863f, 0.111f)),
                                named ("HOLD", control ("hold", 0.4918f, 0.4863f, 0.111f)), named ("RELEASE", control ("release", 0.579f, 0.4863f, 0.111f)),
                                named ("RANGE", control ("range", 0.6662f, 0.4863f, 0.111f)) };
                    // Only the gate here and the ducker below set a side-chain area; in the other
                    // specs the rectangle stays empty.
                    s.sidechainArea = corners (0.7415f, 0.3275f, 0.8603f, 0.4711f);
                    return s;
                }
                case 11:
                {
                    auto s = base (&A::fpDuckerActive, &A::fpDuckerBypassed, corners (0.838f, 0.66f, 0.908f, 0.93f), 0xffffffff, 0.0f, 0.58f);
                    s.knobs = { named ("THRESHOLD", control ("threshold", 0.2944f, 0.5127f, 0.197f)), named ("RATIO", control ("ratio", 0.4217f, 0.5046f, 0.197f)),
                                named ("ATTACK", control ("attack", 0.5605f, 0.5116f, 0.197f)), named ("RELEASE", control ("release", 0.7121f, 0.4977f, 0.197f)) };
                    s.sidechainArea = corners (0.8355f, 0.2419f, 0.9538f, 0.4248f);
                    return s;
                }
                case 12:
                {
                    // The top byte 0xd0 makes this indicator about 82 percent opaque (208 of 255);
                    // the other cases use 0xff.
                    auto s = base (&A::fpChorusActive, &A::fpChorusBypassed, corners (0.9075f, 0.2199f, 0.9323f, 0.7118f), 0xd0efe4cc, 0.0f, 0.98f);
                    s.knobs = { named ("RATE", control ("rate", 0.3498f, 0.5143f, 0.1121f)), named ("SYNC", control ("sync", 0.4485f, 0.514f, 0.1121f)),
                                named ("DEPTH", control ("depth", 0.5477f, 0.5143f, 0.1121f)), named ("DELAY", control ("delay", 0.6423f, 0.5144f, 0.1121f)),
                                named ("FEEDBACK", control ("feedback", 0.7402f, 0.5146f, 0.1121f)), named ("MIX", wetDry (0.8378f, 0.5141f, 0.1121f)) };
                    return s;
                }
                case 13:
                {
                    auto s = base (&A::fpFlangerActive, &A::fpFlangerBypassed, corners (0.9054f, 0.1852f, 0.9447f, 0.6944f), 0xff3b2414, 0.3f, 0.88f);
                    s.knobs = { named ("RATE", control ("rate", 0.3833f, 0.4919f, 0.108f)), named ("SYNC", control ("sync", 0.4751f, 0.4919f, 0.108f)),
                                named ("DEPTH", control ("depth", 0.5695f, 0.4919f, 0.108f)), named ("DELAY", control ("delay", 0.661f, 0.4919f, 0.108f)),
                                named ("FEEDBACK", control ("feedback", 0.7537f, 0.4919f, 0.108f)), named ("MIX", wetDry (0.8467f, 0.4919f, 0.108f)) };
                    return s;
                }
                case 14:
                {
                    auto s = base (&A::fpPhaserActive, &A::fpPhaserBypassed, corners (0.04f, 0.38f, 0.092f, 0.72f), 0xffffffff, 0.3f, 0.95f);
                    s.knobs = { named ("SYNC", control ("sync", 0.1807f, 0.5336f, 0.1331f)), named ("RATE", control ("rate", 0.3065f, 0.5278f, 0.1331f)),
                                named ("DEPTH", control ("depth", 0.4027f, 0.5312f, 0.1331f)), named ("FEEDBACK", control ("feedback", 0.4992f, 0.5324f, 0.1331f)),
                                named ("CENTRE", control ("centre", 0.5964f, 0.5336f, 0.1331f)), named ("STAGES", control ("stages", 0.6958f, 0.5336f, 0.1331f)),
                                named ("MIX", wetDry (0.8233f, 0.5336f, 0.1331f)) };
                    return s;
                }
                case 15:
                {
                    auto s = base (&autowahLfoActive, &autowahLfoBypassed, corners (0.905f, 0.37f, 0.94f, 0.8f), 0xffffffff, 0.75f, 1.03f);
                    s.knobs = { named ("RATE", control ("rate", 0.3901f, 0.5174f, 0.138f)), named ("SYNC", control ("sync", 0.4679f, 0.5173f, 0.138f)),
                                named ("SENS", control ("sensitivity", 0.4125f, 0.5178f, 0.138f)), named ("DEPTH", control ("depth", 0.5584f, 0.5173f, 0.138f)),
                                named ("RESO", control ("resonance", 0.652f, 0.5174f, 0.138f)), named ("CENTRE", control ("centre", 0.7454f, 0.5166f, 0.138f)),
                                named ("MIX", wetDry (0.8393f, 0.5165f, 0.138f)) };
                    // Knobs 0 and 1 are RATE and SYNC. Mask 1 has only bit 0 set, so isShownInMode
                    // (0) is true for them and isShownInMode (1) is false.
                    s.knobs[0].modeMask = s.knobs[1].modeMask = 1;
                    // SENS has only bit 1 set, so it belongs to mode 1. It sits at x 0.4125,
                    // between RATE at 0.3901 and SYNC at 0.4679, and the masks keep it from being
                    // shown together with them.
                    s.knobs[2].modeMask = 2;
                    s.modeParamId = "mode";
                    s.defaultMode = 0;
                    // The position in this list is the mode number that the mask bits refer to, so
                    // the LFO entry must stay first. The area in each entry is that mode's button.
                    s.modes = { { &autowahLfoActive, &autowahLfoBypassed, corners (0.2659f, 0.398f, 0.3079f, 0.637f) },
                                { &autowahEnvActive, &autowahEnvBypassed, corners (0.3106f, 0.398f, 0.3529f, 0.637f) } };
                    return s;
                }
                case 16:
                {
                    auto s = base (&A::fpTremoloActive, &A::fpTremoloBypassed, corners (0.924f, 0.1505f, 0.9675f, 0.7002f), 0xff1e1e1e, 0.3f, 0.8f);
                    s.knobs = { named ("RATE", control ("rate", 0.3529f, 0.5122f, 0.162f)), named ("SYNC", control ("sync", 0.4545f, 0.5116f, 0.162f)),
                                named ("DEPTH", control ("depth", 0.5563f, 0.5116f, 0.162f)), named ("SHAPE", control ("shape", 0.654f, 0.5093f, 0.162f)),
                                named ("STEREO", control ("stereo", 0.7552f, 0.5081f, 0.162f)), named ("MIX", wetDry (0.8552f, 0.5093f, 0.162f)) };
                    return s;
                }
                case 17:
                {
                    auto s = base (&delayDigitalActive, &delayDigitalBypassed, corners (0.076f, 0.335f, 0.108f, 0.675f), 0xffffffff, 0.77f, 1.02f);
                    s.knobs = { named ("SYNC", control ("sync", 0.476f, 0.4692f, 0.1399f)), named ("FEEDBACK", control ("feedback", 0.5771f, 0.4692f, 0.1412f)),
                                named ("TONE", control ("tone", 0.6596f, 0.4692f, 0.1415f)), named ("WOBBLE", control ("wobble", 0.7457f, 0.4692f, 0.1424f)),
                                named ("MIX", wetDry (0.8303f, 0.469f, 0.1401f)) };
                    s.modeParamId = "mode";
                    // Counting from 0, mode 1 is the tape entry in the list below.
                    s.defaultMode = 1;
                    s.modes = { { &delayDigitalActive, &delayDigitalBypassed, corners (0.3106f, 0.4175f, 0.3406f, 0.531f) },
                                { &delayTapeActive, &delayTapeBypassed, corners (0.3461f, 0.4175f, 0.3765f, 0.531f) },
                                { &delayPingPongActive, &delayPingPongBypassed, corners (0.3825f, 0.4175f, 0.4124f, 0.531f) } };
                    return s;
                }
                case 18:
                {
                    auto s = base (&A::fpStutterActive, &A::fpStutterBypassed, corners (0.935f, 0.43f, 0.985f, 0.72f), 0xffffffff, 0.0f, 0.62f);
                    s.knobs = { named ("SLICE", control ("slice", 0.4329f, 0.525f, 0.16f)), named ("REPEATS", control ("repeats", 0.5339f, 0.525f, 0.16f)),
                                named ("SMOOTH", control ("smooth", 0.6374f, 0.525f, 0.16f)), named ("SEED", control ("seed", 0.7425f, 0.525f, 0.16f)),
                                named ("MIX", wetDry (0.8477f, 0.525f, 0.16f)) };
                    return s;
                }
                case 19:
                {
                    auto s = base (&A::fpReverbActive, &A::fpReverbBypassed, corners (0.795f, 0.665f, 0.885f, 0.915f), 0xffffffff, 0.3f, 0.95f);
                    s.knobs = { named ("PREDELAY", control ("predelay", 0.2585f, 0.5949f, 0.124f)), named ("SIZE", control ("size", 0.3498f, 0.5949f, 0.124f)),
                                named ("DAMPING", control ("damping", 0.4421f, 0.5949f, 0.124f)), named ("LOW CUT", control ("lowCut", 0.5348f, 0.5949f, 0.124f)),
                                named ("WIDTH", control ("width", 0.6267f, 0.5949f, 0.124f)), named ("DRY/WET", wetDry (0.7198f, 0.5949f, 0.124f)) };
                    // back() picks the last knob, so DRY/WET must stay at the end of the list. The
                    // dryWet role makes it write two parameters instead of the slot's amount: a
                    // value of 0.25 becomes dry 75 and wet 25.
                    s.knobs.back().role = FaceplateKnobSpec::dryWet;
                    // The reverb is the one type here with a choice field, so the area and its
                    // parameter id are set together; other specs leave both empty.
                    s.choiceArea = corners (0.799f, 0.292f, 0.935f, 0.469f);
                    s.choiceParamId = "ir";
                    return s;
                }
                case 20:
                {
                    auto s = base (&A::fpVinylActive, &A::fpVinylBypassed, corners (0.892f, 0.22f, 0.93f, 0.66f), 0xffffffff, 0.25f, 0.8f);
                    s.knobs = { named ("NOISE", control ("noise", 0.3403f, 0.5214f, 0.2f, 2, &A::fpVinylKnob)),
                                named ("CRACKLE", control ("crackle", 0.4646f, 0.5214f, 0.2f, 2, &A::fpVinylKnob)),
                                named ("TONE", fader ("tone", 0.595f, 0.0f, 0.2172f, &A::fpVinylFader, 0.31f, 0.72f, 0.17f)),
                                named ("SEED", control ("seed", 0.7219f, 0.5162f, 0.175f, 2, &A::fpVinylSeedKnob)),
                                named ("MIX", fader ("", 0.835f, 0.0f, 0.2172f, &A::fpVinylFader, 0.31f, 0.72f, 0.17f)) };
                    // Turns the pictures of NOISE and CRACKLE by -135 degrees. SEED, at index 3,
                    // has a different picture and keeps an offset of 0.
                    s.knobs[0].imageAngleOffset = s.knobs[1].imageAngleOffset = -threeQuarterPi;
                    // Index 4 is the MIX fader. fader() leaves the role at parameter, so without
                    // this line the control would count as editing a parameter although it has no
                    // id.
                    s.knobs[4].role = FaceplateKnobSpec::wetDry;
                    return s;
                }
                case 21:
                {
                    auto s = base (&A::fpTapewobbleActive, &A::fpTapewobbleBypassed, corners (0.892f, 0.4f, 0.948f, 0.75f), 0xff1a1a1a, 0.2f, 0.83f);
                    s.knobs = { named ("WOW RATE", control ("wowRate", 0.3338f, 0.5856f, 0.115f)), named ("WOW DEPTH", control ("wowDepth", 0.411f, 0.5845f, 0.115f)),
                                named ("FLUT RATE", control ("flutterRate", 0.4888f, 0.5856f, 0.115f)), named ("FLUT DEPTH", control ("flutterDepth", 0.5683f, 0.5903f, 0.115f)),
                                named ("DRIFT", control ("drift", 0.6575f, 0.5868f, 0.115f)), named ("SEED", control ("seed", 0.7477f, 0.5868f, 0.115f)),
                                named ("MIX", wetDry (0.8377f, 0.5891f, 0.115f)) };
                    return s;
                }
                case 23:
                {
                    auto s = base (&A::fpQv560Active, &A::fpQv560Bypassed, corners (0.161f, 0.247f, 0.224f, 0.821f), 0xffffffff, 0.25f, 0.8f);
                    const float xs[] { 0.3157f, 0.4005f, 0.4862f, 0.5708f, 0.6553f, 0.7403f, 0.825f, 0.909f };
                    for (int band = 0; band < 8; ++band)
                    {
                        // Band 3, the 1K fader, gets the red cap and the other seven the plain
                        // one. The printed names are shared with case 7.
                        s.knobs.push_back (named (bandLabels[band], fader ("", xs[band], 0.0f, 0.2172f, band == 3 ? &A::fpQv560FaderRed : &A::fpQv560Fader, 0.21f, 0.8f, 0.09f)));
                        s.knobs.back().paramId = "band" + juce::String (band + 1);
                    }
                    auto dryWetKnob = named ("MIX", wetDry (0.0892f, 0.7998f, 0.112f, 2, &A::fpQv560Knob));
                    // customRange gives this knob its own start and end angles in place of the
                    // plate's sweep: 4.712389 radians is 270 degrees and the end is 0, so the
                    // range runs downwards. These fields must be set before push_back, which
                    // stores a copy.
                    dryWetKnob.customRange = true;
                    dryWetKnob.startAngle = 4.712389f;
                    dryWetKnob.endAngle = 0.0f;
                    dryWetKnob.invertDrag = true;
                    s.knobs.push_back (dryWetKnob);
                    return s;
                }
                case 24:
                {
                    auto s = base (&A::fpFilterActive, &A::fpFilterBypassed, corners (0.9106f, 0.2083f, 0.9505f, 0.625f), 0xffffffff, 0.3f, 0.8f);
                    s.knobs = { named ("MODE", control ("mode", 0.3545f, 0.5f, 0.1595f)), named ("CUTOFF", control ("cutoff", 0.5068f, 0.4734f, 0.2289f)),
                                named ("RESONANCE", control ("resonance", 0.6587f, 0.4876f, 0.1664f)), named ("MIX", wetDry (0.8064f, 0.4884f, 0.1667f)) };
                    // Index 1 is CUTOFF, the one knob in these layouts marked logarithmic.
                    s.knobs[1].logarithmic = true;
                    return s;
                }
                case 25:
                {
                    // The last argument, 2.6179938 radians, is 150 degrees, so these knobs turn
                    // over 300 degrees instead of the usual 270.
                    auto s = base (&A::fpOvercompensatorActive, &A::fpOvercompensatorBypassed, corners (0.898f, 0.15f, 0.953f, 0.745f), 0xfff6d488, 0.18f, 0.74f, 2.6179938f);
                    s.knobs = { named ("THRESHOLD", control ("threshold", 0.3657f, 0.536f, 0.1736f)), named ("RATIO", control ("ratio", 0.458f, 0.536f, 0.1736f)),
                                named ("KNEE", control ("knee", 0.55f, 0.536f, 0.1736f)), named ("ATTACK", control ("attack", 0.6422f, 0.536f, 0.1736f)),
                                named ("RELEASE", control ("release", 0.7345f, 0.536f, 0.1736f)), named ("MIX", wetDry (0.8265f, 0.536f, 0.1736f)) };
                    return s;
                }
                case 26:
                {
                    auto s = base (&A::fpTrenshaperActive, &A::fpTrenshaperBypassed, corners (0.9137f, 0.2257f, 0.9489f, 0.7755f), 0xffffffff, 0.5f, 0.8f, 2.443461f);
                    s.knobs = { named ("ATTACK", control ("attack", 0.4828f, 0.5023f, 0.2141f)), named ("SUSTAIN", control ("sustain", 0.5981f, 0.5023f, 0.2141f)),
                                named ("OUTPUT", control ("output", 0.715f, 0.5023f, 0.2141f)), named ("MIX", wetDry (0.8309f, 0.5023f, 0.2141f)) };
                    return s;
                }
                case 27:
                {
                    auto s = base (&A::fpBlockbustaActive, &A::fpBlockbustaBypassed, corners (0.9189f, 0.1852f, 0.9665f, 0.8681f), 0xff111111, 0.615f, 0.8f, 2.5307274f);
                    s.knobs = { named ("SPEED", control ("speed", 0.41f, 0.4558f, 0.1655f)), named ("TRACKING", control ("tracking", 0.4955f, 0.4558f, 0.1655f)),
                                named ("WOW", control ("wow", 0.5834f, 0.4558f, 0.1655f)), named ("HISS", control ("hiss", 0.6727f, 0.4558f, 0.1655f)),
                                named ("DROPOUTS", control ("dropouts", 0.7631f, 0.4558f, 0.1655f)), named ("MIX", wetDry (0.8564f, 0.4558f, 0.1655f)) };
                    // SPEED alone overrides the plate's sweep: 0.9075712 radians is 52 degrees, so
                    // it turns over 104 degrees while its neighbours, at 145 degrees to each side,
                    // turn over 290.
                    s.knobs[0].halfSweep = 0.9075712f;
                    return s;
                }
                case 28:
                {
                    auto s = base (&A::fpThiccActive, &A::fpThiccBypassed, corners (0.893f, 0.2315f, 0.9251f, 0.7523f), 0xffffffff, 0.22f, 0.88f);
                    // Style 4 is pictureIndicator; the five knobs share one picture.
                    s.knobs = { named ("SUB", control ("sub", 0.3991f, 0.4947f, 0.152f, 4, &A::fpThiccThong)),
                                named ("RANGE", control ("range", 0.4993f, 0.4947f, 0.152f, 4, &A::fpThiccThong)),
                                named ("DRIVE", control ("drive", 0.5987f, 0.4947f, 0.152f, 4, &A::fpThiccThong)),
                                named ("TIGHT", control ("tight", 0.698f, 0.4947f, 0.152f, 4, &A::fpThiccThong)),
                                named ("MIX", wetDry (0.7975f, 0.4947f, 0.152f, 4, &A::fpThiccThong)) };
                    return s;
                }
                default:
                    // Reached by a number without a case, such as 2 or 22, and gives a spec with
                    // no pictures and no knobs. specFor turns those numbers away first, so its
                    // callers get null and not this empty spec.
                    return {};
            }
        }

        // One function-local spec per type: built on the type's first call, the framework's
        // guard making concurrent first calls wait for the one construction.
        template <int type>
        const FaceplateSpec* specOf()
        {
            // Each template argument has its own static, so types are built independently of each
            // other. The counter is raised inside the initialiser, so a later call for the same
            // type skips it and goes straight to the return.
            static const FaceplateSpec spec = []
            {
                built.fetch_add (1);
                return build (type);
            }();
            return &spec;
        }

        template <int... types>
        const FaceplateSpec* dispatch (int type, std::integer_sequence<int, types...>)
        {
            // The fold tries the sequence in order. For type 16 the elements 0 to 14 give false,
            // element 15 matches, specOf<16> is called and || stops the search. specOf runs only
            // in the matching branch, so looking up one type does not build the others. Without a
            // match, found stays null.
            const FaceplateSpec* found = nullptr;
            ((type == types + 1 ? (found = specOf<types + 1>(), true) : false) || ...);
            return found;
        }
    } // namespace

    const FaceplateSpec* specFor (int effectType)
    {
        // 2 and 22 lie inside the range but have no case in build, so they must be refused here by
        // number; otherwise dispatch would build an empty spec and return a pointer that is not
        // null.
        if (effectType < 1 || effectType > 28 || effectType == 2 || effectType == 22)
            return nullptr;
        // The sequence holds 0 to 27 and dispatch adds 1. A new type 29 needs the 28 here, the
        // upper bound above and a case in build to change together.
        return dispatch (effectType, std::make_integer_sequence<int, 28> {});
    }

    int specsBuilt() noexcept
    {
        // In a fresh process, specFor (1), specFor (1) and specFor (7) leave 2 here: the repeat
        // builds nothing, and refused numbers are not counted.
        return built.load();
    }
} // namespace faceplateLayouts
} // namespace tulo
