#pragma once

#include "formats/raster.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace formats {

struct JpegHeader {
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    // Arithmetic coding in place of Huffman's: far slower to decode, and
    // charged so (see decodeJpeg).
    bool arithmetic = false;
};

// Reads the header only (at load time). Fails with EJPEG carrying the
// decoder's message code in the classic numbering, or with EOSError when
// the image would be too large to hold.
JpegHeader readJpegHeader(std::span<const std::uint8_t> bytes);

// Decodes the whole image at full size into opaque 32-bit pixels. `reuse`
// lends its pixel storage when it is large enough, so stepping through
// photos does not take fresh memory each time. Fails as readJpegHeader, and
// with the invalid-scan-script message (classic #19) when its scans would
// take too long to decode: past 1000 scans, or past a budget of work
// counted from the scan headers (each scan's blocks, the store of the
// coefficients of a file of several scans, arithmetic-coded data).
Raster decodeJpeg(std::span<const std::uint8_t> bytes, Raster reuse = {});

// The image decoded as decodeJpeg does and scaled to width x height as
// scaleRaster does, a strip of rows at a time: the full-size image is never
// held, only the small result. Where the target is much smaller, the
// decoder itself shrinks the image first, and where it is a quarter or
// less, the colour of subsampled files is repeated rather than
// interpolated; the pixels then differ from the full decode's scaled by a
// few levels. Fails as decodeJpeg, or with EOSError when the target is too
// large to hold.
Raster decodeJpegScaled(std::span<const std::uint8_t> bytes, int width, int height);

// The classic (release 6a) number of a libjpeg-turbo message code.
int classicJpegMessageCode(int libjpegCode);

// A warning of the decoder: the data are damaged but it repairs what it can
// (a file cut short is filled with grey). The brochure ignores warnings.
struct JpegWarning {
    int code = 0; // classic numbering
    std::string text; // libjpeg's own words
};

// While one lives, the decodes on its thread record in it their warnings
// (each kind once, in the order met) and the words of the error that
// stopped the last of them; none live in the brochure.
class JpegWarningCollector {
public:
    JpegWarningCollector();
    ~JpegWarningCollector();
    JpegWarningCollector(const JpegWarningCollector &) = delete;
    JpegWarningCollector &operator=(const JpegWarningCollector &) = delete;

    const std::vector<JpegWarning> &warnings() const { return warnings_; }
    void add(JpegWarning warning);

    // libjpeg's words for the failure, placeholders filled in ("Not a JPEG
    // file: starts with 0x42 0x4d"); empty when none failed.
    const std::string &errorText() const { return errorText_; }
    void setErrorText(std::string text) { errorText_ = std::move(text); }

private:
    JpegWarningCollector *outer_;
    std::vector<JpegWarning> warnings_;
    std::string errorText_;
};

} // namespace formats
