/*
 * Maps the flags of the settings interface onto the engine's switches, one reading and one
 * writing. Output-stage, DC removal and pitch flags have their own case, and the rest fall to the
 * default branch, where inputSwitchIndex turns the flag into the engine's switch number. Both
 * switches must list the same flags, or a value would be written to one place and read from
 * another.
 */
#include "project/format/AudioEngineSettingsTarget.h"

namespace tulo::project
{
namespace
{
    /** The input-stage switches follow the engine's own switch order from `inputStageEnabled` on. */
    int inputSwitchIndex (EngineSettingsTarget::Flag flag)
    {
        // The distance from the first input-stage flag is the switch number: that flag itself
        // gives 0 and the flag valued one higher gives 1. Reordering or inserting flags in that
        // run without the same change in the engine would move settings to the wrong switch.
        const auto index = static_cast<int> (flag) - static_cast<int> (EngineSettingsTarget::Flag::inputStageEnabled);
        // Flags before the run come out negative and flags past its end reach
        // numInputStageSwitches or more; both give -1.
        return index >= 0 && index < numInputStageSwitches ? index : -1;
    }
} // namespace

bool AudioEngineSettingsTarget::getFlag (Flag flag) const
{
    switch (flag)
    {
        case Flag::outputStageEnabled: return engine.isOutputStageEnabled();
        case Flag::outputSaturationEnabled: return engine.isOutputSaturationEnabled();
        case Flag::outputSlewEnabled: return engine.isOutputSlewEnabled();
        case Flag::outputDacInlEnabled: return engine.isOutputDacInlEnabled();
        case Flag::outputVcaZipperEnabled: return engine.isOutputVcaZipperEnabled();
        case Flag::outputMixPhaseInvertEnabled: return engine.isOutputMixPhaseInvertEnabled();
        case Flag::outputLowMidVoicingEnabled: return engine.isOutputLowMidVoicingEnabled();
        case Flag::outputPresenceDipEnabled: return engine.isOutputPresenceDipEnabled();
        case Flag::dcRemovalEnabled: return engine.isDcRemovalEnabled();
        case Flag::sp1200SevenBitPitch: return engine.getSp1200SevenBitPitch();
        // A new flag without a case of its own also lands here, so one that is not an input-stage
        // switch needs a case in getFlag and setFlag alike.
        default: return engine.getInputStageSwitch (inputSwitchIndex (flag));
    }
}

void AudioEngineSettingsTarget::setFlag (Flag flag, bool enabled)
{
    switch (flag)
    {
        case Flag::outputStageEnabled: engine.setOutputStageEnabled (enabled); break;
        case Flag::outputSaturationEnabled: engine.setOutputSaturationEnabled (enabled); break;
        case Flag::outputSlewEnabled: engine.setOutputSlewEnabled (enabled); break;
        case Flag::outputDacInlEnabled: engine.setOutputDacInlEnabled (enabled); break;
        case Flag::outputVcaZipperEnabled: engine.setOutputVcaZipperEnabled (enabled); break;
        case Flag::outputMixPhaseInvertEnabled: engine.setOutputMixPhaseInvertEnabled (enabled); break;
        case Flag::outputLowMidVoicingEnabled: engine.setOutputLowMidVoicingEnabled (enabled); break;
        case Flag::outputPresenceDipEnabled: engine.setOutputPresenceDipEnabled (enabled); break;
        case Flag::dcRemovalEnabled: engine.setDcRemovalEnabled (enabled); break;
        // The engine keeps its own value and the voice host's copy together.
        case Flag::sp1200SevenBitPitch: engine.setSp1200SevenBitPitch (enabled); break;
        default: engine.setInputStageSwitch (inputSwitchIndex (flag), enabled); break;
    }
}
} // namespace tulo::project
