#include "games/ui/game_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

#include "core/format.h"
#include "core/theme/readable_colour.h"
#include "games/catch_me_service.h"
#include "games/home_game_hooks.h"
#include "games/kx_trainer_service.h"
#include "games/stage_texts.h"
#include "games/ui/game_glyphs.h"

namespace korvex {

namespace {

QLabel* plain(QWidget* parent, int px, bool bold) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

// The panel's dark fill, whatever the theme.
constexpr QRgb kPanelFill = 0xFF1F2937;

void colourText(QLabel* l, const QColor& c) {
    // In the shade of its colour that reads on the panel (the champion's purple does not).
    const QColor shown = QColor::fromRgba(readableOn(c.rgba(), kPanelFill));
    // A new style sheet polishes the label afresh: only when its colour changes, not per shot.
    const QString sheet = QStringLiteral("color:%1; background:transparent;").arg(shown.name());
    if (l->styleSheet() != sheet)
        l->setStyleSheet(sheet);
}

}  // namespace

GamePanel::GamePanel(HomeGameHooks& hooks, MatchMode mode, KXTrainerService* trainer,
                     CatchMeService* catchMe, QWidget* parent)
    : QWidget(parent), hooks_(&hooks), mode_(mode), trainer_(trainer), catchMe_(catchMe) {
    setObjectName(QStringLiteral("gamePanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    badge_ = plain(this, 11, true);
    badge_->setObjectName(QStringLiteral("gamePanelBadge"));
    headline_ = plain(this, 13, true);
    headline_->setObjectName(QStringLiteral("gamePanelHeadline"));
    headline_->setAlignment(Qt::AlignCenter);
    trailing_ = plain(this, 12, false);
    trailing_->setObjectName(QStringLiteral("gamePanelTrailing"));
    row->addWidget(badge_);
    row->addWidget(headline_, 1);
    row->addWidget(trailing_);
    column->addLayout(row);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(4);
    column->addWidget(bar_);
    auto* detailRow = new QHBoxLayout;
    detail_ = plain(this, 12, false);
    detail_->setObjectName(QStringLiteral("gamePanelDetail"));
    detailEnd_ = plain(this, 12, false);
    detailEnd_->setObjectName(QStringLiteral("gamePanelDetailEnd"));
    detailRow->addWidget(detail_);
    detailRow->addStretch(1);
    detailRow->addWidget(detailEnd_);
    column->addLayout(detailRow);
    connect(&hooks, &HomeGameHooks::changed, this, &GamePanel::update);
    // The game's end changes the stored progress after its last shot was judged (a win moves
    // the streak or the stage): the panel behind the result follows the services themselves.
    if (trainer) {
        connect(trainer, &KXTrainerService::progressChanged, this, &GamePanel::update);
        connect(trainer, &KXTrainerService::sessionChanged, this, &GamePanel::update);
    }
    if (catchMe)
        connect(catchMe, &CatchMeService::sessionChanged, this, &GamePanel::update);
    update();
}

void GamePanel::update() {
    if (!hooks_) {
        hide();
        return;
    }
    bool shown = false;
    bar_->hide();
    detail_->hide();
    detailEnd_->hide();
    // Clearing an empty label still lays the panel out again; most games keep it empty.
    if (!trailing_->text().isEmpty())
        trailing_->clear();
    if (mode_ == MatchMode::kxAcademy && trainer_ && trainer_->progress()) {
        // Stage in its colour; the streak orange once there is one, grey before.
        const KXTrainerProgress& p = *trainer_->progress();
        band_ = games_ui::stageColour(p.currentStage);
        badge_->setText(QString::fromStdString(stages::upperName(p.currentStage)));
        colourText(badge_, band_);
        headline_->setText(QStringLiteral("Streak %1/%2")
                               .arg(p.currentStreak)
                               .arg(stages::requiredWins(p.currentStage)));
        colourText(headline_, p.currentStreak >= 1 ? games_ui::colour(game_colours::kOrange)
                                                   : QColor(0xB0, 0xB0, 0xB0));
        // The threshold every shot must reach stands in the header's total column, under the
        // last shot it judges.
        shown = true;
    } else if (mode_ == MatchMode::catchMe && catchMe_ && catchMe_->session()) {
        const CatchMeSession& s = *catchMe_->session();
        band_ = games_ui::colour(stage_texts::trackerBand(s));
        badge_->setText(QString::fromStdString(std::string(stages::displayName(s.stage))));
        colourText(badge_, band_);
        if (s.isTargetReached) {
            headline_->setText(QStringLiteral("TARGET REACHED!"));
            colourText(headline_, games_ui::colour(game_colours::kGreen));
        } else if (s.isGameOver) {
            headline_->setText(QStringLiteral("GAME OVER"));
            colourText(headline_, games_ui::colour(game_colours::kRed));
        } else {
            headline_->setText(QString::fromStdString("Total: " + s.formatScore(s.combinedTotal()) +
                                                      " / " + s.formatScore(s.targetScore)));
            colourText(headline_, Qt::white);
        }
        const int left = s.shotsLeft();
        trailing_->setText(QString::fromStdString(stage_texts::shotsLeftText(s)));
        colourText(trailing_, Qt::white);
        bar_->setValue(static_cast<int>(s.progressPercentage() * 1000 + 0.5));
        const QString barSheet =
            QStringLiteral(
                "QProgressBar { background:rgba(255,255,255,30); border:none; }"
                "QProgressBar::chunk { background:%1; }")
                .arg(band_.name());
        if (bar_->styleSheet() != barSheet)
            bar_->setStyleSheet(barSheet);
        bar_->show();
        if (!s.isTargetReached && !s.isGameOver && left > 0) {
            detail_->setText(
                QString::fromStdString("Need: " + format::fixed(s.requiredAverage(), 1) + " avg"));
            colourText(detail_, band_);
            detail_->show();
            if (s.shooterShots > 0) {
                detailEnd_->setText(
                    QString::fromStdString("Your avg: " + format::fixed(s.shooterAverage(), 1)));
                colourText(detailEnd_, band_);
                detailEnd_->show();
            }
        }
        shown = true;
    }
    setVisible(shown);
    QWidget::update();
}

void GamePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Within the margins its column gives it (contentsMargins), as the rows below it stand.
    path.addRoundedRect(QRectF(contentsRect()).adjusted(1, 1, -1, -1), 8, 8);
    p.fillPath(path, QColor::fromRgba(kPanelFill));
    p.setPen(QPen(band_, 1.5));
    p.drawPath(path);
}

}  // namespace korvex
