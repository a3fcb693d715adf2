#include "toolkit/picture.h"

#include "formats/bmp_reader.h"
#include "formats/icon_reader.h"
#include "formats/jpeg_reader.h"
#include "formats/picture_kind.h"
#include "formats/scale.h"
#include "rtl/data_file.h"
#include "rtl/exceptions.h"
#include "toolkit/metafile.h"

#include <cstring>

#ifdef __linux__
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vcl {

namespace {

// Shows a raster to Qt without copying its pixels.
QImage wrap(std::shared_ptr<const formats::Raster> raster)
{
    if (!raster || raster->empty())
        return {};
    const auto *data = reinterpret_cast<const uchar *>(raster->pixels.data());
    const int w = raster->width;
    const int h = raster->height;
    const auto format = raster->hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // The image only borrows the pixels, so this heap-held reference keeps the raster alive until
    // Qt drops the last user of the buffer and runs the cleanup function. The pointer and sizes
    // are read above because the move empties `raster`.
    auto *holder = new std::shared_ptr<const formats::Raster>(std::move(raster));
    return QImage(
        data, w, h, w * 4, format, [](void *p) { delete static_cast<std::shared_ptr<const formats::Raster> *>(p); },
        holder);
}

// A copy of `plain` with its pixels of the key colour (the bottom-left
// pixel's) fully transparent. Only pixels of exactly the key colour vanish;
// near-white edges stay opaque.
QImage keyedCopy(const QImage &plain)
{
    QImage keyed = plain.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = keyed.pixel(0, keyed.height() - 1) & 0xFFFFFF;
    for (int y = 0; y < keyed.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((row[x] & 0xFFFFFF) == key)
                row[x] = 0;
    }
    return keyed;
}

// Lets the pages that hold nothing but these bytes of the program's own
// read-only image go from its resident memory: a built-in picture decoded
// is not read again until it is decoded afresh, and then its pages come
// back from the program's file. Bytes anywhere else are left alone.
void releaseBuiltInPages(std::span<const std::uint8_t> bytes)
{
#ifdef __linux__
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    struct Range {
        std::uintptr_t begin, end;
        bool readOnly = false;
    } range { reinterpret_cast<std::uintptr_t>(bytes.data()),
        reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size() };
    dl_iterate_phdr(
        [](dl_phdr_info *info, std::size_t, void *data) {
            auto &r = *static_cast<Range *>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr) &segment = info->dlpi_phdr[i];
                const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                if (segment.p_type == PT_LOAD && !(segment.p_flags & PF_W) && r.begin >= start
                    && r.end <= start + segment.p_memsz) {
                    r.readOnly = true;
                    return 1;
                }
            }
            return 0;
        },
        &range);
    const std::uintptr_t first = (range.begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = range.end & ~(page - 1);
    if (range.readOnly && last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
#else
    (void)bytes;
#endif
}

} // namespace

formats::Raster TGraphic::scaledPicture(int width, int height)
{
    if (!full_)
        full_ = decode();
    return formats::scaleRaster(*full_, width, height);
}

void TGraphic::releaseSource()
{
    if (!plain_.isNull() || scaled_.empty())
        return; // shown at 1:1, or not yet shown: kept whole
    released_ = true;
    full_.reset();
    preparing_.reset();
    dropSource();
}

const QImage &TGraphic::unscaled(bool transparent)
{
    if (transparent && !keyed_.isNull())
        return keyed_;
    if (transparent && plain_.isNull() && preparing_ && !preparing_->size) {
        keyed_ = std::move(preparedPicture().keyed);
        preparing_.reset();
        if (!keyed_.isNull())
            return keyed_;
    }
    if (plain_.isNull()) {
        if (released_)
            return plain_; // empty: only the scaled images are left
        if (!full_)
            full_ = decode();
        plain_ = wrap(full_);
    }
    plainShown_ = plainShown_ || !transparent;
    if (!transparent || plain_.isNull())
        return plain_;
    if (keyed_.isNull()) {
        keyed_ = keyedCopy(plain_);
        // A picture only ever drawn keyed that can be decoded again keeps
        // the keyed copy alone.
        if (!plainShown_ && decodesAgain()) {
            plain_ = {};
            full_.reset();
        }
    }
    return keyed_;
}

std::function<formats::Raster()> TGraphic::decodeJob() const
{
    return {};
}

TGraphic::Prepared &TGraphic::preparedPicture() const
{
    if (!preparing_->done) {
        try {
            preparing_->done = preparing_->job.get();
        } catch (...) {
            preparing_.reset();
            throw;
        }
    }
    return *preparing_->done;
}

std::optional<QSize> TGraphic::preparedSource() const
{
    if (!preparing_)
        return std::nullopt;
    return preparedPicture().source;
}

void TGraphic::prepareScaled(QSize deviceSize)
{
    if (deviceSize.isEmpty())
        return;
    const auto key = std::make_pair(deviceSize.width(), deviceSize.height());
    if (!scaled_.count(key))
        prepare(key);
}

void TGraphic::prepareKeyed()
{
    if (keyed_.isNull() && plain_.isNull())
        prepare(std::nullopt);
}

void TGraphic::prepare(std::optional<std::pair<int, int>> size)
{
    if (released_ || (preparing_ && preparing_->size == size))
        return;
    std::function<formats::Raster()> decoded = decodeJob();
    if (!decoded)
        return;
    preparing_.reset(); // waits for one of another size
    const auto job = [decoded = std::move(decoded), size] {
        formats::Raster full = decoded();
        Prepared prepared;
        prepared.source = QSize(full.width, full.height);
        if (full.empty())
            return prepared;
        if (size)
            prepared.scaled = formats::scaleRaster(full, size->first, size->second);
        else
            prepared.keyed = keyedCopy(wrap(std::make_shared<formats::Raster>(std::move(full))));
        return prepared;
    };
    try {
        preparing_ = Preparing { size, std::async(std::launch::async, job), std::nullopt };
    } catch (const std::system_error &) {
        // No thread to spare: the picture is made when first drawn.
    }
}

void TGraphic::adoptScaled(QSize deviceSize, std::future<formats::Raster> job)
{
    if (deviceSize.isEmpty() || released_)
        return;
    preparing_.reset(); // waits for one of another size
    const QSize source(Width(), Height());
    auto taken = [job = std::move(job), source]() mutable {
        Prepared prepared;
        prepared.source = source;
        prepared.scaled = job.get();
        return prepared;
    };
    preparing_ = Preparing { std::make_pair(deviceSize.width(), deviceSize.height()),
        std::async(std::launch::deferred, std::move(taken)), std::nullopt };
}

const QImage &TGraphic::scaled(QSize deviceSize)
{
    static const QImage none;
    if (deviceSize.isEmpty() || Empty())
        return none;
    const auto key = std::make_pair(deviceSize.width(), deviceSize.height());
    if (auto it = scaled_.find(key); it != scaled_.end())
        return it->second;
    if (released_)
        return none;
    std::shared_ptr<formats::Raster> small;
    if (preparing_ && preparing_->size == key) {
        small = std::make_shared<formats::Raster>(std::move(preparedPicture().scaled));
        preparing_.reset();
    } else {
        preparing_.reset();
        small = std::make_shared<formats::Raster>(scaledPicture(deviceSize.width(), deviceSize.height()));
    }
    if (scaled_.size() >= 4) // a control seldom changes size; keep a few
        scaled_.clear();
    return scaled_.emplace(key, wrap(std::move(small))).first->second;
}

TBitmap::TBitmap(formats::Raster raster)
    : width_(raster.width)
    , height_(raster.height)
    , raster_(std::make_shared<formats::Raster>(std::move(raster)))
{
}

TBitmap::TBitmap(std::span<const std::uint8_t> file)
    : file_(file)
{
}

const formats::Raster &TBitmap::builtIn() const
{
    if (!raster_) {
        raster_ = std::make_shared<formats::Raster>(file_.empty() ? formats::Raster {} : formats::readBitmap(file_));
        releaseBuiltInPages(file_);
        width_ = raster_->width;
        height_ = raster_->height;
    }
    return *raster_;
}

int TBitmap::Width() const
{
    if (width_ < 0)
        learnSize();
    return width_;
}

int TBitmap::Height() const
{
    if (height_ < 0)
        learnSize();
    return height_;
}

void TBitmap::learnSize() const
{
    if (const std::optional<QSize> source = preparedSource()) {
        width_ = source->width();
        height_ = source->height();
    } else {
        builtIn();
    }
}

std::function<formats::Raster()> TBitmap::decodeJob() const
{
    if (file_.empty() || raster_)
        return {};
    return [file = file_] {
        formats::Raster raster = formats::readBitmap(file);
        releaseBuiltInPages(file);
        return raster;
    };
}

std::shared_ptr<const formats::Raster> TBitmap::decode()
{
    if (file_.empty())
        return raster_;
    builtIn();
    // Held from now on by whoever asked, and decoded again when asked again.
    return std::exchange(raster_, nullptr);
}

formats::Raster TBitmap::scaledPicture(int width, int height)
{
    if (file_.empty())
        return TGraphic::scaledPicture(width, height);
    formats::Raster small = formats::scaleRaster(builtIn(), width, height);
    // The bytes stay built in: another size decodes them again, and the
    // full-size pixels are not held for it.
    raster_.reset();
    return small;
}

void TBitmap::dropSource()
{
    if (file_.empty())
        raster_.reset();
}

TJPEGImage::TJPEGImage(std::vector<std::uint8_t> bytes)
    : owned_(std::move(bytes))
    , bytes_(owned_)
{
    header();
}

TJPEGImage::TJPEGImage(std::span<const std::uint8_t> builtIn)
    : bytes_(builtIn)
{
}

void TJPEGImage::dropSource()
{
    owned_ = {};
    bytes_ = {};
}

const formats::JpegHeader &TJPEGImage::header() const
{
    if (!header_)
        header_ = formats::readJpegHeader(bytes_);
    return *header_;
}

std::shared_ptr<const formats::Raster> TJPEGImage::decode()
{
    auto raster = std::make_shared<formats::Raster>(formats::decodeJpeg(bytes_));
    if (owned_.empty()) // built in: a loaded photo's bytes are its own
        releaseBuiltInPages(bytes_);
    return raster;
}

formats::Raster TJPEGImage::scaledPicture(int width, int height)
{
    formats::Raster raster = formats::decodeJpegScaled(bytes_, width, height);
    if (owned_.empty()) // built in: a loaded photo's bytes are its own
        releaseBuiltInPages(bytes_);
    return raster;
}

namespace {

// A data file as the readers take it in pieces.
class DataFileSource : public formats::ByteSource {
public:
    explicit DataFileSource(const DataFile &file)
        : file_(file)
    {
    }
    std::uint64_t size() const override { return file_.size(); }
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> into) const override
    {
        return file_.read(offset, into);
    }

private:
    const DataFile &file_;
};

// The reader a picture takes, from its extension alone; an unknown one fails.
formats::PictureKind pictureKind(std::string_view extension)
{
    const std::optional<formats::PictureKind> kind = formats::pictureKindOfExtension(extension);
    if (!kind)
        throw EInvalidGraphic::unknownExtension(extension);
    return *kind;
}

std::shared_ptr<TGraphic> makeGraphic(std::vector<std::uint8_t> bytes, formats::PictureKind kind)
{
    switch (kind) {
    case formats::PictureKind::Bitmap:
        return std::make_shared<TBitmap>(bytes.empty() ? formats::Raster {} : formats::readBitmap(bytes));
    case formats::PictureKind::Jpeg:
        return std::make_shared<TJPEGImage>(std::move(bytes));
    case formats::PictureKind::Icon:
        return std::make_shared<TBitmap>(formats::readIcon(bytes));
    case formats::PictureKind::Metafile:
        return std::make_shared<TMetafile>(bytes);
    }
    return nullptr; // every kind is handled above
}

} // namespace

