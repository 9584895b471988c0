/*
 * Gives names to icon glyphs so that drawing code can put one into a string as an ordinary
 * character and render it with the icon font. The values run from 0xe000 to 0xf234, inside
 * Unicode's private use area, where a codepoint has no standard meaning: text holding one shows
 * the intended picture only in the matching font. Entries are grouped loosely by use rather than
 * sorted by value, so look for an existing name or value before adding another.
 */
#pragma once

// Codepoints of the Material Icons glyphs the program draws (font: AppFonts::icons).
namespace korvex::MaterialIcons {

// Being inline, these definitions can be included by many sources without clashing at link time,
// and constexpr lets a name serve as a case label or in a constant table. One char16_t holds a
// whole glyph: 0xe63e is a single UTF-16 unit, so a QChar takes it without a surrogate pair. A
// codepoint above 0xffff would not fit this type.
inline constexpr char16_t kWifi = 0xe63e;
inline constexpr char16_t kWifiOff = 0xe648;
inline constexpr char16_t kSignalWifiOff = 0xe1da;
inline constexpr char16_t kRouter = 0xe328;
inline constexpr char16_t kWifiTethering = 0xe1e2;
inline constexpr char16_t kRadar = 0xf04e;
inline constexpr char16_t kWifiFind = 0xeb31;   // a Wi-Fi fan with a magnifier
inline constexpr char16_t kDeviceHub = 0xe335;
inline constexpr char16_t kPower = 0xe63c;
inline constexpr char16_t kGppBad = 0xf012;  // a shield with a cross
inline constexpr char16_t kMemory = 0xe322;  // a chip
inline constexpr char16_t kDeveloperBoard = 0xe30d;  // a circuit board
inline constexpr char16_t kLan = 0xeb2f;
inline constexpr char16_t kCable = 0xefe6;
inline constexpr char16_t kSettingsEthernet = 0xe8be;
inline constexpr char16_t kLink = 0xe157;
inline constexpr char16_t kLinkOff = 0xe16f;
inline constexpr char16_t kSync = 0xe627;
inline constexpr char16_t kRefresh = 0xe5d5;
inline constexpr char16_t kSettings = 0xe8b8;
inline constexpr char16_t kBuild = 0xe869;
inline constexpr char16_t kAdminPanelSettings = 0xef3d;
inline constexpr char16_t kPowerSettingsNew = 0xe8ac;
// Not an alias of kRefresh (0xe5d5) or kReplay (0xe042): each has its own codepoint, so replacing
// one name with another changes the picture.
inline constexpr char16_t kRestartAlt = 0xf053;
inline constexpr char16_t kLightbulb = 0xe0f0;
inline constexpr char16_t kEdit = 0xe3c9;
inline constexpr char16_t kDelete = 0xe872;
inline constexpr char16_t kDeleteOutline = 0xe92e;
// Separate from kFileDownload (0xe2c4), so changing this value leaves the places that draw the
// other as they are.
inline constexpr char16_t kDownload = 0xf090;
inline constexpr char16_t kSportsScore = 0xf06e;
inline constexpr char16_t kTimer = 0xe425;
inline constexpr char16_t kPlayArrow = 0xe037;
inline constexpr char16_t kPause = 0xe034;
inline constexpr char16_t kSkipNext = 0xe044;
inline constexpr char16_t kStar = 0xe838;
// Paired states have no fixed distance between them: this is kStar plus 2, kVisibilityOff is
// kVisibility plus 1, and kCheckCircleOutline is 0xc1 above kCheckCircle. Choose the state by
// name, never by arithmetic on the value.
inline constexpr char16_t kStarBorder = 0xe83a;
inline constexpr char16_t kDevices = 0xe1b1;
inline constexpr char16_t kClose = 0xe5cd;
inline constexpr char16_t kCheck = 0xe5ca;
inline constexpr char16_t kCheckCircle = 0xe86c;
inline constexpr char16_t kCheckCircleOutline = 0xe92d;
inline constexpr char16_t kSelectAll = 0xe162;
inline constexpr char16_t kDeselect = 0xebb6;
// The lowest value here and the first codepoint of the private use area. As no constant is 0, a
// zero char16_t can't be mistaken for one of these icons.
inline constexpr char16_t kError = 0xe000;
inline constexpr char16_t kWarning = 0xe002;
inline constexpr char16_t kInfo = 0xe88e;
inline constexpr char16_t kLock = 0xe897;
inline constexpr char16_t kSend = 0xe163;  // a paper plane
inline constexpr char16_t kVisibility = 0xe8f4;
inline constexpr char16_t kVisibilityOff = 0xe8f5;
inline constexpr char16_t kExpandMore = 0xe5cf;
inline constexpr char16_t kExpandLess = 0xe5ce;
inline constexpr char16_t kArrowDropDown = 0xe5c5;
inline constexpr char16_t kHourglassTop = 0xea5b;
inline constexpr char16_t kSecurity = 0xe32a;  // a shield
inline constexpr char16_t kSearch = 0xe8b6;
inline constexpr char16_t kCalendarToday = 0xe935;
inline constexpr char16_t kVpnKey = 0xe0da;
inline constexpr char16_t kCleaningServices = 0xf0ff;
inline constexpr char16_t kFileDownload = 0xe2c4;
inline constexpr char16_t kArrowBack = 0xe5c4;
inline constexpr char16_t kContentCopy = 0xe14d;
inline constexpr char16_t kHelpOutline = 0xe8fd;
inline constexpr char16_t kSchool = 0xe80c;
inline constexpr char16_t kChevronRight = 0xe5cc;
inline constexpr char16_t kTrendingUp = 0xe8e5;
inline constexpr char16_t kCenterFocusStrong = 0xe3b4;
inline constexpr char16_t kDirectionsRun = 0xe566;
inline constexpr char16_t kPeople = 0xe7fb;
inline constexpr char16_t kEmojiEvents = 0xea23;
inline constexpr char16_t kPublic = 0xe80b;
inline constexpr char16_t kLeaderboard = 0xf20c;
inline constexpr char16_t kMilitaryTech = 0xea3f;
inline constexpr char16_t kGroup = 0xe7ef;
inline constexpr char16_t kSports = 0xea30;
inline constexpr char16_t kWorkspacePremium = 0xe7af;

inline constexpr char16_t kCancel = 0xe5c9;
// The three trend glyphs are consecutive in value, 0xe8e3 down, 0xe8e4 flat and 0xe8e5 up, though
// their names stand in different groups of the list.
inline constexpr char16_t kTrendingDown = 0xe8e3;
inline constexpr char16_t kLockOpen = 0xe898;
inline constexpr char16_t kStars = 0xe8d0;
inline constexpr char16_t kRecommend = 0xe9d2;  // a thumb up in a disc
inline constexpr char16_t kReplay = 0xe042;
inline constexpr char16_t kTimerOff = 0xe426;
// Next to kTimer (0xe425) and kTimerOff (0xe426) in value, so a slip of one digit still gives a
// valid glyph, only the wrong one.
inline constexpr char16_t kTimer3 = 0xe424;    // a stopwatch with a 3
inline constexpr char16_t kTimeline = 0xe922;  // a line through points
inline constexpr char16_t kPerson = 0xe7fd;

inline constexpr char16_t kTrackChanges = 0xe8e1;   // a target
inline constexpr char16_t kFitnessCenter = 0xeb43;  // a dumbbell
inline constexpr char16_t kWhatshot = 0xe80e;       // a flame
inline constexpr char16_t kAutoAwesome = 0xe65f;    // sparkles
inline constexpr char16_t kStraighten = 0xe41c;     // a ruler

inline constexpr char16_t kArrowForward = 0xe5c8;
inline constexpr char16_t kFlag = 0xe153;
inline constexpr char16_t kSmartToy = 0xf06c;      // a robot
inline constexpr char16_t kSpeed = 0xe9e4;         // a speedometer
inline constexpr char16_t kSportsBaseball = 0xea51;  // a ball

inline constexpr char16_t kSave = 0xe161;
inline constexpr char16_t kShare = 0xe80d;
inline constexpr char16_t kAnalytics = 0xef3e;
inline constexpr char16_t kLanguage = 0xe894;  // a globe
inline constexpr char16_t kEmail = 0xe0be;
// Its codepoint differs from kCall's 0xe0b0, so the two names don't compare equal, and code that
// looks for one will not find the other.
inline constexpr char16_t kPhone = 0xe0cd;  // the handset of kCall, by the name forms use
inline constexpr char16_t kImage = 0xe3f4;

// The analysis dashboard's pictures.
inline constexpr char16_t kList = 0xe896;
inline constexpr char16_t kGpsFixed = 0xe1b3;  // 0xe55c is my_location
inline constexpr char16_t kPrecisionManufacturing = 0xf049;
inline constexpr char16_t kBatteryAlert = 0xe19c;
inline constexpr char16_t kCompareArrows = 0xe915;
inline constexpr char16_t kPictureAsPdf = 0xe415;
inline constexpr char16_t kBarChart = 0xe26b;
inline constexpr char16_t kTrendingFlat = 0xe8e4;
inline constexpr char16_t kAllInclusive = 0xeb3d;
inline constexpr char16_t kRemove = 0xe15b;
inline constexpr char16_t kAdd = 0xe145;
inline constexpr char16_t kPsychology = 0xea4a;
inline constexpr char16_t kArrowUpward = 0xe5d8;
// Three above kArrowUpward (0xe5d8), not one, so a direction can't be flipped by adding or
// subtracting 1.
inline constexpr char16_t kArrowDownward = 0xe5db;
inline constexpr char16_t kSchedule = 0xe8b5;  // a clock face
// Distinct from kSecurity (0xe32a), which is also drawn as a shield; keep to one of them where
// icons should match.
inline constexpr char16_t kShield = 0xe9e0;

inline constexpr char16_t kSwapHoriz = 0xe8d4;   // two opposed arrows: a change of mode
inline constexpr char16_t kMenuBook = 0xea19;    // an open book
inline constexpr char16_t kMoreVert = 0xe5d4;    // three dots one above another: more options
inline constexpr char16_t kCall = 0xe0b0;        // a telephone handset
inline constexpr char16_t kOpenInNew = 0xe89e;   // a box with an arrow leaving it
inline constexpr char16_t kPowerOff = 0xe646;       // a struck plug
inline constexpr char16_t kReceipt = 0xe8b0;
inline constexpr char16_t kSettingsBackupRestore = 0xe8ba;
inline constexpr char16_t kMerge = 0xeb98;
inline constexpr char16_t kPersonAdd = 0xe7fe;
inline constexpr char16_t kHistory = 0xe889;
inline constexpr char16_t kUpload = 0xf09b;
inline constexpr char16_t kChat = 0xe0b7;      // a speech bubble
// The highest value in the list, still below 0xf8ff, where the private use area of the basic plane
// ends.
inline constexpr char16_t kFacebook = 0xf234;  // the service's mark

}  // namespace korvex::MaterialIcons
