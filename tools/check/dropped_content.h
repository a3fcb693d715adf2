#pragma once

// What a rich-text description holds that the box leaves out: fields saved without their result, embedded objects and
// text boxes. The box's reader skips these groups whole, so they are found in the bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace datacheck {

struct DroppedContent {
    // Fields saved without their result and embedded objects: how many, and
    // of the first kNamed each field's instruction ("DATE \@ ...") and each
    // object's class ("Paint.Picture", empty where it names none).
    static constexpr std::size_t kNamed = 3;
    int emptyFieldCount = 0;
    std::vector<std::string> emptyFields;
    int objectCount = 0;
    std::vector<std::string> objects;
    int textBoxes = 0; // text boxes with text in them
    std::string firstTextBox;

    bool empty() const { return emptyFieldCount == 0 && objectCount == 0 && textBoxes == 0; }
};

// Reads `rtf` (bytes the rich-text reader takes) for what the box drops.
DroppedContent droppedContent(std::span<const std::uint8_t> rtf);

// The first `words` words of UTF-8 text, on one line and at most about
// `maxChars` code points, with "..." where it was cut.
std::string openingWords(const std::string &text, int words = 6, std::size_t maxChars = 60);

} // namespace datacheck
