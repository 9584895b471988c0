/*
 * Draws the network scan dialog over a NetworkScanDialogModel, which holds the scan's state and
 * decides what is shown. Buttons and row clicks call the model; the model reports back through
 * callbacks set in open(), where a change leads to refresh() and a close leads to the caller's
 * answer. The fixed widgets are built once, and refresh() then fills them in, switches pages and
 * rebuilds the device rows. Callbacks must be in place before the model is initialized, and the
 * destructor removes them again before it disposes of the model. As long as done_ is set, the
 * caller is still owed an answer.
 */
#include "discovery/ui/network_scan_dialog.h"

#include <QEvent>
#include <QFontInfo>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>
#include <utility>

#include "discovery/discovery/network_scan_service.h"
#include "discovery/saved_devices/saved_device_repository.h"
#include "ui/modal_overlay.h"
#include "discovery/ui/mode_style.h"
#include "core/theme/readable_colour.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "ui/button_glyph.h"
#include "ui/material_icons.h"

namespace korvex {

namespace {

// The dialog's dark ground, that its texts are read against.
const QColor kDialogGround(0x1F, 0x29, 0x37);

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// With the default alpha the success green becomes "rgba(34,197,94,1.00)".
QString rgba(const QColor& c, double alpha = 1.0) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(alpha, 0, 'f', 2);
}

// A label made without a parent gets one when it is added to a layout that is installed on a
// widget. An empty style leaves the label to the sheets of the widgets around it.
QLabel* makeLabel(const QString& text, const QString& style = {}, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

// A mark of the icon face at `pixelSize` (its size by the font: a sheet's size would bring the
// text face with it), in the sheet's colour `style` gives.
QLabel* makeMark(char16_t glyph, int pixelSize, const QString& style = {},
                 QWidget* parent = nullptr) {
    auto* mark = makeLabel(QString(QChar(glyph)), style, parent);
    mark->setWordWrap(false);
    mark->setTextFormat(Qt::PlainText);
    mark->setFont(AppFonts::icons(pixelSize));
    return mark;
}

// The icon face's refresh mark on a text button, as tall as its text, in `colour`.
void setRefreshMark(QPushButton* button, const QColor& colour) {
    // The font's real pixel size is asked for, since a font set in points has none of its own.
    // Four pixels are added to bring the mark to the height of a text line: a 13 pixel font gives
    // a mark of 17.
    const int side = QFontInfo(button->font()).pixelSize() + 4;
    button->setIcon(buttonGlyphIcon(MaterialIcons::kRefresh, side, colour, colour));
    button->setIconSize(buttonGlyphSize(side));
}

// The scanning indicator: a radar mark inside two rings that grow and fade with the pulse.
class PulseRings : public QWidget {
public:
    // The fixed size holds the largest ring: its radius stays below 16 + 30 = 46, and half of the
    // 2 pixel pen adds one more, which fits into half of 96.
    explicit PulseRings(QWidget* parent) : QWidget(parent) { setFixedSize(96, 96); }
    void setPhase(double phase) {
        phase_ = phase;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = rect().center();
        for (int i = 0; i < 2; ++i) {
            // The second ring runs half a period ahead, and dropping the whole part wraps it
            // round. At phase 0.75 the rings stand at 0.75 and 0.25, giving radii of 38.5 and 23.5
            // and alphas of 0.15 and 0.45. Phase 1 wraps to the same picture as phase 0, so the
            // loop has no jump.
            double t = phase_ + i * 0.5;
            t -= static_cast<int>(t);
            QColor c = mode_style::kSuccess;
            c.setAlphaF(0.6 * (1.0 - t));
            p.setPen(QPen(c, 2));
            const double r = 16 + 30 * t;
            p.drawEllipse(centre, r, r);
        }
        p.setPen(Qt::NoPen);
        // The brush is set after the rings are drawn; set earlier, it would fill them.
        p.setBrush(mode_style::kSuccess);
        p.drawEllipse(centre, 12, 12);
    }

private:
    double phase_ = 0.0;
};

// The header's status mark: while the scan runs a green dot that breathes with the pulse (from
// half to full strength, in a green glow); a green check once it completed; a grey radar while
// idle or after an error. Green from the first frame: the pulse only changes its strength.
class ScanStatusMark : public QWidget {
public:
    enum class Look { scanning, completed, idle };
    static constexpr int kSide = 24;

    explicit ScanStatusMark(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("statusMark"));
        setFixedSize(kSide, kSide);
    }
    // Called on each refresh of the dialog, so an unchanged look returns early and costs no
    // repaint.
    void setLook(Look look) {
        if (look == look_)
            return;
        look_ = look;
        update();
    }
    void setPhase(double phase) {
        // The phase is stored in any look, so that a scan starting later picks up the pulse where
        // it stands. Repaints are asked for only while the dot is drawn, as the other looks do not
        // depend on the phase.
        phase_ = phase;
        if (look_ == Look::scanning)
            update();
    }
    // The dot's strength at the pulse's phase: half at the start and end of a period, full in
    // its middle, so one period flows into the next.
    double dotOpacity() const { return 0.5 + 0.5 * std::sin(std::numbers::pi * phase_); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The centre is taken from a QRectF because the integer rectangle's centre rounds down:
        // for a side of 24 it would give 11 instead of 12 and set the dot off the middle.
        const QPointF centre = QRectF(rect()).center();
        if (look_ == Look::scanning) {
            const double strength = dotOpacity();
            QRadialGradient glow(centre, kSide / 2.0);
            QColor inner = mode_style::kSuccess;
            inner.setAlphaF(0.45 * strength);
            QColor outer = mode_style::kSuccess;
            outer.setAlphaF(0.0);
            // Inside the first stop the gradient keeps its inner colour, so the glow is even up to
            // 0.35 * 12 = 4.2 pixels. The dot's radius of 5 covers that part, and what shows
            // around it is the fade to nothing at the rim.
            glow.setColorAt(0.35, inner);
            glow.setColorAt(1.0, outer);
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(centre, kSide / 2.0, kSide / 2.0);
            QColor dot = mode_style::kSuccess;
            dot.setAlphaF(strength);
            p.setBrush(dot);
            p.drawEllipse(centre, 5.0, 5.0);
            return;
        }
        const bool done = look_ == Look::completed;
        p.setFont(AppFonts::icons(20));
        p.setPen(done ? mode_style::kSuccess : mode_style::kNone);
        p.drawText(rect(), Qt::AlignCenter,
                   QString(QChar(done ? MaterialIcons::kCheck : MaterialIcons::kRadar)));
    }

private:
    Look look_ = Look::idle;
    double phase_ = 0.0;
};

}  // namespace

