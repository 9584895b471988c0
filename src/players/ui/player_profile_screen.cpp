#include "players/ui/player_profile_screen.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <any>

#include "database/database_helper.h"
#include "platform/player_dialogs.h"
#include "players/list_models.h"
#include "players/player_rules.h"
#include "players/player_texts.h"
#include "players/ui/list_delegates.h"
#include "players/ui/pin_dialog.h"
#include "players/ui/player_fields.h"
#include "players/ui/player_pages.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/navigator.h"
#include "ui/scroll_page.h"
#include "ui/segmented_choice.h"

namespace korvex {

using namespace player_ui;

namespace {
// A heading, after its icon when it has one (`icon` 0: none).
QLayout* heading(const QString& title, char16_t icon, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    if (icon)
        row->addWidget(glyphLabel(icon, 20, kAccentGrey, parent));
    auto* text = plainLabel(title, parent);
    text->setProperty("heading", true);
    row->addWidget(text, 1);
    return row;
}

// A card headed by `title`; `action` (when given) stands at the right end of the heading's row.
QWidget* card(const QString& title, QWidget* parent, QVBoxLayout** body, char16_t icon = 0,
              QWidget* action = nullptr) {
    auto* w = new QWidget(parent);
    w->setObjectName("profileCard");
    w->setAttribute(Qt::WA_StyledBackground);
    *body = new QVBoxLayout(w);
    QLayout* head = heading(title, icon, w);
    if (action) {
        action->setParent(w);
        static_cast<QHBoxLayout*>(head)->addWidget(action, 0, Qt::AlignVCenter);
    }
    (*body)->addLayout(head);
    return w;
}

// The sessions' rows as tall as all of them, inside the scrolling page: the wheel turns the page.
class PageRows : public QListView {
public:
    using QListView::QListView;

protected:
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
};

// A label and its value on one row. The label keeps its words on one line and the value takes
// the rest of the row, so a value wraps only when the whole row cannot hold it; an address (an
// e-mail, a phone number) is never broken at all: a break inside it reads as two addresses.
void statRow(QVBoxLayout* body, const std::string& label, const std::string& value,
             QWidget* parent, bool address = false) {
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    auto* name = plainLabel(qs(label), parent);
    name->setWordWrap(false);
    row->addWidget(name, 0, Qt::AlignTop);
    auto* v = plainLabel(qs(value), parent);
    v->setObjectName(QStringLiteral("value_") + qs(label));
    v->setProperty("statValue", true);
    v->setWordWrap(!address);
    v->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(v, 1);
    body->addLayout(row);
}
}  // namespace

PlayerProfileScreen::PlayerProfileScreen(PlayerScreens screens, Player player, QWidget* parent)
    : QWidget(parent), screens_(std::move(screens)), state_(*screens_.db, std::move(player)) {
    setObjectName("playerProfile");
    setAttribute(Qt::WA_StyledBackground);
    // One sheet for the page: a sheet per card or label costs more than what it draws.
    setStyleSheet(QStringLiteral(
        "#playerProfile { background: white; } #playerProfile QLabel { color: #1F2937; } "
        "#playerProfile QListView { background: transparent; } "
        "#profileCard { background: white; border: 1px solid #E5E7EB; border-radius: 10px; } "
        "QLabel[heading=\"true\"] { font-weight: bold; font-size: 16px; } "
        "QLabel[statValue=\"true\"] { font-weight: bold; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* changePin = new QPushButton;
    AppFonts::setGlyph(changePin, MaterialIcons::kVpnKey);
    changePin->setObjectName("changePin");
    changePin->setToolTip(QStringLiteral("Change PIN"));
    auto* exit = new QPushButton;
    AppFonts::setGlyph(exit, MaterialIcons::kClose);
    exit->setObjectName("exitApp");
    exit->setToolTip(QStringLiteral("Exit App"));
    Navigator* nav = screens_.navigator;
    outer->addWidget(titleBar(
        QStringLiteral("Player Profile"), [nav, this] { nav->popWithResult({}, this); },
        {changePin, exit}, this));
    layout_ = new QVBoxLayout;
    outer->addLayout(layout_, 1);
    connect(changePin, &QPushButton::clicked, this, &PlayerProfileScreen::showChangePinDialog);
    connect(exit, &QPushButton::clicked, this, [this] {
        askChoice(this, QStringLiteral("Exit Korvex"),
                  QStringLiteral("Are you sure you want to exit the app?"),
                  {QStringLiteral("Cancel"), QStringLiteral("Exit")}, false, [this](int i) {
                      if (i == 1 && screens_.appExit)
                          screens_.appExit->exitApplication();
                  });
    });
    render();
    loadSessions();
}

void PlayerProfileScreen::loadSessions() {
    loading_ = true;
    render();
    try {
        state_.loadSessions();
    } catch (const std::exception& e) {
        showMessage(this, std::string("Error loading sessions: ") + e.what(), true);
    }
    if (!isStillShown(this))
        return;
    loading_ = false;
    render();
}

void PlayerProfileScreen::render() {
    // The rows on their way out point into sessions a load may replace.
    if (sessionRows_)
        sessionRows_->setGroups({});
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    auto* col = new QVBoxLayout(content_);
    layout_->addWidget(content_);
    if (loading_) {
        col->addWidget(loadingSpinner(content_), 0, Qt::AlignCenter);
        return;
    }
    const Player& p = state_.player();
    auto* inner = new QWidget;
    auto* c = new QVBoxLayout(inner);
    auto* photo = new RoundPhoto(110, inner);
    photo->setObjectName("profilePhoto");
    photo->setCameraBadge(true);
    photo->setPhoto(state_.newPhotoPath() ? state_.newPhotoPath() : p.photoPath, p.isMale);
    if (state_.newPhotoPath() && photo->showsDefaultAvatar())
        photo->setPhoto(p.photoPath, p.isMale);
    connect(photo, &RoundPhoto::clicked, this, [this] {
        askChoice(this, QStringLiteral("Update Profile Photo?"),
                  QStringLiteral("Do you want to change your profile photo?"),
                  {QStringLiteral("Cancel"), QStringLiteral("Change Photo")}, true, [this](int i) {
                      if (i != 1)
                          return;
                      const Player& pl = state_.player();
                      auto* panel = new QWidget;
                      auto* l = new QVBoxLayout(panel);
                      auto* picker = new PlayerPhotoPicker(screens_.imagePicker, pl.photoPath,
                                                           pl.isMale, {}, 80, panel);
                      picker->setOnPhotoSelected([this, panel](std::string path) {
                          closePanelOf(panel);
                          updatePhoto(path);
                      });
                      l->addWidget(picker);
                      openPanel(this, panel, true);
                  });
    });
    c->addWidget(photo, 0, Qt::AlignHCenter);
    auto* name = plainLabel(qs(p.name), inner);
    name->setObjectName("profileName");
    name->setAlignment(Qt::AlignHCenter);
    name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 24px;"));
    c->addWidget(name);
    auto* chip = plainLabel(qs(p.categoryDisplay() + " - " + p.eventDisplay()), inner);
    chip->setAlignment(Qt::AlignHCenter);
    c->addWidget(chip);
    if (state_.hasChanges()) {
        auto* bar = new QHBoxLayout;
        auto* save = primaryButton(QStringLiteral("Save Changes"), inner);
        save->setObjectName("saveChanges");
        save->setIcon(AppFonts::glyphIcon(MaterialIcons::kSave, 18, Qt::white));
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), inner);
        cancel->setObjectName("cancelChanges");
        cancel->setIcon(AppFonts::glyphIcon(MaterialIcons::kCancel, 18, kRed));
        cancel->setStyleSheet(QStringLiteral("color: #DC2626;"));
        connect(save, &QPushButton::clicked, this, &PlayerProfileScreen::saveChanges);
        connect(cancel, &QPushButton::clicked, this, &PlayerProfileScreen::cancelChanges);
        bar->addWidget(save);
        bar->addWidget(cancel);
        c->addLayout(bar);
    }
    QVBoxLayout* body = nullptr;
    c->addWidget(card(QStringLiteral("Player Stats"), inner, &body));
    for (const auto& [k, v] : player_texts::statRows(p))
        statRow(body, k, v, inner);
    c->addWidget(card(QStringLiteral("Personal Info"), inner, &body, MaterialIcons::kPerson));
    for (const auto& [k, v] : player_texts::personalInfoRows(p))
        statRow(body, k, v, inner, k == "Email" || k == "Mobile");
    auto* editInfo =
        textButton(QStringLiteral("Edit Profile Info"), MaterialIcons::kEdit, kDarkGrey, inner);
    editInfo->setObjectName("editProfileInfo");
    connect(editInfo, &QPushButton::clicked, this, &PlayerProfileScreen::editContactInfo);
    body->addWidget(editInfo, 0, Qt::AlignLeft);
    auto* add = textButton(QStringLiteral("Add"), glyph::kAdd, kDarkGrey);
    add->setObjectName("addEvent");
    connect(add, &QPushButton::clicked, this, &PlayerProfileScreen::showAddEventDialog);
    auto* events = card(QStringLiteral("Events"), inner, &body, MaterialIcons::kSports, add);
    auto* divider = new QFrame(events);
    divider->setObjectName("eventsDivider");
    divider->setFrameShape(QFrame::NoFrame);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #E5E7EB;"));
    body->addWidget(divider);
    if (p.events.empty()) {
        auto* row = new QHBoxLayout;
        row->addWidget(makeEventBadge(p.currentEventType(), events));
        row->addWidget(plainLabel(QStringLiteral("Current event (legacy)"), events), 1);
        body->addLayout(row);
    }
    for (const PlayerEvent& e : p.events) {
        auto* row = new QHBoxLayout;
        row->addWidget(makeEventBadge(e.eventType, events));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = plainLabel(qs(std::string(displayName(e.eventType))), events);
        name->setObjectName("eventRow");
        name->setStyleSheet(QStringLiteral("font-weight: 600;"));
        texts->addWidget(name);
        auto* stats = plainLabel(qs(player_texts::eventStatsLine(e)), events);
        stats->setObjectName("eventStats");
        stats->setStyleSheet(QStringLiteral("color: #4B5563; font-size: 12px;"));
        texts->addWidget(stats);
        row->addLayout(texts, 1);
        body->addLayout(row);
    }
    c->addWidget(events);
    auto* merge = outlineButton(QStringLiteral("Merge Profiles"), kAccentGrey, inner);
    merge->setObjectName("mergeProfiles");
    merge->setIcon(AppFonts::glyphIcon(glyph::kMerge, 20, kAccentGrey));
    merge->setIconSize(QSize(20, 20));
    connect(merge, &QPushButton::clicked, this, &PlayerProfileScreen::openMerge);
    c->addWidget(merge);
    c->addLayout(heading(QStringLiteral("Recent Sessions"), MaterialIcons::kHistory, inner));
    auto groups = state_.orderedGroupLists();
    if (groups.empty()) {
        auto* none = plainLabel(QStringLiteral("No sessions found"), inner);
        none->setObjectName("noSessions");
        none->setStyleSheet(QStringLiteral("background: #F3F4F6; padding: 12px;"));
        c->addWidget(none);
    } else {
        // Painted rows in a view as tall as all of them: the page scrolls, and only the rows on
        // screen are painted, however long the history.
        auto* view = new PageRows(inner);
        view->setObjectName("profileSessions");
        auto* model = new ProfileSessionModel(view);
        sessionRows_ = model;
        model->setGroups(std::move(groups));
        view->setModel(model);
        view->setItemDelegate(new ProfileSessionDelegate(view));
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setFocusPolicy(Qt::NoFocus);
        view->setFrameShape(QFrame::NoFrame);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setFixedHeight(model->headingCount() * ProfileSessionDelegate::kHeadingHeight +
                             model->sessionCount() * ProfileSessionDelegate::kSessionHeight);
        c->addWidget(view);
    }
    c->addStretch();
    auto* scroll = new QScrollArea(content_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    col->addWidget(scroll);
}

void PlayerProfileScreen::updatePhoto(const std::string& path) {
    if (!isStillShown(this))
        return;
    state_.setPendingPhoto(path);
    render();
    showMessage(this, "Photo updated successfully");
}

void PlayerProfileScreen::cancelChanges() {
    state_.cancelPendingPhoto();
    render();
}

void PlayerProfileScreen::saveChanges() {
    if (!state_.newPhotoPath() || !isStillShown(this))
        return;
    try {
        state_.saveChanges();
    } catch (const std::exception& e) {
        showMessage(this, std::string("Error saving changes: ") + e.what(), true);
        return;
    }
    render();
    showMessage(this, "Profile updated successfully");
}

void PlayerProfileScreen::editContactInfo() {
    const Player& p = state_.player();
    auto* panel = new QWidget;
    panel->setObjectName("contactEditor");
    panel->setStyleSheet(QStringLiteral("#contactFields { background: white; }"));
    auto* col = new QVBoxLayout(panel);
    auto* title = plainLabel(QStringLiteral("Edit Profile Info"), panel);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    col->addWidget(title);
    // The fields scroll between the title and the buttons: in a low window the card keeps its
    // fields at their heights and "Save" in sight, rather than squeezing them all.
    auto* fields = new QWidget;
    fields->setObjectName("contactFields");
    auto* rows = new QVBoxLayout(fields);
    rows->setContentsMargins(0, 0, 0, 0);
    auto field = [fields, rows](const char* name, const QString& label,
                                const std::optional<std::string>& value) {
        rows->addWidget(plainLabel(label, fields));
        auto* f = formField(name, QString(), 0, fields);
        f->setText(value ? qs(*value) : QString());
        rows->addWidget(f);
        return f;
    };
    auto* mobile = field("mobile", QStringLiteral("Mobile"), p.mobile);
    auto* email = field("email", QStringLiteral("Email"), p.email);
    auto* club = field("club", QStringLiteral("Club"), p.club);
    auto half = [fields](const char* name, const QString& label,
                         const std::optional<std::string>& value, QLineEdit** made) {
        auto* f = formField(name, QString(), 0, fields);
        f->setText(value ? qs(*value) : QString());
        // A half-width field shows where a long name begins, not where it ends.
        f->setCursorPosition(0);
        *made = f;
        return labelledColumn(label, f, nullptr, fields);
    };
    QLineEdit* state = nullptr;
    QLineEdit* country = nullptr;
    rows->addLayout(halvesRow(half("state", QStringLiteral("State"), p.state, &state),
                              half("country", QStringLiteral("Country"), p.country, &country)));
    rows->addWidget(plainLabel(QStringLiteral("Dominant Hand"), fields));
    auto* hand = new SegmentedChoice(QStringLiteral("hand"),
                                     {QStringLiteral("Right"), QStringLiteral("Left")},
                                     p.isRightHanded ? 0 : 1, fields);
    rows->addWidget(hand);
    rows->addStretch();
    col->addWidget(new ScrollPage(fields, panel), 1);
    auto* row = new QHBoxLayout;
    // A text button on the card's white: Qt's own bevel would be a light grey box there.
    auto* cancel = textButton(QStringLiteral("Cancel"), 0, kDarkGrey, panel);
    cancel->setObjectName("cancelContact");
    auto* save = primaryButton(QStringLiteral("Save"), panel);
    save->setObjectName("saveContact");
    row->addWidget(cancel);
    row->addWidget(save);
    col->addLayout(row);
    connect(cancel, &QPushButton::clicked, panel, [panel] { closePanelOf(panel); });
    QPointer<PlayerProfileScreen> self(this);
    connect(save, &QPushButton::clicked, panel,
            [self, panel, mobile, email, club, state, country, hand] {
                if (!self)
                    return;
                try {
                    self->state_.saveContact({ss(mobile->text()), ss(email->text()),
                                              ss(club->text()), ss(state->text()),
                                              ss(country->text()), hand->currentIndex() == 0});
                } catch (const std::exception& e) {
                    // The dialog stays with what was entered.
                    showMessage(panel, std::string("Error: ") + e.what(), true);
                    return;
                }
                closePanelOf(panel);
                self->render();
            });
    openPanel(this, panel, true);
}

void PlayerProfileScreen::showAddEventDialog() {
    const auto addable = player_rules::addableEvents(state_.player());
    if (addable.empty()) {
        showMessage(this, "All events already added");
        return;
    }
    auto* panel = new QWidget;
    panel->setObjectName("addEventDialog");
    auto* col = new QVBoxLayout(panel);
    auto* title = plainLabel(QStringLiteral("Add Event"), panel);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    col->addWidget(title);
    QComboBox* choice = formDropDown("eventChoice", panel);
    for (EventType e : addable)
        choice->addItem(qs(std::string(displayName(e))), static_cast<int>(e));
    col->addWidget(choice);
    auto* row = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), panel);
    auto* add = primaryButton(QStringLiteral("Add"), panel);
    add->setObjectName("confirmAddEvent");
    row->addWidget(cancel);
    row->addWidget(add);
    col->addLayout(row);
    connect(cancel, &QPushButton::clicked, panel, [panel] { closePanelOf(panel); });
    QPointer<PlayerProfileScreen> self(this);
    connect(add, &QPushButton::clicked, panel, [self, panel, choice] {
        if (!self)
            return;
        try {
            self->state_.addEvent(static_cast<EventType>(choice->currentData().toInt()));
        } catch (const std::exception& e) {
            showMessage(panel, std::string("Error: ") + e.what(), true);
            return;
        }
        closePanelOf(panel);
        self->render();
    });
    openPanel(this, panel, true);
}

