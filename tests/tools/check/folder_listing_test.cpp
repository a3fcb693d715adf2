// The brochure's name rule against a listing taken once.

#include "tools/check/folder_listing.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

struct NameCase {
    const char *what;
    std::vector<std::string> listing;
    std::string name;
    std::optional<std::string> resolved;
    std::vector<std::string> variants;
};

TEST(FolderListing, ResolvesAsTheBrochureDoes)
{
    const std::vector<NameCase> cases = {
        { "exact", { "a.txt", "Uspen.jpg" }, "Uspen.jpg", "Uspen.jpg", {} },
        { "one in other case", { "USPEN.JPG" }, "Uspen.jpg", "USPEN.JPG", { "USPEN.JPG" } },
        { "exact beside twins", { "uspen.jpg", "Uspen.jpg", "USPEN.JPG" }, "Uspen.jpg", "Uspen.jpg",
            { "USPEN.JPG", "uspen.jpg" } },
        { "two twins, no exact", { "uspen.jpg", "USPEN.JPG" }, "Uspen.jpg", std::nullopt,
            { "USPEN.JPG", "uspen.jpg" } },
        { "absent", { "Uspen.jpeg", "Uspen.jp" }, "Uspen.jpg", std::nullopt, {} },
        // Letter case is ASCII's on POSIX: Cyrillic letters of another case
        // are another name.
        { "cp1251 letters", { "\xC0.txt" }, "\xE0.txt", std::nullopt, {} },
        { "empty name", { "" }, "", std::nullopt, {} },
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.what);
        const datacheck::FolderListing listing(c.listing);
        EXPECT_EQ(listing.resolved(c.name), c.resolved);
        EXPECT_EQ(listing.caseVariants(c.name), c.variants);
    }
}

} // namespace
