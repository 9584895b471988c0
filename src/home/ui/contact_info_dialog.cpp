/*
 * Builds the contact dialog and the rows it is made of, and opens what a row points to. The
 * constructor lays out a header with the logo, one row per contact entry or a single plain line
 * when there is none, and the Close button. A tap on a row runs openEntry, which picks the
 * launcher call by the entry's action and hands back a message on failure; the row then shows it.
 * The UrlLauncher is held by reference in the rows' click handlers, so it has to outlive them.
 */
#include "home/ui/contact_info_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/assets_dir.h"
#include "core/logging/app_logger.h"
#include "home/ui/paint_util.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/responsive.h"
#include "ui/tap_area.h"
#include "ui/transient_message.h"
#include "ui/url_launcher_util.h"

namespace korvex {

namespace {

constexpr QRgb kLinkBlue = 0xFF2563EB;

// The icon font's handset, envelope and globe: the text faces' symbols for them are missing
// from some faces and drawn from whatever the machine has in others.
QString glyph(ContactIcon icon) {
    // No default, so a compiler can warn about a new icon left out; a value outside the enum gives
    // an empty chip.
    switch (icon) {
        case ContactIcon::phone:
            return QString(QChar(MaterialIcons::kCall));
        case ContactIcon::mail:
            return QString(QChar(MaterialIcons::kEmail));
        case ContactIcon::web:
            return QString(QChar(MaterialIcons::kLanguage));
    }
    return {};
}

}  // namespace

QString logoPath() {
    return assetsRoot() + QStringLiteral("/logotransparent.png");
}

std::optional<QString> ContactInfoDialog::openEntry(UrlLauncher& launcher,
                                                    const ContactEntry& entry) {
    // An empty result means the link was opened. There are two ways to fail: the launcher answers
    // false, or it throws. Both end in a message, so the caller has one thing to test.
    UrlLauncherUtil util(launcher);
    try {
        bool opened = false;
        switch (entry.action) {
            case ContactEntry::Action::dial:
                // The number is turned into a telephone URL first, and the failure message below
                // is built from that same URL, so the user reads what was really tried.
                opened = util.launchExternalUrl(telephoneUrl(entry.target).toString());
                break;
            case ContactEntry::Action::supportMail:
                opened = util.launchSupportEmail();
                break;
            case ContactEntry::Action::openWeb:
                opened = util.launchExternalUrl(entry.target);
                break;
        }
        if (opened)
            return std::nullopt;
    } catch (const UrlLaunchError& e) {
        AppLogger::error(e.what());
        // A UrlLaunchError brings text meant for the user, so it is returned as it is. Other
        // exceptions are logged and fall through to the general message below.
        return QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        AppLogger::error(e.what());
    }
    return entry.action == ContactEntry::Action::supportMail
               ? UrlLauncherUtil::emailFailureMessage()
               : UrlLauncherUtil::linkFailureMessage(entry.action == ContactEntry::Action::dial
                                                         ? telephoneUrl(entry.target).toString()
                                                         : entry.target);
}

QAbstractButton* makeContactRow(UrlLauncher& launcher, const ContactEntry& entry, bool compact,
                                const ResponsiveUtils& r, QWidget* parent) {
    // The compact row shrinks text to 0.9 and icon to 0.8 of the normal size; makeInfoRow uses the
    // same factors, so both kinds of row line up in one dialog.
    const double textSize = compact ? 0.9 * r.smallTextSize() : r.smallTextSize();
    const double icon = compact ? 0.8 * r.smallIconSize() : r.smallIconSize();
    auto* row = new TapArea(parent);
    row->setAccessibleName(entry.text);
    auto* line = new QHBoxLayout(row);
    auto* chip = new QLabel(glyph(entry.icon), row);
    chip->setAlignment(Qt::AlignCenter);
    // The radius set below is half of this side, which makes the chip a circle: an icon of 20 px
    // gives a side of 32 and a radius of 16.
    chip->setFixedSize(wholePixels(icon * 1.6), wholePixels(icon * 1.6));
    chip->setFont(AppFonts::icons(wholePixels(icon)));
    chip->setStyleSheet(QStringLiteral("background: #F0F4FF; color: #374151; border-radius: %1px;")
                            .arg(wholePixels(icon * 0.8)));
    auto* text = new ElidedLabel(entry.text, row);
    text->setObjectName(QStringLiteral("contactLinkText"));
    text->setFont(paint_util::font(textSize, 500));
    QFont underlined = text->font();
    underlined.setUnderline(true);
    text->setFont(underlined);
    // Inside the row, a button, a child paints with the button's text colour unless told
    // otherwise: the page's white on the dark program, black on a plain one.
    text->setForegroundRole(QPalette::WindowText);
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(kLinkBlue));
    text->setPalette(pal);
    auto* open = new QLabel(QString(QChar(MaterialIcons::kOpenInNew)), row);
    open->setObjectName(QStringLiteral("contactOpenMark"));
    open->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kLinkBlue).name()));
    open->setFont(AppFonts::icons(wholePixels(0.6 * icon)));
    line->addWidget(chip);
    // The text takes the free width, which keeps the open mark at the row's right end.
    line->addWidget(text, 1);
    line->addWidget(open);
    // A link the host cannot open is said for 4 s, as the help screen does; the row stays.
    QObject::connect(row, &QAbstractButton::clicked, row, [row, &launcher, entry] {
        // The entry is captured by value, since the caller's may be gone by the time of the click.
        // With the row as context object, the handler goes when the row goes.
        if (const std::optional<QString> failure = ContactInfoDialog::openEntry(launcher, entry))
            showTransientMessage(row, *failure, true);
    });
    return row;
}

