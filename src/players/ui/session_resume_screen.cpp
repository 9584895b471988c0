/*
 * Lists the stored sessions of one match mode in two tabs and lets the user resume, view, delete
 * or clean them. A load fills model_, then render() splits its sessions by isComplete() between
 * two card models, or shows a spinner or an empty message instead. Card clicks pass through
 * cardClicked to a deletion, the resumed match or the review. loading_ is set before a load or
 * clean-up so that render() empties the cards first, since they are given pointers into model_'s
 * list. Dialog answers and queued deletions run later and first check that the screen still
 * exists.
 */
#include "players/ui/session_resume_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/logging/app_logger.h"
#include "core/match_config.h"
#include "players/list_models.h"
#include "players/resume_formats.h"
#include "players/ui/list_delegates.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/navigator.h"
#include "ui/transient_message.h"

namespace korvex {

using namespace player_ui;

namespace {

// The app bar's two tabs: a white icon and label on the bar's grey; the chosen tab's label bold
// and spaced out, underlined in white.
class ResumeTabBar : public QTabBar {
public:
    // These sizes are in pixels and serve both tabSizeHint and paintEvent; the two have to agree,
    // or a label would not fit the room measured for it.
    static constexpr int kIcon = 20;
    static constexpr int kGap = 8;
    static constexpr int kPadding = 16;
    static constexpr int kUnderline = 3;
    static constexpr int kHeight = 48;

    explicit ResumeTabBar(QWidget* parent) : QTabBar(parent) {
        setObjectName("resumeTabs");
        setExpanding(true);
        setDrawBase(false);
        setDocumentMode(true);
        setCursor(Qt::PointingHandCursor);
    }

    // Used for measuring as well as painting. The chosen tab is wider for its bold face and for
    // the spacing: half a pixel for each of the 11 characters of IN PROGRESS adds 5.5.
    QFont labelFont(bool chosen) const {
        QFont f = font();
        f.setPixelSize(14);
        f.setBold(chosen);
        f.setLetterSpacing(QFont::AbsoluteSpacing, chosen ? 0.5 : 0.0);
        return f;
    }

protected:
    // Room for the bold label, so the chosen tab never cuts its label.
    QSize tabSizeHint(int index) const override {
        // Each tab is measured as if it were chosen, so widths do not jump when the selection
        // moves. A label 90 wide gives 20 + 8 + 90 + 2 * 16 = 150. The height stays at 48 until
        // the font is more than 26 high, since 26 + 6 + 16 = 48.
        const QFontMetrics fm(labelFont(true));
        return QSize(kIcon + kGap + fm.horizontalAdvance(tabText(index)) + 2 * kPadding,
                     std::max(kHeight, fm.height() + 2 * kUnderline + 16));
    }
    // Equal to the preferred size, so that a narrow window does not shrink a tab and shorten its
    // label.
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

    // Takes the place of the style's own drawing, so whatever a tab should show has to be painted
    // here.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), kAccentGrey);
        for (int i = 0; i < count(); ++i) {
            const QRect tab = tabRect(i);
            const bool chosen = i == currentIndex();
            const QFont f = labelFont(chosen);
            const QFontMetrics fm(f);
            const int textWidth = fm.horizontalAdvance(tabText(i));
            // Icon, gap and text are centred as one block. With the tab's centre at 149 and a text
            // 92 wide, left is 149 - (20 + 8 + 92) / 2 = 89 and the text starts at 117.
            const int left = tab.center().x() - (kIcon + kGap + textWidth) / 2;
            // The underline's height is left out, so the content is centred in the space above it:
            // (48 - 3) / 2 = 22 for a tab whose top is 0. This holds for tabs not chosen too, so
            // nothing shifts on a change.
            const int middle = tab.top() + (tab.height() - kUnderline) / 2;
            tabIcon(i).paint(&p, QRect(left, middle - kIcon / 2, kIcon, kIcon));
            p.setFont(f);
            p.setPen(Qt::white);
            // drawText takes the baseline, not the top. With an ascent of 13 and a descent of 3
            // the baseline lies 5 below the middle, which centres the letters on it.
            p.drawText(QPointF(left + kIcon + kGap, middle + (fm.ascent() - fm.descent()) / 2.0),
                       tabText(i));
            // QRect::bottom() is the last row inside the tab, hence the + 1. In a tab of rows 0 to
            // 47 the line starts at 45 and fills 45 to 47.
            if (chosen)
                p.fillRect(QRect(tab.left(), tab.bottom() - kUnderline + 1, tab.width(), kUnderline),
                           Qt::white);
        }
    }
};

class ResumeTabs : public QTabWidget {
public:
    explicit ResumeTabs(QWidget* parent) : QTabWidget(parent) {
        // setTabBar is protected in QTabWidget, which is why this takes a subclass. It has to run
        // before the first tab is added.
        setTabBar(new ResumeTabBar(this));
        setDocumentMode(true);
        setStyleSheet(QStringLiteral("QTabWidget::pane { border: none; }"));
    }
};

}  // namespace

