#include "players/ui/session_resume_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/logging/app_logger.h"
#include "core/match_config.h"
#include "players/resume_formats.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/navigator.h"

namespace korvex {

using namespace player_ui;

SessionResumeScreen::SessionResumeScreen(PlayerScreens screens, std::optional<Player> player,
                                         MatchMode mode, QWidget* parent)
    : QWidget(parent),
      screens_(std::move(screens)),
      model_(std::make_unique<SessionResumeModel>(*screens_.db, std::move(player), mode)) {
    setObjectName("sessionResume");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#sessionResume { background: #F5F5F5; } #sessionResume QLabel { color: #1F2937; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* clean = new QPushButton;
    AppFonts::setGlyph(clean, MaterialIcons::kCleaningServices);
    clean->setObjectName("cleanEmpty");
    clean->setToolTip(QStringLiteral("Clean Empty Sessions"));
    auto* refresh = new QPushButton(QStringLiteral("\u21BB"));
    refresh->setObjectName("refresh");
    refresh->setToolTip(QStringLiteral("Refresh Sessions"));
    Navigator* nav = screens_.navigator;
    layout->addWidget(titleBar(
        qs(std::string(label(mode))) + QStringLiteral(" Sessions"),
        [nav, this] { nav->popWithResult({}, this); }, {clean, refresh}, this));
    tabs_ = new QTabWidget(this);
    for (int i = 0; i < 2; ++i) {
        tabPages_[i] = new QWidget;
        auto* pageLayout = new QVBoxLayout(tabPages_[i]);
        pageLayout->setContentsMargins(0, 0, 0, 0);
    }
    tabs_->addTab(tabPages_[0], QStringLiteral("IN PROGRESS"));
    tabs_->addTab(tabPages_[1], QStringLiteral("COMPLETED"));
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) { buildTab(i); });
    layout->addWidget(tabs_, 1);
    auto* cleanAll = primaryButton(QStringLiteral("CLEAN EMPTY"), this);
    layout->addWidget(cleanAll, 0, Qt::AlignRight);
    connect(clean, &QPushButton::clicked, this, &SessionResumeScreen::cleanEmptySessions);
    connect(cleanAll, &QPushButton::clicked, this, &SessionResumeScreen::cleanEmptySessions);
    connect(refresh, &QPushButton::clicked, this, &SessionResumeScreen::loadAllSessions);
    render();
    loadAllSessions();
}

