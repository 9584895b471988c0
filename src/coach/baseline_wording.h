#pragma once

#include <string>

namespace korvex::coach {

// Whom the coach credits its baseline figures to. The shipped baselines are synthetic sample
// figures (BaselineRepository::isSample): while they are loaded, no text may pass them off as
// figures of real shooters. Every text of the card, the report and the PDF pages that cites a
// baseline takes its words from here, so the two sets of words cannot drift apart.
struct BaselineWording {
    std::string competitionShooters;  // "... puts you at the 55th percentile of <this>"
    std::string shooters;             // the one-liner's shorter form of the same
    std::string zoneAverage;          // "Compared to <this> of 31% in this zone"
    std::string averageDrop;          // "<This> is ~0.2 points."
    std::string median;               // "(<this>: 60s)"
    std::string mostShooters;         // "You are shooting faster than <this>."
    std::string rhythmRange;          // "Your rhythm is within <this>."
    std::string groupRank;            // "(top 40% <this>)"
    std::string pdfMedian;            // "<this>: 72s"
    std::string pdfEliteReference;    // "<this>: ~1.2 pts drop across 6 series"
    std::string pdfRanking;           // "<this>: top 40%"
    std::string comparisonTitle;      // the card's and the PDF's comparison section
    std::string footerSource;         // the PDF pages' source line

    // " <The peak sentence>" for the series with the highest baseline mean.
    std::string peakSentence(int series) const;

    bool sample = false;
};

// The recorded baselines' words, or the sample's.
const BaselineWording& baselineWording(bool sample);

}  // namespace korvex::coach
