#include "formats/jpeg_reader.h"

#include "formats/scale.h"
#include "rtl/exceptions.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace formats {

namespace {

// A second net under checkPictureSize: libjpeg's own working memory
// (coefficient buffers of progressive files, mostly) stays below this.
constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;
static_assert(kMaxPixels * 4 < kMaxDecoderMemory, "a picture at the pixel limit must leave the decoder some memory");

// A progressive file may legally repeat scans; each one costs a pass over the
// whole coefficient buffer, so thousands of them would hang the window. No
// real encoder writes more than a few dozen. Past the limit the decode fails
// with the "invalid scan script" message.
constexpr int kMaxScans = 1000;

// 0xFFRRGGBB in native order, written by libjpeg itself. The X variants
// leave the fourth byte undefined; the A variants set it to 0xFF.
constexpr J_COLOR_SPACE kNativePixelSpace = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// Everything libjpeg touches lives in this plain struct, owned by the C++
// frame above the decoding functions. libjpeg's error exit longjmps back to a
// setjmp in the same small function that made the libjpeg call, so the jump
// never skips a destructor; the C++ frame then throws.
struct Decoder {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    int failure; // message code of the error exit
    bool created;
};

Decoder *decoderOf(j_common_ptr info)
{
    return static_cast<Decoder *>(info->client_data);
}

void onErrorExit(j_common_ptr info)
{
    Decoder *decoder = decoderOf(info);
    decoder->failure = info->err->msg_code;
    std::longjmp(decoder->jump, 1);
}

// Warnings (corrupt data, a missing end marker) and trace messages are
// ignored: the decoder repairs what it can and the picture is shown.
void onEmitMessage(j_common_ptr, int)
{
}
void onOutputMessage(j_common_ptr)
{
}

// Called once per scan row while the scans of a multi-scan file are read in.
void onProgress(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        ERREXIT1(info, JERR_BAD_SCAN_SCRIPT, kMaxScans);
}

// Creates the decompressor over the bytes and reads the header. Returns 0 or
// the failure's message code (the decompressor is then destroyed).
int openDecoder(Decoder &decoder, const std::uint8_t *data, std::size_t size)
{
    decoder.info.err = jpeg_std_error(&decoder.errors);
    decoder.errors.error_exit = onErrorExit;
    decoder.errors.emit_message = onEmitMessage;
    decoder.errors.output_message = onOutputMessage;
    decoder.info.client_data = &decoder;
    if (setjmp(decoder.jump)) {
        jpeg_destroy_decompress(&decoder.info);
        decoder.created = false;
        return decoder.failure;
    }
    jpeg_create_decompress(&decoder.info);
    decoder.created = true;
    decoder.info.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&decoder.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&decoder.info, TRUE);
    return 0;
}

// Adobe's CMYK files store inverted ink values; others store plain ones.
// Converts count pixels in place: each 4 bytes C, M, Y, K become 0xFFRRGGBB.
void cmykToRgb(std::uint32_t *pixels, std::size_t count, bool inverted)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(pixels);
    auto scale = [](unsigned a, unsigned b) {
        const unsigned t = a * b + 128;
        return (t + (t >> 8)) >> 8; // a * b / 255, rounded
    };
    for (std::size_t i = 0; i < count; ++i) {
        unsigned c = bytes[4 * i], m = bytes[4 * i + 1], y = bytes[4 * i + 2], k = bytes[4 * i + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        pixels[i] = 0xFF000000u | scale(c, k) << 16 | scale(m, k) << 8 | scale(y, k);
    }
}

// Starts decompressing into 32-bit pixels at full size. Returns 0 or the
// failure's message code.
int startDecoder(Decoder &decoder)
{
    if (setjmp(decoder.jump))
        return decoder.failure;
    jpeg_decompress_struct &info = decoder.info;
    decoder.progress = {};
    decoder.progress.progress_monitor = onProgress;
    info.progress = &decoder.progress;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : kNativePixelSpace;
    jpeg_start_decompress(&info);
    // The pixels were sized from the header; nothing here scales.
    if (info.output_components != 4 || info.output_width != info.image_width || info.output_height != info.image_height)
        ERREXIT(&info, JERR_CONVERSION_NOTIMPL);
    return 0;
}

