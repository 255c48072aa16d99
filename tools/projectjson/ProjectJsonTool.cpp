// tulo_projectjson check FILE        reads a project.json as a project load does and reports
//                                    every fault; exit status 1 when the file would not load
// tulo_projectjson validate FILE     migrates and repairs the project as an open does and prints
//                                    each line of the load report; exit status 1 when the file
//                                    would not load
// tulo_projectjson rewrite IN OUT    writes the canonical text of a project.json that reads
//                                    with no invalid pad record
// tulo_projectjson hash FILE...      prints each file's content hash and size
// tulo_projectjson import-legacy FILE OUT
//                                    imports a project of an older generation as an open
//                                    does, prints each line of its report and writes it to OUT

#include "project/document/LegacyProjectImport.h"
#include "project/format/FormatHelpers.h"
#include "project/format/ProjectContainer.h"
#include "project/format/ProjectManifest.h"
#include "project/format/StateMigration.h"
#include "project/format/StateTreeRepair.h"

#include <iostream>

namespace
{
using namespace tulo::project;

int usage()
{
    std::cerr << "usage: tulo_projectjson check FILE | validate FILE | rewrite IN OUT | hash FILE... | import-legacy FILE OUT\n";
    return 2;
}

std::string text (const juce::String& s) { return s.toStdString(); }

bool load (const juce::File& file, ProjectBundle& bundle)
{
    if (! file.existsAsFile())
    {
        std::cerr << text (file.getFullPathName()) << ": no such file\n";
        return false;
    }

    const auto result = readProjectJson (file.loadFileAsString(), bundle);
    if (! result.ok)
    {
        std::cerr << text (file.getFullPathName()) << ": " << text (result.message.replace ("\n", " / ")) << "\n";
        return false;
    }
    return true;
}

int check (const juce::File& file)
{
    ProjectBundle bundle;
    if (! load (file, bundle))
        return 1;

    std::cout << text (file.getFileName()) << ": format " << bundle.formatVersion << ", reader " << bundle.minReaderVersion
              << ", " << bundle.pads.size() << " pad records\n";

    for (const auto& pad : bundle.pads)
    {
        if (pad.audioInvalid)
            std::cout << "  " << text (pad.audioEntryPath()) << ": " << text (pad.audioProblem) << "\n";
        if (pad.base.has_value() && pad.base->audioInvalid)
            std::cout << "  " << text (pad.baseEntryPath()) << ": " << text (pad.base->audioProblem) << "\n";
    }

    const auto canonical = projectJsonText (bundle) == bundle.manifestText;
    std::cout << (canonical ? "  text is canonical\n" : "  text differs from its canonical form (rewrite gives it)\n");
    return 0;
}

int validate (const juce::File& file)
{
    ProjectBundle bundle;
    if (! load (file, bundle))
        return 1;

    const auto versionRead = bundle.formatVersion;
    const auto migration = migrateToCurrent (bundle);
    const auto repair = validateBundle (bundle);

    std::cout << text (file.getFileName()) << ": format " << versionRead;
    if (migration.updated)
        std::cout << ", updated from v" << versionRead;
    std::cout << ", " << (repair.fixedCount + repair.droppedCount) << " values fixed (" << repair.fixedCount << " fixed, "
              << repair.droppedCount << " dropped)\n";

    for (const auto& line : migration.lines)
        std::cout << "  " << text (line) << "\n";
    for (const auto& line : repair.lines)
        std::cout << "  " << text (line) << "\n";
    return 0;
}

int rewrite (const juce::File& in, const juce::File& out)
{
    ProjectBundle bundle;
    if (! load (in, bundle))
        return 1;

    // The writer names every entry canonically, so a rewrite would hide a record's fault.
    for (const auto& pad : bundle.pads)
    {
        if (pad.audioInvalid || (pad.base.has_value() && pad.base->audioInvalid))
        {
            std::cerr << text (in.getFullPathName()) << ": " << text (pad.audioEntryPath()) << " is invalid; not rewritten (see check)\n";
            return 1;
        }
    }

    // Through a temporary beside the target, so a failed write never leaves half a file.
    juce::TemporaryFile temp (out);
    if (! temp.getFile().replaceWithText (projectJsonText (bundle), false, false, "\n") || ! temp.overwriteTargetFileWithTemporary())
    {
        std::cerr << text (out.getFullPathName()) << ": could not write\n";
        return 1;
    }
    return 0;
}

int hash (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
    {
        std::cerr << text (file.getFullPathName()) << ": cannot read\n";
        return 1;
    }

    std::cout << text (contentHashHex (bytes)) << "  " << bytes.getSize() << "  " << text (file.getFullPathName()) << "\n";
    return 0;
}

int importLegacy (const juce::File& in, const juce::File& out)
{
    ProjectBundle bundle;
    juce::StringArray report;
    if (const auto result = importLegacyProjectFile (in, bundle, &report); ! result.ok)
    {
        std::cerr << text (in.getFullPathName()) << ": " << text (result.message.replace ("\n", " / ")) << "\n";
        return 1;
    }
    for (const auto& line : report)
        std::cout << text (line) << "\n";

    // As an open would apply it, so that the file written is a current project.
    migrateToCurrent (bundle);
    validateBundle (bundle);
    if (const auto written = writeBundleToFile (bundle, out); ! written.ok)
    {
        std::cerr << text (out.getFullPathName()) << ": " << text (written.message.replace ("\n", " / ")) << "\n";
        return 1;
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
        return usage();

    const juce::String command (argv[1]);
    auto fileArg = [argv] (int index)
    { return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[index])); };

    if (command == "check" && argc == 3)
        return check (fileArg (2));
    if (command == "validate" && argc == 3)
        return validate (fileArg (2));
    if (command == "import-legacy" && argc == 4)
        return importLegacy (fileArg (2), fileArg (3));
    if (command == "rewrite" && argc == 4)
        return rewrite (fileArg (2), fileArg (3));
    if (command == "hash")
    {
        int status = 0;
        for (int i = 2; i < argc; ++i)
            status = juce::jmax (status, hash (fileArg (i)));
        return status;
    }
    return usage();
}
