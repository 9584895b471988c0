/*
 * Builds the help guide page: a top bar, a search field, a strip of category chips and a list of
 * folding topic cards. The constructor creates each card once, and filtering afterwards only shows
 * or hides them: the search field and the chips write their state into model_, then refreshList
 * asks the model which topics match. All looks come from one generated style sheet, which restyle
 * rebuilds when sizes or colours change and which finds its widgets by object name and by the
 * category index property. Two pieces of shared state tie the steps together: cards_ runs in the
 * same order as the model's topics, and bodies_ maps a topic's title to its text label, so that
 * the version text can be filled in after the page is built.
 */
#include "ui/screens/help_screen.h"

#include "core/settings/support_contacts.h"

#include "core/theme/home_screen_theme_colors.h"
#include "core/theme/readable_colour.h"

#include "core/build_info.h"
#include "ui/app_fonts.h"
#include "ui/back_control.h"
#include "ui/button_glyph.h"
#include "ui/horizontal_strip.h"
#include "ui/material_icons.h"
#include "ui/responsive.h"
#include "ui/screens/license_page.h"
#include "ui/modal_overlay.h"
#include "ui/tap_area.h"

#include <QFontMetrics>
#include <algorithm>
#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace korvex {

namespace {

// Links chips, card icons and badges to the per-category rules that restyle writes. The style
// sheet text spells this name out itself, so a change here has to be made there too.
constexpr const char* kCategoryIndex = "categoryIndex";
constexpr QRgb kLinkBlue = 0xFF2563EB;
// The same shade on light and dark themes, because the failure line's text is fixed white in the
// style sheet.
constexpr QRgb kFailureBackground = 0xFFB91C1C;
constexpr double kBodyFactor = 0.95;
constexpr int kBodyLineHeightPercent = 150;

// Returns the position in helpCategories(), or -1 for a name that is not listed. The -1 is a
// working value: restyle writes a set of rules for index -1 with the default category colour, so a
// card of an unlisted category still gets a coloured icon and badge.
int categoryIndexOf(const QString& category) {
    const auto& categories = helpCategories();
    for (int i = 0; i < static_cast<int>(categories.size()); ++i) {
        if (categories[i].name == category)
            return i;
    }
    return -1;
}

// Writes #AARRGGBB, the alpha-first form that Qt style sheets read: the link blue 0xFF2563EB
// becomes "#ff2563eb".
QString css(const QColor& c) {
    return c.name(QColor::HexArgb);
}

// The alpha goes in as a whole number from 0 to 255 with the fraction cut off: 0.15 gives 38.25,
// written as 38. The ink calculation in restyle repeats this cut, so both must stay the same.
QString tint(QRgb rgb, double alpha) {
    const QColor c = QColor::fromRgba(rgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(static_cast<int>(alpha * 255));
}

// A magnifying glass, crossed out for the empty list.
QPixmap searchGlyph(int size, const QColor& color, bool crossedOut) {
    // Drawn at twice the resolution to stay sharp on dense displays. The ratio is set before the
    // painter is opened, so the coordinates below run from 0 to size although the pixmap holds
    // twice as many pixels each way: for size 18 it is 36 by 36.
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke grows with the glyph but never drops below 1.5: size 18 gives exactly 1.5, size
    // 48 gives 4.
    QPen pen(color, std::max(1.5, size / 12.0), Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const qreal r = size * 0.28;
    const QPointF centre(size * 0.42, size * 0.42);
    painter.drawEllipse(centre, r, r);
    // The handle starts on the lens's lower right diagonal. The circle crosses that diagonal at
    // about 0.707 of the radius on each axis, so 0.72 begins the handle on the rim and keeps the
    // inside of the lens clear.
    painter.drawLine(centre + QPointF(r * 0.72, r * 0.72), QPointF(size * 0.86, size * 0.86));
    if (crossedOut)
        painter.drawLine(QPointF(size * 0.12, size * 0.12), QPointF(size * 0.88, size * 0.88));
    return pixmap;
}

// Escaping comes first: done after the replacements, it would turn the added <br> and &nbsp; into
// visible text. The finished text is also the last value put into the template, so a "%1" inside a
// topic is shown as written and not taken for a placeholder.
QString bodyHtml(const QString& text) {
    QString html = text.toHtmlEscaped();
    html.replace('\n', QStringLiteral("<br>"));
    // Leading blanks of a line (the indented list of the privacy topic) are kept.
    html.replace(QStringLiteral("  "), QStringLiteral("&nbsp;&nbsp;"));
    return QStringLiteral("<p style=\"line-height:%1%; margin:0\">%2</p>")
        .arg(kBodyLineHeightPercent)
        .arg(html);
}

}  // namespace

char16_t helpIconGlyph(HelpIcon icon) {
    using namespace MaterialIcons;
    // The switch has no default, so a compiler that checks enum switches can point out a new
    // HelpIcon without a picture. The return after it serves a value outside the listed ones. Some
    // topics share a picture on purpose of the table: threshold and trends, for instance, both
    // give kTrendingUp.
    switch (icon) {
        case HelpIcon::person: return kPerson;
        case HelpIcon::start: return kPlayArrow;
        case HelpIcon::target: return kGpsFixed;
        case HelpIcon::pin: return kLock;
        case HelpIcon::layout: return kDashboard;
        case HelpIcon::grid: return kGridOn;
        case HelpIcon::fullscreen: return kFullscreen;
        case HelpIcon::zoom: return kZoomIn;
        case HelpIcon::sighting: return kCenterFocusStrong;
        case HelpIcon::timer: return kTimer;
        case HelpIcon::toggles: return kToggleOn;
        case HelpIcon::floatingCard: return kPictureInPicture;
        case HelpIcon::event: return kTrackChanges;
        case HelpIcon::practice: return kAllInclusive;
        case HelpIcon::finals: return kStar;
        // The scoring toolbar's pictures for its System, LED, Paper and Review buttons.
        case HelpIcon::systemControls: return kConstruction;
        case HelpIcon::led: return kLightbulb;
        case HelpIcon::paper: return kReceipt;
        case HelpIcon::review: return kQueryStats;
        case HelpIcon::announcements: return kRecordVoiceOver;
        case HelpIcon::followThrough: return kSportsScore;
        case HelpIcon::rhythm: return kAvTimer;
        case HelpIcon::stamina: return kFitnessCenter;
        // The academy hub's pictures for its modes.
        case HelpIcon::academy: return kSchool;
        case HelpIcon::threshold: return kTrendingUp;
        case HelpIcon::group: return kCenterFocusStrong;
        case HelpIcon::chase: return kDirectionsRun;
        case HelpIcon::certificate: return kWorkspacePremium;
        case HelpIcon::shadowMatch: return kPeople;
        case HelpIcon::shadowFinals: return kEmojiEvents;
        case HelpIcon::championship: return kPublic;
        case HelpIcon::ranking: return kLeaderboard;
        case HelpIcon::kxFinals: return kMilitaryTech;
        case HelpIcon::academyTour: return kTour;
        case HelpIcon::trends: return kTrendingUp;
        case HelpIcon::timing: return kSchedule;
        case HelpIcon::fatigue: return kBatteryAlert;
        case HelpIcon::comparison: return kCompareArrows;
        case HelpIcon::pdf: return kPictureAsPdf;
        case HelpIcon::history: return kHistory;
        case HelpIcon::headbandSetup: return kBluetoothSearching;
        case HelpIcon::focus: return kPsychology;
        case HelpIcon::focusAnalysis: return kInsights;
        case HelpIcon::headband: return kHeadset;
        case HelpIcon::calibration: return kTune;
        case HelpIcon::firmware: return kSystemUpdate;
        // The scoring screen's change-of-mode picture, and each connection mode's own.
        case HelpIcon::connectionMode: return kSwapHoriz;
        case HelpIcon::directMode: return kWifiTethering;
        case HelpIcon::rangeMode: return kRouter;
        case HelpIcon::lanMode: return kLan;
        case HelpIcon::networkScan: return kRadar;
        case HelpIcon::trouble: return kWarning;
        case HelpIcon::contact: return kCall;
        case HelpIcon::about: return kInfo;
        case HelpIcon::version: return kUpdate;
        case HelpIcon::trademark: return kCopyright;
        case HelpIcon::privacy: return kPrivacyTip;
        case HelpIcon::licences: return kCode;
    }
    return kInfo;
}

HelpScreenColors HelpScreenColors::fromTheme(const HomeScreenThemeColors& theme) {
    // Secondary text shows on the page and on its cards: a shade that reads on both.
    const Argb secondary = readableOn(readableOn(theme.textSecondary, theme.background),
                                      theme.surface);
    // The braces fill the struct by position, so this order must follow the order in which its
    // members are declared.
    return {QColor::fromRgba(theme.background), QColor::fromRgba(theme.surface),
            QColor::fromRgba(theme.textPrimary), QColor::fromRgba(secondary),
            QColor::fromRgba(theme.divider)};
}

HelpScreenColors HelpScreenColors::dark() { return fromTheme(HomeScreenThemeColors::dark()); }

HelpScreenColors HelpScreenColors::light() { return fromTheme(HomeScreenThemeColors::light()); }

// A version set on the application wins, and the built-in one fills in when that is empty. The
// build number comes from build_info in both cases. The result always holds a value, so with this
// source the guide has a version to show.
std::optional<AppVersion> currentAppVersion() {
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QString::fromUtf8(build_info::kVersion);
    return AppVersion{version, QString::fromUtf8(build_info::kBuildNumber)};
}

// ---------------------------------------------------------------------------------------------

HelpTopicCard::HelpTopicCard(const HelpTopic& topic, int categoryIndex, QWidget* content,
                             QWidget* parent)
    : QFrame(parent), title_(topic.title), content_(content) {
    setObjectName("helpCard");
    setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new TapArea(this);
    header_->setObjectName("helpCardHeader");
    header_->setAccessibleName(topic.title);
    auto* row = new QHBoxLayout(header_);
    auto* icon = new QLabel(QString(QChar(helpIconGlyph(topic.icon))), header_);
    icon->setObjectName("helpCardIcon");
    icon->setTextFormat(Qt::PlainText);
    icon->setFont(AppFonts::icons(20));
    // A dynamic property, read by the [categoryIndex="..."] selectors in restyle. The badge below
    // carries the same index, so that both take the same category's colour.
    icon->setProperty(kCategoryIndex, categoryIndex);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* title = new QLabel(topic.title, header_);
    title->setObjectName("helpCardTitle");
    texts->addWidget(title);
    auto* meta = new QHBoxLayout;
    meta->setSpacing(6);
    auto* badge = new QLabel(topic.category, header_);
    badge->setObjectName("helpBadge");
    badge->setProperty(kCategoryIndex, categoryIndex);
    meta->addWidget(badge, 0);
    // With a subtitle, that label takes the rest of the line and shortens its text to fit. Without
    // one, an empty stretch takes the room instead, so the badge keeps its natural width at the
    // left.
    if (!topic.subtitle.isEmpty()) {
        auto* subtitle = new ElidedLabel(topic.subtitle, header_);
        subtitle->setObjectName("helpSubtitle");
        meta->addWidget(subtitle, 1);
    } else {
        meta->addStretch(1);
    }
    texts->addLayout(meta);
    row->addLayout(texts, 1);

    // The open and close arrows, and the topic's picture, are the icon face's: the style sheet
    // gives them its family with their sizes.
    arrow_ = new QLabel(QString(QChar(MaterialIcons::kExpandMore)), header_);
    arrow_->setObjectName("helpArrow");
    arrow_->setTextFormat(Qt::PlainText);
    arrow_->setFont(AppFonts::icons(20));
    row->addWidget(arrow_);
    column->addWidget(header_);

    // The content arrives without a parent and the card becomes its owner here. It is hidden
    // explicitly, because otherwise showing the card would show it as well; the closed state
    // agrees with the arrow set above.
    content_->setParent(this);
    content_->setVisible(false);
    column->addWidget(content_);

    connect(header_, &QAbstractButton::clicked, this, [this] { setOpen(!open_); });
}

// Changes the flag, the content's visibility and the arrow together, so they cannot drift apart.
// Calling it with the current state changes nothing visible, and a card hidden by the filter keeps
// its open state for when it returns.
void HelpTopicCard::setOpen(bool open) {
    open_ = open;
    content_->setVisible(open);
    arrow_->setText(QString(QChar(open ? MaterialIcons::kExpandLess : MaterialIcons::kExpandMore)));
}

// ---------------------------------------------------------------------------------------------

HelpScreen::HelpScreen(UrlLauncher& launcher, QWidget* parent, AppVersionSource versionSource)
    : QWidget(parent),
      launcher_(launcher),
      versionSource_(std::move(versionSource)),
      colors_(HelpScreenColors::dark()) {
    setObjectName("helpScreen");
    // A plain QWidget subclass paints the background given by a style sheet only with this
    // attribute; without it the #helpScreen background rule would have no effect.
    setAttribute(Qt::WA_StyledBackground, true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());

    auto* body = new QWidget(this);
    body->setObjectName("helpBodyArea");
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setSpacing(8);

    search_ = new QLineEdit(body);
    search_->setObjectName("helpSearch");
    search_->setPlaceholderText(QString::fromUtf8(help_text::kSearchHint));
    search_->setClearButtonEnabled(true);
    // The action is kept because restyle swaps its picture for one in the current size and colour.
    // The 18 here lasts only until the restyle at the end of this constructor.
    searchIcon_ = search_->addAction(QIcon(searchGlyph(18, colors_.secondaryText, false)),
                                     QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, &HelpScreen::onSearchChanged);
    bodyColumn->addWidget(search_);
    bodyColumn->addWidget(buildChips());

    auto* divider = new QFrame(body);
    divider->setObjectName("helpDivider");
    divider->setFixedHeight(1);
    bodyColumn->addWidget(divider);

    count_ = new QLabel(body);
    count_->setObjectName("helpCount");
    bodyColumn->addWidget(count_);

    stack_ = new QStackedWidget(body);
    listArea_ = new QScrollArea(stack_);
    listArea_->setObjectName("helpList");
    listArea_->setWidgetResizable(true);
    listArea_->setFrameShape(QFrame::NoFrame);
    listArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setObjectName("helpListContent");
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 4, 0);
    listColumn->setSpacing(8);
    const auto& topics = model_.topics();
    // Cards are added in the model's topic order, and refreshList uses one index for both lists,
    // so no topic may be skipped or reordered here. buildContent also records the topic's text
    // label in bodies_, which loadAppVersion needs later.
    for (const auto& topic : topics) {
        auto* card =
            new HelpTopicCard(topic, categoryIndexOf(topic.category), buildContent(topic), list);
        cards_.push_back(card);
        listColumn->addWidget(card);
    }
    // Takes the spare height below the last card. Without it, a short filtered list would have its
    // cards spread or stretched over the whole area.
    listColumn->addStretch(1);
    listArea_->setWidget(list);
    stack_->addWidget(listArea_);

    empty_ = new QWidget(stack_);
    empty_->setObjectName("helpEmpty");
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    auto* emptyIcon = new QLabel(empty_);
    emptyIcon->setObjectName("helpEmptyIcon");
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon);
    auto* emptyText = new QLabel(QString::fromUtf8(help_text::kNoTopics), empty_);
    emptyText->setObjectName("helpEmptyText");
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);
    stack_->addWidget(empty_);
    bodyColumn->addWidget(stack_, 1);

    failure_ = new QLabel(body);
    failure_->setObjectName("helpFailure");
    failure_->setWordWrap(true);
    failure_->setAlignment(Qt::AlignCenter);
    failure_->setVisible(false);
    bodyColumn->addWidget(failure_);
    column->addWidget(body, 1);

    failureTimer_.setSingleShot(true);
    failureTimer_.setInterval(kFailureMessageMs);
    connect(&failureTimer_, &QTimer::timeout, this, &HelpScreen::hideFailureMessage);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The keys act only while the focus is on this screen or one of its children, so Escape
    // pressed elsewhere in the window does not leave the guide. The same holds for the Back key
    // below.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &HelpScreen::backRequested);
    auto* backKey = new QShortcut(QKeySequence::Back, this);
    backKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(backKey, &QShortcut::activated, this, &HelpScreen::backRequested);

    // Both calls need the finished widget tree: refreshList touches the cards, the count and the
    // stack, and restyle looks up the icons and the body area by name. The first fills the count
    // line and picks the page to show, before the user has typed or chosen anything.
    refreshList();
    restyle(true);
    // The version is asked for once, after the screen is built, like any platform answer.
    QMetaObject::invokeMethod(this, &HelpScreen::loadAppVersion, Qt::QueuedConnection);
}

