#include "players/ui/player_list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <any>

#include "core/format.h"
#include "database/database_helper.h"
#include "platform/player_dialogs.h"
#include "players/pin_verifier.h"
#include "players/selection_flow.h"
#include "players/ui/match_selector_screen.h"
#include "players/ui/pin_dialog.h"
#include "players/ui/player_pages.h"
#include "players/ui/player_profile_screen.h"
#include "ui/navigator.h"

namespace korvex {

using namespace player_ui;

void openPlayerProfile(PlayerScreens screens, const Player& player) {
    screens.navigator->push([screens, player] { return new PlayerProfileScreen(screens, player); });
}

PlayerManagementScreen::PlayerManagementScreen(PlayerScreens screens, QWidget* parent)
    : QWidget(parent), screens_(std::move(screens)) {
    setObjectName("playerList");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#playerList { background: #F3F4F6; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* security = new QPushButton(QStringLiteral("\U0001F6E1"));
    security->setObjectName("securityButton");
    security->setToolTip(QStringLiteral("Security Settings"));
    auto* searchButton = new QPushButton(QStringLiteral("\U0001F50D"));
    searchButton->setObjectName("searchButton");
    auto* help = new QPushButton(QStringLiteral("Help"));
    help->setObjectName("helpButton");
    auto* exit = new QPushButton(QStringLiteral("Exit App"));
    exit->setObjectName("exitButton");
    QWidget* bar = titleBar(QStringLiteral("Player Management"), {},
                            {security, searchButton, help, exit}, this);
    search_ = new QLineEdit(bar);
    search_->setObjectName("searchField");
    search_->setPlaceholderText(QStringLiteral("Search players..."));
    search_->setStyleSheet(QStringLiteral("color: white; background: transparent; border: none;"));
    search_->hide();
    static_cast<QHBoxLayout*>(bar->layout())->insertWidget(1, search_, 1);
    layout->addWidget(bar);
    bodyLayout_ = new QVBoxLayout;
    layout->addLayout(bodyLayout_, 1);
    auto* add = primaryButton(QStringLiteral("+"), this);
    add->setObjectName("addButton");
    add->setToolTip(QStringLiteral("Add Player"));
    auto* addRow = new QHBoxLayout;
    addRow->addStretch();
    addRow->addWidget(add);
    addRow->setContentsMargins(16, 8, 16, 16);
    layout->addLayout(addRow);

    connect(security, &QPushButton::clicked, this, &PlayerManagementScreen::openSecuritySettings);
    connect(searchButton, &QPushButton::clicked, this, [this, bar] {
        searching_ = !searching_;
        search_->clear();
        query_.clear();
        search_->setVisible(searching_);
        bar->findChild<QLabel*>("titleText")->setVisible(!searching_);
        if (searching_)
            search_->setFocus();
        render();
    });
    connect(search_, &QLineEdit::textChanged, this, &PlayerManagementScreen::setSearchQuery);
    connect(help, &QPushButton::clicked, this, [this] {
        if (screens_.openHelp)
            screens_.openHelp();
    });
    connect(exit, &QPushButton::clicked, this, [this] {
        askChoice(this, QStringLiteral("Exit Korvex"),
                  QStringLiteral("Are you sure you want to exit the app?"),
                  {QStringLiteral("Cancel"), QStringLiteral("Exit")}, false, [this](int i) {
                      if (i == 1 && screens_.appExit)
                          screens_.appExit->exitApplication();
                  });
    });
    connect(add, &QPushButton::clicked, this, &PlayerManagementScreen::addPlayerDialog);

    pin_ = makePinVerifier(this, screens_.db);
    QPointer<PlayerManagementScreen> self(this);
    PlayerScreens s = screens_;
    SelectionFlow::Deps deps{
        .db = screens_.db,
        .verifyPin = [this](const Player& p,
                            std::function<void(bool)> done) { pin_->verify(p, std::move(done)); },
        .pinRequired = [this] { return pinRequired_; },
        .wasHandednessAsked =
            [s](const std::string& id) { return s.settings().wasHandednessAsked(id); },
        .setHandednessAsked = [s](const std::string& id) { s.settings().setHandednessAsked(id); },
        .updateLastActive = {},
        .delay = {},
        .askHandedness =
            [this](SelectionFlow::Reply<bool> reply) {
                askChoice(this, QStringLiteral("Quick question!"),
                          QStringLiteral("Which is your dominant shooting hand?"),
                          {QStringLiteral("Left"), QStringLiteral("Right")}, false, [reply](int i) {
                              reply(i < 0 ? std::nullopt : std::optional<bool>(i == 1));
                          });
            },
        .showUpgradeNotice =
            [this](std::function<void()> done) {
                askChoice(
                    this, QStringLiteral("Profile Update Required"),
                    QStringLiteral(
                        "We need a few more details to unlock future features like certificates, "
                        "notifications, and multi-event support.\n\nThis is a one-time update."),
                    {QStringLiteral("Continue")}, true, [done](int) { done(); });
            },
        .openUpgrade =
            [s](const Player& p, SelectionFlow::Reply<Player> reply) {
                s.navigator->pushForResult(
                    [s, p] { return new ProfileUpgradeScreen(s, p); },
                    [reply](const std::any& r) {
                        const Player* out = std::any_cast<Player>(&r);
                        reply(out ? std::optional<Player>(*out) : std::nullopt);
                    });
            },
        .openEventSheet =
            [this](const Player& p, SelectionFlow::Reply<EventPickerResult> reply) {
                showEventPickerSheet(this, p, std::move(reply));
            },
        .openMerge =
            [s](const Player& p, SelectionFlow::Reply<Player> reply) {
                s.navigator->pushForResult(
                    [s, p] { return new ProfileMergeScreen(s, p); },
                    [reply](const std::any& r) {
                        const Player* out = std::any_cast<Player>(&r);
                        reply(out ? std::optional<Player>(*out) : std::nullopt);
                    });
            },
        .openMatchSelector = [this](const Player& p) { openMatchSelector(p); },
        .openProfile = [s](const Player& p) { openPlayerProfile(s, p); },
        .showError = [self](const std::string& m) { showMessage(self.data(), m, true); },
        .stillShown = stillShownCheck(this),
    };
    flow_ = new SelectionFlow(std::move(deps), this);
    render();
    loadPlayers();
    loadSettings();
}

void PlayerManagementScreen::loadSettings() {
    const bool required = screens_.settings().getRequirePin();
    if (!isStillShown(this))
        return;
    pinRequired_ = required;
}

void PlayerManagementScreen::loadPlayers() {
    if (!isStillShown(this))
        return;
    loading_ = true;
    loadError_.reset();
    render();
    try {
        // A row the store cannot read is left out there; the rest still show.
        auto players = screens_.db->getAllPlayers();
        if (!isStillShown(this))
            return;
        players_ = std::move(players);
    } catch (const std::exception& e) {
        loadError_ = std::string("Failed to load players: ") + e.what();
    }
    loading_ = false;
    render();
}

void PlayerManagementScreen::setSearchQuery(const QString& query) {
    query_ = query;
    render();
}

std::vector<Player> PlayerManagementScreen::shownPlayers() const {
    if (query_.isEmpty())
        return players_;
    std::vector<Player> out;
    for (const Player& p : players_)
        if (qs(p.name).toLower().contains(query_.toLower()))
            out.push_back(p);
    return out;
}

void PlayerManagementScreen::render() {
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    auto* col = new QVBoxLayout(body_);
    auto grey = [](QLabel* l, int px, bool bold) {
        l->setStyleSheet(QStringLiteral("color: #1F2937; font-size: %1px; %2")
                             .arg(px)
                             .arg(bold ? "font-weight: bold;" : ""));
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    const auto shown = shownPlayers();
    if (loading_) {
        col->addWidget(grey(plainLabel(QStringLiteral("Loading..."), body_), 16, false), 0,
                       Qt::AlignCenter);
    } else if (loadError_) {
        col->addStretch();
        col->addWidget(grey(plainLabel(QStringLiteral("Error loading players"), body_), 24, true));
        auto* text = grey(plainLabel(qs(*loadError_), body_), 14, false);
        text->setObjectName("loadErrorText");
        col->addWidget(text);
        auto* retry = primaryButton(QStringLiteral("Try Again"), body_);
        connect(retry, &QPushButton::clicked, this, &PlayerManagementScreen::loadPlayers);
        col->addWidget(retry, 0, Qt::AlignCenter);
        col->addStretch();
    } else if (shown.empty()) {
        col->addStretch();
        const bool searched = !query_.isEmpty();
        auto* line = grey(plainLabel(searched ? QStringLiteral("No players match your search")
                                              : QStringLiteral("No players yet"),
                                     body_),
                          18, true);
        line->setObjectName("emptyTitle");
        col->addWidget(line);
        col->addWidget(
            grey(plainLabel(searched ? QStringLiteral("Try a different search term")
                                     : QStringLiteral("Add your first player with the + button"),
                            body_),
                 14, false));
        if (searched) {
            auto* clear = primaryButton(QStringLiteral("Clear Search"), body_);
            connect(clear, &QPushButton::clicked, this, [this] {
                searching_ = false;
                search_->clear();
                search_->hide();
                query_.clear();
                render();
            });
            col->addWidget(clear, 0, Qt::AlignCenter);
        }
        col->addStretch();
    } else {
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        for (const Player& p : shown) {
            auto* card = new QWidget(list);
            card->setObjectName(QStringLiteral("playerCard_") + qs(p.id));
            card->setAttribute(Qt::WA_StyledBackground);
            card->setProperty("playerCard", true);
            auto* row = new QHBoxLayout(card);
            auto* photo = new RoundPhoto(48, card);
            photo->setPhoto(p.photoPath, p.isMale);
            row->addWidget(photo);
            auto* texts = new QVBoxLayout;
            auto* name = plainLabel(qs(p.name), card);
            name->setProperty("cardName", true);
            texts->addWidget(name);
            texts->addWidget(plainLabel(qs(p.categoryDisplay()), card));
            texts->addWidget(plainLabel(
                QStringLiteral("\u2605 Best Score: ") + qs(format::fixed(p.bestScore, 1)), card));
            row->addLayout(texts, 1);
            auto* select = new QPushButton(QStringLiteral("Select"), card);
            select->setObjectName("selectPlayer");
            select->setFlat(true);
            auto* edit = new QPushButton(QStringLiteral("\u270E"), card);
            edit->setObjectName("editPlayer");
            edit->setToolTip(QStringLiteral("Edit Player"));
            auto* del = new QPushButton(QStringLiteral("\U0001F5D1"), card);
            del->setObjectName("deletePlayer");
            del->setToolTip(QStringLiteral("Delete Player"));
            del->setProperty("destructive", true);
            for (auto* b : {select, edit, del})
                row->addWidget(b);
            connect(select, &QPushButton::clicked, this, [this, p] { handlePlayerSelection(p); });
            connect(edit, &QPushButton::clicked, this, [this, p] { editPlayerProfile(p); });
            connect(del, &QPushButton::clicked, this, [this, p] { deletePlayer(p); });
            rows->addWidget(card);
        }
        rows->addStretch();
        // One sheet for every card: a sheet per card costs more than the cards themselves.
        list->setStyleSheet(QStringLiteral(
            "[playerCard=\"true\"] { background: #374151; border-radius: 10px; } "
            "[playerCard=\"true\"] QLabel { color: white; } "
            "QLabel[cardName=\"true\"] { font-weight: bold; font-size: 16px; } "
            "QPushButton[destructive=\"true\"] { color: #DC2626; }"));
        auto* scroll = new QScrollArea(body_);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(list);
        col->addWidget(scroll);
    }
    bodyLayout_->addWidget(body_);
}

void PlayerManagementScreen::addPlayerDialog() {
    QPointer<PlayerManagementScreen> self(this);
    auto* dialog = new AddPlayerDialog(screens_, [self] {
        if (!self || !isStillShown(self))
            return;
        showMessage(self, "Player added successfully");
        self->loadPlayers();
    });
    openPanel(this, dialog, true);
}

void PlayerManagementScreen::handlePlayerSelection(const Player& player) {
    flow_->select(player);
}

void PlayerManagementScreen::editPlayerProfile(const Player& player) {
    flow_->edit(player);
}

void PlayerManagementScreen::deletePlayer(const Player& player) {
    if (!isStillShown(this) || flow_->running())
        return;
    QPointer<PlayerManagementScreen> self(this);
    pin_->verify(player, [self, player](bool ok) {
        if (!ok || !self || !isStillShown(self))
            return;
        askChoice(
            self, QStringLiteral("Delete Player"),
            QStringLiteral("Are you sure you want to delete ") + qs(player.name) +
                QStringLiteral("?\nThis will delete all their match history and cannot be undone."),
            {QStringLiteral("Cancel"), QStringLiteral("Delete")}, true,
            [self, player](int i) {
                if (i != 1 || !self)
                    return;
                try {
                    self->screens_.db->deletePlayer(player.id);
                } catch (const std::exception&) {
                    showMessage(self, "Failed to delete player", true);
                    return;
                }
                if (!isStillShown(self))
                    return;
                showMessage(self, "Player deleted successfully");
                self->loadPlayers();
            },
            1);
    });
}

void PlayerManagementScreen::openSecuritySettings() {
    QPointer<PlayerManagementScreen> self(this);
    PlayerScreens s = screens_;
    screens_.navigator->pushForResult(
        [s] {
            auto* page = new SecuritySettingsScreen(s);
            QObject::connect(page, &SecuritySettingsScreen::backRequested, page,
                             [s, page] { s.navigator->popWithResult({}, page); });
            return page;
        },
        [self](const std::any&) {
            // A requirement just switched on applies at once, not from the next list on.
            if (self)
                self->loadSettings();
        });
}

void PlayerManagementScreen::openMatchSelector(const Player& player) {
    PlayerScreens s = screens_;
    screens_.navigator->replaceTop([s, player] {
        auto* selector = new MatchSelectorScreen(s, player);
        selector->setObjectName(QStringLiteral("match_selector_") + qs(player.id));
        return selector;
    });
}

}  // namespace korvex
