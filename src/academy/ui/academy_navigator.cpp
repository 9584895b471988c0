/*
 * Maps mode keys to screen builders and pushes the chosen screen on the shared navigator. open()
 * checks the key and the shooter's event first, then picks the registered builder or the
 * placeholder page. Both ways end in the same push, so the closed callback works alike for them.
 */
#include "academy/ui/academy_navigator.h"

#include <QLabel>
#include <QVBoxLayout>

#include "academy/academy_modes.h"
#include "players/ui/player_screens.h"
#include "ui/navigator.h"

namespace korvex {

using namespace player_ui;

void AcademyNavigator::registerScreen(const std::string& key, ScreenBuilder builder) {
    // An empty builder is refused too, so an entry found in the map can be called.
    if (!academy_modes::find(key) || !builder)
        return;
    builders_[key] = std::move(builder);
}

bool AcademyNavigator::open(const std::string& key, const Player& player,
                            std::function<void()> closed) {
    if (!academy_modes::find(key) || !academy_modes::isSupported(player.currentEventType()))
        return false;
    Navigator::ScreenFactory factory;
    auto found = builders_.find(key);
    if (found != builders_.end()) {
        // The factory holds copies of the builder and the player, so registering the key again
        // does not change a factory already handed over.
        ScreenBuilder builder = found->second;
        factory = [builder, player] { return builder(player); };
    } else {
        factory = [this, key, player] { return placeholderPage(key, player); };
    }
    navigator_.pushForResult(factory, [closed](const std::any&) {
        if (closed)
            closed();
    });
    return true;
}

QWidget* AcademyNavigator::placeholderPage(const std::string& key, const Player& player) {
    // Dereferenced below without a check: open() has already turned away keys that find() does not
    // know.
    const AcademyMode* mode = academy_modes::find(key);
    auto* page = new QWidget;
    page->setObjectName("academyModePlaceholder");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    Navigator* nav = &navigator_;
    layout->addWidget(titleBar(
        qs(mode->title), [nav, page] { nav->popWithResult({}, page); }, {}, page));
    auto* text = plainLabel(qs(mode->title) + QStringLiteral(" for ") + qs(player.name) +
                                QStringLiteral("\nThis mode's screen is not part of this build."),
                            page);
    text->setObjectName("placeholderText");
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    return page;
}

}  // namespace korvex
