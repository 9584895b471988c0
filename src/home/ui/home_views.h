#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/theme/home_screen_theme_colors.h"
#include "home/home_game_views.h"
#include "home/home_texts.h"
#include "home/shot_card.h"
#include "ui/click_gesture.h"

class QAbstractButton;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QSlider;
class QToolButton;
class QPushButton;
class QVBoxLayout;

namespace korvex {

class BatteryStatus;
class HostBattery;
class RoundPhoto;
class ThemeToggleButton;

// The small views of the scoring screen. Each keeps what it shows and repaints only when that
// changes, so a shot or a clock tick touches only the views whose content moved.

// An empty place kept for a view that a later part of the program fills; it takes no room.
QWidget* makeSlot(const char* name, QWidget* parent);

// "KORVEX" and the logo, drawn scaled by the pulse.
class PulsingTitle : public QWidget {
    Q_OBJECT
public:
    explicit PulsingTitle(QWidget* parent = nullptr);
    void setPulse(double v);
    double pulse() const { return pulse_; }
    // The logo's height: the window's icon size.
    void setLogoSize(int pixels);
    int logoSize() const { return logo_.height(); }
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    double pulse_ = 0;
    QPixmap source_;
    QPixmap logo_;
    ClickGesture click_;
};

// The dark app bar row.
class AppBarRow : public QWidget {
    Q_OBJECT
public:
    AppBarRow(HostBattery* battery, QWidget* parent = nullptr);
    void setClockText(const QString& text);
    void setCompetitionActive(bool active);
    void setNarrow(bool narrow, double height);
    void setIconSize(double pixels) { title_->setLogoSize(static_cast<int>(pixels)); }
    // The icons of Mode, the theme toggle and Exit (`iconSize` pixels; Exit at least twice that
    // square) and the corners of the toggle's tappable area, from the window's tier.
    void setIconMetrics(double iconSize, double cornerRadius);
    int iconPixels() const { return iconPixels_; }
    ThemeToggleButton* themeToggle() const { return theme_; }
    QString clockText() const;
    QToolButton* modeButton() const { return mode_; }
    QToolButton* helpButton() const { return help_; }
    QToolButton* exitButton() const { return exit_; }
    QLabel* clockLabel() const { return clock_; }
    PulsingTitle* title() const { return title_; }
    // The pulse's tick (every 100 ms while the bar is shown).
    void pulseTick();
    // Holds the title still (tests that count repaints).
    void setPulseRunning(bool running);
    BatteryStatus* battery() const { return battery_; }
    // The battery chip exists only while the bar is shown: a new one starts with clear alerts.
    void setBatteryShown(bool shown);
    // Puts the connection badge in its place between the title and the theme toggle.
    void setConnectionBadge(QWidget* badge);
    QWidget* connectionBadge() const { return badge_; }

signals:
    void modeClicked();
    void titleClicked();
    void helpClicked();
    void exitClicked();

private:
    QToolButton* mode_;
    PulsingTitle* title_;
    QTimer pulseTimer_;
    DateTime pulseStart_;
    ThemeToggleButton* theme_;
    QToolButton* help_;
    QLabel* clock_;
    HostBattery* hostBattery_ = nullptr;
    BatteryStatus* battery_ = nullptr;
    QToolButton* exit_;
    QWidget* badgeSlot_ = nullptr;
    QWidget* badge_ = nullptr;
    bool competition_ = false;
    int iconPixels_ = 0;
};

// The toolbar under the app bar: zoom and announcements, device buttons, connection and focus.
class HomeToolbar : public QWidget {
    Q_OBJECT
public:
    explicit HomeToolbar(QWidget* announcementControls, QWidget* parent = nullptr);
    void setPlan(const home_texts::ToolbarPlan& plan);
    void setZoom(double zoom, bool autoZoom);
    QSlider* slider() const { return slider_; }
    QToolButton* autoButton() const { return auto_; }
    QLabel* zoomLabel() const { return zoomLabel_; }
    QToolButton* button(const QString& label) const;
    // Puts `overlay` where the device button `label` draws its icon, at the icon's size, in
    // place of the icon (a control that draws the icon itself and takes the presses on it). It
    // stays there as the window's size changes the buttons.
    void setIconOverlay(const QString& label, QWidget* overlay);
    // Where `button` draws its icon, in its own coordinates.
    static QRect iconRect(const QToolButton* button);
    // Fills the connection half (the status box of the link).
    void setConnectionControls(QWidget* controls);
    // Fills the place beside it (the focus headband's control).
    void setFocusControls(QWidget* controls);

signals:
    void zoomMoved(double zoom);
    void autoToggled();
    void reviewClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeIconOverlays();
    std::vector<std::pair<QPointer<QToolButton>, QPointer<QWidget>>> iconOverlays_;
    QSlider* slider_;
    QToolButton* auto_;
    QLabel* zoomLabel_;
    QLabel* autoLabel_;
    QWidget* rule_;
    QWidget* zoomGroup_;
    QWidget* deviceGroup_;
    QWidget* linkGroup_;
    std::array<QWidget*, 2> groupRules_{};
    QWidget* halfRule_ = nullptr;
    std::vector<QToolButton*> buttons_;
    home_texts::ToolbarPlan plan_;
    bool planned_ = false;
    bool updating_ = false;
};

// The thin bar that stands in for the collapsed bars.
class ImmersiveBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    // The chevrons beside the page label.
    static constexpr int kChevronSize = 16;
    explicit ImmersiveBar(QWidget* parent = nullptr);
    void setLink(bool connected, const QString& name);
    void setPageLabel(const QString& text);
    void setZoom(double zoom, bool autoZoom);
    void setClockText(const QString& text);
    QString pageLabel() const;
    QString targetName() const;
    QSlider* slider() const { return slider_; }
    QToolButton* autoChip() const { return auto_; }
    // A vertical fling ended with this downward speed (px/s).
    void handleSwipe(double velocityDown);

signals:
    void showBarsRequested();
    void zoomMoved(double zoom);
    void autoToggled();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    bool connected_ = false;
    QLabel* dot_;
    QLabel* name_;
    QLabel* page_;
    QToolButton* auto_;
    QSlider* slider_;
    QLabel* zoom_;
    QLabel* clock_;
    QPointF pressPos_;
    qint64 pressTime_ = 0;
    bool updating_ = false;
};

