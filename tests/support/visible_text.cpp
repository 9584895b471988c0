/*
 * Reads from live widgets which texts they show, how much room each text needs and gets, and what
 * the ancestors cut off, so that layout faults come out as lines of text. shownTexts walks the
 * widget tree and fills one record per text; clippedTexts lays each record's text into its box and
 * compares it with the box and its visible part. The measuring repeats Qt's own label and button
 * layout, so it has to follow the style. The animation helpers bring the screen to rest first,
 * since a moving widget gives a different answer at each look.
 */
#include "support/visible_text.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

#include "core/assets_dir.h"
#include "support/look_checks.h"
#include "support/test_support.h"

namespace korvex::test {
namespace {

// initStyleOption is protected; a pointer to the member reaches it without a cast of the object.
struct ToolButtonAccess : QToolButton {
    using QToolButton::initStyleOption;
};
struct PushButtonAccess : QPushButton {
    using QPushButton::initStyleOption;
};
struct CheckBoxAccess : QCheckBox {
    using QCheckBox::initStyleOption;
};
struct RadioButtonAccess : QRadioButton {
    using QRadioButton::initStyleOption;
};

}  // namespace

// Climbs from the widget to its window and cuts the rectangle down by each parent's area on the
// way. The result can be empty when the widget lies wholly outside a parent.
QRect visiblePart(const QWidget* w) {
    QRect r = w->rect();
    QPoint offset(0, 0);
    const QWidget* child = w;
    while (!child->isWindow()) {
        offset += child->pos();
        const QWidget* parent = child->parentWidget();
        if (!parent)
            break;
        // The climb ends at a viewport before cutting by it, so neither the viewport nor anything
        // above it counts as cutting the widget.
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
            area && area->viewport() == parent)
            break;
        // offset is the widget's place in this parent, so -offset is the parent's corner in the
        // widget's coordinates. A widget 100 wide at x 30 in a parent 80 wide meets the range from
        // -30 to 49 and keeps its first 50 pixels.
        r &= QRect(-offset, parent->size());
        child = parent;
    }
    return r;
}

namespace {

// The size a text takes on one line per line break, measured as QLabel measures it.
QSize textSize(const QFontMetrics& fm, const QString& text) {
    // A single line is measured by its advance, the distance the pen moves. Text with line breaks
    // needs a layout, given 2000 by 2000 pixels of room so that the area does not limit it.
    if (!text.contains('\n'))
        return {fm.horizontalAdvance(text), fm.height()};
    return fm.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignTop, text).size();
}

QString plainTextOf(const QLabel* label) {
    const QString t = label->text();
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(t))) {
        QTextDocument doc;
        doc.setHtml(t);
        return doc.toPlainText();
    }
    return t;
}

