#include "review/ui/session_review_screen.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/jobs/background_job.h"
#include "core/ui_metrics/responsive_utils.h"
#include "review/capture_document.h"
#include "review/review_layout.h"
#include "review/ui/review_pages.h"
#include "ui/app_fonts.h"
#include "ui/job_progress_panel.h"
#include "ui/layer_dialogs.h"
#include "ui/material_icons.h"
#include "ui/modal_overlay.h"
#include "ui/navigator.h"
#include "ui/transient_message.h"

namespace korvex {

namespace {

// Stand-ins for collaborators the program does not have yet: each action then fails with a
// plain reason instead of doing nothing.
struct MissingReports : ReviewReports {
    [[noreturn]] static ReportDocument missing() {
        throw std::runtime_error("PDF reports are not available in this build");
    }
    ReportDocument multiPage(const ReportInputs&) override { missing(); }
    ReportDocument singlePage(const ReportInputs&) override { missing(); }
    ReportDocument pieChart(const ReportInputs&) override { missing(); }
};
struct MissingSaver : PdfSaving {
    void save(const QByteArray&, const QString&, OutcomeHandler done) override {
        done(ActionOutcome::failed(QStringLiteral("Exception: PDF saving is not available")));
    }
};
struct MissingCsv : CsvExporting {
    void exportSession(const CsvExportInput&, OutcomeHandler done) override {
        done(ActionOutcome::failed(QStringLiteral("Exception: CSV export is not available")));
    }
};
// The desktop share sheet of the platform layer, shared without owning it.
std::shared_ptr<ShareSheet> programShareSheet() {
    return std::shared_ptr<ShareSheet>(&shareSheet(), [](ShareSheet*) {});
}

class ScreenActionsView : public ReviewActionsView {
public:
    explicit ScreenActionsView(
        SessionReviewScreen* screen,
        std::function<void(QWidget*, std::function<void(std::optional<QString>)>)> chooser)
        : screen_(screen), chooser_(std::move(chooser)) {}
    bool isOpen() const override { return screen_ && isStillShown(screen_); }
    void showMessage(const QString& text) override {
        if (isOpen())
            showTransientMessage(screen_, text);
    }
    void afterPaint(std::function<void()> work) override {
        // The message is painted now, so the user sees it before the work blocks the loop.
        if (isOpen()) {
            if (auto* bar = TransientMessage::shownIn(screen_))
                bar->repaint();
        }
        QTimer::singleShot(0, qApp, std::move(work));
    }
    void chooseShareTarget(std::function<void(std::optional<QString>)> chosen) override {
        if (!isOpen())
            return;
        if (auto* capture = screen_->pageCapture())
            capture->setView(screen_->pager()->size(), screen_->currentPage(),
                             screen_->window()->size());
        chooser_(screen_, std::move(chosen));
    }
    void showProgress(BackgroundJob* job) override {
        if (!isOpen()) {
            job->cancel();
            return;
        }
        job->cancelWhenDestroyed(screen_);
        showJobProgress(screen_, job, QString::fromUtf8(kPdfProgressTitle));
    }
    void showCsvSuccess(const QString& path) override {
        if (!isOpen())
            return;
        // In the window's layer, over the dimmed report: the title as the card's heading and
        // the path as plain text that wraps, however long.
        showMessageInLayer(screen_,
                           {.title = QStringLiteral("CSV Export Successful"),
                            .text = QStringLiteral("CSV file has been exported successfully.\n\nFile: ") +
                                    wrappablePath(path),
                            .buttons = {QStringLiteral("OK")},
                            .dismissible = true,
                            .objectName = QStringLiteral("csvSuccess")});
    }

private:
    QPointer<SessionReviewScreen> screen_;
    std::function<void(QWidget*, std::function<void(std::optional<QString>)>)> chooser_;
};

// The "Share to" dialog: one entry per choice; closing it is a dismissal.
void shareDialog(QWidget* host, std::function<void(std::optional<QString>)> chosen) {
    auto* dialog = new QDialog(host);
    dialog->setObjectName("shareDialog");
    dialog->setWindowTitle(QStringLiteral("Share to"));
    dialog->setMaximumWidth(360);
    // A card in the window's layer, with dark texts whatever the report's theme.
    styleAsLayerCard(dialog);
    auto* col = new QVBoxLayout(dialog);
    col->setContentsMargins(20, 20, 20, 12);
    col->setSpacing(8);
    col->addWidget(layerDialogTitle(QStringLiteral("Share to"), dialog));
    auto* list = new QListWidget(dialog);
    list->setObjectName("shareChoices");
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(
        QStringLiteral("QListWidget { background: transparent; color: #1F2937; border: none;"
                       " outline: none; }"
                       "QListWidget::item { padding: 8px 4px; border-radius: 6px; }"
                       "QListWidget::item:hover, QListWidget::item:selected {"
                       " background: #E5E7EB; color: #1F2937; }"));
    // Icons from the shipped icon face, drawn beside the text rather than inside it: a symbol
    // in the text comes from whatever font the machine has, or shows as an empty box.
    constexpr int kIconPixels = 20;
    list->setIconSize(QSize(kIconPixels, kIconPixels));
    const QColor iconColour(0xFF374151);
    // The icon font has Facebook's mark but none of WhatsApp's: a chat bubble says "message"
    // there. An envelope would say e-mail, which neither route sends.
    auto glyphFor = [](const QString& key) {
        if (key == QLatin1String("whatsapp"))
            return MaterialIcons::kChat;
        if (key == QLatin1String("facebook"))
            return MaterialIcons::kFacebook;
        if (key == QLatin1String("image"))
            return MaterialIcons::kImage;
        return MaterialIcons::kShare;
    };
    for (const ShareChoice& c : shareChoices()) {
        auto* item = new QListWidgetItem(
            AppFonts::glyphIcon(glyphFor(c.key), kIconPixels, iconColour), c.label, list);
        item->setData(Qt::UserRole, c.key);
    }
    // As tall as its entries: the card holds them all without a scroll bar.
    list->ensurePolished();
    int rows = 0;
    for (int i = 0; i < list->count(); ++i)
        rows += list->sizeHintForRow(i);
    list->setFixedHeight(rows + 2 * list->frameWidth() + 4);
    col->addWidget(list);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(list, &QListWidget::itemClicked, dialog,
                     [dialog, chosen, answered](QListWidgetItem* item) {
                         *answered = true;
                         const QString key = item->data(Qt::UserRole).toString();
                         dialog->accept();
                         chosen(key);
                     });
    QObject::connect(dialog, &QDialog::finished, dialog, [chosen, answered](int) {
        if (!*answered) {
            *answered = true;
            chosen(std::nullopt);
        }
    });
    // A press outside or Escape dismisses it, as closing its window did.
    openDialogInLayer(dialog, host, true);
}

bool isTextField(const QWidget* w) {
    if (!w)
        return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->isEditable();
    return false;
}

// One page's dot under the pager: a round button with the page's number, dark when it is the
// page in view. It paints itself: a long practice has dozens of dots, and as style-sheet buttons
// each was matched, polished and painted through the style sheet's rules on every opening.
class PageDot : public QPushButton {
public:
    PageDot(int number, QWidget* parent) : QPushButton(QString::number(number), parent) {
        setObjectName(QStringLiteral("pageDot%1").arg(number));
        setFixedSize(kSide, kSide);
    }
    QSize sizeHint() const override { return {kSide, kSide}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    void setCurrent(bool current) {
        if (property("current").toBool() == current)
            return;
        setProperty("current", current);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const bool current = property("current").toBool();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgb(current ? kDark : kLight));
        p.drawEllipse(QRectF(rect()));
        p.setPen(current ? QColor(Qt::white) : QColor::fromRgb(kDark));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    static constexpr int kSide = 32;
    static constexpr QRgb kDark = 0xFF1F2937;
    static constexpr QRgb kLight = 0xFFE5E7EB;
};

// Glyphs of the icon font for the app bar.
constexpr char16_t kIconBack = 0xe5c4;
constexpr char16_t kIconFocus = MaterialIcons::kPsychology;
constexpr char16_t kIconShare = 0xe80d;
constexpr char16_t kIconPdf = 0xe415;
constexpr char16_t kIconDocument = 0xe873;
constexpr char16_t kIconPieChart = 0xe6c4;
constexpr char16_t kIconDownload = 0xe2c4;

constexpr int kBarIconPixels = 22;

QToolButton* toolButton(const QString& name, char16_t glyph, const QString& tooltip,
                        QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QString(QChar(glyph)));
    b->setFont(AppFonts::icons(kBarIconPixels));
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    b->setStyleSheet("QToolButton { color: white; }");
    return b;
}

}  // namespace

ReviewPageCapture::ReviewPageCapture(ReviewRequest request, int totalPages, QString tempFolder,
                                     std::shared_ptr<const SessionStats> stats)
    : request_(std::move(request)),
      stats_(stats ? std::move(stats)
                   : std::make_shared<const SessionStats>(request_.series,
                                                          request_.useDecimalScoring,
                                                          request_.elapsedTime)),
      totalPages_(totalPages),
      tempFolder_(std::move(tempFolder)) {}

void ReviewPageCapture::setView(QSize pagerSize, int currentPage, QSize windowSize) {
    if (pagerSize.isValid() && !pagerSize.isEmpty())
        size_ = pagerSize;
    windowSize_ = windowSize;
    current_ = currentPage;
}

namespace {

// A page just shown has only posted its layout work: the scroll areas still carry the scroll
// bars of their first, too small guess and the rows have not yet been given their room. Deliver
// that work now, pass after pass, since settling one layout can ask for another inside it.
void settleLayout(QWidget* page) {
    constexpr int kMaxPasses = 8;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        bool pending = false;
        QList<QWidget*> widgets = page->findChildren<QWidget*>();
        widgets.prepend(page);
        for (QWidget* w : widgets) {
            if (QLayout* l = w->layout())
                pending = l->activate() || pending;
            QCoreApplication::sendPostedEvents(w, QEvent::LayoutRequest);
        }
        if (!pending)
            return;
    }
}

}  // namespace

