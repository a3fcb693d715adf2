#pragma once

#include "formats/jpeg_reader.h"
#include "formats/raster.h"

#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vcl {

// One loaded picture. Bitmaps and icons are decoded when loaded; a JPEG
// keeps its bytes and header and is decoded when first drawn (or made
// ahead on another thread, its failure met when first drawn all the same).
// Every kind hands the painter device-sized images it has scaled once and
// cached.
class TGraphic {
public:
    virtual ~TGraphic() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() == 0 || Height() == 0; }

    // The picture at 1:1; pixels of the key colour (the bottom-left
    // pixel's) fully transparent when `transparent`. May decode, and so
    // may throw.
    const QImage &unscaled(bool transparent);
    // The picture scaled to `deviceSize` in both directions, made once per
    // size and cached; drawing it again costs no decode and no rescale.
    const QImage &scaled(QSize deviceSize);
    // Start making the picture at `deviceSize`, or its keyed copy at 1:1,
    // on another thread, where decoding it reads nothing the picture may
    // change meanwhile (a built-in bitmap's bytes). The next scaled() of
    // that size or unscaled(true) takes it, and any failure is met there as
    // if the picture were made then.
    void prepareScaled(QSize deviceSize);
    void prepareKeyed();
    // Takes the picture at `deviceSize` being made on another thread from
    // these very bytes, as scaledPicture would make it; the next scaled()
    // of that size waits for it and meets its failure as its own.
    void adoptScaled(QSize deviceSize, std::future<formats::Raster> job);

    // A picture whose drawing failed once is never drawn (nor reported)
    // again.
    bool drawFailed() const { return drawFailed_; }
    void markDrawFailed() { drawFailed_ = true; }

    // Lets go of what drawing it afresh takes (the full-size pixels, a
    // photo's bytes) before another picture is loaded in its place, so the
    // two are never held at once. Only a picture shown scaled and never at
    // 1:1 lets go: its scaled images still draw, any other size nothing.
    void releaseSource();

protected:
    // The full-size picture, to keep. Throws when it cannot be decoded.
    virtual std::shared_ptr<const formats::Raster> decode() = 0;
    // The picture at width x height (both positive); by default scaled in
    // one pass from the kept full-size one. Throws as decode().
    virtual formats::Raster scaledPicture(int width, int height);
    // Lets go of what decode() and scaledPicture() read from.
    virtual void dropSource() { }
    // Whether decode() can give the picture again at any time (its bytes
    // are built in), so that what was made from it need not be kept.
    virtual bool decodesAgain() const { return false; }

    // What decode() gives, as work for any thread: the same pixels, from
    // nothing the picture changes. None by default.
    virtual std::function<formats::Raster()> decodeJob() const;
    // The full size of the picture being prepared, waiting for it; none
    // when nothing is. Throws the failure its making met.
    std::optional<QSize> preparedSource() const;

private:
    // A picture made on another thread, with the full size it was made from.
    struct Prepared {
        formats::Raster scaled;
        QImage keyed;
        QSize source;
    };
    struct Preparing {
        std::optional<std::pair<int, int>> size; // none: the keyed copy
        std::future<Prepared> job;
        std::optional<Prepared> done;
    };
    void prepare(std::optional<std::pair<int, int>> size);
    // Waits for the prepared picture; throws its failure (and forgets it).
    Prepared &preparedPicture() const;

    mutable std::optional<Preparing> preparing_;
    bool released_ = false;
    std::shared_ptr<const formats::Raster> full_;
    QImage plain_;
    QImage keyed_;
    bool plainShown_ = false;
    std::map<std::pair<int, int>, QImage> scaled_;
    bool drawFailed_ = false;
};

