#include "academy/ui/competition_picker.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

#include "academy/competition_data_service.h"
#include "academy/ui/picker_frame.h"
#include "ui/app_fonts.h"
#include "ui/draggable_sheet.h"
#include "ui/material_icons.h"

namespace korvex::competition_picker {

namespace {

// The field's border and padding at each side (its style sheet below).
constexpr int kBorder = 1;
constexpr int kPadding = 10;
// Between the icon and the text, and a little room so a line that just fits is not cut.
constexpr int kIconGap = 8;
constexpr int kSlack = 4;

}  // namespace

CompetitionField::CompetitionField(int minimumHeight, QWidget* parent) : QPushButton(parent) {
    setObjectName("competitionField");
    // The lines follow the field's width: their text must not widen the page.
    setMinimumWidth(1);
    setMinimumHeight(minimumHeight);
    setStyleSheet(QStringLiteral(
        "QPushButton { text-align: left; padding: 6px %1px; border: %2px solid #D1D5DB; "
        "border-radius: 6px; background: white; color: #1F2937; }")
                      .arg(kPadding)
                      .arg(kBorder));
}

void CompetitionField::setLines(const QStringList& lines) {
    lines_ = lines;
    elide();
}

int CompetitionField::lineWidth() const {
    const int iconRoom = icon().isNull() ? 0 : iconSize().width() + kIconGap;
    return std::max(1, width() - 2 * (kBorder + kPadding) - iconRoom - kSlack);
}

void CompetitionField::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    elide();
}

void CompetitionField::elide() {
    const QFontMetrics fm(font());
    QStringList shown;
    for (const QString& line : lines_)
        shown << fm.elidedText(line, Qt::ElideRight, lineWidth());
    setText(shown.join(QLatin1Char('\n')));
}

void whenLoaded(QWidget* screen, CompetitionDataService* data, std::function<void()> show) {
    if (!data) {
        show();
        return;
    }
    QPointer<QWidget> alive(screen);
    data->initialize([alive, show = std::move(show)] {
        if (alive)
            show();
    });
}

QListWidget* openSheet(QWidget* screen, std::function<void(QListWidget*, const QString&)> fill,
                       std::function<void(QListWidgetItem*)> picked) {
    auto* content = new QWidget;
    content->setObjectName("competitionSheet");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->addWidget(
        picker_frame::bodyLabel(QStringLiteral("Select Competition"), content, 18, true));
    auto* search = new QLineEdit(content);
    search->setObjectName("competitionSearch");
    search->setPlaceholderText(QStringLiteral("Search competitions..."));
    search->addAction(AppFonts::glyphIcon(MaterialIcons::kSearch, 18, QColor(0xFF6B7280)),
                      QLineEdit::LeadingPosition);
    column->addWidget(search);
    auto* list = new QListWidget(content);
    list->setObjectName("competitionList");
    list->setTextElideMode(Qt::ElideRight);
    // The sheet may be dragged down to 0.4 of a 768-pixel window: the list gives way.
    list->setMinimumHeight(120);
    column->addWidget(list, 1);
    fill(list, {});
    // The sheet may outlive the screen that opened it: then a search or a tap does nothing.
    QPointer<QWidget> alive(screen);
    QObject::connect(search, &QLineEdit::textChanged, list,
                     [alive, fill, list](const QString& text) {
                         if (alive)
                             fill(list, text);
                     });
    QObject::connect(list, &QListWidget::itemClicked, list,
                     [alive, picked = std::move(picked), list](QListWidgetItem* item) {
                         if (!alive)
                             return;
                         picked(item);
                         if (auto* sheet = BottomSheet::containing(list))
                             sheet->closeSheet();
                     });
    // Opens at 0.7 of the window; dragging the handle, or the list at its top, sizes it between
    // 0.4 and 0.9.
    DraggableSheet* sheet = DraggableSheet::open(screen, content, SheetExtent{0.7, 0.4, 0.9});
    sheet->attachList(list);
    return list;
}

void setStartEnabled(QPushButton* button, bool enabled, const QColor& colour) {
    button->setEnabled(enabled);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; "
                                         "font-weight: bold; border-radius: 8px; }")
                              .arg(enabled ? colour.name() : QStringLiteral("#9CA3AF")));
}

}  // namespace korvex::competition_picker
