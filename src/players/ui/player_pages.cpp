/*
 * Builds the pages for the match-entry PIN setting, completing a profile and merging two profiles,
 * the panel for adding a player, and the bottom sheet that picks an event. Constructors lay out
 * the widgets in code and give the text fields object names, by which the submit code finds them
 * and their error labels again. Input is validated first and then stored through the services in
 * PlayerScreens; results go back as a navigator result or a callback. The merge page is a small
 * state machine whose handlers change the step and call render() to rebuild the body. After a
 * successful database write, handlers check isStillShown() before they navigate or render.
 */
#include "players/ui/player_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <any>

#include "core/clock.h"
#include "database/database_helper.h"
#include "players/auto_backup_service.h"
#include "players/merge_preview.h"
#include "players/player_rules.h"
#include "players/player_texts.h"
#include "players/ui/pin_dialog.h"
#include "players/ui/player_fields.h"
#include "ui/bottom_sheet.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/button_text.h"
#include "ui/navigator.h"
#include "ui/reveal_button.h"
#include "ui/scroll_page.h"
#include "ui/segmented_choice.h"
#include "ui/toggle_switch.h"

namespace korvex {

using namespace player_ui;

namespace {

// Starts empty and hidden. Callers pass the field's name plus "Error", so that setError() can be
// given the right label through findChild().
QLabel* errorLabel(QWidget* parent, const char* name) {
    auto* l = plainLabel({}, parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: #DC2626; font-size: 11px;"));
    l->hide();
    return l;
}

// Sets text and visibility together, so std::nullopt both empties and hides the label. The test is
// on presence, not on content: an error holding an empty string would still show the label.
void setError(QLabel* label, const std::optional<std::string>& error) {
    label->setText(error ? qs(*error) : QString());
    label->setVisible(error.has_value());
}

QScrollArea* scrolling(QWidget* content, QWidget* parent) {
    return new ScrollPage(content, parent);
}

// A white card with rounded corners on the page's light grey.
QWidget* securityCard(QWidget* parent, const char* name) {
    auto* card = new QWidget(parent);
    card->setObjectName(name);
    // Lets the style sheet paint this plain widget's background; the fill, border and radius below
    // depend on it.
    card->setAttribute(Qt::WA_StyledBackground);
    // The rule is tied to the card's object name. A bare rule would cascade to the labels inside
    // and draw a border around each of them.
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E5E7EB; "
                                       "border-radius: 12px; }")
                            .arg(QLatin1String(name)));
    return card;
}

// The pixel size is the only variable part: boldStyle(18) gives "font-weight: bold; font-size:
// 18px; color: #1F2937;".
QString boldStyle(int px) {
    return QStringLiteral("font-weight: bold; font-size: %1px; color: #1F2937;").arg(px);
}

}  // namespace

// ---- Security settings ----------------------------------------------------------------------

