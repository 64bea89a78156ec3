/*
 * Converts between program fonts and Qt fonts, replacing missing faces on the way to Qt. Sizes
 * become pixels at a fixed 96 per inch and are turned back into points on return.
 */
#include "platform/qt/Fonts.h"

#include <QFontDatabase>
#include <QHash>

#include "platform/qt/Text.h"

namespace tsy {

namespace {
QString Installed(const QString& name) {
    static QHash<QString, QString> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd()) return *it;
    QString face = name;
    if (!QFontDatabase::hasFamily(name)) {
        const QString low = name.toLower();
        // "MS Sans Serif" contains both words, so "sans" has to rule out the serif group.
        const bool serif = low.contains("serif") && !low.contains("sans");
        const bool mono = low.contains("courier") || low.contains("mono") || low.contains("fixed");
        const bool roman = low.contains("times") || low.contains("roman") || serif;
        const QString wanted = mono ? "Liberation Mono" : roman ? "Liberation Serif" : "Liberation Sans";
        const QString second = mono ? "DejaVu Sans Mono" : roman ? "DejaVu Serif" : "DejaVu Sans";
        face = QFontDatabase::hasFamily(wanted)   ? wanted
               : QFontDatabase::hasFamily(second) ? second
                                                  : QString();
    }
    // A failed search is cached too, as an empty name, which leaves Qt's default family in place.
    cache.insert(name, face);
    return face;
}
} // namespace

QFont ToQFont(const Font& f, bool aliased) {
    QFont q;
    const QString face = Installed(FromCp1252(f.Name));
    if (!face.isEmpty()) q.setFamily(face);
    const int size = f.Size > 0 ? f.Size : 8;
    // Adding 36, half of 72, rounds to the nearest pixel: 8 points give 804 / 72 = 11.
    q.setPixelSize(std::max(1, (size * 96 + 36) / 72));
    q.setBold(f.Style & fsBold);
    q.setItalic(f.Style & fsItalic);
    q.setUnderline(f.Style & fsUnderline);
    q.setStrikeOut(f.Style & fsStrikeOut);
    if (aliased) q.setStyleStrategy(QFont::NoAntialias);
    return q;
}

void FromQFont(const QFont& q, Font& f) {
    f.Name = ToCp1252(q.family());
    // Qt reports -1 for the unit that was not set. Pixels are rounded back to points: 11 gives 840
    // / 96 = 8.
    if (q.pointSize() > 0)
        f.Size = q.pointSize();
    else if (q.pixelSize() > 0)
        f.Size = (q.pixelSize() * 72 + 48) / 96;
    f.Style = static_cast<uint8_t>((q.bold() ? fsBold : 0) | (q.italic() ? fsItalic : 0) |
                                   (q.underline() ? fsUnderline : 0) | (q.strikeOut() ? fsStrikeOut : 0));
}

} // namespace tsy
