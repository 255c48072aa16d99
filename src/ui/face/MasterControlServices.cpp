/*
 * Walks the service records for a visitor, naming what is in each and which entries to expect.
 * Each record expands its own list macro over a local expectedService rule, and only the disk rule
 * depends on the kind of program. The whole set is walked by wrapping the visitor once per record,
 * so that each member arrives marked with its group.
 */
#include "ui/face/MasterControlServices.h"

namespace tulo
{
namespace
{
    // Takes a name it ignores so that it can be called just like the disk record's rule.
    bool everyServiceExpected (const char*) { return true; }
} // namespace

void MasterControlTransportServices::forEachService (const ServiceVisitor& visit) const
{
    const auto expectedService = everyServiceExpected;
    TULO_TRANSPORT_SERVICES (TULO_VISIT_SERVICE)
}

void MasterControlMixServices::forEachService (const ServiceVisitor& visit) const
{
    const auto expectedService = everyServiceExpected;
    TULO_MIX_SERVICES (TULO_VISIT_SERVICE)
}

void MasterControlModeServices::forEachService (const ServiceVisitor& visit) const
{
    const auto expectedService = everyServiceExpected;
    TULO_MODE_SERVICES (TULO_VISIT_SERVICE)
}

void MasterControlDiskServices::forEachService (const ServiceVisitor& visit, bool standalone) const
{
    const auto expectedService = [standalone] (const char* name)
    {
        // Made a juce::String so that == compares the text; two const char pointers would compare
        // addresses.
        const juce::String service (name);
        if (service == "saveToDisk")
            return ! standalone;
        if (service == "importFromDisk")
            return standalone;
        return true;
    };
    TULO_DISK_SERVICES (TULO_VISIT_SERVICE)
}

void MasterControlPadServices::forEachService (const ServiceVisitor& visit) const
{
    const auto expectedService = everyServiceExpected;
    TULO_PAD_SERVICES (TULO_VISIT_SERVICE)
}

void MasterControlMidiServices::forEachService (const ServiceVisitor& visit) const
{
    const auto expectedService = everyServiceExpected;
    TULO_MIDI_SERVICES (TULO_VISIT_SERVICE)
}

void MasterControlSamplingServices::forEachService (const ServiceVisitor& visit) const
{
    const auto expectedService = everyServiceExpected;
    TULO_SAMPLING_SERVICES (TULO_VISIT_SERVICE)
}

void MasterControlServices::forEachService (const ServiceVisitor& visit, bool standalone) const
{
    const auto inGroup = [&visit] (const char* group)
    {
        // The group is needed because isRecording is in both the disk and the sampling list. The
        // visitor is held by reference, so the wrapper must not outlive this call.
        return [&visit, group] (ServiceMember member)
        {
            member.group = group;
            visit (member);
        };
    };
    transport.forEachService (inGroup ("transport"));
    mix.forEachService (inGroup ("mix"));
    mode.forEachService (inGroup ("mode"));
    disk.forEachService (inGroup ("disk"), standalone);
    pad.forEachService (inGroup ("pad"));
    midi.forEachService (inGroup ("midi"));
    sampling.forEachService (inGroup ("sampling"));
}
} // namespace tulo
