/*
 * Finds out which of two kinds of sampler disk image a file is and hands the bundle and the report
 * lines to the matching reader.
 */
#include "project/document/DiskImageConversion.h"

#include "diskimage/import/DiskImport.h"

namespace tulo::project
{
LoadResult convertDiskImage (const juce::File& file, ProjectBundle& bundle, juce::StringArray& reportLines)
{
    if (sp1200::isSp12ImageFile (file))
        return sp1200::readSp12File (file, bundle, &reportLines);
    if (sp1200::isHfeImageFile (file))
        return sp1200::readHfeFile (file, bundle, &reportLines);
    return LoadResult::failure ("Unrecognized sampler\nfile format");
}
} // namespace tulo::project
