#include "formats/rtf/picture_destination.h"

#include "formats/rtf/rtf_parser.h"
#include "formats/rtf/shape_destination.h"

#include <algorithm>
#include <string>

namespace formats::rtf {

void PictureDestination::begin()
{
    picture_ = Picture {};
    format_.reset();
    unsupported_ = {};
    width_ = height_ = goalWidth_ = goalHeight_ = 0;
    scaleX_ = scaleY_ = 100;
    cropLeft_ = cropTop_ = cropRight_ = cropBottom_ = 0;
    high_ = -1;
    tooLarge_ = false;
}

void PictureDestination::word(GroupState &, const WordInfo &info, std::optional<int> param)
{
    const int value = std::clamp(param.value_or(0), 0, 1 << 20);
    switch (info.word) {
    case Word::PictureFormatPng:
        format_ = PictureFormat::Png;
        break;
    case Word::PictureFormatJpeg:
        format_ = PictureFormat::Jpeg;
        break;
    case Word::PictureFormatDib:
        format_ = PictureFormat::Dib;
        break;
    case Word::PictureFormatWmf:
        format_ = PictureFormat::Wmf;
        break;
    case Word::PictureFormatEmf:
        format_ = PictureFormat::Emf;
        break;
    case Word::PictureFormatDdb:
        unsupported_ = "device-dependent bitmap (\\wbitmap)";
        break;
    case Word::PictureFormatOther:
        unsupported_ = "picture format of another system (\\macpict, \\pmmetafile)";
        break;
    case Word::PictureWidth:
        width_ = value;
        break;
    case Word::PictureHeight:
        height_ = value;
        break;
    case Word::PictureGoalWidth:
        goalWidth_ = value;
        break;
    case Word::PictureGoalHeight:
        goalHeight_ = value;
        break;
    case Word::PictureScaleX:
        scaleX_ = value > 0 ? std::min(value, 10000) : 100;
        break;
    case Word::PictureScaleY:
        scaleY_ = value > 0 ? std::min(value, 10000) : 100;
        break;
    // A negative crop adds a margin, which the box does not draw.
    case Word::PictureCropLeft:
        cropLeft_ = value;
        break;
    case Word::PictureCropTop:
        cropTop_ = value;
        break;
    case Word::PictureCropRight:
        cropRight_ = value;
        break;
    case Word::PictureCropBottom:
        cropBottom_ = value;
        break;
    default:
        break;
    }
}

namespace {

// The shown size of one side, in twips: the goal size, else the picture's
// own (pixels of a bitmap, hundredths of a millimetre of a metafile),
// scaled by percent, less what is cropped from it. `low` and `high` are
// the crops of its two ends in twips of the whole, and become
// ten-thousandths of it; crops that leave nothing are dropped.
int shownTwips(int goal, int own, bool metafile, int scale, int &low, int &high)
{
    const long long whole = goal > 0 ? goal : metafile ? static_cast<long long>(own) * 1440 / 2540 : own * 15LL;
    long long twips = whole;
    if (whole > 0 && static_cast<long long>(low) + high < whole) {
        twips = whole - low - high;
        low = static_cast<int>(low * 10000LL / whole);
        high = static_cast<int>(high * 10000LL / whole);
    } else {
        low = high = 0;
    }
    twips = twips * scale / 100;
    return static_cast<int>(std::clamp<long long>(twips, 0, kMaxPictureTwips));
}

} // namespace

void PictureDestination::end()
{
    const bool metafile = format_ == PictureFormat::Wmf || format_ == PictureFormat::Emf;
    picture_.format = format_.value_or(PictureFormat::Png);
    int left = cropLeft_, right = cropRight_, top = cropTop_, bottom = cropBottom_;
    const int shownWidth = shownTwips(goalWidth_, width_, metafile, scaleX_, left, right);
    const int shownHeight = shownTwips(goalHeight_, height_, metafile, scaleY_, top, bottom);
    picture_.crop = { left, top, right, bottom };
    if (frameWidth_ > 0 && frameHeight_ > 0) {
        picture_.widthTwips = std::min(frameWidth_, kMaxPictureTwips);
        picture_.heightTwips = std::min(frameHeight_, kMaxPictureTwips);
    } else {
        picture_.widthTwips = shownWidth;
        picture_.heightTwips = shownHeight;
    }
    frameWidth_ = frameHeight_ = 0;

    std::string refusal;
    if (!unsupported_.empty())
        refusal = "unsupported " + std::string(unsupported_);
    else if (!format_)
        refusal = "picture of no format the box knows";
    else if (tooLarge_)
        refusal = "picture data larger than 16 MB";
    else if (picture_.data.empty())
        refusal = "picture without data";
    if (main_)
        read_ = refusal.empty();
    main_ = false;
    builder_.picture(parser_.top(), std::move(picture_), std::move(refusal));
    picture_ = Picture {};
}

void ShapeDestination::word(GroupState &group, const WordInfo &info, std::optional<int> param)
{
    const int value = std::clamp(param.value_or(0), -kMaxPictureTwips, kMaxPictureTwips);
    switch (info.word) {
    case Word::ShapeLeft:
        left_ = value;
        break;
    case Word::ShapeTop:
        top_ = value;
        break;
    case Word::ShapeRight:
        right_ = value;
        break;
    case Word::ShapeBottom:
        bottom_ = value;
        break;
    case Word::Picture:
        if (taken_) {
            parser_.enter(group, DestinationId::Skipped);
            break;
        }
        taken_ = true;
        picture_.setFrame(std::abs(right_ - left_), std::abs(bottom_ - top_));
        parser_.enter(group, DestinationId::Picture);
        break;
    default:
        break;
    }
}

} // namespace formats::rtf