QWidget* HelpScreen::buildTopBar() {
    auto* bar = new QFrame(this);
    bar->setObjectName("helpTopBar");
    auto* row = new QHBoxLayout(bar);
    auto* back = new QToolButton(bar);
    back->setObjectName("helpBack");
    makeBackControl(back);
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &HelpScreen::backRequested);
    back_ = back;
    row->addWidget(back);
    auto* title = new QLabel(QString::fromUtf8(help_text::kScreenTitle), bar);
    title->setObjectName("helpTitle");
    row->addWidget(title, 1);
    return bar;
}

QWidget* HelpScreen::buildChips() {
    // As tall as its chips at whatever size the style gives them, and their bar below.
    auto* area = new HorizontalStrip(this);
    area->setObjectName("helpChips");
    auto* row = new QWidget;
    row->setObjectName("helpChipRow");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(6);
    const auto& categories = helpCategories();
    for (int i = 0; i < static_cast<int>(categories.size()); ++i) {
        // The name stays as it is in the category list, because it is the key in chips_ and the
        // value handed to selectCategory. Only the label gets the doubled "&"; using the label as
        // the key would break the lookup for a name such as "Events & Modes".
        const QString name = categories[i].name;
        // A lone "&" would turn into a keyboard mnemonic ("Events & Modes").
        auto* chip = new QPushButton(QString(name).replace('&', QStringLiteral("&&")), row);
        chip->setObjectName("helpChip");
        chip->setProperty(kCategoryIndex, i);
        // The first highlight comes from the model's own selection, so the strip and the list
        // agree before any chip is clicked.
        chip->setProperty("selected", name == model_.selectedCategory());
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, name] { selectCategory(name); });
        chips_[name] = chip;
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    area->setStripWidget(row);
    return area;
}