QImage ReviewPageCapture::renderPage(int index, double pixelRatio) const {
    ReviewPageBuilder builder(request_, *stats_, totalPages_);
    if (coachCard_)
        builder.setCoachCard(coachCard_);
    // On screen a page sits inside the pager, and a window's layout margins are wider than a
    // child's: the page is laid out as a child here too, in a host that is never shown and has
    // the window's size, which the overview's arrangement reads.
    QWidget host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.resize(size_.expandedTo(windowSize_));
    QWidget* page = builder.build(index);
    page->setParent(&host);
    page->setGeometry(QRect(QPoint(0, 0), size_));
    host.show();
    settleLayout(page);
    QImage image(size_ * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    page->render(&image);
    return image;
}

void ReviewPageCapture::captureAllPages(const QString& fileName, OutcomeHandler done) {
    lastImages_.clear();
    for (int i = 0; i < totalPages_; ++i)
        lastImages_.push_back(renderPage(i));
    const QByteArray pdf = captureToPdf(lastImages_);
    if (pdf.isEmpty()) {
        qDebug().noquote() << "[ScreenToPDF] Error generating PDF: nothing was drawn";
        return done(ActionOutcome::failed(QStringLiteral("nothing was drawn")));
    }
    const ActionOutcome written = writeCaptureFile(tempFolder_, fileName, pdf);
    if (written.kind == ActionOutcome::Kind::failed)
        qDebug().noquote() << "[ScreenToPDF] Error generating PDF: " + written.value;
    done(written);
}

void ReviewPageCapture::captureCurrentPage(OutcomeHandler done) {
    lastImages_ = {renderPage(current_)};
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        lastImages_.front().save(&buffer, "PNG");
    }
    const ActionOutcome written = writeCaptureFile(tempFolder_, kCapturePngName, png);
    if (written.kind == ActionOutcome::Kind::failed)
        qDebug().noquote() << "[ScreenToPDF] Error capturing PNG: " + written.value;
    done(written);
}

