#include "support/look_checks.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QToolButton>
#include <QApplication>
#include <QAbstractScrollArea>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QMetaEnum>
#include <QScrollArea>
#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "core/theme/theme_service.h"
#include "support/painted_items.h"
#include "support/test_support.h"
#include "support/visible_text.h"

namespace korvex::test {
namespace {

LookFinding finding(QWidget* w, const QString& text, const QString& reason) {
    return {w, w ? widgetPath(w) : std::string(), text, reason.toStdString()};
}

// ---- glyphs ----

bool isLayoutCharacter(char32_t c) {
    return c == '\n' || c == '\r' || c == '\t' || c == 0x2028 || c == 0x2029;
}

// Characters that select or join and draw nothing of their own (variation selectors, joiners).
bool drawsNothing(char32_t c) {
    return (c >= 0x200B && c <= 0x200F) || c == 0x2060 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF;
}

QString codePoint(char32_t c) {
    return QStringLiteral("U+%1").arg(QString::number(uint(c), 16).toUpper(), 4, QLatin1Char('0'));
}

// The families of the font files in the source tree's assets/fonts.
const QSet<QString>& shippedFamilies() {
    static const QSet<QString> families = [] {
        QSet<QString> out;
        const QDir dir(QStringLiteral(KORVEX_SOURCE_ASSETS_DIR "/fonts"));
        for (const QString& file : dir.entryList({"*.ttf", "*.otf"}, QDir::Files)) {
            const QRawFont raw(dir.filePath(file), 12);
            if (raw.isValid())
                out.insert(raw.familyName());
        }
        return out;
    }();
    return families;
}

// A one-line layout of `text` as a widget lays it out (line breaks as line separators, so that
// each character keeps its index).
void layOut(QTextLayout& layout) {
    layout.setCacheEnabled(true);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(1e6);
    layout.endLayout();
}

QString withLineSeparators(QString text) {
    for (QChar& ch : text)
        if (ch == '\n' || ch == '\r')
            ch = QChar::LineSeparator;
    return text;
}

// ---- contrast ----

double channel(int v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// `top` drawn over the opaque `bottom` with its own alpha.
QColor over(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    auto mix = [a](int t, int b) { return int(std::lround(t * a + b * (1 - a))); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                  mix(top.blue(), bottom.blue()));
}

int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// How far `p` lies from the segment between `a` and `b` in RGB (an anti-aliased pixel of a text
// drawn in `b` over `a` lies on it).
double distanceFromSegment(QRgb p, QRgb a, QRgb b) {
    const double ax = qRed(a), ay = qGreen(a), az = qBlue(a);
    const double dx = qRed(b) - ax, dy = qGreen(b) - ay, dz = qBlue(b) - az;
    const double px = qRed(p) - ax, py = qGreen(p) - ay, pz = qBlue(p) - az;
    const double len2 = dx * dx + dy * dy + dz * dz;
    const double t = len2 > 0 ? std::clamp((px * dx + py * dy + pz * dz) / len2, 0.0, 1.0) : 0.0;
    const double ex = px - t * dx, ey = py - t * dy, ez = pz - t * dz;
    return std::sqrt(ex * ex + ey * ey + ez * ez);
}

QString hex(const QColor& c) {
    return c.alpha() == 255 ? c.name() : c.name(QColor::HexArgb);
}

// The widget covering `w` at `pointInWindow`, if another one is drawn over it there.
QWidget* coveredBy(QWidget* w, const QPoint& pointInWindow) {
    QWidget* top = w->window()->childAt(pointInWindow);
    if (!top || top == w || w->isAncestorOf(top) || top->isAncestorOf(w))
        return nullptr;
    return top;
}

// One text to measure, and how to take it off the screen for the second picture.
struct Measured {
    ShownText shown;
    QRect rect;   // where its text lies, in the window's coordinates
    QRect whole;  // the whole widget as it shows in the window
    std::vector<QColor> colours;  // the colours it is drawn in (several for rich text)
    bool richText = false;
    std::function<void()> hide;     // empty: the text cannot be hidden without moving others
    std::function<void()> restore;
};

// The colours a label's rich text is drawn in: its spans' own colours, and the palette's where a
// span has none.
std::vector<QColor> richColours(const QLabel* label, const QColor& paletteColour) {
    QTextDocument doc;
    doc.setHtml(label->text());
    std::vector<QColor> out;
    auto add = [&out](const QColor& c) {
        if (std::find(out.begin(), out.end(), c) == out.end())
            out.push_back(c);
    };
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid() || f.text().trimmed().isEmpty())
                continue;
            const QTextCharFormat fmt = f.charFormat();
            add(fmt.hasProperty(QTextFormat::ForegroundBrush) ? fmt.foreground().color()
                                                              : paletteColour);
        }
    if (out.empty())
        out.push_back(paletteColour);
    return out;
}

// The colour a widget's text is drawn in, from the palette as its style draws it: the style
// sheet's `color` reaches the palette when the widget is polished, so one read serves both.
QColor paletteTextColour(QWidget* w, QPalette::ColorRole role) {
    QStyleOption opt;
    opt.initFrom(w);
    return opt.palette.color(role);
}

std::optional<Measured> toMeasure(const ShownText& s) {
    QWidget* w = s.widget.data();
    if (!w || !w->isEnabled() || s.kind == QLatin1String("title"))
        return std::nullopt;
    Measured m;
    m.shown = s;
    QRect local;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const QColor c = paletteTextColour(w, w->foregroundRole());
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        m.richText = rich;
        m.colours = rich ? richColours(label, c) : std::vector<QColor>{c};
        local = rich || s.box.isNull()
                    ? label->contentsRect()
                    : QStyle::alignedRect(w->layoutDirection(), Qt::Alignment(s.alignment),
                                          s.needed, s.box) &
                          s.box;
        const QString text = label->text();
        QPointer<QLabel> guard(label);
        m.hide = [guard] {
            if (guard)
                guard->setText(QString());
        };
        m.restore = [guard, text] {
            if (guard)
                guard->setText(text);
        };
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        m.colours = {paletteTextColour(w, w->foregroundRole())};
        local = QStyle::alignedRect(w->layoutDirection(), Qt::Alignment(s.alignment), s.needed,
                                    s.box) &
                s.box;
        // Without its text a button centres its icon, which would then lie behind the text.
        if (button->icon().isNull()) {
            const QString text = button->text();
            QPointer<QAbstractButton> guard(button);
            m.hide = [guard] {
                if (guard)
                    guard->setText(QString());
            };
            m.restore = [guard, text] {
                if (guard)
                    guard->setText(text);
            };
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (!edit->text().isEmpty())
            return std::nullopt;  // the placeholder shows only in an empty field
        m.colours = {paletteTextColour(w, QPalette::PlaceholderText)};
        local = edit->contentsRect();
        const QString text = edit->placeholderText();
        QPointer<QLineEdit> guard(edit);
        m.hide = [guard] {
            if (guard)
                guard->setPlaceholderText(QString());
        };
        m.restore = [guard, text] {
            if (guard)
                guard->setPlaceholderText(text);
        };
    } else {
        return std::nullopt;
    }
    m.rect = inWindow(w, local) & w->window()->rect();
    m.whole = inWindow(w, w->rect()) & w->window()->rect();
    if (m.rect.isEmpty())
        return std::nullopt;
    // A text scrolled wholly or partly out of its view shows no ink (or cut ink) where it lies:
    // the pixels there are its view's frame or its neighbours. It is read once scrolled in. The
    // same where the view ends at the window's edge (a page scrolling to the window's foot).
    const QRect uncut(w->mapTo(w->window(), local.topLeft()), local.size());
    if (uncut != m.rect)
        return std::nullopt;
    return m;
}

QImage picture(QWidget* window) {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The colours that fill at least a quarter of `rect` in `image` (a plain fill, or both colours
// of a hatch); the commonest one when none does (a gradient). Colours are grouped in steps of 8.
std::vector<QRgb> dominantColours(const QImage& image, const QRect& rect) {
    std::map<QRgb, int> counts;
    std::map<QRgb, QRgb> example;
    int total = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb key = line[x] & 0xF8F8F8;
            ++counts[key];
            example.emplace(key, line[x]);
            ++total;
        }
    }
    std::vector<QRgb> out;
    QRgb commonest = 0;
    int most = -1;
    for (const auto& [key, n] : counts) {
        if (n * 4 >= total)
            out.push_back(example[key]);
        if (n > most) {
            most = n;
            commonest = example[key];
        }
    }
    if (out.empty() && most > 0)
        out.push_back(commonest);
    return out;
}

struct Result {
    double ratio = 21;
    QColor text;
    QColor background;
    QString how;
};

// The contrast at the tenth-worst percent of `backgrounds`: a text on a hatch or a stripe reads
// as badly as its worse part, while a pixel or two of a neighbouring line does not sink it.
Result lowContrast(const QColor& text, const std::vector<QRgb>& backgrounds, const QString& how) {
    std::vector<std::pair<double, QRgb>> ratios;
    ratios.reserve(backgrounds.size());
    for (QRgb bg : backgrounds) {
        const QColor b = QColor::fromRgb(bg);
        ratios.emplace_back(contrastRatio(over(text, b), b), bg);
    }
    if (ratios.empty())
        return {};
    const size_t at = ratios.size() / 10;
    std::nth_element(ratios.begin(), ratios.begin() + at, ratios.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return {ratios[at].first, text, QColor::fromRgb(ratios[at].second), how};
}

// Measures one text. With `hidden` (the window's picture without the texts), the pixels of the
// text's rectangle in it are exactly what lies behind the text (all of them, not only those the
// ink changed: a text over a stripe it matches leaves no ink there, and reads worst there), and
// the pixels that changed are its ink. Without it (a button whose icon would move), the colours
// that fill the text's rectangle are taken as its background.
Result measure(const Measured& m, const QImage& shown, const QImage* hidden,
               const QRect& within);

Result measure(const Measured& m, const QImage& shown, const QImage* hidden) {
    return measure(m, shown, hidden, m.rect);
}

Result measure(const Measured& m, const QImage& shown, const QImage* hidden,
               const QRect& within) {
    Result worst;
    auto worstOf = [&worst](const std::vector<QColor>& colours, const std::vector<QRgb>& behind,
                            const QString& how) {
        for (const QColor& c : colours) {
            Result r = lowContrast(c, behind, how);
            if (r.ratio < worst.ratio)
                worst = r;
        }
    };
    if (!hidden) {
        worstOf(m.colours, dominantColours(shown, within), QStringLiteral("fill of its box"));
        return worst;
    }
    std::vector<QRgb> behind;
    behind.reserve(size_t(within.width()) * size_t(within.height()));
    QPoint strongest = within.topLeft();
    int most = -1;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(hidden->constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x) {
            behind.push_back(b[x]);
            const int d = channelDistance(a[x], b[x]);
            if (d > most) {
                most = d;
                strongest = QPoint(x, y);
            }
        }
    }
    // No ink at all where the text should lie: the widget lays its text out elsewhere (a tool
    // button's text beside its arrow, left-aligned by a style sheet). Look over all of it.
    if (most <= 2 && within != m.whole && !m.whole.isEmpty())
        return measure(m, shown, hidden, m.whole);
    std::vector<QColor> colours = m.colours;
    QString how = QStringLiteral("pixels behind it");
    if (!m.richText && colours.size() == 1) {
        // The text's colour is the palette's when the picture agrees: its strongest ink pixel is
        // that colour, or a blend of it with the background where a stem covers a pixel only in
        // part. When the ink is far off that blend, or much fainter than the palette colour
        // would draw, the widget paints its text in a colour of its own (a paintEvent of its
        // own): then the strongest ink pixel is what the user sees.
        const QRgb bg = hidden->pixel(strongest);
        const QRgb ink = shown.pixel(strongest);
        const QRgb expected = over(colours.front(), QColor::fromRgb(bg)).rgb();
        const int expectedStrength = channelDistance(expected, bg);
        if (distanceFromSegment(ink, bg, expected) > 40 || most * 10 < expectedStrength * 6) {
            colours = {QColor::fromRgb(ink)};
            how = QStringLiteral("pixels behind it, colour as drawn");
        }
    }
    worstOf(colours, behind, how);
    return worst;
}

}  // namespace

std::string LookFinding::describe() const {
    return "'" + text.toStdString() + "' " + reason + " (" + path + ")";
}

std::vector<std::string> describe(const std::vector<LookFinding>& findings) {
    std::vector<std::string> out;
    out.reserve(findings.size());
    for (const LookFinding& f : findings)
        out.push_back(f.describe());
    return out;
}

bool isAllowedFontFamily(const QString& family) {
    // The text faces scripts/setup.sh installs (fonts-dejavu-core, fonts-liberation2): the
    // default sans face and its stand-in for "Arial".
    if (family.startsWith(QLatin1String("DejaVu ")) ||
        family.startsWith(QLatin1String("Liberation ")))
        return true;
    return shippedFamilies().contains(family);
}

std::vector<LookFinding> checkGlyphs(const QString& text, const QFont& font, QWidget* widget) {
    std::vector<LookFinding> out;
    QTextLayout layout(withLineSeparators(text), font, widget);
    layOut(layout);
    const QString& shaped = layout.text();
    for (int i = 0; i < shaped.size();) {
        const char32_t c = shaped.at(i).isHighSurrogate() && i + 1 < shaped.size()
                               ? QChar::surrogateToUcs4(shaped.at(i), shaped.at(i + 1))
                               : char32_t(shaped.at(i).unicode());
        const int length = c > 0xFFFF ? 2 : 1;
        if (!isLayoutCharacter(c) && !drawsNothing(c) && !QChar::isSpace(c)) {
            for (const QGlyphRun& run : layout.glyphRuns(i, length)) {
                const QString family = run.rawFont().familyName();
                const QList<quint32> glyphs = run.glyphIndexes();
                if (std::find(glyphs.begin(), glyphs.end(), 0u) != glyphs.end()) {
                    out.push_back(finding(widget, text,
                                          QStringLiteral("%1 has no glyph: an empty box in %2")
                                              .arg(codePoint(c), family)));
                } else if (!isAllowedFontFamily(family)) {
                    out.push_back(finding(
                        widget, text,
                        QStringLiteral("%1 is drawn from %2, a font the program neither ships "
                                       "nor installs (asked for %3)")
                            .arg(codePoint(c), family, font.family())));
                }
            }
        }
        i += length;
    }
    return out;
}

namespace {

// One text an item view's delegate draws: the item's display text in the item's font resolved
// over the view's (as QStyledItemDelegate does).
struct ItemText {
    QAbstractItemView* view;
    QString text;
    QFont font;
};

// Every item of `view` a person sees or scrolls to: rows and columns the view does not hide,
// and in a tree the children of expanded items only.
void addItems(QAbstractItemView* view, const QModelIndex& parent, std::vector<ItemText>& out) {
    const QAbstractItemModel* model = view->model();
    auto* list = qobject_cast<QListView*>(view);
    auto* table = qobject_cast<QTableView*>(view);
    auto* tree = qobject_cast<QTreeView*>(view);
    for (int row = 0; row < model->rowCount(parent); ++row) {
        if ((list && list->isRowHidden(row)) || (table && table->isRowHidden(row)) ||
            (tree && tree->isRowHidden(row, parent)))
            continue;
        for (int column = 0; column < model->columnCount(parent); ++column) {
            if ((table && table->isColumnHidden(column)) || (tree && tree->isColumnHidden(column)))
                continue;
            if (list && column != list->modelColumn())
                continue;
            const QModelIndex index = model->index(row, column, parent);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (!text.trimmed().isEmpty()) {
                const QVariant font = index.data(Qt::FontRole);
                out.push_back({view, text,
                               font.isValid() ? qvariant_cast<QFont>(font).resolve(view->font())
                                              : view->font()});
            }
            if (tree && column == tree->treePosition() && tree->isExpanded(index))
                addItems(view, index, out);
        }
    }
}

std::vector<ItemText> itemTexts(QWidget* root) {
    std::vector<ItemText> out;
    QList<QAbstractItemView*> views = root->findChildren<QAbstractItemView*>();
    if (auto* self = qobject_cast<QAbstractItemView*>(root))
        views.prepend(self);
    for (QAbstractItemView* view : views)
        if (view->isVisible() && view->model())
            addItems(view, view->rootIndex(), out);
    return out;
}

}  // namespace

std::vector<LookFinding> checkGlyphs(QWidget* root) {
    std::vector<LookFinding> out;
    for (const ShownText& s : shownTexts(root)) {
        if (!s.widget)
            continue;
        for (LookFinding& f : checkGlyphs(s.text, s.font, s.widget.data())) {
            f.reason = s.kind.toStdString() + " " + f.reason;
            out.push_back(std::move(f));
        }
    }
    for (const ItemText& item : itemTexts(root))
        for (LookFinding& f : checkGlyphs(item.text, item.font, item.view)) {
            f.reason = "item " + f.reason;
            out.push_back(std::move(f));
        }
    return out;
}

quint32 shapedGlyph(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layOut(layout);
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs.front().glyphIndexes().size() != 1)
        return 0;
    return runs.front().glyphIndexes().front();
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double requiredContrast(const QFont& font) {
    const QFontInfo info(font);
    // An icon is a picture, not text: WCAG asks 3:1 of the graphics a control is known by.
    if (info.family() == QLatin1String("Material Icons"))
        return 3.0;
    const double px = font.pixelSize() > 0 ? font.pixelSize() : info.pixelSize();
    const bool bold = font.weight() >= QFont::Bold;
    return px >= 24 || (bold && px >= 18.66) ? 3.0 : 4.5;
}

