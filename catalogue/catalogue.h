#pragma once

// The brochure's two built-in catalogues and the rules that find a town's
// facts and photos in them. Both catalogues are flat string lists (the
// windows keep them as hidden list items), so every lookup here is an index
// computed into a list. Numbers stay decimal text until the moment they are
// used.

#include <string>
#include <vector>

namespace vcl {
class TStringList;
}

namespace catalogue {

// The towns, tags 1..kTownCount.
inline constexpr int kTownCount = 13;

// The 78 strings of the town catalogue, six per town in tag order, as
// code-page 1251 text.
std::vector<std::string> townCatalogueItems();

// The 120 strings of the photo catalogue: file name, then caption, per
// photo, as code-page 1251 text.
std::vector<std::string> photoCatalogueItems();

// The six facts of one town, exactly as stored.
struct TownRecord {
    std::string descriptionFile; // field 0
    std::string armsFile; // field 1
    std::string genitiveName; // field 2
    std::string nominativeName; // field 3
    std::string photoCount; // field 4, decimal text
    std::string firstItem; // field 5, decimal text: the town's first photo item
};

// One photo of a town, as its slideshow steps to it.
struct TownPhoto {
    std::string fileName; // code-page 1251
    std::string caption; // code-page 1251
    int k = 0; // 1..count
    int count = 0; // the town's N
};

// Town `tag` of the built-in catalogue; a tag outside 1..kTownCount fails
// as townRecord does.
TownRecord builtInTown(int tag);

// The photos of town `tag` in slideshow order, from the built-in
// catalogues by the slideshow's own rules.
std::vector<TownPhoto> builtInPhotos(int tag);

// Items 6t-6..6t-1 of `towns`. A tag outside the list fails with the
// list's "List index out of bounds (%d)".
TownRecord townRecord(const vcl::TStringList &towns, int tag);

// The nominative name in capitals, as the name display and heading show it.
std::string townDisplayName(const vcl::TStringList &towns, int tag);

// The stored numbers as integers; a malformed one fails with EConvertError.
int photoCount(const TownRecord &record);
int firstPhotoItem(const TownRecord &record);

// Photo k (from 1) of a town whose first item is `first`: its file name
// and caption items in the photo catalogue. Wide, so that no stored number
// can overflow the sum.
long long photoFileItem(int first, int k);
long long photoCaptionItem(int first, int k);

// Item `index` of `list`; outside it, "List index out of bounds (%d)" with
// the index as computed.
const std::string &listItem(const vcl::TStringList &list, long long index);

} // namespace catalogue
