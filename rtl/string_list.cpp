#include "rtl/string_list.h"

#include "rtl/exceptions.h"

namespace vcl {

const std::string &TStringList::operator[](int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError::indexOutOfBounds(index);
    return items_[static_cast<std::size_t>(index)];
}

} // namespace vcl
