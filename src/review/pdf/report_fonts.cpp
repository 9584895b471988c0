/*
 * Supplies the fonts, the header logo and the footer web address of the PDF reports. The font
 * files are registered with Qt on first use, and their family names stay in one static that the
 * font functions read through loaded(). A file that fails leaves an empty name, which face()
 * answers with a list of system sans families, so callers get a usable QFont either way. Qt's font
 * database needs a QGuiApplication, so the first call must come after that exists.
 */
#include "review/pdf/report_fonts.h"

#include <QFontDatabase>
#include <QImageReader>
#include <QStringList>

#include "core/assets_dir.h"
#include "core/settings/support_contacts.h"
#include "core/logging/app_logger.h"

namespace korvex::pdf {

namespace ReportFonts {

namespace {

struct Loaded {
    QString regular;
    QString bold;
    QString fallback;
};

QString load(const char* fileName) {
    const QString path = assetsRoot() + QStringLiteral("/fonts/") + QLatin1String(fileName);
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families =
        id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        AppLogger::log(QStringLiteral("Report font not loaded, using the system sans face: %1")
                           .arg(path)
                           .toStdString(),
                       "ReportFonts");
        return {};
    }
    return families.first();
}

const Loaded& loaded() {
    // Initialised once, on the first call, even with several threads calling; a file that failed
    // then is not tried again while the process runs.
    static const Loaded fonts{load(kRegularFile), load(kBoldFile), load(kFallbackFile)};
    return fonts;
}

QFont face(const QString& family, double points, bool bold) {
    QFont font;
    if (!family.isEmpty()) {
        // Characters the face lacks (arrows) come from the fallback instead of a blank box.
        QStringList families{family};
        if (!loaded().fallback.isEmpty()) families << loaded().fallback;
        font.setFamilies(families);
    } else {
        font.setFamilies(
            {QStringLiteral("Helvetica"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
        // The style hint guides Qt's choice when none of the three named families is installed.
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setKerning(false);
    return font;
}

}  // namespace

bool ensureLoaded() {
    // The fallback face is not part of the answer, though its load is attempted here too.
    return !loaded().regular.isEmpty() && !loaded().bold.isEmpty();
}

QString regularFamily() {
    return loaded().regular;
}

QString boldFamily() {
    return loaded().bold;
}

QFont regular(double points) {
    return face(regularFamily(), points, false);
}

QFont bold(double points) {
    // Without the bold file the regular family is asked for in bold; if that is missing as well,
    // face() gets an empty name and picks the system faces.
    return face(boldFamily().isEmpty() ? regularFamily() : boldFamily(), points, true);
}

}  // namespace ReportFonts

QImage loadReportLogo() {
    const QString path = assetsRoot() + QStringLiteral("/logotransparent.png");
    QImageReader reader(path);
    QImage logo = reader.read();
    if (logo.isNull()) {
        AppLogger::log(QStringLiteral("Report logo not loaded (%1): %2")
                           .arg(path, reader.errorString())
                           .toStdString(),
                       "ReportFonts");
    }
    return logo;
}

QString reportWebAddress() {
    const SupportContacts contacts = readSupportContacts();
    return contacts.web ? contacts.web->display : QString();
}

}  // namespace korvex::pdf
