#pragma once

// A \pict group: the picture's format, sizes and hex data, handed to the
// text as one picture when the group closes. The data are kept as written,
// to be decoded where the picture is shown.

#include "formats/rtf/destination.h"
#include "formats/rtf/paragraph_builder.h"
#include "formats/rtf/rtf_reader.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace formats::rtf {

class Parser;

class PictureDestination final : public Destination {
public:
    PictureDestination(Parser &parser, ParagraphBuilder &builder, Budget &budget)
        : parser_(parser)
        , builder_(builder)
        , budget_(budget)
    {
    }

    void begin() override;
    void word(GroupState &group, const WordInfo &info, std::optional<int> param) override;
    // Hex digits arrive as text: each is taken here, no character is shown.
    std::optional<char32_t> decode(const GroupState &, std::uint8_t byte) override
    {
        hexDigit(byte);
        return std::nullopt;
    }
    void character(GroupState &, char32_t) override { }
    void end() override;

    // A stretch of the data, as the lexer cuts plain text.
    void hex(std::string_view digits)
    {
        for (const char c : digits)
            hexDigit(static_cast<std::uint8_t>(c));
    }

    // Raw data (\binN), bounded as hex data are.
    void binary(std::string_view bytes)
    {
        high_ = -1;
        const std::size_t room = kMaxPictureDataBytes - std::min(picture_.data.size(), kMaxPictureDataBytes);
        const std::size_t take = std::min(room, bytes.size());
        picture_.data.insert(picture_.data.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
        budget_.charge(take);
        tooLarge_ = tooLarge_ || take < bytes.size();
    }

    // The next picture fills a shape of this size (twips).
    void setFrame(int widthTwips, int heightTwips)
    {
        frameWidth_ = widthTwips;
        frameHeight_ = heightTwips;
    }
    // The next picture is a main one (a \shppict's or a shape's), whose
    // fallback after it (\nonshppict, \shprslt) is redundant once it is
    // read.
    void expectMain()
    {
        main_ = true;
        read_ = false;
    }
    // Whether the last main picture was read, asked once by its fallback.
    bool takeRead() { return std::exchange(read_, false); }

private:
    void hexDigit(std::uint8_t c)
    {
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else
            return;
        if (high_ < 0) {
            high_ = value;
            return;
        }
        if (picture_.data.size() < kMaxPictureDataBytes) {
            picture_.data.push_back(static_cast<std::uint8_t>(high_ << 4 | value));
            budget_.charge(1);
        } else {
            tooLarge_ = true;
        }
        high_ = -1;
    }

    Parser &parser_;
    ParagraphBuilder &builder_;
    Budget &budget_;

    Picture picture_;
    std::optional<PictureFormat> format_;
    std::string_view unsupported_; // the format's word, when it is one the box cannot show
    int width_ = 0, height_ = 0; // \picw, \pich
    int goalWidth_ = 0, goalHeight_ = 0;
    int scaleX_ = 100, scaleY_ = 100;
    int cropLeft_ = 0, cropTop_ = 0, cropRight_ = 0, cropBottom_ = 0; // twips
    int frameWidth_ = 0, frameHeight_ = 0;
    int high_ = -1; // the first digit of a byte, until its second
    bool tooLarge_ = false;
    bool main_ = false;
    bool read_ = false;
};

} // namespace formats::rtf
