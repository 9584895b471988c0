/*
 * Shows the Academy slides over a host window, as the whole tour or as a single slide in a dialog.
 * Both wait for the figures from the tour service before building a slide; until then the tour
 * shows a busy bar and the dialog does not exist. In the tour, page changes go through goToPage,
 * whose animation drives placePages, while refreshControls keeps the buttons and dots in step.
 * closeTour and launch record a dismissal where due and then meet in finish(), which hands the
 * player back; closed_ keeps that from happening twice.
 */
#include "academy/ui/academy_tour_carousel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "academy/academy_tour_service.h"
#include "academy/ui/academy_navigator.h"
#include "academy/ui/academy_slide_widget.h"
#include "players/ui/player_screens.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex {

namespace {

const QColor kCard(0xFF1F2937);
const QColor kAccent(0xFFF59E0B);
const QColor kDim(0xFF6B7280);
const QColor kNavDisabled(0xFF4B5563);

AcademyTourService& tourOf(const AcademyTourCarousel::Services& s) {
    return s.tour ? *s.tour : AcademyTourService::instance();
}

QPushButton* navButton(const QString& text, char16_t glyph, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    // The arrow fades with the word when there is no page that way.
    b->setIcon(AppFonts::glyphIcon(glyph, 18, QColor(Qt::white), kNavDisabled));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: transparent; border: 1px solid #4B5563; "
        "border-radius: 8px; padding: 6px 14px; } QPushButton:disabled { color: %1; "
        "border-color: #374151; }").arg(kNavDisabled.name()));
    return b;
}

}  // namespace

// --- Overlay -------------------------------------------------------------------------------------

AcademyTourOverlay::AcademyTourOverlay(QWidget* host, bool dismissible)
    : ModalOverlay(host, dismissible) {
    setObjectName("academyTourOverlay");
}

void AcademyTourOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An alpha of 204 out of 255 dims the host to 80 % black.
    painter.fillRect(rect(), QColor(0, 0, 0, 204));
}

// Keeps the function and places the panel at once. It is called again each time the geometry is
// worked out, with the panel's width, so whatever it captures must stay valid or be checked inside
// it.
void AcademyTourOverlay::fitToContent(std::function<int(int)> height) {
    contentHeight_ = std::move(height);
    placePanel();
}

// Centres the panel at no more than 92 % of the height. On a height of 1000 the limit is 920;
// content of 400 gives a panel 400 high starting at 300. Without a content function, as in the
// tour, the panel takes the full 92 %.
QRect AcademyTourOverlay::panelGeometry() const {
    const int w = std::min(academy_tour::maxCardWidth(width()), width());
    int h = static_cast<int>(height() * 0.92);
    if (contentHeight_)
        h = std::min(h, contentHeight_(w));
    return QRect((width() - w) / 2, (height() - h) / 2, std::max(w, 0), std::max(h, 0));
}

// --- Carousel ------------------------------------------------------------------------------------

