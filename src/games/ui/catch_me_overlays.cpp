/*
 * Keeps two modal layers in step with state held by the hooks. Every changed() signal runs
 * follow(), which compares the hooks' flags with the layers now open and opens or closes whichever
 * differs. The playback layer stays open while its shot label is rewritten; the challenge layer is
 * filled once, from the session as it stands when the layer opens. START closes that layer and
 * passes control on through the hooks.
 */
#include "games/ui/catch_me_overlays.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/format.h"
#include "games/catch_me_service.h"
#include "games/home_game_hooks.h"
#include "games/stage_texts.h"
#include "games/ui/game_glyphs.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/modal_overlay.h"

namespace korvex {

namespace {

// Plain text format shows markup characters in the string literally. The colour is written as
// #RRGGBB, so an alpha value in c has no effect here.
QLabel* centred(const QString& s, QWidget* parent, int px, const QColor& c, bool bold = false) {
    auto* l = new QLabel(s, parent);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(c.name()));
    return l;
}

// 10 m air rifle scores keep one decimal. For other events the cast cuts the fraction off instead
// of rounding, so 58.9 reads 58.
std::string scoreText(double v, EventType event) {
    return event == EventType::airRifle10m ? format::fixed(v, 1)
                                           : format::integer(static_cast<long long>(v));
}

}  // namespace

// Being a child of the hooks bounds this object's lifetime by theirs. The constructor does not
// call follow(), so flags that are already set show up only at the next changed().
CatchMeOverlays::CatchMeOverlays(HomeGameHooks& hooks, CatchMeService* service, QWidget* host)
    : QObject(&hooks), hooks_(hooks), service_(service), host_(host) {
    connect(&hooks, &HomeGameHooks::changed, this, &CatchMeOverlays::follow);
}

// The layers are created on the host widget, not on this object, so they have to be closed here.
// The QPointers skip a layer that is already gone.
CatchMeOverlays::~CatchMeOverlays() {
    if (playback_)
        playback_->closeOverlay();
    if (challenge_)
        challenge_->closeOverlay();
}

void CatchMeOverlays::follow() {
    // The two flags are handled independently, playback first, so a single call can close the
    // playback layer and open the challenge layer.
    if (hooks_.isPlayingVirtualShots()) {
        if (!playback_)
            openPlayback();
        // Read again on each change; without a service or a session the count is 0. With shot 3 of
        // a head start of 9 the label reads "Shot 3 of 9".
        const int count =
            service_ && service_->session() ? service_->session()->virtualShotCount : 0;
        // The label is missing when openPlayback() returned early because the host widget is gone.
        if (shotLabel_)
            shotLabel_->setText(
                QStringLiteral("Shot %1 of %2").arg(hooks_.currentVirtualShotNumber()).arg(count));
    } else if (playback_) {
        playback_->closeOverlay();
        // Cleared by hand rather than left to the QPointer, so the next playback opens a new layer
        // even if the closed one has not been deleted yet.
        playback_ = nullptr;
    }
    if (hooks_.isChallengeOverlayShown()) {
        if (!challenge_)
            openChallenge();
    } else if (challenge_) {
        challenge_->closeOverlay();
        challenge_ = nullptr;
    }
}

void CatchMeOverlays::openPlayback() {
    if (!host_)
        return;
    AppFonts::ensureLoaded();
    auto* overlay = new ModalOverlay(host_, false);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("catchMePlayback"));
    // A dark card of its own: over the scrim alone its light text sank on the light theme's
    // dimmed page.
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(
        QStringLiteral("#catchMePlayback { background: #212121; border-radius: 12px; }"));
    auto* column = new QVBoxLayout(panel);
    auto* spinner = new QProgressBar(panel);
    // An empty range turns a QProgressBar into a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 6);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    column->addWidget(
        centred(QStringLiteral("Setting up challenge..."), panel, 22, Qt::white, true));
    // The zeros are placeholders: follow() writes the real numbers right after this method
    // returns.
    shotLabel_ = centred(QStringLiteral("Shot 0 of 0"), panel, 18, Qt::white);
    shotLabel_->setObjectName(QStringLiteral("catchMePlaybackShot"));
    column->addWidget(shotLabel_);
    column->addWidget(centred(QStringLiteral("Please wait  -  do not fire"), panel, 15,
                              QColor(0xFF, 0xB7, 0x4D)));
    overlay->setPanel(panel);
    overlay->setPanelMaximumSize(QSize(420, 220));
    // Stored before open(), so a follow() that ran during the opening would find this layer and
    // not build a second one.
    playback_ = overlay;
    overlay->open();
}

void CatchMeOverlays::openChallenge() {
    if (!host_ || !service_ || !service_->session())
        return;  // nothing to announce without a session
    // The reference serves only to fill the labels below. The START handler does not capture it,
    // so replacing the session later cannot leave it dangling there.
    const CatchMeSession& s = *service_->session();
    // Has to come before the icon font is requested for the flag.
    AppFonts::ensureLoaded();
    const QColor orange = games_ui::colour(game_colours::kOrange);
    auto* overlay = new ModalOverlay(host_, false);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("catchMeChallenge"));
    auto* column = new QVBoxLayout(panel);
    column->setSpacing(10);
    auto* flag = new QLabel(QString(QChar(MaterialIcons::kFlag)), panel);
    flag->setObjectName(QStringLiteral("icon"));
    flag->setFont(AppFonts::icons(36));
    flag->setAlignment(Qt::AlignCenter);
    // A fixed 72 px square with a 36 px radius draws as a circle.
    flag->setFixedSize(72, 72);
    flag->setStyleSheet(QStringLiteral("color:%1; background:rgba(255,152,0,0.2); "
                                       "border-radius:36px;")
                            .arg(orange.name()));
    column->addWidget(flag, 0, Qt::AlignCenter);
    column->addWidget(centred(QStringLiteral("Challenge Set!"), panel, 26, Qt::white, true));
    QLabel* totals = centred(QString::fromStdString(scoreText(s.virtualTotalAll(), s.eventType) +
                                                    " / " + scoreText(s.targetScore, s.eventType)),
                             panel, 22, orange, true);
    totals->setObjectName(QStringLiteral("catchMeChallengeTotals"));
    column->addWidget(totals);
    QLabel* catchUp =
        centred(QString::fromStdString(stage_texts::catchUpLine(&s)), panel, 16, Qt::white);
    catchUp->setObjectName(QStringLiteral("catchMeCatchUp"));
    column->addWidget(catchUp);
    auto* start = new QPushButton(QStringLiteral("START"), panel);
    start->setObjectName(QStringLiteral("catchMeStart"));
    start->setMinimumSize(180, 48);
    start->setStyleSheet(
        QStringLiteral("QPushButton { background:#4CAF50; color:white; "
                       "font-weight:bold; font-size:18px; border:none; "
                       "border-radius:10px; }"));
    HomeGameHooks* hooks = &hooks_;
    QPointer<ModalOverlay> guard(overlay);
    // The overlay is the connection's context, so the handler goes away with it. The layer is
    // closed first and the hooks are told afterwards; the lambda does not use this object.
    connect(start, &QPushButton::clicked, overlay, [hooks, guard] {
        if (guard)
            guard->closeOverlay();
        hooks->onCatchMeChallengeStart();
    });
    column->addWidget(start, 0, Qt::AlignCenter);
    overlay->setPanel(panel);
    overlay->setPanelMaximumSize(QSize(420, 360));
    challenge_ = overlay;
    overlay->open();
}

}  // namespace korvex