// Builds both tabs once; later changes go through render(). screens.db must not be null, as it is
// dereferenced here. The model is given screens_.db because the parameter has been moved from, so
// screens_ has to be declared ahead of model_ in the class.
SessionResumeScreen::SessionResumeScreen(PlayerScreens screens, std::optional<Player> player,
                                         MatchMode mode, QWidget* parent)
    : QWidget(parent),
      screens_(std::move(screens)),
      model_(std::make_unique<SessionResumeModel>(*screens_.db, std::move(player), mode)) {
    setObjectName("sessionResume");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#sessionResume { background: #F5F5F5; } #sessionResume QLabel { color: #1F2937; } "
        "#sessionResume QListView { background: transparent; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tabs sit right under the title bar, as one app bar: a gap between them showed the
    // page's light grey as a strip across it.
    layout->setSpacing(0);
    // Both bar buttons are made without a parent; titleBar takes them over.
    auto* clean = new QPushButton;
    AppFonts::setGlyph(clean, glyph::kDeleteSweep);
    clean->setObjectName("cleanEmpty");
    clean->setToolTip(QStringLiteral("Clean Empty Sessions"));
    auto* refresh = new QPushButton;
    AppFonts::setGlyph(refresh, MaterialIcons::kRefresh);
    refresh->setObjectName("refresh");
    refresh->setToolTip(QStringLiteral("Refresh Sessions"));
    Navigator* nav = screens_.navigator;
    layout->addWidget(titleBar(
        qs(std::string(label(mode))) + QStringLiteral(" Sessions"),
        [nav, this] { nav->popWithResult({}, this); }, {clean, refresh}, this));
    tabs_ = new ResumeTabs(this);
    // Index 0 stands for in progress and 1 for completed in tabPages_, cards_, views_ and
    // tabContent_ alike. The addTab calls below have to keep the same order.
    for (int i = 0; i < 2; ++i) {
        tabPages_[i] = new QWidget;
        auto* pageLayout = new QVBoxLayout(tabPages_[i]);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        // Painted cards in one view per tab: a long history makes no widget per session.
        const bool completedTab = i == 1;
        cards_[i] = new SessionCardModel(completedTab, this);
        auto* view = new QListView(tabPages_[i]);
        view->setObjectName(completedTab ? "completedCards" : "inProgressCards");
        view->setModel(cards_[i]);
        auto* delegate = new SessionCardDelegate(view);
        view->setItemDelegate(delegate);
        // The view may then take one card's size for all of them, which spares measuring a long
        // list but requires cards of equal size.
        view->setUniformItemSizes(true);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setFrameShape(QFrame::NoFrame);
        view->hide();
        pageLayout->addWidget(view);
        views_[i] = view;
        connect(
            delegate, &SessionCardDelegate::partClicked, this,
            [this, completedTab](int row, CardPart part) { cardClicked(completedTab, row, part); });
        // Activating a card, for example with the Enter key, counts as a press on its action part.
        connect(view, &QListView::activated, this, [this, completedTab](const QModelIndex& index) {
            cardClicked(completedTab, index.row(), CardPart::action);
        });
    }
    tabs_->addTab(tabPages_[0], AppFonts::glyphIcon(MaterialIcons::kHourglassTop, 20, Qt::white),
                  QStringLiteral("IN PROGRESS"));
    tabs_->addTab(tabPages_[1],
                  AppFonts::glyphIcon(MaterialIcons::kCheckCircleOutline, 20, Qt::white),
                  QStringLiteral("COMPLETED"));
    layout->addWidget(tabs_, 1);
    auto* cleanAll = primaryButton(QStringLiteral("CLEAN EMPTY"), this);
    cleanAll->setObjectName("cleanEmptyButton");
    cleanAll->setIcon(AppFonts::glyphIcon(glyph::kDeleteSweep, 20, Qt::white));
    cleanAll->setIconSize(QSize(20, 20));
    // A floating button keeps the screen's edge margin: flush in the window's corner, its
    // rounded corners were cut off.
    auto* cleanRow = new QHBoxLayout;
    cleanRow->setContentsMargins(16, 8, 16, 16);
    cleanRow->addStretch(1);
    cleanRow->addWidget(cleanAll);
    layout->addLayout(cleanRow);
    connect(clean, &QPushButton::clicked, this, &SessionResumeScreen::cleanEmptySessions);
    connect(cleanAll, &QPushButton::clicked, this, &SessionResumeScreen::cleanEmptySessions);
    connect(refresh, &QPushButton::clicked, this, &SessionResumeScreen::loadAllSessions);
    // Gives both tabs their content at once, since loadAllSessions returns without drawing when
    // isStillShown refuses the screen.
    render();
    loadAllSessions();
}

