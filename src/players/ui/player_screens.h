#pragma once

#include "ui/round_photo.h"

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/models/player.h"
#include "core/settings/settings_service.h"
#include "players/screen_hooks.h"
#include "ui/busy_spinner.h"

namespace korvex {

class DatabaseHelper;
class Navigator;
class DatePicker;
class ImageFilePicker;
class AppExit;
class UrlLauncher;

// What every player screen is built with: the store, the navigator, the settings, the platform
// dialogs and the hooks to the screens that live elsewhere. Copied freely; owns nothing.
struct PlayerScreens {
    DatabaseHelper* db = nullptr;
    Navigator* navigator = nullptr;
    std::function<SettingsService()> settings = [] { return SettingsService(); };
    DatePicker* datePicker = nullptr;
    ImageFilePicker* imagePicker = nullptr;
    AppExit* appExit = nullptr;
    HomeScreenHook* home = nullptr;
    AcademyHook* academy = nullptr;
    AnalysisHook* analysis = nullptr;
    SessionReviewHook* review = nullptr;
    std::function<void()> openHelp;
    // The system's handler of the contact panel's links (web page, support mail, telephone);
    // without one the rows open nothing. The contact values themselves come from the build.
    UrlLauncher* links = nullptr;
    QString logoPath;  // the selector's logo; a missing file shows the title alone
    QString tagline = "Every shot, measured.";
};

namespace player_ui {

inline const QColor kDarkGrey(0xFF374151);
inline const QColor kAccentGrey(0xFF6B7280);
inline const QColor kRed(0xFFDC2626);
inline const QColor kGreen(0xFF059669);
inline const QColor kNearBlack(0xFF1F2937);

// Glyphs of the Material Icons font the player screens draw.
namespace glyph {
inline constexpr char16_t kPerson = 0xe7fd;
inline constexpr char16_t kPersonOutline = 0xe7ff;  // the default avatar of women's profiles
inline constexpr char16_t kCamera = 0xe3af;
inline constexpr char16_t kTrackChanges = 0xe8e1;
inline constexpr char16_t kMilitaryTech = 0xea3f;
inline constexpr char16_t kEmojiEvents = 0xea23;
inline constexpr char16_t kStars = 0xe8d0;
inline constexpr char16_t kSchool = 0xe80c;
inline constexpr char16_t kMerge = 0xeb98;
inline constexpr char16_t kCheck = 0xe5ca;
inline constexpr char16_t kSchedule = 0xe8b5;
inline constexpr char16_t kChevronRight = 0xe5cc;
inline constexpr char16_t kGroup = 0xe7ef;
inline constexpr char16_t kAdd = 0xe145;
inline constexpr char16_t kDeleteSweep = 0xe16c;
inline constexpr char16_t kHourglassEmpty = 0xe88b;
}  // namespace glyph
char16_t modeGlyph(const std::string& iconName);

// A label whose text is never read as markup.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);
QLabel* glyphLabel(char16_t glyph, int pixelSize, const QColor& color, QWidget* parent = nullptr);
QPushButton* primaryButton(const QString& text, QWidget* parent = nullptr);
QPushButton* outlineButton(const QString& text, const QColor& color, QWidget* parent = nullptr);
// A text button of a card: the icon-font `icon` (0: none) and the text in `color`, no outline
// and no fill on the card's white, a light grey under the pointer.
QPushButton* textButton(const QString& text, char16_t icon, const QColor& color,
                        QWidget* parent = nullptr);

// A one-line text field of the player forms, grey outlined, darker while it has the focus;
// `placeholder` shows while it is empty, the icon-font `icon` (0: none) at its start.
QLineEdit* formField(const char* name, const QString& placeholder, char16_t icon,
                     QWidget* parent = nullptr);
// Puts the icon-font `icon` in grey at the start of `field`.
void setLeadingIcon(QLineEdit* field, char16_t icon);
// A drop-down of the player forms, drawn as their text fields are (formField): grey outlined on
// white, as high as they are, with the icon face's drop-down arrow at its end.
QComboBox* formDropDown(const char* name, QWidget* parent = nullptr);
// `field` under its label and over `below` (its error line; none when null), as one column of
// `parent`: two such columns stand side by side as a row of halves (halvesRow). A field other
// than a text field (a drop-down, a segmented choice) takes a text field's height, so that the
// halves of a row stand as one line.
QWidget* labelledColumn(const QString& label, QWidget* field, QWidget* below, QWidget* parent);
// Two columns side by side at equal widths, whatever their labels' lengths.
QLayout* halvesRow(QWidget* left, QWidget* right);

// A tappable row of a list or menu: an optional icon (`icon` 0: none), the title in semi-bold
// near-black over a smaller grey subtitle (none when empty), and a chevron at the right when
// `chevron`. The labels are named "tileTitle" and "tileSubtitle".
QPushButton* listTile(const QString& title, const QString& subtitle, char16_t icon, bool chevron,
                      QWidget* parent = nullptr);
// The dark grey title bar with an optional back control; `actions` go at the right.
QWidget* titleBar(const QString& title, std::function<void()> back,
                  const std::vector<QWidget*>& actions, QWidget* parent = nullptr);

QString qs(const std::string& text);
std::string ss(const QString& text);

// The round photo lives with the shared widgets; the player screens use it by this name.
using ::korvex::RoundPhoto;

// A question in the window's modal layer. Buttons left to right; `answer` gets the index of the
// button pressed, or -1 when dismissed by a tap outside (only when dismissible). Returns the
// overlay so a caller can close it.
QWidget* askChoice(QWidget* host, const QString& title, const QString& text,
                   const std::vector<QString>& buttons, bool dismissible,
                   std::function<void(int)> answer, int destructiveButton = -1);
// A panel of widgets in the modal layer (a form dialog); `dismissed` runs on a tap outside.
QWidget* openPanel(QWidget* host, QWidget* panel, bool dismissible,
                   std::function<void()> dismissed = {});
// Closes the modal layer that holds `widget`.
void closePanelOf(QWidget* widget);

// The transient message of the player screens; nothing when the widget is gone.
void showMessage(QWidget* widget, const std::string& text, bool error = false);
// The same on another ground (an orange notice, a green confirmation).
void showMessage(QWidget* widget, const std::string& text, QColor background);

// What the player screens show while they wait: the spinner in the accent grey, named
// "loadingSpinner".
BusySpinner* loadingSpinner(QWidget* parent = nullptr);
// A card in the modal layer that a tap outside does not close: a spinner over `text`, while
// work runs. Close it with closePanelOf; the card is named `objectName`.
QWidget* openProgressPanel(QWidget* host, const QString& text, const char* objectName);
// A guard for work that ends after a wait.
std::function<bool()> stillShownCheck(QWidget* widget);

}  // namespace player_ui
}  // namespace korvex
