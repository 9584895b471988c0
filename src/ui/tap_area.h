#pragma once

#include <QAbstractButton>

namespace korvex {

// A transparent button that holds other widgets (icon, texts) and reacts to a click or tap
// anywhere on it, and to Space from the keyboard. It draws only a focus frame.
class TapArea : public QAbstractButton {
public:
    explicit TapArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A one-line label that cuts its text with an ellipsis when it is too wide.
class ElidedLabel : public QWidget {
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

}  // namespace korvex