std::vector<LookFinding> checkContrast(QWidget* root, double minimum) {
    std::vector<LookFinding> out;
    // Texts by window, each window pictured twice: as shown, and with its texts taken away
    // (without a relayout: the picture is taken before the layout hears of it, and the texts
    // are put back at once).
    std::map<QWidget*, std::vector<Measured>> byWindow;
    for (const ShownText& s : shownTexts(root)) {
        std::optional<Measured> m = toMeasure(s);
        if (!m)
            continue;
        const QPoint centre = m->rect.center();
        if (coveredBy(s.widget.data(), centre))
            continue;
        byWindow[s.widget->window()].push_back(std::move(*m));
    }
    for (auto& [window, texts] : byWindow) {
        const QImage shown = picture(window);
        for (Measured& m : texts)
            if (m.hide)
                m.hide();
        const QImage hidden = picture(window);
        for (auto it = texts.rbegin(); it != texts.rend(); ++it)
            if (it->restore)
                it->restore();
        for (const Measured& m : texts) {
            const Result r = measure(m, shown, m.hide ? &hidden : nullptr);
            const double need = minimum > 0 ? minimum : requiredContrast(m.shown.font);
            if (r.ratio >= need)
                continue;
            const QFontInfo info(m.shown.font);
            out.push_back(finding(
                m.shown.widget.data(), m.shown.text,
                QStringLiteral("%1 contrast %2:1 < %3:1: %4 on %5 (%6), %7px%8 %9")
                    .arg(m.shown.kind)
                    .arg(r.ratio, 0, 'f', 2)
                    .arg(need, 0, 'f', 1)
                    .arg(hex(r.text), hex(r.background), r.how)
                    .arg(info.pixelSize())
                    .arg(m.shown.font.weight() >= QFont::Bold ? QStringLiteral(" bold")
                                                              : QString())
                    .arg(info.family())));
        }
    }
    return out;
}

// ---- overlaps ----
//
// A text counts as covered where a widget stacked above it paints its own pixels over the text's
// ink, measured on pixels rather than on boxes:
// - the text's ink is its glyphs drawn again from the run its widget painted (inkMask), so a
//   neighbour over the empty part of a label's box, or over the space above a capital, is no
//   fault;
// - the widget above is rendered alone with its children onto a transparent image (no window
//   background): a container that paints nothing (no autoFillBackground, no style sheet
//   background, no paintEvent of its own there) leaves that image transparent and covers
//   nothing, while a child of it that does paint there covers as it shows;
// - a pixel counts on either side from half opacity up: a faint tint or shadow over a text
//   leaves it readable, and the contrast check speaks of it;
// - a widget stacked above that spans the whole of its parent and either takes the mouse all
//   over it or paints nearly all of it is a layer over the screen (a modal layer and the menu or
//   dialog it holds, a scrim, a page over the one it hides): the texts under it are put out of
//   play on purpose, and the contrast check leaves them out too. A full-size overlay that lets
//   the mouse through is checked on what it paints.
// Windows of their own (dialogs, menus) stand over the window by design and are not looked at.

namespace {

constexpr int kPainted = 128;      // alpha from which a pixel is ink, or painted over
constexpr int kFewestCovered = 4;  // ink pixels hidden before a text counts as covered
constexpr double kLayerShare = 0.9;

struct Cover {
    QPoint origin;  // the widget's top left in the window
    QImage image;   // what it and its children paint, on transparency
    bool layer = false;
};

const Cover& coverOf(QWidget* w, std::map<QWidget*, Cover>& cache) {
    auto it = cache.find(w);
    if (it != cache.end())
        return it->second;
    Cover c;
    c.origin = w->mapTo(w->window(), QPoint());
    c.image = QImage(w->size(), QImage::Format_ARGB32_Premultiplied);
    c.image.fill(Qt::transparent);
    w->render(&c.image, QPoint(), QRegion(w->rect()), QWidget::DrawChildren);
    const QWidget* parent = w->parentWidget();
    if (parent && w->geometry().contains(parent->rect())) {
        const QRect shown = inWindow(w, w->rect()).translated(-c.origin);
        long long painted = 0;
        for (int y = shown.top(); y <= shown.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(c.image.constScanLine(y));
            for (int x = shown.left(); x <= shown.right(); ++x)
                painted += qAlpha(line[x]) > 0;
        }
        c.layer = !w->testAttribute(Qt::WA_TransparentForMouseEvents) ||
                  painted >= kLayerShare * double(shown.width()) * double(shown.height());
    }
    return cache.emplace(w, std::move(c)).first->second;
}

// The widgets stacked above `w` that are neither its ancestors nor its descendants: for each
// ancestor, the children that come after the branch holding `w`.
std::vector<QWidget*> stackedAbove(QWidget* w) {
    std::vector<QWidget*> out;
    for (QWidget* child = w; !child->isWindow();) {
        QWidget* parent = child->parentWidget();
        if (!parent)
            break;
        const QObjectList& kids = parent->children();
        for (qsizetype i = kids.indexOf(child) + 1; i < kids.size(); ++i) {
            auto* sibling = qobject_cast<QWidget*>(kids.at(i));
            if (sibling && !sibling->isWindow() && sibling->isVisible())
                out.push_back(sibling);
        }
        child = parent;
    }
    return out;
}

int inkPixels(const QImage& mask) {
    int n = 0;
    for (int y = 0; y < mask.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x)
            n += qAlpha(line[x]) >= kPainted;
    }
    return n;
}

// How many of the ink pixels in `mask` (the text's ink over `ink`, in the window) `cover` paints
// over within `where`.
int inkHiddenBy(const QImage& mask, const QRect& ink, const Cover& cover, const QRect& where) {
    int hidden = 0;
    for (int y = where.top(); y <= where.bottom(); ++y) {
        const auto* glyphs = reinterpret_cast<const QRgb*>(mask.constScanLine(y - ink.y()));
        const auto* over =
            reinterpret_cast<const QRgb*>(cover.image.constScanLine(y - cover.origin.y()));
        for (int x = where.left(); x <= where.right(); ++x)
            hidden += qAlpha(glyphs[x - ink.x()]) >= kPainted &&
                      qAlpha(over[x - cover.origin.x()]) >= kPainted;
    }
    return hidden;
}

QString shownText(const QString& text) {
    QString out = text.simplified();
    for (const QChar ch : out)
        if (ch.unicode() >= 0xE000 && ch.unicode() <= 0xF8FF)
            return codePoint(ch.unicode());  // an icon: its code point reads better than a box
    return out;
}

}  // namespace

std::vector<LookFinding> checkCovered(QWidget* root, const std::vector<const char*>& userPlaced) {
    std::vector<LookFinding> out;
    const PaintedItems items = paintedItems(root);
    std::map<QWidget*, Cover> covers;
    for (const PaintedText& t : items.texts) {
        QWidget* w = t.widget.data();
        if (!w || t.text.trimmed().isEmpty())
            continue;
        const QRect ink = t.box & inWindow(w, w->rect()) & w->window()->rect();
        if (ink.isEmpty())
            continue;
        QImage mask;
        int inked = 0;
        for (QWidget* above : stackedAbove(w)) {
            const QRect where = inWindow(above, above->rect()) & ink;
            if (where.isEmpty() ||
                std::any_of(userPlaced.begin(), userPlaced.end(),
                            [above](const char* kind) { return above->inherits(kind); }))
                continue;
            const Cover& cover = coverOf(above, covers);
            if (cover.layer)
                continue;
            if (mask.isNull()) {
                mask = inkMask(t, ink);
                inked = inkPixels(mask);
            }
            const int hidden = inkHiddenBy(mask, ink, cover, where);
            if (hidden < kFewestCovered)
                continue;
            out.push_back(finding(w, shownText(t.text),
                                  QStringLiteral("is covered by %1: %2 of its %3 ink pixels hidden")
                                      .arg(QString::fromStdString(widgetPath(above)))
                                      .arg(hidden)
                                      .arg(inked)));
        }
    }
    return out;
}

// ---- modal backdrops ----
//
// A modal backdrop is a layer over the whole of its parent that takes the mouse and whose own
// painting (its children left out) dims nearly all of it: translucent, neither clear (a layer
// that only catches presses) nor opaque (a page over the one it hides). Its children are the
// modal; anything else that paints above it stands out at full brightness over the dimmed screen
// and, on a real screen, takes presses the modal means to block.

namespace {

constexpr int kDimming = 16;  // alpha from which a backdrop's pixel dims what is under it

bool isBackdrop(QWidget* w, std::map<QWidget*, bool>& cache) {
    auto it = cache.find(w);
    if (it != cache.end())
        return it->second;
    bool backdrop = false;
    const QWidget* parent = w->parentWidget();
    if (parent && !w->isWindow() && w->isVisible() &&
        !w->testAttribute(Qt::WA_TransparentForMouseEvents) &&
        w->geometry().contains(parent->rect())) {
        QImage own(w->size(), QImage::Format_ARGB32_Premultiplied);
        own.fill(Qt::transparent);
        w->render(&own, QPoint(), QRegion(w->rect()), QWidget::RenderFlags());
        const QRect shown = inWindow(w, w->rect()).translated(-w->mapTo(w->window(), QPoint()));
        long long dimmed = 0;
        for (int y = shown.top(); y <= shown.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(own.constScanLine(y));
            for (int x = shown.left(); x <= shown.right(); ++x)
                dimmed += qAlpha(line[x]) >= kDimming && qAlpha(line[x]) < 255;
        }
        backdrop = !shown.isEmpty() &&
                   dimmed >= kLayerShare * double(shown.width()) * double(shown.height());
    }
    return cache.emplace(w, backdrop).first->second;
}

// How many pixels of `cover` are painted (from half opacity) within `where` (window
// coordinates), and within the ellipse `round` spans when it is given.
int paintedWithin(const Cover& cover, const QRect& where, const QRect& round = {}) {
    int n = 0;
    for (int y = where.top(); y <= where.bottom(); ++y) {
        const auto* line =
            reinterpret_cast<const QRgb*>(cover.image.constScanLine(y - cover.origin.y()));
        for (int x = where.left(); x <= where.right(); ++x) {
            if (qAlpha(line[x - cover.origin.x()]) < kPainted)
                continue;
            if (!round.isNull()) {
                const double dx =
                    (x + 0.5 - (round.left() + round.width() / 2.0)) / (round.width() / 2.0);
                const double dy =
                    (y + 0.5 - (round.top() + round.height() / 2.0)) / (round.height() / 2.0);
                if (dx * dx + dy * dy > 1)
                    continue;
            }
            ++n;
        }
    }
    return n;
}

QList<QWidget*> widgetsUnder(QWidget* root) {
    QList<QWidget*> out{root};
    out += root->findChildren<QWidget*>();
    return out;
}

}  // namespace

std::vector<LookFinding> checkAboveBackdrop(QWidget* root,
                                            const std::vector<const char*>& leftOut) {
    std::vector<LookFinding> out;
    std::map<QWidget*, bool> backdrops;
    std::map<QWidget*, Cover> covers;
    for (QWidget* backdrop : widgetsUnder(root)) {
        if (!isBackdrop(backdrop, backdrops))
            continue;
        const QRect area = inWindow(backdrop, backdrop->rect());
        for (QWidget* above : stackedAbove(backdrop)) {
            // A modal opened over a modal dims the one below in turn.
            if (isBackdrop(above, backdrops) ||
                std::any_of(leftOut.begin(), leftOut.end(),
                            [above](const char* kind) { return above->inherits(kind); }))
                continue;
            const QRect where = inWindow(above, above->rect()) & area;
            if (where.isEmpty())
                continue;
            const Cover& cover = coverOf(above, covers);
            // A clear layer over everything (a menu's) answers the modal under it.
            if (cover.layer)
                continue;
            const int painted = paintedWithin(cover, where);
            if (painted < kFewestCovered)
                continue;
            out.push_back(finding(
                above, QString::fromLatin1(above->metaObject()->className()),
                QStringLiteral("is painted above the modal backdrop %1 without being part of its "
                               "modal: %2 pixels at full brightness over the dimmed screen")
                    .arg(QString::fromStdString(widgetPath(backdrop)))
                    .arg(painted)));
        }
    }
    return out;
}

// ---- wholly shown ----

std::vector<std::string> notWhollyShown(QWidget* root, const char* kind,
                                        const std::vector<const char*>& leftOut) {
    std::vector<std::string> out;
    std::map<QWidget*, bool> backdrops;
    std::map<QWidget*, Cover> covers;
    const QString name = QString::fromLatin1(kind);
    int shown = 0;
    for (QWidget* w : widgetsUnder(root)) {
        if (!w->isVisible() || (!w->inherits(kind) && w->objectName() != name))
            continue;
        const QString path = QString::fromStdString(widgetPath(w));
        const QRect full(w->mapTo(w->window(), QPoint()), w->size());
        // What stands above it, taken apart where it is a modal backdrop: the dimming leaves
        // the widget in sight, the modal's panel does not.
        std::vector<QWidget*> above;
        bool underLayer = false;
        for (QWidget* a : stackedAbove(w)) {
            if (!(inWindow(a, a->rect()) & full).isEmpty() && isBackdrop(a, backdrops)) {
                for (QObject* child : a->children())
                    if (auto* cw = qobject_cast<QWidget*>(child);
                        cw && !cw->isWindow() && cw->isVisible())
                        above.push_back(cw);
                continue;
            }
            const Cover& cover = coverOf(a, covers);
            // Under a page or a clear layer over the screen the widget is out of play on
            // purpose (another view of it may show instead).
            if (cover.layer && inWindow(a, a->rect()).contains(full)) {
                underLayer = true;
                break;
            }
            above.push_back(a);
        }
        if (underLayer)
            continue;
        ++shown;
        if (full.isEmpty()) {
            out.push_back(QStringLiteral("%1 has no room: %2x%3 (%4)")
                              .arg(name)
                              .arg(w->width())
                              .arg(w->height())
                              .arg(path)
                              .toStdString());
            continue;
        }
        const QRect visible = inWindow(w, w->rect()) & w->window()->rect();
        if (visible != full)
            out.push_back(QStringLiteral("%1 is cut: %2x%3 of its %4x%5 show (%6)")
                              .arg(name)
                              .arg(visible.width())
                              .arg(visible.height())
                              .arg(full.width())
                              .arg(full.height())
                              .arg(path)
                              .toStdString());
        for (QWidget* a : above) {
            const QRect where = inWindow(a, a->rect()) & visible;
            if (where.isEmpty() ||
                std::any_of(leftOut.begin(), leftOut.end(),
                            [a](const char* cover) { return a->inherits(cover); }))
                continue;
            const int hidden = paintedWithin(coverOf(a, covers), where, full);
            if (hidden < kFewestCovered)
                continue;
            out.push_back(QStringLiteral("%1 is covered by %2: %3 pixels of its face hidden (%4)")
                              .arg(name, QString::fromStdString(widgetPath(a)))
                              .arg(hidden)
                              .arg(path)
                              .toStdString());
        }
    }
    if (shown == 0)
        out.push_back(QStringLiteral("no %1 shows").arg(name).toStdString());
    return out;
}

// ---- icons ----
//
// An icon's colour is known exactly (the pen a glyph was painted with, the one colour of an
// icon picture), and so is its shape (the glyph drawn again, the picture's alpha). What it is
// seen against is the ring of pixels around its shape in the window's grab(): one to three
// pixels out from its ink, past its anti-aliased edge. That is the plate, circle or bar it sits
// on when it has one, and the screen behind it when it has none. As for texts, the ring reads as
// badly as its tenth-worst part.

namespace {

constexpr int kRingInner = 1;  // pixels next to the shape's edge, left out (they blend)
constexpr int kRingOuter = 3;
constexpr int kOneColourSpread = 48;  // channel distance within which an icon is one colour

struct Icon {
    QWidget* widget = nullptr;
    QString name;
    QRect rect;    // the window pixels `shape` spans
    QImage shape;  // alpha: the icon's coverage
    QColor colour;
};

bool isIconRun(const PaintedText& t) {
    if (QFontInfo(t.font).family() == QLatin1String("Material Icons"))
        return true;
    const QString text = t.text.trimmed();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF;
    });
}

// Widgets whose text checkContrast measures (an icon glyph among them at 3:1).
bool textIsMeasured(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w);
}

// The one colour of an icon picture (its opaque pixels, unpremultiplied); nothing when it has
// more than one (a photo, a logo) or no transparent ground to stand on.
std::optional<QColor> oneColour(const QImage& image) {
    long long r = 0, g = 0, b = 0, n = 0, clear = 0;
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, qAlpha(line[x]));
    }
    if (most < kPainted)
        return std::nullopt;
    std::vector<QRgb> solid;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(line[x]);
            clear += a == 0;
            if (a >= most - 8) {
                const QRgb c = qUnpremultiply(line[x]);
                r += qRed(c);
                g += qGreen(c);
                b += qBlue(c);
                ++n;
            }
            if (a >= kPainted)
                solid.push_back(qUnpremultiply(line[x]));
        }
    }
    if (n == 0 || clear * 10 < qsizetype(image.width()) * image.height())
        return std::nullopt;
    const QRgb mean = qRgb(int(r / n), int(g / n), int(b / n));
    for (QRgb c : solid)
        if (channelDistance(c, mean) > kOneColourSpread)
            return std::nullopt;
    return QColor::fromRgb(mean);
}

std::optional<Icon> iconOf(const PaintedText& t) {
    QWidget* w = t.widget.data();
    if (!w || !w->isEnabled() || textIsMeasured(w) || !isIconRun(t))
        return std::nullopt;
    Icon icon;
    icon.widget = w;
    icon.name = shownText(t.text);
    icon.rect = t.box.adjusted(-kRingOuter, -kRingOuter, kRingOuter, kRingOuter) &
                inWindow(w, w->rect()) & w->window()->rect();
    if (icon.rect.isEmpty())
        return std::nullopt;
    icon.shape = inkMask(t, icon.rect);
    icon.colour = t.colour;
    return icon;
}