void PlayerProfileScreen::showChangePinDialog() {
    auto* panel = new QWidget;
    panel->setObjectName("verifyCurrentPin");
    auto* col = new QVBoxLayout(panel);
    auto* title = plainLabel(QStringLiteral("Verify Current PIN"), panel);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    col->addWidget(title);
    col->addWidget(plainLabel(QStringLiteral("Current PIN"), panel));
    QWidget* counter = nullptr;
    auto* field = makePinField(panel, &counter);
    field->setObjectName("currentPin");
    col->addWidget(field);
    col->addWidget(counter);
    auto* row = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), panel);
    auto* verify = primaryButton(QStringLiteral("Verify"), panel);
    verify->setObjectName("verifyCurrent");
    cancel->setObjectName("cancelCurrent");
    row->addWidget(cancel);
    row->addWidget(verify);
    col->addLayout(row);
    QPointer<PlayerProfileScreen> self(this);
    // Cancelling or dismissing says nothing; only a check that answered false does.
    connect(cancel, &QPushButton::clicked, panel, [panel] { closePanelOf(panel); });
    connect(verify, &QPushButton::clicked, panel, [self, panel, field] {
        if (!self)
            return;
        const bool ok =
            self->screens_.db->verifyPlayerPin(self->state_.player().id, ss(field->text()));
        closePanelOf(panel);
        if (!self || !isStillShown(self))
            return;
        if (ok) {
            self->openSecondPinDialog();
        } else {
            showMessage(self, "Incorrect PIN");
        }
    });
    openPanel(this, panel, true);
    field->setFocus();
}

