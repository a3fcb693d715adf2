#pragma once

// Decodes the pictures of a description, each once, at the size the box
// shows it.

#include <QImage>
#include <cstdint>
#include <vector>

namespace formats {
struct RichDocument;
}

namespace vcl {

// A picture in the text decodes to at most this many pixels, and the
// pictures of a document hold at most kMaxShownPicturePixels in all (64 MB):
// past them a picture is refused. Each is decoded at its own size, or at
// its shown size where that is smaller and the reader can (JPEG, metafiles).
inline constexpr std::int64_t kMaxTextPicturePixels = 16'000'000;
inline constexpr std::int64_t kMaxShownPicturePixels = 16'000'000;

// One image a picture of content (index by index), decoded at its shown
// size: PNG through Qt's reader (the formats have none of their own), JPEG,
// bitmaps and metafiles through the brochure's own readers. A picture the
// readers refuse is a null image, and its reason is added to
// content.refusedPictures.
std::vector<QImage> decodeRichPictures(formats::RichDocument &content);

} // namespace vcl
