#include "support/painted_items.h"

#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QTextItem>
#include <climits>
#include <map>

namespace korvex::test {
namespace {

// A paint engine that draws nothing and notes the texts and pictures it is asked to draw. A
// widget rendered onto it runs its own paintEvent (and its style's) unchanged, so what is noted
// is exactly what it paints on screen, with the painter's state at that moment.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    QWidget* widget = nullptr;  // the widget being painted
    qreal fade = 1;             // its opacity effects, multiplied
    PaintedItems* out = nullptr;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    // Shapes and fills are not noted: the covers are measured on their pixels.
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}

    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        if (item.text().isEmpty())
            return;  // a run of glyphs without characters: nothing to draw again
        PaintedText t;
        t.widget = widget;
        t.text = item.text();
        t.font = item.font();
        // The painter filled what its font left unset from the widget's font; marked as set, the
        // font draws the same glyphs on any other painter (whose own font would fill them).
        t.font.setResolveMask(QFont::AllPropertiesResolved);
        t.colour = state->pen().color();
        t.colour.setAlphaF(t.colour.alphaF() * state->opacity() * fade);
        t.origin = p;
        t.transform = state->transform();
        const QRectF line(p.x(), p.y() - item.ascent(), item.width(),
                          item.ascent() + item.descent());
        t.box = t.transform.mapRect(line).toAlignedRect();
        noteClip(t);
        out->texts.push_back(std::move(t));
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
        addPicture(r, pm.toImage(), sr);
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags) override {
        addPicture(r, image, sr);
    }

private:
    // The active painter's clip, from its logical coordinates into the window's.
    void noteClip(PaintedText& t) const {
        const QPainter* active = painter();
        if (!active || !active->hasClipping())
            return;
        t.clipped = true;
        t.clip = state->transform().map(active->clipPath());
    }
    void addPicture(const QRectF& r, const QImage& image, const QRectF& sr) {
        PaintedPicture pic;
        pic.widget = widget;
        pic.rect = state->transform().mapRect(r).toAlignedRect();
        pic.image = image;
        pic.source = sr;
        pic.opacity = state->opacity() * fade;
        out->pictures.push_back(std::move(pic));
    }
};

// A device of a window's size that paints through the recording engine, with the window's
// resolution so that fonts resolve as on screen.
class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(const QWidget* window) : window_(window) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
                return window_->width();
            case PdmHeight:
                return window_->height();
            case PdmWidthMM:
                return window_->widthMM();
            case PdmHeightMM:
                return window_->heightMM();
            case PdmDpiX:
                return window_->logicalDpiX();
            case PdmDpiY:
                return window_->logicalDpiY();
            case PdmPhysicalDpiX:
                return window_->physicalDpiX();
            case PdmPhysicalDpiY:
                return window_->physicalDpiY();
            case PdmDepth:
                return 32;
            case PdmNumColors:
                return INT_MAX;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QWidget* window_;
};

// The opacity the widget shows with through the opacity effects on it and its ancestors.
qreal fadeOf(const QWidget* w) {
    qreal f = 1;
    for (const QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget())
        if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(p->graphicsEffect());
            e && e->isEnabled())
            f *= e->opacity();
    return f;
}

}  // namespace

QRect inWindow(const QWidget* w, const QRect& rect) {
    QRect r = rect;
    const QWidget* child = w;
    while (!child->isWindow()) {
        r.translate(child->pos());
        const QWidget* parent = child->parentWidget();
        if (!parent)
            break;
        r &= parent->rect();
        child = parent;
    }
    return r;
}

PaintedItems paintedItems(QWidget* root) {
    PaintedItems out;
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    std::map<QWidget*, std::vector<QWidget*>> byWindow;
    std::map<QWidget*, qreal> fades;
    for (QWidget* w : widgets) {
        if (!w->isVisible() || w->size().isEmpty())
            continue;
        const qreal fade = fadeOf(w);
        if (fade < 0.05)
            continue;
        fades[w] = fade;
        byWindow[w->window()].push_back(w);
    }
    std::vector<QPointer<QGraphicsEffect>> setAside;
    for (const auto& [window, shown] : byWindow)
        for (QWidget* w : shown)
            if (QGraphicsEffect* e = w->graphicsEffect(); e && e->isEnabled()) {
                e->setEnabled(false);
                setAside.emplace_back(e);
            }
    for (const auto& [window, shown] : byWindow) {
        RecordingDevice device(window);
        device.engine.out = &out;
        QPainter painter(&device);
        for (QWidget* w : shown) {
            device.engine.widget = w;
            device.engine.fade = fades[w];
            w->render(&painter, w->mapTo(window, QPoint()), QRegion(w->rect()),
                      QWidget::RenderFlags());
        }
    }
    for (const QPointer<QGraphicsEffect>& e : setAside)
        if (e)
            e->setEnabled(true);
    return out;
}

QImage inkMask(const PaintedText& text, const QRect& within) {
    QImage mask(within.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    if (mask.isNull() || !text.widget)
        return mask;
    // Fonts given in points resolve by the device's resolution: the widget's, as on screen.
    mask.setDotsPerMeterX(qRound(text.widget->logicalDpiX() / 0.0254));
    mask.setDotsPerMeterY(qRound(text.widget->logicalDpiY() / 0.0254));
    QPainter p(&mask);
    p.setTransform(text.transform * QTransform::fromTranslate(-within.x(), -within.y()));
    p.setFont(text.font);
    p.setPen(Qt::black);
    p.drawText(text.origin, text.text);
    return mask;
}

QImage drawnImage(const PaintedPicture& picture) {
    QImage out(picture.rect.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (out.isNull())
        return out;
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(picture.rect.size())), picture.image, picture.source);
    return out;
}

}  // namespace korvex::test
