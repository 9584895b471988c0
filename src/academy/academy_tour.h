#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

// The Academy's guided tour without widgets: the ten slides, the figures their texts quote from
// the competition data files, filling the placeholders, and what the carousel's buttons do.
namespace korvex {

// The figures the slides quote. `isSample`: the bundled results are synthetic (the championship
// file's "metadata" says "sample": true), so the slides say "sample" where they would say "real".
struct AcademyStats {
    long long totalEntries = 0;
    long long totalCompetitions = 0;
    long long totalOpponents = 0;
    long long totalFinalists = 0;
    long long finalsAPM = 0;
    long long finalsAPW = 0;
    long long finalsARM = 0;
    long long finalsARW = 0;
    long long rankMeAthletes = 0;
    long long beginnerCount = 0;
    long long amateurCount = 0;
    long long proCount = 0;
    long long eliteCount = 0;
    long long championCount = 0;
    std::string latestDate;
    bool isSample = false;

    // The figures used when the data files cannot be read (recorded wording).
    static AcademyStats fallback();
    bool operator==(const AcademyStats&) const = default;
};

struct AcademySlideSection {
    std::string heading;  // empty: no heading
    std::string body;     // a template; empty: no body
    // Rows of cells (templates); the first row is the header.
    std::optional<std::vector<std::vector<std::string>>> table;
};

struct AcademySlide {
    std::string key;  // "intro", a mode key, or "closing"
    int index = 0;    // 1..8 for the modes, 0 for the intro and the closing slide
    std::optional<std::string> pressureLabel;
    std::optional<std::string> emoji;
    std::string title;
    std::string subtitle;  // a template
    std::vector<AcademySlideSection> sections;
    std::optional<std::string> ctaLabel;
    std::optional<std::string> launchKey;
    bool showDismissToggle = false;
    bool isClosing = false;  // the primary button closes the tour
};

namespace academy_tour {

inline constexpr const char* kFallbackLatestDate = "April 2026";

// The ten slides in tour order, worded as recorded.
const std::vector<AcademySlide>& slides();
// The slide of `key`; the intro for a key no slide has.
const AcademySlide& slideFor(const std::string& key);
// The slide as it is shown for the stats: with sample data, the texts that call the data real
// say "sample" instead; recorded data leaves the slide as it is.
AcademySlide worded(const AcademySlide& slide, const AcademyStats& stats);

// Every placeholder ("{statsTotalEntries}" ... "{statsLatestDate}") replaced; any other name in
// braces stays.
std::string renderTemplate(const std::string& text, const AcademyStats& stats);
// 19553 -> "19,553".
std::string formatThousands(long long n);
// "November 2025" for the newest "date" of the decoded championship file's competitions;
// "April 2026" when there is none or the file is not as expected.
std::string extractLatestDate(const Json& championshipFile);

// Reads the 26 data files (championship, four finals, twenty shadow-opponent files, difficulty
// levels) and counts; throws on any file that cannot be read or is not as expected.
AcademyStats computeStats();

// --- The carousel's decisions ----------------------------------------------------------------

inline constexpr int kPageCount = 10;
inline constexpr int kPageMoveMs = 280;

// What a slide's buttons do inside the tour.
struct SlideActions {
    enum class Primary { none, closeTour, launch };
    Primary primary = Primary::none;
    std::optional<std::string> launchKey;
    bool next = false;  // "Skip → next mode"
    bool skip = false;  // "Skip tour" (the intro)
};
SlideActions tourActions(const AcademySlide& slide);

// Whether closing the tour records the dismissal: only a closing that means it ("Skip tour",
// "Got it, let's go") with the toggle ticked; the close button never does.
bool closeRecordsDismissal(bool dismissAction, bool dontShowAgain);
// Whether opening a mode from the tour records the dismissal first.
bool launchRecordsDismissal(bool dontShowAgain, bool storedDismissed);

// The carousel's maximum card width for a screen width.
int maxCardWidth(int screenWidth);

}  // namespace academy_tour
}  // namespace korvex
