#pragma once

#include <functional>

class PluginProcessor;

namespace tulo
{
class AudioEngine;
class ControlRegistry;
class ControlSurfaceBinder;
class EditHistory;
class IFaceHost;
class IPadManager;
class ISampleLoader;
class MixesModel;
class Recorder;
class SequencerModel;
class SongModel;

/** What the machine face reaches below the view: the host's face verbs and the services it
    hands on to its panels. References, since the machine outlives its face; the face never
    sees the processor whole. */
struct FaceServices
{
    IFaceHost& host;
    AudioEngine& engine;
    IPadManager& pads;
    SequencerModel& sequencer;
    EditHistory& history;
    Recorder& recorder;
    ISampleLoader& sampleLoader;
    ControlRegistry& controls;
    ControlSurfaceBinder& surfaceBinder;
    // Song step editing's models and the project tempo it shows; false in the plug-in,
    // where the host sets the tempo.
    SongModel& songs;
    MixesModel& mixes;
    std::function<double()> projectTempo;
    bool standalone = false;

    /** The processor's own services. */
    static FaceServices of (PluginProcessor& processor);
};
} // namespace tulo
