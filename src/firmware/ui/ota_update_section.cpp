/*
 * Draws the firmware update panel and carries its clicks to the service. The constructor builds
 * four stacked pages once; after that refresh() asks the link and the service for their present
 * state, has OtaUpdateView::build decide what shows, and fills the one page that fits. Signals
 * from both sources lead back to refresh(), so a click changes no page itself: a start goes
 * through the confirmation to the service, and the new status comes back as a signal. Only the
 * short refusal message is run from here, with its own timer.
 */
#include "firmware/ui/ota_update_section.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

#include "core/ui_metrics/responsive_utils.h"
#include "firmware/firmware_link.h"
#include "firmware/ota_service.h"
#include "firmware/ui/ota_confirm_dialog.h"
#include "ui/app_fonts.h"
#include "ui/busy_spinner.h"
#include "ui/material_icons.h"
#include "ui/modal_overlay.h"
#include "ui/section_title.h"

namespace korvex {
namespace {

constexpr const char* kGreen = "#2E7D32";
// Orange 800 read too faint on the light box and under white text; orange 700 of the
// same family reads in both.
constexpr const char* kOrange = "#C2410C";
constexpr const char* kRed = "#C62828";
// Grey 700: grey 600 fell short of a readable contrast on the light grey and light blue boxes.
constexpr const char* kGrey = "#616161";

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A rounded, coloured panel for one page. The selector names the frame because QLabel is a QFrame
// as well: a bare QFrame rule would give each label inside its own rounded box.
QFrame* box(const char* name, const char* background, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }")
                             .arg(QLatin1String(name), QLatin1String(background)));
    return frame;
}

// A wrapping label that can be found by its object name. A null colour sets no style sheet, so the
// label keeps the colour it inherits; callers that want a full style of their own pass null and
// set it afterwards.
QLabel* line(const char* name, const QString& text, const char* colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    if (colour)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
    return label;
}

QLabel* icon(char16_t glyph, const char* colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(AppFonts::glyphIcon(glyph, 18, QColor(QLatin1String(colour))).pixmap(18, 18));
    return label;
}

// An icon and a text in one row; the row is the widget to show or hide.
QWidget* iconRow(char16_t glyph, const char* colour, QLabel* text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(icon(glyph, colour, row));
    // The text arrives with the page as its parent and moves under the row, so hiding the row
    // hides both.
    text->setParent(row);
    layout->addWidget(text, 1);
    return row;
}

}  // namespace

// The order matters: the pages must exist before refresh() writes to them, and the signals must be
// connected before the manifest is loaded, or a change announced during the load would be missed.
// The service is kept as a reference and must outlive the section; the link is held weakly and may
// go first.
OtaUpdateSection::OtaUpdateSection(FirmwareLink* link, bool connected, OtaService& service,
                                   QWidget* parent)
    : QWidget(parent), link_(link), connected_(connected), service_(service) {
    setObjectName("otaUpdateSection");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    // Titled as the other sections of the panel that holds it.
    heading_ = makeSectionTitle(QString::fromLatin1(OtaUpdateView::kHeading), this);
    heading_->setObjectName("otaHeading");
    column->addWidget(heading_);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName("otaPages");
    column->addWidget(pages_);
    buildIdlePage();
    buildProgressPage();
    buildCompletePage();
    buildErrorPage();

    transient_ = line("otaTransientMessage", QString::fromLatin1(OtaUpdateView::kUpdateRefused),
                      nullptr, this);
    transient_->setStyleSheet(
        QStringLiteral("background: %1; color: white; padding: 6px; border-radius: 4px;")
            .arg(QLatin1String(kOrange)));
    transient_->hide();
    column->addWidget(transient_);

    transientTimer_.setSingleShot(true);
    connect(&transientTimer_, &QTimer::timeout, this, &OtaUpdateSection::onTransientMessageElapsed);

    connect(&service_, &OtaService::statusChanged, this, &OtaUpdateSection::refresh);
    connect(&service_, &OtaService::manifestChanged, this, &OtaUpdateSection::refresh);
    if (link_)
        connect(link_, &FirmwareLink::deviceInfoChanged, this, &OtaUpdateSection::refresh);

    refresh();
    // The manifest is read again each time the sheet opens.
    service_.loadManifest();
}

