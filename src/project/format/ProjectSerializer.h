#pragma once

#include "project/format/LoadResult.h"
#include "project/format/ProjectBundle.h"
#include "project/format/ReadReport.h"
#include "project/format/ReadSwapGate.h"

class PluginProcessor;

namespace tulo::project
{
/** Moves a project between the live processor and a bundle. Message thread only. */
struct ProjectSerializer
{
    /** A consistent snapshot of the live project: the state tree (pads renamed to their
        bundle keys), one record per pad with audio borrowing the sample cache's buffer, the
        records carried over from the last load, the history and the disk images. Writes a
        few live values (output stage, master gain, selected pad, embedded settings) back
        into the live tree first; callers run it inside the document's snapshot guard. */
    static void capture (ProjectBundle& out, PluginProcessor& processor);

    /** Applies a bundle to the live processor, moving its audio into the sample cache. Fails,
        changing nothing, only on a newer reader, a missing project root or a bad format
        version. `notifyHost` is for the host parameters' reset. When a gate is given, only
        the replacing of the live project runs inside it. */
    static LoadResult read (ProjectBundle& bundle, PluginProcessor& processor, ReadReport* report, bool notifyHost, ReadSwapGate* gate = nullptr);

    /** The refusals of `read` alone, for callers that must know before they touch anything. */
    static LoadResult checkReadable (const ProjectBundle& bundle);
};

/** A bundle over the tree (shared, not copied) at format 0, so that every migration runs. */
ProjectBundle bundleFromTree (const juce::ValueTree& tree);

/** Metadata, turntable and host parameter nodes with their defaults where absent. */
void ensureStateDefaults (juce::ValueTree& root);

/** The running program's build: seven lower-case hexadecimal digits. */
juce::String buildIdentifier();
} // namespace tulo::project
