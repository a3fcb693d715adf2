#include "rtl/exceptions.h"
#include "rtl/string_list.h"

#include <gtest/gtest.h>

namespace {

TEST(TStringList, ReadsInsideAndFailsOutside)
{
    std::vector<std::string> items(120);
    items[0] = "first";
    items[119] = "last";
    const vcl::TStringList list(items);
    EXPECT_EQ(list.Count(), 120);
    EXPECT_EQ(list[0], "first");
    EXPECT_EQ(list[119], "last");

    for (auto [index, text] : { std::pair { -2, "List index out of bounds (-2)" },
             { -1, "List index out of bounds (-1)" }, { 120, "List index out of bounds (120)" } }) {
        try {
            (void)list[index];
            ADD_FAILURE() << "no failure at " << index;
        } catch (const vcl::EStringListError &e) {
            EXPECT_EQ(e.Message(), text);
        }
    }
    EXPECT_THROW((void)vcl::TStringList()[0], vcl::EStringListError);
}

} // namespace
