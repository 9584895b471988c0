#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "academy/academy_tour.h"
#include "core/models/player.h"
#include "ui/modal_overlay.h"

class QProgressBar;
class QPushButton;
class QVariantAnimation;

namespace korvex {

class AcademyNavigator;
class AcademySlideWidget;
class AcademyTourService;

// The layer the tour and the "What is this?" dialog open in: the window dimmed by black at 80 %,
// the card centred, at most 1400 / 1100 / 720 px wide by the window's width (95 % below 700) and
// 92 % of its height.
class AcademyTourOverlay : public ModalOverlay {
    Q_OBJECT
public:
    AcademyTourOverlay(QWidget* host, bool dismissible);
    // The tour's card is 92 % of the window high. A card given `height` (its content's height at
    // a width) is as tall as its content, up to that.
    void fitToContent(std::function<int(int width)> height);

protected:
    void paintEvent(QPaintEvent* event) override;
    QRect panelGeometry() const override;

private:
    std::function<int(int)> contentHeight_;
};

// The guided tour: ten slides paged with Previous / Next and a row of dots, the close cross, and
// each slide's buttons (open the mode, skip to the next mode, skip the tour, close). The stats
// arrive asynchronously; until then a progress line stands in the page area.
class AcademyTourCarousel : public QWidget {
    Q_OBJECT
public:
    struct Services {
        AcademyTourService* tour = nullptr;
        AcademyNavigator* modes = nullptr;  // opens a mode from its slide
    };

    AcademyTourCarousel(Player player, Services services, std::function<void(Player)> onClosed = {},
                        QWidget* parent = nullptr);
    ~AcademyTourCarousel() override;

    // Puts the tour over `host`'s window; it closes itself. `onClosed` gets the player as the
    // tour left it (with the dismissal when one was recorded).
    static AcademyTourCarousel* show(QWidget* host, const Player& player, Services services,
                                     std::function<void(Player)> onClosed = {});

    int currentPage() const { return currentPage_; }
    bool dontShowAgain() const { return dontShowAgain_; }
    bool hasStats() const { return stats_.has_value(); }
    QProgressBar* loadingIndicator() const { return loading_; }
    const Player& player() const { return player_; }
    AcademySlideWidget* page(int index) const;
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* closeButton() const { return close_; }
    // The page move's animation; its end shows only the new page (tests finish it at once).
    QVariantAnimation* pageAnimation() const { return move_; }
    // The dots' sizes (the current one is wider).
    std::vector<int> dotWidths() const;

    void goToPage(int page);
    void nextPage();
    void previousPage();
    // Closes the tour; with `dismiss` and the toggle ticked the dismissal is recorded first.
    void closeTour(bool dismiss);
    // Records the dismissal when ticked, closes the tour, then opens the mode.
    void launch(const std::string& key);

    void setStats(const AcademyStats& stats);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void finish();
    void placePages();
    void refreshControls();

    Player player_;
    Services services_;
    std::function<void(Player)> onClosed_;
    std::optional<AcademyStats> stats_;
    bool dontShowAgain_ = false;
    int currentPage_ = 0;
    int leavingPage_ = -1;
    bool closed_ = false;
    QWidget* pageArea_ = nullptr;
    QProgressBar* loading_ = nullptr;
    std::vector<AcademySlideWidget*> pages_;
    std::vector<QWidget*> dots_;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* close_ = nullptr;
    QVariantAnimation* move_ = nullptr;
    int moveDirection_ = 1;
};

// The hub's "What is this?": the slide of `key` (the intro for a key no slide has) in a dialog
// that a tap outside closes, after the stats have arrived and the mode was recorded as seen. Its
// primary button closes the dialog and opens the mode for the player as recorded. Nothing opens
// when `host` is gone by then. `shown` gets the dialog (tests).
void showSingleSlide(QWidget* host, const Player& player, const std::string& key,
                     AcademyTourCarousel::Services services,
                     std::function<void(AcademyTourOverlay*)> shown = {});

}  // namespace korvex