// Builds the overlay and the dialog, wires the model to them and starts the scan. The order
// matters: callbacks first, then the model's initialization and the watch on the link, then a
// first refresh so that the dialog is filled in before the overlay opens. The answer reaches
// `done` later, and the returned pointer belongs to the overlay's panel, which can go away when
// the overlay closes.
NetworkScanDialog* NetworkScanDialog::open(QWidget* host, NetworkScanService& scan,
                                           SavedDeviceRepository& repository,
                                           NetworkScanDialogModel::Options options,
                                           ConnectionHandler* link, Done done) {
    // A text given by the caller wins; the standard auto-scan text fills in only where there is
    // none.
    if (options.autoScan && !options.contextMessage)
        options.contextMessage = NetworkScanDialogModel::kAutoScanContext;
    auto* overlay = new ModalOverlay(host, true);
    auto* dialog = new NetworkScanDialog(scan, repository, std::move(options));
    dialog->overlay_ = overlay;
    dialog->done_ = std::move(done);
    overlay->setPanel(dialog);
    const QSize window = overlay->size();
    overlay->setPanelMaximumSize(NetworkScanDialogModel::dialogSize(window));

    NetworkScanDialogModel& model = *dialog->model_;
    // For the two callbacks below that may run when the dialog is already gone: the pointer then
    // reads null and they do nothing. The model's own callbacks can capture the plain pointer,
    // because the destructor clears them first.
    QPointer<NetworkScanDialog> guard(dialog);
    model.onChanged = [dialog] { dialog->refresh(); };
    model.onMessage = [dialog](const std::string& text, NetworkScanDialogModel::MessageKind kind) {
        dialog->showMessage(text, kind);
    };
    model.onShowUnreachableWarning = [dialog](const DiscoveredDevice& d) {
        dialog->showUnreachableWarning(d);
    };
    model.onClose = [dialog](const std::optional<DiscoveredDevice>& result) {
        // The warning has an overlay of its own beside this one, so closing the dialog's overlay
        // would leave it standing.
        if (dialog->warning_)
            dialog->warning_->closeOverlay();
        // Taken out before the overlay closes. Otherwise a destructor run by the closing would
        // still find the callback and answer none in place of the real result.
        Done finished = std::exchange(dialog->done_, nullptr);
        if (dialog->overlay_)
            dialog->overlay_->closeOverlay();
        // Called last, after both overlays were told to close, so the caller may open another
        // dialog from its callback.
        if (finished)
            finished(result);
    };
    // A dismissal goes through the model's close() like the close buttons do, so there is a single
    // way out, through onClose.
    connect(overlay, &ModalOverlay::dismissRequested, dialog,
            [dialog] { dialog->model_->close(); });
    // The overlay goes with its window: a dialog torn down that way still stops its scan.
    connect(overlay, &QObject::destroyed, &scan, [guard] {
        if (guard)
            guard->model_->dispose();
    });

    model.initialize();
    model.watchConnection(link);
    dialog->refresh();
    overlay->open();
    // The scan starts once the dialog has been drawn.
    QTimer::singleShot(0, dialog, [guard] {
        if (guard)
            guard->model_->startScan();
    });
    return dialog;
}

// The model is made before build(), whose buttons call it. The timer's handler uses message_,
// which build() creates; this is in order because the timer is not started before showMessage().
NetworkScanDialog::NetworkScanDialog(NetworkScanService& scan, SavedDeviceRepository& repository,
                                     NetworkScanDialogModel::Options options)
    : model_(std::make_unique<NetworkScanDialogModel>(scan, repository, std::move(options))) {
    setObjectName(QStringLiteral("networkScanDialog"));
    setAutoFillBackground(true);
    setStyleSheet(
        QStringLiteral("#networkScanDialog { background: #1F2937; border-radius: 12px; }"
                       "QLabel { color: #F9FAFB; }"));
    messageTimer_.setSingleShot(true);
    messageTimer_.setInterval(kMessageDurationMs);
    connect(&messageTimer_, &QTimer::timeout, this, [this] { message_->hide(); });
    build();
}

