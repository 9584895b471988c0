#include "ui/readable_placeholders.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>

#include "core/theme/readable_colour.h"

namespace korvex {

namespace {

// The placeholder's strength (of 255) in the field's text colour: it reads wherever the text
// itself reads well (Qt's half strength did not on the program's light grey fields), and still
// looks fainter than typed text.
constexpr int kPlaceholderAlpha = 178;

class PlaceholderFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
            if (auto* field = qobject_cast<QLineEdit*>(watched))
                makePlaceholderReadable(field);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void makePlaceholderReadable(QWidget* field) {
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (!edit)
        edit = field ? field->findChild<QLineEdit*>() : nullptr;
    if (!edit)
        return;
    QPalette palette = edit->palette();
    // The field's background is not always in its palette (a style sheet paints it), so the
    // placeholder follows the text colour, which the field's author made readable there.
    QColor wanted = palette.color(QPalette::Active, QPalette::Text);
    wanted.setAlpha(wanted.alpha() * kPlaceholderAlpha / 255);
    if (palette.color(QPalette::Active, QPalette::PlaceholderText) == wanted &&
        palette.color(QPalette::Inactive, QPalette::PlaceholderText) == wanted)
        return;
    // The field's palette as its style sheet made it, with only this role changed (a style
    // sheet's later change puts its own palette back first, and the filter follows it).
    palette.setColor(QPalette::Active, QPalette::PlaceholderText, wanted);
    palette.setColor(QPalette::Inactive, QPalette::PlaceholderText, wanted);
    edit->setPalette(palette);
}

void keepPlaceholderReadable(QWidget* field) {
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (!edit)
        edit = field ? field->findChild<QLineEdit*>() : nullptr;
    if (!edit)
        return;
    edit->installEventFilter(new PlaceholderFilter(edit));
    makePlaceholderReadable(edit);
}

void installReadablePlaceholders(QCoreApplication* app) {
    static QPointer<QObject> installed;
    if (!app || installed)
        return;
    installed = new PlaceholderFilter(app);
    app->installEventFilter(installed);
}

}  // namespace korvex
