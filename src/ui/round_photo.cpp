/*
 * Shows a photo, or a person glyph when there is none, inside a circle, with an optional camera
 * badge, and emits clicked when a press and release count as a click. setPhoto decodes the file
 * once and keeps the image; paintEvent hands it to paintDisc, which works only from its arguments
 * and so can draw a disc with another painter too.
 */
#include "ui/round_photo.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/app_fonts.h"

namespace korvex {

namespace {
const QColor kAccentGrey(0xFF6B7280);
constexpr char16_t kPerson = 0xe7fd;
constexpr char16_t kPersonOutline = 0xe7ff;  // the default avatar of women's profiles
constexpr char16_t kCamera = 0xe3af;
}  // namespace

RoundPhoto::RoundPhoto(int size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
}

void RoundPhoto::setDiameter(int size) {
    if (size == size_)
        return;
    size_ = size;
    setFixedSize(size, size);
    update();
}

void RoundPhoto::setPhoto(const std::optional<std::string>& path, bool isMale) {
    male_ = isMale;
    // Dropping the old image first means an empty path or a failed read leaves a null image, which
    // paintDisc draws as the glyph.
    image_ = QImage();
    if (path && !path->empty()) {
        QImageReader reader(QString::fromStdString(*path));
        // Applies the orientation stored in the file's metadata, so a photo taken sideways is
        // shown upright.
        reader.setAutoTransform(true);
        image_ = reader.read();
    }
    update();
}

void RoundPhoto::paintDisc(QPainter& p, const QRectF& box, const QImage& image, bool isMale) {
    // Saved and restored so that the circular clip, font and pen do not leak into what the caller
    // paints next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(box);
    if (image.isNull()) {
        p.fillPath(circle, kAccentGrey);
        AppFonts::ensureLoaded();
        p.setFont(AppFonts::icons(box.height() * 0.6));
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, QString(QChar(isMale ? kPerson : kPersonOutline)));
    } else {
        p.setClipPath(circle);
        const QSize side(qRound(box.width()), qRound(box.height()));
        // A list paints the same photo on every repaint: an image already at its size is drawn
        // as it is.
        const bool fitted = (image.width() == side.width() && image.height() <= side.height()) ||
                            (image.height() == side.height() && image.width() <= side.width());
        // The whole image is fitted inside the box, not cropped to fill it: in a 100 pixel box,
        // 800 by 400 becomes 100 by 50 and is drawn 25 pixels down, leaving the strips above and
        // below unpainted.
        const QImage scaled =
            fitted ? image : image.scaled(side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(QPointF(box.x() + (box.width() - scaled.width()) / 2,
                            box.y() + (box.height() - scaled.height()) / 2),
                    scaled);
    }
    p.restore();
}

void RoundPhoto::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintDisc(p, QRectF(0, 0, size_, size_), image_, male_);
    if (badge_) {
        const int d = 28;
        // The badge sits flush in the lower right corner: for a size of 100 it covers 72 to 100 on
        // both axes.
        const QRectF disc(size_ - d, size_ - d, d, d);
        p.setBrush(kAccentGrey);
        p.setPen(Qt::NoPen);
        p.drawEllipse(disc);
        p.setFont(AppFonts::icons(20));
        p.setPen(Qt::white);
        p.drawText(disc, Qt::AlignCenter, QString(QChar(kCamera)));
    }
}

void RoundPhoto::mousePressEvent(QMouseEvent* e) {
    click_.press(*e);
}

void RoundPhoto::mouseReleaseEvent(QMouseEvent* e) {
    if (click_.release(*e, rect()))
        emit clicked();
}

}  // namespace korvex