// What the scoring header shows.
struct HeaderContent {
    bool showDecimalSwitches = true;
    bool useDecimalScoring = true;
    bool showTotals = true;
    bool showAnalysis = false;
    bool hasPlayer = false;
    std::optional<std::string> photoPath{};
    bool isMale = true;
    QString name;
    std::optional<QString> shotsLine{};
    QString totalValue;
    QString totalCaption;
    // A game's figure colours its value and caption by its verdict.
    HeaderTone totalTone = HeaderTone::primary;
    HeaderTone captionTone = HeaderTone::secondary;
    int captionWeight = 400;   // as QFont::Weight
    double totalPixels = 26;   // the title style of the window
    double switchLabelPixels = 14;  // the switches' labels
    double totalScale = 1.0;   // of the total's size
    HomeScreenThemeColors palette = HomeScreenThemeColors::dark();
    bool narrow = false;
    double photoDiameter = 48;
    bool operator==(const HeaderContent&) const = default;
};

class ScoringHeader : public QWidget {
    Q_OBJECT
public:
    explicit ScoringHeader(QWidget* parent = nullptr);
    void setContent(const HeaderContent& content);
    const HeaderContent& content() const { return content_; }
    QCheckBox* decimalSwitch() const { return decimal_; }
    QCheckBox* totalsSwitch() const { return totals_; }
    QCheckBox* analysisSwitch() const { return analysis_; }
    QLabel* totalLabel() const { return total_; }
    QLabel* totalCaptionLabel() const { return caption_; }
    QLabel* shotsLabel() const { return shots_; }
    QLabel* nameLabel() const { return name_; }
    RoundPhoto* photo() const { return photo_; }
    // A game's status (DU Ruzezuredo's stage and streak) under the shooter's name, at the width
    // it asks for; the header takes it over. None by default.
    void setStatus(QWidget* status);
    QWidget* status() const { return status_; }

signals:
    void decimalToggled(bool on);
    void totalsToggled(bool on);
    void analysisToggled(bool on);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The name cut with an ellipsis where its box ends; the whole name in its tooltip.
    void fitName();
    // The total at its size, or smaller where the row leaves it less room than that needs.
    void fitTotal();