// Makes the idle page with all its possible lines at once. refresh() later shows or hides them, so
// the order in which they are added here is their order on screen, whatever combination shows.
void OtaUpdateSection::buildIdlePage() {
    auto* page = box("otaIdleBox", "#F5F5F5", pages_);
    idlePage_ = page;
    auto* layout = new QVBoxLayout(page);

    currentVersion_ = line("otaCurrentVersion", {}, nullptr, page);
    layout->addWidget(iconRow(MaterialIcons::kMemory, kGrey, currentVersion_, page));
    legacyNote_ =
        line("otaLegacyNote", QString::fromLatin1(OtaUpdateView::kLegacyNote), kOrange, page);
    layout->addWidget(legacyNote_);
    updateAvailable_ = line("otaUpdateAvailable", {}, kGreen, page);
    layout->addWidget(updateAvailable_);
    releaseNotes_ = line("otaReleaseNotes", {}, kGrey, page);
    QFont notesFont = releaseNotes_->font();
    notesFont.setItalic(true);
    releaseNotes_->setFont(notesFont);
    layout->addWidget(releaseNotes_);

    updateButton_ = new QPushButton(QString::fromLatin1(OtaUpdateView::kUpdateButton), page);
    updateButton_->setObjectName("otaUpdateButton");
    // The style's own reload icon is coloured and sank the white text's contrast.
    updateButton_->setIcon(AppFonts::glyphIcon(MaterialIcons::kFileDownload, 18, Qt::white));
    updateButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateButton_->setStyleSheet(
        // Without a border of its own the style keeps its lighter bevel under the white text.
        QStringLiteral("QPushButton { background: %1; color: white; padding: 8px; border: none;"
                       " border-radius: 4px; }"
                       "QPushButton:disabled { background: #BDBDBD; color: #EEEEEE; }")
            .arg(QLatin1String(kGreen)));
    connect(updateButton_, &QPushButton::clicked, this, &OtaUpdateSection::startUpdate);
    layout->addWidget(updateButton_);
    incompatible_ =
        line("otaIncompatible", QString::fromLatin1(OtaUpdateView::kIncompatible), kRed, page);
    layout->addWidget(incompatible_);

    noManifest_ =
        line("otaNoManifest", QString::fromLatin1(OtaUpdateView::kNoManifest), kGrey, page);
    layout->addWidget(noManifest_);
    auto* upToDateText =
        line("otaUpToDateText", QString::fromLatin1(OtaUpdateView::kUpToDate), kGreen, page);
    // upToDate_ holds the row and not the label, so the tick and the text show and hide together.
    upToDate_ = iconRow(MaterialIcons::kCheckCircle, kGreen, upToDateText, page);
    upToDate_->setObjectName("otaUpToDate");
    layout->addWidget(upToDate_);
    connectPrompt_ =
        line("otaConnectPrompt", QString::fromLatin1(OtaUpdateView::kConnectPrompt), kGrey, page);
    layout->addWidget(connectPrompt_);
    pages_->addWidget(page);
}

// Makes the page for a running update. The changing labels start empty, and refresh() fills them
// from each status, hiding the chunk and elapsed lines while their texts are empty.
void OtaUpdateSection::buildProgressPage() {
    auto* page = box("otaProgressBox", "#E3F2FD", pages_);
    progressPage_ = page;
    auto* layout = new QVBoxLayout(page);

    auto* phaseRow = new QHBoxLayout;
    // A turning arc in the box's blue; it turns only while the progress view shows.
    spinner_ = new BusySpinner(18, QColor(0x19, 0x76, 0xD2), page);
    spinner_->setObjectName("otaSpinner");
    phaseRow->addWidget(spinner_);
    phaseLabel_ = line("otaPhase", {}, nullptr, page);
    phaseRow->addWidget(phaseLabel_, 1);
    layout->addLayout(phaseRow);

    progressBar_ = new QProgressBar(page);
    progressBar_->setObjectName("otaProgressBar");
    // Steps of a tenth of a percent, so a long transfer moves the bar more finely than whole
    // percents would. refresh() scales the 0..1 progress by the same 1000, so the two must change
    // together.
    progressBar_->setRange(0, 1000);
    progressBar_->setTextVisible(false);
    layout->addWidget(progressBar_);

    auto* numbers = new QHBoxLayout;
    progressText_ = line("otaProgressText", {}, nullptr, page);
    QFont bold = progressText_->font();
    bold.setBold(true);
    progressText_->setFont(bold);
    numbers->addWidget(progressText_);
    numbers->addStretch(1);
    chunkText_ = line("otaChunkText", {}, nullptr, page);
    chunkText_->setWordWrap(false);
    numbers->addWidget(chunkText_);
    layout->addLayout(numbers);

    elapsed_ = line("otaElapsed", {}, kGrey, page);
    layout->addWidget(elapsed_);
    auto* warning = line("otaDoNotDisconnect", QString::fromLatin1(OtaUpdateView::kDoNotDisconnect),
                         nullptr, page);
    warning->setStyleSheet(
        QStringLiteral("background: %1; color: white; padding: 6px; border-radius: 4px;")
            .arg(QLatin1String(kOrange)));
    layout->addWidget(warning);
    pages_->addWidget(page);
}

