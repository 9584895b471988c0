#pragma once

#include <functional>
#include <vector>

#include <QColor>
#include <QString>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class QWidget;

namespace korvex::picker_frame {

// A word-wrapped plain-text label of the pickers at a pixel size.
QLabel* bodyLabel(const QString& text, QWidget* parent, int pixelSize, bool bold = false);

// What every competition picker opens with: the title bar (Back to the hub), a loading page, and
// a scrolling body whose column starts with the dark header (icon, title, introduction).
struct Header {
    QString title;
    char16_t icon = 0;
    QColor iconColour;
    QString intro;
    // Buttons at the right of the title bar.
    std::vector<QWidget*> actions;
};

struct Frame {
    QVBoxLayout* outer = nullptr;
    QWidget* stackHost = nullptr;
    QStackedLayout* stack = nullptr;  // the loading page first; the body is added by close()
    QScrollArea* scroll = nullptr;
    QWidget* body = nullptr;
    QVBoxLayout* column = nullptr;
};

Frame open(QWidget* screen, const Header& header, std::function<void()> back);
// Puts the filled body in its scroll area, after the loading page, under the title bar.
void close(const Frame& frame);

}  // namespace korvex::picker_frame
