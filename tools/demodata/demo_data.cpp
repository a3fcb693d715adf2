#include "tools/demodata/demo_data.h"

#include "catalogue/catalogue.h"
#include "tools/demodata/arms.h"
#include "tools/demodata/descriptions.h"
#include "tools/demodata/photo_scene.h"
#include "tools/imagewrite/image_writer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

namespace demodata {

namespace {

// The caption the catalogue gives photo `file`.
std::string captionOf(const DataFile &file)
{
    for (const catalogue::TownPhoto &photo : catalogue::builtInPhotos(file.tag))
        if (photo.fileName == file.name)
            return photo.caption;
    return {};
}

} // namespace

std::vector<DataFile> dataFiles()
{
    std::vector<DataFile> files;
    for (int tag = 1; tag <= catalogue::kTownCount; ++tag) {
        const catalogue::TownRecord town = catalogue::builtInTown(tag);
        files.push_back({ town.descriptionFile, DataFile::Kind::Description, tag, -1 });
        files.push_back({ town.armsFile, DataFile::Kind::Arms, tag, -1 });
    }
    for (int tag = 1; tag <= catalogue::kTownCount; ++tag) {
        const int first = catalogue::firstPhotoItem(catalogue::builtInTown(tag));
        for (const catalogue::TownPhoto &photo : catalogue::builtInPhotos(tag)) {
            const auto index = static_cast<int>(catalogue::photoFileItem(first, photo.k) / 2);
            files.push_back({ photo.fileName, DataFile::Kind::Photo, tag, index });
        }
    }
    return files;
}

std::vector<std::uint8_t> makeFile(const DataFile &file)
{
    switch (file.kind) {
    case DataFile::Kind::Description:
        return descriptionFile(file.tag, catalogue::builtInTown(file.tag).nominativeName);
    case DataFile::Kind::Arms:
        return writeBitmap(drawArms(file.tag), armsVariant(file.tag));
    case DataFile::Kind::Photo: {
        const PhotoSpec spec = photoSpec(file.photoIndex, captionOf(file));
        imagewrite::JpegOptions options;
        options.quality = 85;
        options.progressive = spec.progressive;
        return imagewrite::jpeg(renderPhoto(file.photoIndex, spec), options);
    }
    }
    return {};
}

Report generate(const std::filesystem::path &folder, unsigned threads)
{
    const auto start = std::chrono::steady_clock::now();
    std::filesystem::create_directories(folder);
    std::vector<DataFile> files = dataFiles();
    // The largest photos first, so no thread is left with a big one at the end.
    std::vector<std::uint64_t> cost(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].kind == DataFile::Kind::Photo) {
            const PhotoSpec spec = photoSpec(files[i].photoIndex, captionOf(files[i]));
            cost[i] = static_cast<std::uint64_t>(spec.width) * static_cast<std::uint64_t>(spec.height);
        }
    }
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return cost[a] > cost[b]; });

    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, static_cast<unsigned>(files.size()));
    std::atomic<std::size_t> next { 0 };
    std::atomic<std::uint64_t> bytes { 0 };
    std::mutex failureLock;
    std::exception_ptr failure;
    auto work = [&] {
        for (std::size_t n; (n = next.fetch_add(1)) < order.size();) {
            try {
                const DataFile &file = files[order[n]];
                const std::vector<std::uint8_t> content = makeFile(file);
                imagewrite::writeFile((folder / file.name).string(), content);
                bytes += content.size();
            } catch (...) {
                const std::lock_guard lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                next = order.size();
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back(work);
    for (std::thread &t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);

    Report report;
    report.files = static_cast<int>(files.size());
    report.bytes = bytes;
    report.threads = threads;
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

} // namespace demodata
