#pragma once

#include <QScrollArea>

namespace korvex {

// A row that scrolls sideways (a strip of chips, of cards): never scrolls up and down, and is as
// tall as its content plus its horizontal bar, whatever font, padding or style the content takes
// later, so that nothing in it is cut at the bottom.
class HorizontalStrip : public QScrollArea {
    Q_OBJECT

public:
    explicit HorizontalStrip(QWidget* parent = nullptr);

    // The content row; the strip follows its height from now on.
    void setStripWidget(QWidget* row);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int stripHeight() const;
};

}  // namespace korvex
