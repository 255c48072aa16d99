#pragma once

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
class Recorder;
class SequencerModel;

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

    /** The processor's own services. */
    static FaceServices of (PluginProcessor& processor);
};
} // namespace tulo