std::shared_ptr<TGraphic> makeGraphic(std::vector<std::uint8_t> bytes, std::string_view extension)
{
    return makeGraphic(std::move(bytes), pictureKind(extension));
}

std::shared_ptr<TGraphic> makeBuiltInGraphic(std::span<const std::uint8_t> bytes, std::string_view extension)
{
    switch (const formats::PictureKind kind = pictureKind(extension)) {
    case formats::PictureKind::Bitmap:
        return std::make_shared<TBitmap>(bytes);
    case formats::PictureKind::Jpeg:
        return std::make_shared<TJPEGImage>(bytes);
    default:
        return makeGraphic(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), kind);
    }
}

void TPicture::Prefetch(const std::string &fileName, QSize deviceSize)
{
    prefetched_.reset();
    if (deviceSize.isEmpty() || formats::pictureKindOfExtension(fileExtension(fileName)) != formats::PictureKind::Jpeg)
        return;
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
    auto read = std::make_shared<std::promise<Bytes>>();
    Prefetched ahead { fileName, deviceSize, read->get_future().share(), {} };
    const auto work = [read, fileName, width = deviceSize.width(), height = deviceSize.height()] {
        Bytes bytes;
        try {
            const DataFile file(fileName);
            if (file.size() <= kMaxPrefetchBytes) {
                auto held = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(file.size()));
                held->resize(file.read(0, *held));
                bytes = std::move(held);
            }
        } catch (...) {
            // The load meets it, if it is still so then.
        }
        read->set_value(bytes);
        // The decode's failure goes to whoever takes the picture.
        return bytes ? formats::decodeJpegScaled(*bytes, width, height) : formats::Raster {};
    };
    try {
        ahead.picture = std::async(std::launch::async, work);
    } catch (const std::system_error &) {
        return; // no thread to spare: the load reads and draws as always
    }
    prefetched_ = std::move(ahead);
}

