#pragma once

#include <QFont>
#include <QImage>
#include <QString>

namespace korvex::pdf {

// The faces of every PDF report: Liberation Sans regular and bold, shipped in the data folder's
// "fonts" and embedded (as subsets) in each document, so the text stays extractable and looks
// the same everywhere. A file that does not load is logged once; the report then uses the
// system's sans face.
namespace ReportFonts {

inline constexpr const char* kRegularFile = "LiberationSans-Regular.ttf";
inline constexpr const char* kBoldFile = "LiberationSans-Bold.ttf";
// DejaVu Sans, for the characters Liberation Sans lacks (the arrows ↗ ↘).
inline constexpr const char* kFallbackFile = "DejaVuSans.ttf";

// Loads both files once; true when both loaded.
bool ensureLoaded();
// The face at `points` (one PDF unit at the reports' 72 dpi).
QFont regular(double points);
QFont bold(double points);
// The family as loaded, empty when the file did not load.
QString regularFamily();
QString boldFamily();

}  // namespace ReportFonts

// The product logo of the report headers ("logotransparent.png" in the data folder). A null
// image when it is missing or unreadable; that is logged in one line and the header goes without.
QImage loadReportLogo();

// The web address printed in report footers: the station's support web address as its settings
// give it (readSupportContacts), empty when none is set.
QString reportWebAddress();

}  // namespace korvex::pdf