// A failed load is logged and shown, and then runs on to the same ending as a good one, so the
// spinner goes either way. The tabs then show whatever model_ holds.
void SessionResumeScreen::loadAllSessions() {
    if (!isStillShown(this))
        return;
    loading_ = true;
    render();  // also lets go of the sessions the load replaces
    try {
        model_->load();
    } catch (const std::exception& e) {
        AppLogger::error(std::string("Error loading sessions: ") + e.what(), std::string(e.what()));
        AppLogger::trackSession("", "Error loading sessions for resume", {{"error", e.what()}});
        showMessage(this, std::string("Error loading sessions: ") + e.what(), true);
    }
    if (!isStillShown(this))
        return;
    loading_ = false;
    render();
}

// Brings both tabs in line with loading_ and model_. While loading_ is set, both lists stay empty
// and each tab shows the spinner. Of five sessions with two complete, tab 0 gets three cards and
// tab 1 gets two.
void SessionResumeScreen::render() {
    const bool showLists = !loading_;
    for (int i = 0; i < 2; ++i) {
        const bool completedTab = i == 1;
        // The IN PROGRESS tab holds every status but "complete".
        std::vector<const Session*> sessions;
        if (showLists)
            for (const Session& s : model_->sessions())
                if (s.isComplete() == completedTab)
                    sessions.push_back(&s);
        const bool cards = !sessions.empty();
        // Also called with an empty list, which is how the cards let go of earlier sessions. The
        // pointers lead into model_'s list, so whatever replaces that list has to empty the cards
        // first. `sessions` is moved from here, so its emptiness was noted beforehand in `cards`.
        cards_[i]->setSessions(std::move(sessions), model_->player(), model_->mode());
        // The old message is hidden at once because deleteLater() waits for the event loop, and
        // until then it would stand beside the new one or the cards.
        if (tabContent_[i]) {
            tabContent_[i]->hide();
            tabContent_[i]->deleteLater();
            tabContent_[i] = nullptr;
        }
        if (!cards) {
            tabContent_[i] = buildMessage(completedTab);
            tabPages_[i]->layout()->addWidget(tabContent_[i]);
        }
        views_[i]->setVisible(cards);
    }
}

// The page is returned without a parent and gets one when render() adds it to the tab's layout.
// loading_ is tested first, so a load still under way is not reported as having no sessions.
QWidget* SessionResumeScreen::buildMessage(bool completedTab) {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    if (loading_) {
        col->addWidget(loadingSpinner(page), 0, Qt::AlignCenter);
        return page;
    }
    col->addStretch();
    auto* icon = glyphLabel(completedTab ? MaterialIcons::kCheckCircle : glyph::kHourglassEmpty, 64,
                            kAccentGrey, page);
    icon->setObjectName("emptyIcon");
    col->addWidget(icon, 0, Qt::AlignHCenter);
    auto* none = plainLabel(completedTab ? QStringLiteral("No completed sessions found")
                                         : QStringLiteral("No in-progress sessions found"),
                            page);
    none->setAlignment(Qt::AlignCenter);
    none->setObjectName(completedTab ? "emptyCompleted" : "emptyInProgress");
    col->addWidget(none);
    auto* hint = plainLabel(completedTab ? QStringLiteral("Complete sessions will appear here")
                                         : QStringLiteral("Sessions in progress will appear here"),
                            page);
    hint->setAlignment(Qt::AlignCenter);
    col->addWidget(hint);
    col->addStretch();
    return page;
}