std::optional<Icon> iconOf(const PaintedPicture& p) {
    QWidget* w = p.widget.data();
    if (!w || !w->isEnabled() || p.rect.isEmpty())
        return std::nullopt;
    QString name;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // A button's style draws its bevel and its focus from cached pictures too: its icon is
        // the picture of the icon's size.
        const QSize size = button->iconSize();
        if (button->icon().isNull() || p.rect.width() > size.width() ||
            p.rect.height() > size.height())
            return std::nullopt;
        name = QStringLiteral("icon of ") + (button->text().isEmpty()
                                                 ? QString::fromStdString(widgetPath(w))
                                                 : QStringLiteral("'%1'").arg(button->text()));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->pixmap().isNull())
            return std::nullopt;
        name = QStringLiteral("icon picture");
    } else {
        return std::nullopt;
    }
    const QImage drawn = drawnImage(p);
    const std::optional<QColor> colour = oneColour(drawn);
    if (!colour)
        return std::nullopt;
    const QRect shown = p.rect & inWindow(w, w->rect()) & w->window()->rect();
    const QRect around = p.rect.adjusted(-kRingOuter, -kRingOuter, kRingOuter, kRingOuter) &
                         inWindow(w, w->rect()) & w->window()->rect();
    if (shown.isEmpty())
        return std::nullopt;
    Icon icon;
    icon.widget = w;
    icon.name = name;
    icon.rect = around;
    icon.shape = QImage(around.size(), QImage::Format_ARGB32_Premultiplied);
    icon.shape.fill(Qt::transparent);
    QPainter(&icon.shape).drawImage(p.rect.topLeft() - around.topLeft(), drawn);
    icon.colour = *colour;
    icon.colour.setAlphaF(p.opacity);
    return icon;
}

// Whether some pixel within `radius` of (x, y) in `shape` has at least `alpha`.
bool near(const QImage& shape, int x, int y, int radius, int alpha) {
    for (int yy = std::max(0, y - radius); yy <= std::min(shape.height() - 1, y + radius); ++yy) {
        const auto* line = reinterpret_cast<const QRgb*>(shape.constScanLine(yy));
        for (int xx = std::max(0, x - radius); xx <= std::min(shape.width() - 1, x + radius); ++xx)
            if (qAlpha(line[xx]) >= alpha)
                return true;
    }
    return false;
}

// The window pixels around `icon`'s shape (see above).
std::vector<QRgb> ringAround(const Icon& icon, const QImage& picture) {
    std::vector<QRgb> out;
    for (int y = 0; y < icon.shape.height(); ++y)
        for (int x = 0; x < icon.shape.width(); ++x)
            if (near(icon.shape, x, y, kRingOuter, kPainted) &&
                !near(icon.shape, x, y, kRingInner, 1))
                out.push_back(picture.pixel(icon.rect.x() + x, icon.rect.y() + y));
    return out;
}

}  // namespace

std::vector<LookFinding> checkIconContrast(QWidget* root) {
    std::vector<LookFinding> out;
    const PaintedItems items = paintedItems(root);
    std::map<QWidget*, std::vector<Icon>> byWindow;
    auto add = [&byWindow](std::optional<Icon> icon) {
        if (!icon || coveredBy(icon->widget, icon->rect.center()))
            return;
        byWindow[icon->widget->window()].push_back(std::move(*icon));
    };
    for (const PaintedText& t : items.texts)
        add(iconOf(t));
    for (const PaintedPicture& p : items.pictures)
        add(iconOf(p));
    constexpr double kNeeded = 3.0;
    for (const auto& [window, icons] : byWindow) {
        const QImage shown = picture(window);
        for (const Icon& icon : icons) {
            const std::vector<QRgb> ring = ringAround(icon, shown);
            if (ring.empty())
                continue;
            const Result r = lowContrast(icon.colour, ring, QStringLiteral("pixels around it"));
            if (r.ratio >= kNeeded)
                continue;
            out.push_back(finding(icon.widget, icon.name,
                                  QStringLiteral("icon contrast %1:1 < %2:1: %3 on %4 (%5)")
                                      .arg(r.ratio, 0, 'f', 2)
                                      .arg(kNeeded, 0, 'f', 1)
                                      .arg(hex(r.text), hex(r.background), r.how)));
        }
    }
    return out;
}

// ---- shortcut marks ----

bool hasLoneAmpersand(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
            ++i;  // "&&": one "&" shown
        else
            return true;
    }
    return false;
}

QString withoutShortcutMarks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&')) {
            out += text.at(i);
        } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
            out += QLatin1Char('&');
            ++i;
        }
    }
    return out;
}

std::vector<LookFinding> checkShortcutMarks(QWidget* root) {
    std::vector<LookFinding> out;
    auto check = [&out](QWidget* w, const QString& kind, const QString& text) {
        if (!hasLoneAmpersand(text))
            return;
        out.push_back(finding(w, text,
                              QStringLiteral("%1 text has a lone '&', which Qt takes for a "
                                             "shortcut mark: it reads '%2' with the letter after "
                                             "it underlined")
                                  .arg(kind, withoutShortcutMarks(text))));
    };
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!w->isVisible())
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            check(w, QStringLiteral("button"), button->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            check(w, QStringLiteral("group box"), group->title());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    check(w, QStringLiteral("tab"), tabs->tabText(i));
        } else if (auto* menu = qobject_cast<QMenu*>(w)) {
            for (QAction* action : menu->actions())
                if (action->isVisible() && !action->isSeparator())
                    check(w, QStringLiteral("menu entry"), action->text());
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label shows a shortcut mark only for the field it names.
            if (label->buddy() && label->textFormat() != Qt::RichText)
                check(w, QStringLiteral("buddy label"), label->text());
        }
    }
    return out;
}

// ---- figures ----

std::vector<LookFinding> checkNumberNoise(QWidget* root) {
    // Six zeros or nines in a row after the point, past at least one digit: no figure the
    // program measures has that many decimals, a double's sum of tenths does.
    static const QRegularExpression noise(QStringLiteral("\\d\\.\\d+?(?:0{6,}[1-9]|9{6,})"));
    std::vector<LookFinding> out;
    // A label's text is both shown and painted: one finding for it.
    QSet<QPair<const QWidget*, QString>> seen;
    auto check = [&](QWidget* w, const QString& text) {
        if (w && noise.match(text).hasMatch() && !seen.contains({w, text})) {
            seen.insert({w, text});
            out.push_back(finding(w, text,
                                  QStringLiteral("shows a figure with its binary noise "
                                                 "(all a double's digits, not its decimals)")));
        }
    };
    for (const ShownText& t : shownTexts(root))
        check(t.widget.data(), t.text);
    for (const PaintedText& t : paintedItems(root).texts)
        check(t.widget.data(), t.text);
    return out;
}

// ---- check boxes and radio buttons ----
//
// An unticked box is known by its outline (or its fill): WCAG asks 3:1 of the graphics that
// identify a control and show its state. The box is where the style puts it
// (SE_CheckBoxIndicator, SE_RadioButtonIndicator, style sheets included); what it is seen
// against is the commonest colour of the ring 2 to 4 pixels around that rectangle in the
// window's grab(), on every side but the one its label is on. The box shows when the pixels
// inside its rectangle that stand out at 3:1 from that colour number at least one and a half
// times its width: a one-pixel outline round it has about 4 times its width in pixels as a
// square and 3.14 times as a circle, so either passes with an anti-aliased edge that loses
// half its pixels to blending, while a box drawn in the colour behind it, or drawn not at all,
// has none (a stray pixel of a shadow or a focus mark is far from enough).

namespace {

constexpr int kBoxRingInner = 2;
constexpr int kBoxRingOuter = 4;
constexpr double kBoxContrast = 3.0;

struct Box {
    QWidget* widget;
    QRect rect;  // the indicator, in the window
    Qt::LayoutDirection direction;
};

std::optional<Box> uncheckedBox(QWidget* w) {
    if (!w->isVisible() || !w->isEnabled())
        return std::nullopt;
    QStyle::SubElement element;
    QStyleOptionButton opt;
    opt.initFrom(w);
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        if (box->checkState() != Qt::Unchecked)
            return std::nullopt;
        element = QStyle::SE_CheckBoxIndicator;
        opt.text = box->text();
        opt.icon = box->icon();
        opt.iconSize = box->iconSize();
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        if (radio->isChecked())
            return std::nullopt;
        element = QStyle::SE_RadioButtonIndicator;
        opt.text = radio->text();
        opt.icon = radio->icon();
        opt.iconSize = radio->iconSize();
    } else {
        return std::nullopt;
    }
    opt.state |= QStyle::State_Off;
    const QRect local = w->style()->subElementRect(element, &opt, w);
    if (local.isEmpty())
        return std::nullopt;
    const QRect rect = inWindow(w, local) & w->window()->rect();
    // Scrolled partly out of its view: judged once scrolled in.
    if (rect != QRect(w->mapTo(w->window(), local.topLeft()), local.size()))
        return std::nullopt;
    if (coveredBy(w, rect.center()))
        return std::nullopt;
    return Box{w, rect, opt.direction};
}

// The commonest colour around `box` (see above); nothing when the window's edge leaves none.
std::optional<QRgb> aroundBox(const Box& box, const QImage& shown) {
    std::map<QRgb, int> counts;
    const QRect outer = box.rect.adjusted(-kBoxRingOuter, -kBoxRingOuter, kBoxRingOuter,
                                          kBoxRingOuter) &
                        shown.rect();
    const QRect inner =
        box.rect.adjusted(-kBoxRingInner, -kBoxRingInner, kBoxRingInner, kBoxRingInner);
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (inner.contains(x, y))
                continue;
            // The label's side: its text may start within the ring.
            if (box.direction == Qt::LeftToRight ? x > box.rect.right()
                                                 : x < box.rect.left())
                continue;
            ++counts[shown.pixel(x, y) | 0xFF000000u];
        }
    if (counts.empty())
        return std::nullopt;
    return std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
               return a.second < b.second;
           })->first;
}

}  // namespace

std::vector<LookFinding> checkIndicators(QWidget* root) {
    std::vector<LookFinding> out;
    std::map<QWidget*, std::vector<Box>> byWindow;
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* w : widgets)
        if (std::optional<Box> box = uncheckedBox(w))
            byWindow[w->window()].push_back(*box);
    for (const auto& [window, boxes] : byWindow) {
        const QImage shown = picture(window);
        for (const Box& box : boxes) {
            const std::optional<QRgb> around = aroundBox(box, shown);
            if (!around)
                continue;
            const QColor behind = QColor::fromRgb(*around);
            int standing = 0;
            double strongest = 1.0;
            QColor strongestColour = behind;
            for (int y = box.rect.top(); y <= box.rect.bottom(); ++y)
                for (int x = box.rect.left(); x <= box.rect.right(); ++x) {
                    const QColor c = QColor::fromRgb(shown.pixel(x, y));
                    const double ratio = contrastRatio(c, behind);
                    standing += ratio >= kBoxContrast;
                    if (ratio > strongest) {
                        strongest = ratio;
                        strongestColour = c;
                    }
                }
            const int needed = (std::max(box.rect.width(), box.rect.height()) * 3 + 1) / 2;
            if (standing >= needed)
                continue;
            auto* button = static_cast<QAbstractButton*>(box.widget);
            out.push_back(finding(
                box.widget, button->text().isEmpty() ? QStringLiteral("(no text)") : button->text(),
                QStringLiteral("unticked %1 box %2x%3 does not show: %4 of its pixels stand out "
                               "at %5:1 from %6 around it, %7 needed (strongest %8 at %9:1)")
                    .arg(qobject_cast<QRadioButton*>(box.widget) ? QStringLiteral("radio")
                                                                  : QStringLiteral("check"))
                    .arg(box.rect.width())
                    .arg(box.rect.height())
                    .arg(standing)
                    .arg(kBoxContrast, 0, 'f', 1)
                    .arg(hex(behind))
                    .arg(needed)
                    .arg(hex(strongestColour))
                    .arg(strongest, 0, 'f', 2)));
        }
    }
    return out;
}

// ---- texts a widget paints itself ----
//
// A text a paintEvent draws (a target's page number, a column's header, a chart's axis) has no
// property to take it off the screen for a second picture, as checkContrast does with a label's.
// What the recorder gives instead is known exactly: its colour (the pen's, its alpha times the
// painter's opacity) and its shape (its glyphs drawn again from the recorded run, inkMask). What
// it is read against is taken from the window's grab(): the pixels within kAroundGlyphs of its
// ink, inside its widget, that no text's ink touches (neither its own anti-aliased edges nor a
// neighbouring line's glyphs). Those are the pixels the glyphs stand on: a card's fill as it
// shows over the screen behind it, the ring lines and numbers running under them, a picture or a
// gradient where it passes beneath them; a line or a picture a little way off does not count. As
// for a label's text, the text reads as badly as the tenth-worst part of those pixels: ring
// lines crossing its glyphs sink it, a pixel or two of a line touching one corner does not.

namespace {

constexpr int kAroundGlyphs = 2;    // how far from its ink a text's background is read
constexpr int kClearOfInk = 1;      // pixels this near any text's ink blend with it: left out
constexpr int kFewestInkPixels = 4;  // a text showing less ink than this is not read

// Texts checkContrast measures already: a label's and a button's own text, and a field's
// placeholder (shown while it is empty). A field's typed text is nobody else's.
bool contrastCheckMeasures(const QWidget* w) {
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text().isEmpty();
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w);
}

// The font a text is seen in: a painter that scales its run (a face drawn to its widget's size)
// makes its glyphs larger or smaller than the font says.
QFont seenFont(const PaintedText& t) {
    const double scale = std::sqrt(std::abs(t.transform.determinant()));
    if (std::abs(scale - 1) < 0.01)
        return t.font;
    QFont f = t.font;
    const double px = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    f.setPixelSize(std::max(1, int(std::lround(px * scale))));
    return f;
}

// Whether another widget paints over the text and puts it out of play: a layer over the screen, a
// sheet, a panel the user drags over it (checkCovered's covers, user placed ones too), or a child
// of the text's own widget painted over it (a card floating on a face). checkContrast leaves out
// the texts another widget covers, as this does.
bool underAnotherWidget(const PaintedText& t, const QRect& ink, const QImage& mask,
                        std::map<QWidget*, Cover>& covers) {
    QWidget* w = t.widget.data();
    auto hides = [&](QWidget* above) {
        const QRect where = inWindow(above, above->rect()) & ink;
        return !where.isEmpty() &&
               inkHiddenBy(mask, ink, coverOf(above, covers), where) >= kFewestCovered;
    };
    for (QWidget* above : stackedAbove(w)) {
        if (!(inWindow(above, above->rect()) & ink).isEmpty() && coverOf(above, covers).layer)
            return true;
        if (hides(above))
            return true;
    }
    // A child spanning the whole widget is no layer put over it: what it paints is what counts.
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && child->isVisible() && hides(child))
            return true;
    return false;
}

// How many of a text's wholly inked pixels (`own` at full coverage) its widget painted over
// after drawing it, in `picture`: pixels that do not show its colour. The glyphs are drawn again
// exactly where the screen drew them (the recorder keeps the font as drawn), so this counts
// pixels, as checkCovered does for other widgets. Only an opaque colour is known pixel for
// pixel; a see-through one blends with what is under it.
int paintedOver(const PaintedText& t, const QImage& own, const QRect& area, const QImage& picture) {
    constexpr int kShowsColour = 48;  // channel distance within which a pixel shows the ink
    if (t.colour.alpha() < 250)
        return 0;
    int hidden = 0;
    for (int y = 0; y < area.height(); ++y) {
        const auto* ink = reinterpret_cast<const QRgb*>(own.constScanLine(y));
        for (int x = 0; x < area.width(); ++x)
            hidden += qAlpha(ink[x]) == 255 &&
                      channelDistance(picture.pixel(area.x() + x, area.y() + y), t.colour.rgb()) >
                          kShowsColour;
    }
    return hidden;
}

// The pixels of `picture` (the window's grab) around the glyphs `own` covers within `area`, clear
// of every text's ink in `anyInk` (see above).
std::vector<QRgb> aroundGlyphs(const QImage& own, const QImage& anyInk, const QRect& area,
                               const QImage& picture) {
    std::vector<QRgb> out;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (near(own, x, y, kAroundGlyphs, kPainted) && !near(anyInk, x, y, kClearOfInk, 1))
                out.push_back(picture.pixel(area.x() + x, area.y() + y));
    return out;
}

}  // namespace

