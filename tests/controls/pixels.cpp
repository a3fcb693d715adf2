/*
 * Defines cp out of line, so pixels.h needs no toolkit header.
 */
#include "pixels.h"

#include "rtl/text.h"

namespace controls_test {

std::string cp(const char *utf8)
{
    return vcl::utf8ToCp1251(utf8);
}

} // namespace controls_test