SessionReviewScreen::SessionReviewScreen(ReviewRequest request, ReviewScreenDeps deps,
                                         QWidget* parent)
    : QWidget(parent),
      request_(std::move(request)),
      stats_(std::make_shared<const SessionStats>(request_.series, request_.useDecimalScoring,
                                                  request_.elapsedTime)),
      deps_(std::move(deps)),
      totalPages_(review_layout::totalPagesFor(request_.matchMode,
                                               static_cast<int>(request_.series.size()))) {
    AppFonts::ensureLoaded();
    setObjectName("sessionReview");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#sessionReview { background: %1; }")
                      .arg(QColor::fromRgba(kReviewPageColour).name()));

    ReviewCollaborators c = deps_.collaborators;
    if (!c.reports)
        c.reports = std::make_shared<MissingReports>();
    if (!c.pdfSaver)
        c.pdfSaver = std::make_shared<MissingSaver>();
    if (!c.csv)
        c.csv = std::make_shared<MissingCsv>();
    if (!c.shareSheet)
        c.shareSheet = programShareSheet();
    if (!c.coach)
        c.coach = deps_.coach;
    if (!c.capture) {
        // The figures are the screen's own: the session's shots are counted once.
        ownCapture_ = std::make_shared<ReviewPageCapture>(request_, totalPages_, QDir::tempPath(),
                                                          stats_);
        // The photographs show the coach's card as the Overview does; a capture that outlives
        // the screen draws the page without it.
        ownCapture_->setCoachCard([screen = QPointer<SessionReviewScreen>(this)](QWidget* parent) {
            return screen ? screen->buildCoachCard(parent) : nullptr;
        });
        c.capture = ownCapture_;
    }
    if (!deps_.chooseShare)
        deps_.chooseShare = shareDialog;
    actions_ = std::make_shared<ReviewActions>(
        request_, c, std::make_shared<ScreenActionsView>(this, deps_.chooseShare));

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(buildAppBar());
    pager_ = new QStackedWidget(this);
    pager_->setObjectName("reviewPager");
    builder_ = std::make_unique<ReviewPageBuilder>(request_, *stats_, totalPages_,
                                                   [this] { openFocusScreen(); });
    builder_->setCoachCard([this](QWidget* parent) { return buildCoachCard(parent); });
    // Only the first page is built before the screen shows: a long practice has dozens of
    // pages, and building them all kept the user waiting on a blank window. The others hold an
    // empty stand-in until they are first needed.
    built_.assign(static_cast<std::size_t>(totalPages_), false);
    for (int i = 0; i < totalPages_; ++i) {
        if (i == 0) {
            pager_->addWidget(builder_->build(0));
            built_[0] = true;
        } else {
            auto* standIn = new QWidget;
            standIn->setObjectName("reviewPageStandIn");
            pager_->addWidget(standIn);
        }
    }
    col->addWidget(pager_, 1);
    col->addWidget(buildIndicator());
    updateIndicator();
    qApp->installEventFilter(this);
}