// Must choose the same labels as plainTextOf does: there the markup is stripped, here the
// measuring is skipped.
bool isRich(const QLabel* label) {
    return label->textFormat() == Qt::RichText ||
           (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

void addLabel(QLabel* label, std::vector<ShownText>& out) {
    if (label->text().isEmpty())
        return;
    ShownText s;
    s.widget = label;
    s.kind = "label";
    s.text = plainTextOf(label);
    s.font = label->font();
    s.alignment = int(label->alignment());
    // A rich label keeps a null box, and clippedTexts passes over it: plain font metrics would not
    // give the size of marked-up text. Its text is still listed.
    if (!isRich(label)) {
        QRect cr = label->contentsRect();
        const int m = label->margin();
        cr.adjust(m, m, -m, -m);
        const QFontMetrics fm = label->fontMetrics();
        int flags = int(label->alignment());
        if (label->wordWrap())
            flags |= Qt::TextWordWrap;
        // A wrapped label is measured at the width it really has, with ample height, so the result
        // tells how tall the text wants to be. An unwrapped one is measured freely, so its width
        // can exceed the box.
        const QRect bounds = label->wordWrap()
                                 ? fm.boundingRect(QRect(0, 0, cr.width(), 2000), flags, s.text)
                                 : QRect(QPoint(0, 0), textSize(fm, s.text));
        s.box = cr;
        s.needed = bounds.size();
    }
    s.visible = visiblePart(label) & s.box;
    out.push_back(s);
}

void addButton(QAbstractButton* button, std::vector<ShownText>& out) {
    if (button->text().isEmpty())
        return;
    ShownText s;
    s.widget = button;
    s.kind = "button";
    s.text = button->text();
    // A single & marks the shortcut letter and is not drawn, while && draws one. The pairs are
    // parked as \x01 first, or remove() would take them too: "Save && &Exit" becomes "Save &
    // Exit".
    s.text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove('&').replace('\x01', '&');
    s.font = button->font();
    s.alignment = int(Qt::AlignCenter);
    const QFontMetrics fm = button->fontMetrics();
    s.needed = textSize(fm, s.text);
    QStyle* style = button->style();
    if (auto* tool = qobject_cast<QToolButton*>(button)) {
        QStyleOptionToolButton opt;
        (tool->*(&ToolButtonAccess::initStyleOption))(&opt);
        // Returning before push_back leaves the button out of the list altogether.
        if (opt.toolButtonStyle == Qt::ToolButtonIconOnly && !opt.icon.isNull())
            return;  // the text is only a name for tests and tools
        const int fw = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, tool);
        QRect label =
            style->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButton, tool)
                .adjusted(fw, fw, -fw, -fw);
        // The icon is never taken as larger than the button's own label area, so a big icon size
        // in a small button does not push the text box further than the icon can reach.
        const QSize icon = opt.icon.isNull() ? QSize() : label.size().boundedTo(opt.iconSize);
        switch (opt.toolButtonStyle) {
            case Qt::ToolButtonTextUnderIcon:
                // The text gets what is left below the icon: with an icon 24 pixels high the top
                // moves down by 27 and the bottom up by 1. Without an icon the text keeps the
                // whole area.
                if (!opt.icon.isNull())
                    label.adjust(0, icon.height() + 4 - 1, 0, -1);
                break;
            case Qt::ToolButtonTextBesideIcon:
                if (!opt.icon.isNull())
                    label.setLeft(label.left() + icon.width() + 4);
                break;
            default:
                break;
        }
        s.box = label;
    } else if (auto* push = qobject_cast<QPushButton*>(button)) {
        QStyleOptionButton opt;
        (push->*(&PushButtonAccess::initStyleOption))(&opt);
        QRect r = style->subElementRect(QStyle::SE_PushButtonContents, &opt, push);
        // An icon takes its width and a gap of 4 from the text: 16 pixels of icon move the left
        // edge by 20.
        if (!opt.icon.isNull())
            r.setLeft(r.left() + opt.iconSize.width() + 4);
        s.box = r;
    } else if (auto* check = qobject_cast<QCheckBox*>(button)) {
        QStyleOptionButton opt;
        (check->*(&CheckBoxAccess::initStyleOption))(&opt);
        s.box = style->subElementRect(QStyle::SE_CheckBoxContents, &opt, check);
        // The text starts beside the indicator instead of being centred as on a push button; the
        // wrong alignment here would place it wrongly in the check against the visible part.
        s.alignment = int(Qt::AlignLeft | Qt::AlignVCenter);
    } else if (auto* radio = qobject_cast<QRadioButton*>(button)) {
        QStyleOptionButton opt;
        (radio->*(&RadioButtonAccess::initStyleOption))(&opt);
        s.box = style->subElementRect(QStyle::SE_RadioButtonContents, &opt, radio);
        s.alignment = int(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        // Other button classes have no style rectangle to ask for, so the whole contents area
        // stands as the box.
        s.box = button->contentsRect();
    }
    s.visible = visiblePart(button) & s.box;
    out.push_back(s);
}

}  // namespace

std::string widgetPath(const QWidget* w) {
    QStringList parts;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        const QString name = p->objectName();
        // Unnamed widgets in between are skipped to keep the path short, but the widget itself and
        // its window are always named, by class if need be. An unnamed QLabel in an unnamed panel
        // of HomeScreen gives "HomeScreen/QLabel".
        if (!name.isEmpty() || p == w || p->isWindow())
            parts.prepend(name.isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                         : name);
        if (p->isWindow())
            break;
    }
    return parts.join('/').toStdString();
}

