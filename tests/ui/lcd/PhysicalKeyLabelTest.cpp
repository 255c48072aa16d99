#include "ui/lcd/PhysicalKeyLabel.h"

#include "ui/face/PhysicalKeys.h"

#include <gtest/gtest.h>

namespace tulo::test
{
TEST (PhysicalKeyLabel, IsTheKeyCaptionAndEmptyOutsideTheKeys)
{
    for (const auto key : { PhysicalKey::z, PhysicalKey::q, PhysicalKey::digit5, PhysicalKey::space, PhysicalKey::enter })
        EXPECT_EQ (physicalKeyLabel (keyNumber (key)), physicalKeyCaption (keyNumber (key)));
    EXPECT_FALSE (physicalKeyLabel (keyNumber (PhysicalKey::space)).isEmpty());
    for (const auto code : { -1, keyNumber (PhysicalKey::none), 500 })
        EXPECT_TRUE (physicalKeyLabel (code).isEmpty()) << code;
}
} // namespace tulo::test