SecuritySettingsScreen::SecuritySettingsScreen(PlayerScreens screens, QWidget* parent)
    : QWidget(parent), screens_(std::move(screens)) {
    setObjectName("securitySettings");
    setAttribute(Qt::WA_StyledBackground);
    // Both the page and its scrolled column are named, because the column is a separate widget
    // that would otherwise keep its own background.
    setStyleSheet(
        QStringLiteral("#securitySettings, #securitySettingsContent { background: #F3F4F6; } "
                       "QLabel { color: #1F2937; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Back only emits backRequested(); unlike the merge page, this one does not pop the navigator
    // itself, so its owner has to connect the signal.
    layout->addWidget(titleBar(
        QStringLiteral("Security Settings"), [this] { emit backRequested(); }, {}, this));
    // The page's column scrolls as a whole: the information card runs long in a short window.
    auto* content = new QWidget;
    content->setObjectName("securitySettingsContent");
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    auto* heading = plainLabel(QStringLiteral("Player PIN Settings"), content);
    heading->setStyleSheet(boldStyle(18));
    col->addWidget(heading);

    auto* pinCard = securityCard(content, "pinSettingsCard");
    auto* pinRow = new QHBoxLayout(pinCard);
    pinRow->setContentsMargins(16, 12, 12, 12);
    pinRow->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* switchTitle = plainLabel(QStringLiteral("Require PIN for Match Entry"), pinCard);
    switchTitle->setObjectName("requirePinTitle");
    switchTitle->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    texts->addWidget(switchTitle);
    // The subtitle's two lines; the second led by the icon face's warning sign in its colour.
    const QString subtitleStyle = QStringLiteral("color: #4B5563; font-size: 13px;");
    auto* switchSubtitle = plainLabel(
        QStringLiteral("When disabled, players can start matches without PIN verification"),
        pinCard);
    switchSubtitle->setObjectName("requirePinSubtitle");
    switchSubtitle->setWordWrap(true);
    switchSubtitle->setStyleSheet(subtitleStyle);
    texts->addWidget(switchSubtitle);
    // The warning sign has its own row beside the text and is aligned to the top, so it stays
    // level with the first line when the text wraps.
    auto* always = new QHBoxLayout;
    always->setSpacing(4);
    auto* warning = glyphLabel(MaterialIcons::kWarning, 15, QColor(0x4B, 0x55, 0x63), pinCard);
    warning->setObjectName("alwaysPinMark");
    always->addWidget(warning, 0, Qt::AlignTop);
    auto* alwaysText =
        plainLabel(QStringLiteral("Edit/Delete/Training operations always require PIN"), pinCard);
    alwaysText->setObjectName("alwaysPinText");
    alwaysText->setWordWrap(true);
    alwaysText->setStyleSheet(subtitleStyle);
    always->addWidget(alwaysText, 1);
    texts->addLayout(always);
    pinRow->addLayout(texts, 1);
    switch_ = new ToggleSwitch(pinCard);
    switch_->setObjectName("requirePinSwitch");
    switch_->setAccessibleName(QStringLiteral("Require PIN for Match Entry"));
    // A starting position until loadSettings() sets the stored value. The toggled signal is
    // connected further down, so this call writes nothing to the settings.
    switch_->setChecked(true);
    pinRow->addWidget(switch_, 0, Qt::AlignVCenter);
    col->addWidget(pinCard);

    auto* info = plainLabel(QStringLiteral("Security Information"), content);
    info->setStyleSheet(boldStyle(18));
    col->addSpacing(8);
    col->addWidget(info);
    auto* infoCard = securityCard(content, "securityInfoCard");
    auto* lines = new QVBoxLayout(infoCard);
    lines->setContentsMargins(16, 14, 16, 14);
    lines->setSpacing(6);
    // Adds one wrapped line to the information card. Without a style argument the label gets no
    // sheet of its own and takes its colour from the page's QLabel rule.
    auto line = [infoCard, lines](const QString& text, const QString& style = {}) {
        auto* l = plainLabel(text, infoCard);
        l->setWordWrap(true);
        if (!style.isEmpty())
            l->setStyleSheet(style);
        lines->addWidget(l);
        return l;
    };
    line(QStringLiteral("PIN Protection:"), QStringLiteral("font-weight: bold;"));
    line(QStringLiteral("\u2022 All players must have a 4-digit PIN for security"));
    line(QStringLiteral(
             "\u2022 Edit, Delete, and Training operations ALWAYS require PIN verification"),
         QStringLiteral("color: #374151; font-weight: 600;"));
    line(QStringLiteral(
        "\u2022 Match entry PIN can be disabled for convenience on personal devices"));
    line(QStringLiteral("\u2022 Export operations do not require PIN verification"));
    lines->addSpacing(8);
    line(QStringLiteral("Note: PIN security cannot be disabled for profile modifications to "
                        "ensure data protection."),
         QStringLiteral("color: #B91C1C; font-style: italic;"));
    col->addWidget(infoCard);
    col->addStretch();
    body_ = scrolling(content, this);
    layout->addWidget(body_, 1);
    // Hidden until loadSettings() has the stored value, so the switch is not seen in its starting
    // position first.
    body_->hide();
    // Connected after the starting setChecked(true), so that building the page cannot store a
    // value.
    connect(switch_, &QAbstractButton::toggled, this, &SecuritySettingsScreen::toggleRequirePin);
    loadSettings();
}

// Reads the stored flag and only then reveals the body. On the early return the body stays hidden
// and requirePin_ is left as it was.
void SecuritySettingsScreen::loadSettings() {
    const bool value = screens_.settings().getRequirePin();
    if (!isStillShown(this))
        return;
    requirePin_ = value;
    loading_ = false;
    // Without the blocker, a stored false would flip the switch from its starting true, emit
    // toggled and send the value just read back to the settings through toggleRequirePin().
    QSignalBlocker block(switch_);
    switch_->setChecked(value);
    body_->show();
}

// Serves both the switch's signal and direct calls. Coming from the signal, the switch already has
// the value and the inner block is skipped; called from code, the switch is moved with its signals
// blocked, so the method does not run a second time. The value is stored at once, as the page has
// no save button.
void SecuritySettingsScreen::toggleRequirePin(bool value) {
    requirePin_ = value;
    if (switch_->isChecked() != value) {
        QSignalBlocker block(switch_);
        switch_->setChecked(value);
    }
    screens_.settings().setRequirePin(value);
}

// ---- Profile upgrade ------------------------------------------------------------------------

ProfileUpgradeScreen::ProfileUpgradeScreen(PlayerScreens screens, Player player, QWidget* parent)
    : QWidget(parent), screens_(std::move(screens)), player_(std::move(player)), dob_(player_.dob) {
    setObjectName("profileUpgrade");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#profileUpgrade { background: white; } QLabel, QCheckBox { color: #1F2937; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // No back handler is passed here; the page is popped by submitProfile() once the profile is
    // saved.
    layout->addWidget(titleBar(QStringLiteral("Complete Your Profile"), {}, {}, this));
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    auto* photo = new RoundPhoto(96, content);
    photo->setPhoto(player_.photoPath, player_.isMale);
    col->addWidget(photo, 0, Qt::AlignHCenter);
    auto* name = plainLabel(qs(player_.name), content);
    name->setStyleSheet(boldStyle(18));
    name->setAlignment(Qt::AlignHCenter);
    col->addWidget(name);
    auto* sub = plainLabel(qs(std::string(displayName(player_.currentEventType()))) +
                               QStringLiteral(" \u2022 ") + (player_.isMale ? "Male" : "Female"),
                           content);
    sub->setAlignment(Qt::AlignHCenter);
    col->addWidget(sub);
    col->addWidget(new DobPickerField(
        screens_.datePicker, dob_, [this](DateTime d) { setDob(d); }, content));
    dobError_ = errorLabel(content, "dobError");
    col->addWidget(dobError_);
    // One name ties the pieces together: "mobile" makes the field "mobile" and the label
    // "mobileError", and submitProfile() looks both up by those strings. Change a name here and
    // there together. A value already stored is filled in; a missing one leaves the field blank.
    auto addField = [&](const char* name, const QString& label,
                        const std::optional<std::string>& value) {
        auto* f = formField(name, label, 0, content);
        if (value)
            f->setText(qs(*value));
        col->addWidget(plainLabel(label, content));
        col->addWidget(f);
        col->addWidget(errorLabel(content, (std::string(name) + "Error").c_str()));
    };
    addField("mobile", QStringLiteral("Mobile Number"), player_.mobile);
    addField("email", QStringLiteral("Email"), player_.email);
    addField("club", QStringLiteral("Club Name"), player_.club);
    addField("state", QStringLiteral("State"), player_.state);
    addField("country", QStringLiteral("Country"), player_.country);
    auto* more = plainLabel(QStringLiteral("Play other events?"), content);
    more->setStyleSheet(boldStyle(16));
    col->addWidget(more);
    col->addWidget(
        plainLabel(QStringLiteral("Select any additional events you participate in"), content));
    // Which events are offered is decided by player_rules. The handler captures the event by
    // value, since the loop variable is gone by the time a box is ticked.
    for (EventType e : player_rules::upgradeEventChoices(player_)) {
        auto* box = new QCheckBox(qs(std::string(displayName(e))), content);
        box->setObjectName(QStringLiteral("extra_") + qs(std::string(enumName(e))));
        connect(box, &QCheckBox::toggled, this, [this, e](bool on) { tickEvent(e, on); });
        col->addWidget(box);
    }
    submit_ = primaryButton(QStringLiteral("Complete Profile"), content);
    submit_->setObjectName("completeProfile");
    connect(submit_, &QPushButton::clicked, this, &ProfileUpgradeScreen::submitProfile);
    col->addWidget(submit_);
    layout->addWidget(scrolling(content, this), 1);
}

// Searches the whole widget tree, which is needed because the fields sit inside the scrolled
// content. An unknown name gives null, so callers that use the result directly must pass a name
// created in the constructor.
QLineEdit* ProfileUpgradeScreen::field(const char* name) const {
    return findChild<QLineEdit*>(name);
}
// isVisible() also requires the ancestors to be visible, so this returns an empty string while the
// page itself is not on screen, even if an error has been set.
QString ProfileUpgradeScreen::dobError() const {
    return dobError_->isVisible() ? dobError_->text() : QString();
}

// Picking a date removes the "Please select a date of birth" message at once, without waiting for
// the next submit.
void ProfileUpgradeScreen::setDob(DateTime dob) {
    dob_ = dob;
    setError(dobError_, std::nullopt);
}

// Keeps extraEvents_ free of duplicates and in the order of ticking. Ticking A, then B, then
// clearing A leaves only B; repeating a tick or clearing an absent event changes nothing.
// submitProfile() inserts one row for each entry.
void ProfileUpgradeScreen::tickEvent(EventType event, bool ticked) {
    auto it = std::find(extraEvents_.begin(), extraEvents_.end(), event);
    if (ticked && it == extraEvents_.end())
        extraEvents_.push_back(event);
    if (!ticked && it != extraEvents_.end())
        extraEvents_.erase(it);
}

// Validates, stores the profile and the ticked events, then pops the page with the updated player.
// submitting_ turns away a second call while a save is under way; it is released on failure, but
// stays set after a successful pop.
void ProfileUpgradeScreen::submitProfile() {
    if (submitting_)
        return;
    auto text = [this](const char* n) { return ss(field(n)->text()); };
    auto show = [this](const char* n, const std::optional<std::string>& e) {
        setError(findChild<QLabel*>((std::string(n) + "Error").c_str()), e);
    };
    // All the validators run before anything returns, so one press refreshes every message: a bad
    // email and a missing date appear together, and the message of a field corrected since the
    // last press goes away.
    const auto mobileError = Player::validateMobile(text("mobile"));
    const auto emailError = Player::validateEmail(text("email"));
    const auto clubError = player_rules::validateClub(text("club"));
    const auto stateError = player_rules::validateStateOrCountry(text("state"));
    const auto countryError = player_rules::validateStateOrCountry(text("country"));
    show("mobile", mobileError);
    show("email", emailError);
    show("club", clubError);
    show("state", stateError);
    show("country", countryError);
    setError(dobError_,
             dob_ ? std::nullopt : std::optional<std::string>("Please select a date of birth"));
    if (mobileError || emailError || clubError || stateError || countryError || !dob_)
        return;
    submitting_ = true;
    submit_->setEnabled(false);
    // Becomes null if the page is destroyed during the calls below, so the later checks do not
    // have to touch a deleted object.
    QPointer<ProfileUpgradeScreen> self(this);
    try {
        // Trimmed once and used for both the database update and the player handed back, so that
        // the two hold the same text.
        const std::string mobile = player_rules::trimmed(text("mobile"));
        const std::string email = player_rules::trimmed(text("email"));
        const std::string club = player_rules::trimmed(text("club"));
        const std::string state = player_rules::trimmed(text("state"));
        const std::string country = player_rules::trimmed(text("country"));
        screens_.db->updatePlayerProfile(player_.id, {.dob = dob_,
                                                      .mobile = mobile,
                                                      .email = email,
                                                      .club = club,
                                                      .state = state,
                                                      .country = country,
                                                      .profileVersion = 1});
        for (EventType e : extraEvents_) {
            screens_.db->insertPlayerEvent(
                PlayerEvent{.playerId = player_.id, .eventType = e, .addedAt = Clock::nowLocal()});
        }
        // Built from the player in memory instead of being read again. profileVersion has to match
        // the value in the update above, or the caller would see a different version from the
        // stored one.
        const Player updated = player_.copyWith({.club = club,
                                                 .country = country,
                                                 .dob = dob_,
                                                 .email = email,
                                                 .mobile = mobile,
                                                 .profileVersion = 1,
                                                 .state = state});
        // Returning here leaves the button disabled while the page goes away, so the same profile
        // cannot be submitted again.
        if (self && isStillShown(self)) {
            screens_.navigator->popWithResult(std::any(updated), this);
            return;
        }
    } catch (const std::exception& e) {
        showMessage(self, std::string("Error saving profile: ") + e.what(), true);
    }
    // Reached after a failure: the button comes back and the fields keep what was typed, so the
    // user can try again.
    if (self && isStillShown(self)) {
        submitting_ = false;
        submit_->setEnabled(true);
    }
}

// ---- Profile merge --------------------------------------------------------------------------

ProfileMergeScreen::ProfileMergeScreen(PlayerScreens screens, Player kept, QWidget* parent)
    : QWidget(parent), screens_(std::move(screens)), kept_(std::move(kept)) {
    setObjectName("profileMerge");
    setAttribute(Qt::WA_StyledBackground);
    // The label rule is limited to descendants of this page by its object name.
    setStyleSheet(QStringLiteral(
        "#profileMerge { background: white; } #profileMerge QLabel { color: #1F2937; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Copied to a local so that the lambda can capture the navigator pointer by value. Back pops
    // an empty std::any; the merged player is handed over by finish().
    Navigator* nav = screens_.navigator;
    layout->addWidget(titleBar(
        QStringLiteral("Merge Profiles"), [this, nav] { nav->popWithResult(std::any(), this); }, {},
        this));
    // Holds only the part that changes with the step. The title bar sits outside it and so
    // survives each render().
    bodyLayout_ = new QVBoxLayout;
    layout->addLayout(bodyLayout_, 1);
    // The first render puts a body in place before the load; loadPlayers() renders again when it
    // has the list or an error.
    render();
    loadPlayers();
}

// Fills the candidate list with everyone but the kept player. If the query throws, candidates_ is
// untouched and loading_ is still cleared, so the page shows a message and the list step instead
// of spinning on.
void ProfileMergeScreen::loadPlayers() {
    try {
        std::vector<Player> all = screens_.db->getAllPlayers();
        if (!isStillShown(this))
            return;
        candidates_.clear();
        // Comparing ids keeps a profile from being merged into itself: with b kept, the rows a, b,
        // c leave a and c. The players can be moved out because the local vector is dropped
        // afterwards.
        for (Player& p : all)
            if (p.id != kept_.id)
                candidates_.push_back(std::move(p));
        loading_ = false;
    } catch (const std::exception& e) {
        if (!isStillShown(this))
            return;
        loading_ = false;
        showMessage(this, std::string("Error loading players: ") + e.what(), true);
    }
    render();
}

// Replaces the whole body with one built for step_. Nothing in an old body is updated in place, so
// a handler that changes step_, pinError_ or the candidates must call this for the change to be
// seen.
void ProfileMergeScreen::render() {
    if (body_) {
        body_->hide();
        // Deletion is deferred because render() often runs inside a click handler of a button in
        // this very body; deleting it directly would destroy the sender during its own signal.
        // Hiding it first keeps the old body out of sight and out of the layout until then.
        body_->deleteLater();
    }
    // The field belongs to the body being dropped. Clearing the pointer keeps verifyPin() from
    // reading a widget that is about to be deleted; buildVerify() sets it again.
    pinField_ = nullptr;
    switch (step_) {
        case Step::selectPlayer:
            body_ = buildSelect();
            break;
        case Step::verifyPin:
            body_ = buildVerify();
            break;
        case Step::preview:
            body_ = buildPreview();
            break;
        case Step::merging:
            body_ = buildMerging();
            break;
        case Step::done:
            body_ = buildDone();
            break;
    }
    bodyLayout_->addWidget(body_);
}

// Gives one of three bodies: a spinner while loading, a notice when there is nobody to merge with,
// or the scrolling list of candidates. The loading test comes first, since an empty list means
// nothing until the load has ended.
QWidget* ProfileMergeScreen::buildSelect() {
    auto* w = new QWidget(this);
    auto* col = new QVBoxLayout(w);
    if (loading_) {
        col->addWidget(loadingSpinner(w), 0, Qt::AlignCenter);
        return w;
    }
    if (candidates_.empty()) {
        col->addStretch();
        col->addWidget(glyphLabel(MaterialIcons::kPeople, 64, kAccentGrey, w), 0, Qt::AlignCenter);
        auto* none = plainLabel(QStringLiteral("No other players to merge with"), w);
        none->setObjectName("noCandidates");
        col->addWidget(none, 0, Qt::AlignCenter);
        col->addStretch();
        return w;
    }
    col->addWidget(
        plainLabel(QStringLiteral("Select a player to merge into ") + qs(kept_.name), w));
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    // Takes 12% of the window's width, kept between 40 and 64: a width of 300 gives 36 and is
    // raised to 40, 400 gives 48, and 800 gives 96 and is cut to 64. It is measured when the list
    // is built and does not follow a later resize.
    const int photoEdge = std::clamp(static_cast<int>(window()->width() * 0.12), 40, 64);
    for (const Player& p : candidates_) {
        auto* card = new QPushButton(list);
        card->setObjectName(QStringLiteral("candidate_") + qs(p.id));
        card->setAccessibleName(qs(p.name));
        card->setCursor(Qt::PointingHandCursor);
        // The single arg() fills both places marked %1, the normal and the hover rule, with this
        // card's object name.
        card->setStyleSheet(QStringLiteral(
            "QPushButton#%1 { background: #F9FAFB; border: 1px solid #E5E7EB; border-radius: 12px; "
            "} QPushButton#%1:hover { background: #F3F4F6; }")
                                .arg(card->objectName()));
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(12, 10, 8, 10);
        line->setSpacing(12);
        auto* photo = new RoundPhoto(photoEdge, card);
        photo->setPhoto(p.photoPath, p.isMale);
        // The photo covers part of the button, so it has to let the mouse through for a press on
        // it to count as a press on the card.
        photo->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(photo);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = plainLabel(qs(p.name), card);
        name->setObjectName("candidateName");
        name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
        texts->addWidget(name);
        texts->addWidget(plainLabel(qs(p.categoryDisplay()), card));
        auto* chip = plainLabel(qs(std::string(displayName(p.currentEventType()))), card);
        chip->setObjectName("eventChip");
        chip->setStyleSheet(QStringLiteral("background: #E5E7EB; border-radius: 8px; padding: 2px "
                                           "8px; font-size: 12px;"));
        texts->addWidget(chip, 0, Qt::AlignLeft);
        line->addLayout(texts, 1);
        line->addWidget(glyphLabel(glyph::kChevronRight, 22, kAccentGrey, card));
        // Does the same for the labels. It must come after the last label is added, because
        // findChildren() returns only those that exist at that moment.
        for (QLabel* l : card->findChildren<QLabel*>())
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A button takes its size from its text, not from the layout inside it.
        card->setMinimumHeight(line->sizeHint().height());
        // Captures a copy of the player, not a reference into candidates_, whose elements are
        // destroyed when the list is loaded again.
        connect(card, &QPushButton::clicked, this, [this, p] { onPlayerSelected(p); });
        rows->addWidget(card);
    }
    rows->addStretch();
    col->addWidget(scrolling(list, w), 1);
    return w;
}

// Stores the player before rendering, as the reference points into the clicked card's handler and
// that card is then given up for deletion. Clearing pinError_ keeps a message about an earlier
// candidate from appearing beside this one.
void ProfileMergeScreen::onPlayerSelected(const Player& player) {
    selected_ = player;
    step_ = Step::verifyPin;
    pinError_.reset();
    render();
}

// Needs selected_ to be set. Since each failed attempt renders again, the PIN field is a new,
// empty one every time.
QWidget* ProfileMergeScreen::buildVerify() {
    auto* w = new QWidget(this);
    auto* col = new QVBoxLayout(w);
    auto* photo = new RoundPhoto(96, w);
    photo->setPhoto(selected_->photoPath, selected_->isMale);
    col->addWidget(photo, 0, Qt::AlignHCenter);
    auto* name = plainLabel(qs(selected_->name), w);
    name->setStyleSheet(boldStyle(18));
    col->addWidget(name);
    col->addWidget(plainLabel(qs(selected_->categoryDisplay()), w));
    col->addWidget(plainLabel(QStringLiteral("Enter this player's PIN to authorize the merge"), w));
    col->addWidget(plainLabel(QStringLiteral("PIN"), w));
    auto* row = new QHBoxLayout;
    pinField_ = makePinField(w);
    pinField_->setMaxLength(32767);  // the PIN is typed as stored, whatever its length
    pinField_->setObjectName("mergePin");
    setLeadingIcon(pinField_, MaterialIcons::kLock);
    row->addWidget(pinField_);
    auto* eye = new RevealButton(pinField_, QStringLiteral("PIN"), kAccentGrey, w);
    eye->setObjectName("togglePin");
    row->addWidget(eye);
    col->addLayout(row);
    auto* error = errorLabel(w, "pinError");
    // The message is kept in pinError_ and put back here, because the label that would have shown
    // it went with the previous body.
    setError(error, pinError_);
    col->addWidget(error);
    auto* buttons = new QHBoxLayout;
    auto* back = new QPushButton(QStringLiteral("Back"), w);
    auto* verify = primaryButton(QStringLiteral("Verify"), w);
    verify->setObjectName("mergeVerify");
    buttons->addWidget(back);
    buttons->addWidget(verify);
    col->addLayout(buttons);
    col->addStretch();
    // Drops the chosen player as well as the step, so verifyPin() would return at its guard until
    // another candidate is picked.
    connect(back, &QPushButton::clicked, this, [this] {
        selected_.reset();
        step_ = Step::selectPlayer;
        render();
    });
    connect(verify, &QPushButton::clicked, this, &ProfileMergeScreen::verifyPin);
    // Enter in the field takes the same path as the Verify button.
    connect(pinField_, &QLineEdit::returnPressed, this, &ProfileMergeScreen::verifyPin);
    return w;
}

// Reads the stored message and not the label, so the answer does not depend on which body is built
// or visible.
QString ProfileMergeScreen::pinError() const {
    return pinError_ ? qs(*pinError_) : QString();
}

// Checks the entered PIN against the player to be merged away, not the kept one. Success moves on
// to the preview; an empty entry, a wrong PIN or a database error stays on this step with a
// message. The guard covers calls made at other steps, where there is no PIN field.
void ProfileMergeScreen::verifyPin() {
    if (!pinField_ || !selected_)
        return;
    const std::string entered = ss(pinField_->text());
    // An empty entry is answered here without asking the database.
    if (entered.empty()) {
        pinError_ = "Please enter the PIN";
        return render();
    }
    try {
        const bool ok = screens_.db->verifyPlayerPin(selected_->id, entered);
        if (!isStillShown(this))
            return;
        if (ok) {
            pinError_.reset();
            step_ = Step::preview;
        } else {
            pinError_ = "Incorrect PIN";
        }
    } catch (const std::exception& e) {
        if (!isStillShown(this))
            return;
        pinError_ = std::string("Verification failed: ") + e.what();
    }
    // Shared by success and both kinds of failure; step_ decides whether the preview or the PIN
    // form with its message is built.
    render();
}

// Returns the lines gathered by the latest buildPreview(), without the bullets added on screen. It
// is empty until a preview has been built.
QStringList ProfileMergeScreen::previewLines() const {
    return previewLines_;
}

QWidget* ProfileMergeScreen::buildPreview() {
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    // Every stored row of the merged profile moves, unfinished ones too; the columns show each
    // profile's own count of completed sessions beside its best and average.
    int mergedSessions = 0;
    // A failed count is reported but does not stop the preview, which is then built with 0
    // sessions for the merged profile.
    try {
        mergedSessions = screens_.db->countPlayerSessions(selected_->id);
    } catch (const std::exception& e) {
        showMessage(this, std::string("Error loading sessions: ") + e.what(), true);
    }
    const MergePreview preview = MergePreview::of(kept_, *selected_, mergedSessions);
    auto* columns = new QHBoxLayout;
    // Builds one side of the comparison; both sides use it, so their rows stay alike. The object
    // name comes from the label: "KEEP" gives "keepColumn" and "MERGE" gives "mergeColumn".
    auto column = [&](const Player& p, const QString& label, const QColor& color) {
        auto* box = new QWidget(w);
        box->setObjectName(label.toLower() + QStringLiteral("Column"));
        auto* c = new QVBoxLayout(box);
        auto* chip = plainLabel(label, box);
        chip->setStyleSheet(
            QStringLiteral("color: white; background: %1; padding: 2px 8px; font-weight: bold;")
                .arg(color.name()));
        c->addWidget(chip, 0, Qt::AlignHCenter);
        auto* photo = new RoundPhoto(64, box);
        photo->setPhoto(p.photoPath, p.isMale);
        c->addWidget(photo, 0, Qt::AlignHCenter);
        auto* name = plainLabel(qs(p.name), box);
        name->setStyleSheet(boldStyle(15));
        name->setAlignment(Qt::AlignHCenter);
        c->addWidget(name);
        c->addWidget(plainLabel(qs(std::string(displayName(p.currentEventType()))), box));
        for (const auto& [k, v] : mergeColumnRows(p))
            c->addWidget(plainLabel(qs(k) + ": " + qs(v), box));
        // The line is left out when there are no events, so "0 event(s)" is not shown.
        if (!p.events.empty())
            c->addWidget(plainLabel(QString::number(p.events.size()) + " event(s)", box));
        return box;
    };
    columns->addWidget(column(kept_, QStringLiteral("KEEP"), kGreen));
    // The merged profile's data flows into the kept one.
    columns->addWidget(glyphLabel(MaterialIcons::kArrowBack, 28, kAccentGrey, w));
    columns->addWidget(column(*selected_, QStringLiteral("MERGE"), kRed));
    col->addLayout(columns);
    auto* heading = plainLabel(QStringLiteral("What will happen"), w);
    heading->setStyleSheet(boldStyle(16));
    col->addWidget(heading);
    // The preview can be built more than once, for instance after a failed merge. Without this the
    // old lines would remain and the new ones be added after them.
    previewLines_.clear();
    for (const std::string& line : preview.transferLines(kept_, *selected_)) {
        previewLines_ << qs(line);
        col->addWidget(plainLabel(QStringLiteral("\u2022 ") + qs(line), w));
    }
    auto* warning = plainLabel(
        QStringLiteral(
            "This action cannot be undone. The merged player's profile will be permanently "
            "deleted and all their data will be transferred."),
        w);
    warning->setStyleSheet(QStringLiteral("background: #FEF3C7; color: #92400E; padding: 8px;"));
    col->addWidget(warning);
    auto* buttons = new QHBoxLayout;
    auto* cancel = textButton(QStringLiteral("Cancel"), 0, kDarkGrey, w);
    auto* confirm = new QPushButton(QStringLiteral("Confirm Merge"), w);
    confirm->setObjectName("confirmMerge");
    confirm->setStyleSheet(QStringLiteral("background: #DC2626; color: white; padding: 8px;"));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    col->addLayout(buttons);
    col->addStretch();
    // Goes back to the list and leaves selected_ in place; the next pick overwrites it in
    // onPlayerSelected().
    connect(cancel, &QPushButton::clicked, this, [this] {
        step_ = Step::selectPlayer;
        render();
    });
    connect(confirm, &QPushButton::clicked, this, &ProfileMergeScreen::executeMerge);
    return scrolling(w, this);
}

// Merges selected_ into kept_, then shows either the done step or the preview again. It expects
// selected_ to be set by the earlier steps and does nothing without it.
void ProfileMergeScreen::executeMerge() {
    if (!selected_)
        return;
    // Changing the body first takes the Confirm button off the screen, so it cannot be pressed
    // again during the merge.
    step_ = Step::merging;
    render();
    QPointer<ProfileMergeScreen> self(this);
    try {
        // The merge comes before the removal of files: if it throws, control jumps to the catch
        // block and the backup files are left alone.
        screens_.db->mergeProfiles(kept_.id, selected_->id);
        // Its backup would bring the merged-away profile back at the next restore.
        AutoBackupService::removePlayerFiles(selected_->id);
        // Read again from the database, because kept_ is the copy from before the merge and would
        // not show what was transferred.
        auto result = screens_.db->getPlayerById(kept_.id);
        if (!self || !isStillShown(self))
            return;
        mergeResult_ = result;
        step_ = Step::done;
    } catch (const std::exception& e) {
        if (!self || !isStillShown(self))
            return;
        showMessage(this, std::string("Merge failed: ") + e.what(), true);
        // selected_ is still set, so the preview can be rebuilt and the merge confirmed again
        // without another PIN entry.
        step_ = Step::preview;
    }
    render();
}

// Offers no buttons of its own: executeMerge() alone moves the page on from this step.
QWidget* ProfileMergeScreen::buildMerging() {
    auto* w = new QWidget(this);
    auto* col = new QVBoxLayout(w);
    col->addStretch();
    col->addWidget(plainLabel(QStringLiteral("Merging profiles..."), w), 0, Qt::AlignCenter);
    col->addWidget(
        plainLabel(QStringLiteral("Please wait while sessions and data are transferred."), w), 0,
        Qt::AlignCenter);
    col->addStretch();
    return w;
}

// Takes both names from the copies in memory, so selected_ must stay set through this step
// although its profile has been merged away.
QWidget* ProfileMergeScreen::buildDone() {
    auto* w = new QWidget(this);
    auto* col = new QVBoxLayout(w);
    col->addStretch();
    col->addWidget(glyphLabel(glyph::kCheck, 48, kGreen, w), 0, Qt::AlignCenter);
    auto* title = plainLabel(QStringLiteral("Merge Complete"), w);
    title->setStyleSheet(boldStyle(20));
    col->addWidget(title, 0, Qt::AlignCenter);
    col->addWidget(plainLabel(qs(selected_->name) + "'s data has been merged into " +
                                  qs(kept_.name) + "'s profile.",
                              w),
                   0, Qt::AlignCenter);
    auto* done = primaryButton(QStringLiteral("Done"), w);
    done->setObjectName("mergeDone");
    connect(done, &QPushButton::clicked, this, &ProfileMergeScreen::finish);
    col->addWidget(done);
    col->addStretch();
    return w;
}

// Hands the caller the player read after the merge. If there is none, the std::any is empty, the
// same result as leaving by the title bar, so the caller must test it before casting.
void ProfileMergeScreen::finish() {
    screens_.navigator->popWithResult(mergeResult_ ? std::any(*mergeResult_) : std::any(), this);
}

// ---- Add player -----------------------------------------------------------------------------

AddPlayerDialog::AddPlayerDialog(PlayerScreens screens, std::function<void()> added,
                                 QWidget* parent)
    : QWidget(parent), screens_(std::move(screens)), added_(std::move(added)) {
    setObjectName("addPlayerDialog");
    setMinimumWidth(440);
    auto* outer = new QVBoxLayout(this);
    auto* content = new QWidget;
    content->setObjectName("addPlayerContent");
    content->setStyleSheet(
        QStringLiteral("#addPlayerContent { background: white; } QLabel, QCheckBox, QRadioButton { "
                       "color: #1F2937; }"));
    auto* col = new QVBoxLayout(content);
    auto* title = plainLabel(QStringLiteral("Add New Player"), content);
    title->setAlignment(Qt::AlignHCenter);
    title->setStyleSheet(boldStyle(18));
    col->addWidget(title);
    // Created without a callback, because the callback needs a pointer to the picker itself; it is
    // set just below.
    auto* photo = new PlayerPhotoPicker(screens_.imagePicker, std::nullopt, true, {}, 96, content);
    QPointer<PlayerPhotoPicker> picker(photo);
    // Records the path for the form and passes it back to the picker with the category chosen at
    // that moment. The QPointer is tested because the picker may be gone when the callback runs.
    photo->setOnPhotoSelected([this, picker](std::string path) {
        form_.photoPath = path;
        if (picker)
            picker->setPhoto(path, form_.isMale);
    });
    photo->setObjectName("addPhoto");
    col->addWidget(photo, 0, Qt::AlignHCenter);
    // Uses the same naming as the upgrade page: "email" makes a field "email" and a label
    // "emailError". readForm() and handleAddPlayer() rely on these strings.
    auto addField = [&](const char* name, const QString& label, char16_t icon) {
        auto* f = formField(name, label, icon, content);
        col->addWidget(plainLabel(label, content));
        col->addWidget(f);
        col->addWidget(errorLabel(content, (std::string(name) + "Error").c_str()));
        return f;
    };
    addField("name", QStringLiteral("Name"), MaterialIcons::kPerson);
    col->addWidget(new DobPickerField(
        screens_.datePicker, std::nullopt, [this](DateTime d) { setDob(d); }, content));
    col->addWidget(plainLabel(QStringLiteral("PIN (Required)"), content));
    // Filled in by makePinField() as a second result, so the counter can be placed under the hint,
    // apart from the field it belongs to.
    QWidget* counter = nullptr;
    auto* pin = makePinField(content, &counter);
    pin->setObjectName("pin");
    setLeadingIcon(pin, MaterialIcons::kLock);
    col->addWidget(pin);
    auto* hint = plainLabel(QStringLiteral("4-digit PIN required for security"), content);
    col->addWidget(hint);
    col->addWidget(counter);
    // Segment 0 stands for isMale being true, both in the starting index and in the handler below.
    // Reordering the two labels means changing both.
    auto* gender = new SegmentedChoice(QStringLiteral("category"),
                                       {QStringLiteral("Male"), QStringLiteral("Female")},
                                       form_.isMale ? 0 : 1, content);
    connect(gender, &SegmentedChoice::currentIndexChanged, this,
            [this](int i) { form_.isMale = i == 0; });
    QComboBox* event = formDropDown("mainEvent", content);
    // The order matters: the index is later cast straight to EventType, so the entries must follow
    // the enumerators' values counted from 0. The list is filled before the handler is connected,
    // so adding the first entry does not call setMainEvent().
    for (EventType e : enumValues<EventType>())
        event->addItem(qs(std::string(displayName(e))));
    col->addLayout(
        halvesRow(labelledColumn(QStringLiteral("Category"), gender, nullptr, content),
                  labelledColumn(QStringLiteral("Event"), event, nullptr, content)));
    // Works like the category choice: segment 0 is right-handed when the form is read and when it
    // is written.
    auto* hand = new SegmentedChoice(QStringLiteral("hand"),
                                     {QStringLiteral("Right"), QStringLiteral("Left")},
                                     form_.isRightHanded ? 0 : 1, content);
    connect(hand, &SegmentedChoice::currentIndexChanged, this,
            [this](int i) { form_.isRightHanded = i == 0; });
    col->addWidget(plainLabel(QStringLiteral("Dominant Hand"), content));
    col->addWidget(hand);
    addField("mobile", QStringLiteral("Mobile Number"), MaterialIcons::kPhone);
    addField("email", QStringLiteral("Email Address"), MaterialIcons::kEmail);
    addField("club", QStringLiteral("Club Name"), MaterialIcons::kGroup);
    addField("coachName", QStringLiteral("Coach Name (optional)"), MaterialIcons::kPerson);
    // Makes a field and its error label under the same naming rule as addField(), but returns a
    // column so that two fit side by side.
    const auto half = [content](const char* name, const QString& label) {
        return labelledColumn(label, formField(name, label, 0, content),
                              errorLabel(content, (std::string(name) + "Error").c_str()), content);
    };
    col->addLayout(halvesRow(half("state", QStringLiteral("State")),
                             half("country", QStringLiteral("Country"))));
    // A collapsible section: its heading is a text button whose arrow turns as it opens.
    auto* moreToggle = textButton(QStringLiteral("Add more events (optional)"),
                                  MaterialIcons::kExpandMore, kDarkGrey, content);
    moreToggle->setObjectName("addMoreEvents");
    moreToggle->setCheckable(true);
    connect(moreToggle, &QPushButton::toggled, moreToggle, [moreToggle](bool open) {
        moreToggle->setIcon(AppFonts::glyphIcon(
            open ? MaterialIcons::kExpandLess : MaterialIcons::kExpandMore, 18, kDarkGrey));
    });
    col->addWidget(moreToggle, 0, Qt::AlignLeft);
    auto* more = new QWidget(content);
    auto* moreRows = new QVBoxLayout(more);
    // Pairs each event with its box. The handler for the main event gets a copy of this list,
    // since the local one ends with the constructor.
    std::vector<std::pair<EventType, QCheckBox*>> boxes;
    for (EventType e : enumValues<EventType>()) {
        auto* box = new QCheckBox(qs(std::string(displayName(e))), more);
        box->setObjectName(QStringLiteral("extra_") + qs(std::string(enumName(e))));
        // The main event cannot be an extra one as well, so its own box is hidden.
        box->setVisible(e != form_.mainEvent);
        connect(box, &QCheckBox::toggled, this, [this, e](bool on) { tickExtraEvent(e, on); });
        moreRows->addWidget(box);
        boxes.emplace_back(e, box);
    }
    more->setVisible(false);
    connect(moreToggle, &QPushButton::toggled, more, &QWidget::setVisible);
    col->addWidget(more);
    // Keeps the boxes in step with the main event. Moving it from the first event to the third
    // shows the first box again, and hides and unticks the third. The form is updated first,
    // because the loop compares against form_.mainEvent.
    connect(event, &QComboBox::currentIndexChanged, this, [this, boxes](int i) {
        setMainEvent(static_cast<EventType>(i));
        for (auto [e, box] : boxes) {
            box->setVisible(e != form_.mainEvent);
            if (e == form_.mainEvent) {
                // Only the tick on screen has to change here. Unblocked, the box would emit
                // toggled and tickExtraEvent() would alter the form a second time.
                QSignalBlocker block(box);
                box->setChecked(false);
            }
        }
    });
    auto* buttons = new QHBoxLayout;
    auto* cancel = textButton(QStringLiteral("Cancel"), 0, kDarkGrey, content);
    cancel->setObjectName("addCancel");
    auto* add = primaryButton(QStringLiteral("Add Player"), content);
    add->setObjectName("addPlayer");
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    col->addLayout(buttons);
    outer->addWidget(scrolling(content, this));
    // Closes the panel without calling added_, so the opener is told only about a player who was
    // stored.
    connect(cancel, &QPushButton::clicked, this, [this] { closePanelOf(this); });
    connect(add, &QPushButton::clicked, this, &AddPlayerDialog::handleAddPlayer);
}

QLineEdit* AddPlayerDialog::field(const char* name) const {
    return findChild<QLineEdit*>(name);
}

// Tests the label's own hidden flag, not isVisible(), so a message is returned even while the
// dialog itself is not on screen. An unknown name gives an empty string.
QString AddPlayerDialog::fieldError(const char* name) const {
    auto* l = findChild<QLabel*>((std::string(name) + "Error").c_str());
    return l && !l->isHidden() ? l->text() : QString();
}

void AddPlayerDialog::setDob(DateTime dob) {
    form_.dob = dob;
}
// This and tickExtraEvent() only pass the change on to form_, which holds the chosen events; the
// check boxes mirror that state.
void AddPlayerDialog::setMainEvent(EventType event) {
    form_.setMainEvent(event);
}
void AddPlayerDialog::tickExtraEvent(EventType event, bool ticked) {
    form_.setExtraEvent(event, ticked);
}

// Copies just the text fields. The date, photo, category, hand and events are already in form_,
// written by their handlers as they change. It has to run before validation, which looks only at
// form_.
void AddPlayerDialog::readForm() {
    auto text = [this](const char* n) { return ss(field(n)->text()); };
    form_.name = text("name");
    form_.pin = text("pin");
    form_.mobile = text("mobile");
    form_.email = text("email");
    form_.club = text("club");
    form_.coachName = text("coachName");
    form_.state = text("state");
    form_.country = text("country");
}

// Runs two rounds of checks before storing: errors that belong to a field appear beside it, then a
// remaining obstacle is shown as one message. Only when both pass is the player built and
// inserted, and the panel closes only after the insert succeeds.
void AddPlayerDialog::handleAddPlayer() {
    readForm();
    using player_rules::FormField;
    const auto errors = player_rules::validateAddForm(form_);
    const std::pair<FormField, const char*> names[] = {
        {FormField::name, "name"}, {FormField::mobile, "mobile"}, {FormField::email, "email"},
        {FormField::club, "club"}, {FormField::state, "state"},   {FormField::country, "country"}};
    // Goes through every listed field, not just the failing ones: a field without an error gets
    // std::nullopt, which clears its message from an earlier press.
    for (const auto& [f, n] : names) {
        auto it = errors.find(f);
        setError(findChild<QLabel*>((std::string(n) + "Error").c_str()),
                 it == errors.end() ? std::nullopt : std::optional<std::string>(it->second));
    }
    if (!errors.empty())
        return;
    if (auto stop = player_rules::checkAddFormBeforeStore(form_)) {
        showMessage(this, *stop, true);
        return;
    }
    const Player player = player_rules::buildNewPlayer(form_, Clock::nowLocal());
    QPointer<AddPlayerDialog> self(this);
    try {
        screens_.db->insertPlayer(player);
    } catch (const std::exception& e) {
        // The form stays as entered so that "Add Player" can be pressed again; the message names
        // the failure, never the values.
        showMessage(self, player_rules::storeErrorText(e.what()), true);
        return;
    }
    // After a successful insert, stops here if the dialog is already gone, so neither the close
    // nor the callback runs.
    if (!self || !isStillShown(self))
        return;
    // Copied out first because closing the panel may destroy this dialog and added_ with it.
    // Nothing after closePanelOf() may use a member.
    auto added = added_;
    closePanelOf(this);
    if (added)
        added();
}

// ---- Event sheet ----------------------------------------------------------------------------

void showEventPickerSheet(QWidget* host, const Player& player,
                          std::function<void(std::optional<EventPickerResult>)> done) {
    // Shared on the heap because the lambda below is copied into two handlers. A flag captured by
    // value would be separate in each copy, and done could then be called twice.
    auto answered = std::make_shared<bool>(false);
    // Passes on the first answer and ignores later ones. After a pick, the closed signal also
    // arrives here with std::nullopt and is dropped. An empty done is allowed.
    auto once = [answered, done](std::optional<EventPickerResult> r) {
        if (*answered)
            return;
        *answered = true;
        if (done)
            done(r);
    };
    // The content's callback needs the sheet, but the sheet is opened with the content. This
    // shared slot is captured while still empty and filled once the sheet exists.
    auto sheet = std::make_shared<QPointer<BottomSheet>>();
    auto* content = new EventPickerContent(player, [sheet, once](EventPickerResult r) {
        // The answer goes out before the sheet is closed. The other way round, the closed signal
        // could get in first with std::nullopt and the picked event would be lost. The pointer is
        // tested afterwards because done may have caused the sheet to be destroyed.
        once(r);
        if (*sheet)
            (*sheet)->closeSheet();
    });
    *sheet = BottomSheet::open(host, content, true);
    // Dismissed (a press outside, Escape): no answer.
    QObject::connect(sheet->data(), &ModalOverlay::closed, sheet->data(),
                     [once] { once(std::nullopt); });
}

}  // namespace korvex
