/*
 * Lays out one certificate card inside a scrolling page and turns that card into a PNG to save or
 * share. The constructor builds everything once from the content it receives; after that only the
 * processing flag and the two buttons change. Both actions take the flag, capture the card, write
 * the bytes and give the flag back. Saving asks for a path before it writes, while sharing writes
 * a temporary file first and then opens the share sheet. Their callbacks hold a guarded pointer,
 * because the page may be gone by the time an answer arrives.
 */
#include "games/ui/match_certificate_screen.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/assets_dir.h"
#include "core/settings/support_contacts.h"
#include "core/clock.h"
#include "core/logging/app_logger.h"
#include "games/ui/certificate_screens.h"
#include "platform/file_dialogs.h"
#include "platform/user_folders.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/transient_message.h"

namespace korvex {

namespace {

const QColor kInk(0x21, 0x21, 0x21);
const QColor kBlue(0x19, 0x76, 0xD2);

// Plain text format keeps a name such as "<b>Ann</b>" literal instead of rendering it as markup.
// The colour goes through name(), which yields #rrggbb, so an alpha value in `c` would be dropped.
QLabel* line(const QString& s, QWidget* parent, int px, bool bold = false, QColor c = kInk) {
    auto* l = new QLabel(s, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(c.name()));
    return l;
}

// The character is drawn with the icon font; in a normal text font the same code would show as an
// unrelated or empty box.
QLabel* glyph(char16_t g, int px, QWidget* parent) {
    auto* l = new QLabel(QString(QChar(g)), parent);
    l->setObjectName(QStringLiteral("icon"));
    l->setTextFormat(Qt::PlainText);
    l->setFont(AppFonts::icons(px));
    l->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(kBlue.name()));
    return l;
}

}  // namespace

// The name holds the day and no time, so two certificates made on one day get the same name.
QString CertificateScreen::fileName(const DateTime& now) {
    return QStringLiteral("korvex_certificate_") +
           QString::fromStdString(formatDate(now, "yyyyMMdd")) + QStringLiteral(".png");
}

