#pragma once

#include <QColor>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QString>
#include <string>
#include <vector>

// The pieces the Shadow Finals picker, browser and history are drawn with: the dark palette,
// plain-text labels that elide recorded names, icon glyphs and choice chips.
namespace korvex {
class BottomSheet;
}

namespace korvex::shadow_widgets {

// Material Icons codepoints not in ui/material_icons.h.
inline constexpr char16_t kHistoryGlyph = 0xe889;
inline constexpr char16_t kShuffleGlyph = 0xe043;
inline constexpr char16_t kSearchOffGlyph = 0xea76;
inline constexpr char16_t kFlashOnGlyph = 0xe3e7;
inline constexpr char16_t kTrophyGlyph = 0xea23;

QColor gold();
QColor win();
QColor loss();
QColor tie();
QColor lightGreen();
QColor amber();
QColor eventBlue();
QColor background();  // the page
QColor card();        // cards and sheets
QColor white(double opacity);
QString css(const QColor& colour);
QString qs(const std::string& text);

// A one-line plain-text label that shortens its text with an ellipsis to its width (the full
// text as tooltip); it never widens its row.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, const QColor& colour, int pixelSize, bool bold = false,
                QWidget* parent = nullptr);
    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    QString full_;
};

// A plain-text label in `colour` at a pixel size; word-wrapped when `wrap`.
QLabel* label(const QString& text, const QColor& colour, int pixelSize, bool bold = false,
              bool wrap = false, QWidget* parent = nullptr);
// A score figure in the display face.
QLabel* score(const QString& text, const QColor& colour, int pixelSize, bool bold = true,
              QWidget* parent = nullptr);
// An icon glyph.
QLabel* glyph(char16_t codepoint, const QColor& colour, int pixelSize, QWidget* parent = nullptr);

// A choice chip: selected in `selectedColour` with a white label, otherwise dark with a faint
// border and a dimmed label; a disabled chip is dimmer still.
QPushButton* chip(const QString& text, QWidget* parent = nullptr);
void styleChip(QPushButton* chip, bool selected, const QColor& selectedColour);

// Gives an open sheet the dark card colour and rounded top corners under its grab handle.
void darkenSheet(BottomSheet* sheet);
// The thin dark scroll bars of the lists.
QString scrollBarStyle();

}  // namespace korvex::shadow_widgets
