#include "bench/bench_photos.h"

#include "catalogue/catalogue.h"
#include "tools/demodata/demo_data.h"
#include "tools/demodata/photo_scene.h"
#include "tools/imagewrite/image_writer.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace bench {

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

fs::path cacheFolder()
{
    // Bump the version when the pictures change.
    return fs::temp_directory_path() / "orvento-bench-photos-v1";
}

} // namespace

PhotoSet cameraPhotos(int width, int height, int count, int seed)
{
    PhotoSet set;
    set.width = width;
    set.height = height;
    const fs::path folder = cacheFolder();
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i)
        set.paths.push_back(
            (folder / (std::to_string(width) + "x" + std::to_string(height) + "-" + std::to_string(i) + ".jpg"))
                .string());

    // Hands each index to exactly one worker, so no two threads paint the same file and set.paths
    // is only read while they run.
    std::atomic<int> next { 0 };
    auto work = [&] {
        for (int i = next++; i < count; i = next++) {
            if (fs::exists(set.paths[i]))
                continue;
            demodata::PhotoSpec spec;
            spec.width = width;
            spec.height = height;
            spec.progressive = false;
            spec.subject = static_cast<demodata::Subject>(i % 4);
            imagewrite::JpegOptions options;
            options.quality = 85;
            const auto bytes = imagewrite::jpeg(demodata::renderPhoto(seed + i, spec), options);
            // The part file lies in the same folder as its target, so the rename stays within one
            // file system.
            const std::string part = set.paths[i] + ".part" + std::to_string(i);
            imagewrite::writeFile(part, bytes);
            fs::rename(part, set.paths[i]); // never a half-written photo in the cache
        }
    };
    std::vector<std::thread> threads;
    // hardware_concurrency may return 0, and at least one worker is still needed.
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        threads.emplace_back(work);
    for (auto &thread : threads)
        thread.join();
    // Read only after the joins, when the workers have finished with the files.
    for (const auto &path : set.paths)
        set.bytes.push_back(readAll(path));
    return set;
}

DataFolder::DataFolder()
    : previous_(QDir::currentPath().toStdString())
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    for (const demodata::DataFile &file : demodata::dataFiles()) {
        // Photos are left out because arrange puts links under their names.
        if (file.kind == demodata::DataFile::Kind::Photo)
            continue;
        imagewrite::writeFile(dir_.filePath(QString::fromStdString(file.name)).toStdString(), demodata::makeFile(file));
    }
    QDir::setCurrent(dir_.path());
}

DataFolder::~DataFolder()
{
    // Runs before dir_ is destroyed, so the process has left the folder by the time QTemporaryDir
    // removes it.
    QDir::setCurrent(QString::fromStdString(previous_));
}

void DataFolder::useDescription(int tag, const std::string &path) const
{
    const std::string name = catalogue::builtInTown(tag).descriptionFile;
    const QString file = dir_.filePath(QString::fromStdString(name));
    if (!path.empty()) {
        QFile::remove(file);
        if (!QFile::copy(QString::fromStdString(path), file))
            throw std::runtime_error("cannot copy " + path);
        return;
    }
    for (const demodata::DataFile &data : demodata::dataFiles())
        if (data.kind == demodata::DataFile::Kind::Description && data.tag == tag)
            imagewrite::writeFile(file.toStdString(), demodata::makeFile(data));
}

int DataFolder::photoCount(int tag)
{
    return static_cast<int>(catalogue::builtInPhotos(tag).size());
}

void DataFolder::arrange(int tag, const PhotoSet &photos, int offset) const
{
    for (const catalogue::TownPhoto &photo : catalogue::builtInPhotos(tag)) {
        const std::string &name = photo.fileName;
        const QString link = dir_.filePath(QString::fromStdString(name));
        QFile::remove(link);
        const std::string &target = photos.paths[static_cast<std::size_t>(offset + photo.k - 1) % photos.paths.size()];
        if (!QFile::link(QString::fromStdString(target), link))
            throw std::runtime_error("cannot link " + name);
    }
}

} // namespace bench