SessionReviewScreen::~SessionReviewScreen() {
    qApp->removeEventFilter(this);
}

QWidget* SessionReviewScreen::buildAppBar() {
    appBar_ = new QWidget(this);
    appBar_->setObjectName("reviewAppBar");
    appBar_->setAttribute(Qt::WA_StyledBackground);
    appBar_->setStyleSheet("#reviewAppBar { background: #1F2937; }");
    appBar_->setFixedHeight(56);
    auto* row = new QHBoxLayout(appBar_);
    auto* back = toolButton("back", kIconBack, QStringLiteral("Back"), appBar_);
    connect(back, &QToolButton::clicked, this, [this] {
        if (deps_.navigator)
            deps_.navigator->popWithResult({}, this);
    });
    row->addWidget(back);
    auto* title = new QLabel(QStringLiteral("Match Report"), appBar_);
    title->setObjectName("reviewTitle");
    title->setStyleSheet("color: white; font-size: 20px; font-weight: bold;");
    row->addWidget(title, 1);
    const bool focus = stats_->hasFocusData();
    auto* lumivo = toolButton(
        "lumivo", kIconFocus,
        focus ? QStringLiteral("Lumivo Analysis") : QStringLiteral("Lumivo EEG Headband"), appBar_);
    // Filled with focus data, outlined without: both open the focus screen (its introduction of
    // the headband when the session has none), so neither is drawn faded like a button that
    // does nothing.
    lumivo->setText(QString());
    lumivo->setIcon(focus ? AppFonts::glyphIcon(kIconFocus, kBarIconPixels, Qt::white)
                          : AppFonts::glyphOutlineIcon(kIconFocus, kBarIconPixels, Qt::white));
    lumivo->setIconSize(QSize(kBarIconPixels, kBarIconPixels));
    connect(lumivo, &QToolButton::clicked, this, [this] { openFocusScreen(); });
    row->addWidget(lumivo);
    struct Action {
        const char* name;
        char16_t glyph;
        const char* tooltip;
        void (ReviewActions::*run)();
    };
    const Action list[] = {
        {"share", kIconShare, "Share Report", &ReviewActions::shareMatchReport},
        {"exportPdf", kIconPdf, "Export Multi-Page PDF", &ReviewActions::exportPDF},
        {"exportSinglePage", kIconDocument, "Export Single-Page PDF",
         &ReviewActions::exportSinglePagePDF},
        {"exportPieChart", kIconPieChart, "Export Pie Chart Analysis",
         &ReviewActions::exportPieChartPDF},
        {"exportCsv", kIconDownload, "Export CSV", &ReviewActions::exportCSV},
    };
    for (const Action& a : list) {
        auto* b = toolButton(a.name, a.glyph, QString::fromUtf8(a.tooltip), appBar_);
        auto run = a.run;
        auto actions = actions_;
        connect(b, &QToolButton::clicked, this, [actions, run] { ((*actions).*run)(); });
        row->addWidget(b);
    }
    return appBar_;
}

