#include "device_controls/ui/hardware_panels_ui.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "device_controls/ui/device_icons.h"
#include "device_controls/ui/panel_kit.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "ui/bottom_sheet.h"

namespace korvex::device_controls {

namespace {

constexpr QRgb kBlue = 0xFF2196F3;
constexpr QRgb kGreen = 0xFF4CAF50;

QWidget* titleRow(char16_t icon, const QString& title, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new QLabel(QString(QChar(icon)), row);
    glyph->setFont(AppFonts::icons(24));
    h->addWidget(glyph);
    // The face by font, not by style sheet: a label with a style sheet of its own is drawn in
    // the default palette's black, not in the sheet's text colour it sits on.
    auto* text = plainLabel(title, row);
    QFont face = text->font();
    face.setBold(true);
    face.setPixelSize(18);
    text->setFont(face);
    h->addWidget(text, 1);
    return row;
}

void styleChoice(QPushButton* b, bool chosen, QColor fill) {
    // One shade serves both looks: white text on it, and it as text on white.
    fill = readableShade(fill, Qt::white);
    b->setStyleSheet(
        chosen ? QStringLiteral("background:%1; color:white; border-radius:6px; padding:8px;")
                     .arg(css(fill))
               : QStringLiteral("background:white; color:%1; border:1px solid %1; "
                                "border-radius:6px; padding:8px;")
                     .arg(css(fill)));
}

QPushButton* doneButton(QWidget* parent) {
    auto* done = filledButton(QStringLiteral("Done"), QColor::fromRgba(kBlue), Qt::white, parent);
    done->setObjectName(QStringLiteral("done"));
    return done;
}

// Every road that moves a slider's thumb moves the panel's value with it (`moved`), and each
// change is reported once when it ends (`ended`): a drag of the thumb when it is let go; a click
// on the groove (which pages on while the button is held) when the button comes up; a key
// press when the key comes up (its auto-repeat is one change); a wheel notch at once, a wheel
// having no release to wait for. A change made while disconnected is the panel's to ignore.
class SliderFollower : public QObject {
public:
    SliderFollower(QSlider* slider, std::function<void(int)> moved, std::function<void(int)> ended)
        : QObject(slider), slider_(slider), moved_(std::move(moved)), ended_(std::move(ended)) {
        slider->installEventFilter(this);
        connect(slider, &QAbstractSlider::valueChanged, this, [this](int value) {
            moved_(value);
            if (slider_->isSliderDown() || mouseHeld_ || keyHeld_)
                pending_ = true;
            else
                ended_(slider_->value());
        });
        // A drag ends here, whether or not it moved the value: its end value is sent.
        connect(slider, &QAbstractSlider::sliderReleased, this, [this] {
            pending_ = false;
            ended_(slider_->value());
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The slider's own destruction sends it a last focus-out: it is a slider no more by then
        // (its QWidget part is being torn down), so nothing of it is asked.
        if (watched != slider_ || !qobject_cast<QSlider*>(watched))
            return false;
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                mouseHeld_ = true;
                break;
            case QEvent::MouseButtonRelease:
                mouseHeld_ = false;
                // The slider still holds a dragged thumb here; its sliderReleased ends that.
                if (!slider_->isSliderDown())
                    settle();
                break;
            case QEvent::KeyPress:
                keyHeld_ = true;
                break;
            case QEvent::KeyRelease:
                if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
                    keyHeld_ = false;
                    settle();
                }
                break;
            case QEvent::FocusOut:
            case QEvent::Hide:
                mouseHeld_ = keyHeld_ = false;
                if (!slider_->isSliderDown())
                    settle();
                break;
            default:
                break;
        }
        return false;
    }

private:
    void settle() {
        if (!pending_)
            return;
        pending_ = false;
        ended_(slider_->value());
    }

