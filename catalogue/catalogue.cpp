#include "catalogue/catalogue.h"

#include "rtl/exceptions.h"
#include "rtl/string_list.h"
#include "rtl/text.h"

#include <iterator>

namespace catalogue {

namespace {

// Written as UTF-8 for readability; the program works in code page 1251.
// Captions keep their trailing spaces and straight quotes: they are shown
// as they are.
// clang-format off
// One row per town: description, arms, genitive, nominative, photo count, first photo item.
const char *const kTownItemsUtf8[] = {
    "yar.txt", "yaroslavl_gerb.bmp", "Ярославля", "Ярославль", "3", "0", // tag 1
    "ugl.txt", "U-gerb.bmp", "Углича", "Углич", "10", "6", // tag 2
    "ros.txt", "gerb_rostov.bmp", "Ростова", "Ростов", "5", "26", // tag 3
    "pyar.txt", "peresl_gerb.bmp", "Переславля- Залесского", "Переславль-Залесский", "5", "36", // tag 4
    "kos.txt", "kostroma_gerb.bmp", "Костромы", "Кострома", "3", "46", // tag 5
    "alex.txt", "alexandrov_gerb.bmp", "Александрова", "Александров", "2", "52", // tag 6
    "kal.txt", "kaljazin_gerb.bmp", "Калязина", "Калязин", "3", "56", // tag 7
    "suz.txt", "suzdal_gerb.bmp", "Суздаля", "Суздаль", "8", "62", // tag 8
    "vlad.txt", "gerb_vladimir.bmp", "Владимира", "Владимир", "7", "78", // tag 9
    "gus.txt", "gus_gerb.bmp", "Гусь- Хрустального", "Гусь-Хрустальный", "1", "92", // tag 10
    "yu.txt", "gerb_urievpolsk.bmp", "Юрьев Польского", "Юрьев Польский", "2", "94", // tag 11
    "sp.txt", "SergievPosad.bmp", "Сергиева Посада", "Сергиев Посад", "1", "98", // tag 12
    "ryb.txt", "rybinsk_gerb.bmp", "Рыбинска", "Рыбинск", "10", "100", // tag 13
};
// clang-format on
static_assert(std::size(kTownItemsUtf8) == 6 * kTownCount);

const char *const kPhotoItemsUtf8[] = {
    "spaso_preobrazh.jpg", "Спасо-Преображенский монастырь", // 0
    "N_Rub_Gor.jpg", "Церковь Николы Рубленый Город", // 2
    "zlatoust.jpg", "Церквь Иоанна Златоуста в Коровниках", // 4
    "alex_mon.jpg", "Алексеевский монастырь", // 6
    "nik_ulem.jpg", "Николо-Улейминский монастырь", // 8
    "fedorovskoy.jpg", "Церковь Богоматери Фёдоровской", // 10
    "ipredtechi.jpg", "Церковь Рождества Иоанна Предтечи", // 12
    "mih_arh.jpg", "Церковь Михаила-Архангела \"в бору\"", // 14
    "sppreobr.jpg", "Спасо-Преображенский собор", // 16
    "dmitriya_big.jpg", "Церковь царевича Димитрия \"на крови\" ", // 18
    "Bgyavmon.jpg", "Богоявленский собор", // 20
    "korsunskaya.jpg", "Церковь Корсунская", // 22
    "ondivnayagora.jpg", "Троицкая церковь на Дивной горе", // 24
    "Kreml_oz.jpg", "Ростовский Кремль", // 26
    "Uspen.jpg", "Успенский собор Ростовского Кремля", // 28
    "Varnitskiy.jpg", "Варницкий монастырь", // 30
    "Spaso_Jakov.jpg", "Спасо-Яковлевский монастырь", // 32
    "Avraam_m.jpg", "Авраамиев монастырь", // 34
    "spreobr.jpg", "Спасо-Преображенский собор", // 36
    "gor_vntr.jpg", "Горицкий Успенский монастырь ", // 38
    "fedorov.jpg", "Фёдоровский монастырь", // 40
    "danilov.jpg", "Троицкий Данилов монастырь ", // 42
    "Sorokosvjat.jpg", "Сорокосвятская церковь в устье реки Трубеж", // 44
    "na_debre.jpg", "Церковь Воскресения на Дебре, 1652 г.", // 46
    "troits_sob.jpg", "Троицкий собор Ипатьевского монастыря", // 48
    "bogoyavl_m.jpg", "Богоявленский Анастасиин монастырь", // 50
    "kr1.jpg", "Дворцово-Храмовый ансамбль Александровской Слободы", // 52
    "press.jpg", "Первая провинциальная печатня ", // 54
    "Xram_Leto.jpg", "Богоявленская церковь", // 56
    "Xram_Arka.jpg", "Свято-Введенская церковь", // 58
    "KOL_Vverx.jpg", "Колокольня Николаевского собора", // 60
    "pokrovsk.jpg", "Покровский монастырь", // 62
    "Rozhdestv.jpg", "Рождественский собор", // 64
    "Nikolskaja.jpg", "Деревянная Никольская церковь", // 66
    "evfimiev.jpg", "Спасо-Ефимиев монастырь", // 68
    "rizopolozh.jpg", "Ризоположенский монастырь", // 70
    "Aleksandr.jpg", "Александровский монастырь", // 72
    "vasiljevsk.jpg", "Васильевский монастырь", // 74
    "kideksha.jpg", "Кидекша", // 76
    "Dmitr_Sobor.jpg", "Дмитровский собор", // 78
    "Knyag_m.jpg", "Княгинин монастырь", // 80
    "Uspensky_Sobor.jpg", "Успенский собор и колокольня", // 82
    "Troits.jpg", "Музеефицированная Троицкая церковь", // 84
    "Uspen_1.jpg", "Успенский собор", // 86
    "Pokrova_na_nerli.jpg", "Церковь Покрова на Нерли", // 88
    "Zolot_Vorot.jpg", "Золотые ворота", // 90
    "GUS_Xram_1.jpg", "Георгиевский собор", // 92
    "Xram_Polsk.jpg", "Георгиевский собор", // 94
    "Krepost.jpg", "Михаило-Архангельский монастырь", // 96
    "commview.jpg", "Троице-Сергиева Лавра", // 98
    "sobor.jpg", "Спасо-Преображенский собор", // 100
    "kazanskaya_church.jpg", "Церковь во имя Казанской Иконы Божией Матери", // 102
    "sreteniya.jpg", "Церковь во имя Сретения Господня", // 104
    "voznesenskaya.jpg", "Вознесенский храм", // 106
    "georgievskaya.jpg", "Георгиевский храм", // 108
    "iverskaya.jpg", "Церковь в честь Иверской иконы Божией Матери", // 110
    "st_triniry_church.jpg", "Церковь Святой Троицы в Раздумово", // 112
    "tihona_zadonskogo_church.jpg", "Церковь во имя Святителя Тихона Задонского", // 114
    "nevskiy_church.jpg", "Церковь святого и благоверного князя Александра Невского в деревне Макарово", // 116
    "blagoveshenskaya.jpg", "Благовещенская церковь села Никольского на Плясне", // 118
};

// N is deduced from the array, so a table can grow without a count being kept beside it. Order is
// preserved one for one, which the index arithmetic below depends on.
template <std::size_t N> std::vector<std::string> toCodePage(const char *const (&items)[N])
{
    std::vector<std::string> out;
    out.reserve(N);
    for (const char *item : items)
        out.push_back(vcl::utf8ToCp1251(item));
    return out;
}

} // namespace

// The table is converted on the first call only; later calls copy the finished vector, so a caller
// may change its copy without affecting others.
std::vector<std::string> townCatalogueItems()
{
    static const std::vector<std::string> items = toCodePage(kTownItemsUtf8);
    return items;
}

// Converted once, like the town table. Even indexes hold file names and odd ones captions, so a
// lone string added or removed would swap the two roles for everything after it.
std::vector<std::string> photoCatalogueItems()
{
    static const std::vector<std::string> items = toCodePage(kPhotoItemsUtf8);
    return items;
}

TownRecord builtInTown(int tag)
{
    static const vcl::TStringList towns(townCatalogueItems());
    return townRecord(towns, tag);
}

std::vector<TownPhoto> builtInPhotos(int tag)
{
    static const vcl::TStringList photos(photoCatalogueItems());
    const TownRecord record = builtInTown(tag);
    const int count = photoCount(record);
    const int first = firstPhotoItem(record);
    std::vector<TownPhoto> out;
    for (int k = 1; k <= count; ++k)
        out.push_back(
            { listItem(photos, photoFileItem(first, k)), listItem(photos, photoCaptionItem(first, k)), k, count });
    return out;
}

// The fields are copied out of the list, so the record stays valid after the list changes. The two
// numbers are not checked here: malformed text surfaces only when photoCount or firstPhotoItem
// converts it.
TownRecord townRecord(const vcl::TStringList &towns, int tag)
{
    // Tags start at 1: tag 1 gives base 0 and tag 2 gives 6, the "ugl.txt" row. Tag 0 gives -6,
    // which the first listItem call rejects. The LL factor keeps the product from overflowing for
    // a large tag.
    const long long base = 6LL * tag - 6;
    TownRecord record;
    record.descriptionFile = listItem(towns, base);
    record.armsFile = listItem(towns, base + 1);
    record.genitiveName = listItem(towns, base + 2);
    record.nominativeName = listItem(towns, base + 3);
    record.photoCount = listItem(towns, base + 4);
    record.firstItem = listItem(towns, base + 5);
    return record;
}

// Reads the single item it needs instead of building a whole record, so it works even where other
// fields of the row are missing.
std::string townDisplayName(const vcl::TStringList &towns, int tag)
{
    // 6 * tag - 3 is townRecord's base + 3: tag 2 gives 9, "Углич". The two formulas must change
    // together if the row layout does.
    return vcl::AnsiUpperCase(listItem(towns, 6LL * tag - 3));
}

// Converts on each call, so a failure arises at the point of use; openSlideshow relies on this to
// show the stored text first.
int photoCount(const TownRecord &record)
{
    return vcl::StrToInt(record.photoCount);
}

int firstPhotoItem(const TownRecord &record)
{
    return vcl::StrToInt(record.firstItem);
}

// For first = 6, photo 1 is item 6 and photo 10 is item 24. k is not checked against the town's
// count: with first = 26, k = 0 also gives 24, a valid index that belongs to the previous town, so
// listItem would not object.
long long photoFileItem(int first, int k)
{
    return 2LL * k + first - 2;
}

// One past the file item of the same photo: first = 100 and k = 10 give 119, the last item of the
// photo table.
long long photoCaptionItem(int first, int k)
{
    return 2LL * k + first - 1;
}

const std::string &listItem(const vcl::TStringList &list, long long index)
{
    // An index past the range of int is still reported as computed.
    if (index < 0 || index >= list.Count())
        throw vcl::EStringListError::indexOutOfBounds(index);
    return list[static_cast<int>(index)];
}

} // namespace catalogue