void OtaUpdateSection::buildCompletePage() {
    auto* page = box("otaCompleteBox", "#E8F5E9", pages_);
    completePage_ = page;
    auto* layout = new QVBoxLayout(page);
    auto* title =
        line("otaCompleteTitle", QString::fromLatin1(OtaUpdateView::kCompleteTitle), kGreen, page);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(iconRow(MaterialIcons::kCheckCircle, kGreen, title, page));
    completeVersion_ = line("otaCompleteVersion", {}, nullptr, page);
    layout->addWidget(completeVersion_);
    layout->addWidget(
        line("otaRestartNote", QString::fromLatin1(OtaUpdateView::kRestartNote), kGrey, page));
    completeDismiss_ = new QPushButton(QStringLiteral("Dismiss"), page);
    completeDismiss_->setObjectName("otaCompleteDismiss");
    completeDismiss_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button does not switch pages: it resets the service, and the page follows the status
    // that refresh() reads next.
    connect(completeDismiss_, &QPushButton::clicked, this, [this] { service_.reset(); });
    layout->addWidget(completeDismiss_);
    pages_->addWidget(page);
}

// Makes the page for a failed update, with two ways out: Dismiss resets the service, Retry goes
// through the same confirmation as a first start.
void OtaUpdateSection::buildErrorPage() {
    auto* page = box("otaErrorBox", "#FFEBEE", pages_);
    errorPage_ = page;
    auto* layout = new QVBoxLayout(page);
    auto* title =
        line("otaErrorTitle", QString::fromLatin1(OtaUpdateView::kErrorTitle), kRed, page);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(iconRow(MaterialIcons::kError, kRed, title, page));
    errorMessage_ = line("otaErrorMessage", {}, nullptr, page);
    layout->addWidget(errorMessage_);

    auto* buttons = new QHBoxLayout;
    errorDismiss_ = new QPushButton(QStringLiteral("Dismiss"), page);
    errorDismiss_->setObjectName("otaErrorDismiss");
    errorDismiss_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: "
                                                "1px solid %1; color: %1; padding: 6px; }")
                                     .arg(QLatin1String(kRed)));
    retryButton_ = new QPushButton(QStringLiteral("Retry"), page);
    retryButton_->setObjectName("otaRetryButton");
    retryButton_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; padding: 6px; border: none;"
                       " border-radius: 4px; }"
                       "QPushButton:disabled { background: #BDBDBD; color: #EEEEEE; }")
            .arg(QLatin1String(kRed)));
    buttons->addWidget(errorDismiss_, 1);
    buttons->addWidget(retryButton_, 1);
    layout->addLayout(buttons);
    connect(errorDismiss_, &QPushButton::clicked, this, [this] { service_.reset(); });
    connect(retryButton_, &QPushButton::clicked, this, &OtaUpdateSection::startUpdate);
    pages_->addWidget(page);
}

