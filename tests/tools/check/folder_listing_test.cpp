// The brochure's name rule against a listing taken once, and what the
// checker names where something other than a file stands under a name.

#include "tools/check/folder_listing.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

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

class Scratch : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("orvento-listing-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override
    {
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }
    fs::path folder_;
    fs::path previous_;
};

TEST_F(Scratch, NamesWhatStandsUnderAName)
{
    using datacheck::Occupant;
    {
        std::ofstream("file.jpg") << "1234567";
    }
    fs::create_directory("folder.jpg");
    ASSERT_EQ(::mkfifo("pipe.jpg", 0644), 0);
    fs::create_symlink("/dev/null", "device.jpg");
    fs::create_symlink("nowhere.jpg", "broken.jpg");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", "socket.jpg");
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(sock);
    fs::create_directory("UPPER.JPG");

    // Listed once, after the folder is made.
    const datacheck::FolderListing listing;
    const std::vector<std::pair<std::string, Occupant>> cases = {
        { "file.jpg", Occupant::File }, { "folder.jpg", Occupant::Folder }, { "pipe.jpg", Occupant::Pipe },
        { "device.jpg", Occupant::Device }, { "broken.jpg", Occupant::BrokenLink }, { "socket.jpg", Occupant::Socket },
        { "absent.jpg", Occupant::Nothing }, { "upper.jpg", Occupant::Folder }, // the name it reaches in other case
    };
    for (const auto &[name, occupant] : cases)
        EXPECT_EQ(listing.occupant(name), occupant) << name;
    EXPECT_EQ(listing.fileSize("file.jpg"), 7u);
    EXPECT_EQ(listing.fileSize("absent.jpg"), 0u);
}

} // namespace