// Makes the folding part of a card, without a parent, for HelpTopicCard to adopt. The topic's
// title decides which kind of content it gets, so a contact or licence topic whose title no longer
// equals its help_text constant would fall back to plain body text.
QWidget* HelpScreen::buildContent(const HelpTopic& topic) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 12, 12);
    auto* divider = new QFrame(content);
    divider->setObjectName("helpDivider");
    divider->setFixedHeight(1);
    column->addWidget(divider);
    // The contact topic has a body label only when there are no rows. Otherwise the search finds
    // nothing, value(0) gives a null pointer, and that null is stored in bodies_; readers of the
    // map therefore test the pointer as well as the key.
    if (topic.title == QLatin1String(help_text::kContactSupport)) {
        column->addWidget(buildContactDetails());
        // The line that says no contact is set, when it stands in for the rows.
        bodies_[topic.title] = content->findChildren<QLabel*>("helpBody").value(0);
    } else if (topic.title == QLatin1String(help_text::kOpenSourceLicenses)) {
        column->addWidget(buildOpenSourceLicenses(topic));
    } else {
        column->addWidget(buildBody(topic.body));
        bodies_[topic.title] = content->findChildren<QLabel*>("helpBody").value(0);
    }
    return content;
}

QWidget* HelpScreen::buildBody(const QString& text) {
    auto* body = new QLabel;
    body->setObjectName("helpBody");
    body->setTextFormat(Qt::RichText);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setText(bodyHtml(text));
    // The label itself holds HTML, so the source text is kept beside it for shownBody to return.
    // Code that replaces the label's text has to replace this property too, as loadAppVersion
    // does.
    body->setProperty("plainText", text);
    return body;
}

