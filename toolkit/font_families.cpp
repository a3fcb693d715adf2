#include "toolkit/font_families.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <mutex>

namespace vcl {

namespace {

QString shownFamily(const QString &name)
{
    QFont font;
    font.setFamilies({ name });
    return QFontInfo(font).family();
}

} // namespace

QStringList FontFamilies::candidates(const QString &name, const std::optional<QString> &alternate)
{
    QStringList names { name };
    if (name.endsWith(QLatin1String(" CYR")))
        names.append(name.chopped(4));
    if (alternate)
        names.append(*alternate);
    return names;
}

std::optional<QString> FontFamilies::resolve(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    // Each name is asked of the font system once: the answer holds for the
    // program's life, and asking loads a font.
    static std::mutex lock;
    static QHash<QString, std::optional<QString>> known;
    const std::lock_guard guard(lock);
    if (const auto found = known.constFind(name); found != known.constEnd())
        return *found;
    std::optional<QString> family;
    if (QFontDatabase::hasFamily(name)) {
        family = name;
    } else {
        // A name the font system has no rule for comes out as its default
        // face, the same as a name no font could have.
        static const QString fallback = shownFamily(QStringLiteral("\u0001no such family"));
        const QString shown = shownFamily(name);
        if (!shown.isEmpty() && shown != fallback)
            family = shown;
    }
    known.insert(name, family);
    return family;
}

} // namespace vcl
