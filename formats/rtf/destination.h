#pragma once

// A destination: what a group's words and text mean, such as the body, the
// font table or the colour table. The parser hands each token of a group to
// the handler of the group's destination; a new destination is one more
// DestinationId, one more handler and its line in Parser::withDestination.

#include "formats/rtf/control_words.h"
#include "formats/rtf/reader_state.h"

#include <cstdint>
#include <optional>

namespace formats::rtf {

class Destination {
public:
    virtual ~Destination() = default;

    // The group has just become this destination.
    virtual void begin() { }
    // A control word the reader knows.
    virtual void word(GroupState &group, const WordInfo &info, std::optional<int> param) = 0;
    // A byte of text (raw or \'hh) as the character it stands for, or
    // nothing when the destination drops it.
    virtual std::optional<char32_t> decode(const GroupState &group, std::uint8_t byte) = 0;
    // A character of the destination's text.
    virtual void character(GroupState &group, char32_t c) = 0;
    // The group that is this destination closes.
    virtual void end() { }
};

// A destination whose content is never shown: everything in it is dropped.
class SkippedDestination final : public Destination {
public:
    void word(GroupState &, const WordInfo &, std::optional<int>) override { }
    std::optional<char32_t> decode(const GroupState &, std::uint8_t) override { return std::nullopt; }
    void character(GroupState &, char32_t) override { }
};

} // namespace formats::rtf