// A decoded bitmap or icon, or a bitmap file built into the program and
// decoded from its bytes where they lie when first needed.
class TBitmap : public TGraphic {
public:
    explicit TBitmap(formats::Raster raster);
    // `file` must outlive the picture. Its size is known once it is first
    // asked for, and it decodes then; a picture shown only scaled keeps
    // just its scaled images, decoding the bytes again for another size.
    explicit TBitmap(std::span<const std::uint8_t> file);
    int Width() const override;
    int Height() const override;

protected:
    std::shared_ptr<const formats::Raster> decode() override;
    formats::Raster scaledPicture(int width, int height) override;
    void dropSource() override;
    bool decodesAgain() const override { return !file_.empty(); }
    std::function<formats::Raster()> decodeJob() const override;

private:
    // The pixels of a built-in file, decoded now and kept until scaled.
    const formats::Raster &builtIn() const;
    // Its size, from the picture being prepared if one is, else decoded.
    void learnSize() const;

    std::span<const std::uint8_t> file_;
    mutable int width_ = -1;
    mutable int height_ = -1;
    mutable std::shared_ptr<const formats::Raster> raster_;
};

// A JPEG image: header read at load; on first draw decoded a strip of rows
// at a time, each strip scaled into the display-size image while it is
// still in the cache. Only that small image is kept: no full-size photo is
// ever held, and it is not read a second time.
class TJPEGImage : public TGraphic {
public:
    explicit TJPEGImage(std::vector<std::uint8_t> bytes);
    // Bytes built into the program, read where they lie; they must outlive
    // the picture.
    explicit TJPEGImage(std::span<const std::uint8_t> builtIn);
    int Width() const override { return header().width; }
    int Height() const override { return header().height; }
    // Stored in successive scans, all of which are decoded before it shows.
    bool progressive() const { return header().progressive; }
    // Arithmetic-coded: far slower to decode than the usual Huffman coding.
    bool arithmetic() const { return header().arithmetic; }

protected:
    std::shared_ptr<const formats::Raster> decode() override;
    formats::Raster scaledPicture(int width, int height) override;
    void dropSource() override;

private:
    // A loaded file's header is read at its load, where a bad one fails;
    // a built-in picture's when first asked for, so that a hidden window's
    // picture does not load the decoder at start-up.
    const formats::JpegHeader &header() const;

    std::vector<std::uint8_t> owned_;
    std::span<const std::uint8_t> bytes_;
    mutable std::optional<formats::JpegHeader> header_;
};

// The picture a control shows. Loading chooses the kind from the file
// name's extension and replaces the shown picture only on success (a
// picture shown only scaled goes on showing at the sizes it was shown at).
class TPicture {
public:
    void LoadFromFile(const std::string &fileName);
    // Starts reading the JPEG file and decoding it at `deviceSize` on
    // another thread, for the LoadFromFile of that name expected next:
    // that load takes the picture made if it reads the very same bytes.
    // Nothing else of it is seen: what it meets is dropped, and the load
    // reads, and fails, as it always does.
    void Prefetch(const std::string &fileName, QSize deviceSize);
    // Bytes already in memory (the built-in artwork), by kind: "bmp",
    // "jpg", "ico", ...
    void LoadFromMemory(std::span<const std::uint8_t> bytes, std::string_view extension);
    void Assign(std::shared_ptr<TGraphic> graphic);

    const std::shared_ptr<TGraphic> &Graphic() const { return graphic_; }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    std::function<void()> OnChange;

private:
    // The file's bytes as read ahead (none where it could not be), and its
    // picture at `size` made from them.
    struct Prefetched {
        std::string fileName;
        QSize size;
        std::shared_future<std::shared_ptr<const std::vector<std::uint8_t>>> bytes;
        std::future<formats::Raster> picture;
    };
    // A larger file is not read ahead: two copies of it would be held.
    static constexpr std::uint64_t kMaxPrefetchBytes = 32ull * 1024 * 1024;

    std::shared_ptr<TGraphic> graphic_;
    std::optional<Prefetched> prefetched_;
};

// The graphic a file of this kind loads into; throws the failure that a
// bad file meets. `extension` is lower-case without its dot.
std::shared_ptr<TGraphic> makeGraphic(std::vector<std::uint8_t> bytes, std::string_view extension);
// The same over bytes built into the program, which outlive every picture:
// bitmaps and JPEG images read them where they lie, without a copy, and
// decode on first use.
std::shared_ptr<TGraphic> makeBuiltInGraphic(std::span<const std::uint8_t> bytes, std::string_view extension);

} // namespace vcl