// The callbacks are cleared before dispose(), so that nothing the model does while stopping can
// reach widgets that are being torn down. If the dialog closed through the model, done_ is already
// empty and no second answer is given.
NetworkScanDialog::~NetworkScanDialog() {
    model_->onChanged = nullptr;
    model_->onMessage = nullptr;
    model_->onShowUnreachableWarning = nullptr;
    model_->onClose = nullptr;
    model_->dispose();
    // Torn down with its window before it closed: that is a dismissal.
    if (Done done = std::exchange(done_, nullptr))
        done(std::nullopt);
}

// Creates the widgets from top to bottom in the order they are added to the root layout:
// reconnected banner, header, context banner, content stack, transient message and the two
// footers. Banners, pages and footers all exist from the start, and the rebuild methods later
// choose which of them are visible. The device rows are the exception and are made in
// rebuildList().
void NetworkScanDialog::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // A green band: the icon face's check mark, then the words. The success green darkened as
    // far as its white words need to read (as the context banner's orange).
    reconnectedBanner_ = new QFrame(this);
    reconnectedBanner_->setObjectName(QStringLiteral("reconnectedBanner"));
    reconnectedBanner_->setStyleSheet(
        QStringLiteral("#reconnectedBanner { background:%1; } QLabel { color:white; }")
            .arg(rgba(readableShade(mode_style::kSuccess, Qt::white))));
    {
        auto* line = new QHBoxLayout(reconnectedBanner_);
        line->setContentsMargins(8, 8, 8, 8);
        line->setSpacing(6);
        auto* words =
            makeLabel(QStringLiteral("Reconnected!"), QStringLiteral("font-weight:bold;"));
        words->setObjectName(QStringLiteral("reconnectedText"));
        auto* check = makeMark(MaterialIcons::kCheck, QFontInfo(words->font()).pixelSize() + 4);
        check->setObjectName(QStringLiteral("reconnectedMark"));
        line->addWidget(check);
        line->addWidget(words, 1);
    }
    root->addWidget(reconnectedBanner_);

    // Header: status mark, title, status line, close.
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    statusMark_ = new ScanStatusMark(header);
    auto* titles = new QVBoxLayout;
    auto* title = makeLabel(QStringLiteral("Network Scan"),
                            QStringLiteral("font-weight:bold; font-size:16px;"), header);
    statusLine_ = makeLabel(QString(), QStringLiteral("color:#9CA3AF;"), header);
    statusLine_->setObjectName(QStringLiteral("headerStatus"));
    titles->addWidget(title);
    titles->addWidget(statusLine_);
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("closeCross"));
    // The icon face's close mark on the dialog's own dark header: no bevel of the platform's
    // light style on it.
    close->setText(QString(QChar(MaterialIcons::kClose)));
    close->setFont(AppFonts::icons(20));
    close->setToolTip(QStringLiteral("Close"));
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral(
        "QToolButton { color: #F9FAFB; background: transparent; border: none; padding: 4px; }"
        "QToolButton:hover, QToolButton:pressed { background: #374151; border-radius: 6px; }"));
    connect(close, &QToolButton::clicked, this, [this] { model_->close(); });
    headerRow->addWidget(statusMark_, 0, Qt::AlignVCenter);
    headerRow->addLayout(titles, 1);
    headerRow->addWidget(close);
    root->addWidget(header);

    // The warning orange darkened as far as its white text and info icon need to read; the
    // icon from the shipped icon face (no text face draws U+24D8).
    contextRow_ = new QFrame(this);
    contextRow_->setObjectName(QStringLiteral("contextBannerRow"));
    contextRow_->setStyleSheet(
        QStringLiteral("#contextBannerRow { background:%1; } QLabel { color:white; }")
            .arg(rgba(readableShade(mode_style::kWarning, Qt::white))));
    auto* contextLine = new QHBoxLayout(contextRow_);
    contextLine->setContentsMargins(8, 8, 8, 8);
    auto* contextIcon = new QLabel(QString(QChar(MaterialIcons::kInfo)), contextRow_);
    contextIcon->setFont(AppFonts::icons(18));
    // Aligned to the top so that the icon stays beside the first line when a long context text
    // wraps.
    contextLine->addWidget(contextIcon, 0, Qt::AlignTop);
    contextBanner_ = makeLabel(QString(), {}, contextRow_);
    contextBanner_->setObjectName(QStringLiteral("contextBanner"));
    contextLine->addWidget(contextBanner_, 1);
    root->addWidget(contextRow_);

    // Holds the four states of the content, one visible at a time. It is added with a stretch of 1
    // further down, so it takes the height that the banners, header and footers leave.
    content_ = new QStackedWidget(this);

    // Scanning indicator.
    scanningPage_ = new QWidget(content_);
    scanningPage_->setObjectName(QStringLiteral("scanningIndicator"));
    {
        auto* l = new QVBoxLayout(scanningPage_);
        auto* rings = new PulseRings(scanningPage_);
        l->addWidget(rings, 0, Qt::AlignHCenter);
        // Both lines as wide as the dialog and centred in it: a wrapping label left to its own
        // width folds its words into a narrow block.
        auto* scanning =
            makeLabel(QStringLiteral("Scanning network..."), QStringLiteral("font-weight:bold;"));
        scanning->setObjectName(QStringLiteral("scanningTitle"));
        scanning->setAlignment(Qt::AlignHCenter);
        l->addWidget(scanning);
        auto* looking = makeLabel(QStringLiteral("Looking for Korvex devices"),
                                  QStringLiteral("color:#9CA3AF;"));
        looking->setObjectName(QStringLiteral("scanningHint"));
        looking->setAlignment(Qt::AlignHCenter);
        l->addWidget(looking);
        // One animation drives both the rings and the header's dot, so the two keep the same beat.
        // It runs from 0 to 1 and, with a loop count of -1, starts again without end; the header
        // mark itself skips repaints when no scan is running.
        pulse_ = new QVariantAnimation(this);
        pulse_->setStartValue(0.0);
        pulse_->setEndValue(1.0);
        pulse_->setDuration(kPulsePeriodMs);
        pulse_->setLoopCount(-1);
        connect(pulse_, &QVariantAnimation::valueChanged, this, [this, rings](const QVariant& v) {
            const double phase = v.toDouble();
            rings->setPhase(phase);
            static_cast<ScanStatusMark*>(statusMark_)->setPhase(phase);
        });
        pulse_->start();
    }
    content_->addWidget(scanningPage_);

    // Error state.
    errorPage_ = new QWidget(content_);
    errorPage_->setObjectName(QStringLiteral("errorState"));
    {
        auto* l = new QVBoxLayout(errorPage_);
        auto* mark = makeMark(MaterialIcons::kError, 32,
                              QStringLiteral("color:%1;").arg(rgba(mode_style::kError)));
        mark->setObjectName(QStringLiteral("errorMark"));
        l->addWidget(mark, 0, Qt::AlignHCenter);
        l->addWidget(makeLabel(QStringLiteral("Scan Failed"), QStringLiteral("font-weight:bold;")),
                     0, Qt::AlignHCenter);
        errorText_ = makeLabel(QString(), QStringLiteral("color:#9CA3AF;"));
        errorText_->setObjectName(QStringLiteral("errorText"));
        l->addWidget(errorText_, 0, Qt::AlignHCenter);
        auto* retry = new QPushButton(QStringLiteral("Retry"), errorPage_);
        retry->setObjectName(QStringLiteral("retryButton"));
        // This button keeps the platform's look, so its mark takes the text colour of the button's
        // palette.
        setRefreshMark(retry, retry->palette().color(QPalette::ButtonText));
        connect(retry, &QPushButton::clicked, this, [this] { model_->rescan(); });
        l->addWidget(retry, 0, Qt::AlignHCenter);
    }
    content_->addWidget(errorPage_);

    // Empty state.
    emptyPage_ = new QWidget(content_);
    emptyPage_->setObjectName(QStringLiteral("emptyState"));
    {
        auto* l = new QVBoxLayout(emptyPage_);
        // The devices mark in the icon face (its size by the font: a sheet's size would bring
        // the text face with it).
        auto* mark =
            makeLabel(QString(QChar(MaterialIcons::kDevices)), QStringLiteral("color:#9CA3AF;"));
        mark->setObjectName(QStringLiteral("emptyMark"));
        mark->setTextFormat(Qt::PlainText);
        mark->setFont(AppFonts::icons(40));
        l->addWidget(mark, 0, Qt::AlignHCenter);
        l->addWidget(
            makeLabel(QStringLiteral("No Devices Found"), QStringLiteral("font-weight:bold;")), 0,
            Qt::AlignHCenter);
        // Centred under the title, line by line when it wraps.
        auto* hint = makeLabel(
            QStringLiteral("Make sure your device is powered on and connected to the same network"),
            QStringLiteral("color:#9CA3AF;"));
        hint->setObjectName(QStringLiteral("emptyHint"));
        hint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->addWidget(hint);
        quickFix_ = new QFrame(emptyPage_);
        quickFix_->setObjectName(QStringLiteral("quickFixSteps"));
        quickFix_->setStyleSheet(
            QStringLiteral("#quickFixSteps { border:1px solid #374151; "
                           "border-radius:8px; }"));
        auto* steps = new QVBoxLayout(quickFix_);
        steps->addWidget(
            makeLabel(QStringLiteral("Quick Fix Steps:"), QStringLiteral("font-weight:bold;")));
        for (const char* step : {"1. Check target WiFi connection",
                                 "2. Restart WiFi on your device", "3. Restart target hardware"})
            steps->addWidget(makeLabel(QString::fromUtf8(step)));
        l->addWidget(quickFix_);
        l->addStretch();
    }
    content_->addWidget(emptyPage_);

    // Device list.
    auto* scroll = new QScrollArea(content_);
    scroll->setObjectName(QStringLiteral("deviceList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The rows' light text stands on the dialog's dark card: the list draws no light page of
    // its own behind them.
    scroll->setStyleSheet(QStringLiteral("#deviceList, #deviceList > QWidget > QWidget "
                                         "{ background: transparent; }"));
    listContainer_ = new QWidget(scroll);
    listLayout_ = new QVBoxLayout(listContainer_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(0);
    scroll->setWidget(listContainer_);
    // Presses on the free space around the rows pass up to the viewport, so the filter there lets
    // eventFilter() notice them. The rows get their own filters in makeRow().
    scroll->viewport()->installEventFilter(this);
    listPage_ = scroll;
    content_->addWidget(listPage_);
    root->addWidget(content_, 1);

    message_ = makeLabel(QString(), {}, this);
    message_->setObjectName(QStringLiteral("transientMessage"));
    message_->hide();
    root->addWidget(message_);

    // Footer.
    scanningFooter_ = new QWidget(this);
    scanningFooter_->setObjectName(QStringLiteral("scanningFooter"));
    {
        auto* l = new QHBoxLayout(scanningFooter_);
        auto* spinner = new QProgressBar(scanningFooter_);
        // Equal minimum and maximum turn the bar into a busy indicator, as the scan shows no
        // measured progress here.
        spinner->setRange(0, 0);
        spinner->setFixedSize(48, 8);
        spinner->setTextVisible(false);
        l->addWidget(spinner);
        l->addWidget(makeLabel(QStringLiteral("Scanning...")));
        l->addStretch();
        auto* stop = new QPushButton(QStringLiteral("Stop"), scanningFooter_);
        stop->setObjectName(QStringLiteral("stopButton"));
        stop->setFlat(true);
        // The error red is a shade too dark on the dialog's dark card.
        stop->setStyleSheet(QStringLiteral("color:%1;").arg(
            rgba(readableShade(mode_style::kError, kDialogGround))));
        connect(stop, &QPushButton::clicked, this, [this] { model_->stopScan(); });
        l->addWidget(stop);
    }
    root->addWidget(scanningFooter_);
    idleFooter_ = new QWidget(this);
    idleFooter_->setObjectName(QStringLiteral("idleFooter"));
    {
        auto* l = new QHBoxLayout(idleFooter_);
        // Light text on the dialog's dark card (a flat button draws the palette's dark text).
        idleFooter_->setStyleSheet(QStringLiteral("QPushButton { color: #F9FAFB; }"));
        auto* rescan = new QPushButton(QStringLiteral("Rescan"), idleFooter_);
        rescan->setObjectName(QStringLiteral("rescanButton"));
        rescan->setFlat(true);
        // The colour is written out because the button's text colour comes from the footer's style
        // sheet; the mark has to be given the same value to match the words.
        setRefreshMark(rescan, QColor(0xF9, 0xFA, 0xFB));
        connect(rescan, &QPushButton::clicked, this, [this] { model_->rescan(); });
        auto* close2 = new QPushButton(QStringLiteral("Close"), idleFooter_);
        close2->setObjectName(QStringLiteral("closeButton"));
        close2->setFlat(true);
        connect(close2, &QPushButton::clicked, this, [this] { model_->close(); });
        l->addWidget(rescan);
        l->addStretch();
        l->addWidget(close2);
    }
    root->addWidget(idleFooter_);
}

// Brings the whole dialog in line with the model. It reads everything afresh and keeps no record
// of what changed, so it may be called at any time and more than once after build().
void NetworkScanDialog::refresh() {
    rebuildHeader();
    rebuildContent();
    rebuildFooter();
}

void NetworkScanDialog::rebuildHeader() {
    const ScanStatus status = model_->status();
    // The member is held as a more general pointer, since the mark's class is local to this
    // source. The cast is valid because build() stores a ScanStatusMark there.
    auto* mark = static_cast<ScanStatusMark*>(statusMark_);
    switch (status) {
        case ScanStatus::scanning:
            mark->setLook(ScanStatusMark::Look::scanning);
            break;
        case ScanStatus::completed:
            mark->setLook(ScanStatusMark::Look::completed);
            break;
        // Whatever is neither scanning nor completed, such as a failed scan, shows the grey radar.
        default:
            mark->setLook(ScanStatusMark::Look::idle);
    }
    statusLine_->setText(q(model_->headerStatusText()));
    const auto& context = model_->options().contextMessage;
    // Without a context text the label is emptied. Whether the row is visible is the model's
    // decision, not a matter of the text being empty.
    contextBanner_->setText(q(context.value_or("")));
    contextRow_->setVisible(model_->showsContextBanner());
    reconnectedBanner_->setVisible(model_->showsReconnectedBanner());
}

// Fills the page for the current state before switching to it, so that old text does not flash up.
// The list is rebuilt only when it is the page to show; while another page is up, the old rows
// stay hidden behind it.
void NetworkScanDialog::rebuildContent() {
    switch (model_->content()) {
        case NetworkScanDialogModel::Content::scanningIndicator:
            content_->setCurrentWidget(scanningPage_);
            break;
        case NetworkScanDialogModel::Content::errorState:
            errorText_->setText(q(model_->errorText()));
            content_->setCurrentWidget(errorPage_);
            break;
        case NetworkScanDialogModel::Content::emptyState:
            quickFix_->setVisible(model_->showsQuickFixSteps());
            content_->setCurrentWidget(emptyPage_);
            break;
        case NetworkScanDialogModel::Content::deviceList:
            rebuildList();
            content_->setCurrentWidget(listPage_);
            break;
    }
}

// Throws away the old rows and makes new ones in the model's order. A rebuild can be set off from
// inside a click on one of those rows, for instance by its star, so the widgets are deleted later,
// when the event loop is back in control. Deleting them at once could destroy the button whose
// signal is still being handled.
void NetworkScanDialog::rebuildList() {
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once, because a widget waiting for deletion would otherwise still be
            // painted among the new rows.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the item over to the caller, so it has to be deleted here. The closing
        // stretch is an item without a widget and is freed in the same way.
        delete item;
    }
    bool first = true;
    for (const auto& row : model_->rows()) {
        // Dividers stand between rows and not before the first: three rows get two dividers.
        if (!first) {
            auto* divider = new QFrame(listContainer_);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color:#374151;"));
            listLayout_->addWidget(divider);
        }
        first = false;
        listLayout_->addWidget(makeRow(row));
    }
    listLayout_->addStretch();
}

// Builds one row from the model's description: mode tile, name with an optional badge, mode and
// model, a note when out of reach, an optional star and a trailing mark. The row does not handle
// clicks itself. It carries the device's address as a property, and eventFilter() uses the object
// name and that property to find out what was clicked.
QWidget* NetworkScanDialog::makeRow(const NetworkScanDialogModel::Row& row) {
    // Copied because the star's handler keeps it beyond this call, when the row description may no
    // longer exist.
    const DiscoveredDevice device = row.device;
    const QColor modeColour = mode_style::color(device.networkMode);
    // An unreachable device loses its mode colour on the symbol and the mode name, while the tile
    // behind the symbol keeps a faint tint of it.
    const QColor symbolColour = row.isReachable ? modeColour : mode_style::kNone;

    auto* frame = new QFrame(listContainer_);
    frame->setObjectName(QStringLiteral("deviceRow"));
    frame->setProperty("address", q(device.address));
    frame->setProperty("isDefault", row.isDefault);
    frame->setProperty("reachable", row.isReachable);
    frame->setCursor(Qt::PointingHandCursor);
    QString style =
        QStringLiteral("#deviceRow { background: transparent; %1 }")
            .arg(row.isDefault
                     ? QStringLiteral("border-left: 3px solid %1;").arg(rgba(mode_style::kAmber))
                     : QString());
    frame->setStyleSheet(style);
    auto* layout = new QHBoxLayout(frame);

    // Mode tile with its reachability dot.
    auto* tile = new QLabel(QString(QChar(mode_style::glyph(device.networkMode))), frame);
    tile->setObjectName(QStringLiteral("modeTile"));
    tile->setTextFormat(Qt::PlainText);
    tile->setFont(AppFonts::icons(20));
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    // The symbol on its tile (the mode's colour faintly over the dialog's card) as far
    // lightened as it needs to read there.
    QColor tileFill = modeColour;
    tileFill.setAlphaF(0.15);
    // The tile's colour is mostly transparent, so what the eye sees is its mix with the card
    // beneath. The symbol's shade has to be worked out against that mix; measured against the pure
    // mode colour it would come out wrong.
    const QColor tileSeen =
        QColor::fromRgba(drawnOver(tileFill.rgba(), kDialogGround.rgba()));
    tile->setStyleSheet(
        QStringLiteral("background:%1; color:%2; border-radius:8px;")
            .arg(rgba(modeColour, 0.15), rgba(readableShade(symbolColour, tileSeen))));
    // Placed by hand as a child of the tile, in no layout: 27 + 8 = 35 leaves one pixel to the
    // right edge of the 36 pixel tile, matching the one pixel above. The corner radius of 4, half
    // its side, makes it round.
    auto* dot = new QLabel(tile);
    dot->setObjectName(QStringLiteral("reachableDot"));
    dot->setFixedSize(8, 8);
    dot->move(27, 1);
    dot->setStyleSheet(
        QStringLiteral("background:%1; border-radius:4px;")
            .arg(row.isReachable ? rgba(mode_style::kSuccess) : rgba(mode_style::kNone)));
    layout->addWidget(tile);

    auto* lines = new QVBoxLayout;
    auto* first = new QHBoxLayout;
    auto* name = new QLabel(q(row.displayName), frame);
    name->setObjectName(QStringLiteral("rowName"));
    name->setStyleSheet(row.isReachable ? QStringLiteral("font-weight:bold;")
                                        : QStringLiteral("font-weight:bold; color:#6B7280;"));
    first->addWidget(name);
    if (row.isDefault) {
        auto* badge = new QLabel(QStringLiteral("DEFAULT"), frame);
        badge->setObjectName(QStringLiteral("defaultBadge"));
        badge->setStyleSheet(QStringLiteral("color:%1; border:1px solid %1; border-radius:4px;"
                                            "padding:0 4px; font-size:10px;")
                                 .arg(rgba(mode_style::kAmber)));
        first->addWidget(badge);
    }
    first->addStretch();
    lines->addLayout(first);

    auto* second = new QHBoxLayout;
    if (row.modeLabel) {
        // The mode's icon, then its name, both in the mode's colour.
        auto* chip = new QWidget(frame);
        chip->setObjectName(QStringLiteral("modeChip"));
        auto* chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(0, 0, 0, 0);
        chipRow->setSpacing(3);
        chipRow->addWidget(mode_style::glyphLabel(device.networkMode, 13, symbolColour, chip));
        auto* modeName = new QLabel(q(*row.modeLabel), chip);
        modeName->setObjectName(QStringLiteral("modeName"));
        modeName->setTextFormat(Qt::PlainText);
        // The mode's colour as small text on the dialog's ground: a shade of it that reads.
        modeName->setStyleSheet(QStringLiteral("color:%1; font-size:11px;")
                                    .arg(rgba(readableShade(symbolColour, kDialogGround))));
        chipRow->addWidget(modeName);
        second->addWidget(chip);
    }
    if (row.modelLabel) {
        auto* model = new QLabel(q(*row.modelLabel), frame);
        model->setObjectName(QStringLiteral("modelLabel"));
        model->setStyleSheet(QStringLiteral("color:#9CA3AF; font-size:11px;"));
        second->addWidget(model);
    }
    second->addStretch();
    lines->addLayout(second);
    if (!row.isReachable) {
        // The icon face's warning sign, then the words, both in the warning orange.
        auto* third = new QHBoxLayout;
        third->setSpacing(3);
        auto* sign = makeMark(MaterialIcons::kWarning, 13,
                              QStringLiteral("color:%1;").arg(rgba(mode_style::kWarning)), frame);
        sign->setObjectName(QStringLiteral("unreachableMark"));
        third->addWidget(sign);
        auto* note = new QLabel(QStringLiteral("Different network  -  not reachable"), frame);
        note->setObjectName(QStringLiteral("unreachableNote"));
        note->setTextFormat(Qt::PlainText);
        note->setStyleSheet(QStringLiteral("color:%1; font-style:italic; font-size:11px;")
                                .arg(rgba(mode_style::kWarning)));
        third->addWidget(note, 1);
        lines->addLayout(third);
    }
    layout->addLayout(lines, 1);

    if (row.hasStar) {
        auto* star = new QToolButton(frame);
        star->setObjectName(QStringLiteral("starButton"));
        // A filled amber star for the default device, an outlined grey one to make it so; flat
        // on the row, as the row's other marks.
        star->setIcon(AppFonts::glyphIcon(
            row.isDefault ? MaterialIcons::kStar : MaterialIcons::kStarBorder, 20,
            row.isDefault ? mode_style::kAmber : QColor(0x9C, 0xA3, 0xAF)));
        star->setIconSize(QSize(20, 20));
        star->setAutoRaise(true);
        star->setCursor(Qt::PointingHandCursor);
        star->setToolTip(q(row.starTooltip));
        star->setStyleSheet(
            QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px; }"));
        // The click stays with the star: a tool button takes its own mouse events, and
        // eventFilter() leaves tool buttons out when it looks for a tap on the row.
        connect(star, &QToolButton::clicked, this,
                [this, device] { model_->toggleDefault(device); });
        layout->addWidget(star);
    }
    // The icon face's forward arrow to a reachable device, its broken link to one out of reach.
    auto* trailing = makeMark(row.isReachable ? MaterialIcons::kChevronRight
                                              : MaterialIcons::kLinkOff,
                              20, {}, frame);
    trailing->setObjectName(QStringLiteral("rowTrailing"));
    layout->addWidget(trailing);

    if (!row.isReachable) {
        // Dims the row as a whole, its children included, on top of the greyed colours. The frame
        // takes ownership of the effect.
        auto* effect = new QGraphicsOpacityEffect(frame);
        effect->setOpacity(0.5);
        frame->setGraphicsEffect(effect);
    }
    frame->installEventFilter(this);
    // Has to come after the last child was added, since it installs the filter on the children
    // that exist at this moment; a label added later would not be watched.
    watchTouches(frame);
    return frame;
}

// findChildren() searches the whole tree by default, so nested parts such as the label inside the
// mode chip are covered too. The widget itself is not among them, which is why makeRow() installs
// the filter on the frame separately.
void NetworkScanDialog::watchTouches(QWidget* widget) {
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

// Watches the list for two things: any press, which the model is told about as user activity, and
// a press and release on the same row, which taps its device. A press stores the row and the
// position; the release is then checked against both. Apart from a completed tap, events go on to
// their widgets as usual.
bool NetworkScanDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // Any press on the list counts as the user working with it.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == listPage_ || listPage_->isAncestorOf(widget)))
            model_->noteUserTouch();
    }
    // Qt delivers the second press of a quick pair as a double click event, not as a press.
    // Without it, a second fast click would have a release with no press before it.
    const bool press = event->type() == QEvent::MouseButtonPress ||
                       event->type() == QEvent::MouseButtonDblClick;
    if (press || event->type() == QEvent::MouseButtonRelease) {
        // A click on a row (or on anything inside it but its star) taps the row. Each event
        // comes here from the part under the pointer and again from each part it passes up to.
        auto* part = qobject_cast<QWidget*>(watched);
        // Climbs from the part under the pointer to the row that holds it, and ends at null for
        // anything outside a row, such as the viewport.
        QWidget* row = part;
        while (row && row->objectName() != QLatin1String("deviceRow"))
            row = row->parentWidget();
        if (!row || qobject_cast<QToolButton*>(watched)) {
            // A press on a star forgets any earlier press on a row, so that a later release cannot
            // complete a tap begun before it.
            if (press && qobject_cast<QToolButton*>(watched))
                pressedRow_ = nullptr;
            return QFrame::eventFilter(watched, event);
        }
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Turned into the row's coordinates, so that press and release compare alike whichever
        // part reports them. A point at (5, 5) in a label that sits at (60, 10) in the row becomes
        // (65, 15), the same as when the row itself sees the event.
        const QPointF at = part->mapTo(row, mouse->position().toPoint());
        if (press) {
            pressedRow_ = row;
            rowClick_.pressAt(mouse->button(), at);
            return QFrame::eventFilter(watched, event);
        }
        // Qt sends the release to the widget that took the press, even when the pointer has left
        // it, so the row alone does not prove a click. The release point and the row's rectangle
        // are therefore handed to rowClick_ as well.
        const bool sameRow = pressedRow_ == row;
        if (sameRow && rowClick_.releaseAt(mouse->button(), at, row->rect())) {
            // Cleared before the tap, so the same release cannot tap a second time if it is seen
            // again from a parent.
            pressedRow_ = nullptr;
            const std::string address = row->property("address").toString().toStdString();
            // The device is looked up in the model's current list, so the tap uses its latest
            // data. If the address has left the list in the meantime, nothing is tapped and the
            // event goes on; if it occurs twice, the first entry is taken.
            for (const auto& d : model_->devices())
                if (d.address == address) {
                    // Copied because the tap may change the list that `d` refers to, or close the
                    // dialog. For the same reason the method returns right after the call without
                    // touching the loop or any member again.
                    const DiscoveredDevice device = d;
                    model_->tapDevice(device);
                    return true;
                }
        }
    }
    return QFrame::eventFilter(watched, event);
}