QWidget* HelpScreen::buildContactDetails() {
    auto* panel = new QWidget;
    panel->setObjectName("helpContactPanel");
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(4);
    // The contacts are read once, while the screen is being built, so the rows show what was set
    // at that moment.
    const std::vector<ContactRow> rows = supportContactRows();
    for (const ContactRow& row : rows) {
        TapArea* tap = buildTappableContactRow(row);
        contactRows_.push_back(tap);
        column->addWidget(tap);
    }
    // No contact set for this station: the line that says so, as the topic's body, no link.
    if (rows.empty())
        column->addWidget(buildBody(QString::fromLatin1(kNoSupportContact)));
    return panel;
}

TapArea* HelpScreen::buildTappableContactRow(const ContactRow& row) {
    // Created without a parent: adding it to the panel's column gives it one, and with that an
    // owner.
    auto* tap = new TapArea;
    tap->setObjectName("helpContactRow");
    tap->setAccessibleName(row.display);
    auto* layout = new QHBoxLayout(tap);
    layout->setContentsMargins(4, 6, 4, 6);
    // The icon font's handset, envelope and globe (the style sheet sets their size).
    char16_t glyph = MaterialIcons::kLanguage;
    switch (row.kind) {
        case ContactRow::Kind::phone:
            glyph = MaterialIcons::kCall;
            break;
        case ContactRow::Kind::email:
            glyph = MaterialIcons::kEmail;
            break;
        case ContactRow::Kind::web:
            glyph = MaterialIcons::kLanguage;
            break;
    }
    auto* icon = new QLabel(QString(QChar(glyph)), tap);
    icon->setObjectName("helpContactIcon");
    icon->setFont(AppFonts::icons(20));
    layout->addWidget(icon);
    auto* value = new QLabel(row.display, tap);
    value->setObjectName("helpContactValue");
    layout->addWidget(value);
    auto* external = new QLabel(QString(QChar(MaterialIcons::kOpenInNew)), tap);
    external->setObjectName("helpContactExternal");
    external->setFont(AppFonts::icons(14));
    external->setToolTip(QStringLiteral("Opens in another application"));
    layout->addWidget(external);
    layout->addStretch(1);
    // The row is captured by value. The reference passed in points into a list local to
    // buildContactDetails, which is gone long before anyone clicks.
    connect(tap, &QAbstractButton::clicked, this, [this, row] { launchContact(row); });
    return tap;
}

