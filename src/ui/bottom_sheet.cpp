/*
 * Places content in a scrolling panel at the bottom of the overlay and sizes the panel by that
 * content. open() builds the scroll page, hands it to the overlay and shows it, and
 * panelGeometry() answers how large the panel may be. A dismiss request ends in closeSheet().
 */
#include "ui/bottom_sheet.h"

#include "ui/app_theme.h"
#include "ui/scroll_page.h"

namespace korvex {

BottomSheet::BottomSheet(QWidget* host, bool dismissible) : ModalOverlay(host, dismissible) {
    setObjectName(QStringLiteral("bottomSheet"));
    connect(this, &ModalOverlay::dismissRequested, this, &BottomSheet::closeSheet);
}

BottomSheet* BottomSheet::open(QWidget* host, QWidget* content, bool dismissible) {
    auto* sheet = new BottomSheet(host, dismissible);
    auto* scroll = new ScrollPage;
    scroll->setObjectName(QStringLiteral("bottomSheetPanel"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    fillAsSurface(content);
    sheet->content_ = content;
    sheet->setPanel(scroll);
    // Qualified, because this class's static open() hides the base's one.
    sheet->ModalOverlay::open();
    return sheet;
}

BottomSheet* BottomSheet::containing(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* sheet = qobject_cast<BottomSheet*>(w))
            return sheet;
    }
    return nullptr;
}

void BottomSheet::closeSheet() {
    closeOverlay();
}

QRect BottomSheet::panelGeometry() const {
    const int w = std::min(width(), kMaximumWidth);
    // Measured at the width it gets: a row that wraps or a wrapped text is taller in a narrow
    // sheet than its one-line size says.
    int wanted = panel()->sizeHint().height();
    if (content_) {
        wanted = content_->hasHeightForWidth() ? content_->heightForWidth(w)
                                               : content_->sizeHint().height();
        wanted = std::max(wanted, content_->minimumHeight());
    }
    // In a 1000 x 600 window, content 700 tall gets 552 and the panel is QRect(50, 48, 900, 552).
    // The outer max keeps a window shorter than the strip from giving a negative height.
    const int h = std::max(std::min(wanted, height() - kTopStrip), 0);
    return QRect((width() - w) / 2, height() - h, w, h);
}

}  // namespace korvex
