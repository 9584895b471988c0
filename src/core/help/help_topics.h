#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace korvex {

// The picture at the front of a topic's card, by what the topic is about; the help screen draws
// each from the icon face.
enum class HelpIcon {
    // Getting started and the scoring screen
    person, start, target, pin, layout, grid, fullscreen, zoom, sighting, timer, toggles,
    floatingCard,
    // Events, the toolbar and training
    event, practice, finals, systemControls, led, paper, review, announcements, followThrough,
    rhythm, stamina,
    // The academy and its modes
    academy, threshold, group, chase, certificate, shadowMatch, shadowFinals, championship,
    ranking, kxFinals, academyTour,
    // Analysis, the headband, hardware and connection
    trends, timing, fatigue, comparison, pdf, history, headbandSetup, focus, focusAnalysis,
    headband, calibration, firmware, connectionMode, directMode, rangeMode, lanMode, networkScan,
    // Troubleshooting and about
    trouble, contact, about, version, trademark, privacy, licences,
};

// One topic of the built-in guide. The title also selects the two topics that show a panel in
// place of their body (contact support, open-source licences).
struct HelpTopic {
    HelpIcon icon;  // drawn in the category's colour
    QString title;
    QString subtitle;  // may be empty
    QString category;
    QString body;  // may hold line breaks; searched
};

struct HelpCategory {
    QString name;
    std::uint32_t color;  // 0xAARRGGBB
};

namespace help_text {
inline constexpr const char* kScreenTitle = "Help & Guide";
inline constexpr const char* kSearchHint = "Search topics...";
inline constexpr const char* kAll = "All";
inline constexpr const char* kTopicsSuffix = " topics";
inline constexpr const char* kNoTopics = "No topics found";
inline constexpr const char* kContactSupport = "Contact Support";
inline constexpr const char* kOpenSourceLicenses = "Open-Source Licenses";
inline constexpr const char* kVersionAndUpdates = "Version & Updates";
inline constexpr const char* kViewLicenses = "View Licenses";
inline constexpr const char* kPendingVersion = "...";
inline constexpr const char* kUnknownVersion = "unknown";
}  // namespace help_text

// The colour of a category without one of its own ("All" included).
inline constexpr std::uint32_t kDefaultCategoryColor = 0xFF374151;

// The filter row's categories in order, "All" first (13 in all).
const std::vector<HelpCategory>& helpCategories();
std::uint32_t helpCategoryColor(const QString& category);

// The 66 topics in list order. The "Version & Updates" body quotes versionText; "Contact
// Support" and "About Korvex" name the station's support contacts as its settings give them now.
std::vector<HelpTopic> helpTopics(const QString& versionText);

// The version text of the guide: version, "+" and build number; "unknown" when either is
// missing.
QString helpVersionText(const QString& version, const QString& buildNumber);

// One row of the support contact panel: what it shows and what a tap opens.
struct ContactRow {
    enum class Kind { phone, email, web };
    Kind kind;
    QString display;  // "+44 20 7946 0000", the mail address, or the web address shown
    QString link;     // "tel:+442079460000", "https://<domain>"; empty for the mail row, which
                      // opens a new support mail instead
};

// The station's support contacts (readSupportContacts): its telephone rows, the mail row, the
// web row, in that order, each only when set; empty when none is.
std::vector<ContactRow> supportContactRows();

}  // namespace korvex
