/*
 * Gathers the processor's services into the one bundle that the face components take.
 */
#include "ui/face/FaceServices.h"

#include "processor/PluginProcessor.h"
#include "state/PadManager.h"

namespace tulo
{
FaceServices FaceServices::of (PluginProcessor& processor)
{
    // Values are matched to the struct's members by position, so both orders must change together.
    // The tempo is read anew at each call.
    return { processor,
             processor.getAudioEngine(),
             processor.getPadManager(),
             processor.getSequencerModel(),
             processor.getEditHistory(),
             processor.getRecorder(),
             processor.getSampleLoader(),
             processor.getControlRegistry(),
             processor.getSurfaceBinder(),
             processor.getSongModel(),
             processor.getMixesModel(),
             [&processor]
             { return processor.getProjectBpm(); },
             processor.isStandaloneWrapper() };
}
} // namespace tulo