QWidget* makeInfoRow(char16_t icon, const QString& text, bool compact, const ResponsiveUtils& r,
                     QWidget* parent) {
    const double textSize = compact ? 0.9 * r.smallTextSize() : r.smallTextSize();
    const double iconSize = compact ? 0.8 * r.smallIconSize() : r.smallIconSize();
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* mark = new QLabel(QString(QChar(icon)), row);
    mark->setFont(AppFonts::icons(iconSize));
    mark->setStyleSheet(QStringLiteral("color: #374151;"));
    mark->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto* words = new QLabel(row);
    // Set before the text: a label left to guess the format could read a text with angle brackets
    // as markup.
    words->setTextFormat(Qt::PlainText);
    words->setText(text);
    words->setWordWrap(true);
    words->setFont(paint_util::font(textSize));
    words->setStyleSheet(QStringLiteral("color: #374151;"));
    words->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    line->addWidget(mark, 0, Qt::AlignTop);
    line->addWidget(words, 1);
    return row;
}

QWidget* makeNoContactRow(bool compact, const ResponsiveUtils& r, QWidget* parent) {
    QWidget* row = makeInfoRow(MaterialIcons::kInfo, noContactText(), compact, r, parent);
    // The name tells this row apart from the other info rows, which carry none.
    row->setObjectName(QStringLiteral("noSupportContact"));
    return row;
}

ContactInfoDialog::ContactInfoDialog(UrlLauncher& launcher, double windowWidth, QWidget* parent)
    : QDialog(parent), compact_(isCompactContactPanel(windowWidth)) {
    // The sizes are taken from the parent where there is one, as the dialog being built has not
    // been laid out yet.
    const ResponsiveUtils r = responsiveUtilsFor(parent != nullptr ? parent : this);
    // The width follows the window's at the time of opening, 800 px for a window of 1000, and does
    // not change with it afterwards.
    setFixedWidth(wholePixels(0.8 * windowWidth));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("contactHeader"));
    // The selector names the header, so the gradient stays off the labels inside it.
    header->setStyleSheet(
        QStringLiteral("#contactHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                       "stop:0 #374151, stop:1 #1F2937); }"));
    auto* headerRow = new QHBoxLayout(header);
    auto* logo = new QLabel(header);
    const QPixmap pixmap(logoPath());
    // A missing or unreadable picture gives a null pixmap; the label then stays empty and the
    // names beside it are unaffected.
    hasLogo_ = !pixmap.isNull();
    const int iconSide = wholePixels(r.iconSize());
    if (hasLogo_)
        logo->setPixmap(
            pixmap.scaled(iconSide, iconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    headerRow->addWidget(logo);
    auto* names = new QVBoxLayout;
    auto* product = new QLabel(QStringLiteral("Korvex"), header);
    product->setFont(paint_util::font(compact_ ? r.subtitleSize() * 0.9 : r.subtitleSize(), 700));
    product->setStyleSheet(QStringLiteral("color: white;"));
    auto* subtitle = new QLabel(QStringLiteral("Contact Information"), header);
    subtitle->setFont(paint_util::font(compact_ ? r.smallTextSize() * 0.9 : r.smallTextSize()));
    subtitle->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 204);"));
    names->addWidget(product);
    names->addWidget(subtitle);
    headerRow->addLayout(names, 1);
    column->addWidget(header);

    auto* card = new QWidget(this);
    auto* list = new QVBoxLayout(card);
    list->setSpacing(wholePixels(0.75 * r.smallPadding()));
    for (const ContactEntry& entry : contactEntries()) {
        QAbstractButton* row = makeContactRow(launcher, entry, compact_, r, card);
        list->addWidget(row);
        // rows_ keeps plain pointers in the order shown; the card owns the buttons.
        rows_.push_back(row);
    }
    // No entry at all means no row was made above, so the card would otherwise be blank.
    if (rows_.empty())
        list->addWidget(makeNoContactRow(compact_, r, card));
    column->addWidget(card);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setFixedHeight(wholePixels(r.buttonHeight()));
    close->setStyleSheet(QStringLiteral(
        "QPushButton { background: #374151; color: white; font-weight: bold; border: none; }"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close);
    close_ = close;
}

}  // namespace korvex