std::vector<LookFinding> checkPaintedContrast(QWidget* root) {
    std::vector<LookFinding> out;
    const PaintedItems items = paintedItems(root);
    std::map<QWidget*, QImage> pictures;
    std::map<QWidget*, Cover> covers;
    for (const PaintedText& t : items.texts) {
        QWidget* w = t.widget.data();
        if (!w || !w->isEnabled() || t.text.trimmed().isEmpty() || t.colour.alpha() == 0 ||
            contrastCheckMeasures(w) || isIconRun(t))
            continue;  // icons are checkIconContrast's, at the contrast of a graphic
        const QRect shows = inWindow(w, w->rect()) & w->window()->rect();
        const QRect ink = t.box & shows;
        if (ink.isEmpty())
            continue;
        const QImage mask = inkMask(t, ink);
        if (inkPixels(mask) < kFewestInkPixels || underAnotherWidget(t, ink, mask, covers))
            continue;
        // Its own ink, and every text's that lies near it, over the area its background is read
        // from.
        const QRect area =
            t.box.adjusted(-kAroundGlyphs, -kAroundGlyphs, kAroundGlyphs, kAroundGlyphs) & shows;
        const QImage own = inkMask(t, area);
        QImage anyInk = own;
        {
            QPainter p(&anyInk);
            for (const PaintedText& other : items.texts)
                if (&other != &t && other.widget && other.widget->window() == w->window() &&
                    other.box.adjusted(-kClearOfInk, -kClearOfInk, kClearOfInk, kClearOfInk)
                        .intersects(area))
                    p.drawImage(0, 0, inkMask(other, area));
        }
        auto shot = pictures.find(w->window());
        if (shot == pictures.end())
            shot = pictures.emplace(w->window(), picture(w->window())).first;
        // A text its own widget paints over afterwards (a shot's number under the next shot's
        // disc) is covered, as one under another widget is: checkContrast leaves those out.
        if (paintedOver(t, own, area, shot->second) >= kFewestCovered)
            continue;
        const std::vector<QRgb> behind = aroundGlyphs(own, anyInk, area, shot->second);
        if (behind.empty())
            continue;
        const QFont seen = seenFont(t);
        const double need = requiredContrast(seen);
        const Result r = lowContrast(t.colour, behind, QStringLiteral("pixels around its glyphs"));
        if (r.ratio >= need)
            continue;
        const QFontInfo info(seen);
        out.push_back(finding(
            w, t.text.simplified(),
            QStringLiteral("painted contrast %1:1 < %2:1: %3 on %4 (%5), %6px%7 %8")
                .arg(r.ratio, 0, 'f', 2)
                .arg(need, 0, 'f', 1)
                .arg(hex(r.text), hex(r.background), r.how)
                .arg(seen.pixelSize() > 0 ? seen.pixelSize() : info.pixelSize())
                .arg(seen.weight() >= QFont::Bold ? QStringLiteral(" bold") : QString())
                .arg(info.family())));
    }
    return out;
}

void useTheme(ThemeService& theme, bool dark) {
    if (!theme.isInitialized())
        theme.initialize();
    if (theme.isDarkMode() != dark)
        theme.toggleTheme();
    drainEvents();
}

// ---- painted fit ----
//
// The text's ink is its glyphs drawn again from the recorded run (inkMask), over its line box
// and the glyphs' own bounds (an italic or a bold face reaches past its advance). A pixel of ink
// counts from half coverage up, and counts as cut when no pixel within one of it lies inside the
// limit: the painter's clip (filled onto an image of the same area, with its antialiased edge)
// and the widget's rect. The figures name how many ink pixels are cut and how far past the
// limit the ink reaches on each side. A text drawn wholly past its limits shows nothing and is
// not a cut glyph.

namespace {

constexpr int kEdgeAllowance = 1;  // pixels of antialiased edge past a limit

// Whether `w` is the viewport of a scroll area: what it paints past its edge is scrolled out.
bool isViewport(const QWidget* w) {
    const auto* area = w ? qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) : nullptr;
    return area && area->viewport() == w;
}

// The clip filled over `area` (window coordinates): alpha is the clip's coverage.
QImage clipMask(const QPainterPath& clip, const QRect& area) {
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-area.topLeft());
    p.fillPath(clip, Qt::black);
    return mask;
}

// Whether a pixel of `mask` within `allowance` of (x, y) has any coverage.
bool nearCovered(const QImage& mask, int x, int y, int allowance) {
    for (int dy = -allowance; dy <= allowance; ++dy)
        for (int dx = -allowance; dx <= allowance; ++dx) {
            const int px = x + dx;
            const int py = y + dy;
            if (px >= 0 && py >= 0 && px < mask.width() && py < mask.height() &&
                qAlpha(mask.pixel(px, py)) > 0)
                return true;
        }
    return false;
}

// The ink of a text past one limit: how many pixels, and how far past it on each side.
struct Cut {
    int pixels = 0;
    int left = 0, top = 0, right = 0, bottom = 0;

    void add(const QPoint& p, const QRect& limit) {
        ++pixels;
        left = std::max(left, limit.left() - p.x());
        right = std::max(right, p.x() - limit.right());
        top = std::max(top, limit.top() - p.y());
        bottom = std::max(bottom, p.y() - limit.bottom());
    }
    QString sides() const {
        QStringList out;
        const std::pair<const char*, int> all[] = {
            {"left", left}, {"top", top}, {"right", right}, {"bottom", bottom}};
        for (const auto& [name, by] : all)
            if (by > 0)
                out << QStringLiteral("%1 px past its %2").arg(by).arg(QLatin1String(name));
        return out.join(QStringLiteral(", "));
    }
};

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

std::vector<LookFinding> checkPaintedFit(QWidget* root) {
    std::vector<LookFinding> out;
    const PaintedItems items = paintedItems(root);
    for (const PaintedText& t : items.texts) {
        QWidget* w = t.widget.data();
        if (!w || t.text.trimmed().isEmpty())
            continue;
        // The widget's rect less what its ancestors cut off (a toolbar lower than a control
        // in it); content scrolled within a viewport counts whole, as a person scrolls to it.
        const QRect own = visiblePart(w).translated(w->mapTo(w->window(), QPoint()));
        // Ink past a viewport's edge is scrolled out, not cut; a line edit scrolls sideways.
        const bool scrolledOut = isViewport(w);
        const bool sideways = w->inherits("QLineEdit");
        const QRectF glyphs = QFontMetricsF(t.font, w).boundingRect(t.text).translated(t.origin);
        const QRect area =
            (t.transform.mapRect(glyphs).toAlignedRect() | t.box).adjusted(-2, -2, 2, 2);
        const bool insideOwn = scrolledOut || own.contains(area);
        const bool insideClip = !t.clipped || t.clip.contains(QRectF(area));
        if (insideOwn && insideClip)
            continue;
        const QImage ink = inkMask(t, area);
        const QImage clip = t.clipped ? clipMask(t.clip, area) : QImage();
        const QRect clipRect = t.clipped ? t.clip.boundingRect().toAlignedRect() : QRect();
        const QRect allowedOwn =
            own.adjusted(-kEdgeAllowance, -kEdgeAllowance, kEdgeAllowance, kEdgeAllowance);
        Cut byClip, byOwn;
        int inked = 0;
        for (int y = 0; y < ink.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(ink.constScanLine(y));
            for (int x = 0; x < ink.width(); ++x) {
                if (qAlpha(line[x]) < kPainted)
                    continue;
                ++inked;
                const QPoint at = area.topLeft() + QPoint(x, y);
                const bool pastOwn = !scrolledOut && (sideways ? at.y() < allowedOwn.top() ||
                                                                     at.y() > allowedOwn.bottom()
                                                               : !allowedOwn.contains(at));
                if (pastOwn) {
                    byOwn.add(at, own);
                    continue;
                }
                if (!t.clipped || nearCovered(clip, x, y, kEdgeAllowance))
                    continue;
                if (sideways && at.y() >= clipRect.top() && at.y() <= clipRect.bottom())
                    continue;
                if (scrolledOut && !own.contains(at))
                    continue;
                byClip.add(at, clipRect);
            }
        }
        // A text none of whose ink shows is not cut but out of the picture (a zoomed face's
        // outer ring numbers lie past the view's edge, where its rings are too).
        if (byClip.pixels + byOwn.pixels >= inked)
            continue;
        const auto report = [&](const Cut& cut, const QString& where) {
            if (cut.pixels > 0)
                out.push_back(finding(w, shownText(t.text),
                                      QStringLiteral("%1: %2 of its %3 ink pixels outside (%4), "
                                                     "drawn in %5 px")
                                          .arg(where)
                                          .arg(cut.pixels)
                                          .arg(inked)
                                          .arg(cut.sides())
                                          .arg(QFontInfo(t.font).pixelSize())));
        };
        report(byClip, QStringLiteral("is cut by its painter's clip ") + rectText(clipRect));
        report(byOwn, QStringLiteral("runs out of its widget ") + rectText(own));
    }
    return out;
}

// ---- light defaults on dark pages ----
//
// The window's grab is searched for pixels of exactly a light default colour; a pixel counts
// when it lies in a kLightDefaultBlock square of them (found with a table of sums), and the
// counted pixels are grouped into areas that touch. An area's page is the band of pixels
// around its bounding box that are not light default themselves.

namespace {

constexpr int kPageBand = 6;              // pixels around an area read as its page
constexpr double kDarkPageLuminance = 0.184;  // relative luminance of #777777, mid grey

double luminanceOf(QRgb c) {
    return luminance(QColor::fromRgb(c));
}

struct LightArea {
    QRect box;
    int pixels = 0;
    QPoint sample;  // a pixel of the area
};

// The areas of `mask` (1: a light default pixel) that hold a `block` square, within `image`.
std::vector<LightArea> lightAreas(const std::vector<uint8_t>& mask, int w, int h, int block) {
    std::vector<int> sum(static_cast<std::size_t>((w + 1) * (h + 1)), 0);
    auto at = [w](int x, int y) { return static_cast<std::size_t>(y * (w + 1) + x); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sum[at(x + 1, y + 1)] = mask[static_cast<std::size_t>(y * w + x)] + sum[at(x, y + 1)] +
                                    sum[at(x + 1, y)] - sum[at(x, y)];
    std::vector<uint8_t> counted(mask.size(), 0);
    for (int y = 0; y + block <= h; ++y)
        for (int x = 0; x + block <= w; ++x) {
            const int n = sum[at(x + block, y + block)] - sum[at(x, y + block)] -
                          sum[at(x + block, y)] + sum[at(x, y)];
            if (n == block * block)
                for (int dy = 0; dy < block; ++dy)
                    std::fill_n(counted.begin() + (y + dy) * w + x, block, uint8_t(1));
        }
    std::vector<LightArea> out;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (counted[static_cast<std::size_t>(start)] != 1)
            continue;
        LightArea area;
        area.sample = QPoint(start % w, start / w);
        area.box = QRect(area.sample, QSize(1, 1));
        counted[static_cast<std::size_t>(start)] = 2;
        stack.push_back(start);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % w, y = i / w;
            ++area.pixels;
            area.box |= QRect(x, y, 1, 1);
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& [nx, ny] : next)
                if (nx >= 0 && ny >= 0 && nx < w && ny < h &&
                    counted[static_cast<std::size_t>(ny * w + nx)] == 1) {
                    counted[static_cast<std::size_t>(ny * w + nx)] = 2;
                    stack.push_back(ny * w + nx);
                }
        }
        out.push_back(area);
    }
    return out;
}

}  // namespace

std::vector<QColor> lightDefaultColours() {
    const QPalette standard = QApplication::style()->standardPalette();
    std::vector<QColor> out;
    for (const QPalette::ColorRole role :
         {QPalette::Window, QPalette::Button, QPalette::AlternateBase}) {
        const QColor c = standard.color(QPalette::Active, role);
        // A style whose standard palette is dark has no light default to find.
        if (luminance(c) > 0.5 && std::find(out.begin(), out.end(), c) == out.end())
            out.push_back(c);
    }
    return out;
}

std::vector<LookFinding> checkLightDefaults(QWidget* root) {
    std::vector<LookFinding> out;
    if (!root || !root->isVisible())
        return out;
    QWidget* window = root->window();
    const QImage shown = picture(window);
    const QRect limit = inWindow(root, root->rect()) & shown.rect();
    if (limit.isEmpty())
        return out;
    std::vector<QRgb> defaults;
    for (const QColor& c : lightDefaultColours())
        defaults.push_back(c.rgb() & 0xFFFFFF);
    // Pictures a widget draws (a photo, a logo) may hold that grey: they are not its page.
    QImage pictures(limit.size(), QImage::Format_Alpha8);
    pictures.fill(0);
    {
        QPainter p(&pictures);
        p.translate(-limit.topLeft());
        for (const PaintedPicture& pic : paintedItems(root).pictures)
            p.fillRect(pic.rect, Qt::black);
    }
    const int w = limit.width(), h = limit.height();
    std::vector<uint8_t> mask(static_cast<std::size_t>(w * h), 0);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(limit.y() + y));
        const uchar* inPicture = pictures.constScanLine(y);
        for (int x = 0; x < w; ++x)
            mask[static_cast<std::size_t>(y * w + x)] =
                inPicture[x] == 0 && std::find(defaults.begin(), defaults.end(),
                                               line[limit.x() + x] & 0xFFFFFF) != defaults.end();
    }
    struct PerWidget {
        QWidget* widget = nullptr;
        int pixels = 0;
        int areas = 0;
        LightArea largest;
        QRgb colour = 0;
        QRgb page = 0;
    };
    std::vector<PerWidget> found;
    for (const LightArea& area : lightAreas(mask, w, h, kLightDefaultBlock)) {
        const QRect band =
            area.box.adjusted(-kPageBand, -kPageBand, kPageBand, kPageBand) & QRect(0, 0, w, h);
        std::vector<QRgb> page;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                if (!area.box.contains(x, y) && !mask[static_cast<std::size_t>(y * w + x)])
                    page.push_back(shown.pixel(limit.x() + x, limit.y() + y));
        if (page.empty())
            continue;  // the whole of what is looked at: no page around it to judge by
        std::nth_element(page.begin(), page.begin() + page.size() / 2, page.end(),
                         [](QRgb a, QRgb b) { return luminanceOf(a) < luminanceOf(b); });
        const QRgb median = page[page.size() / 2];
        if (luminanceOf(median) >= kDarkPageLuminance)
            continue;
        const QPoint inWin = limit.topLeft() + area.sample;
        QWidget* under = window->childAt(inWin);
        if (!under)
            under = window;
        auto it = std::find_if(found.begin(), found.end(),
                               [under](const PerWidget& f) { return f.widget == under; });
        if (it == found.end()) {
            found.push_back({under});
            it = std::prev(found.end());
        }
        it->pixels += area.pixels;
        ++it->areas;
        if (area.pixels > it->largest.pixels) {
            it->largest = area;
            it->colour = shown.pixel(inWin);
            it->page = median;
        }
    }
    for (const PerWidget& f : found) {
        const QRect box = f.largest.box.translated(limit.topLeft());
        out.push_back(finding(
            f.widget, QString(),
            QStringLiteral("light default %1 painted on a dark page (%2): %3 px in %4 area(s), "
                           "the largest at %5,%6 %7x%8")
                .arg(QColor::fromRgb(f.colour).name(), QColor::fromRgb(f.page).name())
                .arg(f.pixels)
                .arg(f.areas)
                .arg(box.x())
                .arg(box.y())
                .arg(box.width())
                .arg(box.height())));
    }
    return out;
}

// ---- scroll bars ----

namespace {

constexpr double kBarFromPage = 3.0;   // groove against page beyond which the bar is foreign
// Handle inside against groove below which the handle is an empty box: the inside shows the
// groove itself (Fusion's own light handle stands 1.12:1 from its groove, with an outline).
constexpr double kHandleShows = 1.05;

// The commonest colour of `image` within `rect`, leaving out `without`.
std::optional<QRgb> commonest(const QImage& image, const QRect& rect, const QRect& without = {}) {
    std::map<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (!without.contains(x, y))
                ++counts[image.pixel(x, y) & 0xFFFFFF];
    if (counts.empty())
        return std::nullopt;
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// Where the style draws `bar`'s handle, in the bar's coordinates.
QRect sliderRect(QScrollBar* bar) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.activeSubControls = QStyle::SC_None;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider,
                                        bar);
}

// The strip of `view`, a few pixels deep, along the side where `bar` stands (both in the
// window's coordinates); empty where the bar does not lie along one of the view's edges.
QRect besideBar(const QRect& bar, const QRect& view, Qt::Orientation orientation) {
    constexpr int kDepth = 4;
    if (orientation == Qt::Vertical) {
        const QRect rows(view.left(), bar.top(), view.width(), bar.height());
        if (bar.left() >= view.center().x())
            return QRect(std::min(view.right(), bar.left() - 1) - kDepth + 1, rows.top(), kDepth,
                         rows.height()) &
                   view;
        return QRect(std::max(view.left(), bar.right() + 1), rows.top(), kDepth, rows.height()) &
               view;
    }
    const QRect columns(bar.left(), view.top(), bar.width(), view.height());
    if (bar.top() >= view.center().y())
        return QRect(columns.left(), std::min(view.bottom(), bar.top() - 1) - kDepth + 1,
                     columns.width(), kDepth) &
               view;
    return QRect(columns.left(), std::max(view.top(), bar.bottom() + 1), columns.width(), kDepth) &
           view;
}

}  // namespace

