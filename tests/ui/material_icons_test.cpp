// Each icon the program names is the icon it draws: the icon font turns an icon's name into its
// glyph by a ligature, so the glyph of a constant's code point must be the glyph of its name (a
// code point off by one family draws a different icon, with no empty box to show it).
#include <gtest/gtest.h>

#include "support/look_checks.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex::test {
namespace {

// Each row is judged twice over by shapedGlyph(): once with the icon's name, once with a string
// that holds just its code point, and the two glyph numbers must agree. The table is written by
// hand, so a constant added to MaterialIcons is not covered until a row for it is added here.
TEST(MaterialIconsTest, EachCodePointDrawsTheIconItIsNamedFor) {
    // This comes before ensureLoaded(), since the place the assets are read from has to be settled
    // by the time the fonts are loaded.
    useSourceAssets();
    // The test stops here if the fonts do not load. Text shaped with a substitute font would still
    // yield glyph numbers, but they would say nothing about the icons.
    ASSERT_TRUE(AppFonts::ensureLoaded());
    // Both sides of the comparison are shaped with this one font, because a glyph number has a
    // meaning only inside the font it came from. The size of 24 does not decide the outcome:
    // numbers are compared, not pictures.
    const QFont icons = AppFonts::icons(24);
    struct Icon {
        // One UTF-16 unit, which is enough for code points up to U+FFFF, such as 0xe8ff below. It
        // lets the loop build the string from a single QChar; an icon beyond that range would need
        // a surrogate pair and another type here.
        char16_t code;
        // The spelling the font's ligature expects, in lower case with underscores: kWifiOff goes
        // with "wifi_off" and kTimer3 with "timer_3". The names are plain ASCII, so
        // QString::fromLatin1() reads them without loss.
        const char* name;
    };
    // The rows are independent of each other, so their order is free and two names that share one
    // glyph may both be listed. The last two rows give the code point as a number instead of a
    // constant, which puts those two marks under the same check.
    const Icon table[] = {
        {MaterialIcons::kWifi, "wifi"},
        {MaterialIcons::kWifiOff, "wifi_off"},
        {MaterialIcons::kSignalWifiOff, "signal_wifi_off"},
        {MaterialIcons::kRouter, "router"},
        {MaterialIcons::kLan, "lan"},
        {MaterialIcons::kCable, "cable"},
        {MaterialIcons::kSettingsEthernet, "settings_ethernet"},
        {MaterialIcons::kLink, "link"},
        {MaterialIcons::kLinkOff, "link_off"},
        {MaterialIcons::kSync, "sync"},
        {MaterialIcons::kRefresh, "refresh"},
        {MaterialIcons::kSettings, "settings"},
        {MaterialIcons::kBuild, "build"},
        {MaterialIcons::kAdminPanelSettings, "admin_panel_settings"},
        {MaterialIcons::kPowerSettingsNew, "power_settings_new"},
        {MaterialIcons::kRestartAlt, "restart_alt"},
        {MaterialIcons::kLightbulb, "lightbulb"},
        {MaterialIcons::kEdit, "edit"},
        {MaterialIcons::kDelete, "delete"},
        {MaterialIcons::kDeleteOutline, "delete_outline"},
        {MaterialIcons::kDownload, "download"},
        {MaterialIcons::kSportsScore, "sports_score"},
        {MaterialIcons::kTimer, "timer"},
        {MaterialIcons::kPlayArrow, "play_arrow"},
        {MaterialIcons::kSkipNext, "skip_next"},
        {MaterialIcons::kStar, "star"},
        {MaterialIcons::kStarBorder, "star_border"},
        {MaterialIcons::kDevices, "devices"},
        {MaterialIcons::kClose, "close"},
        {MaterialIcons::kCheck, "check"},
        {MaterialIcons::kCheckCircle, "check_circle"},
        {MaterialIcons::kCheckCircleOutline, "check_circle_outline"},
        {MaterialIcons::kSelectAll, "select_all"},
        {MaterialIcons::kDeselect, "deselect"},
        {MaterialIcons::kError, "error"},
        {MaterialIcons::kWarning, "warning"},
        {MaterialIcons::kInfo, "info"},
        {MaterialIcons::kLock, "lock"},
        {MaterialIcons::kSend, "send"},
        {MaterialIcons::kWifiFind, "wifi_find"},
        {MaterialIcons::kDeviceHub, "device_hub"},
        {MaterialIcons::kDeveloperBoard, "developer_board"},
        {MaterialIcons::kRadar, "radar"},
        {MaterialIcons::kWifiTethering, "wifi_tethering"},
        {MaterialIcons::kVisibility, "visibility"},
        {MaterialIcons::kVisibilityOff, "visibility_off"},
        {MaterialIcons::kExpandMore, "expand_more"},
        {MaterialIcons::kExpandLess, "expand_less"},
        {MaterialIcons::kArrowDropDown, "arrow_drop_down"},
        {MaterialIcons::kHourglassTop, "hourglass_top"},
        {MaterialIcons::kSecurity, "security"},
        {MaterialIcons::kSearch, "search"},
        {MaterialIcons::kCalendarToday, "calendar_today"},
        {MaterialIcons::kVpnKey, "vpn_key"},
        {MaterialIcons::kCleaningServices, "cleaning_services"},
        {MaterialIcons::kFileDownload, "file_download"},
        {MaterialIcons::kArrowBack, "arrow_back"},
        {MaterialIcons::kContentCopy, "content_copy"},
        {MaterialIcons::kHelpOutline, "help_outline"},
        {MaterialIcons::kSchool, "school"},
        {MaterialIcons::kChevronRight, "chevron_right"},
        {MaterialIcons::kTrendingUp, "trending_up"},
        {MaterialIcons::kCenterFocusStrong, "center_focus_strong"},
        {MaterialIcons::kDirectionsRun, "directions_run"},
        {MaterialIcons::kPeople, "people"},
        {MaterialIcons::kEmojiEvents, "emoji_events"},
        {MaterialIcons::kPublic, "public"},
        {MaterialIcons::kLeaderboard, "leaderboard"},
        {MaterialIcons::kMilitaryTech, "military_tech"},
        {MaterialIcons::kGroup, "group"},
        {MaterialIcons::kSports, "sports"},
        {MaterialIcons::kWorkspacePremium, "workspace_premium"},
        {MaterialIcons::kCancel, "cancel"},
        {MaterialIcons::kTrendingDown, "trending_down"},
        {MaterialIcons::kLockOpen, "lock_open"},
        {MaterialIcons::kStars, "stars"},
        {MaterialIcons::kReplay, "replay"},
        {MaterialIcons::kTimerOff, "timer_off"},
        {MaterialIcons::kTimer3, "timer_3"},
        {MaterialIcons::kTimeline, "timeline"},
        {MaterialIcons::kPerson, "person"},
        {MaterialIcons::kTrackChanges, "track_changes"},
        {MaterialIcons::kFitnessCenter, "fitness_center"},
        {MaterialIcons::kWhatshot, "whatshot"},
        {MaterialIcons::kAutoAwesome, "auto_awesome"},
        {MaterialIcons::kStraighten, "straighten"},
        {MaterialIcons::kArrowForward, "arrow_forward"},
        {MaterialIcons::kFlag, "flag"},
        {MaterialIcons::kSmartToy, "smart_toy"},
        {MaterialIcons::kSpeed, "speed"},
        {MaterialIcons::kSportsBaseball, "sports_baseball"},
        {MaterialIcons::kSave, "save"},
        {MaterialIcons::kShare, "share"},
        {MaterialIcons::kAnalytics, "analytics"},
        {MaterialIcons::kLanguage, "language"},
        {MaterialIcons::kEmail, "email"},
        {MaterialIcons::kPhone, "phone"},
        {MaterialIcons::kImage, "image"},
        {MaterialIcons::kList, "list"},
        {MaterialIcons::kGpsFixed, "gps_fixed"},
        {MaterialIcons::kPrecisionManufacturing, "precision_manufacturing"},
        {MaterialIcons::kBatteryAlert, "battery_alert"},
        {MaterialIcons::kCompareArrows, "compare_arrows"},
        {MaterialIcons::kPictureAsPdf, "picture_as_pdf"},
        {MaterialIcons::kBarChart, "bar_chart"},
        {MaterialIcons::kTrendingFlat, "trending_flat"},
        {MaterialIcons::kAllInclusive, "all_inclusive"},
        {MaterialIcons::kRemove, "remove"},
        {MaterialIcons::kPsychology, "psychology"},
        {MaterialIcons::kArrowUpward, "arrow_upward"},
        {MaterialIcons::kArrowDownward, "arrow_downward"},
        {MaterialIcons::kSchedule, "schedule"},
        {MaterialIcons::kSwapHoriz, "swap_horiz"},
        {MaterialIcons::kMenuBook, "menu_book"},
        {MaterialIcons::kMoreVert, "more_vert"},
        {MaterialIcons::kCall, "call"},
        {MaterialIcons::kOpenInNew, "open_in_new"},
        {MaterialIcons::kPowerOff, "power_off"},
        {MaterialIcons::kPower, "power"},
        {MaterialIcons::kReceipt, "receipt"},
        {MaterialIcons::kSettingsBackupRestore, "settings_backup_restore"},
        {MaterialIcons::kMerge, "merge"},
        {MaterialIcons::kPersonAdd, "person_add"},
        {MaterialIcons::kHistory, "history"},
        {MaterialIcons::kUpload, "upload"},
        {MaterialIcons::kChat, "chat"},
        {MaterialIcons::kFacebook, "facebook"},
        {MaterialIcons::kRadioButtonChecked, "radio_button_checked"},
        {MaterialIcons::kRadioButtonUnchecked, "radio_button_unchecked"},
        {0xe8ff, "zoom_in"},  // the scoring toolbar's zoom mark
        {0xe145, "add"},      // the player list's add button
    };
    // A wrong code point is reported and the loop goes on, so one run lists the mismatches of
    // several rows. A name that the font does not know ends the whole test, and the rows after it
    // are not looked at in that run.
    for (const Icon& icon : table) {
        // The whole name is shaped as one piece of text, so that the ligature can replace its
        // letters by a single glyph: the four letters of "wifi" become one icon. Looking the
        // letters up one by one would never meet the ligature.
        const quint32 byName = shapedGlyph(QString::fromLatin1(icon.name), icons);
        // Glyph 0 is what a font gives for something it does not have. This has to be ruled out
        // before the comparison: if the name and the code point both came out as 0, they would be
        // equal and the row would pass without an icon behind it.
        ASSERT_NE(byName, 0u) << icon.name << ": no such icon in the font";
        // The code point goes through the same shapedGlyph() as the name, as a string of one
        // character, so the two results can be compared directly. On a mismatch the message gives
        // the code in hexadecimal, so 0xe145 is printed as U+e145.
        EXPECT_EQ(shapedGlyph(QString(QChar(icon.code)), icons), byName)
            << icon.name << " is not U+" << QString::number(icon.code, 16).toStdString();
    }
}

}  // namespace
}  // namespace korvex::test
