#include "ui/app_fonts.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

#include "core/assets_dir.h"
#include "core/logging/app_logger.h"

namespace korvex::AppFonts {

namespace {

struct Loaded {
    QString display;
    QString icons;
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
    static const Loaded fonts{load(kDisplayFontFile), load(kIconFontFile)};
    return fonts;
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

QIcon glyphIcon(char16_t glyph, int pixelSize, const QColor& color) {
    ensureLoaded();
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
    return QIcon(pixmap);
}

}  // namespace korvex::AppFonts