QWidget* SessionReviewScreen::buildIndicator() {
    auto* bar = new QWidget(this);
    bar->setObjectName("pageIndicator");
    auto* row = new QHBoxLayout(bar);
    auto* backButton = new QToolButton(bar);
    backButton->setObjectName("previousPage");
    AppFonts::setGlyph(backButton, MaterialIcons::kArrowBack, 22);
    backButton->setToolTip(QStringLiteral("Previous page"));
    connect(backButton, &QToolButton::clicked, this, &SessionReviewScreen::previousPage);
    back_ = backButton;
    row->addWidget(backButton);
    auto* scroll = new QScrollArea(bar);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(44);
    auto* dots = new QWidget;
    dots->setObjectName("pageDots");
    auto* dotRow = new QHBoxLayout(dots);
    dotRow->setContentsMargins(0, 0, 0, 0);
    dotRow->addStretch(1);
    for (int i = 0; i < totalPages_; ++i) {
        auto* dot = new PageDot(i + 1, dots);
        connect(dot, &QPushButton::clicked, this, [this, i] { goToPage(i); });
        dotRow->addWidget(dot);
        dots_.push_back(dot);
    }
    dotRow->addStretch(1);
    scroll->setWidget(dots);
    row->addWidget(scroll, 1);
    auto* forwardButton = new QToolButton(bar);
    forwardButton->setObjectName("nextPage");
    AppFonts::setGlyph(forwardButton, MaterialIcons::kArrowForward, 22);
    forwardButton->setToolTip(QStringLiteral("Next page"));
    connect(forwardButton, &QToolButton::clicked, this, &SessionReviewScreen::nextPage);
    forward_ = forwardButton;
    row->addWidget(forwardButton);
    return bar;
}

