/*
 * Supplies the widgets with which a player's details are entered and an event is chosen. The date
 * and photo fields follow one pattern: a click opens a platform picker, whose reply arrives in a
 * callback that first checks that a value was picked and that the field still exists and is shown,
 * and then reports the result to the parent. The event list reports a choice through its own
 * callback, either an event or the wish to merge profiles. None of these widgets stores anything
 * in the player itself.
 */
#include "players/ui/player_fields.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/clock.h"
#include "platform/player_dialogs.h"
#include "players/player_rules.h"
#include "players/player_texts.h"
#include "ui/scroll_page.h"
#include "players/ui/player_screens.h"
#include "ui/app_fonts.h"
#include "ui/bottom_sheet.h"
#include "ui/material_icons.h"
#include "ui/navigator.h"

namespace korvex {

using namespace player_ui;

namespace {
// Drops the time of day, as the picker works in whole days.
QDate toDate(const DateTime& t) {
    return QDate(t.year(), t.month(), t.day());
}
DateTime fromDate(QDate d) {
    return DateTime::local(d.year(), d.month(), d.day());
}
}  // namespace

// The starting date is kept twice: selected_ moves with each pick, while initial_ stays as given
// and goes into the picker's bounds beside it.
DobPickerField::DobPickerField(DatePicker* picker, std::optional<DateTime> initialDate,
                               std::function<void(DateTime)> onDateSelected, QWidget* parent)
    : QWidget(parent),
      picker_(picker),
      initial_(initialDate),
      selected_(initialDate),
      onDateSelected_(std::move(onDateSelected)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new QPushButton(this);
    button_->setObjectName("dobField");
    button_->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding: 10px; background: #F9FAFB; "
                       "border: 1px solid #D1D5DB; border-radius: 6px; color: #1F2937; }"));
    button_->setIcon(AppFonts::glyphIcon(MaterialIcons::kCalendarToday, 20, kNearBlack));
    button_->setIconSize(QSize(20, 20));
    layout->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, &DobPickerField::openDatePicker);
    refresh();
}

// Worked out against the clock at each call, so the text is as current as the last refresh().
QString DobPickerField::displayText() const {
    return qs(player_rules::dobDisplayText(selected_, Clock::nowLocal()));
}

// The date goes on a second line under the caption; with no text to show, the caption stands alone
// and the button has a single line.
void DobPickerField::refresh() {
    const QString text = displayText();
    button_->setText(QStringLiteral("Date of Birth") +
                     (text.isEmpty() ? QString() : QStringLiteral("\n") + text));
}

// Without a picker a tap does nothing. The bounds are worked out anew at each opening, because
// they depend on today's date and on the current selection.
void DobPickerField::openDatePicker() {
    if (!picker_)
        return;
    const auto b = player_rules::dobPickerBounds(Clock::nowLocal(), selected_, initial_);
    QPointer<DobPickerField> self(this);
    picker_->pickDate(this, toDate(b.first), toDate(b.last), toDate(b.initial),
                      [self](std::optional<QDate> date) {
                          // A cancelled picker replies with no date, and the reply may come after
                          // the field was destroyed or hidden; in these cases the old date stays
                          // and the parent hears nothing.
                          if (!date || !self || !isStillShown(self))
                              return;
                          // The new date is stored and displayed before the parent is told, so a
                          // callback that reads selectedDate() already gets the new value.
                          self->selected_ = fromDate(*date);
                          self->refresh();
                          if (self->onDateSelected_)
                              self->onDateSelected_(*self->selected_);
                      });
}

PlayerPhotoPicker::PlayerPhotoPicker(ImageFilePicker* picker, std::optional<std::string> photoPath,
                                     bool isMale, std::function<void(std::string)> onPhotoSelected,
                                     int size, QWidget* parent)
    : QWidget(parent), picker_(picker), onPhotoSelected_(std::move(onPhotoSelected)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    photo_ = new RoundPhoto(size, this);
    photo_->setObjectName("photoPicker");
    photo_->setCameraBadge(true);
    photo_->setPhoto(photoPath, isMale);
    layout->addWidget(photo_, 0, Qt::AlignCenter);
    connect(photo_, &RoundPhoto::clicked, this, &PlayerPhotoPicker::pickImage);
}

void PlayerPhotoPicker::setPhoto(std::optional<std::string> path, bool isMale) {
    photo_->setPhoto(path, isMale);
}