// Decodes the next `count` rows (no more than are left) into `pixels`, one
// after the other, as 0xFFRRGGBB. Returns 0 or the failure's message code.
int readRows(Decoder &decoder, std::uint32_t *pixels, JDIMENSION count)
{
    if (setjmp(decoder.jump))
        return decoder.failure;
    jpeg_decompress_struct &info = decoder.info;
    const std::size_t width = info.output_width;
    const bool cmyk = info.out_color_space == JCS_CMYK;
    for (JDIMENSION done = 0; done < count;) {
        JSAMPROW rows[16];
        const JDIMENSION wanted = std::min<JDIMENSION>(16, count - done);
        for (JDIMENSION i = 0; i < wanted; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(pixels + (done + i) * width);
        const JDIMENSION got = jpeg_read_scanlines(&info, rows, wanted);
        if (cmyk)
            cmykToRgb(pixels + done * width, got * width, info.saw_Adobe_marker);
        done += got;
    }
    return 0;
}

// Decodes the whole image into pixels (output_width * output_height of
// them, rows top-down). Returns 0 or the failure's message code.
int decodeInto(Decoder &decoder, std::uint32_t *pixels)
{
    if (int failure = startDecoder(decoder))
        return failure;
    // No jpeg_finish_decompress: every pixel is in, and whatever follows the
    // last scan (stray bytes, a second image) must not fail the picture.
    return readRows(decoder, pixels, decoder.info.output_height);
}

// Destroys the decompressor when the C++ frame that owns it is left.
class DecoderGuard {
public:
    explicit DecoderGuard(Decoder &decoder)
        : decoder_(decoder)
    {
    }
    ~DecoderGuard()
    {
        if (decoder_.created)
            jpeg_destroy_decompress(&decoder_.info);
    }
    DecoderGuard(const DecoderGuard &) = delete;
    DecoderGuard &operator=(const DecoderGuard &) = delete;

private:
    Decoder &decoder_;
};

void open(Decoder &decoder, std::span<const std::uint8_t> bytes)
{
    if (int failure = openDecoder(decoder, bytes.data(), bytes.size()))
        throw vcl::EJPEG(classicJpegMessageCode(failure));
    checkPictureSize(decoder.info.image_width, decoder.info.image_height);
}

// Rows decoded at a time for scaling: few hand-overs between the threads,
// and the strips in flight stay small.
constexpr JDIMENSION kStripRows = 16;

// Strips of decoded rows passed from the decoding thread to the scaler, in
// order. A helper thread scales them while the next ones are decoded; when
// it falls behind (a busy machine may not run it at once) the decoding
// thread scales the oldest strip itself instead of waiting, so a photo
// never takes much longer than decoding and scaling it in turn. Between
// strips the helper spins a little before it sleeps: waking a sleeping
// thread for every strip costs the decoding thread more than the spinning
// costs the machine.
class StripRelay {
public:
    struct Strip {
        std::vector<std::uint32_t, DefaultInitAllocator<std::uint32_t>> pixels;
        int rows = 0;
    };

    StripRelay(std::size_t pixelsEach, StreamScaler &scaler)
        : scaler_(scaler)
    {
        try {
            for (Strip &strip : strips_)
                strip.pixels.resize(pixelsEach);
        } catch (const std::bad_alloc &) {
            throw vcl::EOSError::outOfMemory();
        }
    }

    // Decoding side: the strip to fill next.
    Strip &empty()
    {
        std::unique_lock lock(mutex_);
        while (filled_ - scaled_ == kStrips)
            scaleOldest(lock, true);
        return strips_[filled_ % kStrips];
    }
    // The strip from empty() is filled.
    void publish()
    {
        std::unique_lock lock(mutex_);
        ++filled_;
        changes_.fetch_add(1, std::memory_order_release);
        if (helperWaiting_)
            helperWake_.notify_one();
    }
    // No more strips; returns once every published one is scaled. The
    // helper then scales nothing more.
    void finish()
    {
        std::unique_lock lock(mutex_);
        closed_ = true;
        changes_.fetch_add(1, std::memory_order_release);
        if (helperWaiting_)
            helperWake_.notify_one();
        while (scaled_ < filled_)
            scaleOldest(lock, true);
    }

    // The helper thread's work, until finish().
    void help()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (closed_)
                return; // the decoding thread, free now, does what is left
            if (scaled_ < filled_ && !busy_) {
                scaleOldest(lock, false);
                continue;
            }
            const unsigned seen = changes_.load(std::memory_order_relaxed);
            lock.unlock();
            spinWhile([&] { return changes_.load(std::memory_order_acquire) == seen; });
            lock.lock();
            if (changes_.load(std::memory_order_relaxed) != seen)
                continue;
            helperWaiting_ = true;
            helperWake_.wait(lock);
            helperWaiting_ = false;
        }
    }