std::vector<LookFinding> checkScrollBars(QWidget* root) {
    std::vector<LookFinding> out;
    if (!root || !root->isVisible())
        return out;
    std::map<QWidget*, QImage> pictures;
    for (QScrollBar* bar : root->findChildren<QScrollBar*>()) {
        if (!bar->isVisible() || bar->width() < 4 || bar->height() < 4)
            continue;
        QWidget* window = bar->window();
        auto shot = pictures.find(window);
        if (shot == pictures.end())
            shot = pictures.emplace(window, picture(window)).first;
        const QImage& shown = shot->second;
        const QRect whole = inWindow(bar, bar->rect());
        if (whole != QRect(bar->mapTo(window, QPoint()), bar->size()) ||
            !shown.rect().contains(whole))
            continue;  // cut by what holds it: not the bar a person sees
        // The page it scrolls: the scroll area's view.
        QAbstractScrollArea* area = nullptr;
        for (QWidget* p = bar->parentWidget(); p && !area; p = p->parentWidget())
            area = qobject_cast<QAbstractScrollArea*>(p);
        if (!area)
            continue;
        const QRect view = inWindow(area->viewport(), area->viewport()->rect()) & shown.rect();
        const QRect handle = sliderRect(bar).translated(whole.topLeft()) & whole;
        // The page the bar stands on is what lies beside it: the view's edge along the bar. The
        // view's commonest colour would be its cards where they fill most of it, or a sheet
        // standing over it.
        const QRect beside = view.isEmpty() ? QRect() : besideBar(whole, view, bar->orientation());
        const std::optional<QRgb> page = view.isEmpty() ? std::nullopt
                                         : beside.isEmpty() ? commonest(shown, view)
                                                            : commonest(shown, beside);
        const std::optional<QRgb> groove = commonest(shown, whole, handle);
        if (!page || !groove)
            continue;
        const QColor g = QColor::fromRgb(*groove);
        const QColor pg = QColor::fromRgb(*page);
        const QString what = bar->orientation() == Qt::Vertical ? QStringLiteral("vertical bar")
                                                                : QStringLiteral("horizontal bar");
        const double fromPage = contrastRatio(g, pg);
        if (fromPage > kBarFromPage)
            out.push_back(finding(bar, what,
                                  QStringLiteral("does not follow its page: groove %1 on a page of "
                                                 "%2 (%3:1 > %4:1)")
                                      .arg(g.name(), pg.name())
                                      .arg(fromPage, 0, 'f', 2)
                                      .arg(kBarFromPage, 0, 'f', 1)));
        if (bar->maximum() <= bar->minimum())
            continue;
        const QRect inside = handle.adjusted(2, 2, -2, -2);
        const std::optional<QRgb> fill = inside.isEmpty() ? std::nullopt : commonest(shown, inside);
        const double shows = fill ? contrastRatio(QColor::fromRgb(*fill), g) : 1.0;
        if (shows < kHandleShows)
            out.push_back(finding(
                bar, what,
                QStringLiteral("handle not drawn: inside it %1 on a groove of %2 (%3:1 < %4:1), "
                               "handle at %5,%6 %7x%8")
                    .arg(fill ? QColor::fromRgb(*fill).name() : QStringLiteral("nothing"), g.name())
                    .arg(shows, 0, 'f', 2)
                    .arg(kHandleShows, 0, 'f', 2)
                    .arg(handle.x())
                    .arg(handle.y())
                    .arg(handle.width())
                    .arg(handle.height())));
    }
    return out;
}

// ---- text size ----

std::vector<LookFinding> checkTextSize(QWidget* root, double minimum) {
    std::vector<LookFinding> out;
    if (!root || !root->isVisible())
        return out;
    std::set<std::pair<QWidget*, QString>> seen;
    for (const PaintedText& t : paintedItems(root).texts) {
        QWidget* w = t.widget.data();
        if (!w || t.text.trimmed().isEmpty() || isIconRun(t))
            continue;
        const QRect shows = inWindow(w, w->rect()) & w->window()->rect();
        const QRect ink = t.box & shows;
        if (ink.isEmpty() || inkPixels(inkMask(t, ink)) < kFewestInkPixels)
            continue;
        const QFont font = seenFont(t);
        const double cap = QFontMetricsF(font).capHeight();
        if (cap >= minimum || !seen.insert({w, t.text}).second)
            continue;
        const QFontInfo info(font);
        out.push_back(finding(w, shownText(t.text),
                              QStringLiteral("too small to read: capitals %1 px high < %2 px (%3 "
                                             "px %4)")
                                  .arg(cap, 0, 'f', 1)
                                  .arg(minimum, 0, 'f', 1)
                                  .arg(font.pixelSize() > 0 ? font.pixelSize() : info.pixelSize())
                                  .arg(info.family())));
    }
    return out;
}

// ---- default bevels on themed pages ----

namespace {

// A page the light bevel was not made for: darker than a mid-light grey (it stands 1.5:1 from
// Qt's window grey), or coloured.
constexpr double kThemedFromDefault = 1.5;
constexpr double kColouredSaturation = 0.3;
// The share of the panel's inside that matches the style's panel for the control to be taken
// for it (its text and icon cover the rest), and how near a pixel must be to match.
constexpr double kBevelShare = 0.5;
constexpr int kBevelTolerance = 3;
// The panel's edge (outline, rounded corners, the default button's frame) is left out.
constexpr int kBevelInset = 3;
// How much better than one flat colour the panel must explain the pixels (a share of them).
constexpr double kBevelOverFlat = 0.15;

// The style's own panel of `control` (a push button, a tool button or a combo box) as its
// state and size ask, in `palette` (the light standard palette, or none: the palette the control
// has, in the colour group of its state); a null image where the style draws no panel (a flat or
// auto-raised button at rest, another kind of widget).
QImage stylePanel(QWidget* control, const std::optional<QPalette>& palette) {
    QStyle* style = QApplication::style();
    QImage out(control->size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (auto* pb = qobject_cast<QPushButton*>(control)) {
        QStyleOptionButton opt;
        opt.initFrom(pb);
        if (palette)
            opt.palette = *palette;
        opt.state |= pb->isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
        if (pb->isChecked())
            opt.state |= QStyle::State_On;
        if (pb->isFlat())
            opt.features |= QStyleOptionButton::Flat;
        if (pb->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
        if (pb->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (pb->isFlat() && !(opt.state & (QStyle::State_Sunken | QStyle::State_On)))
            return {};
        QPainter p(&out);
        style->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, nullptr);
        return out;
    }
    if (auto* tb = qobject_cast<QToolButton*>(control)) {
        QStyleOptionToolButton opt;
        opt.initFrom(tb);
        if (palette)
            opt.palette = *palette;
        if (!tb->autoRaise())
            opt.state |= QStyle::State_Raised;
        if (tb->isDown())
            opt.state |= QStyle::State_Sunken;
        if (tb->isChecked())
            opt.state |= QStyle::State_On;
        if (!(opt.state & (QStyle::State_Raised | QStyle::State_Sunken | QStyle::State_On |
                           QStyle::State_MouseOver)))
            return {};
        QPainter p(&out);
        style->drawPrimitive(QStyle::PE_PanelButtonTool, &opt, &p, nullptr);
        return out;
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        if (palette)
            opt.palette = *palette;
        opt.editable = combo->isEditable();
        opt.frame = combo->hasFrame();
        opt.subControls = QStyle::SC_All;
        QPainter p(&out);
        style->drawComplexControl(QStyle::CC_ComboBox, &opt, &p, nullptr);
        return out;
    }
    return {};
}

// How much of the inside of `panel` the window's picture `shown` shows as it stands at `whole`
// (the control's place in its window): of the pixels compared, how many match the panel, and
// how many match one flat colour instead (the commonest shade of what is shown there, by its
// median): a fill a style sheet paints in the palette's button colour matches part of the
// style's gradient too, and matches the flat colour better.
struct PanelMatch {
    int compared = 0;
    int matching = 0;
    int flat = 0;

    bool panelShown() const { return compared > 0 && matching >= kBevelShare * compared; }
    // The panel's own shading shows: it explains the pixels better than any one colour would.
    bool bevelShown() const { return panelShown() && matching - flat >= kBevelOverFlat * compared; }
};

PanelMatch panelMatch(const QImage& panel, const QImage& shown, const QRect& whole) {
    const QRect inside = QRect(QPoint(), whole.size())
                             .adjusted(kBevelInset, kBevelInset, -kBevelInset, -kBevelInset);
    PanelMatch m;
    std::vector<QRgb> seen;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* ref = reinterpret_cast<const QRgb*>(panel.constScanLine(y));
        const auto* got = reinterpret_cast<const QRgb*>(shown.constScanLine(whole.top() + y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qAlpha(ref[x]) != 255)
                continue;
            ++m.compared;
            seen.push_back(got[whole.left() + x]);
            if (channelDistance(ref[x], got[whole.left() + x]) <= kBevelTolerance)
                ++m.matching;
        }
    }
    if (seen.empty())
        return m;
    std::vector<QRgb> sorted = seen;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end(),
                     [](QRgb a, QRgb b) { return luminanceOf(a) < luminanceOf(b); });
    const QRgb median = sorted[sorted.size() / 2];
    for (QRgb c : seen)
        if (channelDistance(c, median) <= kBevelTolerance)
            ++m.flat;
    return m;
}

// The median (by luminance) of the pixels of `shown` in a band `band` px wide around `rect`.
std::optional<QRgb> medianAround(const QImage& shown, const QRect& rect, int band) {
    const QRect outer = rect.adjusted(-band, -band, band, band) & shown.rect();
    std::vector<QRgb> page;
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = outer.left(); x <= outer.right(); ++x)
            if (!rect.contains(x, y))
                page.push_back(line[x]);
    }
    if (page.empty())
        return std::nullopt;
    std::nth_element(page.begin(), page.begin() + page.size() / 2, page.end(),
                     [](QRgb a, QRgb b) { return luminanceOf(a) < luminanceOf(b); });
    return page[page.size() / 2];
}

// Whether `w`'s palette was themed: its button colour is not the standard palette's.
bool themedPalette(const QWidget* w) {
    const QPalette standard = QApplication::style()->standardPalette();
    const QPalette::ColorGroup group = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
    return w->palette().color(group, QPalette::Button) !=
           standard.color(group, QPalette::Button);
}

// What a control shows of itself: a push button's text, a combo box's current one.
QString controlText(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return withoutShortcutMarks(b->text());
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return {};
}

}  // namespace

std::vector<LookFinding> checkDefaultBevels(QWidget* root) {
    std::vector<LookFinding> out;
    if (!root || !root->isVisible())
        return out;
    const QPalette standard = QApplication::style()->standardPalette();
    const QColor windowGrey = standard.color(QPalette::Active, QPalette::Window);
    std::map<QWidget*, QImage> pictures;
    QList<QWidget*> controls = root->findChildren<QWidget*>();
    controls.prepend(root);
    for (QWidget* control : controls) {
        if (!control->isVisible() ||
            !(qobject_cast<QPushButton*>(control) || qobject_cast<QToolButton*>(control) ||
              qobject_cast<QComboBox*>(control)))
            continue;
        const QRect whole(control->mapTo(control->window(), QPoint()), control->size());
        if (inWindow(control, control->rect()) != whole)
            continue;  // cut by what holds it: the clipping checks speak of it
        QWidget* window = control->window();
        auto shot = pictures.find(window);
        if (shot == pictures.end())
            shot = pictures.emplace(window, picture(window)).first;
        const QImage& shown = shot->second;
        if (!shown.rect().contains(whole))
            continue;
        // The style's panel in the light palette every platform starts from: at home on a light
        // page, out of place on a themed one.
        const QImage light = stylePanel(control, standard);
        if (light.isNull())
            continue;
        const PanelMatch lightMatch = panelMatch(light, shown, whole);
        if (lightMatch.panelShown()) {
            const std::optional<QRgb> page = medianAround(shown, whole, kPageBand);
            if (!page)
                continue;
            const QColor pageColour = QColor::fromRgb(*page);
            const bool themed = contrastRatio(pageColour, windowGrey) >= kThemedFromDefault ||
                                pageColour.hsvSaturationF() >= kColouredSaturation;
            if (themed)
                out.push_back(finding(
                    control, controlText(control),
                    QStringLiteral("paints Qt's default light bevel on a themed page (%1): %2 "
                                   "of %3 pixels inside it as the style's light panel draws them")
                        .arg(pageColour.name())
                        .arg(lightMatch.matching)
                        .arg(lightMatch.compared)));
            continue;
        }
        // The same panel in the themed palette the control took from its page (the dark grey
        // bevel of a control nobody styled): a themed palette means a themed page, whatever
        // lies around it, and none of the program's pages is drawn in the style's bevels.
        if (!themedPalette(control))
            continue;
        const QImage own = stylePanel(control, std::nullopt);
        const PanelMatch ownMatch = panelMatch(own, shown, whole);
        if (!ownMatch.bevelShown())
            continue;
        const QColor fill = control->palette().color(
            control->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Button);
        out.push_back(finding(
            control, controlText(control),
            QStringLiteral("paints the style's own %1in its themed palette (button %2) on a "
                           "themed page: %3 of %4 pixels inside it as the style's panel draws "
                           "them")
                .arg(fill.lightnessF() < 0.5 ? QStringLiteral("dark bevel ")
                                             : QStringLiteral("bevel "))
                .arg(fill.name())
                .arg(ownMatch.matching)
                .arg(ownMatch.compared)));
    }
    return out;
}

// ---- disabled looks ----

namespace {

// The controls a person works (and so must tell apart when they cannot).
bool isControl(QWidget* w) {
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
           qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
           (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w));
}

// The pixels that differ between two grabs of one size by more than a trace.
int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return std::max(a.width() * a.height(), b.width() * b.height());
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (channelDistance(la[x], lb[x]) > 8 || std::abs(qAlpha(la[x]) - qAlpha(lb[x])) > 8)
                ++n;
    }
    return n;
}

bool drawsAnything(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0)
                return true;
    }
    return false;
}

// A card made a control: its look is the labels it holds, coloured when it was built for the
// state it was built in (a locked stage's greys and lock), which enabling it does not repaint.
// Flipping its state tells nothing of how it shows it.
bool isComposite(QWidget* w) {
    if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w))
        return false;  // their fields and buttons are their own parts
    const QList<QLabel*> labels = w->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(),
                       [](QLabel* l) { return l->isVisible(); });
}

QImage grabbed(QWidget* w) {
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool samePixel(QRgb a, QRgb b) {
    return channelDistance(a, b) <= 8 && std::abs(qAlpha(a) - qAlpha(b)) <= 8;
}

// The enabled `button` grabbed with a clear icon of its icon's size in place of its icon: the
// text and frame stay where they were, so what differs from its grab is the icon's ink.
QImage grabbedWithoutIcon(QAbstractButton* button) {
    const QIcon icon = button->icon();
    const qreal ratio = button->devicePixelRatioF();
    QPixmap clear(button->iconSize() * ratio);
    clear.setDevicePixelRatio(ratio);
    clear.fill(Qt::transparent);
    button->setIcon(QIcon(clear));
    QImage bare = grabbed(button);
    button->setIcon(icon);
    return bare;
}

// Of the icon's ink (where `on` differs from `bare`), how many pixels the disabled grab `off`
// draws just as the enabled one, and how many there are.
std::pair<int, int> iconInkUnchanged(const QImage& off, const QImage& on, const QImage& bare) {
    if (off.size() != on.size() || bare.size() != on.size())
        return {0, 0};
    int ink = 0, unchanged = 0;
    for (int y = 0; y < on.height(); ++y) {
        const auto* lo = reinterpret_cast<const QRgb*>(off.constScanLine(y));
        const auto* ln = reinterpret_cast<const QRgb*>(on.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(bare.constScanLine(y));
        for (int x = 0; x < on.width(); ++x) {
            if (samePixel(ln[x], lb[x]))
                continue;
            ++ink;
            unchanged += samePixel(lo[x], ln[x]);
        }
    }
    return {unchanged, ink};
}

}  // namespace

std::vector<LookFinding> checkDisabledLooks(QWidget* root) {
    std::vector<LookFinding> out;
    if (!root || !root->isVisible())
        return out;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!w->isVisible() || w->isEnabled() || w->width() < 2 || w->height() < 2 ||
            !isControl(w) || isComposite(w))
            continue;
        // What disables it: itself, or an ancestor (a panel put out of use as a whole).
        std::vector<QWidget*> disablers;
        for (QWidget* a = w; a; a = a->isWindow() ? nullptr : a->parentWidget())
            if (a->testAttribute(Qt::WA_ForceDisabled))
                disablers.push_back(a);
        if (disablers.empty())
            continue;
        const QImage off = grabbed(w);
        for (auto it = disablers.rbegin(); it != disablers.rend(); ++it)
            (*it)->setEnabled(true);
        const QImage on = w->isEnabled() ? grabbed(w) : QImage();
        // A button's icon is looked at on its own: a word that fades beside an arrow left
        // bright changes enough pixels to pass as a whole.
        auto* button = qobject_cast<QAbstractButton*>(w);
        const bool hasIcon = button && !on.isNull() && !button->icon().isNull() &&
                             !button->iconSize().isEmpty();
        const QImage bare = hasIcon ? grabbedWithoutIcon(button) : QImage();
        for (QWidget* a : disablers)
            a->setEnabled(false);
        if (on.isNull() || !drawsAnything(on))
            continue;
        QString text;
        if (button)
            text = withoutShortcutMarks(button->text());
        if (hasIcon) {
            const auto [unchanged, ink] = iconInkUnchanged(off, on, bare);
            // Nearly all of the icon's ink as bright as when enabled (a few pixels of the
            // frame's corner may share it).
            if (ink >= 8 && unchanged * 10 >= ink * 9) {
                out.push_back(finding(w, text,
                                      QStringLiteral("disabled but its icon drawn as when "
                                                     "enabled: %1 of its %2 pixels unchanged")
                                          .arg(unchanged)
                                          .arg(ink)));
                continue;
            }
        }
        const int differing = differingPixels(off, on);
        if (differing * 1000 > on.width() * on.height())
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            text = e->text().isEmpty() ? e->placeholderText() : e->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            text = c->currentText();
        out.push_back(finding(w, text,
                              QStringLiteral("disabled but drawn as when enabled: %1 of %2 "
                                             "pixels differ")
                                  .arg(differing)
                                  .arg(on.width() * on.height())));
    }
    return out;
}

// ---- icons beside texts ----

