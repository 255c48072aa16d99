#include "project/document/DiskImageConversion.h"

namespace tulo::project
{
LoadResult convertDiskImage (const juce::File&, ProjectBundle&, juce::StringArray&)
{
    return LoadResult::failure ("Unrecognized sampler\nfile format");
}
} // namespace tulo::project
