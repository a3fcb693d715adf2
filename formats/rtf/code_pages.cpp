#include "formats/rtf/code_pages.h"

namespace formats::rtf {

const vcl::CodePage &supportedCodePage(int number)
{
    const vcl::CodePage *page = vcl::CodePage::find(number);
    return page ? *page : vcl::CodePage::windows1252();
}

const vcl::CodePage *codePageOfCharset(int charset)
{
    // The character sets a font table names, by the page Windows reads
    // each through; a set with no page of its own (symbol, the default)
    // leaves the document's.
    int page = 0;
    switch (charset) {
    case 0:
        page = 1252;
        break;
    case 77:
        page = 10000;
        break;
    case 161:
        page = 1253;
        break;
    case 162:
        page = 1254;
        break;
    case 163:
        page = 1258;
        break;
    case 177:
        page = 1255;
        break;
    case 178:
        page = 1256;
        break;
    case 186:
        page = 1257;
        break;
    case 204:
        page = 1251;
        break;
    case 238:
        page = 1250;
        break;
    default:
        break;
    }
    return vcl::CodePage::find(page);
}

} // namespace formats::rtf