void PlayerProfileScreen::openSecondPinDialog() {
    auto* panel = new QWidget;
    panel->setObjectName("changePinDialog");
    auto* col = new QVBoxLayout(panel);
    auto* title = plainLabel(QStringLiteral("Change PIN"), panel);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    col->addWidget(title);
    col->addWidget(plainLabel(QStringLiteral("New PIN (4 digits)"), panel));
    QWidget* freshCounter = nullptr;
    auto* fresh = makePinField(panel, &freshCounter);
    fresh->setObjectName("newPin");
    freshCounter->setObjectName("newPinCounter");
    col->addWidget(fresh);
    col->addWidget(freshCounter);
    col->addWidget(plainLabel(QStringLiteral("Confirm New PIN"), panel));
    QWidget* confirmCounter = nullptr;
    auto* confirm = makePinField(panel, &confirmCounter);
    confirm->setObjectName("confirmPin");
    confirmCounter->setObjectName("confirmPinCounter");
    col->addWidget(confirm);
    col->addWidget(confirmCounter);
    auto* row = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), panel);
    auto* update = primaryButton(QStringLiteral("Update"), panel);
    update->setObjectName("updatePin");
    row->addWidget(cancel);
    row->addWidget(update);
    col->addLayout(row);
    connect(cancel, &QPushButton::clicked, panel, [panel] { closePanelOf(panel); });
    QPointer<PlayerProfileScreen> self(this);
    connect(update, &QPushButton::clicked, panel, [self, panel, fresh, confirm] {
        if (!self)
            return;
        if (auto problem = ProfileState::checkNewPin(ss(fresh->text()), ss(confirm->text()))) {
            showMessage(panel, *problem);
            return;
        }
        if (!isStillShown(self))
            return;
        try {
            self->state_.changePin(ss(fresh->text()));
        } catch (const std::exception& e) {
            showMessage(panel, std::string("Error updating PIN: ") + e.what(), true);
            return;
        }
        closePanelOf(panel);
        showMessage(self, "PIN updated successfully");
    });
    openPanel(this, panel, true);
    fresh->setFocus();
}

void PlayerProfileScreen::openMerge() {
    PlayerScreens s = screens_;
    const Player kept = state_.player();
    QPointer<PlayerProfileScreen> self(this);
    s.navigator->pushForResult([s, kept] { return new ProfileMergeScreen(s, kept); },
                               [self](const std::any& result) {
                                   const Player* merged = std::any_cast<Player>(&result);
                                   if (!merged || !self || !isStillShown(self))
                                       return;
                                   self->state_.setPlayer(*merged);
                                   self->loadSessions();
                               });
}

}  // namespace korvex
