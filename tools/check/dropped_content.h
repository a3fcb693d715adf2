#pragma once

// What a rich-text description holds that the box leaves out: footnotes,
// fields saved without their result, embedded objects and text boxes. The
// box's reader skips these groups whole, so they are found in the bytes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace datacheck {

struct DroppedContent {
    int footnotes = 0;
    std::string firstFootnote; // the first one's opening words, UTF-8
    std::vector<std::string> emptyFields; // each one's instruction ("DATE \@ ...")
    std::vector<std::string> objects; // each one's class ("Paint.Picture"), empty where it names none
    int textBoxes = 0; // text boxes with text in them
    std::string firstTextBox;

    bool empty() const { return footnotes == 0 && emptyFields.empty() && objects.empty() && textBoxes == 0; }
};

// Reads `rtf` (bytes the rich-text reader takes) for what the box drops.
DroppedContent droppedContent(std::span<const std::uint8_t> rtf);

// The first `words` words of UTF-8 text, on one line and at most about
// `maxChars` code points, with "..." where it was cut.
std::string openingWords(const std::string &text, int words = 6, std::size_t maxChars = 60);

} // namespace datacheck
