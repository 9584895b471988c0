#include "shadow/ui/shadow_finals_gap_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "shadow/shadow_finals_service.h"
#include "ui/app_fonts.h"

namespace korvex {

namespace {

const QColor kAhead(0x4C, 0xAF, 0x50);
const QColor kBehind(0xEF, 0x53, 0x50);
const QColor kTied(0xFF, 0xB3, 0x00);
const QColor kGold(0xD4, 0xA0, 0x17);

bool isTied(double gap) {
    return std::abs(gap) < 0.05;
}

QColor statusColor(double gap) {
    return isTied(gap) ? kTied : gap > 0 ? kAhead : kBehind;
}

QString rgba(QColor c, int alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

class GapBar : public QWidget {
public:
    explicit GapBar(ShadowFinalsGapWidget* owner, std::function<std::pair<double, double>()> totals,
                    double fullScale)
        : QWidget(owner), totals_(std::move(totals)), fullScale_(fullScale) {
        setFixedHeight(6);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width();
        const double h = height();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 15));
        p.drawRoundedRect(QRectF(0, 0, w, h), 4, 4);
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawRect(QRectF(w / 2 - 0.5, 0, 1, h));
        const auto [user, opp] = totals_();
        const QRectF seg = ShadowFinalsGapWidget::segment(user, opp, fullScale_, w, h);
        if (!seg.isEmpty()) {
            QColor c = statusColor(user - opp);
            c.setAlpha(180);
            p.setBrush(c);
            p.drawRoundedRect(seg, 4, 4);
        }
    }

private:
    std::function<std::pair<double, double>()> totals_;
    double fullScale_;
};

}  // namespace

ShadowFinalsGapWidget::ShadowFinalsGapWidget(ShadowFinalsService& service, double fullScale,
                                             QWidget* parent)
    : QWidget(parent), service_(&service), fullScale_(fullScale) {
    setObjectName(QStringLiteral("shadowFinalsGap"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    const auto label = [](QFont f) {
        auto* l = new QLabel;
        l->setTextFormat(Qt::PlainText);
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    user_ = label(AppFonts::display(18));
    status_ = label(font());
    opponent_ = label(AppFonts::display(18));
    user_->setObjectName(QStringLiteral("gapUserTotal"));
    status_->setObjectName(QStringLiteral("gapStatus"));
    opponent_->setObjectName(QStringLiteral("gapOpponentTotal"));
    row->addWidget(user_);
    row->addStretch(1);
    row->addWidget(status_);
    row->addStretch(1);
    row->addWidget(opponent_);
    column->addLayout(row);
    QPointer<ShadowFinalsService> s = service_;
    bar_ = new GapBar(
        this,
        [s]() -> std::pair<double, double> {
            return s ? std::pair{s->userTotal(), s->opponentTotal()} : std::pair{0.0, 0.0};
        },
        fullScale_);
    bar_->setObjectName(QStringLiteral("gapBar"));
    column->addWidget(bar_);
    connect(&service, &ShadowFinalsService::changed, this, &ShadowFinalsGapWidget::refresh);
    connect(&service, &ShadowFinalsService::isActiveChanged, this, &ShadowFinalsGapWidget::refresh);
    refresh();
}

QString ShadowFinalsGapWidget::statusText(double userTotal, double opponentTotal) {
    const double gap = userTotal - opponentTotal;
    if (isTied(gap))
        return QStringLiteral("= TIED");
    return QString::fromUtf8(gap > 0 ? "\u25B2 " : "\u25BC ") +
           QString::fromStdString(format::fixed(std::abs(gap), 1)) +
           (gap > 0 ? QStringLiteral(" ahead") : QStringLiteral(" behind"));
}

QRectF ShadowFinalsGapWidget::segment(double userTotal, double opponentTotal, double fullScale,
                                      double width, double height) {
    const double gap = userTotal - opponentTotal;
    if (isTied(gap) || !(fullScale > 0))
        return {};
    const double fill = std::clamp(std::abs(gap) / fullScale, 0.0, 1.0);
    const double length = fill * width / 2;
    return gap > 0 ? QRectF(width / 2, 0, length, height)
                   : QRectF(width / 2 - length, 0, length, height);
}

void ShadowFinalsGapWidget::refresh() {
    if (!service_ || !service_->isActive()) {
        hide();
        return;
    }
    const double user = service_->userTotal();
    const double opp = service_->opponentTotal();
    const double gap = user - opp;
    const QColor color = statusColor(gap);
    setStyleSheet(QStringLiteral("#shadowFinalsGap { background: #1E1E1E; border: 1px solid %1; "
                                 "border-radius: 8px; }")
                      .arg(rgba(isTied(gap) ? kGold : color, 120)));
    user_->setText(QString::fromStdString(format::fixed(user, 1)));
    user_->setStyleSheet(QStringLiteral("color: white;"));
    opponent_->setText(QString::fromStdString(format::fixed(opp, 1)));
    opponent_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,138);"));
    status_->setText(statusText(user, opp));
    status_->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(color, 255)));
    show();
    bar_->update();
}

}  // namespace korvex
