// A second unit that includes the identifier header, for the test that copies made in
// different units compare equal.

#include "state/Identifiers.h"

namespace tulo::test
{
const juce::Identifier& padIdentifierFromAnotherUnit()
{
    return ids::pad;
}
} // namespace tulo::test
