#include "games/ui/game_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

#include "core/format.h"
#include "core/theme/readable_colour.h"
#include "core/theme/theme_service.h"
#include "games/catch_me_service.h"
#include "games/home_game_hooks.h"
#include "games/kx_trainer_service.h"
#include "games/stage_texts.h"
#include "games/ui/game_glyphs.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"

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

// The Darir Ed tracker's dark card, whatever the theme.
constexpr QRgb kPanelFill = 0xFF1F2937;

// What the scoring column under the header is painted in, light and dark.
constexpr QRgb kLightColumn = 0xFFFFFFFF;
constexpr QRgb kDarkColumn = 0xFF2D2D2D;

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}

void setSheet(QLabel* l, const QString& sheet) {
    // A new style sheet polishes the label afresh: only when it changes, not per shot.
    if (l->styleSheet() != sheet)
        l->setStyleSheet(sheet);
}

void colourText(QLabel* l, const QColor& c, QRgb ground = kPanelFill) {
    // In the shade of its colour that reads on its ground (the champion's purple does not).
    const QColor shown = QColor::fromRgba(readableOn(c.rgba(), ground));
    setSheet(l, QStringLiteral("color:%1; background:transparent;").arg(shown.name()));
}

// The scoring screen's palette in force: light once the theme is loaded and not dark.
bool lightTheme() {
    const ThemeService& theme = ThemeService::instance();
    return theme.isInitialized() && !theme.isDarkMode();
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
    trailing_ = plain(this, 12, false);
    trailing_->setObjectName(QStringLiteral("gamePanelTrailing"));
    if (mode == MatchMode::kxAcademy) {
        // DU Ruzezuredo's status: the stage in its own tinted box, then a flame and the streak,
        // in a box no wider than they are (it shares the header's row with the photo and the
        // total, so its own margins stay small).
        column->setContentsMargins(6, 4, 6, 4);
        badge_ = plain(this, 12, true);
        badge_->setObjectName(QStringLiteral("gamePanelBadge"));
        flame_ = new QLabel(QString(QChar(MaterialIcons::kWhatshot)), this);
        flame_->setObjectName(QStringLiteral("gamePanelFlame"));
        flame_->setTextFormat(Qt::PlainText);
        AppFonts::ensureLoaded();
        flame_->setFont(AppFonts::icons(16));
        headline_ = plain(this, 12, false);
        QFont f = headline_->font();
        f.setWeight(QFont::DemiBold);
        headline_->setFont(f);
        headline_->setObjectName(QStringLiteral("gamePanelHeadline"));
        row->setSpacing(2);
        row->addWidget(badge_);
        row->addSpacing(6);
        row->addWidget(flame_);
        row->addWidget(headline_);
        trailing_->hide();
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        connect(&ThemeService::instance(), &ThemeService::changed, this, &GamePanel::update);
    } else {
        badge_ = plain(this, 11, true);
        badge_->setObjectName(QStringLiteral("gamePanelBadge"));
        headline_ = plain(this, 13, true);
        headline_->setObjectName(QStringLiteral("gamePanelHeadline"));
        headline_->setAlignment(Qt::AlignCenter);
        row->addWidget(badge_);
        row->addWidget(headline_, 1);
        row->addWidget(trailing_);
    }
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
        // On the scoring screen's own palette, light or dark: the box tinted with its accent,
        // the stage in its colour on a tint of it, the streak orange once there is one and in
        // the palette's secondary grey before.
        const KXTrainerProgress& p = *trainer_->progress();
        const bool light = lightTheme();
        const HomeScreenThemeColors& palette =
            light ? HomeScreenThemeColors::light() : HomeScreenThemeColors::dark();
        const QRgb column = light ? kLightColumn : kDarkColumn;
        const QColor accent = QColor::fromRgba(palette.accent);
        boxFill_ = withAlpha(accent, 0.1);
        band_ = withAlpha(accent, 0.3);
        const QRgb boxGround = drawnOver(boxFill_.rgba(), column);
        const QColor stage = games_ui::stageColour(p.currentStage);
        QColor chipFill = withAlpha(stage, 0.2);
        const QRgb chipGround = drawnOver(chipFill.rgba(), boxGround);
        badge_->setText(QString::fromStdString(stages::upperName(p.currentStage)));
        setSheet(badge_, QStringLiteral("color:%1; background:%2; border:1px solid %3; "
                                        "border-radius:4px; padding:1px 6px;")
                             .arg(QColor::fromRgba(readableOn(stage.rgba(), chipGround)).name(),
                                  chipFill.name(QColor::HexArgb), stage.name()));
        headline_->setText(
            QStringLiteral("%1/%2").arg(p.currentStreak).arg(stages::requiredWins(p.currentStage)));
        const QColor streak = p.currentStreak >= 1 ? games_ui::colour(game_colours::kOrange)
                                                   : QColor::fromRgba(palette.textSecondary);
        colourText(headline_, streak, boxGround);
        colourText(flame_, streak, boxGround);
        // The threshold every shot must reach stands in the header's total column, under the
        // last shot it judges.
        shown = true;
    } else if (mode_ == MatchMode::catchMe && catchMe_ && catchMe_->session()) {
        const CatchMeSession& s = *catchMe_->session();
        boxFill_ = QColor::fromRgba(kPanelFill);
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
    p.fillPath(path, boxFill_);
    p.setPen(QPen(band_, mode_ == MatchMode::kxAcademy ? 1.0 : 1.5));
    p.drawPath(path);
}

}  // namespace korvex
