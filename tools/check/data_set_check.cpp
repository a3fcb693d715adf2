#include "tools/check/data_set_check.h"

#include "catalogue/catalogue.h"
#include "toolkit/formats/rich_text.h"
#include "toolkit/rtl/data_file.h"
#include "toolkit/rtl/exceptions.h"
#include "toolkit/rtl/text.h"
#include "tools/check/picture_check.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <sys/stat.h>

namespace datacheck {

namespace {

// Fields of a town's record in the town catalogue.
constexpr std::size_t kFieldsPerTown = 6;
constexpr std::size_t kDescriptionField = 0;
constexpr std::size_t kArmsField = 1;

void add(std::vector<DataFile> &files, std::string name, DataFile::Kind kind)
{
    const bool known = std::any_of(files.begin(), files.end(), [&](const DataFile &f) { return f.name == name; });
    if (!known && !name.empty())
        files.push_back({ std::move(name), kind });
}

// The brochure shows an empty file as a blank picture or an empty
// description without a word; whoever prepares the set wants to hear of it.
bool isEmptyFile(const std::string &name)
{
    const auto resolved = vcl::resolveDataFile(name);
    struct stat info { };
    return resolved && ::stat(resolved->c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}

} // namespace

std::vector<DataFile> catalogueFiles()
{
    std::vector<DataFile> files;
    const std::vector<std::string> towns = catalogue::townCatalogueItems();
    for (std::size_t i = 0; i + kFieldsPerTown <= towns.size(); i += kFieldsPerTown) {
        add(files, towns[i + kDescriptionField], DataFile::Kind::Description);
        add(files, towns[i + kArmsField], DataFile::Kind::Picture);
    }
    const std::vector<std::string> photos = catalogue::photoCatalogueItems();
    for (std::size_t i = 0; i < photos.size(); i += 2) // file name, then caption
        add(files, photos[i], DataFile::Kind::Picture);
    return files;
}

std::optional<std::string> checkFile(const DataFile &file)
{
    try {
        if (file.kind == DataFile::Kind::Description)
            (void)formats::loadDescription(vcl::readDataFile(file.name));
        else
            loadPictureFully(file.name);
        // The same texts as the brochure's failure boundary shows.
    } catch (const vcl::EAbort &) {
        return std::nullopt; // silent in the brochure too
    } catch (const vcl::Exception &failure) {
        return vcl::cp1251ToUtf8(vcl::errorBoxText(failure.Message()));
    } catch (const std::bad_alloc &) {
        return vcl::cp1251ToUtf8(vcl::errorBoxText(vcl::EOSError::outOfMemory().Message()));
    } catch (const std::exception &failure) {
        return vcl::cp1251ToUtf8(vcl::errorBoxText(failure.what()));
    } catch (...) {
        return vcl::cp1251ToUtf8(vcl::errorBoxText("Unknown failure"));
    }
    if (isEmptyFile(file.name))
        return std::string("The file is empty: the brochure would show nothing.");
    return std::nullopt;
}

} // namespace datacheck