private:
    static constexpr std::size_t kStrips = 6;

    // Spins while `same()` holds, for at most about a millisecond.
    template <typename Same> static void spinWhile(const Same &same)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        for (unsigned i = 1; same(); ++i) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            if (i % 64 == 0 && std::chrono::steady_clock::now() > until)
                return;
        }
    }

    // Scales the oldest strip not yet scaled, or waits while the other
    // thread does (the decoding thread only). Called with the lock held;
    // releases it meanwhile.
    void scaleOldest(std::unique_lock<std::mutex> &lock, bool decodingThread)
    {
        if (busy_) {
            if (decodingThread) {
                // The helper is at a strip, which takes it a moment: wait
                // awake, as a wake-up could take longer than the strip.
                const unsigned seen = changes_.load(std::memory_order_relaxed);
                lock.unlock();
                spinWhile([&] { return changes_.load(std::memory_order_acquire) == seen; });
                lock.lock();
                if (changes_.load(std::memory_order_relaxed) != seen)
                    return;
                decoderWaiting_ = true;
                decoderWake_.wait(lock);
                decoderWaiting_ = false;
            }
            return;
        }
        busy_ = true;
        const Strip &strip = strips_[scaled_ % kStrips];
        lock.unlock();
        scaler_.addRows(strip.pixels.data(), strip.rows);
        lock.lock();
        busy_ = false;
        ++scaled_;
        changes_.fetch_add(1, std::memory_order_release);
        if (decoderWaiting_)
            decoderWake_.notify_one();
        if (helperWaiting_)
            helperWake_.notify_one();
    }

    StreamScaler &scaler_;
    std::array<Strip, kStrips> strips_;
    std::mutex mutex_;
    std::condition_variable helperWake_;
    std::condition_variable decoderWake_;
    std::atomic<unsigned> changes_ { 0 }; // bumped whenever the state below moves
    std::size_t filled_ = 0;
    std::size_t scaled_ = 0;
    bool busy_ = false;
    bool closed_ = false;
    bool helperWaiting_ = false;
    bool decoderWaiting_ = false;
};

} // namespace

int classicJpegMessageCode(int libjpegCode)
{
    // The classic table has no struct-size message; every later entry sits
    // one place earlier there.
    return libjpegCode > JERR_BAD_STRUCT_SIZE ? libjpegCode - 1 : libjpegCode;
}

JpegHeader readJpegHeader(std::span<const std::uint8_t> bytes)
{
    Decoder decoder {};
    DecoderGuard guard(decoder);
    open(decoder, bytes);
    return JpegHeader { static_cast<int>(decoder.info.image_width), static_cast<int>(decoder.info.image_height),
        decoder.info.num_components, decoder.info.progressive_mode != FALSE };
}

Raster decodeJpeg(std::span<const std::uint8_t> bytes, Raster reuse)
{
    Decoder decoder {};
    DecoderGuard guard(decoder);
    open(decoder, bytes);

    Raster result = std::move(reuse);
    result.width = static_cast<int>(decoder.info.image_width);
    result.height = static_cast<int>(decoder.info.image_height);
    result.hasAlpha = false;
    const std::size_t count = static_cast<std::size_t>(result.width) * result.height;
    try {
        if (result.pixels.capacity() < count)
            result.pixels = {}; // a fresh block, not a copy of the old pixels
        result.pixels.resize(count);
    } catch (const std::bad_alloc &) {
        throw vcl::EOSError::outOfMemory();
    }
    // The pixels count against the decoder's budget: a progressive file near
    // the pixel limit would otherwise add its coefficient buffers on top of
    // them (400 MB of pixels plus 300 MB of coefficients).
    decoder.info.mem->max_memory_to_use = kMaxDecoderMemory - static_cast<long>(count * sizeof(std::uint32_t));
    if (int failure = decodeInto(decoder, result.pixels.data()))
        throw vcl::EJPEG(classicJpegMessageCode(failure));
    return result;
}

Raster decodeJpegScaled(std::span<const std::uint8_t> bytes, int width, int height)
{
    Decoder decoder {};
    DecoderGuard guard(decoder);
    open(decoder, bytes);
    const auto sourceWidth = static_cast<std::size_t>(decoder.info.image_width);
    StreamScaler scaler(
        static_cast<int>(sourceWidth), static_cast<int>(decoder.info.image_height), false, width, height);
    if (width <= 0 || height <= 0)
        return scaler.take(); // nothing to draw: the image is not decoded

    const auto relay = std::make_shared<StripRelay>(static_cast<std::size_t>(kStripRows) * sourceWidth, scaler);
    if (int failure = startDecoder(decoder))
        throw vcl::EJPEG(classicJpegMessageCode(failure));
    // The scaling runs beside the decoding, a strip or so behind it.
    // Without a second thread the decoding thread does it all. The helper
    // is not waited for at the end: once the relay is finished it touches
    // nothing but the relay, which it shares, and waking it only to see it
    // end would cost the photo a scheduling delay.
    try {
        std::thread([relay] { relay->help(); }).detach();
    } catch (const std::system_error &) {
    }
    int failure = 0;
    while (decoder.info.output_scanline < decoder.info.output_height) {
        StripRelay::Strip &strip = relay->empty();
        const JDIMENSION rows = std::min(kStripRows, decoder.info.output_height - decoder.info.output_scanline);
        failure = readRows(decoder, strip.pixels.data(), rows);
        if (failure)
            break;
        strip.rows = static_cast<int>(rows);
        relay->publish();
    }
    relay->finish();
    if (failure)
        throw vcl::EJPEG(classicJpegMessageCode(failure));
    return scaler.take();
}

} // namespace formats