namespace {

// The box round the pixels where two grabs of one size differ clearly (a glyph's faint
// antialiased fringe left out).
QRect inkBetween(const QImage& a, const QImage& b) {
    QRect box;
    if (a.size() != b.size())
        return box;
    int left = a.width(), right = -1, top = a.height(), bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (channelDistance(la[x], lb[x]) > 40) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Whether `b` draws its text on the same line as its icon.
bool textBesideIcon(const QAbstractButton* b) {
    if (auto* tool = qobject_cast<const QToolButton*>(b))
        return tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
    return qobject_cast<const QPushButton*>(b) != nullptr;
}

}  // namespace

std::vector<LookFinding> checkIconTextGaps(QWidget* root, int minimum) {
    std::vector<LookFinding> out;
    if (!root || !root->isVisible())
        return out;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->icon().isNull() || b->iconSize().isEmpty() ||
            b->text().trimmed().isEmpty() || !textBesideIcon(b) || b->width() < 2 ||
            b->height() < 2 || b->visibleRegion().isEmpty())
            continue;
        const QImage shown = grabbed(b);
        const QImage withoutIcon = grabbedWithoutIcon(b);
        // Neither icon nor text: what is left is the frame and its fill, where they were.
        const QString text = b->text();
        const QIcon icon = b->icon();
        const qreal ratio = b->devicePixelRatioF();
        QPixmap clear(b->iconSize() * ratio);
        clear.setDevicePixelRatio(ratio);
        clear.fill(Qt::transparent);
        b->setIcon(QIcon(clear));
        b->setText(QString());
        const QImage empty = grabbed(b);
        b->setText(text);
        b->setIcon(icon);
        const QRect iconInk = inkBetween(shown, withoutIcon);
        const QRect textInk = inkBetween(withoutIcon, empty);
        if (iconInk.isEmpty() || textInk.isEmpty() || iconInk.bottom() < textInk.top() ||
            textInk.bottom() < iconInk.top())
            continue;
        const qreal scale = shown.devicePixelRatio() > 0 ? shown.devicePixelRatio() : 1.0;
        const int gap = static_cast<int>(
            std::max(textInk.left() - iconInk.right() - 1, iconInk.left() - textInk.right() - 1) /
            scale);
        if (gap < minimum)
            out.push_back(finding(b, withoutShortcutMarks(text),
                                  QStringLiteral("text %1 px from its icon (at least %2 px)")
                                      .arg(gap)
                                      .arg(minimum)));
    }
    return out;
}

// ---- wrapped values ----

namespace {

// Where `target` (a widget or a layout) stands within `layout`: the layout holding it, and its
// index there; null when it is not under `layout`.
QLayout* holderOf(QLayout* layout, const QLayoutItem* target, QWidget* widget, int* index) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item)
            continue;
        if (item == target || (widget && item->widget() == widget)) {
            *index = i;
            return layout;
        }
        if (QLayout* inner = item->layout())
            if (QLayout* found = holderOf(inner, target, widget, index))
                return found;
    }
    return nullptr;
}

bool isHorizontal(const QLayout* l) {
    const auto* box = qobject_cast<const QBoxLayout*>(l);
    return box && (box->direction() == QBoxLayout::LeftToRight ||
                   box->direction() == QBoxLayout::RightToLeft);
}

bool isPlainText(const QLabel* label) {
    return label->textFormat() == Qt::PlainText ||
           (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}

// The label's frame, margins and indent around its text.
int aroundText(const QLabel* label) {
    return label->width() - label->contentsRect().width() + 2 * label->margin() +
           std::max(0, label->indent());
}

// The width `label` needs to show its text on one line; nullopt for a text that is not one
// plain paragraph.
std::optional<int> oneLineWidth(const QLabel* label) {
    const QString text = label->text();
    if (text.trimmed().isEmpty() || !isPlainText(label) || text.contains(QLatin1Char('\n')))
        return std::nullopt;
    return int(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(text))) +
           aroundText(label);
}

// The width a neighbour in a row keeps: a spacer none, another wrapped text what it needs on
// one line (a short key beside its value, given the row's stretch), one that grows on purpose
// (a field, a card among cards) or that sizes by its height what it has, any other what it asks
// for, when it has more.
int keptWidth(QLayoutItem* item) {
    if (item->spacerItem())
        return 0;
    if (QWidget* w = item->widget()) {
        if (!w->isVisible())
            return 0;
        if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap())
            if (const std::optional<int> one = oneLineWidth(label))
                return std::min(w->width(), std::max(*one, w->minimumWidth()));
        if ((static_cast<int>(w->sizePolicy().horizontalPolicy()) & QSizePolicy::ExpandFlag) ||
            w->hasHeightForWidth())
            return w->width();
        return std::min(w->width(), std::max(w->sizeHint().width(), w->minimumWidth()));
    }
    if (item->isEmpty())
        return 0;
    const int has = item->geometry().width();
    if (item->hasHeightForWidth() || item->expandingDirections() & Qt::Horizontal)
        return has;
    return std::min(has, item->sizeHint().width());
}

int horizontalMargins(const QLayout* l) {
    const QMargins m = l->contentsMargins();
    return m.left() + m.right();
}

constexpr int kClimb = 6;  // layouts and widgets looked through above the label

int widthFor(QLayout* holder, int index, int depth);

// The width `layout` could have: what the layout holding it could give it, else what it has.
int layoutWidth(QLayout* layout, int depth) {
    const int has = layout->contentsRect().width();
    if (depth >= kClimb)
        return has;
    int could = -1;
    if (QLayout* parent = qobject_cast<QLayout*>(layout->parent())) {
        int index = -1;
        if (holderOf(parent, layout, nullptr, &index) == parent)
            could = widthFor(parent, index, depth + 1) - horizontalMargins(layout);
    } else if (QWidget* owner = layout->parentWidget(); owner && !owner->isWindow()) {
        QWidget* above = owner->parentWidget();
        int index = -1;
        QLayout* holder = above && above->layout()
                              ? holderOf(above->layout(), nullptr, owner, &index)
                              : nullptr;
        if (holder) {
            const int ownWidth = std::min(widthFor(holder, index, depth + 1),
                                          owner->maximumWidth());
            could = ownWidth - (owner->width() - has);
        }
    }
    return std::max(has, could);
}

// The width the item `index` of `holder` could have.
int widthFor(QLayout* holder, int index, int depth) {
    QLayoutItem* item = holder->itemAt(index);
    const int whole = layoutWidth(holder, depth);
    if (isHorizontal(holder)) {
        int others = 0, shown = 0;
        for (int i = 0; i < holder->count(); ++i) {
            QLayoutItem* other = holder->itemAt(i);
            if (!other || other->isEmpty())
                continue;
            ++shown;
            if (i != index)
                others += keptWidth(other);
        }
        const int spacing = std::max(0, holder->spacing());
        return whole - others - spacing * std::max(0, shown - 1);
    }
    if (auto* grid = qobject_cast<QGridLayout*>(holder)) {
        int row = 0, column = 0, rows = 1, columns = 1;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        const QRect cell = grid->cellRect(row, column) |
                           grid->cellRect(row + rows - 1, column + columns - 1);
        return cell.width() + std::max(0, whole - grid->contentsRect().width());
    }
    if (auto* form = qobject_cast<QFormLayout*>(holder)) {
        int row = 0;
        QFormLayout::ItemRole role = QFormLayout::FieldRole;
        form->getItemPosition(index, &row, &role);
        const QRect area = form->contentsRect();
        if (role == QFormLayout::SpanningRole)
            return whole;
        if (role == QFormLayout::LabelRole)
            return item->geometry().width();
        return area.right() - item->geometry().left() + 1 + std::max(0, whole - area.width());
    }
    return whole;  // a column or a stack: its whole width
}

}  // namespace

std::vector<LookFinding> checkWrappedValues(QWidget* root) {
    std::vector<LookFinding> out;
    if (!root || !root->isVisible())
        return out;
    QList<QLabel*> labels = root->findChildren<QLabel*>();
    if (auto* self = qobject_cast<QLabel*>(root))
        labels.prepend(self);
    for (QLabel* label : labels) {
        const QString text = label->text();
        if (!label->isVisible() || !label->wordWrap())
            continue;
        const std::optional<int> one = oneLineWidth(label);
        if (!one)
            continue;
        const QFontMetricsF fm(label->font());
        const int textWidth = label->width() - aroundText(label);
        if (textWidth <= 0)
            continue;
        const QRectF wrapped =
            fm.boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap, text);
        const int lines = int(std::lround(wrapped.height() / fm.lineSpacing()));
        if (lines < 2)
            continue;
        const int oneLine = *one;
        QWidget* parent = label->parentWidget();
        int index = -1;
        QLayout* holder = parent && parent->layout()
                              ? holderOf(parent->layout(), nullptr, label, &index)
                              : nullptr;
        if (!holder)
            continue;  // placed by hand: no row to judge by
        const int room = std::min(widthFor(holder, index, 0), label->maximumWidth());
        if (oneLine > room)
            continue;
        out.push_back(finding(label, text,
                              QStringLiteral("wrapped onto %1 lines at %2 px though it fits one "
                                             "line (%3 px) in the %4 px its row could give it")
                                  .arg(lines)
                                  .arg(label->width())
                                  .arg(oneLine)
                                  .arg(room)));
    }
    return out;
}

// ---- dialogs in the window's layer ----

namespace {

// The passing popups Qt opens of itself: a menu, a combo box's list, a completer, a tooltip.
bool isPassingPopup(const QWidget* w) {
    if (qobject_cast<const QDialog*>(w))
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop;
}

QString windowText(QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w); box && !box->text().isEmpty())
        return box->windowTitle().isEmpty() ? box->text() : box->windowTitle();
    if (!w->windowTitle().isEmpty())
        return w->windowTitle();
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty())
            return l->text().left(60);
    return {};
}

}  // namespace

std::vector<LookFinding> checkDialogsInLayer(QWidget* mainWindow) {
    std::vector<LookFinding> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == mainWindow || !w->isVisible() || isPassingPopup(w))
            continue;
        const char* kind = qobject_cast<QMessageBox*>(w) ? "message box"
                           : qobject_cast<QDialog*>(w)   ? "dialog"
                                                         : "window";
        out.push_back(finding(
            w, windowText(w),
            QStringLiteral("a %1 (%2) opens as a window of its own beside the main window, "
                           "not in its dimming layer")
                .arg(QLatin1String(kind), QLatin1String(w->metaObject()->className()))));
    }
    return out;
}

// ---- strips that cut their content ----

namespace {

bool scrollsSidewaysOnly(const QScrollArea* area) {
    return area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
           area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

QString ownText(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    return {};
}

}  // namespace

std::vector<LookFinding> checkStripCuts(QWidget* root) {
    std::vector<LookFinding> out;
    if (!root || !root->isVisible())
        return out;
    QList<QScrollArea*> areas = root->findChildren<QScrollArea*>();
    if (auto* self = qobject_cast<QScrollArea*>(root))
        areas.prepend(self);
    for (QScrollArea* area : areas) {
        QWidget* content = area->widget();
        if (!area->isVisible() || !content || !content->isVisible() || !scrollsSidewaysOnly(area))
            continue;
        const QWidget* viewport = area->viewport();
        const int shown = viewport->height();
        std::vector<QWidget*> cut;
        for (QWidget* w : content->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->isWindow())
                continue;
            const bool inCut = std::any_of(cut.begin(), cut.end(), [w](QWidget* c) {
                return c->isAncestorOf(w);
            });
            if (inCut)
                continue;
            const int top = w->mapTo(viewport, QPoint(0, 0)).y();
            const int bottom = top + w->height();
            if (top >= 0 && bottom <= shown)
                continue;
            cut.push_back(w);
            out.push_back(finding(
                w, ownText(w),
                QStringLiteral("cut by its sideways strip %1: %2 px tall at %3 to %4, the strip "
                               "shows 0 to %5")
                    .arg(QString::fromStdString(widgetPath(area)))
                    .arg(w->height())
                    .arg(top)
                    .arg(bottom)
                    .arg(shown)));
        }
    }
    return out;
}

// ---- calendars ----

namespace {

struct Lab {
    double l, a, b;
};

// sRGB to CIELAB under D65.
Lab toLab(const QColor& c) {
    const double r = channel(c.red()), g = channel(c.green()), b = channel(c.blue());
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double colourDistance(const QColor& p, const QColor& q) {
    const Lab a = toLab(p), b = toLab(q);
    return std::hypot(a.l - b.l, a.a - b.a, a.b - b.b);
}

// A cell of a calendar's view as its painter drew it.
struct CalendarCell {
    QModelIndex index;
    QString text;                     // what the cell is meant to show
    QString shown;                    // what was drawn in it
    std::optional<QColor> colour;     // the colour of its first run
};

}  // namespace

std::vector<LookFinding> checkCalendars(QWidget* root) {
    std::vector<LookFinding> out;
    if (!root || !root->isVisible())
        return out;
    QList<QCalendarWidget*> calendars = root->findChildren<QCalendarWidget*>();
    if (auto* self = qobject_cast<QCalendarWidget*>(root))
        calendars.prepend(self);
    calendars.removeIf([](const QCalendarWidget* c) { return !c->isVisible(); });
    if (calendars.isEmpty())
        return out;
    const PaintedItems items = paintedItems(root);
    for (QCalendarWidget* calendar : calendars) {
        auto* view = calendar->findChild<QTableView*>();
        if (!view || !view->isVisible() || !view->model())
            continue;
        const QAbstractItemModel* model = view->model();
        QWidget* viewport = view->viewport();
        const int firstRow =
            calendar->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
        const int firstColumn =
            calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
        const auto cellAt = [&](int row, int column) {
            CalendarCell cell;
            cell.index = model->index(row, column);
            cell.text = model->data(cell.index, Qt::DisplayRole).toString();
            const QRect r = view->visualRect(cell.index);
            const QRect inWindowRect(viewport->mapTo(viewport->window(), r.topLeft()), r.size());
            for (const PaintedText& t : items.texts) {
                if (t.widget != viewport || !inWindowRect.contains(t.box.center()))
                    continue;
                if (!cell.colour)
                    cell.colour = t.colour;
                cell.shown += t.text;
            }
            return cell;
        };

        if (calendar->verticalHeaderFormat() != QCalendarWidget::NoVerticalHeader)
            out.push_back(finding(view, model->data(model->index(firstRow, 0)).toString(),
                                  QStringLiteral("the calendar shows a column of week numbers "
                                                 "beside its days")));

        // Texts a cell cuts or leaves out.
        for (int row = 0; row < model->rowCount(); ++row) {
            if (view->isRowHidden(row))
                continue;
            for (int column = 0; column < model->columnCount(); ++column) {
                if (view->isColumnHidden(column))
                    continue;
                const CalendarCell cell = cellAt(row, column);
                if (cell.text.isEmpty() || cell.shown == cell.text)
                    continue;
                const QString what = row < firstRow      ? QStringLiteral("day name")
                                     : column < firstColumn ? QStringLiteral("week number")
                                                            : QStringLiteral("day");
                const QRect r = view->visualRect(cell.index);
                out.push_back(finding(
                    view, cell.text,
                    (cell.shown.isEmpty()
                         ? QStringLiteral("the calendar's %1 is not drawn").arg(what)
                         : QStringLiteral("the calendar's %1 shows as '%2'").arg(what, cell.shown)) +
                        QStringLiteral(": its cell is %1x%2 px").arg(r.width()).arg(r.height())));
            }
        }

        // Days of the months around the shown one: the cells before the first "1" and from the
        // next "1" on (the view always starts within the week that holds the month's first day).
        // Days outside the calendar's allowed range (the model does not enable them) are set
        // apart from both: they are held against the shown month's days that can be picked.
        std::vector<CalendarCell> monthDays, otherDays, outOfRange;
        int part = 0;  // 0: the month before, 1: the shown month, 2: the month after
        const QItemSelectionModel* selection = view->selectionModel();
        for (int row = firstRow; row < model->rowCount(); ++row) {
            for (int column = firstColumn; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                if (model->data(index, Qt::DisplayRole).toInt() == 1)
                    ++part;
                if (view->isRowHidden(row) || view->isColumnHidden(column) ||
                    (selection && selection->isSelected(index)))
                    continue;
                CalendarCell cell = cellAt(row, column);
                if (!cell.colour)
                    continue;
                if (!(model->flags(index) & Qt::ItemIsEnabled))
                    outOfRange.push_back(cell);
                else if (part == 1)
                    monthDays.push_back(cell);
                // A day outside the range is still a day of its month for the check below.
                if (part != 1)
                    otherDays.push_back(std::move(cell));
            }
        }
        const auto alikeFinding = [&](const std::vector<CalendarCell>& aside,
                                      const QString& what) {
            QStringList alike;
            double nearest = std::numeric_limits<double>::max();
            QColor asideColour, monthColour;
            for (const CalendarCell& other : aside) {
                std::optional<double> closest;
                QColor closestColour;
                for (const CalendarCell& day : monthDays) {
                    const double d = colourDistance(*other.colour, *day.colour);
                    if (!closest || d < *closest) {
                        closest = d;
                        closestColour = *day.colour;
                    }
                }
                if (!closest || *closest >= kOtherMonthDayDistance)
                    continue;
                alike << other.text;
                if (*closest < nearest) {
                    nearest = *closest;
                    asideColour = *other.colour;
                    monthColour = closestColour;
                }
            }
            if (!alike.isEmpty())
                out.push_back(finding(view, alike.join(QStringLiteral(" ")),
                                      what + QStringLiteral(": %1 beside %2 (colour difference "
                                                            "%3, less than %4)")
                                                 .arg(hex(asideColour), hex(monthColour))
                                                 .arg(nearest, 0, 'f', 1)
                                                 .arg(kOtherMonthDayDistance)));
        };
        alikeFinding(otherDays, QStringLiteral("days of the previous or next month drawn like "
                                               "the shown month's days"));
        alikeFinding(outOfRange, QStringLiteral("days outside the allowed range drawn like the "
                                                "days that can be picked"));
    }
    return out;
}

// ---- text characters as icon marks ----

bool isMarkCharacter(char32_t c) {
    return (c >= 0x2190 && c <= 0x21FF)       // arrows
           || (c >= 0x2300 && c <= 0x23FF)    // technical signs (a stopwatch, an hourglass)
           || (c >= 0x25A0 && c <= 0x25FF)    // geometric shapes: circles, triangles, squares
           || (c >= 0x2600 && c <= 0x27BF)    // symbols and dingbats: stars, checks, warnings
           || (c >= 0x27F0 && c <= 0x27FF) || (c >= 0x2900 && c <= 0x297F)  // more arrows
           || (c >= 0x2B00 && c <= 0x2BFF)    // symbols and arrows
           || (c >= 0x1F000 && c <= 0x1FAFF)  // pictographs and emoji
           || c == 0x2139                     // the information sign
           || c == 0x2039 || c == 0x203A;     // the angle quotation marks standing for arrows
}

bool isLoneMarkCharacter(char32_t c) {
    return isMarkCharacter(c) || c == 0x00D7  // a multiplication sign for a close cross
           || c == '+' || c == 0x2212         // plus and minus signs for add and remove
           || c == 0x2022 || c == 0x00B7      // a bullet or a middle dot for a status dot
           || c == 0x22EE || c == 0x22EF      // ellipses for a menu of more
           || c == 0x2261;                    // three bars for a menu
}

namespace {

// The characters of `text` that draw something, as code points (a variation selector or a
// joiner after a pictograph is left out).
std::vector<char32_t> drawnCharacters(const QString& text) {
    std::vector<char32_t> out;
    for (const char32_t c : text.toUcs4())
        if (!drawsNothing(c) && !QChar::isSpace(c) && !isLayoutCharacter(c))
            out.push_back(c);
    return out;
}

// The run of mark characters `text` starts with (or, with `fromEnd`, ends with), as shown.
QString markRun(const QString& text, bool fromEnd) {
    QList<uint> chars = text.toUcs4();
    if (fromEnd)
        std::reverse(chars.begin(), chars.end());
    QList<uint> run;
    for (const uint c : chars) {
        if (drawsNothing(c))
            continue;
        if (!isMarkCharacter(c))
            break;
        run.push_back(c);
    }
    if (fromEnd)
        std::reverse(run.begin(), run.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(run.constData()), run.size());
}

// Why `text` uses a mark character as an icon, or "" when it does not: a text of marks alone,
// or a line that starts or ends with one, set apart from its words or glued to them.
QString markUse(const QString& text) {
    const std::vector<char32_t> all = drawnCharacters(text);
    if (!all.empty() && std::all_of(all.begin(), all.end(), isLoneMarkCharacter))
        return QStringLiteral("is a text character used as an icon");
    const QStringList lines = QString(text)
                                  .replace(QChar::LineSeparator, QLatin1Char('\n'))
                                  .replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
                                  .split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString words = line.trimmed();
        if (drawnCharacters(words).empty())
            continue;
        if (const QString first = markRun(words, false); !first.isEmpty())
            return QStringLiteral("starts with '%1', a text character used as an icon").arg(first);
        if (const QString last = markRun(words, true); !last.isEmpty())
            return QStringLiteral("ends with '%1', a text character used as an icon glued to "
                                  "the text")
                .arg(last);
    }
    return {};
}

// One line of text a widget paints itself: its runs on one baseline, left to right.
struct PaintedLine {
    QWidget* widget = nullptr;
    double baseline = 0;
    int right = 0;
    double pixelSize = 0;
    QString text;
};

// The lines of text each widget under `root` paints itself, leaving out those of `skip`, the
// icon face's glyphs and what a text field shows of its entry (the user's text, or the dots
// that hide a PIN). A line that the text face could not draw whole comes in runs, one per face
// (a word in one face, an arrow from another): runs that touch are one text, runs apart are
// words apart.
std::vector<PaintedLine> paintedLines(QWidget* root, const QSet<const QWidget*>& skip) {
    std::vector<PaintedText> runs;
    for (PaintedText& t : paintedItems(root).texts)
        if (t.widget && !skip.contains(t.widget.data()) &&
            !qobject_cast<QLineEdit*>(t.widget.data()) &&
            QFontInfo(t.font).family() != QLatin1String("Material Icons"))
            runs.push_back(std::move(t));
    const auto baseline = [](const PaintedText& t) { return t.transform.map(t.origin).y(); };
    std::stable_sort(runs.begin(), runs.end(), [&](const PaintedText& a, const PaintedText& b) {
        if (a.widget != b.widget)
            return a.widget.data() < b.widget.data();
        if (std::abs(baseline(a) - baseline(b)) > 1.5)
            return baseline(a) < baseline(b);
        return a.box.left() < b.box.left();
    });
    std::vector<PaintedLine> out;
    for (const PaintedText& t : runs) {
        const double y = baseline(t);
        const double px = QFontInfo(t.font).pixelSize();
        if (out.empty() || out.back().widget != t.widget.data() ||
            std::abs(out.back().baseline - y) > 1.5) {
            out.push_back({t.widget.data(), y, t.box.right() + 1, px, t.text});
            continue;
        }
        PaintedLine& line = out.back();
        if (t.box.left() - line.right > std::max(2.0, 0.2 * std::max(px, line.pixelSize)))
            line.text += QLatin1Char(' ');
        line.text += t.text;
        line.right = std::max(line.right, t.box.right() + 1);
        line.pixelSize = std::max(line.pixelSize, px);
    }
    return out;
}

}  // namespace