    HeaderContent content_;
    bool has_ = false;
    QHBoxLayout* mainRow_ = nullptr;
    QLabel* decimalLabel_;
    QCheckBox* decimal_;
    QLabel* totalsLabel_;
    QCheckBox* totals_;
    QCheckBox* analysis_;
    QLabel* analysisLabel_;
    RoundPhoto* photo_;
    QLabel* name_;
    QLabel* shots_;
    QVBoxLayout* who_ = nullptr;
    QPointer<QWidget> status_;
    QLabel* total_;
    QLabel* caption_;
    bool updating_ = false;
};

// The floating card with the last shot.
class ShotInfoCard : public QWidget {
    Q_OBJECT
public:
    explicit ShotInfoCard(QWidget* parent = nullptr);
    void setContent(const shot_card::Texts& texts, bool lightPalette, bool dragging);
    // The window's tiny padding: the grip's dots are half as wide.
    void setTinyPadding(double tinyPadding);
    const shot_card::Texts& texts() const { return texts_; }
    // Where the last paint drew the direction row's clock icon and arrow, the waiting face's
    // grip dots, its ring and the shot count's chip (empty when it drew none), for tests.
    QRectF clockIconRect() const { return clockRect_; }
    QRectF arrowIconRect() const { return arrowRect_; }
    const std::vector<QRectF>& gripDotRects() const { return gripDots_; }
    QRectF ringRect() const { return ringRect_; }
    QRectF chipRect() const { return chipRect_; }

signals:
    void dragStarted();
    void dragMoved(QPointF delta);
    void dragEnded();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    shot_card::Texts texts_;
    bool light_ = false;
    bool dragging_ = false;
    bool has_ = false;
    double tinyPadding_ = 10;
    QPointF last_;
    QRectF clockRect_;
    QRectF arrowRect_;
    std::vector<QRectF> gripDots_;
    QRectF ringRect_;
    QRectF chipRect_;
};

// The compact card of the fullscreen view.
class CompactShotCard : public QWidget {
    Q_OBJECT
public:
    explicit CompactShotCard(QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& score);
    QString title() const { return title_; }
    QString score() const { return score_; }

signals:
    void dragMoved(QPointF delta);
    void dragEnded();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QString title_;
    QString score_;
    QPointF last_;
    bool pressed_ = false;
};

// The floating pill that steps through the focus modes; it can be dragged.
class FocusCycleButton : public QWidget {
    Q_OBJECT
public:
    explicit FocusCycleButton(QWidget* parent = nullptr);
    void setLabel(const QString& label);
    QString label() const { return label_; }
    QSize sizeHint() const override;

signals:
    void clicked();
    void dragMoved(QPointF delta);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QString label_;
    QPointF press_;
    QPointF last_;
    bool dragged_ = false;
    ClickGesture click_;
};

// The strip under the app bar while a range controller drives this lane: the lane, the
// controller's shooter and its pause.
class CompetitionBannerView : public QWidget {
    Q_OBJECT
public:
    explicit CompetitionBannerView(QWidget* parent = nullptr);
    void setContent(const home_texts::CompetitionBanner& content);
    QLabel* titleLabel() const { return title_; }
    QLabel* shooterLabel() const { return shooter_; }
    QLabel* pausedChip() const { return paused_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    home_texts::CompetitionBanner content_;
    QLabel* title_;
    QLabel* shooter_;
    QLabel* paused_;
};

// The match-complete layer with the certificate countdown.
class MatchCompleteOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCountdownStart = 15;
    explicit MatchCompleteOverlay(QWidget* parent = nullptr);
    // Starts the countdown (once per showing).
    void showWith(const QString& name, const QString& score);
    void setScore(const QString& score);
    int countdown() const { return countdown_; }
    QString buttonText() const;
    QString scoreText() const;
    QPushButton* button() const { return button_; }
    void tick();

signals:
    void certificateRequested();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int countdown_ = kCountdownStart;
    QTimer timer_;
    QLabel* name_;
    QLabel* score_;
    QPushButton* button_;
};

}  // namespace korvex
