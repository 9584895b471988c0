#pragma once

#include <QString>

class QWidget;

namespace korvex {

class BackgroundJob;

// What the progress says while a PDF report is built.
inline constexpr const char* kPdfProgressTitle = "Generating PDF report...";

// The progress of a long job in `host`'s window while it runs: a card near the window's foot
// with a title, a bar that counts the job's steps once it reports how many there are (a busy bar
// before), and "Cancel" when the job can be cancelled. The window stays usable meanwhile (no
// modal layer: the card alone is painted as the bar moves); the card goes when the job ends, or
// with `host` when that goes first. Null `host` or job: nothing is shown and null is returned.
QWidget* showJobProgress(QWidget* host, BackgroundJob* job, const QString& title,
                         bool cancellable = true);

}  // namespace korvex