AcademyTourCarousel::AcademyTourCarousel(Player player, Services services,
                                         std::function<void(Player)> onClosed, QWidget* parent)
    : QWidget(parent),
      player_(std::move(player)),
      services_(services),
      onClosed_(std::move(onClosed)),
      dontShowAgain_(player_.trainingPreferences.academyTour.tourDismissed) {
    setObjectName("academyTourCarousel");
    // A QWidget subclass does not draw its style sheet background without this.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#academyTourCarousel { background: %1; border-radius: 16px; }")
                      .arg(kCard.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 12);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    close_ = new QPushButton(this);
    close_->setObjectName("tourCloseButton");
    close_->setFont(AppFonts::icons(22));
    close_->setText(QString(QChar(MaterialIcons::kClose)));
    close_->setToolTip(QStringLiteral("Close"));
    close_->setFlat(true);
    close_->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; }"));
    // The close button does not itself ask for a dismissal; whether one is recorded then depends
    // on the tick as well.
    connect(close_, &QPushButton::clicked, this, [this] { closeTour(false); });
    top->addWidget(close_);
    column->addLayout(top);

    // Has no layout on purpose: placePages sets the geometry of the pages by hand, which lets them
    // slide past its edges.
    pageArea_ = new QWidget(this);
    pageArea_->setObjectName("tourPages");
    // A busy bar until the figures are there.
    loading_ = new QProgressBar(pageArea_);
    loading_->setObjectName("tourLoading");
    loading_->setRange(0, 0);
    loading_->setTextVisible(false);
    column->addWidget(pageArea_, 1);

    auto* bottom = new QHBoxLayout;
    previous_ = navButton(QStringLiteral("Previous"), MaterialIcons::kArrowBack, this);
    previous_->setObjectName("tourPreviousButton");
    connect(previous_, &QPushButton::clicked, this, &AcademyTourCarousel::previousPage);
    next_ = navButton(QStringLiteral("Next"), MaterialIcons::kArrowForward, this);
    next_->setObjectName("tourNextButton");
    // Puts the arrow to the right of the word.
    next_->setLayoutDirection(Qt::RightToLeft);
    connect(next_, &QPushButton::clicked, this, &AcademyTourCarousel::nextPage);
    bottom->addWidget(previous_);
    bottom->addStretch(1);
    for (int i = 0; i < academy_tour::kPageCount; ++i) {
        auto* dot = new QWidget(this);
        dot->setObjectName("tourDot");
        dot->setAttribute(Qt::WA_StyledBackground);
        dots_.push_back(dot);
        bottom->addWidget(dot, 0, Qt::AlignVCenter);
    }
    bottom->addStretch(1);
    bottom->addWidget(next_);
    column->addLayout(bottom);

    move_ = new QVariantAnimation(this);
    move_->setDuration(academy_tour::kPageMoveMs);
    move_->setEasingCurve(QEasingCurve::OutCubic);
    // The animation carries a plain progress from 0 to 1. placePages turns it into pixels, so a
    // resize in the middle of a move uses the new width.
    move_->setStartValue(0.0);
    move_->setEndValue(1.0);
    connect(move_, &QVariantAnimation::valueChanged, this, [this] { placePages(); });
    connect(move_, &QVariantAnimation::finished, this, [this] {
        // Cleared before placing, so that the page just left is hidden.
        leavingPage_ = -1;
        placePages();
    });
    // Without figures yet, this disables both buttons and marks the first dot.
    refreshControls();

    // The answer may come after the carousel is gone, hence the guarded pointer. The request
    // stands last because an immediate answer runs setStats, which needs the page area, the dots
    // and the animation.
    QPointer<AcademyTourCarousel> self(this);
    tourOf(services_).fetchLiveStats([self](const AcademyStats& stats) {
        if (self)
            self->setStats(stats);
    });
}

AcademyTourCarousel::~AcademyTourCarousel() = default;

// The carousel is made without a parent and handed to the overlay by setPanel. finish() later
// looks for that overlay among its parents.
AcademyTourCarousel* AcademyTourCarousel::show(QWidget* host, const Player& player,
                                               Services services,
                                               std::function<void(Player)> onClosed) {
    auto* overlay = new AcademyTourOverlay(host, false);
    auto* carousel = new AcademyTourCarousel(player, services, std::move(onClosed));
    overlay->setPanel(carousel);
    overlay->open();
    return carousel;
}

// Null for every index until the figures have arrived, as there are no pages before that.
AcademySlideWidget* AcademyTourCarousel::page(int index) const {
    if (index < 0 || index >= static_cast<int>(pages_.size()))
        return nullptr;
    return pages_[static_cast<std::size_t>(index)];
}

void AcademyTourCarousel::setStats(const AcademyStats& stats) {
    // The first figures count. A second answer would add a second set of pages, and one after
    // closing has nothing to show.
    if (stats_ || closed_)
        return;
    // Set before refreshControls below, which keeps the buttons disabled while there are no
    // figures.
    stats_ = stats;
    loading_->hide();
    const auto& slides = academy_tour::slides();
    for (const AcademySlide& slide : slides) {
        const academy_tour::SlideActions a = academy_tour::tourActions(slide);
        AcademySlideWidget::Actions actions;
        // If neither case fits, onPrimary stays empty and the slide makes no primary button. The
        // launch key is copied into the handler because a ends with this pass of the loop.
        if (a.primary == academy_tour::SlideActions::Primary::closeTour)
            actions.onPrimary = [this] { closeTour(true); };
        else if (a.primary == academy_tour::SlideActions::Primary::launch)
            actions.onPrimary = [this, key = *a.launchKey] { launch(key); };
        if (a.next)
            actions.onNext = [this] { nextPage(); };
        if (a.skip)
            actions.onSkipTour = [this] { closeTour(true); };
        // One tick stands for the whole tour, so it is passed to every page. setDismissChecked
        // blocks the box's signal, so this does not call itself again.
        actions.onDismissChanged = [this](bool on) {
            dontShowAgain_ = on;
            for (AcademySlideWidget* p : pages_)
                p->setDismissChecked(on);
        };
        auto* page =
            new AcademySlideWidget(slide, stats, std::move(actions), dontShowAgain_, pageArea_);
        pages_.push_back(page);
    }
    // Qt leaves a child added to a visible parent hidden until it is shown; this call shows the
    // current page.
    placePages();
    refreshControls();
}