// Redraws from scratch: builds a new view, turns to its page and sets everything on that page that
// can vary. The other pages keep their old texts unseen, so a field added to a page must be set in
// its own case here, also when it is empty or off.
void OtaUpdateSection::refresh() {
    // link_ turns null when the link object is destroyed, so it is tested on each call, and a
    // vanished link counts as an unknown identity. connected_ by contrast stays as given to the
    // constructor.
    const std::optional<DeviceInfo> identity = link_ ? link_->deviceInfo() : std::nullopt;
    view_ = OtaUpdateView::build(identity, service_.manifest(), service_.status(), connected_);

    switch (view_.kind) {
        case OtaUpdateView::Kind::idle: {
            const OtaUpdateView::Idle& v = view_.idle;
            pages_->setCurrentWidget(idlePage_);
            currentVersion_->setText(qs(v.currentVersionLine));
            legacyNote_->setVisible(v.legacyNote);
            updateAvailable_->setText(qs(v.updateAvailableLine));
            updateAvailable_->setVisible(v.updateAvailable);
            releaseNotes_->setText(qs(v.releaseNotes));
            releaseNotes_->setVisible(v.updateAvailable && !v.releaseNotes.empty());
            updateButton_->setVisible(v.updateAvailable);
            // Shown but greyed out when there was no link or the model does not fit.
            updateButton_->setEnabled(v.updateButtonEnabled);
            incompatible_->setVisible(v.incompatibleLine);
            noManifest_->setVisible(v.noManifestLine);
            upToDate_->setVisible(v.upToDateLine);
            connectPrompt_->setVisible(v.connectPromptLine);
            break;
        }
        case OtaUpdateView::Kind::progress: {
            const OtaUpdateView::Progress& v = view_.progress;
            pages_->setCurrentWidget(progressPage_);
            phaseLabel_->setText(qs(v.phaseLabel));
            // Rounded to the nearest step: 0.3756 gives 376, which a plain cast would cut to 375.
            progressBar_->setValue(int(std::lround(v.progress * 1000)));
            progressText_->setText(qs(v.progressText));
            chunkText_->setText(qs(v.chunkLine));
            chunkText_->setVisible(!v.chunkLine.empty());
            elapsed_->setText(qs(v.elapsedLine));
            elapsed_->setVisible(!v.elapsedLine.empty());
            break;
        }
        case OtaUpdateView::Kind::complete:
            pages_->setCurrentWidget(completePage_);
            completeVersion_->setText(qs(view_.complete.versionLine));
            break;
        case OtaUpdateView::Kind::error:
            pages_->setCurrentWidget(errorPage_);
            errorMessage_->setText(qs(view_.error.message));
            retryButton_->setEnabled(view_.error.retryEnabled);
            break;
    }
}

// Opens the confirmation, for the update button and for Retry alike. Nothing reaches the service
// until the dialog is accepted; a rejected one just clears confirm_.
void OtaUpdateSection::startUpdate() {
    if (confirm_)
        return;  // one confirmation at a time
    confirm_ = new OtaConfirmDialog(this);
    // Answered, it is no longer open, whenever its layer goes.
    connect(confirm_, &QDialog::finished, this, [this] { confirm_ = nullptr; });
    connect(confirm_, &QDialog::accepted, this, &OtaUpdateSection::performUpdate);
    // In the window's modal layer, which dims the sheet behind it; a tap outside cancels.
    openDialogInLayer(confirm_, this, true);
}

// Runs after the confirmation is accepted. The link may have gone while the dialog stood open, so
// it is looked at again here; without one the start counts as refused and only the message shows.
void OtaUpdateSection::performUpdate() {
    if (!link_) {
        showTransientMessage();
        return;
    }
    // The update can outlast this section, so the callback holds it through a QPointer that turns
    // null on destruction. The order of tests in the callback matters: the service pointer is read
    // only after self is found alive, since the service has to outlive the section but need not
    // outlive the callback.
    QPointer<OtaUpdateSection> self(this);
    OtaService* service = &service_;
    service_.startUpdate(*link_, [self, service](bool completed) {
        // The status views show every other outcome; a refused start (one already running)
        // shows nowhere else.
        if (!completed && self && service->status().phase != OtaPhase::error)
            self->showTransientMessage();
    });
}

void OtaUpdateSection::showTransientMessage() {
    transient_->show();
    // Starting a running timer begins its span anew: a second refusal 3 s after the first keeps
    // the message up until 7 s, not 4 s.
    transientTimer_.start(kTransientMessageMs);
}

void OtaUpdateSection::onTransientMessageElapsed() {
    // On a timeout the single-shot timer has stopped already; called directly, this keeps a
    // pending timeout from firing later.
    transientTimer_.stop();
    transient_->hide();
}

// Sizes are taken here and not in the constructor, because only a shown section is sure to sit in
// its final window. A later resize of the window changes nothing here until the next show.
void OtaUpdateSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applySizes();
}

void OtaUpdateSection::applySizes() {
    const QWidget* w = window();
    const ResponsiveUtils sizes(w->width(), w->height());
    const int buttonHeight = std::max(1, int(std::lround(sizes.buttonHeight())));
    for (QPushButton* button : {updateButton_, completeDismiss_, errorDismiss_, retryButton_})
        button->setMinimumHeight(buttonHeight);
}

}  // namespace korvex