    QSlider* slider_;
    std::function<void(int)> moved_;
    std::function<void(int)> ended_;
    bool mouseHeld_ = false;
    bool keyHeld_ = false;
    bool pending_ = false;
};

template <class Panel>
void openInSheet(QWidget* host, Panel* panel) {
    BottomSheet* sheet = BottomSheet::open(host, panel);
    QObject::connect(panel, &Panel::closeRequested, sheet, &BottomSheet::closeSheet);
}

}  // namespace

// --- Paper ------------------------------------------------------------------------------------

PaperControlsPanel::PaperControlsPanel(PaperControls::Inputs inputs, QWidget* parent)
    : QFrame(parent), controls_(std::move(inputs)) {
    setObjectName(QStringLiteral("paperControlsPanel"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(titleRow(icons::kReceipt, QStringLiteral("Paper Controls"), this));

    auto* drives = new QHBoxLayout;
    v1_ = new QPushButton(QStringLiteral("V1\nDC Motor"), this);
    v2_ = new QPushButton(QStringLiteral("V2\nStepper"), this);
    drives->addWidget(v1_, 1);
    drives->addWidget(v2_, 1);
    v->addLayout(drives);
    connect(v1_, &QPushButton::clicked, this, [this] {
        controls_.switchMode(false);
        refresh();
    });
    connect(v2_, &QPushButton::clicked, this, [this] {
        controls_.switchMode(true);
        refresh();
    });

    value_ = plainLabel({}, this);
    value_->setFont(AppFonts::display(40));
    value_->setAlignment(Qt::AlignCenter);
    v->addWidget(value_);

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setEnabled(controls_.connected());
    v->addWidget(slider_);
    new SliderFollower(
        slider_,
        [this](int value) {
            controls_.sliderMoved(value);
            refresh();
        },
        [this](int value) {
            controls_.sliderReleased(value);
            refresh();
        });

    auto* presetRow = new QHBoxLayout;
    for (std::size_t i = 0; i < PaperControls::presets().size(); ++i) {
        auto* b = new QPushButton(this);
        b->setEnabled(controls_.connected());
        presetRow->addWidget(b, 1);
        presets_ << b;
        connect(b, &QPushButton::clicked, this, [this, i] {
            controls_.presetTapped(static_cast<int>(i));
            refresh();
        });
    }
    v->addLayout(presetRow);
    QPushButton* done = doneButton(this);
    connect(done, &QPushButton::clicked, this, &PaperControlsPanel::closeRequested);
    v->addWidget(done);
    refresh();
}

void PaperControlsPanel::refresh() {
    const bool v2 = controls_.useV2Paper();
    styleChoice(v1_, !v2, QColor::fromRgba(kBlue));
    styleChoice(v2_, v2, QColor::fromRgba(kBlue));
    value_->setText(QString::fromStdString(controls_.valueText()));
    const QSignalBlocker block(slider_);
    if (v2) {
        slider_->setRange(PaperControls::kMinStepTime, PaperControls::kMaxStepTime);
        slider_->setSingleStep(1);
        slider_->setPageStep(1);
    } else {
        slider_->setRange(PaperControls::kMinPaperTime, PaperControls::kMaxPaperTime);
        slider_->setSingleStep(PaperControls::kPaperTimeStep);
        slider_->setPageStep(PaperControls::kPaperTimeStep);
    }
    slider_->setValue(controls_.value());
    const auto lit = controls_.highlightedPreset();
    for (int i = 0; i < presets_.size(); ++i) {
        const auto& p = PaperControls::presets()[static_cast<std::size_t>(i)];
        presets_[i]->setText(QStringLiteral("%1\n%2").arg(
            QString::fromLatin1(p.name), v2 ? QStringLiteral("%1 step").arg(p.stepTime)
                                            : QStringLiteral("%1 ms").arg(p.paperTime)));
        styleChoice(presets_[i], lit == i, QColor::fromRgba(kGreen));
    }
}

PaperControlsPanel* PaperControlsPanel::showFor(QWidget* host, PaperControls::Inputs inputs) {
    auto* panel = new PaperControlsPanel(std::move(inputs));
    openInSheet(host, panel);
    return panel;
}

// --- LED ----------------------------------------------------------------------------------------

LedControlsPanel::LedControlsPanel(LedControls::Inputs inputs, QWidget* parent)
    : QFrame(parent), controls_(std::move(inputs)) {
    setObjectName(QStringLiteral("ledControlsPanel"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(titleRow(icons::kBrightness, QStringLiteral("LED Brightness"), this));
    value_ = plainLabel({}, this);
    value_->setFont(AppFonts::display(40));
    value_->setAlignment(Qt::AlignCenter);
    v->addWidget(value_);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, 100);
    slider_->setEnabled(controls_.connected());
    v->addWidget(slider_);
    new SliderFollower(
        slider_,
        [this](int value) {
            controls_.sliderMoved(value);
            refresh();
        },
        [this](int value) {
            controls_.sliderReleased(value);
            refresh();
        });
    auto* presetRow = new QHBoxLayout;
    for (std::size_t i = 0; i < LedControls::presets().size(); ++i) {
        const auto& p = LedControls::presets()[i];
        auto* b = new QPushButton(
            QStringLiteral("%1\n%2%").arg(QString::fromLatin1(p.name)).arg(p.value), this);
        b->setEnabled(controls_.connected());
        presetRow->addWidget(b, 1);
        presets_ << b;
        connect(b, &QPushButton::clicked, this, [this, i] {
            controls_.presetTapped(static_cast<int>(i));
            refresh();
        });
    }
    v->addLayout(presetRow);
    QPushButton* done = doneButton(this);
    connect(done, &QPushButton::clicked, this, &LedControlsPanel::closeRequested);
    v->addWidget(done);
    refresh();
}

void LedControlsPanel::refresh() {
    value_->setText(QStringLiteral("%1%").arg(controls_.shownValue()));
    const QSignalBlocker block(slider_);
    slider_->setValue(controls_.shownValue());
    const auto lit = controls_.highlightedPreset();
    for (int i = 0; i < presets_.size(); ++i)
        styleChoice(presets_[i], lit == i, QColor::fromRgba(kBlue));
}

LedControlsPanel* LedControlsPanel::showFor(QWidget* host, LedControls::Inputs inputs) {
    auto* panel = new LedControlsPanel(std::move(inputs));
    openInSheet(host, panel);
    return panel;
}

}  // namespace korvex::device_controls
