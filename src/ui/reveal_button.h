#pragma once

#include <QColor>
#include <QToolButton>

class QLineEdit;

namespace korvex {

// The eye beside a password or PIN field: a crossed eye while the field hides what was typed, an
// open eye while it shows it; a press turns between the two. It is a checkable button (checked:
// shown) that Tab reaches and Space presses, named for what a press does ("Show password").
class RevealButton : public QToolButton {
    Q_OBJECT
public:
    // Starts with the field hidden. `what` names the secret in the tooltip ("password", "PIN");
    // `ink` is the eye's colour on the ground behind it.
    RevealButton(QLineEdit* field, const QString& what, const QColor& ink, QWidget* parent = nullptr);

    // The glyph of the icon face for the state: open eye while shown, crossed eye while hidden.
    static char16_t glyphFor(bool shown);
    static constexpr int kGlyphPixels = 22;

    bool isShown() const { return isChecked(); }
    char16_t glyph() const { return glyphFor(isShown()); }

private:
    void reveal(bool shown);

    QLineEdit* field_;
    QString what_;
    QColor ink_;
};

}  // namespace korvex
