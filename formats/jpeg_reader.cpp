#include "formats/jpeg_reader.h"

#include "formats/scale.h"
#include "rtl/exceptions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace formats {

namespace {

// A second net under requirePictureWithinLimits: libjpeg's own working
// memory (coefficient buffers of progressive files, mostly) stays below this.
constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;
static_assert(kMaxPixels * 4 < kMaxDecoderMemory, "a picture at the pixel limit must leave the decoder some memory");

// The scan budget, counted from the scan headers before any scan is decoded
// (docs/robustness.md has the measurements behind the figures). Past it the
// decode fails with the "invalid scan script" message.
constexpr int kMaxScans = 1000;
// In block visits: a scan visits every block of the components it covers;
// a refinement scan of AC bands also weighs each coefficient of its band at
// a sixteenth of a visit; the store of all the coefficients is set up and
// cleared before the first scan.
constexpr std::int64_t kMaxScanWorkPerBlock = 32;
constexpr std::int64_t kCoefficientStoreWork = 10;
constexpr std::int64_t kMaxScanWork = 40'000'000;
// Arithmetic decoding spends its time on the coded data: each byte of a
// scan's data costs about as much as fourteen visits, whatever the scan.
constexpr std::int64_t kArithmeticWorkPerByte = 14;
// Huffman-coded progressive data costs about four visits every three bytes.
// It is charged, with all the rest, against a budget of its own sized to the
// longer wait a file over ten megabytes is allowed: a smaller file cannot
// hold enough of it to reach that budget before it reaches the one above.
constexpr std::int64_t kProgressiveWorkPerThreeBytes = 4;
constexpr std::int64_t kMaxProgressiveWork = 98'000'000;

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
    std::jmp_buf jump;
    int failure; // message code of the error exit
    bool created;
};

Decoder *decoderOf(j_common_ptr info)
{
    return static_cast<Decoder *>(info->client_data);
}

thread_local JpegWarningCollector *activeCollector = nullptr;

std::string messageText(j_common_ptr info)
{
    std::array<char, JMSG_LENGTH_MAX> text {};
    info->err->format_message(info, text.data());
    return text.data();
}

void onErrorExit(j_common_ptr info)
{
    if (activeCollector)
        activeCollector->setErrorText(messageText(info));
    Decoder *decoder = decoderOf(info);
    decoder->failure = info->err->msg_code;
    std::longjmp(decoder->jump, 1);
}

// Warnings (corrupt data, a missing end marker) go to a collector when one
// lives, and are otherwise ignored: the decoder repairs what it can and the
// picture is shown. Trace messages are always ignored.
void onEmitMessage(j_common_ptr info, int level)
{
    if (level >= 0 || !activeCollector)
        return;
    activeCollector->add({ classicJpegMessageCode(info->err->msg_code), messageText(info) });
}
void onOutputMessage(j_common_ptr)
{
}

std::int64_t roundUpDivide(std::int64_t a, std::int64_t b)
{
    return (a + b - 1) / b;
}

// The block visits of one scan over `count` components (see kMaxScanWork).
std::int64_t scanCost(const jpeg_decompress_struct &info, const jpeg_component_info *const *components, int count,
    int spectralStart, int spectralEnd, int successiveHigh)
{
    std::int64_t blocks = 0;
    if (count == 1) {
        blocks = std::int64_t { components[0]->width_in_blocks } * components[0]->height_in_blocks;
    } else {
        std::int64_t perUnit = 0;
        for (int i = 0; i < count; ++i)
            perUnit += std::int64_t { components[i]->h_samp_factor } * components[i]->v_samp_factor;
        blocks = roundUpDivide(info.image_width, std::int64_t { info.max_h_samp_factor } * DCTSIZE)
            * roundUpDivide(info.image_height, std::int64_t { info.max_v_samp_factor } * DCTSIZE) * perUnit;
    }
    if (spectralStart > 0 && successiveHigh > 0)
        return blocks + blocks * (std::clamp(spectralEnd, spectralStart, DCTSIZE2 - 1) - spectralStart + 1) / 16;
    return blocks;
}

struct ScanWork {
    std::int64_t visits = 0; // of the blocks, by the scans
    std::int64_t dataWork = 0; // of the arithmetic-coded data, in visits
    std::int64_t progressiveBytes = 0; // of Huffman-coded progressive data
    int scans = 0;
};