std::vector<ShownText> shownTexts(QWidget* root) {
    std::vector<ShownText> out;
    // findChildren returns descendants only, so the root is put in by hand.
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // isVisible is false as well when an ancestor is hidden, so pages not on show add nothing.
        if (!w->isVisible())
            continue;
        if (w->isWindow() && !w->windowTitle().isEmpty() && qobject_cast<QDialog*>(w)) {
            // The title bar is drawn by the window system, so there is no box to measure and
            // clippedTexts skips the record.
            ShownText s;
            s.widget = w;
            s.kind = "title";
            s.text = w->windowTitle();
            s.font = QApplication::font();
            out.push_back(s);
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            addLabel(label, out);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            addButton(button, out);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // Listed whether or not the field is filled at the moment. It has no box either, so
            // the fit is not checked.
            if (!edit->placeholderText().isEmpty()) {
                ShownText s;
                s.widget = edit;
                s.kind = "placeholder";
                s.text = edit->placeholderText();
                s.font = edit->font();
                out.push_back(s);
            }
        }
    }
    return out;
}

std::vector<std::string> missingGlyphs(QWidget* root) {
    return describe(checkGlyphs(root));
}

std::vector<std::string> clippedTexts(QWidget* root, const QString& pictureName) {
    std::vector<std::string> out;
    for (const ShownText& s : shownTexts(root)) {
        // Titles, placeholders and rich labels end here, having no box. A box that exists but has
        // no room is not null and goes on to the check.
        if (s.box.isNull() || s.needed.isEmpty())
            continue;
        // Places the text in its box as the widget paints it, mirrored for right-to-left layouts.
        // A text of 40x16 centred in a box of 100x20 lands at 30,2.
        const QRect text = QStyle::alignedRect(s.widget->layoutDirection(),
                                               Qt::Alignment(s.alignment), s.needed, s.box);
        // A line's height is ascent plus descent, each rounded; a pixel under it cuts no glyph
        // (the descent is measured for the deepest glyph of the font, not of the text).
        constexpr int kRoundingSlack = 1;
        QString why;
        // The slack is for height only: a text 17 high passes in a box of 16 and one of 18 does
        // not, while a single pixel too much in width is a finding.
        if (s.needed.width() > s.box.width() || s.needed.height() > s.box.height() + kRoundingSlack)
            why = "does not fit";
        else if (!s.visible.adjusted(0, -kRoundingSlack, 0, kRoundingSlack).contains(text))
            why = "is cut by its container";
        if (why.isEmpty())
            continue;
        out.push_back(QStringLiteral("%1 '%2' %3: needs %4x%5, box %6x%7 at %8,%9, visible %10x%11 "
                                     "at %12,%13 (%14)")
                          .arg(s.kind, s.text, why)
                          .arg(s.needed.width())
                          .arg(s.needed.height())
                          .arg(s.box.width())
                          .arg(s.box.height())
                          .arg(s.box.x())
                          .arg(s.box.y())
                          .arg(s.visible.width())
                          .arg(s.visible.height())
                          .arg(s.visible.x())
                          .arg(s.visible.y())
                          .arg(QString::fromStdString(widgetPath(s.widget)))
                          .toStdString() +
                      " in " + QFontInfo(s.font).family().toStdString() + " " +
                      std::to_string(s.font.pixelSize()) + "px");
    }
    // The window's size is part of the file name, so a check run through atEachSize keeps one
    // picture per size, such as home-1280x800.png.
    if (!out.empty() && !pictureName.isEmpty()) {
        QWidget* window = root->window();
        out.push_back("picture: " + saveGrab(window, QStringLiteral("%1-%2x%3")
                                                         .arg(pictureName)
                                                         .arg(window->width())
                                                         .arg(window->height()))
                                        .toStdString());
    }
    return out;
}

const std::vector<QSize>& screenSizes() {
    static const std::vector<QSize> sizes{{1024, 768}, {1280, 800}, {1920, 1080}};
    return sizes;
}

std::vector<std::string> atEachSize(QWidget* window, const std::vector<QSize>& sizes,
                                    const std::function<std::vector<std::string>()>& check) {
    std::vector<std::string> out;
    for (const QSize& size : sizes) {
        // A resize only asks for a new layout. Without the drain, check() would measure the
        // geometry of the size before.
        window->resize(size);
        drainEvents();
        // The prefix is the size asked for; a window with a larger minimum size stays larger than
        // that. After the loop the window keeps the last size.
        for (const std::string& line : check())
            out.push_back(std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                          ": " + line);
    }
    return out;
}

