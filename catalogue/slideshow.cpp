#include "catalogue/slideshow.h"

#include "catalogue/catalogue.h"
#include "rtl/exceptions.h"
#include "rtl/string_list.h"
#include "rtl/text.h"

namespace catalogue {

namespace {

const std::string &counterSeparator()
{
    static const std::string text = vcl::utf8ToCp1251(" из ");
    return text;
}

// Shows photo k: its file, its caption, the counter. When any of it fails,
// `switchOffAtEnd` still switches the moving command off where k has reached
// the end of the range, so a failed load can never leave a command on that
// would step outside the town's photos.
void showPhoto(
    SlideshowTarget &target, const vcl::TStringList &photos, int k, const std::function<void()> &switchOffAtEnd)
{
    const int first = target.first();
    try {
        target.loadPhoto(listItem(photos, photoFileItem(first, k)));
        target.setCaption(listItem(photos, photoCaptionItem(first, k)));
        target.setCounterText(vcl::IntToStr(k) + counterSeparator() + vcl::IntToStr(target.count()));
    } catch (...) {
        switchOffAtEnd();
        throw;
    }
    switchOffAtEnd();
}

} // namespace

const std::string &firstPhotoFile(const TownRecord &record, const vcl::TStringList &photos)
{
    return listItem(photos, firstPhotoItem(record));
}

void openSlideshow(SlideshowTarget &target, int tag, const TownRecord &record, const vcl::TStringList &photos)
{
    // The counter shows the count as stored, before anything is converted.
    target.setCounterText("1" + counterSeparator() + record.photoCount);
    target.setCurrent(1);
    target.loadPhoto(firstPhotoFile(record, photos));
    target.setCount(photoCount(record));
    target.setCaption(listItem(photos, firstPhotoItem(record) + 1LL));
    target.setPreviousOn(false);
    target.setFirst(firstPhotoItem(record));
    // The two single-photo towns are known by their tags.
    target.setNextOn(!(tag == 10 || tag == 12));
}

void previousPhoto(SlideshowTarget &target, const vcl::TStringList &photos)
{
    target.setNextOn(true);
    const int k = target.current() - 1;
    target.setCurrent(k);
    showPhoto(target, photos, k, [&] {
        if (k == 1)
            target.setPreviousOn(false);
    });
}

void nextPhoto(SlideshowTarget &target, const vcl::TStringList &photos)
{
    target.setPreviousOn(true);
    const int k = target.current() + 1;
    target.setCurrent(k);
    showPhoto(target, photos, k, [&] {
        if (k == target.count())
            target.setNextOn(false);
    });
}

void SlideshowState::loadPhoto(const std::string &fileName)
{
    loadRequests.push_back(fileName);
    if (onLoad)
        onLoad(fileName);
    photoFile = fileName;
}

} // namespace catalogue
