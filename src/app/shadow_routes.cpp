/*
 * Builds the shadow races' pickers, result pages and history page, and connects their buttons to
 * one navigator. A picker replaces itself with the scoring screen on start, while the history is
 * pushed on top so that the page below stays. The builders and callbacks hold plain pointers to
 * the navigator, the scoring hook and the database, so these three must outlive them.
 */
#include "app/shadow_routes.h"

#include <QPointer>
#include <memory>

#include "academy/competition_data_service.h"
#include "players/screen_hooks.h"
#include "shadow/pdf/shadow_finals_pdf_generator.h"
#include "shadow/pdf/shadow_match_pdf_generator.h"
#include "shadow/ui/shadow_finals_history_screen.h"
#include "shadow/ui/shadow_finals_result_screen.h"
#include "shadow/ui/shadow_finals_screen.h"
#include "shadow/ui/shadow_match_picker_screen.h"
#include "shadow/ui/shadow_match_result_screen.h"
#include "ui/navigator.h"

namespace korvex {

AcademyNavigator::ScreenBuilder shadowMatchPickerBuilder(Navigator& nav, HomeScreenHook& scoring,
                                                         DatabaseHelper* db) {
    // The returned builder runs after this function has ended, so it captures copies of pointers
    // rather than anything local to this call.
    Navigator* navigator = &nav;
    HomeScreenHook* home = &scoring;
    return [navigator, home, db](const Player& player) -> QWidget* {
        // The back callback needs the screen, but the screen is built from the services that
        // already contain the callback. The shared holder breaks this circle: it is empty at first
        // and filled once the screen exists. QPointer turns null when the widget is destroyed, so
        // a late Back does nothing.
        auto self = std::make_shared<QPointer<QWidget>>();
        ShadowMatchScreen::Services ps;
        ps.data = &CompetitionDataService::instance();
        ps.db = db;
        ps.sampleData = CompetitionDataService::instance().isSampleData();
        ps.back = [navigator, self] {
            if (*self)
                navigator->popWithResult({}, *self);
        };
        // The race learns its opponent from the configuration (shadowMatchOpponent), as the
        // Shadow Finals race does from its own.
        ps.start = [navigator, home](const CompetitorResult&, const MatchConfig& config) {
            // The configuration is copied into the factory, which therefore does not depend on a
            // reference the picker handed in.
            navigator->replaceTop([home, config] { return home->makeHomeScreen(config, {}); });
        };
        // All callbacks must be set before this line, because the services are moved into the
        // screen.
        auto* screen = new ShadowMatchScreen(std::move(ps), player);
        *self = screen;
        return screen;
    };
}

ShadowMatchResultPageFactory shadowMatchResultPage(Navigator& nav) {
    Navigator* navigator = &nav;
    return [navigator](const ShadowMatchResult& result) -> QWidget* {
        auto exportPdf = [navigator](const ShadowMatchResult& shown) {
            ShadowMatchPdfGenerator::shareHeadToHeadPdf(shown, navigator);
        };
        return new ShadowMatchResultScreen(result, exportPdf, [navigator] {
            // The queued call runs from the event loop after the button's handler has returned, so
            // the page is not removed while its own code is still on the stack. With the navigator
            // as context object, Qt drops the call if the navigator is destroyed first.
            QMetaObject::invokeMethod(
                navigator, [navigator] { navigator->pop(); }, Qt::QueuedConnection);
        });
    };
}

void openShadowFinalsHistory(Navigator& nav, DatabaseHelper* database, const std::string& playerId) {
    Navigator* navigator = &nav;
    // The id is captured by value, since the caller's string may be gone when a factory or page
    // uses it.
    navigator->push([navigator, database, playerId]() -> QWidget* {
        auto self = std::make_shared<QPointer<QWidget>>();
        ShadowFinalsHistoryScreen::Services hs;
        hs.database = database;
        hs.back = [navigator, self] {
            if (*self)
                navigator->popWithResult({}, *self);
        };
        auto* screen = new ShadowFinalsHistoryScreen(std::move(hs), playerId);
        *self = screen;
        return screen;
    });
}

AcademyNavigator::ScreenBuilder shadowFinalsBuilder(Navigator& nav, HomeScreenHook& scoring,
                                                    DatabaseHelper* database) {
    Navigator* navigator = &nav;
    HomeScreenHook* home = &scoring;
    return [navigator, home, database](const Player& player) -> QWidget* {
        auto self = std::make_shared<QPointer<QWidget>>();
        ShadowFinalsScreen::Services ps;
        ps.data = &CompetitionDataService::instance();
        ps.database = database;
        ps.sampleData = CompetitionDataService::instance().isSampleData();
        ps.back = [navigator, self] {
            if (*self)
                navigator->popWithResult({}, *self);
        };
        ps.start = [navigator, home](const MatchConfig& config) {
            navigator->replaceTop([home, config] { return home->makeHomeScreen(config, {}); });
        };
        // Opens over the picker instead of replacing it, so going back from the history lands on
        // the picker again.
        ps.openHistory = [navigator, database](const std::string& playerId) {
            openShadowFinalsHistory(*navigator, database, playerId);
        };
        auto* screen = new ShadowFinalsScreen(std::move(ps), player);
        *self = screen;
        return screen;
    };
}

ShadowFinalsResultPageFactory shadowFinalsResultPage(Navigator& nav, DatabaseHelper* database) {
    Navigator* navigator = &nav;
    return [navigator, database](const ShadowFinalsResult& result,
                                 const std::optional<std::string>& playerId) -> QWidget* {
        // Copies the result, because the reference is only good for the factory call while the
        // button can be pressed much later.
        auto exportPdf = [result, navigator] {
            ShadowFinalsPdfGenerator::shareHeadToHeadPdf(result, navigator);
        };
        // Stays an empty function when the shooter has no id, and the page receives it in that
        // state; otherwise the id is copied into the callback.
        std::function<void()> history;
        if (playerId)
            history = [navigator, database, id = *playerId] {
                openShadowFinalsHistory(*navigator, database, id);
            };
        return new ShadowFinalsResultScreen(result, exportPdf, std::move(history), [navigator] {
            QMetaObject::invokeMethod(
                navigator, [navigator] { navigator->pop(); }, Qt::QueuedConnection);
        });
    };
}

}  // namespace korvex