// Ignores a target outside the pages, the current page and any call before the figures are there.
void AcademyTourCarousel::goToPage(int target) {
    if (!stats_ || target < 0 || target >= academy_tour::kPageCount || target == currentPage_)
        return;
    move_->stop();
    moveDirection_ = target > currentPage_ ? 1 : -1;
    // A new move during a running one starts from the page that was arriving. Going from 0 to 1
    // and quickly on to 2 hides page 0 at once and slides 1 out.
    leavingPage_ = currentPage_;
    currentPage_ = target;
    refreshControls();
    // Must come before placePages, which reads the progress just while the animation runs and
    // would otherwise put the new page straight at its final place.
    move_->start();
    placePages();
}

void AcademyTourCarousel::nextPage() {
    if (currentPage_ < academy_tour::kPageCount - 1)
        goToPage(currentPage_ + 1);
}

void AcademyTourCarousel::previousPage() {
    if (currentPage_ > 0)
        goToPage(currentPage_ - 1);
}

// dismiss is true from the intro's skip and from a primary button that ends the tour. It is
// weighed with the tick to decide whether to record, and the player that comes back from the
// service is the one handed on.
void AcademyTourCarousel::closeTour(bool dismiss) {
    if (closed_)
        return;
    if (academy_tour::closeRecordsDismissal(dismiss, dontShowAgain_))
        player_ = tourOf(services_).markDismissed(player_);
    finish();
}

void AcademyTourCarousel::launch(const std::string& key) {
    if (closed_)
        return;
    // The stored flag is passed along with the tick, so the decision can take an earlier dismissal
    // into account.
    if (academy_tour::launchRecordsDismissal(dontShowAgain_,
                                             player_.trainingPreferences.academyTour.tourDismissed))
        player_ = tourOf(services_).markDismissed(player_);
    // Copied before finish(), since the carousel may not outlast the closing of its overlay. The
    // caller's onClosed therefore runs before the mode opens.
    AcademyNavigator* modes = services_.modes;
    const Player player = player_;
    finish();
    if (modes)
        modes->open(key, player);
}

// Ends the tour for both ways out. closed_ is set first, so a call coming back in while the
// overlay closes is turned away.
void AcademyTourCarousel::finish() {
    closed_ = true;
    move_->stop();
    // Local copies, because the members must not be read once the overlay holding this widget is
    // closed.
    const Player player = player_;
    auto onClosed = onClosed_;
    // The overlay need not be the direct parent, so the search goes up the chain. If there is
    // none, nothing is closed but the callback still runs.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* overlay = qobject_cast<AcademyTourOverlay*>(w)) {
            overlay->closeOverlay();
            break;
        }
    if (onClosed)
        onClosed(player);
}

std::vector<int> AcademyTourCarousel::dotWidths() const {
    std::vector<int> out;
    // refreshControls fixes the size of each dot, so the minimum width is its real width: 22 for
    // the current page, 8 for the others.
    for (QWidget* d : dots_)
        out.push_back(d->minimumWidth());
    return out;
}

// Places the pages for the current moment of a move and hides those not taking part. It runs on
// each animation step, on a resize and after a page change.
void AcademyTourCarousel::placePages() {
    const QRect area = pageArea_->rect();
    loading_->setGeometry(area.center().x() - 80, area.center().y() - 3, 160, 6);
    // At rest the progress counts as complete, which puts the current page at x = 0.
    const double v =
        move_->state() == QAbstractAnimation::Running ? move_->currentValue().toDouble() : 1.0;
    const int w = area.width();
    for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
        AcademySlideWidget* p = pages_[static_cast<std::size_t>(i)];
        if (i == currentPage_) {
            // Going forward at a width of 600 and a progress of 0.25, the new page stands at 450
            // and the old one at -150, so their edges meet. A negative direction mirrors this.
            const int x = static_cast<int>((1.0 - v) * moveDirection_ * w);
            p->setGeometry(x, 0, w, area.height());
            p->show();
        } else if (i == leavingPage_) {
            const int x = static_cast<int>(-v * moveDirection_ * w);
            p->setGeometry(x, 0, w, area.height());
            p->show();
        } else {
            p->hide();
        }
    }
}

