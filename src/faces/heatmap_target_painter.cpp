#include "faces/heatmap_target_painter.h"

#include "faces/dot_stamp.h"
#include "faces/target_faces.h"

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QPainter>
#include <map>

namespace korvex {

HeatmapTargetPainter::HeatmapTargetPainter(std::vector<std::pair<double, double>> positions,
                                           EventType eventType, double zoom)
    : positions_(std::move(positions)),
      eventType_(eventType),
      zoom_(zoom),
      alphas_(alphas(positions_)) {}

double HeatmapTargetPainter::effectiveScaleForEvent(EventType event, double width, double zoom) {
    switch (event) {
        case EventType::airPistol10m:
            return width / 204.0 * 1.25 * zoom;
        case EventType::airRifle10m:
            return width / 96.0 * 2.0 * zoom;
        case EventType::sportsPistol25m:
        case EventType::standardPistol25m:
        case EventType::centreFire25m:
        case EventType::freePistol50m:
            return width / 522.5 * zoom;
        case EventType::rapidFire25m:
            return width / 550.0 * 0.9 * zoom;
        case EventType::rifleProne50m:
        case EventType::rifle3P50m:
            return width / 300.0 * 1.8 * zoom;
    }
    return width / 522.5 * zoom;
}

double HeatmapTargetPainter::dotDiameterMm(EventType event) {
    // A dot is one pellet or bullet wide, as the target faces draw a shot.
    return TargetPainterFactory::calibreFor(event);
}

namespace {

// Neighbour counts through a k-d tree of the finite positions. A node whose box lies wholly
// inside the disc round the query counts all its points at once, so a tight group (every pair
// within the radius, which defeats a grid) costs one visit per query; a node wholly outside is
// skipped. Only points near the rim are tested one by one, with the same distance test as the
// pairwise loop, so the counts are exactly those of comparing every pair.
class NeighbourTree {
public:
    explicit NeighbourTree(const std::vector<std::pair<double, double>>& positions)
        : positions_(positions) {
        for (std::size_t i = 0; i < positions.size(); ++i)
            if (std::isfinite(positions[i].first) && std::isfinite(positions[i].second))
                order_.push_back(i);
        if (!order_.empty())
            build(0, order_.size());
        // The leaves' points side by side in tree order, so a leaf is read without a jump.
        sorted_.reserve(order_.size());
        for (std::size_t k : order_)
            sorted_.push_back(positions_[k]);
    }

    // Positions (the query's own included) within `radius` of position `i`.
    int countWithin(std::size_t i, double radius) const {
        if (nodes_.empty())
            return 0;
        const double qx = positions_[i].first;
        const double qy = positions_[i].second;
        // A margin on both sides keeps the whole-node decisions clear of rounding; what falls
        // in between is tested point by point.
        const double inner = radius * radius * (1 - 1e-9);
        const double outer = radius * radius * (1 + 1e-9);
        int count = 0;
        std::vector<std::size_t>& stack = stack_;
        stack.assign(1, 0);
        while (!stack.empty()) {
            const Node& node = nodes_[stack.back()];
            stack.pop_back();
            const double nx = std::max({node.minX - qx, 0.0, qx - node.maxX});
            const double ny = std::max({node.minY - qy, 0.0, qy - node.maxY});
            if (nx * nx + ny * ny > outer)
                continue;
            const double fx = std::max(qx - node.minX, node.maxX - qx);
            const double fy = std::max(qy - node.minY, node.maxY - qy);
            if (fx * fx + fy * fy < inner) {
                count += static_cast<int>(node.end - node.begin);
                continue;
            }
            if (node.left == kNone) {
                for (std::size_t k = node.begin; k < node.end; ++k) {
                    const double dx = qx - sorted_[k].first;
                    const double dy = qy - sorted_[k].second;
                    // The square decides all but the few pairs right at the rim, which get
                    // the pairwise loop's own test.
                    const double d2 = dx * dx + dy * dy;
                    if (d2 < inner || (d2 <= outer && std::hypot(dx, dy) <= radius))
                        ++count;
                }
                continue;
            }
            stack.push_back(node.left);
            stack.push_back(node.right);
        }
        return count;
    }

    const std::vector<std::size_t>& finite() const { return order_; }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static constexpr std::size_t kLeafSize = 8;
    struct Node {
        double minX, minY, maxX, maxY;
        std::size_t begin, end;
        std::size_t left = kNone, right = kNone;
    };

