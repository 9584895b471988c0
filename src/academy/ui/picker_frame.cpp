/*
 * Builds the common shell of a picker screen: a title bar above a stack that holds a loading text
 * and a scrolling body. It works in two steps around the caller's own code: open creates the parts
 * and the header box, the caller adds its widgets to the returned column, and close joins the
 * parts together.
 */
#include "academy/ui/picker_frame.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "players/ui/player_screens.h"
#include "ui/scroll_page.h"

namespace korvex::picker_frame {

using namespace player_ui;

QLabel* bodyLabel(const QString& text, QWidget* parent, int pixelSize, bool bold) {
    auto* l = plainLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}

Frame open(QWidget* screen, const Header& header, std::function<void()> back) {
    Frame f;
    f.outer = new QVBoxLayout(screen);
    f.outer->setContentsMargins(0, 0, 0, 0);
    f.outer->setSpacing(0);
    auto* bar = titleBar(
        header.title,
        [back] {
            if (back)
                back();
        },
        header.actions, screen);
    if (auto* b = bar->findChild<QPushButton*>("backButton"))
        b->setToolTip(QStringLiteral("Back to VA Dezuzir"));
    f.outer->addWidget(bar);

    f.stackHost = new QWidget(screen);
    f.stack = new QStackedLayout(f.stackHost);
    auto* loading = bodyLabel(QStringLiteral("Loading\u2026"), f.stackHost, 14);
    loading->setObjectName("loadingText");
    loading->setAlignment(Qt::AlignCenter);
    // Added first, so it is page 0 and the one shown until the caller switches.
    f.stack->addWidget(loading);
    f.scroll = new ScrollPage(nullptr, f.stackHost);
    f.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.body = new QWidget(f.scroll);
    f.column = new QVBoxLayout(f.body);
    f.column->setContentsMargins(24, 16, 24, 24);
    f.column->setSpacing(14);

    auto* box = new QWidget(f.body);
    box->setObjectName("pickerHeader");
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#pickerHeader { background: #1F2937; border-radius: "
                                      "12px; } #pickerHeader QLabel { color: white; }"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 14, 16, 14);
    row->addWidget(glyphLabel(header.icon, 36, header.iconColour, box), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(bodyLabel(header.title, box, 20, true));
    auto* intro = bodyLabel(header.intro, box, 14);
    intro->setObjectName("headerText");
    // The introduction dimmed below the title.
    intro->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 75%);"));
    texts->addWidget(intro);
    row->addLayout(texts, 1);
    f.column->addWidget(box);
    return f;
}

// Call it once, after filling the column. The scroll page is added second and so becomes page 1,
// and the stack takes all the height below the title bar.
void close(const Frame& frame) {
    frame.scroll->setWidget(frame.body);
    frame.stack->addWidget(frame.scroll);
    frame.outer->addWidget(frame.stackHost, 1);
}

}  // namespace korvex::picker_frame
