#include "formats/rtf/code_pages.h"

namespace formats::rtf {

const vcl::CodePage &supportedCodePage(int number)
{
    const vcl::CodePage *page = vcl::CodePage::find(number);
    return page ? *page : vcl::CodePage::windows1252();
}

const vcl::CodePage *codePageOfCharset(int charset)
{
    switch (charset) {
    case 0:
        return &vcl::CodePage::windows1252();
    case 204:
        return &vcl::CodePage::windows1251();
    default:
        return nullptr;
    }
}

} // namespace formats::rtf