void SessionResumeScreen::loadAllSessions() {
    if (!isStillShown(this))
        return;
    loading_ = true;
    render();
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

void SessionResumeScreen::render() {
    // Only the tab on show is built; the other is built when it is chosen. A long history makes
    // hundreds of cards per tab.
    for (int i = 0; i < 2; ++i) {
        if (tabContent_[i]) {
            tabContent_[i]->hide();
            tabContent_[i]->deleteLater();
            tabContent_[i] = nullptr;
        }
    }
    buildTab(tabs_->currentIndex() < 0 ? 0 : tabs_->currentIndex());
}

void SessionResumeScreen::buildTab(int index) {
    if (index < 0 || index > 1 || tabContent_[index])
        return;
    tabContent_[index] = buildList(index == 1);
    tabPages_[index]->layout()->addWidget(tabContent_[index]);
}

QWidget* SessionResumeScreen::buildList(bool completedTab) {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    if (loading_) {
        col->addWidget(plainLabel(QStringLiteral("Loading..."), page), 0, Qt::AlignCenter);
        return page;
    }
    const auto sessions = completedTab ? resume_formats::completed(model_->sessions())
                                       : resume_formats::inProgress(model_->sessions());
    if (sessions.empty()) {
        col->addStretch();
        auto* none = plainLabel(completedTab ? QStringLiteral("No completed sessions found")
                                             : QStringLiteral("No in-progress sessions found"),
                                page);
        none->setAlignment(Qt::AlignCenter);
        none->setObjectName(completedTab ? "emptyCompleted" : "emptyInProgress");
        col->addWidget(none);
        auto* hint =
            plainLabel(completedTab ? QStringLiteral("Complete sessions will appear here")
                                    : QStringLiteral("Sessions in progress will appear here"),
                       page);
        hint->setAlignment(Qt::AlignCenter);
        col->addWidget(hint);
        col->addStretch();
        return page;
    }
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    const MatchMode mode = model_->mode();
    const int required = resume_formats::requiredShotsFor(mode);
    for (const Session& s : sessions) {
        auto* card = new QWidget(list);
        card->setObjectName(QStringLiteral("sessionCard_") + qs(s.id));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setProperty("sessionCard", true);
        auto* c = new QVBoxLayout(card);
        auto* top = new QHBoxLayout;
        auto* name = plainLabel(qs(resume_formats::formatSessionName(s, model_->player())), card);
        name->setObjectName("sessionName");
        name->setProperty("cardName", true);
        top->addWidget(name, 1);
        auto* del = new QPushButton(card);
        AppFonts::setGlyph(del, MaterialIcons::kDelete);
        del->setObjectName("deleteSession");
        del->setToolTip(QStringLiteral("Delete Session"));
        del->setProperty("destructive", true);
        connect(del, &QPushButton::clicked, this, [this, s] { deleteSession(s); });
        top->addWidget(del);
        c->addLayout(top);
        const int fired = resume_formats::firedOf(s, mode);
        auto* bar = new QProgressBar(card);
        bar->setRange(0, required);
        bar->setValue(fired);
        bar->setTextVisible(false);
        c->addWidget(bar);
        // The timer mark is a glyph of the icon font, so it stands in a label of its own.
        auto* statsRow = new QHBoxLayout;
        const QString score = QStringLiteral("Score: ") + qs(resume_formats::formatScore(s));
        const QString shots = QString::number(fired) + "/" + QString::number(required);
        auto* stats =
            plainLabel(completedTab ? shots + QStringLiteral("   ") + score : shots, card);
        stats->setObjectName("sessionStats");
        statsRow->addWidget(stats);
        if (!completedTab) {
            statsRow->addSpacing(12);
            statsRow->addWidget(glyphLabel(MaterialIcons::kTimer, 16, kAccentGrey, card));
            statsRow->addWidget(plainLabel(qs(resume_formats::formatRemaining(s.remainingTime)) +
                                               QStringLiteral("   ") + score,
                                           card));
        }
        statsRow->addStretch(1);
        c->addLayout(statsRow);
        auto* action = new QPushButton(
            completedTab ? QStringLiteral("View Details") : QStringLiteral("\u25B6 Resume Session"),
            card);
        action->setProperty(completedTab ? "outlined" : "primary", true);
        action->setObjectName(completedTab ? "viewDetails" : "resumeSession");
        connect(action, &QPushButton::clicked, this,
                [this, s, completedTab] { completedTab ? viewDetails(s) : resume(s); });
        c->addWidget(action);
        rows->addWidget(card);
    }
    rows->addStretch();
    // One sheet for every card: a sheet per card costs more than the cards themselves.
    list->setStyleSheet(QStringLiteral(
        "[sessionCard=\"true\"] { background: white; border-radius: 10px; } "
        "QLabel[cardName=\"true\"] { font-weight: bold; } "
        "QPushButton[destructive=\"true\"] { color: #DC2626; } "
        "QPushButton[primary=\"true\"] { background: #6B7280; color: white; padding: 8px; "
        "border-radius: 6px; } "
        "QPushButton[outlined=\"true\"] { background: white; color: #6B7280; "
        "border: 2px solid #6B7280; padding: 8px; border-radius: 6px; }"));
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    col->addWidget(scroll);
    return page;
}

void SessionResumeScreen::resume(const Session& session) {
    if (!screens_.home || !isStillShown(this))
        return;
    PlayerScreens s = screens_;
    const MatchConfig config = getMatchConfig(session, model_->player());
    s.navigator->replaceTop(
        [s, config, session] { return s.home->makeHomeScreen(config, session); });
}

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
    const std::string id = session.id;
    askChoice(
        this, QStringLiteral("Delete Session"),
        QStringLiteral(
            "Are you sure you want to delete this session? This action cannot be undone."),
        {QStringLiteral("CANCEL"), QStringLiteral("DELETE")}, true,
        [self, id](int i) {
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

void SessionResumeScreen::cleanEmptySessions() {
    loading_ = true;
    render();
    QPointer<SessionResumeScreen> self(this);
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
            showMessage(this, "No empty sessions found");
            return stopLoading();
        }
        const int n = static_cast<int>(empty.size());
        askChoice(
            this, QStringLiteral("Clean Empty Sessions"),
            QStringLiteral("Found %1 sessions with no shots. Delete them all?").arg(n),
            {QStringLiteral("CANCEL"), QStringLiteral("DELETE ALL")}, true,
            [self, empty, n, stopLoading](int i) {
                if (!self || !isStillShown(self))
                    return;
                if (i != 1)
                    return stopLoading();
                const int deleted = self->model_->deleteAll(empty);
                AppLogger::trackSession("", "Cleaned empty sessions",
                                        {{"deleted", deleted}, {"total", n}});
                self->loadAllSessions();
                showMessage(self, "Deleted " + std::to_string(deleted) + " empty sessions");
            },
            1);
    } catch (const std::exception& e) {
        AppLogger::error(std::string("Error cleaning sessions: ") + e.what(),
                         std::string(e.what()));
        showMessage(this, std::string("Error cleaning sessions: ") + e.what(), true);
        stopLoading();
    }
}

}  // namespace korvex
