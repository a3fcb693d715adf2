#pragma once

// The code pages the rich-text reader's words name.

#include "rtl/text_codec.h"

namespace formats::rtf {

// The page \ansicpgN or \cpgN names; a page without a table is read as
// Western text.
const vcl::CodePage &supportedCodePage(int number);

// The page a font's \fcharsetN implies; nothing leaves it to the document's.
const vcl::CodePage *codePageOfCharset(int charset);

} // namespace formats::rtf