void SessionResumeScreen::cardClicked(bool completedTab, int row, CardPart part) {
    SessionCardModel* cards = cards_[completedTab ? 1 : 0];
    // A row of -1, or one past the end of a list that has since become shorter, is ignored.
    if (row < 0 || row >= cards->rowCount())
        return;
    // A copy: a delete reloads the list under it.
    const Session session = cards->session(row);
    if (part == CardPart::deleteSession) {
        deleteSession(session);
    } else if (part == CardPart::action) {
        // The list holds the rows alone; the match resumed or shown is read whole now.
        std::optional<Session> whole;
        try {
            whole = model_->wholeSession(session.id);
        } catch (const std::exception& e) {
            AppLogger::error(std::string("Error reading session: ") + e.what(), std::string(e.what()));
            showMessage(this, std::string("This session cannot be opened: its stored shots cannot be read (") +
                                  e.what() + ")",
                        true);
            return;
        }
        // An exception leaves the list alone, but an empty result means that the card is out of
        // date, so the reload brings the list back in line with the store.
        if (!whole) {
            showMessage(this, "This session is no longer stored", true);
            loadAllSessions();
            return;
        }
        // The tab that was clicked decides between the two, not the status in the session just
        // read.
        completedTab ? viewDetails(*whole) : resume(*whole);
    }
}

// Takes this screen's place in the navigator, so going back does not return to it. The factory
// captures copies and not `this`, because the screen it replaces may no longer exist. Without a
// home hook nothing happens.
void SessionResumeScreen::resume(const Session& session) {
    if (!screens_.home || !isStillShown(this))
        return;
    PlayerScreens s = screens_;
    // Worked out before the replacement, while model_ is sure to exist.
    const MatchConfig config = getMatchConfig(session, model_->player());
    s.navigator->replaceTop(
        [s, config, session] { return s.home->makeHomeScreen(config, session); });
}

// Unlike resume, this pushes the review on top and leaves this screen beneath it. The request is
// put together before the push and captured by value. Without a review hook nothing happens.
void SessionResumeScreen::viewDetails(const Session& session) {
    if (!screens_.review || !isStillShown(this))
        return;
    SessionReviewRequest request{session, model_->player(),
                                 resume_formats::useDecimalScoring(session, model_->player()),
                                 resume_formats::reportEventFor(session, model_->player()),
                                 resume_formats::requiredShotsFor(session.matchType)};
    PlayerScreens s = screens_;
    s.navigator->push([s, request] { return s.review->makeSessionReview(request); });
}

void SessionResumeScreen::deleteSession(const Session& session) {
    QPointer<SessionResumeScreen> self(this);
    // Copied because `session` refers to a local of cardClicked that is gone by the time the
    // question is answered.
    const std::string id = session.id;
    askChoice(
        this, QStringLiteral("Delete Session"),
        QStringLiteral(
            "Are you sure you want to delete this session? This action cannot be undone."),
        {QStringLiteral("CANCEL"), QStringLiteral("DELETE")}, true,
        [self, id](int i) {
            // CANCEL answers 0 and a tap outside answers -1, and both leave the session stored.
            // The 1 here and the destructive index at the end of the call both mean DELETE, so
            // they change together if the buttons are reordered.
            if (i != 1 || !self)
                return;
            try {
                self->model_->deleteSession(id);
            } catch (const std::exception& e) {
                // The list stays as it was; the failure is said, not thrown at the program.
                showMessage(self, std::string("Error deleting session: ") + e.what(), true);
                return;
            }
            self->loadAllSessions();
        },
        1);
}

