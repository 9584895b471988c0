#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

#include "review/review_actions.h"

// The files of the page capture: the pages' pictures as one PDF, and where it may be written.
namespace korvex {

inline constexpr double kCapturePixelRatio = 3.0;
inline const QString kCapturePngName = QStringLiteral("review_session_page.png");

// One A4 page per picture, without margins, the picture centred and scaled to fit with its
// proportions kept: portrait for a picture at least as tall as it is wide, else landscape.
// Empty bytes when there is no picture or one is null.
QByteArray captureToPdf(const std::vector<QImage>& pages);

// Writes bytes as `name` directly inside `folder` (through a temporary file, so a failure
// leaves an earlier capture of that name); done with the path, or failed when the name would
// lead outside the folder or the write fails.
ActionOutcome writeCaptureFile(const QString& folder, const QString& name, const QByteArray& bytes);

}  // namespace korvex