void SessionReviewScreen::updateIndicator() {
    back_->setEnabled(currentPage_ > 0);
    forward_->setEnabled(currentPage_ < totalPages_ - 1);
    for (int i = 0; i < static_cast<int>(dots_.size()); ++i)
        static_cast<PageDot*>(dots_[static_cast<std::size_t>(i)])->setCurrent(i == currentPage_);
}

namespace {

// The page turn: the old page slides out as the new one slides in. Only a picture moves; the new
// page is already the current one, so keys, actions and the capture never see a half-turned view.
class PageSlide : public QWidget {
public:
    PageSlide(QWidget* pager, QPixmap from, QPixmap to, bool forward)
        : QWidget(pager), from_(std::move(from)), to_(std::move(to)), forward_(forward) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(pager->rect());
        animation_.setStartValue(0.0);
        animation_.setEndValue(1.0);
        animation_.setDuration(kPageTurnMs);
        animation_.setEasingCurve(QEasingCurve::InOutCubic);
        connect(&animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
        connect(&animation_, &QVariantAnimation::finished, this, &QObject::deleteLater);
        show();
        raise();
        animation_.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const double t = animation_.currentValue().toDouble();
        const int w = width();
        const int shift = static_cast<int>(t * w) * (forward_ ? -1 : 1);
        p.drawPixmap(shift, 0, from_);
        p.drawPixmap(shift + (forward_ ? w : -w), 0, to_);
    }

private:
    static constexpr int kPageTurnMs = 300;
    QPixmap from_;
    QPixmap to_;
    bool forward_;
    // A child of the slide, so whoever drives the screen's animations (a test) finds it too.
    QVariantAnimation animation_{this};
};

}  // namespace

void SessionReviewScreen::goToPage(int index) {
    if (index < 0 || index >= totalPages_)
        return;
    // Built before it becomes current, so the pager never shows a stand-in, nor the slide one.
    pageWidget(index);
    const int old = currentPage_;
    currentPage_ = index;
    if (old != index && pager_->isVisible()) {
        if (slide_)
            slide_->deleteLater();
        QPixmap from = pager_->currentWidget()->grab();
        pager_->setCurrentIndex(index);
        QPixmap to = pager_->currentWidget()->grab();
        slide_ = new PageSlide(pager_, std::move(from), std::move(to), index > old);
    } else {
        pager_->setCurrentIndex(index);
    }
    updateIndicator();
    if (old != index)
        buildNeighboursSoon();
}

QWidget* SessionReviewScreen::pageWidget(int index) {
    if (index < 0 || index >= totalPages_)
        return nullptr;
    QWidget* held = pager_->widget(index);
    if (built_[static_cast<std::size_t>(index)])
        return held;
    QWidget* page = builder_->build(index);
    built_[static_cast<std::size_t>(index)] = true;
    // The stand-in is never the current page (the current page is always built), so the
    // swap leaves the page in view where it is.
    pager_->insertWidget(index, page);
    pager_->removeWidget(held);
    delete held;
    return page;
}

bool SessionReviewScreen::isPageBuilt(int index) const {
    return index >= 0 && index < totalPages_ && built_[static_cast<std::size_t>(index)];
}

void SessionReviewScreen::buildNeighboursSoon() {
    neighboursPending_ = true;
    // When the turn's slide has ended, so that building does not stall its frames; at once when
    // there is none. A slide cut short by the next turn never ends: that turn's slide brings
    // them. (Its end, not its destruction: the last slide goes only with the screen.)
    auto* animation = slide_ ? slide_->findChild<QVariantAnimation*>() : nullptr;
    if (animation)
        connect(animation, &QVariantAnimation::finished, this,
                &SessionReviewScreen::buildNeighbours);
    else
        QTimer::singleShot(0, this, &SessionReviewScreen::buildNeighbours);
}