// The two footers exclude each other: Stop is offered during a scan, and Rescan and Close in any
// other state, errors included.
void NetworkScanDialog::rebuildFooter() {
    const bool scanning = model_->status() == ScanStatus::scanning;
    scanningFooter_->setVisible(scanning);
    idleFooter_->setVisible(!scanning);
}

bool NetworkScanDialog::isMessageVisible() const {
    // Asks whether the label was hidden explicitly. isVisible() would also be false when the label
    // is shown but the dialog around it is not yet on screen.
    return message_ && !message_->isHidden();
}

void NetworkScanDialog::showMessage(const std::string& text,
                                    NetworkScanDialogModel::MessageKind kind) {
    using Kind = NetworkScanDialogModel::MessageKind;
    // Success is green and removed is orange; any other kind falls through to the error red.
    const QColor colour = kind == Kind::success   ? mode_style::kSuccess
                          : kind == Kind::removed ? mode_style::kWarning
                                                  : mode_style::kError;
    // Kept apart from the label, so the last text remains available after the label is hidden.
    lastMessage_ = q(text);
    message_->setText(lastMessage_);
    message_->setStyleSheet(
        QStringLiteral("background:%1; color:white; padding:8px; border-radius:6px;")
            .arg(rgba(colour)));
    message_->show();
    // Starting a running timer begins its interval again, so a message that replaces another gets
    // its full time and is not hidden by the first one's timeout.
    messageTimer_.start();
}

