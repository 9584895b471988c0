#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPen>
#include <QRectF>
#include <QSizeF>

#include "core/enums.h"
#include "core/models/shot.h"
#include "faces/face_geometry.h"

class QPainter;

namespace korvex {

// Fill colours of the faces.
namespace face_colors {
inline constexpr QRgb kPaperConnected = 0xFFFFFFE3;
inline constexpr QRgb kPaper = 0xFFFFFFFF;
inline constexpr QRgb kNewestShot = 0xFF8BC34A;
inline constexpr QRgb kOlderShot = 0xFF6B7280;
inline constexpr QRgb kCornerMarker = 0xFF6B7280;
}  // namespace face_colors

inline constexpr double kMinFaceZoom = 0.1;
inline constexpr double kMaxFaceZoom = 10.0;
// A zoom limited to what a face paints; anything not a number paints at the smallest zoom.
double clampFaceZoom(double zoom);

// The mapping from target millimetres to canvas units: canvas width ÷ k1 × k2 × zoom.
struct FaceScale {
    double k1 = 1;
    double k2 = 1;
    double zoom = 1;
    double at(double canvasWidth) const { return canvasWidth / k1 * k2 * zoom; }
    // The scale of the face drawn for a target type (custom: the precision pistol face).
    static FaceScale forTargetType(TargetType type, double zoom);
};

// The extra inputs of the 10 m faces (training and shadow modes).
struct AirFaceExtras {
    bool showRings = true;
    std::optional<double> spreadCircleRadius{};
    std::optional<double> spreadThreshold{};
    std::optional<double> previousMecX{};
    std::optional<double> previousMecY{};
    std::optional<std::vector<Shot>> spreadShots{};
    std::optional<std::vector<Shot>> opponentShots{};
    double opponentBreathingValue = 1.0;
    std::optional<QColor> shotColorOverride{};
};

// Pictures of single see-through marks laid over a face (the group-size limit and the group's
// circle): a mark that shows again unchanged (same place, size and colours) is drawn once into a
// picture and blended from it while it stays put, since blending a ready picture costs far less
// than filling and stroking a large anti-aliased circle on every repaint. Each mark is one
// picture (a fill or a stroke alone), so the blend gives the very pixels a direct drawing gives.
class MarkCache {
public:
    static constexpr int kSlots = 4;
    // As painter.drawEllipse(at, radius, radius) with that pen and brush, anti-aliased, in slot
    // (0 to kSlots - 1). Draws directly where a picture cannot stand in (a scaled or rotated
    // painter, a device without pixels).
    void drawCircle(QPainter& painter, int slot, const QPointF& at, double radius, const QPen& pen,
                    const QBrush& brush);
    // How many pictures were drawn afresh.
    int renders() const { return renders_; }

private:
    struct Entry {
        QPointF at;
        double radius = 0;
        double penWidth = 0;
        QRgb penColour = 0;
        QRgb brushColour = 0;
        bool pen = false;
        bool brush = false;
        double devicePixelRatio = 1;
        QSize canvas;
        QPoint topLeft;  // in device pixels
        QImage image;    // none when the mark lies off the canvas
        bool rendered = false;
        bool sameMark(const Entry& o) const {
            return at == o.at && radius == o.radius && penWidth == o.penWidth &&
                   penColour == o.penColour && brushColour == o.brushColour && pen == o.pen &&
                   brush == o.brush && devicePixelRatio == o.devicePixelRatio && canvas == o.canvas;
        }
    };
    Entry entries_[kSlots];
    int renders_ = 0;
};

// The picture of a face's static part (paper, black area, rings, numbers, bars) for one size,
// zoom and paper, so that a new shot repaints only the shots. Owned by whoever paints the same
// face again and again (a widget); painting without one draws everything as vectors (PDF).
class FaceCache {
public:
    // How many times the static part was drawn afresh.
    int renders() const { return renders_; }
    void clear() { image_ = QImage(); }
    // The marks laid over the face.
    MarkCache& marks() { return marks_; }
    const MarkCache& marks() const { return marks_; }

private:
    friend class TargetFacePainter;
    struct Key {
        FaceKind kind{};
        int width = 0;
        int height = 0;
        double devicePixelRatio = 1;
        double zoom = 1;
        bool connected = false;
        bool showRings = true;
        bool operator==(const Key&) const = default;
    };
    Key key_{};
    QImage image_;
    int renders_ = 0;
    MarkCache marks_;
};

// One target face with one list of shots: it paints on any QPainter of a given size, the target
// centre at the canvas centre. Built afresh for each picture; holds copies of what it draws.
class TargetFacePainter {
public:
    virtual ~TargetFacePainter() = default;