// Whether the scans of the picture the header describes stay within the
// budget once its coefficient store is paid for. Only a file of several
// scans has a store: a single scan is decoded a row of blocks at a time.
bool withinScanBudget(j_decompress_ptr info, const ScanWork &work)
{
    std::int64_t blocks = 0;
    for (int i = 0; i < info->num_components; ++i)
        blocks += std::int64_t { info->comp_info[i].width_in_blocks } * info->comp_info[i].height_in_blocks;
    const std::int64_t store = jpeg_has_multiple_scans(info) ? kCoefficientStoreWork * blocks : 0;
    const std::int64_t charged = store + work.visits + work.dataWork;
    return work.scans <= kMaxScans && work.visits <= kMaxScanWorkPerBlock * blocks && charged <= kMaxScanWork
        && charged + kProgressiveWorkPerThreeBytes * work.progressiveBytes / 3 <= kMaxProgressiveWork;
}

// The work of every scan the file holds, from the scan headers, before any
// is decoded: walks the segments from the start of the image to its end
// marker, skipping each scan's data, as the decoder will.
ScanWork countScanWork(const jpeg_decompress_struct &info, std::span<const std::uint8_t> bytes)
{
    ScanWork work;
    const std::uint8_t *const end = bytes.data() + bytes.size();
    const std::uint8_t *p = bytes.data() + std::min<std::size_t>(2, bytes.size()); // past the start marker
    const std::uint8_t *scanData = nullptr; // where the data of the scan being skipped begins
    const auto endScanData = [&](const std::uint8_t *at) {
        if (scanData != nullptr && info.arith_code)
            work.dataWork += kArithmeticWorkPerByte * (at - scanData);
        else if (scanData != nullptr && info.progressive_mode)
            work.progressiveBytes += at - scanData;
        scanData = nullptr;
    };
    while (p < end) {
        const std::uint8_t *const found
            = static_cast<const std::uint8_t *>(std::memchr(p, 0xFF, static_cast<std::size_t>(end - p)));
        if (found == nullptr || end - found < 2)
            break;
        p = found;
        const std::uint8_t marker = p[1];
        // A stuffed data byte, a fill byte, a restart or a marker without
        // parameters: none starts a segment.
        if (marker == 0x00 || marker == 0xFF || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            p += marker == 0xFF ? 1 : 2;
            continue;
        }
        endScanData(p);
        if (marker == 0xD9) // end of image
            break;
        if (end - p < 4)
            break;
        const std::size_t length = std::size_t { p[2] } << 8 | p[3];
        const std::uint8_t *const payload = p + 4;
        if (marker == 0xDA && length >= 3 && static_cast<std::size_t>(end - payload) >= length - 2) {
            const int count = payload[0];
            if (count >= 1 && count <= MAX_COMPS_IN_SCAN && length - 2 >= 1 + 2 * std::size_t(count) + 3) {
                const jpeg_component_info *components[MAX_COMPS_IN_SCAN] {};
                int known = 0;
                for (int i = 0; i < count; ++i)
                    for (int c = 0; c < info.num_components; ++c)
                        if (info.comp_info[c].component_id == payload[1 + 2 * i]) {
                            components[known++] = &info.comp_info[c];
                            break;
                        }
                const std::uint8_t *const parameters = payload + 1 + 2 * count;
                if (known == count)
                    work.visits += scanCost(info, components, count, parameters[0], parameters[1], parameters[2] >> 4);
            }
            ++work.scans;
        }
        p = payload
            + std::min<std::size_t>(std::max<std::size_t>(length, 2) - 2, static_cast<std::size_t>(end - payload));
        if (marker == 0xDA)
            scanData = p;
    }
    endScanData(end);
    return work;
}