std::vector<LookFinding> checkTextMarks(QWidget* root, const std::vector<MarkExemption>& exempt) {
    std::vector<LookFinding> out;
    if (!root || !root->isVisible())
        return out;
    const auto isExempt = [&exempt](const QWidget* w) {
        // What a scroll area's viewport paints (a list's rows) is the scroll area's.
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
            area && area->viewport() == w)
            w = area;
        for (const MarkExemption& e : exempt) {
            if (w->objectName() != QLatin1String(e.widget))
                continue;
            for (const QWidget* screen = w->parentWidget(); screen;
                 screen = screen->parentWidget())
                if (screen->inherits(e.screen))
                    return true;
        }
        return false;
    };
    // What a widget shows as its own text (a label's, a button's) is read from the widget; what
    // it paints of it is the same text again, and an item view's rows are read from its model.
    QSet<const QWidget*> read;
    QSet<QPair<const QWidget*, QString>> seen;
    const auto report = [&](QWidget* w, const QString& text, const QString& kind) {
        if (isExempt(w))
            return;
        const QString why = markUse(text);
        if (why.isEmpty() || seen.contains({w, text}))
            return;
        seen.insert({w, text});
        out.push_back(finding(w, text, kind + QLatin1Char(' ') + why));
    };
    for (const ShownText& s : shownTexts(root)) {
        if (!s.widget || s.kind == QLatin1String("title"))
            continue;
        read.insert(s.widget.data());
        report(s.widget.data(), s.text, s.kind);
    }
    for (const ItemText& item : itemTexts(root)) {
        if (auto* view = qobject_cast<QAbstractItemView*>(item.view))
            seen.insert({view->viewport(), item.text});
        report(item.view, item.text, QStringLiteral("item"));
    }
    for (const PaintedLine& line : paintedLines(root, read))
        report(line.widget, line.text, QStringLiteral("painted text"));
    return out;
}

// ---- platform pictures ----

namespace {

QImage comparable(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool anyInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) > 0)
                return true;
    }
    return false;
}

// The name of the style's standard picture `image` is, or "" when it is none of them.
QString standardPictureName(QWidget* w, const QImage& image, const QSize& size) {
    if (image.isNull() || !anyInk(image))
        return {};
    const QMetaEnum names = QMetaEnum::fromType<QStyle::StandardPixmap>();
    for (int i = 0; i < names.keyCount(); ++i) {
        const auto sp = static_cast<QStyle::StandardPixmap>(names.value(i));
        if (sp >= QStyle::SP_CustomBase)
            continue;
        const QIcon icon = w->style()->standardIcon(sp, nullptr, w);
        if (icon.isNull())
            continue;
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            QImage drawn = comparable(icon.pixmap(size, mode));
            if (drawn.size() != image.size())
                drawn = drawn.scaled(image.size());
            if (drawn == image)
                return QString::fromLatin1(names.key(i));
        }
    }
    return {};
}

}  // namespace

std::vector<LookFinding> checkPlatformIcons(QWidget* root) {
    std::vector<LookFinding> out;
    if (!root || !root->isVisible())
        return out;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!w->isVisible())
            continue;
        QString name;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QPixmap pixmap = label->pixmap();
            if (pixmap.isNull())
                continue;
            name = standardPictureName(w, comparable(pixmap),
                                       pixmap.deviceIndependentSize().toSize());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->icon().isNull())
                continue;
            const QImage image = comparable(button->icon().pixmap(
                button->iconSize(), button->isEnabled() ? QIcon::Normal : QIcon::Disabled));
            name = standardPictureName(w, image, button->iconSize());
            text = button->text();
        }
        if (!name.isEmpty())
            out.push_back(finding(w, text,
                                  QStringLiteral("shows the style's standard picture %1, not "
                                                 "an icon of the shipped icon face")
                                      .arg(name)));
    }
    return out;
}

// ---- painted texts over each other ----

std::vector<LookFinding> checkPaintedOverlaps(QWidget* root,
                                              const std::vector<const char*>& leftOut) {
    std::vector<LookFinding> out;
    if (!root || !root->isVisible())
        return out;
    const PaintedItems items = paintedItems(root);
    std::map<QWidget*, std::vector<const PaintedText*>> byWidget;
    for (const PaintedText& t : items.texts)
        if (t.widget && !t.text.trimmed().isEmpty() && !isIconRun(t) &&
            std::none_of(leftOut.begin(), leftOut.end(),
                         [&t](const char* kind) {
                             return t.widget->inherits(kind) ||
                                    t.widget->objectName() == QLatin1String(kind);
                         }))
            byWidget[t.widget.data()].push_back(&t);
    const auto inkBounds = [](const PaintedText& t) {
        const QRectF glyphs =
            QFontMetricsF(t.font, t.widget.data()).boundingRect(t.text).translated(t.origin);
        return t.transform.mapRect(glyphs).toAlignedRect().adjusted(-1, -1, 1, 1);
    };
    std::map<QWidget*, QImage> pictures;
    // Whether `t`'s widget painted over most of it afterwards (a shot's number under the next
    // shot's disc): out of sight, it meets nothing.
    const auto hidden = [&](const PaintedText& t) {
        const QRect area = inkBounds(t) & t.widget->window()->rect();
        if (area.isEmpty())
            return true;
        auto shot = pictures.find(t.widget->window());
        if (shot == pictures.end())
            shot = pictures.emplace(t.widget->window(), picture(t.widget->window())).first;
        const QImage own = inkMask(t, area);
        int whole = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x)
                whole += qAlpha(own.pixel(x, y)) == 255;
        return whole == 0 || paintedOver(t, own, area, shot->second) * 2 > whole;
    };
    for (const auto& [w, texts] : byWidget) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const PaintedText& a = *texts[i];
                const PaintedText& b = *texts[j];
                const QPointF apart = a.transform.map(a.origin) - b.transform.map(b.origin);
                if (a.text == b.text && apart.manhattanLength() <= 3)
                    continue;  // one text drawn twice: a shadow or an outline under it
                // Ink one pixel beyond the other's bounds still touches it.
                const QRect area = inkBounds(a).adjusted(-1, -1, 1, 1) &
                                   inkBounds(b).adjusted(-1, -1, 1, 1);
                if (area.isEmpty())
                    continue;
                const QImage inkA = inkMask(a, area);
                const QImage inkB = inkMask(b, area);
                const auto inked = [&area](const QImage& ink, int x, int y) {
                    return x >= 0 && y >= 0 && x < area.width() && y < area.height() &&
                           qAlpha(ink.pixel(x, y)) >= kPainted;
                };
                int touching = 0;
                QPoint first;
                for (int y = 0; y < area.height(); ++y)
                    for (int x = 0; x < area.width(); ++x) {
                        if (!inked(inkA, x, y))
                            continue;
                        bool near = false;
                        for (int dy = -1; dy <= 1 && !near; ++dy)
                            for (int dx = -1; dx <= 1 && !near; ++dx)
                                near = inked(inkB, x + dx, y + dy);
                        if (near && touching++ == 0)
                            first = area.topLeft() + QPoint(x, y);
                    }
                if (touching < kFewestTouchingPixels || hidden(a) || hidden(b))
                    continue;
                out.push_back(finding(w, b.text,
                                      QStringLiteral("painted on '%1' by the same widget: %2 "
                                                     "pixels of its ink touch the other's, from "
                                                     "(%3, %4)")
                                          .arg(a.text)
                                          .arg(touching)
                                          .arg(first.x())
                                          .arg(first.y())));
            }
        }
    }
    return out;
}

// ---- rows of labelled fields ----

namespace {

// An input a form row lines up: a line edit, a drop-down, a spin box, or a row of two or more
// choice buttons and nothing else.
bool isField(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    int choices = 0;
    for (const QObject* child : w->children()) {
        const auto* cw = qobject_cast<const QWidget*>(child);
        if (!cw || cw->isHidden())
            continue;
        const auto* button = qobject_cast<const QAbstractButton*>(cw);
        if (!button || !button->isCheckable())
            return false;
        ++choices;
    }
    return choices >= 2;
}

// The visible widgets a column layout holds, top to bottom (nested layouts opened).
void columnWidgets(QLayout* layout, std::vector<QWidget*>& out) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget()) {
            if (!w->isHidden())
                out.push_back(w);
        } else if (QLayout* inner = item->layout()) {
            columnWidgets(inner, out);
        }
    }
}

bool isColumn(const QLayout* layout) {
    const auto* box = qobject_cast<const QBoxLayout*>(layout);
    return box && (box->direction() == QBoxLayout::TopToBottom ||
                   box->direction() == QBoxLayout::BottomToTop);
}

// The label and the field a column starts with, or nulls.
std::pair<QLabel*, QWidget*> labelledField(QLayout* column) {
    std::vector<QWidget*> widgets;
    columnWidgets(column, widgets);
    if (widgets.size() < 2)
        return {};
    auto* label = qobject_cast<QLabel*>(widgets[0]);
    if (!label || !isField(widgets[1]))
        return {};
    return {label, widgets[1]};
}

void fieldRowsIn(QLayout* layout, std::vector<LookFinding>& out) {
    auto* box = qobject_cast<QBoxLayout*>(layout);
    if (box && !isColumn(box)) {
        std::vector<std::pair<QLabel*, QWidget*>> fields;
        for (int i = 0; i < box->count(); ++i) {
            QLayoutItem* item = box->itemAt(i);
            QLayout* column = nullptr;
            if (QWidget* w = item->widget()) {
                if (!w->isHidden() && w->layout() && isColumn(w->layout()))
                    column = w->layout();
            } else if (item->layout() && isColumn(item->layout())) {
                column = item->layout();
            }
            if (!column)
                continue;
            const auto pair = labelledField(column);
            if (pair.first)
                fields.push_back(pair);
        }
        const auto placed = [](QWidget* w) {
            return QRect(w->mapTo(w->window(), QPoint()), w->size());
        };
        for (std::size_t i = 1; i < fields.size(); ++i) {
            const QRect first = placed(fields.front().second);
            const QRect other = placed(fields[i].second);
            if (std::abs(other.height() - first.height()) <= 1 &&
                std::abs(other.top() - first.top()) <= 1 &&
                std::abs(other.bottom() - first.bottom()) <= 1)
                continue;
            out.push_back(finding(
                fields[i].second, fields[i].first->text(),
                QStringLiteral("its field stands %1 px high from y %2 to %3 beside the field of "
                               "'%4', %5 px high from y %6 to %7: the row's fields are not one "
                               "line")
                    .arg(other.height())
                    .arg(other.top())
                    .arg(other.bottom())
                    .arg(fields.front().first->text())
                    .arg(first.height())
                    .arg(first.top())
                    .arg(first.bottom())));
        }
    }
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layout->itemAt(i)->layout())
            fieldRowsIn(inner, out);
}

}  // namespace

std::vector<LookFinding> checkFieldRows(QWidget* root) {
    std::vector<LookFinding> out;
    if (!root || !root->isVisible())
        return out;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets)
        if (w->isVisible() && w->layout())
            fieldRowsIn(w->layout(), out);
    return out;
}

// ---- style sheet radii ----
//
// The style sheets are read as Qt reads them for this purpose: rules of selectors (type, .Class,
// #name, [property="value"], pseudo-states) and their declarations; a sheet without braces is
// the widget's own declarations. A rule's radii count for a widget its last compound selector
// matches while the earlier ones match its ancestors in order. Qt's rule for the corners: when
// the two radii along a side add up to more than that side, both corners of that side are
// drawn square.