// Copies the picked picture and reports the copy's path. The displayed photo is not changed here:
// the parent has to call setPhoto() with the new path. On a cancel or a failed copy the callback
// is not called, so the parent keeps its earlier path.
void PlayerPhotoPicker::pickImage() {
    if (!picker_)
        return;
    QPointer<PlayerPhotoPicker> self(this);
    picker_->pickImage(this, [self](std::optional<QString> picked) {
        if (!picked || !self || !isStillShown(self))
            return;
        const QString folder = documentsFolder();
        const QString target = QDir(folder).filePath(
            QStringLiteral("player_photo_") +
            QString::number(Clock::nowLocal().millisecondsSinceEpoch()) + ".jpg");
        // The copy keeps the picked file's bytes; the profile points at the copy, never at the
        // picked file.
        QDir().mkpath(folder);
        // QFile::copy refuses to overwrite, so a file already under this name has to go first. The
        // name holds the current milliseconds, so a clash needs two picks in the same millisecond
        // or a clock set back.
        QFile::remove(target);
        if (folder.isEmpty() || !QFile::copy(*picked, target)) {
            showMessage(self, "Failed to pick image");
            return;
        }
        if (self->onPhotoSelected_)
            self->onPhotoSelected_(ss(target));
    });
}

QLabel* makeEventBadge(EventType event, QWidget* parent) {
    const auto colors = player_texts::badgeColors(event);
    auto* badge = plainLabel(qs(std::string(shortName(event))), parent);
    badge->setObjectName("eventBadge");
    badge->setWordWrap(false);
    // QColor::name() writes "#rrggbb" without the alpha part, so the badge is painted in opaque
    // colours even if a table colour carries transparency.
    badge->setStyleSheet(
        QStringLiteral(
            "color: %1; background: %2; border-radius: 6px; padding: 2px 6px; font-weight: 500;")
            .arg(QColor::fromRgba(colors.text).name(), QColor::fromRgba(colors.background).name()));
    // With Maximum in both directions the size hint is the upper limit, so a layout cannot stretch
    // the coloured box beyond its text.
    badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    return badge;
}

// Builds the rows once from the player's events, so later changes to the player do not show. A
// player without events gets just the merge row. The chosen callback is called without a check and
// must not be empty; closing the sheet is left to it.
EventPickerContent::EventPickerContent(const Player& player,
                                       std::function<void(EventPickerResult)> chosen,
                                       QWidget* parent)
    : QWidget(parent) {
    setObjectName("eventPicker");
    setStyleSheet(QStringLiteral(
        "#eventPicker, #eventPickerList { background: white; } #eventPicker QLabel { color: "
        "#1F2937; }"));
    auto* layout = new QVBoxLayout(this);
    auto* handle = new QWidget(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #D1D5DB; border-radius: 2px;"));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    auto* title = plainLabel(QStringLiteral("Select Event for ") + qs(player.name), this);
    title->setObjectName("eventPickerTitle");
    QFont f = title->font();
    f.setBold(true);
    f.setPixelSize(18);
    title->setFont(f);
    layout->addWidget(title);
    auto* scroll = new ScrollPage(nullptr, this);
    auto* list = new QWidget;
    list->setObjectName("eventPickerList");
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const PlayerEvent& e : player.events) {
        const EventType type = e.eventType;
        auto* tile = listTile(qs(std::string(displayName(type))),
                              qs(player_texts::eventStatsLine(e)), 0, true, list);
        tile->setObjectName(QStringLiteral("eventTile_") + qs(std::string(enumName(type))));
        // The type is captured by value, because the player reference and the loop variable are
        // not valid any more when the click comes.
        connect(tile, &QPushButton::clicked, this,
                [chosen, type] { chosen(EventPickerResult{type, false}); });
        rows->addWidget(tile);
    }
    // The merge row is set apart from the events by a divider, as a different kind of answer.
    auto* divider = new QFrame(list);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #D1D5DB;"));
    rows->addSpacing(8);
    rows->addWidget(divider);
    auto* merge = listTile(QStringLiteral("Merge Another Profile"),
                           QStringLiteral("Combine a duplicate profile into this one"),
                           glyph::kMerge, true, list);
    merge->setObjectName(QStringLiteral("mergeRow"));
    // A merge answer carries no event, just the flag; an event answer has the flag off.
    connect(merge, &QPushButton::clicked, this,
            [chosen] { chosen(EventPickerResult{std::nullopt, true}); });
    rows->addWidget(merge);
    // Takes up spare height below the last row, so the rows stay together at the top.
    rows->addStretch();
    scroll->setWidget(list);
    layout->addWidget(scroll);
}

// Replaces just the height of the default hint, computed for the width at which the rows will
// really wrap.
QSize EventPickerContent::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    // The rows' wrapping texts hint at a narrow width, where they take more lines than they do
    // in the sheet: a sheet sized by those hints stood a blank band under the last row.
    int width = this->width();
    // Inside a sheet its width counts instead of the widget's own, which may not be laid out yet.
    // A sheet wider than the maximum counts as that maximum.
    if (const BottomSheet* sheet = BottomSheet::containing(const_cast<EventPickerContent*>(this)))
        width = std::min(sheet->width(), BottomSheet::kMaximumWidth);
    // With no usable width yet, or a layout whose height does not depend on width, the default
    // hint stands.
    if (layout() && layout()->hasHeightForWidth() && width > 0)
        hint.setHeight(layout()->totalHeightForWidth(width));
    return hint;
}

}  // namespace korvex