void SessionReviewScreen::buildNeighbours() {
    if (!neighboursPending_)
        return;
    neighboursPending_ = false;
    pageWidget(currentPage_ + 1);
    pageWidget(currentPage_ - 1);
}

void SessionReviewScreen::nextPage() {
    if (currentPage_ < totalPages_ - 1)
        goToPage(currentPage_ + 1);
}

void SessionReviewScreen::previousPage() {
    if (currentPage_ > 0)
        goToPage(currentPage_ - 1);
}

QToolButton* SessionReviewScreen::actionButton(const QString& name) const {
    return findChild<QToolButton*>(name);
}

bool SessionReviewScreen::handleKeyEvent(QObject* receiver, QKeyEvent* event) {
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat())
        return false;
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)
        return false;
    // A dialog or a text field keeps its arrow keys.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || isTextField(widget) || isTextField(QApplication::focusWidget()))
        return false;
    if (qobject_cast<QDialog*>(widget->window()))
        return false;
    if (widget->window() != window())
        return false;
    if (event->key() == Qt::Key_Left)
        previousPage();
    else
        nextPage();
    return true;
}

bool SessionReviewScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && isStillShown(this))
        return handleKeyEvent(watched, static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

void SessionReviewScreen::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!painted_) {
        painted_ = true;
        // The summaries are read once the screen has been drawn, so opening it never waits on
        // the database; so are the pages beside the first.
        QTimer::singleShot(0, this, &SessionReviewScreen::loadRecentSessions);
        buildNeighboursSoon();
    }
}

void SessionReviewScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize s = size();
    if (std::min(s.width(), s.height()) < 600) {
        appBar_->setFixedHeight(56);
    } else {
        const ResponsiveUtils r(s.width(), s.height());
        appBar_->setFixedHeight(static_cast<int>(1.2 * r.buttonHeight()));
    }
}

void SessionReviewScreen::loadRecentSessions() {
    if (!request_.player || (!deps_.loadRecentSummaries && !deps_.loadScoreHistory))
        return;
    try {
        std::optional<std::vector<SessionSummary>> summaries;
        if (deps_.loadRecentSummaries)
            summaries = deps_.loadRecentSummaries(request_.player->id);
        ScoreHistory history = deps_.loadScoreHistory ? deps_.loadScoreHistory(request_) : ScoreHistory{};
        if (!isStillShown(this))
            return;
        recentSummaries_ = std::move(summaries);
        scoreHistory_ = history;
        // The coach's card is analysed again with them (it may gain the trends).
        rebuildCoachCard();
        update();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Veyra: Failed to load recent sessions  -  ") +
                                  QString::fromUtf8(e.what());
    }
}

QWidget* SessionReviewScreen::buildCoachCard(QWidget* parent) {
    const auto& coach = deps_.coach;
    // A session without an event of its face has no baselines to be judged by.
    if (!coach || !coach->isReady() || !request_.player || !reviewEventOf(request_))
        return nullptr;
    ReviewCoachInputs in = reviewCoachInputs(request_, recentSummaries_, scoreHistory_);
    if (in.shots.empty())
        return nullptr;
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    return coach->buildCard(in, dark, parent);
}

void SessionReviewScreen::rebuildCoachCard() {
    if (!pager_ || !isPageBuilt(0))
        return;
    QWidget* overview = pager_->widget(0);
    setOverviewCoachCard(overview, buildCoachCard(overview));
}

FocusScreenRequest SessionReviewScreen::focusScreenRequest() const {
    return {request_.sessionId, request_.series, request_.player, stats_->hasFocusData()};
}

void SessionReviewScreen::openFocusScreen() {
    if (!deps_.navigator || !deps_.makeFocusScreen || !isStillShown(this))
        return;
    const FocusScreenRequest request = focusScreenRequest();
    const auto make = deps_.makeFocusScreen;
    deps_.navigator->push([make, request] { return make(request); });
}

}  // namespace korvex