void AcademyTourCarousel::refreshControls() {
    previous_->setEnabled(stats_.has_value() && currentPage_ > 0);
    next_->setEnabled(stats_.has_value() && currentPage_ < academy_tour::kPageCount - 1);
    for (int i = 0; i < static_cast<int>(dots_.size()); ++i) {
        QWidget* d = dots_[static_cast<std::size_t>(i)];
        const bool current = i == currentPage_;
        d->setFixedSize(current ? 22 : 8, 8);
        d->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                             .arg((current ? kAccent : kDim).name())
                             .arg(current ? 4 : 2));
    }
}

void AcademyTourCarousel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePages();
}

// --- The single slide ----------------------------------------------------------------------------

void showSingleSlide(QWidget* host, const Player& player, const std::string& key,
                     AcademyTourCarousel::Services services,
                     std::function<void(AcademyTourOverlay*)> shown) {
    // The host may close while the figures are fetched. The service is captured by reference and
    // must outlive the request; the player, key and services are copies.
    QPointer<QWidget> target(host);
    AcademyTourService& tour = tourOf(services);
    tour.fetchLiveStats([target, player, key, services, shown, &tour](const AcademyStats& stats) {
        // Recorded before the host is checked, so the mode counts as seen even if the dialog can
        // no longer open.
        const Player updated = tour.markModeSeen(player, key);
        if (!target)
            return;
        const AcademySlide& slide = academy_tour::slideFor(key);
        auto* overlay = new AcademyTourOverlay(target, true);
        // This overlay is made dismissible, and its request to close has to be connected to take
        // effect.
        QObject::connect(overlay, &ModalOverlay::dismissRequested, overlay,
                         &ModalOverlay::closeOverlay);
        auto* panel = new QWidget;
        panel->setObjectName("academySlideDialog");
        panel->setAttribute(Qt::WA_StyledBackground);
        panel->setStyleSheet(
            QStringLiteral("#academySlideDialog { background: %1; border-radius: 16px; }")
                .arg(kCard.name()));
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(8, 8, 8, 12);
        auto* top = new QHBoxLayout;
        top->addStretch(1);
        auto* close = new QPushButton(panel);
        close->setObjectName("tourCloseButton");
        close->setFont(AppFonts::icons(22));
        close->setText(QString(QChar(MaterialIcons::kClose)));
        close->setToolTip(QStringLiteral("Close"));
        close->setFlat(true);
        close->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; }"));
        QObject::connect(close, &QPushButton::clicked, overlay, &ModalOverlay::closeOverlay);
        top->addWidget(close);
        column->addLayout(top);
        // At most the primary action is set, so the slide has no skip button, and a dismiss box
        // would be shown disabled.
        AcademySlideWidget::Actions actions;
        if (slide.launchKey) {
            AcademyNavigator* modes = services.modes;
            QPointer<AcademyTourOverlay> dialog(overlay);
            // The dialog closes before the mode opens, and the mode gets the player that
            // markModeSeen returned rather than the one passed in.
            actions.onPrimary = [dialog, modes, launchKey = *slide.launchKey, updated] {
                if (dialog)
                    dialog->closeOverlay();
                if (modes)
                    modes->open(launchKey, updated);
            };
        }
        auto* slideWidget = new AcademySlideWidget(slide, stats, std::move(actions), false, panel);
        column->addWidget(slideWidget, 1);
        // Set before fitToContent, which places the panel right away.
        overlay->setPanel(panel);
        // A short slide's dialog ends below its last line; a long one stops at 92 % and scrolls.
        QPointer<AcademySlideWidget> shownSlide(slideWidget);
        overlay->fitToContent([column, top, shownSlide](int width) {
            // The huge value loses against the 92 % limit in panelGeometry. The slide is a child
            // of the panel that owns both layouts, so the check also covers column and top.
            if (!shownSlide)
                return QWIDGETSIZE_MAX;
            const QMargins m = column->contentsMargins();
            // Adds up the dialog from top to bottom. A panel 700 wide has 8 of margin on each
            // side, so the slide is measured at 684.
            return m.top() + top->sizeHint().height() + column->spacing() +
                   shownSlide->naturalHeight(width - m.left() - m.right()) + m.bottom();
        });
        overlay->open();
        // Called after opening, so the receiver gets an overlay that already has its panel and
        // size.
        if (shown)
            shown(overlay);
    });
}

}  // namespace korvex