std::vector<std::string> notSquare(QWidget* root, const char* kind, int tolerance) {
    std::vector<std::string> out;
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // kind is compared with class names along the inheritance chain and with the object name,
        // so one word can pick a whole class or a single widget.
        if (!w->isVisible() || (!w->inherits(kind) && w->objectName() != QLatin1String(kind)))
            continue;
        // With a tolerance of 1, 101x100 passes and 102x100 is reported.
        if (std::abs(w->width() - w->height()) <= tolerance)
            continue;
        out.push_back(QStringLiteral("%1 is %2x%3, not square (%4)")
                          .arg(QString::fromLatin1(kind))
                          .arg(w->width())
                          .arg(w->height())
                          .arg(QString::fromStdString(widgetPath(w)))
                          .toStdString());
    }
    return out;
}

void finishRunningAnimations(QObject* root) {
    for (QAbstractAnimation* a : root->findChildren<QAbstractAnimation*>()) {
        // A total duration of -1 means looping without end, so there is no end to jump to. Paused
        // and stopped animations are left as they are.
        if (a->state() != QAbstractAnimation::Running || a->totalDuration() < 0)
            continue;
        // Reaching the total duration stops the animation and sends its finished signal, just as
        // when the time runs out.
        a->setCurrentTime(a->totalDuration());
    }
    // Queued handlers of the finished signals run first, so the deletions they ask for are already
    // waiting for the next call. Event processing alone does not reliably carry out deferred
    // deletes at this level.
    drainEvents();
    // What an ended animation deletes goes with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drainEvents();
}

HeldAnimations::HeldAnimations(QObject* root) {
    for (QAbstractAnimation* a : root->findChildren<QAbstractAnimation*>()) {
        // A group runs its members itself: the group is held, not its members.
        if (a->totalDuration() >= 0 || a->group())
            continue;
        // Stopped ones too: the program may start them while the looks are checked.
        watched_.push_back(QObject::connect(a, &QAbstractAnimation::stateChanged, a,
                                            [this, a](QAbstractAnimation::State now) {
                                                // hold() pauses the animation and so sends this
                                                // signal again, with Paused; reacting to Running
                                                // alone keeps the handler from calling itself.
                                                if (now == QAbstractAnimation::Running)
                                                    hold(a);
                                            }));
        if (a->state() == QAbstractAnimation::Running)
            hold(a);
    }
    // Only the layouts the held values ask for. Running the event loop here let a line from the
    // target (a reply to the link's liveness ping) start the status box's pulse after it was
    // looked for, and the pictures that followed moved with animation time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Called for animations already running at construction and again from the signal handler for each
// restart.
void HeldAnimations::hold(QAbstractAnimation* a) {
    a->pause();
    // At its start rather than wherever it stood: the same still every time.
    a->setCurrentTime(0);
    // A restarted animation is listed once, so count() counts animations and not restarts. One
    // deleted in the meantime leaves an empty pointer that still counts.
    if (std::find(held_.begin(), held_.end(), a) == held_.end())
        held_.emplace_back(a);
}

HeldAnimations::~HeldAnimations() {
    // Has to come before the resuming: resume() sets the state to Running, and a handler still
    // connected would pause the animation again.
    for (const QMetaObject::Connection& c : watched_)
        QObject::disconnect(c);
    // Entries whose animation is gone are null. One that the program stopped while it was held is
    // no longer paused, and stays stopped.
    for (const QPointer<QAbstractAnimation>& a : held_)
        if (a && a->state() == QAbstractAnimation::Paused)
            a->resume();
}

// The variable is set for the whole process; a caller that needs the old value back saves and
// restores it, as the test main() does.
void useSourceAssets() {
    qputenv(kAssetsDirVariable, KORVEX_SOURCE_ASSETS_DIR);
}

// A later picture of the same name replaces the earlier one, so callers put whatever tells them
// apart into the name.
QString saveGrab(QWidget* w, const QString& name) {
    const QString path = QDir::temp().filePath(name + QStringLiteral(".png"));
    w->grab().save(path);
    return path;
}

}  // namespace korvex::test