// loading_ stays set from here until stopLoading() or the reload after the last deletion, so the
// cards hold no sessions while rows are being removed.
void SessionResumeScreen::cleanEmptySessions() {
    loading_ = true;
    render();
    QPointer<SessionResumeScreen> self(this);
    // The way out when nothing gets deleted: no empty sessions, a refused question or an error. It
    // holds a guarded pointer because the dialog's answer may call it long after this method has
    // returned.
    auto stopLoading = [self] {
        if (!self || !isStillShown(self))
            return;
        self->loading_ = false;
        self->render();
    };
    try {
        AppLogger::trackSession(
            "", "Attempting to clean empty sessions",
            {{"playerId", model_->playerId()}, {"matchType", enumQualified(model_->mode())}});
        const auto empty = model_->emptySessions();
        if (empty.empty()) {
            AppLogger::trackSession("", "No empty sessions found to clean");
            // fromRgba keeps the alpha of the packed value, which QColor's own constructor from a
            // QRgb ignores.
            showMessage(this, "No empty sessions found",
                        QColor::fromRgba(TransientMessage::kWarningBackground));
            return stopLoading();
        }
        if (!isStillShown(this))
            return;
        const int n = static_cast<int>(empty.size());
        askChoice(
            this, QStringLiteral("Clean Empty Sessions"),
            QStringLiteral("Found %1 sessions with no shots. Delete them all?").arg(n),
            {QStringLiteral("CANCEL"), QStringLiteral("DELETE ALL")}, true,
            [self, empty, stopLoading](int i) {
                if (!self || !isStillShown(self))
                    return;
                // Covers CANCEL (0) and a tap outside (-1). The lists come back from what model_
                // already holds, without a new read.
                if (i != 1)
                    return stopLoading();
                self->deleteEmptySessions(empty);
            },
            1);
    } catch (const std::exception& e) {
        AppLogger::error(std::string("Error cleaning sessions: ") + e.what(),
                         std::string(e.what()));
        showMessage(this, std::string("Error cleaning sessions: ") + e.what(), true);
        stopLoading();
    }
}

// Works as a chain of queued calls, one session in each. Three sessions make four calls: i = 0, 1
// and 2 delete, and i = 3 closes the card, reloads and reports. An empty list would go straight to
// that ending.
void SessionResumeScreen::deleteEmptySessions(const std::vector<Session>& empty) {
    // The dialog stays up until every deletion has been tried. Each deletion runs after the
    // current event, so the dialog is drawn and its spinner turns between them.
    QPointer<QWidget> progress(openProgressPanel(
        this, QStringLiteral("Deleting empty sessions..."), "cleanProgress"));
    QPointer<SessionResumeScreen> self(this);
    auto deleted = std::make_shared<int>(0);
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    // The chain holds itself only through the queued calls; it ends with the last one.
    std::weak_ptr<std::function<void(std::size_t)>> weakNext = next;
    *next = [self, progress, empty, deleted, weakNext](std::size_t i) {
        // If the screen has been destroyed, the chain stops and the sessions not yet reached stay
        // stored.
        if (!self)
            return;
        if (i < empty.size()) {
            // A session counts only when deleteAll reports exactly one removed, so the number in
            // the final message can be lower than the number found.
            if (self->model_->deleteAll({empty[i]}) == 1)
                ++*deleted;
            // The lock succeeds because the queued call now running still holds a strong pointer,
            // and capturing `step` hands that hold to the next call. A strong pointer captured in
            // the function itself would form a cycle that is never freed.
            auto step = weakNext.lock();
            QMetaObject::invokeMethod(
                self, [step, i] { (*step)(i + 1); }, Qt::QueuedConnection);
            return;
        }
        // The card goes whatever else happens now: it answers to nothing once the work is done.
        if (progress)
            closePanelOf(progress);
        AppLogger::trackSession("", "Cleaned empty sessions",
                                {{"deleted", *deleted}, {"total", static_cast<int>(empty.size())}});
        // This also clears the loading_ that cleanEmptySessions set. The success message follows
        // the reload, so an error raised by the reload is shown before it.
        self->loadAllSessions();
        showMessage(self, "Deleted " + std::to_string(*deleted) + " empty sessions",
                    QColor::fromRgba(TransientMessage::kSuccessBackground));
    };
    // The captured `next` keeps the function alive after this method returns, since its own
    // capture is weak.
    QMetaObject::invokeMethod(
        this, [next] { (*next)(0); }, Qt::QueuedConnection);
}

}  // namespace korvex