namespace {

constexpr int kBookSide = 18;

// The book fills its box to within a pixel: it takes the button glyph's clear room after it.
QIcon licensesIcon(const QColor& colour) {
    return buttonGlyphIcon(MaterialIcons::kMenuBook, kBookSide, colour,
                           QColor::fromRgba(disabledGlyph(colour.rgba())));
}

}  // namespace

QWidget* HelpScreen::buildOpenSourceLicenses(const HelpTopic& topic) {
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(buildBody(topic.body));
    // The book of the icon font, in the text's colour (restyle follows the theme).
    viewLicenses_ = new QPushButton(QString::fromUtf8(help_text::kViewLicenses), panel);
    viewLicenses_->setIcon(licensesIcon(colors_.text));
    // Uses the same side as the icon drawn above it. The picture includes clear room beside the
    // book, and an icon size without that room would make Qt shrink the book to fit.
    viewLicenses_->setIconSize(buttonGlyphSize(kBookSide));
    viewLicenses_->setObjectName("helpViewLicenses");
    viewLicenses_->setAccessibleName(QString::fromUtf8(help_text::kViewLicenses));
    connect(viewLicenses_, &QPushButton::clicked, this, &HelpScreen::openLicensePage);
    column->addWidget(viewLicenses_, 0, Qt::AlignLeft);
    // This topic records its label here, since buildContent does so itself only for the other two
    // kinds.
    bodies_[topic.title] = panel->findChildren<QLabel*>("helpBody").value(0);
    return panel;
}

// ---------------------------------------------------------------------------------------------

void HelpScreen::loadAppVersion() {
    // Starts from the "unknown" text and replaces it only when a version has really been obtained.
    // An empty source, a source that returns nothing and one that throws all leave this text
    // standing, because the assignment is the last step inside the try.
    QString text = QString::fromUtf8(help_text::kUnknownVersion);
    try {
        if (versionSource_) {
            if (const auto v = versionSource_())
                text = helpVersionText(v->version, v->buildNumber);
        }
    } catch (...) {
        // Whatever the platform's failure, the guide then says "unknown".
    }
    // Set before the loop, which copies topic.body into the label: the text has to be read after
    // the model has been given the version.
    model_.setVersionText(text);
    const QString title = QString::fromUtf8(help_text::kVersionAndUpdates);
    for (const auto& topic : model_.topics()) {
        if (topic.title != title)
            continue;
        // A title without a label yields a null pointer and is passed over. The HTML and the plain
        // text are replaced together, so shownBody returns the same words the card shows.
        if (QLabel* body = bodies_[title]) {
            body->setText(bodyHtml(topic.body));
            body->setProperty("plainText", topic.body);
        }
    }
}

