#include "ui/app_fonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStringList>

#include "core/assets_dir.h"
#include "core/logging/app_logger.h"

namespace korvex::AppFonts {

namespace {

struct Loaded {
    QString display;
    QString icons;
    QString mono;
};

QString load(const char* fileName) {
    const QString path = assetsRoot() + QStringLiteral("/fonts/") + QLatin1String(fileName);
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families =
        id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        AppLogger::log(QStringLiteral("Font not loaded: %1").arg(path).toStdString(), "AppFonts");
        return {};
    }
    return families.first();
}

const Loaded& loaded() {
    static const Loaded fonts = [] {
        Loaded f{load(kDisplayFontFile), load(kIconFontFile), load(kMonoFontFile)};
        for (const char* file : kTextFontFiles)
            load(file);
        QString text;
        for (const char* file : kDefaultFontFiles) {
            const QString family = load(file);
            if (text.isEmpty())
                text = family;
        }
        // Every widget's text in the shipped face, at the size the platform gives.
        if (!text.isEmpty() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QFont font = QApplication::font();
            font.setFamilies({text});
            QApplication::setFont(font);
        }
        return f;
    }();
    return fonts;
}

// The shipped `family` at `pixelSize` (`hint` only says what kind of face it is).
QFont asked(const QString& family, QFont::StyleHint hint, qreal pixelSize) {
    QFont font;
    font.setFamilies({family});
    font.setStyleHint(hint);
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    return font;
}

QFont face(const QString& family, qreal pixelSize) {
    QFont font;
    if (!family.isEmpty())
        font.setFamilies({family});
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    return font;
}

}  // namespace

bool ensureLoaded() {
    return !loaded().display.isEmpty() && !loaded().icons.isEmpty();
}

QString displayFamily() {
    return loaded().display;
}

QString iconFamily() {
    return loaded().icons;
}

QString shippedFamilyFor(const QString& family) {
    static const QHash<QString, QString> standIns{
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")},
        // No free face has Impact's metrics: the default face, as a machine without it drew.
        {QStringLiteral("Impact"), QStringLiteral("DejaVu Sans")},
    };
    ensureLoaded();
    return standIns.value(family, family);
}

QString monoFamily() {
    return loaded().mono;
}

QFont mono(qreal pixelSize) {
    return asked(loaded().mono.isEmpty() ? QStringLiteral("DejaVu Sans Mono") : loaded().mono,
                 QFont::Monospace, pixelSize);
}

QFont typewriter(qreal pixelSize) {
    return asked(shippedFamilyFor(QStringLiteral("Courier")), QFont::Monospace, pixelSize);
}

QFont serif(qreal pixelSize) {
    return asked(shippedFamilyFor(QStringLiteral("Times New Roman")), QFont::Serif, pixelSize);
}

QFont printedSans(qreal pixelSize) {
    return asked(shippedFamilyFor(QStringLiteral("Arial")), QFont::SansSerif, pixelSize);
}

QFont display(qreal pixelSize) {
    return face(displayFamily(), pixelSize);
}

QFont icons(qreal pixelSize) {
    QFont font = face(iconFamily(), pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void setGlyph(QAbstractButton* button, char16_t glyph, int pixelSize) {
    ensureLoaded();
    button->setFont(icons(pixelSize));
    button->setText(QString(QChar(glyph)));
}

namespace {

QPixmap glyphPixmap(char16_t glyph, int pixelSize, const QColor& color) {
    // Drawn at twice the size so it stays sharp on a high-density screen.
    const int side = std::max(1, pixelSize) * 2;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setFont(icons(side));
        p.setPen(color);
        p.drawText(pixmap.rect(), Qt::AlignCenter, QString(QChar(glyph)));
    }
    return pixmap;
}

QPixmap glyphOutlinePixmap(char16_t glyph, int pixelSize, const QColor& color) {
    const int side = std::max(1, pixelSize) * 2;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    const QFont font = icons(side);
    const QString text{QChar(glyph)};
    // Where drawText(rect, AlignCenter) puts the glyph, so that both forms stand alike.
    const QFontMetricsF metrics(font);
    const QPointF baseline((side - metrics.horizontalAdvance(text)) / 2,
                           (side - metrics.height()) / 2 + metrics.ascent());
    QPainterPath filled;
    filled.addText(baseline, font, text);
    // The silhouette is every contour filled whole; what the glyph leaves clear inside it (the
    // gear in a head) is the figure, drawn solid, as the outlined icons draw it: at an icon's
    // size a traced figure blurs into a grey tangle.
    QPainterPath silhouette;
    for (const QPolygonF& contour : filled.toSubpathPolygons()) {
        QPainterPath whole;
        whole.addPolygon(contour);
        whole.closeSubpath();
        silhouette = silhouette.united(whole);
    }
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A line of 1.5 units of the icon grid (24 units to the icon): one unit reads faint at 22 px.
    p.strokePath(silhouette,
                 QPen(color, 1.5 * side / 24.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(silhouette.subtracted(filled), color);
    return pixmap;
}

}  // namespace

QIcon glyphOutlineIcon(char16_t glyph, int pixelSize, const QColor& color) {
    ensureLoaded();
    QIcon icon;
    icon.addPixmap(glyphOutlinePixmap(glyph, pixelSize, color), QIcon::Normal);
    icon.addPixmap(
        glyphOutlinePixmap(glyph, pixelSize, QColor::fromRgba(disabledGlyph(color.rgba()))),
        QIcon::Disabled);
    return icon;
}

QIcon glyphIcon(char16_t glyph, int pixelSize, const QColor& color) {
    return glyphIcon(glyph, pixelSize, color, QColor::fromRgba(disabledGlyph(color.rgba())));
}

QIcon glyphIcon(char16_t glyph, int pixelSize, const QColor& color, const QColor& disabledColor) {
    ensureLoaded();
    QIcon icon;
    icon.addPixmap(glyphPixmap(glyph, pixelSize, color), QIcon::Normal);
    icon.addPixmap(glyphPixmap(glyph, pixelSize, disabledColor), QIcon::Disabled);
    return icon;
}

}  // namespace korvex::AppFonts