    const FaceGeometry& geometry() const { return *geometry_; }
    FaceKind kind() const { return geometry_->kind; }
    const std::vector<Shot>& shots() const { return shots_; }
    double zoom() const { return zoom_; }
    bool isConnected() const { return isConnected_; }
    bool isSightingTarget() const { return isSightingTarget_; }
    double calibre() const { return calibre_; }
    const AirFaceExtras& extras() const { return extras_; }
    // The scale at the clamped zoom: overlays laid on this face use it.
    FaceScale faceScale() const;

    // With a cache the static part comes from it (and is stored in it when stale).
    void paint(QPainter& painter, const QSizeF& size, FaceCache* cache = nullptr) const;
    // Whether anything drawn differs from the face that was painted before.
    bool shouldRepaint(const TargetFacePainter& old) const;
    // Where the ring numbers stand on a canvas of `size` (the boxes paint() draws them in, in
    // canvas units): what a chip laid over the face must leave free.
    std::vector<QRectF> numberBoxes(const QSizeF& size) const;

protected:
    TargetFacePainter(FaceKind kind, std::vector<Shot> shots, double zoom, bool isConnected,
                      bool isSightingTarget, double calibre, AirFaceExtras extras);

private:
    bool isAirFace() const;
    void paintStatic(QPainter& painter, const QSizeF& size, double scale) const;
    void paintDynamic(QPainter& painter, const QSizeF& size, double scale, MarkCache* marks) const;
    FaceCache::Key cacheKey(const QSizeF& size, double devicePixelRatio) const;

    const FaceGeometry* geometry_;
    std::vector<Shot> shots_;
    double zoom_;
    bool isConnected_;
    bool isSightingTarget_;
    double calibre_;
    AirFaceExtras extras_;
};

class AirPistolTargetPainter : public TargetFacePainter {
public:
    AirPistolTargetPainter(std::vector<Shot> shots, double zoom, bool isConnected,
                           bool isSightingTarget, AirFaceExtras extras = {});
};

class AirRifleTargetPainter : public TargetFacePainter {
public:
    AirRifleTargetPainter(std::vector<Shot> shots, double zoom, bool isConnected,
                          bool isSightingTarget, AirFaceExtras extras = {});
};

class Rifle50mTargetPainter : public TargetFacePainter {
public:
    Rifle50mTargetPainter(std::vector<Shot> shots, double zoom, bool isConnected,
                          bool isSightingTarget, double calibre);
};

class StandardPistolTargetPainter : public TargetFacePainter {
public:
    StandardPistolTargetPainter(std::vector<Shot> shots, double zoom, bool isConnected,
                                bool isSightingTarget, double calibre);
};

class RapidFirePistolTargetPainter : public TargetFacePainter {
public:
    RapidFirePistolTargetPainter(std::vector<Shot> shots, double zoom, bool isConnected,
                                 bool isSightingTarget, double calibre);
};

// Named inputs of the factory.
struct FaceOptions {
    bool isConnected = false;
    bool isSightingTarget = false;
    AirFaceExtras extras{};  // passed to the 10 m faces only
    std::optional<StageType25m> stageType25m{};
};

class TargetPainterFactory {
public:
    // The face of an event; only the 10 m faces take the extras.
    static std::unique_ptr<TargetFacePainter> createPainter(EventType event,
                                                            std::vector<Shot> shots, double zoom,
                                                            const FaceOptions& options = {});
    // The face for callers that know only the target type. The 10 m faces get the ring and
    // spread inputs, never opponents or a colour override.
    static std::unique_ptr<TargetFacePainter> createLegacyPainterFromMatchEnums(
        bool isConnected, std::vector<Shot> shots, TargetType type, double zoom,
        bool isSightingTarget = false, AirFaceExtras extras = {});
    // The face kind and shot diameter chosen for an event.
    static FaceKind faceFor(EventType event, std::optional<StageType25m> stage);
    static double calibreFor(EventType event);
};

}  // namespace korvex