void HelpScreen::selectCategory(const QString& category) {
    model_.setSelectedCategory(category);
    // Goes over all the chips, so that the previous one loses its highlight as the new one gains
    // it. Qt does not look at property selectors again when a dynamic property changes; without
    // the unpolish and polish the chips would keep their old colours.
    for (auto& [name, chip] : chips_) {
        chip->setProperty("selected", name == category);
        chip->style()->unpolish(chip);
        chip->style()->polish(chip);
    }
    if (auto* chipsArea = findChild<QScrollArea*>("helpChips")) {
        if (QWidget* selected = chips_[category])
            chipsArea->ensureWidgetVisible(selected);
    }
    refreshList();
}

void HelpScreen::onSearchChanged(const QString& text) {
    model_.setSearchText(text);
    refreshList();
}

// Applies the model's filter to the cards that already exist. The count is taken from the model's
// answers, not from isVisible(), which is false for every card while the screen itself is not
// shown. When nothing matches, the count is 0 and the stack turns to the empty page.
void HelpScreen::refreshList() {
    const auto& topics = model_.topics();
    int shown = 0;
    for (std::size_t i = 0; i < topics.size(); ++i) {
        const bool visible = model_.matches(topics[i]);
        cards_[i]->setVisible(visible);
        shown += visible ? 1 : 0;
    }
    count_->setText(HelpModel::countLine(shown));
    stack_->setCurrentWidget(shown > 0 ? static_cast<QWidget*>(listArea_) : empty_);
}

// Email goes through the launcher's own support call and does not use row.link; phone and web rows
// open their link. An empty failure text stands for success. A refused launch and an unknown
// exception give the same prepared message, while a standard exception shows its own text.
void HelpScreen::launchContact(const ContactRow& row) {
    const bool isEmail = row.kind == ContactRow::Kind::email;
    QString failure;
    try {
        const bool opened =
            isEmail ? launcher_.launchSupportEmail() : launcher_.launchExternalUrl(row.link);
        if (!opened) {
            failure = isEmail ? UrlLauncherUtil::emailFailureMessage()
                              : UrlLauncherUtil::linkFailureMessage(row.link);
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = isEmail ? UrlLauncherUtil::emailFailureMessage()
                          : UrlLauncherUtil::linkFailureMessage(row.link);
    }
    if (!failure.isEmpty())
        showFailure(failure);
}

void HelpScreen::showFailure(const QString& message) {
    failure_->setText(message);
    failure_->setVisible(true);
    // Starting a running timer begins its interval again, so a second failure stays up for the
    // full time instead of vanishing with the first one's deadline.
    failureTimer_.start();
    emit linkLaunchFailed(message);
}

void HelpScreen::hideFailureMessage() {
    failureTimer_.stop();
    failure_->setVisible(false);
}

void HelpScreen::openLicensePage() {
    auto* page = new LicensePage(QString::fromUtf8(build_info::kApplicationName),
                                 model_.versionText(), this);
    // A card of the help screen's theme over the dimmed window: it no longer lies inside the
    // screen, so the screen's style sheet does not reach it and it carries its own.
    const HelpScreenColors& c = colors_;
    // Taken from the same responsive sizes as the help cards, so the page's corners match them at
    // the current window size.
    const int radius = wholePixels(responsiveUtilsFor(this).cardRadius());
    page->setAttribute(Qt::WA_StyledBackground);
    // The colours and the radius are written into the text at this moment. A page already open
    // keeps them if applyColors is called later, and the next one opened gets the new ones. The
    // three colours fill %1 to %3 in one call, and the radius then takes the remaining %4.
    page->setStyleSheet(
        QStringLiteral("QDialog#licensePage { background: %1; border: 1px solid %2; "
                       "border-radius: %4px; } "
                       "#licensePage QLabel { color: %3; background: transparent; } "
                       "#licensePage QScrollArea, QWidget#licenseList { background: %1; "
                       "border: none; } "
                       "#licensePage QPushButton { background: %1; color: %3; "
                       "border: 1px solid %2; border-radius: 6px; padding: 6px 14px; } "
                       "#licensePage QPushButton:hover, #licensePage QPushButton:pressed { "
                       "background: %2; } "
                       "#licensePage QToolButton { color: %3; background: transparent; "
                       "border: none; } "
                       "#licensePage QPlainTextEdit { background: %1; color: %3; "
                       "border: 1px solid %2; border-radius: 6px; }")
            .arg(css(c.card), css(c.divider), css(c.text))
            .arg(radius));
    // Wide enough for a licence text's lines of up to 80 fixed-width characters.
    page->setMaximumSize(640, 720);
    openDialogInLayer(page, this, true);
}

// ---------------------------------------------------------------------------------------------

QAbstractButton* HelpScreen::chip(const QString& category) const {
    // Uses find because operator[] would add an empty entry for an unknown name, and the loop in
    // selectCategory would then meet a null chip.
    const auto it = chips_.find(category);
    return it == chips_.end() ? nullptr : it->second;
}

// Returns the first card with this exact title, or null when there is none. Cards hidden by the
// filter are found too.
HelpTopicCard* HelpScreen::card(const QString& title) const {
    for (HelpTopicCard* c : cards_) {
        if (c->title() == title)
            return c;
    }
    return nullptr;
}

QStringList HelpScreen::shownTitles() const {
    QStringList titles;
    for (HelpTopicCard* c : cards_) {
        // isHidden() looks at the card's own flag, which refreshList sets. isVisible() would also
        // depend on the parents, and would leave the list empty whenever the screen or the card
        // page is not on display.
        if (!c->isHidden())
            titles << c->title();
    }
    return titles;
}

// Returns the plain text, not the label's HTML, whether the card is folded, open or filtered out.
// An unknown title and a topic without a body label both give an empty string.
QString HelpScreen::shownBody(const QString& title) const {
    const auto it = bodies_.find(title);
    if (it == bodies_.end() || !it->second)
        return {};
    return it->second->property("plainText").toString();
}

QAbstractButton* HelpScreen::backButton() const {
    return back_;
}

void HelpScreen::applyColors(const HelpScreenColors& colors) {
    colors_ = colors;
    // Forced, because the key that restyle compares holds only sizes: a change of colours alone
    // would look like no change and be skipped.
    restyle(true);
}

void HelpScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    restyle(false);
}

void HelpScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Sizes worked out before the screen was shown may no longer fit, so they are checked again
    // here. When they are unchanged, the call ends at the key comparison.
    restyle(false);
}

void HelpScreen::restyle(bool force) {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const int title = wholePixels(r.subtitleSize());
    const int body = wholePixels(r.bodySize());
    const int text = wholePixels(r.bodySize() * kBodyFactor);
    const int small = wholePixels(r.smallTextSize());
    const int caption = wholePixels(r.captionSize());
    const int icon = wholePixels(r.smallIconSize());
    const int radius = wholePixels(r.cardRadius());
    const int pad = wholePixels(r.smallPadding());
    const int tiny = wholePixels(r.tinyPadding());
    // The nine whole-pixel sizes form a key for the style last applied. The slashes keep
    // neighbouring numbers apart: 1 and 12 would otherwise read the same as 11 and 2. A further
    // size used only in the sheet belongs in this key, or a change in it alone would go unnoticed.
    const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8/%9")
                            .arg(title)
                            .arg(body)
                            .arg(text)
                            .arg(small)
                            .arg(caption)
                            .arg(icon)
                            .arg(radius)
                            .arg(pad)
                            .arg(tiny);
    // Setting a style sheet makes Qt parse it and polish every child again. During a window drag
    // most steps round to the same pixels, and this return saves that work.
    if (!force && key == appliedStyleKey_)
        return;
    appliedStyleKey_ = key;
    // A chip takes the cards' radius up to half its own height (its text's line, 4 px of padding
    // and 1 px of border above and below): Qt draws a larger radius with square corners.
    QFont chipFont = font();
    chipFont.setPixelSize(small);
    const int chipRadius = std::min(radius, (QFontMetrics(chipFont).height() + 10) / 2);

    const HelpScreenColors& c = colors_;
    // Each single arg() fills the lowest placeholder still open, so the order of the calls below
    // is the numbering: %1 to %5 are the colours, %6 the title size, and so on to %17, the icon
    // family. A value added in the middle means renumbering the text. Rules such as "#helpScreen
    // QLabel#helpCount" carry two ids so that they outrank the general "#helpScreen QLabel"
    // colour.
    QString sheet =
        QStringLiteral(R"(
#helpScreen { background: %1; }
#helpScreen QLabel { color: %3; background: transparent; }
#helpTopBar { background: %1; border-bottom: 1px solid %5; }
#helpTitle { font-size: %6px; font-weight: 600; }
#helpBack { color: %3; border: none; padding: 4px 8px; }
#helpSearch { background: %2; border: 1px solid %5; border-radius: %12px; padding: %13px; font-size: %7px; }
#helpChips, #helpChipRow, #helpList, #helpListContent, #helpEmpty { background: transparent; }
QPushButton#helpChip { background: %2; color: %3; border: 1px solid %5; border-radius: %16px; padding: 4px 12px; font-size: %9px; font-weight: 400; }
#helpDivider { background: %5; border: none; }
#helpScreen QLabel#helpCount { color: %4; font-size: %9px; }
#helpCard { background: %2; border: 1px solid %5; border-radius: %12px; }
#helpCardHeader { background: transparent; }
#helpScreen QLabel#helpCardTitle { font-size: %7px; font-weight: 600; }
#helpScreen QLabel#helpCardIcon { font-family: "%17"; font-size: %11px; border-radius: 8px; }
#helpScreen QLabel#helpBadge { font-size: %10px; border-radius: 4px; padding: 1px 6px; }
#helpSubtitle { color: %4; font-size: %9px; }
#helpScreen QLabel#helpArrow { color: %4; font-family: "%17"; font-size: %7px; }
#helpScreen QLabel#helpBody { font-size: %8px; }
#helpScreen QLabel#helpContactIcon { color: %4; font-size: %7px; }
#helpScreen QLabel#helpContactValue { color: %14; text-decoration: underline; font-size: %8px; }
#helpScreen QLabel#helpContactExternal { color: %4; font-size: %10px; }
QPushButton#helpViewLicenses { background: %1; color: %3; border: 1px solid %5; border-radius: %12px; font-size: %8px; padding: 6px 14px; }
QPushButton#helpViewLicenses:hover, QPushButton#helpViewLicenses:pressed { background: %5; }
#helpScreen QLabel#helpEmptyText { color: %4; font-size: %7px; }
#helpScreen QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }
#helpScreen QScrollBar:horizontal { background: transparent; height: 6px; margin: 0; }
#helpScreen QScrollBar::handle { background: %5; border-radius: 3px; min-height: 24px; min-width: 24px; }
#helpScreen QScrollBar::add-line, #helpScreen QScrollBar::sub-line { width: 0; height: 0; }
#helpScreen QScrollBar::add-page, #helpScreen QScrollBar::sub-page { background: transparent; }
#helpScreen QLabel#helpFailure { background: %15; color: #FFFFFF; border-radius: 6px; padding: 8px; font-size: %8px; }
)")
            .arg(css(c.background), css(c.card), css(c.text), css(c.secondaryText), css(c.divider))
            .arg(title)
            .arg(body)
            .arg(text)
            .arg(small)
            .arg(caption)
            .arg(icon)
            .arg(radius)
            .arg(tiny)
            // The links' blue as it reads on the card: itself on the light card, a lighter
            // shade of it on the dark one.
            .arg(css(QColor::fromRgba(readableOn(kLinkBlue, c.card.rgba()))),
                 css(QColor::fromRgba(kFailureBackground)))
            .arg(chipRadius)
            .arg(AppFonts::iconFamily());
    const auto& categories = helpCategories();
    constexpr double kIconTint = 0.15, kBadgeTint = 0.12;
    // Starts at -1 to cover the cards for which categoryIndexOf found no category; they get the
    // default colour. The other indices are positions in helpCategories(), the same numbers stored
    // on the chips, icons and badges.
    for (int i = -1; i < static_cast<int>(categories.size()); ++i) {
        const QRgb color = i < 0 ? kDefaultCategoryColor : categories[i].color;
        const QString colorCss = css(QColor::fromRgba(color));
        // The category's colour on its own tint of the card, in the shade that reads there: the
        // icon is large, the badge's name small text.
        auto inkOnTint = [&](double tintAlpha, double minimum) {
            // Readability is measured against the colour the eye really sees: the tint laid over
            // the card, not the pure category colour. The alpha is cut to a whole number just as
            // in tint(), so 0.12 becomes 30 in both places and the measured background equals the
            // painted one.
            QColor tinted = QColor::fromRgba(color);
            tinted.setAlpha(static_cast<int>(tintAlpha * 255));  // as tint() writes it
            return css(QColor::fromRgba(
                readableOn(color, drawnOver(tinted.rgba(), c.card.rgba()), minimum)));
        };
        // The selector compares the property as text, so the stored integer 3 matches "3". The two
        // attribute conditions make the selected chip's rule more specific than the plain helpChip
        // rule, so its colours win.
        sheet += QStringLiteral(
                     "QPushButton#helpChip[selected=\"true\"][categoryIndex=\"%1\"] { background: "
                     "%2; border-color: %2; color: #FFFFFF; font-weight: 700; }\n"
                     "#helpScreen QLabel#helpCardIcon[categoryIndex=\"%1\"] { color: %5; "
                     "background: %3; }\n"
                     "#helpScreen QLabel#helpBadge[categoryIndex=\"%1\"] { color: %6; background: "
                     "%4; }\n")
                     .arg(i)
                     .arg(colorCss, tint(color, kIconTint), tint(color, kBadgeTint),
                          inkOnTint(kIconTint, kReadableLarge), inkOnTint(kBadgeTint, kReadableText));
    }
    // Replaces the whole previous sheet in one step, after the category rules have been added, so
    // the children are polished once and not once per category.
    setStyleSheet(sheet);
    // Its text and hint by palette: a style sheet colour would draw the hint at half strength.
    QPalette searchPalette = search_->palette();
    searchPalette.setColor(QPalette::Text, c.text);
    searchPalette.setColor(QPalette::PlaceholderText, c.secondaryText);
    search_->setPalette(searchPalette);

    // Layout sizes are set in code, beside the sheet. Equal fixed sides make the tinted patch
    // behind each icon a square: an icon size of 20 gives 32 by 32.
    const int square = wholePixels(r.smallIconSize() * 1.6);
    for (QLabel* l : findChildren<QLabel*>("helpCardIcon"))
        l->setFixedSize(square, square);
    // The glyphs from here on are painted pictures that a style sheet cannot recolour, so each is
    // drawn again in the current colours.
    searchIcon_->setIcon(QIcon(searchGlyph(wholePixels(r.bodySize()), c.secondaryText, false)));
    // The button exists only if the topic list contains the licences topic.
    if (viewLicenses_)
        viewLicenses_->setIcon(licensesIcon(c.text));
    if (auto* emptyIcon = findChild<QLabel*>("helpEmptyIcon")) {
        emptyIcon->setPixmap(searchGlyph(wholePixels(r.iconSize() * 2), c.secondaryText, true));
    }
    if (auto* bodyArea = findChild<QWidget*>("helpBodyArea")) {
        // These margins belong to the layout and not to the style sheet, which is why pad is part
        // of the key although no rule uses it.
        bodyArea->layout()->setContentsMargins(pad, tiny, pad, tiny);
    }
}

}  // namespace korvex
