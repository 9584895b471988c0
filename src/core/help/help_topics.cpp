/*
 * Produces the help content as plain data: the categories with their colours, the topics in list
 * order and the support contact rows. Category texts defined once in the anonymous namespace tie
 * these together, since a topic belongs to the category whose text it carries. helpTopics reads
 * the support contacts, takes the version text from its caller and builds the complete list anew,
 * so a result does not follow later changes to either. contactLines feeds two topic bodies, while
 * supportContactRows turns the same contacts into structured rows. The category list is the one
 * value kept between calls.
 */
#include "core/help/help_topics.h"

#include "core/settings/support_contacts.h"

#include <QStringList>
#include <algorithm>

namespace korvex {

namespace {

// Takes bodies put together at run time, such as the one from contactSupportBody. Title, subtitle
// and category arrive as char data and are decoded here, so the topic holds its own text and no
// pointer to the source.
HelpTopic topic(HelpIcon icon, const char* title, const char* subtitle, const char* category,
                const QString& body) {
    // Fields are filled by position. Title, subtitle and category share one type, so swapping two
    // of them still compiles and shows up only as a topic missing from its category.
    return {icon, QString::fromUtf8(title), QString::fromUtf8(subtitle),
            QString::fromUtf8(category), body};
}

// Chosen for literal bodies: a string literal becomes const char* without the user-defined
// conversion that the QString overload would need, so the call is not ambiguous. A QString body
// cannot become const char* and picks the overload above.
HelpTopic topic(HelpIcon icon, const char* title, const char* subtitle, const char* category,
                const char* body) {
    // The body has to be a QString before this call: passing the char pointer on would select this
    // same overload again and recurse without end. UTF-8 matters for the bullets in "Data &
    // Privacy", where U+2022 takes three bytes that Latin-1 would show as three separate
    // characters.
    return topic(icon, title, subtitle, category, QString::fromUtf8(body));
}

// One line per contact set for this station ("Phone: ", "Email: ", "Website: "), or the line
// that says none is.
QStringList contactLines(const SupportContacts& contacts, int phones) {
    QStringList lines;
    // The parameter is an upper limit, not a number of phones that must exist: with a limit of 3
    // and one number set, min(3, 1) gives one line, and with no number the loop does not run. The
    // size is cast to keep the comparison signed, so a limit of zero or below yields no phone
    // lines.
    for (int i = 0; i < std::min<int>(phones, static_cast<int>(contacts.phones.size())); ++i)
        lines << QStringLiteral("Phone: ") + contacts.phones[i].display;
    if (!contacts.email.isEmpty())
        lines << QStringLiteral("Email: ") + contacts.email;
    // web must be tested before the dereference in the next line. Only its display text is used
    // here; the link goes into the row that supportContactRows builds.
    if (contacts.web)
        lines << QStringLiteral("Website: ") + contacts.web->display;
    // This test comes after all three sources, since the fallback stands for none of them being
    // set. A station with no phone but a website keeps its website line and gets no fallback. The
    // list returned is therefore never empty, and both callers join it without a check.
    if (lines.isEmpty())
        lines << QString::fromLatin1(kNoSupportContact);
    return lines;
}

// Leaves room for at most three telephone numbers. A fourth would be left out of this text, while
// supportContactRows makes a row for each number it is given.
QString contactSupportBody(const SupportContacts& contacts) {
    return contactLines(contacts, 3).join('\n');
}

// The program, then who answers for it here: the station's contacts (its first telephone
// number), as the contact panels show them.
QString aboutBody(const SupportContacts& contacts) {
    // The literal ends in two line breaks, which set the contacts off as a paragraph of their own.
    // The 9 is typed by hand and agrees with the nine values of EventType; a change to that enum
    // needs this sentence changed as well. The limit of 1 applies to phones alone, so a station
    // with two phones, an email and a website gets three contact lines here and four in the
    // support topic.
    return QStringLiteral(
               "Korvex is a training app for one shooter, one electronic target and one lane. It "
               "covers 9 ISSF event formats with scoring that knows your target hardware, "
               "analysis after every match, coaching and the VA Dezuzir training hub.\n\n") +
           contactLines(contacts, 1).join('\n');
}

// Inserts the version text unchanged and unchecked: "1.2.0+34" gives the first line "Current
// version: 1.2.0+34", and the placeholder that HelpModel starts with stands in the same spot until
// setVersionText is called.
QString versionBody(const QString& versionText) {
    // QStringLiteral gives the first + a QString operand, because two char literals cannot be
    // added. The adjacent literals after versionText merge into one at compile time, and the blank
    // line at their start separates the advice from the version.
    return QStringLiteral("Current version: ") + versionText +
           "\n\nUpdates are delivered through your app store (Google Play, App Store) or direct "
           "download (DMG for macOS, portable ZIP for Windows). If you're unsure how to update, "
           "contact support.";
}

// These texts serve as keys: HelpModel::matches and helpCategoryColor compare them for equality.
// Using one constant in both the category list and the topics keeps the two identical; a topic
// whose category was spelled differently would match no listed category except "All" and would get
// the default colour. Changing a text here changes it in both places, but a name written inside a
// topic's title or body, such as "VA Dezuzir", is separate text and has to be changed by hand.
constexpr const char* kGettingStarted = "Getting Started";
constexpr const char* kShootingScreen = "Shooting Screen";
constexpr const char* kEventsModes = "Events & Modes";
constexpr const char* kToolbar = "Toolbar";
constexpr const char* kTraining = "Training";
constexpr const char* kAcademy = "VA Dezuzir";
constexpr const char* kAnalysis = "Analysis";
constexpr const char* kLumivo = "Lumivo";
constexpr const char* kHardware = "Hardware";
constexpr const char* kConnection = "Connection";
constexpr const char* kTroubleshooting = "Troubleshooting";
constexpr const char* kAbout = "About";

}  // namespace

// Hands out a reference to one list shared by all callers. It lives until the program ends, so a
// caller may hold on to the reference.
const std::vector<HelpCategory>& helpCategories() {
    // Built on the first call and then kept; C++ initialises a local static once even if several
    // threads arrive together. "All" comes first and is no topic's category: it is the value for
    // which HelpModel::matches skips the category test. The twelve others are the constants above,
    // in the same order. A new constant needs an entry here too, otherwise its topics have no
    // listed category to be selected by and no colour of their own.
    static const std::vector<HelpCategory> categories{
        {help_text::kAll, 0xFF374151}, {kGettingStarted, 0xFF3B82F6},
        {kShootingScreen, 0xFF10B981}, {kEventsModes, 0xFF8B5CF6},
        {kToolbar, 0xFF6366F1},        {kTraining, 0xFFF59E0B},
        {kAcademy, 0xFFEF4444},        {kAnalysis, 0xFF06B6D4},
        {kLumivo, 0xFFEC4899},         {kHardware, 0xFF78716C},
        {kConnection, 0xFF22C55E},     {kTroubleshooting, 0xFFEA580C},
        {kAbout, 0xFF6B7280},
    };
    return categories;
}

std::uint32_t helpCategoryColor(const QString& category) {
    for (const auto& c : helpCategories()) {
        // The comparison is exact and case-sensitive: "Toolbar" gives 0xFF6366F1, while "toolbar"
        // runs through the whole list to the default. The names are distinct, so stopping at the
        // first hit loses nothing.
        if (c.name == category)
            return c.color;
    }
    // A name that is not in the list still yields a colour, so callers need no error path.
    return kDefaultCategoryColor;
}

QString helpVersionText(const QString& version, const QString& buildNumber) {
    // One empty half makes the whole version unknown, so that no half-filled text such as "1.2.0+"
    // or "+34" comes out.
    if (version.isEmpty() || buildNumber.isEmpty())
        return help_text::kUnknownVersion;
    // Evaluation runs left to right from a QString, so '+' is appended as a character: "1.2.0" and
    // "34" give "1.2.0+34".
    return version + '+' + buildNumber;
}

// Gives the same contacts as contactLines, in the same order, but as data: each row holds its
// kind, the text to show and, for phone and web, a link. There is no limit on phones and no
// fallback row, so a station without contacts yields an empty list and the caller must be ready
// for that.
std::vector<ContactRow> supportContactRows() {
    // This read is separate from the one in helpTopics. Topics built earlier keep the contacts
    // they were built with, so after a change these rows can be newer than the topic texts until
    // the topics are rebuilt.
    const SupportContacts contacts = readSupportContacts();
    std::vector<ContactRow> rows;
    // A number has two forms: display is for reading, while dialling goes behind "tel:", the URI
    // scheme for telephone numbers. Rows keep the order of contacts.phones, whose first entry is
    // also the number that the "About Korvex" topic shows.
    for (const SupportPhone& phone : contacts.phones)
        rows.push_back({ContactRow::Kind::phone, phone.display, "tel:" + phone.dialling});
    // The third field stays empty for an email, so a reader of the rows has to go by the kind and
    // not assume that a link is there; the address is in the second field.
    if (!contacts.email.isEmpty())
        rows.push_back({ContactRow::Kind::email, contacts.email, {}});
    if (contacts.web)
        rows.push_back({ContactRow::Kind::web, contacts.web->display, contacts.web->link});
    return rows;
}

// Builds every topic from scratch and returns the list by value, so the caller owns it. The
// version text reaches one topic, the contacts reach two, and the other bodies are fixed. Neither
// input changes the number or order of topics, which is why an index into the list names the same
// topic after a rebuild. What a search finds can change, though, because bodies are searched.
// Three titles come from help_text constants, so their wording is changed there.
std::vector<HelpTopic> helpTopics(const QString& versionText) {
    // Read once, before the list is built, so that the support and about topics show the same
    // contacts.
    const SupportContacts contacts = readSupportContacts();
    // A category's topics need not be adjacent. Counting from 0, "Getting Started" covers 0 to 3
    // and 49, and "Lumivo" covers 42 to 45 and 48, so readers must filter by category rather than
    // take a range. Six troubleshooting topics have an empty subtitle, which no search text
    // matches. Figures in the bodies are typed text and must be kept in agreement by hand: the 24
    // shots of the finals topic are 2 x 5 + 14, and the eight academy modes are three training
    // modules plus five competitions.
    return {
        // Getting Started
        topic(HelpIcon::person, "Player Profiles", "Create and manage shooters", kGettingStarted,
              "Each shooter has a profile with a name, an event and a PIN.\n"
              "Tap a profile to choose it for shooting; use its menu to edit, export or delete "
              "it.\n"
              "Sessions, preferences and training progress all belong to the profile."),
        topic(HelpIcon::start, "Starting a Match", "Pick a mode and shoot", kGettingStarted,
              "Choose a player, then pick a mode in the match selector.\n"
              "Start Match opens the shooting screen; unfinished sessions of the same mode can be "
              "resumed from there."),
        topic(HelpIcon::target, "Target Models", "Which target runs which event", kGettingStarted,
              "The app reads the target's identity when it connects.\n"
              "10m events run on every target; 25m and 50m events need a model that supports "
              "them, otherwise the \"Incompatible Target\" dialog explains why."),
        topic(HelpIcon::pin, "Player PIN", "Protect a profile", kGettingStarted,
              "Every profile carries a PIN, asked before the profile is edited, exported or "
              "deleted.\n"
              "With the PIN requirement on (Security Settings on the player list) it is also "
              "asked before the player is chosen."),
        // Shooting Screen
        topic(HelpIcon::layout, "Screen Layout", "What is where", kShootingScreen,
              "The target face shows your shots; beside it the scoring header holds the totals, "
              "the shot details list every shot and the series grid sums each series.\n"
              "The app bar shows the connection; the toolbar holds the target controls."),
        topic(HelpIcon::grid, "Series Grid", "Scores by series", kShootingScreen,
              "One row per series, one cell per shot, with the series total on request.\n"
              "Sighting shots are collected in their own card above the rows.\n"
              "In the training games the cells show coloured dots: tap one to see its score."),
        topic(HelpIcon::fullscreen, "Fullscreen Target", "The target as large as it gets", kShootingScreen,
              "Fullscreen shows only the target with a clock and a zoom panel.\n"
              "The focus button cycles between the normal, immersive and fullscreen views."),
        topic(HelpIcon::zoom, "Auto-Zoom", "Zoom that follows your group", kShootingScreen,
              "With Auto on, the target zooms after each shot so that the current series fills "
              "the face.\n"
              "A single shot close to the centre zooms in further; a group is framed with a "
              "margin."),
        topic(HelpIcon::sighting, "Sighting Period", "Sighters before the match", kShootingScreen,
              "Matches begin with a sighting period; sighting shots never count.\n"
              "Start your match shots early with the skip button, or let the clock end the "
              "sighting period."),
        topic(HelpIcon::timer, "Match Timer", "Time left in every phase", kShootingScreen,
              "The clock counts down preparation, sighting and match time, with spoken warnings "
              "before each end.\n"
              "In Practice it counts the elapsed time up instead.\n"
              "Pause stops the clock."),
        topic(HelpIcon::toggles, "Scoring Toggles", "Decimal or whole scores", kShootingScreen,
              "Switch between decimal scores (10.9) and whole-ring scores (10).\n"
              "Further switches show or hide the sighting shots and the series totals."),
        topic(HelpIcon::floatingCard, "Floating Shot Info", "The last shot at a glance", kShootingScreen,
              "A small card shows the last shot's score and position.\n"
              "Drag it anywhere on the window; the position is remembered between runs.\n"
              "The fullscreen view has its own compact card."),
        // Events & Modes
        topic(HelpIcon::event, "10m Events", "Air Pistol and Air Rifle", kEventsModes,
              "10m Air Pistol and 10m Air Rifle.\n"
              "Matches of 60 or 40 shots with preparation and sighting periods, Finals, Practice "
              "and every VA Dezuzir mode."),
        topic(HelpIcon::event, "25m Events", "Pistol events timed by the target", kEventsModes,
              "25m Sports Pistol, Standard Pistol, Centre Fire Pistol and Rapid Fire Pistol.\n"
              "The target times every series (red and green phases); the app follows it, totals "
              "series and stages and calls the range commands."),
        topic(HelpIcon::event, "50m Events", "Rifle Prone, Rifle 3P, Free Pistol", kEventsModes,
              "50m Rifle Prone, 50m Rifle 3 Positions and 50m Free Pistol, without a preparation "
              "period.\n"
              "3 Positions is fired kneeling, prone, standing, with sighting before each "
              "position."),
        topic(HelpIcon::practice, "Practice Mode", "No limits, the clock counts up", kEventsModes,
              "Shoot as long as you like: no sighting period, no shot limit, the clock counts "
              "up.\n"
              "Practice sessions are saved like matches."),
        topic(HelpIcon::finals, "Finals Mode", "ISSF Finals format", kEventsModes,
              "5min sighting > 2x5 shots (250s each) > 14 singles (50s each)\n"
              "24 total shots. Not for 50m Free Pistol or Rifle Prone."),
        // Toolbar
        topic(HelpIcon::systemControls, "System Controls", "The target's own settings", kToolbar,
              "Shows the connected target's details and lets you rename it or reset it to its "
              "factory settings.\n"
              "Needs a connected target."),
        topic(HelpIcon::led, "LED Brightness", "Target lighting", kToolbar,
              "Sets the brightness of the target's LEDs in percent.\n"
              "Every change is sent at once and remembered for the player."),
        topic(HelpIcon::paper, "Paper Controls", "Paper feed", kToolbar,
              "Sets the paper feed: the run time of the motor drive (V1) or the step value of "
              "the stepper drive (V2).\n"
              "Changes are sent at once and kept with the player."),
        topic(HelpIcon::review, "Review", "The match report", kToolbar,
              "Opens the Match Report of the session: overview, target analysis, series and "
              "analysis pages.\n"
              "Save it as PDF or PNG, or share it."),
        topic(HelpIcon::announcements, "Announcements", "Spoken scores and commands", kToolbar,
              "The app can speak range commands, stage texts, time warnings and shot scores.\n"
              "Choose what is spoken, the voice, volume and rate in the announcement panel; the "
              "settings are kept per player."),
        // Training
        topic(HelpIcon::followThrough, "Follow Through", "Hold after the shot", kTraining,
              "The target trains your follow-through: set the time in seconds to hold after "
              "each shot, 0 switches it off.\n"
              "Switch it on from the scoring header or the Training panel."),
        topic(HelpIcon::rhythm, "Rhythm Timing", "Timed firing cycles", kTraining,
              "The target runs a cycle of rest, warning and firing time, over and over.\n"
              "The app shows the countdown and counts the shots of each firing window."),
        topic(HelpIcon::stamina, "Stamina Training", "Hold-time drills", kTraining,
              "Hold the aim for a set time in every cycle.\n"
              "Focused keeps the hold time fixed; Progressive and Pyramid change it from cycle "
              "to cycle."),
        // VA Dezuzir
        topic(HelpIcon::academy, "VA Dezuzir", "Training and competition hub", kAcademy,
              "Eight modes in two groups: Training Modules (DU Ruzezuredo, ZA Zevore, Darir Ed) "
              "and Competition (Vovivi Rurad, Shadow Finals, Championship Sim, Revi Va, KX "
              "Finals).\n"
              "Open it from the match selector with a 10m Air Pistol or Air Rifle player.\n"
              "Every card has a \"What is this?\" button."),
        topic(HelpIcon::threshold, "DU Ruzezuredo", "Shot-by-shot threshold", kAcademy,
              "Every shot must reach your stage's score threshold.\n"
              "Build streaks to move up the stages; each shot shows as a green or red dot, tap "
              "it to see the score."),
        topic(HelpIcon::group, "ZA Zevore", "Keep the group tight", kAcademy,
              "A 60-shot match in which your whole group must stay within the stage's size "
              "limit.\n"
              "The game is lost the moment the group grows too large; finish the 60 shots to "
              "win."),
        topic(HelpIcon::chase, "Darir Ed", "Catch the virtual opponent", kAcademy,
              "A virtual opponent sets a target total for your 60 shots.\n"
              "Each score is coloured by how it compares with the average you still need; once "
              "the total is out of reach the game is lost."),
        topic(HelpIcon::certificate, "Certificates", "Milestones you earned", kAcademy,
              "Complete a stage, unlock the champion stage, or win ten in a row on it to earn a "
              "certificate.\n"
              "Certificates are kept per player and open full screen."),
        topic(HelpIcon::shadowMatch, "Vovivi Rurad", "Race a real qualification", kAcademy,
              "Race a real athlete's recorded 60-shot qualification, shot by shot.\n"
              "The gap panel shows who leads; the result can be saved as a head-to-head PDF."),
        topic(HelpIcon::shadowFinals, "Shadow Finals", "Race a real finalist", kAcademy,
              "Race the 24 recorded final shots of one real finalist.\n"
              "The opponent's shots are revealed as you shoot; your history and favourite "
              "opponents are kept."),
        topic(HelpIcon::championship, "Championship Sim", "Enter a real competition", kAcademy,
              "Your match is placed in the recorded qualification field of a real competition.\n"
              "See whether you would have reached the final of eight."),
        topic(HelpIcon::ranking, "Revi Va", "Rank among real athletes", kAcademy,
              "Shoot a 60-shot match and see where it ranks among real athletes' recorded "
              "results of the difficulty tier you chose."),
        topic(HelpIcon::kxFinals, "KX Finals", "Be the eighth finalist", kAcademy,
              "Shoot a recorded 10m final against seven real finalists.\n"
              "Their shots are revealed at every break; from the third series on one athlete "
              "goes out per break."),
        topic(HelpIcon::academyTour, "Academy Tour", "A guided tour of the modes", kAcademy,
              "Ten slides explain the eight VA Dezuzir modes.\n"
              "Start the tour from the hub; 10m air shooters are offered it until they dismiss "
              "it."),
        // Analysis
        topic(HelpIcon::trends, "Score Trends", "Progress over time", kAnalysis,
              "The Match Analysis dashboard charts your totals and averages across sessions.\n"
              "Narrow it by period and by match type."),
        topic(HelpIcon::timing, "Timing Analysis", "Your pace between shots", kAnalysis,
              "Shows the time between shots and how your pace changes through the match."),
        topic(HelpIcon::fatigue, "Fatigue Analysis", "Early against late series", kAnalysis,
              "Compares your early and late series to show whether your scores drop as the "
              "match goes on."),
        topic(HelpIcon::comparison, "Session Comparison", "Two or more sessions side by side", kAnalysis,
              "Pick two or more sessions to compare their key figures and see all their shots "
              "on one target face.\n"
              "Export Comparison saves a one-page PDF."),
        topic(HelpIcon::pdf, "PDF Export", "Reports to keep and share", kAnalysis,
              "Save a session report or the analysis report as a PDF file through the save "
              "dialog."),
        topic(HelpIcon::history, "Session History", "Every stored session", kAnalysis,
              "The stored sessions of a player, newest first.\n"
              "Open one to see its Match Report; unfinished sessions can be resumed."),
        // Lumivo
        topic(HelpIcon::headbandSetup, "Lumivo Setup", "Connect the headband", kLumivo,
              "Switch the Lumivo headband on, then tap the Lumivo control in the toolbar to scan "
              "over Bluetooth and pick your headband."),
        topic(HelpIcon::focus, "Focus Tracking", "Live focus while you shoot", kLumivo,
              "With a headband connected the toolbar shows your live focus level and a floating "
              "panel shows focus, distraction and blinks.\n"
              "Focus alerts can speak, play a tone or vibrate."),
        topic(HelpIcon::focusAnalysis, "Focus Analysis", "Focus after the session", kLumivo,
              "See the focus of every series, the focus at each shot and how focus relates to "
              "your scores, with coaching remarks and your focus history."),
        topic(HelpIcon::headband, "Headband Specs", "Supported hardware", kLumivo,
              "Lumivo works with a Bluetooth LE headband that reports focus, distraction and "
              "blinks.\n"
              "Samples are stored with the session every 2 seconds."),
        // Hardware
        topic(HelpIcon::calibration, "Calibration", "Align electronic and paper", kHardware,
              "Fire five shots at fixed zones (and four more for Doppler calibration), mark "
              "where the holes really are, and the wizard sends the computed corrections to the "
              "target."),
        topic(HelpIcon::firmware, "OTA Update", "Target firmware", kHardware,
              "Updates the target's firmware over the existing connection and shows the "
              "progress.\n"
              "Keep the app open and the target powered until it completes."),
        // Lumivo (listed after the hardware topics)
        topic(HelpIcon::firmware, "Lumivo Firmware Update", "Headband firmware", kLumivo,
              "The headband's firmware is updated with its maker's tools.\n"
              "Charge the headband and keep it close to the computer while it updates."),
        // Getting Started (listed here, after the hardware topics)
        topic(HelpIcon::connectionMode, "Mode Selection Popup", "Choose how to connect", kGettingStarted,
              "Pick how this station reaches the target: Direct (the target's own Wi-Fi), Range "
              "(the range's network) or LAN (a wired network).\n"
              "Change it at any time from the connection badge in the app bar."),
        // Connection
        topic(HelpIcon::directMode, "Direct Mode", "The target's own Wi-Fi", kConnection,
              "Join the target's own Wi-Fi access point on this computer, then connect; the "
              "target's access-point address is used."),
        topic(HelpIcon::rangeMode, "Range Mode", "The range's network", kConnection,
              "The target joins the range's Wi-Fi network; set it up once with the Wi-Fi setup "
              "form.\n"
              "Targets are named by their lane number."),
        topic(HelpIcon::lanMode, "LAN Mode", "A wired network", kConnection,
              "Targets on a wired network: pick one from the saved devices or run a network "
              "scan."),
        topic(HelpIcon::networkScan, "Network Scan", "Find targets", kConnection,
              "Finds the targets on the local network. Every target found is saved; tap one to "
              "connect."),
        // Troubleshooting
        topic(HelpIcon::trouble, "Can't Find Target", "", kTroubleshooting,
              "Check that the target is switched on and that this computer is on the same "
              "network.\n"
              "In Direct mode join the target's Wi-Fi first.\n"
              "Then run a network scan."),
        topic(HelpIcon::trouble, "Connection Drops", "", kTroubleshooting,
              "With auto-connect on, the app reconnects by itself after a lost link.\n"
              "Keep the computer close to the access point and switch off Wi-Fi power saving."),
        topic(HelpIcon::trouble, "No Scores", "", kTroubleshooting,
              "Check that the target is connected and that the right event is chosen.\n"
              "25m and 50m shots count only once the target's identity is known and its model "
              "supports the event."),
        topic(HelpIcon::trouble, "Lumivo Issues", "", kTroubleshooting,
              "Charge the headband and check that Bluetooth is on.\n"
              "Scan again from the Lumivo control; a snug fit gives steady readings."),
        topic(HelpIcon::trouble, "Training Hidden", "", kTroubleshooting,
              "The training functions need a connected target.\n"
              "During a match the immersive view hides the toolbar: show the bars again to reach "
              "the Training button."),
        topic(HelpIcon::trouble, "Academy Locked", "", kTroubleshooting,
              "VA Dezuzir opens only for a player whose current event is 10m Air Pistol or 10m "
              "Air Rifle.\n"
              "Change the player's event to use it."),
        topic(HelpIcon::contact, help_text::kContactSupport, "Get in touch", kTroubleshooting,
              contactSupportBody(contacts)),
        // About
        topic(HelpIcon::about, "About Korvex", "App and company info", kAbout, aboutBody(contacts)),
        topic(HelpIcon::version, help_text::kVersionAndUpdates, "Current build and update info", kAbout,
              versionBody(versionText)),
        topic(HelpIcon::trademark, "Trademark Notice", "ISSF trademark and attribution", kAbout,
              "Korvex is an independent training app and is not affiliated with, endorsed by, or "
              "sponsored by the International Shooting Sport Federation (ISSF). ISSF is a "
              "registered trademark of the International Shooting Sport Federation. Competition "
              "data referenced in this app is publicly available results from real ISSF "
              "competitions, used to provide realistic training opponents and rankings.\n\n"
              "All other trademarks are the property of their respective owners."),
        topic(HelpIcon::privacy, "Data & Privacy", "What we collect, where it lives", kAbout,
              "All player data is stored locally on your device in a SQLite database. Korvex "
              "does NOT upload your data to any cloud or external server.\n\n"
              "Stored locally:\n"
              "  \u2022 Player profiles (name, event type, preferences, optional PIN)\n"
              "  \u2022 Sessions, series, individual shots with x/y coordinates\n"
              "  \u2022 Settings, training preferences, hardware configurations\n"
              "  \u2022 Lumivo biometric readings (when headband is connected)\n\n"
              "You can export player data via player profile > Export. You can also delete a "
              "player profile (with PIN) which removes all that player's data."),
        topic(HelpIcon::licences, help_text::kOpenSourceLicenses, "Tap to view all attributions", kAbout,
              "Korvex is built on open-source packages. The button below shows their full "
              "attribution list."),
    };
}

}  // namespace korvex