    // Iterative, so that no input can make the build deep in the call stack.
    void build(std::size_t begin, std::size_t end) {
        struct Pending {
            std::size_t node;
        };
        nodes_.push_back(makeNode(begin, end));
        std::vector<Pending> work{{0}};
        while (!work.empty()) {
            const std::size_t index = work.back().node;
            work.pop_back();
            const Node node = nodes_[index];
            if (node.end - node.begin <= kLeafSize)
                continue;
            const bool alongX = node.maxX - node.minX >= node.maxY - node.minY;
            const std::size_t mid = node.begin + (node.end - node.begin) / 2;
            std::nth_element(order_.begin() + static_cast<std::ptrdiff_t>(node.begin),
                             order_.begin() + static_cast<std::ptrdiff_t>(mid),
                             order_.begin() + static_cast<std::ptrdiff_t>(node.end),
                             [&](std::size_t a, std::size_t b) {
                                 return alongX ? positions_[a].first < positions_[b].first
                                               : positions_[a].second < positions_[b].second;
                             });
            const std::size_t left = nodes_.size();
            nodes_.push_back(makeNode(node.begin, mid));
            nodes_.push_back(makeNode(mid, node.end));
            nodes_[index].left = left;
            nodes_[index].right = left + 1;
            work.push_back({left});
            work.push_back({left + 1});
        }
    }

    Node makeNode(std::size_t begin, std::size_t end) const {
        Node node{positions_[order_[begin]].first,
                  positions_[order_[begin]].second,
                  positions_[order_[begin]].first,
                  positions_[order_[begin]].second,
                  begin,
                  end};
        for (std::size_t k = begin; k < end; ++k) {
            const auto& p = positions_[order_[k]];
            node.minX = std::min(node.minX, p.first);
            node.maxX = std::max(node.maxX, p.first);
            node.minY = std::min(node.minY, p.second);
            node.maxY = std::max(node.maxY, p.second);
        }
        return node;
    }

    const std::vector<std::pair<double, double>>& positions_;
    std::vector<std::size_t> order_;
    std::vector<std::pair<double, double>> sorted_;
    std::vector<Node> nodes_;
    mutable std::vector<std::size_t> stack_;  // one query's walk, kept between queries
};

}  // namespace

std::vector<int> HeatmapTargetPainter::neighbourCounts(
    const std::vector<std::pair<double, double>>& positions) {
    std::vector<int> neighbours(positions.size(), 0);
    const NeighbourTree tree(positions);
    // A position without a finite place is no one's neighbour and has none.
    for (std::size_t i : tree.finite())
        neighbours[i] = tree.countWithin(i, kNeighbourRadiusMm) - 1;
    return neighbours;
}

std::vector<int> HeatmapTargetPainter::alphas(
    const std::vector<std::pair<double, double>>& positions) {
    const std::vector<int> neighbours = neighbourCounts(positions);
    int most = 1;
    for (int count : neighbours)
        most = std::max(most, count);
    std::vector<int> result;
    result.reserve(neighbours.size());
    for (int count : neighbours) {
        // std::round takes halves away from zero.
        const double alpha = std::round(static_cast<double>(count) / most * 166.0 + 38.0);
        result.push_back(static_cast<int>(std::clamp(alpha, 38.0, 204.0)));
    }
    return result;
}

void HeatmapTargetPainter::paint(QPainter& painter, const QSizeF& size) const {
    if (positions_.empty())
        return;
    const double scale = effectiveScaleForEvent(eventType_, size.width(), zoom_);
    const double radius = dotDiameterMm(eventType_) / 2.0 * scale;
    if (!(radius > 0) || !std::isfinite(radius))
        return;
    const std::vector<int>& alpha = alphas_;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    if (!dot_stamp::usable(painter)) {
        for (std::size_t i = 0; i < positions_.size(); ++i) {
            const auto& [x, y] = positions_[i];
            if (!std::isfinite(x) || !std::isfinite(y))
                continue;
            QColor colour = QColor::fromRgba(kDotColor);
            colour.setAlpha(alpha[i]);
            painter.setBrush(colour);
            painter.drawEllipse(
                QPointF(x * scale + size.width() / 2, y * scale + size.height() / 2), radius,
                radius);
        }
        painter.restore();
        return;
    }
    // Every dot of one opacity is the same picture: drawn once per opacity, then copied.
    std::map<int, dot_stamp::Stamp> stamps;
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        const auto& [x, y] = positions_[i];
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        auto it = stamps.find(alpha[i]);
        if (it == stamps.end()) {
            QColor colour = QColor::fromRgba(kDotColor);
            colour.setAlpha(alpha[i]);
            it = stamps
                     .try_emplace(alpha[i], painter, radius, 0,
                                  [colour](QPainter& p, QPointF c, double r) {
                                      p.setPen(Qt::NoPen);
                                      p.setBrush(colour);
                                      p.drawEllipse(c, r, r);
                                  })
                     .first;
        }
        it->second.draw(painter,
                        QPointF(x * scale + size.width() / 2, y * scale + size.height() / 2));
    }
    painter.restore();
}

}  // namespace korvex
