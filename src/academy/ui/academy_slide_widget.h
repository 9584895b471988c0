#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "academy/academy_tour.h"

class QBoxLayout;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace korvex {

// One slide of the Academy tour: the badge, the pressure chip, the title and subtitle, the
// sections (two columns from 800 px wide, else one), the "Don't show this popup again" toggle
// where the slide has one, and the primary and secondary buttons. The slide scrolls inside; its
// placeholders are filled from the stats and its wording follows them (sample or recorded).
class AcademySlideWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwoColumnWidth = 800;

    struct Actions {
        std::function<void()> onPrimary;
        std::function<void()> onNext;
        std::function<void()> onSkipTour;
        std::function<void(bool)> onDismissChanged;
    };

    AcademySlideWidget(const AcademySlide& slide, const AcademyStats& stats, Actions actions,
                       bool dismissChecked, QWidget* parent = nullptr);

    const AcademySlide& slide() const { return slide_; }
    void setDismissChecked(bool checked);
    bool isTwoColumns() const { return twoColumns_; }
    // The height the whole slide takes at `width` without scrolling (it arranges itself for that
    // width, as it will when it gets it).
    int naturalHeight(int width);

    // What tests press and read (null when the slide has none).
    QPushButton* primaryButton() const { return primary_; }
    QPushButton* secondaryButton() const { return secondary_; }
    QCheckBox* dismissBox() const { return dismissBox_; }
    QWidget* dismissRow() const { return dismissRow_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHead(QWidget* parent);
    QWidget* buildSection(const AcademySlideSection& section, QWidget* parent);
    void arrangeBody(bool twoColumns);
    void arrangeFor(int width);

    AcademySlide slide_;
    AcademyStats stats_;
    Actions actions_;
    bool dismissChecked_;
    QScrollArea* scroll_ = nullptr;
    QGridLayout* body_ = nullptr;
    std::vector<QWidget*> sections_;
    bool twoColumns_ = false;
    bool arranged_ = false;
    QBoxLayout* ctaRow_ = nullptr;
    QCheckBox* dismissBox_ = nullptr;
    QWidget* dismissRow_ = nullptr;
    QPushButton* primary_ = nullptr;
    QPushButton* secondary_ = nullptr;
};

// The Material Icons glyph drawn for a slide's emoji (the text faces have none).
char16_t slideEmojiGlyph(const std::string& emoji);

}  // namespace korvex