// `c` is moved into content_ first, so the body must read its texts from content_ and not from the
// emptied parameter.
CertificateScreen::CertificateScreen(MatchCertificateContent c, std::function<void()> onBack,
                                     QWidget* parent)
    : QWidget(parent), content_(std::move(c)) {
    setObjectName(QStringLiteral("matchCertificateScreen"));
    AppFonts::ensureLoaded();
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("certificateAppBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("#certificateAppBar { background:#1C2433; }"));
    auto* barRow = new QHBoxLayout(bar);
    auto* back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("certificateBackArrow"));
    AppFonts::setGlyph(back, MaterialIcons::kArrowBack, 22);
    back->setFlat(true);
    back->setStyleSheet(QStringLiteral("QPushButton { color:white; border:none; }"));
    // The lambda keeps its own copy of onBack. Calling an empty std::function throws, hence the
    // test.
    connect(back, &QPushButton::clicked, this, [onBack] {
        if (onBack)
            onBack();
    });
    barRow->addWidget(back);
    barRow->addWidget(line(QStringLiteral("Congratulations!"), bar, 20, true, Qt::white));
    barRow->addStretch();
    root->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Made without a parent: the scroll area takes ownership in setWidget() below.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);

    card_ = new QFrame(content);
    card_->setObjectName(QStringLiteral("matchCertificateCard"));
    // The selector names the card alone; without it the border would also be drawn around the
    // labels inside.
    card_->setStyleSheet(
        QStringLiteral("#matchCertificateCard { background:white; border:2px "
                       "solid #1976D2; border-radius:16px; }"));
    // A fixed width keeps the line breaks, and so the picture, the same in any window size. The
    // minimum height further down is worked out for this same 480.
    card_->setFixedWidth(480);
    auto* cardColumn = new QVBoxLayout(card_);
    cardColumn->setContentsMargins(28, 24, 28, 24);
    cardColumn->setSpacing(8);
    auto* brand = new QHBoxLayout;
    brand->addStretch();
    auto* logo = new QLabel(card_);
    logo->setObjectName(QStringLiteral("certificateLogo"));
    const QPixmap picture(assetsRoot() + QStringLiteral("/logo.png"));
    const int logoSize = 70;
    // If the logo file can't be read, the label stays empty but keeps its 70 by 70 place, so the
    // brand row does not shift.
    if (!picture.isNull())
        logo->setPixmap(
            picture.scaled(logoSize, logoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setFixedSize(logoSize, logoSize);
    brand->addWidget(logo);
    brand->addWidget(line(QStringLiteral("Korvex"), card_, 26, true));
    brand->addStretch();
    cardColumn->addLayout(brand);
    QLabel* heading = line(QStringLiteral("CERTIFICATE OF ACHIEVEMENT"), card_, 18, true);
    // font() returns a copy, so the spacing takes effect only once the changed font is set back on
    // the label.
    QFont hf = heading->font();
    hf.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    heading->setFont(hf);
    cardColumn->addWidget(heading);
    cardColumn->addWidget(line(QStringLiteral("This is to certify that"), card_, 14));
    QLabel* name = line(QString::fromStdString(content_.name), card_, 28, true, kBlue);
    name->setObjectName(QStringLiteral("certificateName"));
    cardColumn->addWidget(name);
    cardColumn->addWidget(line(QStringLiteral("Age: %1").arg(content_.age), card_, 14));
    cardColumn->addWidget(line(QStringLiteral("has successfully completed"), card_, 14));
    cardColumn->addWidget(line(QString::fromStdString(content_.modeLabel), card_, 16, true));
    cardColumn->addWidget(line(QStringLiteral("with a score of"), card_, 14));
    QLabel* score = line(QString::fromStdString(content_.scoreText), card_, 19, true, kBlue);
    score->setObjectName(QStringLiteral("certificateScore"));
    // This replaces the style sheet that line() gave the label, so the text colour has to be
    // repeated here.
    score->setStyleSheet(
        QStringLiteral("#certificateScore { color:#1976D2; background:#E3F2FD; "
                       "border-radius:8px; padding:6px 16px; }"));
    cardColumn->addWidget(score, 0, Qt::AlignHCenter);
    // The card carries the day the match began, while the file name uses the current day. A match
    // begun before midnight and saved after it shows two different dates.
    QLabel* on = line(QStringLiteral("on ") +
                          QString::fromStdString(formatDate(content_.matchStart, "MMMM dd, yyyy")),
                      card_, 14);
    on->setObjectName(QStringLiteral("certificateDate"));
    cardColumn->addWidget(on);
    // Where to find the club or distributor behind this station, when its settings name a web
    // address or a mail address. A picture that is kept and shared names no one else: without
    // either, the card ends with its date.
    const SupportContacts contacts = readSupportContacts();
    if (contacts.web || !contacts.email.isEmpty()) {
        auto* divider = new QFrame(card_);
        divider->setObjectName(QStringLiteral("certificateContactDivider"));
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background:#E0E0E0; border:none;"));
        cardColumn->addWidget(divider);
        cardColumn->addWidget(line(QStringLiteral("Stay Connected"), card_, 14, true));
        // Adds one centred row of icon and text to the card. It captures locals by reference,
        // which holds because it is called only within this constructor.
        const auto contact = [&](char16_t g, const QString& text) {
            auto* r = new QHBoxLayout;
            r->addStretch();
            r->addWidget(glyph(g, 16, card_));
            QLabel* l = line(text, card_, 13);
            l->setObjectName(QStringLiteral("certificateContact"));
            l->setWordWrap(false);
            r->addWidget(l);
            r->addStretch();
            cardColumn->addLayout(r);
        };
        // Each row has its own test, since a station may have just one of the two addresses.
        if (contacts.web)
            contact(MaterialIcons::kLanguage, contacts.web->display);
        if (!contacts.email.isEmpty())
            contact(MaterialIcons::kEmail, contacts.email);
    }
    // Wrapped lines make the card's height depend on its width; never squeeze it below that.
    card_->setMinimumHeight(std::max(0, cardColumn->heightForWidth(480)));
    column->addWidget(card_, 0, Qt::AlignHCenter);

    column->addSpacing(16);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    save_ = new QPushButton(QStringLiteral("Save"), content);
    save_->setObjectName(QStringLiteral("certificateSave"));
    share_ = new QPushButton(QStringLiteral("Share"), content);
    share_->setObjectName(QStringLiteral("certificateShare"));
    // Both buttons must exist by now, as tintButtonIcons() returns without doing anything while
    // either is null.
    tintButtonIcons();
    // Filled in the certificate's blue, white text and icon, on either theme's page; greyed
    // while a picture is being made.
    for (QPushButton* b : {save_, share_}) {
        b->setMinimumSize(140, 44);
        b->setCursor(Qt::PointingHandCursor);
        // darker(120) divides the brightness by 1.2 for the pressed state: the blue's 210 becomes
        // 175.
        b->setStyleSheet(QStringLiteral(
            "QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
            "font-size: 15px; font-weight: bold; padding: 0 20px; }"
            "QPushButton:pressed { background: %2; }"
            "QPushButton:disabled { background: #B0BEC5; color: #F5F7F8; }")
                             .arg(kBlue.name(), kBlue.darker(120).name()));
        buttons->addWidget(b);
    }
    buttons->addStretch();
    column->addLayout(buttons);
    column->addStretch();
    // Called after the layout is filled, as Qt asks that the widget have its layout before it is
    // handed to the scroll area.
    scroll->setWidget(content);
    root->addWidget(scroll, 1);
    connect(save_, &QPushButton::clicked, this, &CertificateScreen::captureCertificate);
    connect(share_, &QPushButton::clicked, this, &CertificateScreen::shareCertificate);
}

void CertificateScreen::tintButtonIcons() {
    if (!save_ || !share_)
        return;
    // White on the buttons' blue, as their text.
    save_->setIcon(AppFonts::glyphIcon(MaterialIcons::kSave, 20, Qt::white));
    share_->setIcon(AppFonts::glyphIcon(MaterialIcons::kShare, 20, Qt::white));
}

// The disabled buttons stop clicks; the flag also stops direct calls to the two public methods,
// which test it first.
void CertificateScreen::setProcessing(bool on) {
    processing_ = on;
    save_->setEnabled(!on);
    share_->setEnabled(!on);
}

// The picture is taken before the dialog opens, so the saved file shows the card as it was at the
// click, however long the user takes to choose a path.
void CertificateScreen::captureCertificate() {
    if (processing_)
        return;
    setProcessing(true);
    const QByteArray png = capturePng(card_, 3.0);
    if (png.isEmpty()) {
        // No picture: nothing is written and nothing is said.
        setProcessing(false);
        return;
    }
    FileDialogRequest request;
    request.title = QStringLiteral("Save Certificate");
    request.suggestedName = fileName(Clock::nowLocal());
    // Without a known downloads folder the request carries an empty start folder.
    request.startFolder = downloadsFolder().value_or(QString());
    request.filterExtensions = {QStringLiteral("png")};
    QPointer<CertificateScreen> self(this);
    // The callback owns its copy of the PNG bytes and reaches the page only through `self`, so it
    // does not depend on the page outliving the dialog.
    fileDialogs().saveFile(this, request, [self, png](std::optional<QString> path) {
        if (!self)
            return;
        // No path means the user gave none: nothing is written and no message appears.
        if (path) {
            const QString error = writeFileAtomically(*path, png);
            if (error.isEmpty()) {
                showTransientMessage(self, QStringLiteral("Certificate saved successfully!"));
            } else {
                AppLogger::logError("Error capturing certificate: " + error.toStdString());
                showTransientMessage(
                    self, QStringLiteral("Failed to save certificate. Please try again."), true);
            }
        }
        // Reached whether the file was saved, failed or was not wanted, so the buttons come back
        // in each case.
        self->setProcessing(false);
    });
}

// Unlike saving, an empty picture is reported here, because the user gets no dialog that would
// show something happened.
void CertificateScreen::shareCertificate() {
    if (processing_)
        return;
    setProcessing(true);
    const QByteArray png = capturePng(card_, 3.0);
    const QString path = QDir::tempPath() + QLatin1Char('/') + fileName(Clock::nowLocal());
    // An empty picture skips the write and supplies its own reason, so both failures run through
    // the one branch below.
    const QString error =
        png.isEmpty() ? QStringLiteral("no picture") : writeFileAtomically(path, png);
    if (!error.isEmpty()) {
        AppLogger::logError("Error sharing certificate: " + error.toStdString());
        showTransientMessage(this, QStringLiteral("Failed to share certificate. Please try again."),
                             true);
        setProcessing(false);
        return;
    }
    // The flag stays set while the share sheet is open; the callback releases it, with or without
    // an error in the result.
    QPointer<CertificateScreen> self(this);
    shareSheet().shareFiles(
        this, {path}, QStringLiteral("My Korvex Achievement"), [self](ShareResult result) {
            if (!self)
                return;
            if (!result.error.isEmpty()) {
                AppLogger::logError("Error sharing certificate: " + result.error.toStdString());
                showTransientMessage(
                    self, QStringLiteral("Failed to share certificate. Please try again."), true);
            }
            self->setProcessing(false);
        });
}

}  // namespace korvex