// libjpeg's budget for its own memory while `held` bytes are held beside
// it; never zero, which would mean no limit.
long decoderMemoryBeside(std::size_t held)
{
    return static_cast<long>(std::max<std::int64_t>(1, kMaxDecoderMemory - static_cast<std::int64_t>(held)));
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
    // The file's bytes, held while it is decoded, count against the budget.
    decoder.info.mem->max_memory_to_use = decoderMemoryBeside(size);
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

// How the colour of a subsampled file is brought to full size.
enum class Chroma {
    Smooth, // libjpeg's default: interpolated between samples
    // Each sample repeated, merged with the colour conversion: cheaper than
    // interpolating. Once the picture is shrunk to a quarter or less, every
    // target pixel averages several chroma samples whichever way; the two
    // part only where a target pixel's edge meets a sharp colour edge, and
    // there by a few levels (docs/performance.md has the figures).
    Repeated,
};

// The least shrink, in each direction, at which the chroma is repeated.
constexpr std::int64_t kRepeatedChromaShrink = 4;

// A picture many times larger than its target is decoded at a half, a
// quarter or an eighth of its size by the decoder itself, which then leaves
// out the frequencies the scaling would average away instead of computing
// every pixel: as long as each target pixel still averages at least this
// many samples each way, the result stays within a few levels of the full
// decode's (docs/performance.md has the figures).
constexpr std::int64_t kReducedSamplesPerTarget = 4;

// The largest of 1, 2, 4 and 8 that keeps kReducedSamplesPerTarget samples
// for each target pixel both ways.
unsigned reductionFor(const jpeg_decompress_struct &info, int width, int height)
{
    unsigned reduction = 1;
    while (reduction < 8
        && info.image_width / (2 * reduction) >= kReducedSamplesPerTarget * static_cast<std::int64_t>(width)
        && info.image_height / (2 * reduction) >= kReducedSamplesPerTarget * static_cast<std::int64_t>(height))
        reduction *= 2;
    return reduction;
}

// Starts decompressing into 32-bit pixels at 1 / `reduction` of the full
// size (rounded up), after the scans have been weighed against their
// budget. Returns 0 or the failure's message code.
int startDecoder(
    Decoder &decoder, std::span<const std::uint8_t> bytes, Chroma chroma = Chroma::Smooth, unsigned reduction = 1)
{
    if (setjmp(decoder.jump))
        return decoder.failure;
    jpeg_decompress_struct &info = decoder.info;
    const ScanWork work = countScanWork(info, bytes);
    if (!withinScanBudget(&info, work))
        ERREXIT1(&info, JERR_BAD_SCAN_SCRIPT, std::min(work.scans, kMaxScans + 1));
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : kNativePixelSpace;
    info.do_fancy_upsampling = chroma == Chroma::Smooth ? TRUE : FALSE;
    info.scale_num = 1;
    info.scale_denom = reduction;
    jpeg_start_decompress(&info);
    // The pixels were sized from the header and the reduction.
    if (info.output_components != 4 || info.output_width != roundUpDivide(info.image_width, reduction)
        || info.output_height != roundUpDivide(info.image_height, reduction))
        ERREXIT(&info, JERR_CONVERSION_NOTIMPL);
    return 0;
}

// Decodes the next `count` rows (no more than are left) into `pixels`, row
// r at pixels + r * stride, as 0xFFRRGGBB. Returns 0 or the failure's
// message code.
int readRows(Decoder &decoder, std::uint32_t *pixels, JDIMENSION count, std::size_t stride)
{
    if (setjmp(decoder.jump))
        return decoder.failure;
    jpeg_decompress_struct &info = decoder.info;
    const bool cmyk = info.out_color_space == JCS_CMYK;
    for (JDIMENSION done = 0; done < count;) {
        JSAMPROW rows[16];
        const JDIMENSION wanted = std::min<JDIMENSION>(16, count - done);
        for (JDIMENSION i = 0; i < wanted; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(pixels + (done + i) * stride);
        const JDIMENSION got = jpeg_read_scanlines(&info, rows, wanted);
        for (JDIMENSION i = 0; cmyk && i < got; ++i)
            cmykToRgb(pixels + (done + i) * stride, info.output_width, info.saw_Adobe_marker);
        done += got;
    }
    return 0;
}

// Decodes the whole image into pixels (output_width * output_height of
// them, rows top-down). Returns 0 or the failure's message code.
int decodeInto(Decoder &decoder, std::span<const std::uint8_t> bytes, std::uint32_t *pixels)
{
    if (int failure = startDecoder(decoder, bytes))
        return failure;
    // No jpeg_finish_decompress: every pixel is in, and whatever follows the
    // last scan (stray bytes, a second image) must not fail the picture.
    return readRows(decoder, pixels, decoder.info.output_height, decoder.info.output_width);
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
    requirePictureWithinLimits(decoder.info.image_width, decoder.info.image_height);
}

// Rows decoded at a time for scaling: a strip stays in the cache while it
// is scaled, and the full-size picture is never held.
constexpr JDIMENSION kStripRows = 16;

// libjpeg's vector colour conversion writes a row that starts on a 16-byte
// boundary with non-temporal stores, past the cache into memory, from where
// the scaler would then read it back. So every row of a strip starts 4 bytes
// past a boundary: the stride is a whole number of 16 bytes and the strip
// begins one pixel in.
constexpr std::size_t kStripAlignment = 16 / sizeof(std::uint32_t);
std::size_t stripStride(std::size_t width)
{
    return (width + kStripAlignment - 1) / kStripAlignment * kStripAlignment;
}

} // namespace

int classicJpegMessageCode(int libjpegCode)
{
    // The classic table has no struct-size message; every later entry sits
    // one place earlier there.
    return libjpegCode > JERR_BAD_STRUCT_SIZE ? libjpegCode - 1 : libjpegCode;
}

JpegWarningCollector::JpegWarningCollector()
    : outer_(activeCollector)
{
    activeCollector = this;
}

JpegWarningCollector::~JpegWarningCollector()
{
    activeCollector = outer_;
}

void JpegWarningCollector::add(JpegWarning warning)
{
    // A damaged file repeats its warning once per damaged segment.
    for (const JpegWarning &known : warnings_)
        if (known.code == warning.code)
            return;
    warnings_.push_back(std::move(warning));
}

JpegHeader readJpegHeader(std::span<const std::uint8_t> bytes)
{
    Decoder decoder {};
    DecoderGuard guard(decoder);
    open(decoder, bytes);
    return JpegHeader { static_cast<int>(decoder.info.image_width), static_cast<int>(decoder.info.image_height),
        decoder.info.num_components, decoder.info.progressive_mode != FALSE, decoder.info.arith_code != FALSE };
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
    // The pixels count against the decoder's budget beside the file's bytes:
    // a progressive file near the pixel limit would otherwise add its
    // coefficient buffers on top of them (400 MB of pixels plus 300 MB of
    // coefficients).
    decoder.info.mem->max_memory_to_use = decoderMemoryBeside(bytes.size() + count * sizeof(std::uint32_t));
    if (int failure = decodeInto(decoder, bytes, result.pixels.data()))
        throw vcl::EJPEG(classicJpegMessageCode(failure));
    return result;
}

Raster decodeJpegScaled(std::span<const std::uint8_t> bytes, int width, int height)
{
    Decoder decoder {};
    DecoderGuard guard(decoder);
    open(decoder, bytes);
    const unsigned reduction = reductionFor(decoder.info, width, height);
    const auto sourceWidth = static_cast<std::size_t>(roundUpDivide(decoder.info.image_width, reduction));
    const auto sourceHeight = static_cast<int>(roundUpDivide(decoder.info.image_height, reduction));
    StreamScaler scaler(static_cast<int>(sourceWidth), sourceHeight, false, width, height);
    if (width <= 0 || height <= 0)
        return scaler.take(); // nothing to draw: the image is not decoded

    // Each strip is decoded, then scaled into the small picture.
    const std::size_t stride = stripStride(sourceWidth);
    std::vector<std::uint32_t, DefaultInitAllocator<std::uint32_t>> strip;
    try {
        strip.resize(kStripRows * stride + kStripAlignment);
    } catch (const std::bad_alloc &) {
        throw vcl::EOSError::outOfMemory();
    }
    const bool quarterOrLess = kRepeatedChromaShrink * static_cast<std::int64_t>(width) <= decoder.info.image_width
        && kRepeatedChromaShrink * static_cast<std::int64_t>(height) <= decoder.info.image_height;
    if (int failure = startDecoder(decoder, bytes, quarterOrLess ? Chroma::Repeated : Chroma::Smooth, reduction))
        throw vcl::EJPEG(classicJpegMessageCode(failure));
    while (decoder.info.output_scanline < decoder.info.output_height) {
        const JDIMENSION rows = std::min(kStripRows, decoder.info.output_height - decoder.info.output_scanline);
        // The vector's block is 16-byte aligned.
        std::uint32_t *first = strip.data() + 1;
        if (int failure = readRows(decoder, first, rows, stride))
            throw vcl::EJPEG(classicJpegMessageCode(failure));
        scaler.addRows(first, static_cast<int>(rows), stride);
    }
    return scaler.take();
}

} // namespace formats
