#include "shadow/ui/shadow_match_gap_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "core/format.h"
#include "shadow/shadow_match_service.h"
#include "ui/app_fonts.h"
#include "ui/responsive.h"

namespace korvex {

namespace {

const QColor kAhead(0x4C, 0xAF, 0x50);
const QColor kBehind(0xEF, 0x53, 0x50);
const QColor kTied(0xFF, 0xB3, 0x00);

QColor statusColor(double gap) {
    return shadowMatchIsTie(gap) ? kTied : gap > 0 ? kAhead : kBehind;
}

QString rgba(QColor c, int alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

class GapBar : public QWidget {
public:
    GapBar(QWidget* owner, std::function<std::pair<double, double>()> totals)
        : QWidget(owner), totals_(std::move(totals)) {
        setFixedHeight(5);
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
        const QRectF seg = ShadowMatchGapWidget::segment(user, opp, w, h);
        if (!seg.isEmpty()) {
            QColor c = statusColor(user - opp);
            c.setAlpha(180);
            p.setBrush(c);
            p.drawRoundedRect(seg, 4, 4);
        }
    }

private:
    std::function<std::pair<double, double>()> totals_;
};

}  // namespace

ShadowMatchGapWidget::ShadowMatchGapWidget(ShadowMatchService& service, QWidget* parent)
    : QWidget(parent), service_(&service) {
    setObjectName(QStringLiteral("shadowMatchGap"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(2);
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
    QPointer<ShadowMatchService> s = service_;
    bar_ = new GapBar(this, [s]() -> std::pair<double, double> {
        return s ? std::pair{s->userTotal(), s->opponentTotal()} : std::pair{0.0, 0.0};
    });
    bar_->setObjectName(QStringLiteral("gapBar"));
    column->addWidget(bar_);
    connect(&service, &ShadowMatchService::changed, this, &ShadowMatchGapWidget::refresh);
    connect(&service, &ShadowMatchService::isActiveChanged, this, &ShadowMatchGapWidget::refresh);
    connect(&service, &ShadowMatchService::sessionChanged, this, &ShadowMatchGapWidget::refresh);
    refresh();
}

int ShadowMatchGapWidget::decimalsFor(const ShadowMatchService& service) {
    return service.isIntegerScoring() ? 0 : 1;
}

QString ShadowMatchGapWidget::statusText(double userTotal, double opponentTotal, int decimals) {
    const double gap = userTotal - opponentTotal;
    if (shadowMatchIsTie(gap))
        return QStringLiteral("= TIED");
    return QString::fromUtf8(gap > 0 ? "\u25B2 " : "\u25BC ") +
           QString::fromStdString(format::fixed(std::abs(gap), decimals)) +
           (gap > 0 ? QStringLiteral(" ahead") : QStringLiteral(" behind"));
}

QRectF ShadowMatchGapWidget::segment(double userTotal, double opponentTotal, double width,
                                     double height) {
    const double gap = userTotal - opponentTotal;
    if (shadowMatchIsTie(gap) || !std::isfinite(gap))
        return {};
    const double fill = std::clamp(std::abs(gap) / kFullScale, 0.0, 1.0);
    const double length = fill * width / 2;
    return gap > 0 ? QRectF(width / 2, 0, length, height)
                   : QRectF(width / 2 - length, 0, length, height);
}

void ShadowMatchGapWidget::refresh() {
    if (!service_ || !service_->isActive()) {
        hide();
        return;
    }
    const double user = service_->userTotal();
    const double opp = service_->opponentTotal();
    const int decimals = decimalsFor(*service_);
    const QColor color = statusColor(user - opp);
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const int radius = std::max(2, static_cast<int>(std::lround(r.cardRadius() / 2)));
    bar_->setFixedHeight(std::max(3, static_cast<int>(std::lround(0.6 * r.tinyPadding()))));
    setStyleSheet(QStringLiteral("#shadowMatchGap { background: #1E1E1E; border: 1px solid %1; "
                                 "border-radius: %2px; }")
                      .arg(rgba(color, 80))
                      .arg(radius));
    user_->setText(QString::fromStdString(format::fixed(user, decimals)));
    user_->setStyleSheet(QStringLiteral("color: white;"));
    opponent_->setText(QString::fromStdString(format::fixed(opp, decimals)));
    opponent_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,138);"));
    status_->setText(statusText(user, opp, decimals));
    status_->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(color, 255)));
    show();
    bar_->update();
}

}  // namespace korvex
