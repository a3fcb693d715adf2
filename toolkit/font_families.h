#pragma once

// The family a document's font name is shown in, as the desktop resolves
// it: the family itself where the machine has it, else the face the font
// configuration substitutes for it (the metric-compatible faces that stand
// in for the common Windows fonts).

#include <QString>
#include <QStringList>
#include <optional>

namespace vcl {

class FontFamilies {
public:
    // Nothing when neither the machine nor its substitutes know the name,
    // and the desktop would only fall back to its default face.
    static std::optional<QString> resolve(const QString &name);
    // The names a document's font is tried by, in turn: the name, the name
    // without the " CYR" that Cyrillic font lists add ("Arial CYR", which
    // Windows shows in the plain family), and the entry's alternate (\falt),
    // if any.
    static QStringList candidates(const QString &name, const std::optional<QString> &alternate);
};

} // namespace vcl
