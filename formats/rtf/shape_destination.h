#pragma once

// A shape's properties (\*\shpinst): its frame (\shpleft, \shptop,
// \shpright, \shpbottom, in twips) and the first picture among its
// properties, which fills the frame. Writers give a shape's picture twice
// (as "pib" and as "fillBlip"): the second is not read.

#include "formats/rtf/destination.h"
#include "formats/rtf/picture_destination.h"

#include <algorithm>
#include <cstdlib>

namespace formats::rtf {

class ShapeDestination final : public Destination {
public:
    ShapeDestination(Parser &parser, PictureDestination &picture)
        : parser_(parser)
        , picture_(picture)
    {
    }

    void begin() override
    {
        left_ = top_ = right_ = bottom_ = 0;
        taken_ = false;
        picture_.expectMain();
    }
    void word(GroupState &group, const WordInfo &info, std::optional<int> param) override;
    std::optional<char32_t> decode(const GroupState &, std::uint8_t) override { return std::nullopt; }
    void character(GroupState &, char32_t) override { }

private:
    Parser &parser_;
    PictureDestination &picture_;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    bool taken_ = false;
};

} // namespace formats::rtf
