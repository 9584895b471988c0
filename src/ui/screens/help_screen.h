#pragma once

#include "core/help/help_model.h"
#include "ui/url_launcher_util.h"

#include <QColor>
#include <QFrame>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QAbstractButton;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace korvex {

struct HomeScreenThemeColors;

class TapArea;
class ElidedLabel;

// The colours the help screen takes from the scoring screen's palette (ThemeService's
// homeScreenColors): background, card (surface), text (textPrimary), secondary text
// (textSecondary) and divider.
struct HelpScreenColors {
    QColor background;
    QColor card;
    QColor text;
    QColor secondaryText;
    QColor divider;

    static HelpScreenColors fromTheme(const HomeScreenThemeColors& theme);
    static HelpScreenColors dark();
    static HelpScreenColors light();
};

// The application's version as the platform reports it; nullopt (or a throw) when it cannot.
struct AppVersion {
    QString version;
    QString buildNumber;
};
using AppVersionSource = std::function<std::optional<AppVersion>()>;
// The running application's version (QCoreApplication's, else this build's) and build number.
std::optional<AppVersion> currentAppVersion();

// The icon face's glyph of a topic's picture.
char16_t helpIconGlyph(HelpIcon icon);

// One topic as a card: icon, title, category badge and subtitle; a click opens it to show its
// content (text, or a panel) and another closes it.
class HelpTopicCard : public QFrame {
public:
    HelpTopicCard(const HelpTopic& topic, int categoryIndex, QWidget* content,
                  QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    bool isOpen() const { return open_; }
    void setOpen(bool open);
    TapArea* header() const { return header_; }
    QWidget* content() const { return content_; }
    QLabel* arrow() const { return arrow_; }

private:
    QString title_;
    bool open_ = false;
    TapArea* header_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* arrow_ = nullptr;
};

// The built-in guide: a searchable, filterable list of the help topics, with the support contact
// panel and the open-source licence panel. Links open through the given launcher; a link that
// cannot be opened shows its message on the screen for a few seconds and is reported by
// linkLaunchFailed() (for the log). The owner closes the screen on backRequested() and forwards
// palette changes to applyColors().
class HelpScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFailureMessageMs = 4000;

    explicit HelpScreen(UrlLauncher& launcher, QWidget* parent = nullptr,
                        AppVersionSource versionSource = currentAppVersion);

    const HelpModel& model() const { return model_; }
    void applyColors(const HelpScreenColors& colors);
    const HelpScreenColors& colors() const { return colors_; }

    // What the screen shows, for tests and accessibility.
    QLineEdit* searchField() const { return search_; }
    QLabel* countLabel() const { return count_; }
    QWidget* emptyState() const { return empty_; }
    QAbstractButton* chip(const QString& category) const;
    HelpTopicCard* card(const QString& title) const;
    QStringList shownTitles() const;
    QString shownBody(const QString& title) const;
    QLabel* failureMessage() const { return failure_; }
    QAbstractButton* backButton() const;
    std::vector<TapArea*> contactRows() const { return contactRows_; }
    QPushButton* viewLicensesButton() const { return viewLicenses_; }

    // Hides the link-failure message (its timer's handler).
    void hideFailureMessage();

signals:
    void backRequested();
    void linkLaunchFailed(const QString& message);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTopBar();
    QWidget* buildChips();
    QWidget* buildContent(const HelpTopic& topic);
    QWidget* buildBody(const QString& text);
    QWidget* buildContactDetails();
    TapArea* buildTappableContactRow(const ContactRow& row);
    QWidget* buildOpenSourceLicenses(const HelpTopic& topic);

    void loadAppVersion();
    void selectCategory(const QString& category);
    void onSearchChanged(const QString& text);
    void refreshList();
    void launchContact(const ContactRow& row);
    void showFailure(const QString& message);
    void openLicensePage();
    void restyle(bool force);

    UrlLauncherUtil launcher_;
    AppVersionSource versionSource_;
    HelpModel model_;
    HelpScreenColors colors_;
    QString appliedStyleKey_;

    QAbstractButton* back_ = nullptr;
    QLineEdit* search_ = nullptr;
    QAction* searchIcon_ = nullptr;
    std::map<QString, QAbstractButton*> chips_;
    QLabel* count_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QScrollArea* listArea_ = nullptr;
    QWidget* empty_ = nullptr;
    std::vector<HelpTopicCard*> cards_;  // one per topic, in list order
    std::map<QString, QLabel*> bodies_;  // the text of each topic shown as text
    std::vector<TapArea*> contactRows_;
    QPushButton* viewLicenses_ = nullptr;
    QLabel* failure_ = nullptr;
    QTimer failureTimer_;
};

}  // namespace korvex