// Opens a second overlay with the reason and some steps for a device that is out of reach. While
// one warning is up, further calls are ignored, so repeated taps do not stack them.
void NetworkScanDialog::showUnreachableWarning(const DiscoveredDevice& device) {
    if (warning_)
        return;
    const auto text =
        NetworkScanDialogModel::unreachableWarning(device, model_->options().addressPlan);
    // Given the same parent as the dialog's own overlay, so it covers the window beside that
    // overlay and is not confined to the dialog's panel. This is also why closing the dialog has
    // to close the warning separately.
    auto* overlay = new ModalOverlay(overlay_ ? overlay_->parentWidget() : nullptr, true);
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("unreachableWarning"));
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(
        QStringLiteral("#unreachableWarning { background:#1F2937; border-radius:12px; }"
                       "QLabel { color:#F9FAFB; }"));
    auto* l = new QVBoxLayout(panel);
    // The title: the icon face's warning sign, then the words, in the warning orange.
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    const QString orange = QStringLiteral("color:%1;").arg(rgba(mode_style::kWarning));
    auto* words = makeLabel(q(text.title), QStringLiteral("font-weight:bold;") + orange);
    words->setObjectName(QStringLiteral("warningTitle"));
    auto* sign = makeMark(MaterialIcons::kWarning, QFontInfo(words->font()).pixelSize() + 4, orange);
    sign->setObjectName(QStringLiteral("warningMark"));
    title->addWidget(sign);
    title->addWidget(words, 1);
    l->addLayout(title);
    auto* body = makeLabel(q(text.text));
    body->setObjectName(QStringLiteral("warningText"));
    l->addWidget(body);
    l->addWidget(makeLabel(q(text.stepsHeading), QStringLiteral("font-weight:bold;")));
    for (const std::string& step : text.steps) {
        auto* s = makeLabel(QStringLiteral("  \u2022  ") + q(step));
        s->setObjectName(QStringLiteral("warningStep"));
        l->addWidget(s);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), panel);
    ok->setObjectName(QStringLiteral("warningOk"));
    auto* tryAnyway = new QPushButton(QStringLiteral("Try Anyway"), panel);
    tryAnyway->setObjectName(QStringLiteral("warningTryAnyway"));
    buttons->addWidget(ok);
    buttons->addWidget(tryAnyway);
    l->addLayout(buttons);
    overlay->setPanel(panel);
    overlay->setPanelMaximumSize(QSize(420, 400));
    // OK and a dismissal close the warning alone; the scan dialog stays open with its list.
    connect(ok, &QPushButton::clicked, overlay, &ModalOverlay::closeOverlay);
    connect(overlay, &ModalOverlay::dismissRequested, overlay, &ModalOverlay::closeOverlay);
    // The device is captured by value, as the caller's reference may be gone by the time the
    // button is pressed. The warning is closed before the model acts, since tryAnyway() may go on
    // to close the whole dialog.
    connect(tryAnyway, &QPushButton::clicked, this, [this, overlay, device] {
        overlay->closeOverlay();
        model_->tryAnyway(device);
    });
    connect(overlay, &ModalOverlay::closed, this, [this, overlay] {
        // The comparison keeps a late signal from an older overlay from clearing the pointer to a
        // newer one.
        if (warning_ == overlay)
            warning_ = nullptr;
    });
    // Stored before the overlay opens, so the guard at the top of this method and the model's
    // close callback already know of it.
    warning_ = overlay;
    overlay->open();
}

}  // namespace korvex
