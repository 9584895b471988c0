/*
 * Builds simple titled pages in place of real screens, so that navigation can be followed without
 * them. The page-making hooks turn their request into text and hand it to one shared builder,
 * which adds the way back through the navigator. Starting a match also records its request, and
 * the Academy page can push further pages. The navigator is held by reference and must outlive the
 * pages, whose buttons call it.
 */
#include "support/placeholder_screens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "players/ui/player_screens.h"
#include "ui/navigator.h"

namespace korvex {

using namespace player_ui;

// Puts one fact on each line; event, player and session appear only when set, so a config with
// none of them gives just the mode and shots lines.
QString PlaceholderScreens::describe(const MatchConfig& config,
                                     const std::optional<Session>& session) {
    QString text = QStringLiteral("Mode: ") + qs(std::string(label(config.mode)));
    if (config.eventType)
        text += QStringLiteral("\nEvent: ") + qs(std::string(displayName(*config.eventType)));
    if (config.player)
        text += QStringLiteral("\nPlayer: ") + qs(config.player->name);
    text += QStringLiteral("\nShots: ") + QString::number(config.totalShots);
    if (session)
        text += QStringLiteral("\nResuming session: ") + qs(session->id);
    return text;
}

// The page comes back without a parent, so the caller has to take ownership. Its handler captures
// the navigator's pointer rather than `this`, so a click does not depend on this object still
// existing.
QWidget* PlaceholderScreens::page(const QString& title, const QString& text) {
    auto* w = new QWidget;
    w->setObjectName("placeholderPage");
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    Navigator* nav = &navigator_;
    layout->addWidget(titleBar(
        title, [nav, w] { nav->popWithResult({}, w); }, {}, w));
    auto* label = plainLabel(text, w);
    label->setObjectName("placeholderText");
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    return w;
}

QWidget* PlaceholderScreens::makeHomeScreen(const MatchConfig& config,
                                            const std::optional<Session>& session) {
    // Both are overwritten on each call, so a match started without a session clears the one
    // resumed before.
    lastMatch = config;
    lastResumed = session;
    return page(QStringLiteral("Scoring screen (coming)"), describe(config, session));
}

QWidget* PlaceholderScreens::makeAcademyHub(const Player& player) {
    QWidget* w = page(QStringLiteral("Korvex Academy (coming)"),
                      QStringLiteral("Academy hub for ") + qs(player.name));
    if (academyOffers.empty())
        return w;
    auto* offers = new QWidget(w);
    offers->setObjectName("academyOffers");
    auto* row = new QHBoxLayout(offers);
    row->addStretch();
    Navigator* nav = &navigator_;
    for (const AcademyOffer& offer : academyOffers) {
        auto* button = new QPushButton(offer.label, offers);
        button->setObjectName("academyOffer");
        button->setMinimumHeight(44);
        // Copied because the click comes after the loop, when a reference into `academyOffers`
        // could dangle; the player is captured by value likewise.
        auto make = offer.make;
        QObject::connect(button, &QPushButton::clicked, w, [nav, make, player] {
            nav->push([make, player] { return make(player); });
        });
        row->addWidget(button);
    }
    row->addStretch();
    // The cast relies on page() installing a QVBoxLayout.
    static_cast<QVBoxLayout*>(w->layout())->addWidget(offers);
    static_cast<QVBoxLayout*>(w->layout())->addStretch();
    return w;
}

// `closed` is dropped uncalled, so nothing that waits for the tour to end will run.
void PlaceholderScreens::showTour(QWidget*, const Player&, std::function<void(Player)>) {}

QWidget* PlaceholderScreens::makeAnalysisDashboard(const Player& player) {
    return page(QStringLiteral("Analysis (coming)"),
                QStringLiteral("Analysis of all matches of ") + qs(player.name));
}

QWidget* PlaceholderScreens::makeSessionReview(const SessionReviewRequest& request) {
    QString text = QStringLiteral("Report of session ") + qs(request.session.id) +
                   QStringLiteral("\nMode: ") + qs(std::string(label(request.session.matchType))) +
                   (request.useDecimalScoring ? QStringLiteral("\nDecimal scores")
                                              : QStringLiteral("\nWhole scores"));
    if (request.eventType)
        text += QStringLiteral("\nEvent: ") + qs(std::string(displayName(*request.eventType)));
    return page(QStringLiteral("Session review (coming)"), text);
}

}  // namespace korvex
