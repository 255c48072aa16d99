/*
 * Finds an embedded text by its file name, reads it through pointer and size without counting on a
 * terminator, and checks that an unknown name gives a false result.
 */
#include "ResourceTable.h"

#include <gtest/gtest.h>

#include <string_view>

TEST (ResourceTable, FindsEmbeddedFilesByName)
{
    const auto about = tulo::resources::find ("about.txt");
    ASSERT_TRUE (about);
    const std::string_view text (static_cast<const char*> (about.data), about.size);
    EXPECT_EQ (text.substr (0, 11), "Tulo Studio");

    EXPECT_FALSE (tulo::resources::find ("no-such-resource.wav"));

    const auto names = tulo::resources::names();
    EXPECT_NE (std::find (names.begin(), names.end(), "about.txt"), names.end());
}
