// tulo_projectsaver TARGET FIRST COUNT   saves generated projects FIRST .. FIRST + COUNT - 1 over
//                                        TARGET, one after another, as a project save does; the
//                                        crash check kills it at random moments

#include "GeneratedProject.h"
#include "project/format/ProjectContainer.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 4)
    {
        std::cerr << "usage: tulo_projectsaver TARGET FIRST COUNT\n";
        return 2;
    }

    const juce::File target (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto first = juce::String (argv[2]).getIntValue();
    const auto count = juce::String (argv[3]).getIntValue();

    for (int generation = first; generation < first + count; ++generation)
    {
        auto bundle = tulo::tools::makeGeneratedProjectWithHistory (generation);
        const auto result = tulo::project::writeBundleToFile (bundle, target);
        if (! result.ok)
        {
            std::cerr << result.message.toStdString() << "\n";
            return 1;
        }
        std::cout << generation << std::endl; // the last generation known to be complete
    }
    return 0;
}
