#include "ui/job_progress_panel.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/jobs/background_job.h"

namespace korvex {

namespace {

constexpr int kMargin = 16;
constexpr int kMaxWidth = 420;
// Above the transient messages' place at the window's foot.
constexpr int kBottomOffset = 80;

// The card over the window's content; it keeps its place as the window is resized.
class JobProgressCard : public QFrame {
public:
    explicit JobProgressCard(QWidget* window) : QFrame(window), window_(window) {
        // A second job's card stands above the cards already shown, never over them.
        for (QObject* child : window->children())
            if (auto* card = dynamic_cast<JobProgressCard*>(child); card && card->isVisible())
                stack_ = std::max(stack_, card->stack_ + 1);
        window->installEventFilter(this);
    }
    void place() {
        if (!window_)
            return;
        const int w = std::min(kMaxWidth, std::max(window_->width() - 2 * kMargin, 0));
        const int h = sizeHint().height();
        setGeometry((window_->width() - w) / 2,
                    std::max(window_->height() - h - kBottomOffset - stack_ * (h + 8), 0), w, h);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize)
            place();
        return QFrame::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> window_;
    int stack_ = 0;
};

}  // namespace

QWidget* showJobProgress(QWidget* host, BackgroundJob* job, const QString& title,
                         bool cancellable) {
    if (!host || !job)
        return nullptr;
    auto* card = new JobProgressCard(host->window());
    card->setObjectName(QStringLiteral("jobProgressPanel"));
    card->setFrameShape(QFrame::StyledPanel);
    // Fixed light colours, as the program's other panels, so the text reads in both themes. The
    // card is opaque (square, filled), so the busy bar's frames repaint the card alone, never
    // the screen under it.
    QPalette palette = card->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, QColor(0x1F, 0x29, 0x37));
    palette.setColor(QPalette::ButtonText, QColor(0x1F, 0x29, 0x37));
    card->setPalette(palette);
    card->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    auto* label = new QLabel(card);
    label->setObjectName(QStringLiteral("jobProgressTitle"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(title);
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(14);
    label->setFont(f);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* bar = new QProgressBar(card);
    bar->setObjectName(QStringLiteral("jobProgressBar"));
    bar->setRange(0, 0);  // busy until the job says how much there is
    bar->setTextVisible(false);
    row->addWidget(bar, 1);
    if (cancellable) {
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), card);
        cancel->setObjectName(QStringLiteral("jobProgressCancel"));
        QObject::connect(cancel, &QPushButton::clicked, job, [job, cancel] {
            cancel->setEnabled(false);
            job->cancel();
        });
        row->addWidget(cancel);
    }
    layout->addWidget(label);
    layout->addLayout(row);
    QObject::connect(job, &BackgroundJob::progressChanged, bar, [bar](int done, int total) {
        if (total <= 0) {
            bar->setRange(0, 0);
            return;
        }
        bar->setRange(0, total);
        bar->setValue(std::min(done, total));
    });
    QObject::connect(job, &BackgroundJob::ended, card, [card] {
        card->hide();
        card->deleteLater();
    });
    // The card hangs off the window: it goes with the screen that started the job too, rather
    // than stay over whatever comes next until the job notices (the modal layer does the same).
    if (host != host->window())
        QObject::connect(host, &QObject::destroyed, card, [card] {
            card->hide();
            card->deleteLater();
        });
    card->place();
    card->show();
    card->raise();
    return card;
}

}  // namespace korvex