namespace {

struct SheetRule {
    QStringList selectors;  // empty: the widget's own declarations (a sheet without braces)
    std::vector<std::pair<QString, QString>> declarations;
};

QString withoutComments(QString sheet) {
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return sheet.remove(comment);
}

std::vector<std::pair<QString, QString>> declarationsOf(const QString& block) {
    std::vector<std::pair<QString, QString>> out;
    for (const QString& part : block.split(u';', Qt::SkipEmptyParts)) {
        const int colon = part.indexOf(u':');
        if (colon <= 0)
            continue;
        out.emplace_back(part.left(colon).trimmed().toLower(), part.mid(colon + 1).trimmed());
    }
    return out;
}

std::vector<SheetRule> parseSheet(const QString& text) {
    std::vector<SheetRule> rules;
    const QString sheet = withoutComments(text);
    if (!sheet.contains(u'{')) {
        if (!sheet.trimmed().isEmpty())
            rules.push_back({{}, declarationsOf(sheet)});
        return rules;
    }
    int at = 0;
    while (true) {
        const int open = sheet.indexOf(u'{', at);
        if (open < 0)
            break;
        const int close = sheet.indexOf(u'}', open);
        if (close < 0)
            break;
        SheetRule rule;
        for (const QString& s : sheet.mid(at, open - at).split(u',', Qt::SkipEmptyParts))
            if (!s.trimmed().isEmpty())
                rule.selectors << s.trimmed();
        rule.declarations = declarationsOf(sheet.mid(open + 1, close - open - 1));
        rules.push_back(std::move(rule));
        at = close + 1;
    }
    return rules;
}

// Whether one compound selector ("QPushButton#start:hover", "QFrame[kind=\"chip\"]") matches
// `w`; pseudo-states are taken as matching.
bool compoundMatches(const QString& compound, const QWidget* w) {
    static const QRegularExpression part(QStringLiteral(
        R"re(^([A-Za-z_*][\w\-]*)|#([\w\-]+)|\.([\w\-]+)|\[\s*([\w\-]+)\s*=\s*"?([^"\]]*)"?\s*\]|\[\s*([\w\-]+)\s*\]|:!?[\w\-]+)re"));
    int at = 0;
    while (at < compound.size()) {
        const QRegularExpressionMatch m =
            part.match(compound, at, QRegularExpression::NormalMatch,
                       at == 0 ? QRegularExpression::NoMatchOption
                               : QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch() || m.capturedStart() != at || m.capturedLength() == 0)
            return false;  // something this reading does not know: not taken as matching
        if (!m.captured(1).isEmpty()) {
            const QString type = m.captured(1);
            if (type != QStringLiteral("*")) {
                QString name = type;
                name.replace(QStringLiteral("--"), QStringLiteral("::"));
                if (!w->inherits(name.toLatin1().constData()))
                    return false;
            }
        } else if (!m.captured(2).isEmpty()) {
            if (w->objectName() != m.captured(2))
                return false;
        } else if (!m.captured(3).isEmpty()) {
            QString name = m.captured(3);
            name.replace(QStringLiteral("--"), QStringLiteral("::"));
            if (QString::fromLatin1(w->metaObject()->className()) != name)
                return false;
        } else if (!m.captured(4).isEmpty()) {
            const QVariant v = w->property(m.captured(4).toLatin1().constData());
            const QString value = v.typeId() == QMetaType::Bool
                                      ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                      : v.toString();
            if (!v.isValid() || value != m.captured(5))
                return false;
        } else if (!m.captured(6).isEmpty()) {
            if (!w->property(m.captured(6).toLatin1().constData()).isValid())
                return false;
        }
        at = m.capturedEnd();
    }
    return true;
}

// Whether `selector` reaches `w`: its last compound matches `w`, the earlier ones ancestors of
// it in order. Sub-controls are left out.
bool selectorMatches(QString selector, const QWidget* w) {
    if (selector.contains(QStringLiteral("::")))
        return false;
    selector.replace(u'>', u' ');
    const QStringList compounds = selector.split(u' ', Qt::SkipEmptyParts);
    if (compounds.isEmpty() || !compoundMatches(compounds.last(), w))
        return false;
    const QWidget* up = w->parentWidget();
    for (int i = static_cast<int>(compounds.size()) - 2; i >= 0; --i) {
        while (up && !compoundMatches(compounds[i], up))
            up = up->parentWidget();
        if (!up)
            return false;
        up = up->parentWidget();
    }
    return true;
}

double pixels(const QString& value) {
    static const QRegularExpression number(QStringLiteral(R"(^\s*(-?\d+(?:\.\d+)?)\s*(px)?)"));
    const QRegularExpressionMatch m = number.match(value);
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

// Whether a declaration paints a box: a background or a border that shows.
bool paintsBox(const QString& name, const QString& value) {
    const QString v = value.trimmed().toLower();
    if (name.contains(QStringLiteral("radius")))
        return false;
    if (v.isEmpty() || v == QStringLiteral("none") || v == QStringLiteral("transparent") ||
        v.startsWith(QStringLiteral("0")) || v.contains(QStringLiteral("rgba(0,0,0,0)")))
        return false;
    if (name.startsWith(QStringLiteral("background")))
        return true;
    if (name.startsWith(QStringLiteral("border")) && !name.endsWith(QStringLiteral("style")) &&
        !name.endsWith(QStringLiteral("color")))
        return !v.contains(QStringLiteral("none"));
    return false;
}

struct Radii {
    double topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
    bool box = false;
};

void applyDeclarations(const std::vector<std::pair<QString, QString>>& declarations, Radii& r) {
    for (const auto& [name, value] : declarations) {
        if (paintsBox(name, value))
            r.box = true;
        const double px = pixels(value);
        if (name == QStringLiteral("border-radius")) {
            r.topLeft = std::max(r.topLeft, px);
            r.topRight = std::max(r.topRight, px);
            r.bottomLeft = std::max(r.bottomLeft, px);
            r.bottomRight = std::max(r.bottomRight, px);
        } else if (name == QStringLiteral("border-top-left-radius")) {
            r.topLeft = std::max(r.topLeft, px);
        } else if (name == QStringLiteral("border-top-right-radius")) {
            r.topRight = std::max(r.topRight, px);
        } else if (name == QStringLiteral("border-bottom-left-radius")) {
            r.bottomLeft = std::max(r.bottomLeft, px);
        } else if (name == QStringLiteral("border-bottom-right-radius")) {
            r.bottomRight = std::max(r.bottomRight, px);
        }
    }
}

}  // namespace

std::vector<LookFinding> checkStyleSheetRadii(QWidget* root) {
    std::vector<LookFinding> out;
    if (!root || !root->isVisible())
        return out;
    std::map<const QWidget*, std::vector<SheetRule>> parsed;
    const std::vector<SheetRule> application =
        qApp ? parseSheet(qApp->styleSheet()) : std::vector<SheetRule>{};
    const auto rulesOf = [&](const QWidget* w) -> const std::vector<SheetRule>& {
        auto it = parsed.find(w);
        if (it == parsed.end())
            it = parsed.emplace(w, parseSheet(w->styleSheet())).first;
        return it->second;
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!w->isVisible() || w->width() < 1 || w->height() < 1 || w->visibleRegion().isEmpty())
            continue;
        Radii r;
        for (const SheetRule& rule : application)
            for (const QString& s : rule.selectors)
                if (selectorMatches(s, w)) {
                    applyDeclarations(rule.declarations, r);
                    break;
                }
        for (const QWidget* holder = w; holder; holder = holder->parentWidget()) {
            if (holder->styleSheet().isEmpty())
                continue;
            for (const SheetRule& rule : rulesOf(holder)) {
                if (rule.selectors.isEmpty()) {
                    if (holder == w)
                        applyDeclarations(rule.declarations, r);
                    continue;
                }
                for (const QString& s : rule.selectors)
                    if (selectorMatches(s, w)) {
                        applyDeclarations(rule.declarations, r);
                        break;
                    }
            }
        }
        if (!r.box)
            continue;
        const double wide = w->width(), high = w->height();
        QStringList sides;
        if (r.topLeft + r.topRight > wide || r.bottomLeft + r.bottomRight > wide)
            sides << QStringLiteral("%1 px wide").arg(w->width());
        if (r.topLeft + r.bottomLeft > high || r.topRight + r.bottomRight > high)
            sides << QStringLiteral("%1 px high").arg(w->height());
        if (sides.isEmpty())
            continue;
        const double radius = std::max({r.topLeft, r.topRight, r.bottomLeft, r.bottomRight});
        out.push_back(finding(w, ownText(w),
                              QStringLiteral("a style sheet asks a %1 px corner radius of a box "
                                             "%2: Qt draws those corners square")
                                  .arg(radius)
                                  .arg(sides.join(QStringLiteral(" and ")))));
    }
    return out;
}

// ---- labels of switches ----

namespace {

// A switch: a check box or another checkable button that shows no text of its own.
bool isSwitch(const QWidget* w) {
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    return b && b->isCheckable() && b->text().trimmed().isEmpty();
}

struct SwitchLabel {
    QLabel* label;
    QRect box;    // the switch, in the window
    QRect text;   // the label, in the window
};

}  // namespace

std::vector<LookFinding> checkSwitchLabelSizes(QWidget* root) {
    std::vector<LookFinding> out;
    if (!root || !root->isVisible())
        return out;
    QWidget* window = root->window();
    const auto inWindow = [window](const QWidget* w) {
        return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    };
    std::vector<QRect> switches;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->isVisible() && isSwitch(b))
            switches.push_back(inWindow(b));
    std::vector<SwitchLabel> pairs;
    for (QLabel* l : root->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().trimmed().isEmpty())
            continue;
        // An icon glyph at a row's end (a menu row's arrow) is no switch's label.
        if (QFontInfo(l->font()).family() == QLatin1String("Material Icons"))
            continue;
        const QRect text = inWindow(l);
        for (const QRect& box : switches) {
            const int gap = box.left() - text.right() - 1;
            if (gap >= -1 && gap <= 16 && std::abs(box.center().y() - text.center().y()) <= 4) {
                pairs.push_back({l, box, text});
                break;
            }
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const SwitchLabel& a, const SwitchLabel& b) {
        return a.text.left() < b.text.left();
    });
    std::vector<bool> grouped(pairs.size(), false);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (grouped[i])
            continue;
        std::vector<std::size_t> row{i};
        grouped[i] = true;
        for (std::size_t j = i + 1; j < pairs.size(); ++j) {
            const SwitchLabel& last = pairs[row.back()];
            if (grouped[j] || std::abs(pairs[j].box.center().y() - last.box.center().y()) > 3)
                continue;
            if (pairs[j].text.left() - last.box.right() > 4 * std::max(1, last.box.width()))
                continue;
            row.push_back(j);
            grouped[j] = true;
        }
        if (row.size() < 2)
            continue;
        std::map<int, int> sizes;
        for (std::size_t k : row) {
            pairs[k].label->ensurePolished();
            ++sizes[QFontInfo(pairs[k].label->font()).pixelSize()];
        }
        if (sizes.size() < 2)
            continue;
        const int common = std::max_element(sizes.begin(), sizes.end(), [](auto a, auto b) {
                               return a.second < b.second;
                           })->first;
        for (std::size_t k : row) {
            const int size = QFontInfo(pairs[k].label->font()).pixelSize();
            if (size != common)
                out.push_back(finding(pairs[k].label, pairs[k].label->text(),
                                      QStringLiteral("a switch's label at %1 px beside the row's "
                                                     "other switch labels at %2 px")
                                          .arg(size)
                                          .arg(common)));
        }
    }
    return out;
}

// ---- tool buttons' lines ----

namespace {

QImage rendered(QWidget* w, bool children) {
    QImage image(w->size() * w->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(w->devicePixelRatioF());
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(),
              children ? QWidget::DrawWindowBackground | QWidget::DrawChildren
                       : QWidget::RenderFlags(QWidget::DrawWindowBackground));
    return image;
}

struct ButtonLines {
    QToolButton* button;
    std::optional<double> iconMiddle;  // in the window, in pixels; none when nothing is drawn
    std::optional<int> textTop;        // in the window, in pixels
};

std::optional<ButtonLines> linesOf(QToolButton* b) {
    const QString text = b->text();
    const QIcon icon = b->icon();
    const bool signalsWere = b->blockSignals(true);
    b->setText(QStringLiteral("H"));
    const QImage withText = rendered(b, true);
    b->setText(QString());
    const QImage withIcon = rendered(b, true);
    QPixmap clear(b->iconSize() * b->devicePixelRatioF());
    clear.setDevicePixelRatio(b->devicePixelRatioF());
    clear.fill(Qt::transparent);
    b->setIcon(QIcon(clear));
    const QImage bare = rendered(b, false);
    b->setIcon(icon);
    b->setText(text);
    b->blockSignals(signalsWere);
    const QRect textInk = inkBetween(withText, withIcon);
    const QRect iconInk = inkBetween(withIcon, bare);
    const qreal scale = withText.devicePixelRatio() > 0 ? withText.devicePixelRatio() : 1.0;
    const int top = b->mapTo(b->window(), QPoint(0, 0)).y();
    ButtonLines lines{b, std::nullopt, std::nullopt};
    if (!iconInk.isEmpty())
        lines.iconMiddle = top + (iconInk.top() + iconInk.bottom() + 1) / 2.0 / scale;
    if (!textInk.isEmpty())
        lines.textTop = top + static_cast<int>(textInk.top() / scale);
    return lines;
}

}  // namespace

std::vector<LookFinding> checkToolButtonLines(QWidget* root) {
    std::vector<LookFinding> out;
    if (!root || !root->isVisible())
        return out;
    std::map<QWidget*, std::vector<QToolButton*>> byParent;
    for (QToolButton* b : root->findChildren<QToolButton*>())
        if (b->isVisible() && b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon &&
            !b->text().trimmed().isEmpty() && !b->icon().isNull() && b->parentWidget() &&
            !b->visibleRegion().isEmpty())
            byParent[b->parentWidget()].push_back(b);
    // The rows: buttons of one parent whose heights overlap (a grid's rows apart).
    std::vector<std::vector<QToolButton*>> rows;
    for (auto& [parent, siblings] : byParent) {
        std::sort(siblings.begin(), siblings.end(), [](QToolButton* a, QToolButton* b) {
            return a->geometry().top() < b->geometry().top();
        });
        for (QToolButton* b : siblings) {
            if (!rows.empty() && rows.back().front()->parentWidget() == parent &&
                b->geometry().top() <= rows.back().front()->geometry().bottom())
                rows.back().push_back(b);
            else
                rows.push_back({b});
        }
    }
    for (const std::vector<QToolButton*>& buttons : rows) {
        if (buttons.size() < 2)
            continue;
        std::vector<ButtonLines> lines;
        for (QToolButton* b : buttons)
            if (const auto l = linesOf(b))
                lines.push_back(*l);
        if (lines.size() < 2)
            continue;
        // The line most of the row keeps (none when fewer than two draw the part).
        const auto commonest = [&](auto value) -> std::optional<int> {
            std::map<int, int> count;
            for (const ButtonLines& l : lines)
                if (const auto v = value(l))
                    ++count[static_cast<int>(std::lround(*v))];
            int n = 0;
            for (const auto& [line, times] : count)
                n += times;
            if (n < 2)
                return std::nullopt;
            return std::max_element(count.begin(), count.end(),
                                    [](auto a, auto b) { return a.second < b.second; })
                ->first;
        };
        const auto iconLine = commonest([](const ButtonLines& l) { return l.iconMiddle; });
        const auto textLine = commonest(
            [](const ButtonLines& l) { return l.textTop ? std::optional<double>(*l.textTop) : std::nullopt; });
        for (const ButtonLines& l : lines) {
            QStringList off;
            if (iconLine && l.iconMiddle && std::abs(*l.iconMiddle - *iconLine) > 1.5)
                off << QStringLiteral("its icon's middle at y %1, the row's at %2")
                           .arg(*l.iconMiddle)
                           .arg(*iconLine);
            if (textLine && l.textTop && std::abs(*l.textTop - *textLine) > 1)
                off << QStringLiteral("its text's capitals from y %1, the row's from %2")
                           .arg(*l.textTop)
                           .arg(*textLine);
            if (!off.isEmpty())
                out.push_back(finding(l.button, withoutShortcutMarks(l.button->text()),
                                      QStringLiteral("off its row's lines: ") +
                                          off.join(QStringLiteral("; "))));
        }
    }
    return out;
}

// ---- chips in a column ----

namespace {

// A label on a rounded fill of its own style sheet.
bool isChip(QLabel* l) {
    if (!l->isVisible() || l->text().trimmed().isEmpty() || l->styleSheet().isEmpty())
        return false;
    Radii r;
    for (const SheetRule& rule : parseSheet(l->styleSheet())) {
        bool mine = rule.selectors.isEmpty();
        for (const QString& s : rule.selectors)
            mine = mine || selectorMatches(s, l);
        if (mine)
            applyDeclarations(rule.declarations, r);
    }
    bool filled = false;
    for (const SheetRule& rule : parseSheet(l->styleSheet()))
        for (const auto& [name, value] : rule.declarations)
            filled = filled || (name.startsWith(QStringLiteral("background")) && paintsBox(name, value));
    return filled && std::max({r.topLeft, r.topRight, r.bottomLeft, r.bottomRight}) > 0;
}

}  // namespace

std::vector<LookFinding> checkChipWidths(QWidget* root) {
    std::vector<LookFinding> out;
    if (!root || !root->isVisible())
        return out;
    QWidget* window = root->window();
    // Whether something of the chip's row starts right after it (within 24 px, beside it): a
    // chip with nothing after it (a badge at a card's corner) moves nothing.
    const auto followed = [](QLabel* chip) {
        const QRect c = chip->geometry();
        for (QWidget* w : chip->parentWidget()->findChildren<QWidget*>()) {
            if (w == chip || !w->isVisible() || w->isAncestorOf(chip))
                continue;
            const QRect r(w->mapTo(chip->parentWidget(), QPoint(0, 0)), w->size());
            if (r.left() > c.right() && r.left() - c.right() <= 24 && r.top() < c.bottom() &&
                r.bottom() > c.top())
                return true;
        }
        return false;
    };
    // Chips of sibling rows, by the rows' common parent and the chips' left edge.
    std::map<std::pair<QWidget*, int>, std::vector<QLabel*>> columns;
    for (QLabel* l : root->findChildren<QLabel*>()) {
        QWidget* row = l->parentWidget();
        if (!row || !row->parentWidget() || !isChip(l) || !followed(l))
            continue;
        columns[{row->parentWidget(), l->mapTo(window, QPoint(0, 0)).x()}].push_back(l);
    }
    for (auto& [key, chips] : columns) {
        std::set<QWidget*> rows;
        for (QLabel* c : chips)
            rows.insert(c->parentWidget());
        if (rows.size() < 2)
            continue;
        int widest = 0;
        for (QLabel* c : chips)
            widest = std::max(widest, c->width());
        for (QLabel* c : chips)
            if (widest - c->width() > 1)
                out.push_back(finding(c, c->text(),
                                      QStringLiteral("a chip %1 px wide in a column of chips up "
                                                     "to %2 px wide: what follows it starts "
                                                     "%3 px before the others' do")
                                          .arg(c->width())
                                          .arg(widest)
                                          .arg(widest - c->width())));
    }
    return out;
}

}  // namespace korvex::test