void TPicture::LoadFromFile(const std::string &fileName)
{
    std::optional<Prefetched> ahead = std::exchange(prefetched_, std::nullopt);
    // The kind is known from the name before the file is touched.
    const formats::PictureKind kind = pictureKind(fileExtension(fileName));
    // The picture shown goes on showing at its size, from its scaled image,
    // while the next is read; the two full-size pictures are never held at
    // once. One shared with another control is left whole.
    if (graphic_ && graphic_.use_count() == 1)
        graphic_->releaseSource();
    if (kind == formats::PictureKind::Bitmap) {
        // Decoded as it is read: the file is never held beside its pixels.
        const DataFile file(fileName);
        Assign(std::make_shared<TBitmap>(formats::readBitmap(DataFileSource(file))));
        return;
    }
    std::vector<std::uint8_t> bytes = readDataFile(fileName);
    const bool same = ahead && ahead->fileName == fileName && ahead->bytes.get() && *ahead->bytes.get() == bytes;
    std::shared_ptr<TGraphic> graphic = makeGraphic(std::move(bytes), kind);
    if (same)
        graphic->adoptScaled(ahead->size, std::move(ahead->picture));
    Assign(std::move(graphic));
}

void TPicture::LoadFromMemory(std::span<const std::uint8_t> bytes, std::string_view extension)
{
    // Copied because a graphic may keep its bytes for later decoding, beyond the life of the
    // caller's buffer.
    Assign(makeGraphic(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), extension));
}

void TPicture::Assign(std::shared_ptr<TGraphic> graphic)
{
    // Stored before the call so that the handler sees the new graphic. Null is accepted and makes
    // Width and Height 0.
    graphic_ = std::move(graphic);
    if (OnChange)
        OnChange();
}

} // namespace vcl
