/*
 * Builds the page that lists the players and carries out search, adding, editing, deletion,
 * selection, import and export. The database rows are copied into players_, shownRows() filters
 * them into pointers, and render() either gives those pointers to the list model or builds a
 * message in the list's place. Clicks on a card come back through cardClicked(), which hands
 * selecting and editing to SelectionFlow and keeps deletion and export here. Because the model
 * holds pointers into players_, it has to be emptied before that vector is replaced. Work that
 * finishes later holds a QPointer to the screen and tests it before touching any member.
 */
#include "players/ui/player_list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <any>

#include "core/format.h"
#include "core/jobs/background_job.h"
#include "database/database_helper.h"
#include "platform/file_dialogs.h"
#include "platform/player_dialogs.h"
#include "players/auto_backup_service.h"
#include "players/batch_export_flow.h"
#include "players/list_models.h"
#include "players/pin_verifier.h"
#include "players/player_selection.h"
#include "players/selection_flow.h"
#include "players/ui/list_delegates.h"
#include "players/ui/match_selector_screen.h"
#include "players/ui/pin_dialog.h"
#include "players/ui/player_pages.h"
#include "players/ui/player_profile_screen.h"
#include "ui/app_fonts.h"
#include "ui/job_progress_panel.h"
#include "ui/material_icons.h"
#include "ui/navigator.h"

namespace korvex {

using namespace player_ui;

namespace {
// The plus of the icon font ("add"): the floating button that adds a player.
constexpr char16_t kAddGlyph = 0xe145;
}  // namespace

// The factory captures both arguments by value, so it does not depend on the caller's objects when
// the navigator runs it.
void openPlayerProfile(PlayerScreens screens, const Player& player) {
    screens.navigator->push([screens, player] { return new PlayerProfileScreen(screens, player); });
}

// Builds the fixed widgets once, then connects them, then makes the PIN verifier and the selection
// flow, and only at the end draws and loads. render() uses model_, view_ and bodyLayout_ without
// testing them, so they must exist before its first call.
PlayerManagementScreen::PlayerManagementScreen(PlayerScreens screens, QWidget* parent)
    : QWidget(parent), screens_(std::move(screens)) {
    setObjectName("playerList");
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the grey page colour would not appear.
    setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the grey on this widget instead of passing it to every child, and the
    // transparent list lets it show between the cards.
    setStyleSheet(QStringLiteral(
        "#playerList { background: #F3F4F6; } #playerList QListView { background: transparent; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* security = new QPushButton;
    AppFonts::setGlyph(security, MaterialIcons::kSecurity);
    security->setObjectName("securityButton");
    security->setToolTip(QStringLiteral("Security Settings"));
    auto* searchButton = new QPushButton;
    AppFonts::setGlyph(searchButton, MaterialIcons::kSearch);
    searchButton->setToolTip(QStringLiteral("Search Players"));
    searchButton->setObjectName("searchButton");
    // The bar's actions are icons with tooltips; Help and Exit are framed, Help with its word.
    auto iconAction = [](QPushButton* b, char16_t glyph, const QString& tip) {
        AppFonts::setGlyph(b, glyph);
        b->setToolTip(tip);
        // The button has no text, so the tooltip also serves as the name a screen reader speaks.
        b->setAccessibleName(tip);
        b->setMinimumSize(36, 36);
        return b;
    };
    // An alpha of 77 out of 255 makes the frame about 30% white over the bar.
    const QString frame = QStringLiteral(
        "QPushButton { border: 1px solid rgba(255, 255, 255, 77); border-radius: 6px; "
        "padding: 4px 10px; }");
    auto* help = new QPushButton(QStringLiteral("Help"));
    help->setObjectName("helpButton");
    help->setIcon(AppFonts::glyphIcon(MaterialIcons::kMenuBook, 18, Qt::white));
    help->setIconSize(QSize(18, 18));
    help->setStyleSheet(frame);
    auto* exit = iconAction(new QPushButton, MaterialIcons::kClose, QStringLiteral("Exit App"));
    exit->setObjectName("exitButton");
    exit->setStyleSheet(frame);
    auto* importButton =
        iconAction(new QPushButton, MaterialIcons::kUpload, QStringLiteral("Import Players"));
    importButton->setObjectName("importPlayers");
    auto* selectButton =
        iconAction(new QPushButton, MaterialIcons::kSelectAll, QStringLiteral("Select Multiple"));
    selectButton->setObjectName("selectMultiple");
    exportSelected_ =
        iconAction(new QPushButton, MaterialIcons::kDownload, QStringLiteral("Export Selected"));
    exportSelected_->setObjectName("exportSelected");
    // Stays hidden until setSelectionMode(true) shows it together with selectAll_.
    exportSelected_->hide();
    selectAll_ = new QPushButton;
    selectAll_->setObjectName("selectAll");
    // Only the font is set here. updateSelectAllButton() later writes the glyph as plain text,
    // which needs the icon font already in place.
    selectAll_->setFont(AppFonts::icons(24));
    selectAll_->hide();
    QWidget* bar = titleBar(QStringLiteral("Player Management"), {},
                            {security, selectAll_, exportSelected_, searchButton, importButton,
                             selectButton, help, exit},
                            this);
    search_ = new QLineEdit(bar);
    search_->setObjectName("searchField");
    search_->setPlaceholderText(QStringLiteral("Search players..."));
    search_->setStyleSheet(QStringLiteral("color: white; background: transparent; border: none;"));
    search_->hide();
    // The cast is unchecked and relies on titleBar() laying out its bar with a QHBoxLayout.
    // Stretch 1 lets the field take the free width while it is visible.
    static_cast<QHBoxLayout*>(bar->layout())->insertWidget(1, search_, 1);
    layout->addWidget(bar);
    // Holds both the list view and the message body that render() makes; render() shows one and
    // hides the other.
    bodyLayout_ = new QVBoxLayout;
    layout->addLayout(bodyLayout_, 1);
    // The cards are painted rows of one view: a long list makes no widget per player.
    model_ = new PlayerListModel(this);
    view_ = new QListView(this);
    view_->setObjectName("playerCards");
    view_->setModel(model_);
    auto* delegate = new PlayerCardDelegate(view_);
    view_->setItemDelegate(delegate);
    // Lets the view measure one row and use that size for the rest, which keeps long lists quick.
    // It holds only while the delegate gives every card the same size.
    view_->setUniformItemSizes(true);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Ticked players live in selectedIds_, not in Qt's selection model, so the view's own
    // selection is switched off.
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setFrameShape(QFrame::NoFrame);
    // Without tracking, mouse moves arrive only while a button is held, and the delegate could not
    // follow the pointer over a card.
    view_->setMouseTracking(true);
    view_->viewport()->setAttribute(Qt::WA_Hover);
    view_->setCursor(Qt::PointingHandCursor);
    // Hidden until render() finds at least one player to show.
    view_->hide();
    bodyLayout_->addWidget(view_);
    connect(delegate, &PlayerCardDelegate::partClicked, this, &PlayerManagementScreen::cardClicked);
    // Enter on a card: what a tap on it does.
    connect(view_, &QListView::activated, this,
            [this](const QModelIndex& index) { cardClicked(index.row(), CardPart::card); });
    auto* add = primaryButton(QString(), this);
    AppFonts::setGlyph(add, kAddGlyph, 28);
    // Kept as a member so that setExporting() can disable it and change its glyph.
    addButton_ = add;
    add->setObjectName("addButton");
    add->setToolTip(QStringLiteral("Add Player"));
    auto* addRow = new QHBoxLayout;
    addRow->addStretch();
    addRow->addWidget(add);
    addRow->setContentsMargins(16, 8, 16, 16);
    layout->addLayout(addRow);

    connect(security, &QPushButton::clicked, this, &PlayerManagementScreen::openSecuritySettings);
    // Opening and closing the search both start from an empty query. Clearing a field that held
    // text already reaches setSearchQuery() through textChanged; the render() at the end covers a
    // field that was empty, for which Qt sends no signal.
    connect(searchButton, &QPushButton::clicked, this, [this, bar] {
        searching_ = !searching_;
        search_->clear();
        query_.clear();
        search_->setVisible(searching_);
        // The title makes room for the search field. It is found by object name, so titleBar() has
        // to keep calling its label titleText.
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
                      // The reply is the index in the button list: 0 is Cancel and 1 is Exit. Any
                      // other value also leaves the app running.
                      if (i == 1 && screens_.appExit)
                          screens_.appExit->exitApplication();
                  });
    });
    connect(add, &QPushButton::clicked, this, [this] {
        if (!exporting_)
            addPlayerDialog();
    });
    connect(importButton, &QPushButton::clicked, this, &PlayerManagementScreen::handleBatchImport);
    connect(selectButton, &QPushButton::clicked, this,
            [this, selectButton, searchButton, importButton] {
                // This flips selecting_ first; the lines below read the new value, so the call has
                // to stay at the top.
                setSelectionMode(!selecting_);
                const QString tip = selecting_ ? QStringLiteral("Cancel Selection")
                                               : QStringLiteral("Select Multiple");
                AppFonts::setGlyph(selectButton,
                                   selecting_ ? MaterialIcons::kCancel : MaterialIcons::kSelectAll);
                selectButton->setToolTip(tip);
                selectButton->setAccessibleName(tip);
                // Searching and importing belong to the list, not to a selection.
                searchButton->setVisible(!selecting_);
                importButton->setVisible(!selecting_);
            });
    connect(exportSelected_, &QPushButton::clicked, this, &PlayerManagementScreen::handleBatchExport);
    connect(selectAll_, &QPushButton::clicked, this, &PlayerManagementScreen::selectAllPlayers);

    pin_ = makePinVerifier(this, screens_.db);
    QPointer<PlayerManagementScreen> self(this);
    // The callbacks that open pages capture this copy instead of the screen, so their page
    // factories do not need the screen to be alive.
    PlayerScreens s = screens_;
    // Gives the flow its questions, pages and messages as callbacks, so the order of the steps is
    // left to SelectionFlow and the look of each step to this screen.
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
                              // Left is index 0 and gives false, Right is index 1 and gives true.
                              // A negative index means no button was chosen and gives nullopt, so
                              // a dismissed question is not taken for Left.
                              reply(i < 0 ? std::nullopt : std::optional<bool>(i == 1));
                          });
            },
        .showUpgradeNotice =
            [this](std::function<void()> done) {
                // There is only one button and the index is ignored, so done() runs whatever the
                // dialog reports and the flow can go on.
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
                        // The pointer form of any_cast gives null instead of throwing when the
                        // result is empty or holds another type. A page left without a saved
                        // player therefore reaches the flow as nullopt.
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
    // loadPlayers() returns without drawing when isStillShown() says no, so a first body is made
    // here whatever it decides.
    render();
    loadPlayers();
    loadSettings();
}

// Copies the PIN setting into pinRequired_, which the export paths and the flow read instead of
// asking the settings again. A change in the settings therefore takes effect only after another
// call, which openSecuritySettings() makes when its page closes.
void PlayerManagementScreen::loadSettings() {
    const bool required = screens_.settings().getRequirePin();
    if (!isStillShown(this))
        return;
    pinRequired_ = required;
}

// Reads all the players again, drawing once before for the spinner and once after for the outcome.
// When the read throws, the former players_ stay in memory, but loadError_ makes render() show the
// error and Try Again in place of the list.
void PlayerManagementScreen::loadPlayers() {
    if (!isStillShown(this))
        return;
    loading_ = true;
    // A message left from an earlier failure would keep hiding the list even after this load
    // succeeds.
    loadError_.reset();
    render();
    try {
        // A row the store cannot read is left out there; the rest still show.
        auto players = screens_.db->getAllPlayers();
        if (!isStillShown(this))
            return;
        // The cards point at the players being replaced.
        model_->setPlayers({});
        players_ = std::move(players);
    } catch (const std::exception& e) {
        loadError_ = std::string("Failed to load players: ") + e.what();
    }
    // Must come before the last render(), which tests loading_ first and would otherwise draw the
    // spinner again.
    loading_ = false;
    render();
}

// Runs on each change of the search text. It filters the players already in memory and does not go
// back to the database.
void PlayerManagementScreen::setSearchQuery(const QString& query) {
    query_ = query;
    render();
}

// Returns copies, which stay usable after a reload, unlike the pointers from shownRows().
std::vector<Player> PlayerManagementScreen::shownPlayers() const {
    std::vector<Player> out;
    for (const Player* p : shownRows())
        out.push_back(*p);
    return out;
}

// Returns pointers into players_ in that vector's order; they hold only until it is replaced. A
// name matches when it contains the query in any letter case: "AN" finds "Joanna" and "Dan" but
// not "Nina". An empty query keeps everyone, and spaces in the query count as typed.
std::vector<const Player*> PlayerManagementScreen::shownRows() const {
    std::vector<const Player*> out;
    out.reserve(players_.size());
    const QString query = query_.toLower();
    for (const Player& p : players_)
        if (query.isEmpty() || qs(p.name).toLower().contains(query))
            out.push_back(&p);
    return out;
}

// Draws the page from the present state, in this order of precedence: spinner, load error, empty
// card, list. Callers change loading_, loadError_, players_, query_ or selecting_ first and then
// call this. When there are players to show, a body is still made, but it stays empty and hidden.
void PlayerManagementScreen::render() {
    if (body_) {
        // Try Again and Clear Search sit inside this body and lead back here from their own click,
        // so deleting it at once would destroy the button that is still sending the signal. Hiding
        // it first keeps the old body from showing beside the new one until the event loop deletes
        // it.
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    auto* col = new QVBoxLayout(body_);
    // Styles a label and returns it so calls can be nested. For 24 and bold the sheet reads
    // "color: #1F2937; font-size: 24px; font-weight: bold;".
    auto grey = [](QLabel* l, int px, bool bold) {
        l->setStyleSheet(QStringLiteral("color: #1F2937; font-size: %1px; %2")
                             .arg(px)
                             .arg(bold ? "font-weight: bold;" : ""));
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    auto shown = shownRows();
    if (loading_) {
        col->addWidget(loadingSpinner(body_), 0, Qt::AlignCenter);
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
        // A white card in the middle of the page: the add-person mark over the two lines.
        auto* card = new QWidget(body_);
        card->setObjectName("emptyCard");
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral(
            "#emptyCard { background: white; border: 1px solid #E5E7EB; border-radius: 12px; }"));
        card->setMaximumWidth(480);
        auto* inside = new QVBoxLayout(card);
        inside->setContentsMargins(32, 28, 32, 28);
        inside->setSpacing(8);
        auto* icon = glyphLabel(MaterialIcons::kPersonAdd, 64, kAccentGrey, card);
        icon->setObjectName("emptyIcon");
        inside->addWidget(icon, 0, Qt::AlignHCenter);
        // An empty result has two causes, a search that matches nobody or no players at all, and
        // the query tells them apart. The query is not trimmed, so a single space already counts
        // as a search.
        const bool searched = !query_.isEmpty();
        auto* line = grey(plainLabel(searched ? QStringLiteral("No players match your search")
                                              : QStringLiteral("No players yet"),
                                     card),
                          18, true);
        line->setObjectName("emptyTitle");
        // Short fixed lines: a wrapping label would fold them into its preferred narrow shape.
        line->setWordWrap(false);
        inside->addWidget(line);
        auto* hint = grey(plainLabel(searched ? QStringLiteral("Try a different search term")
                                              : QStringLiteral("Add your first player with the + button"),
                                     card),
                          14, false);
        hint->setObjectName("emptyHint");
        hint->setWordWrap(false);
        // Added after the colour that grey() set: of two declarations of one property the later
        // wins, so the hint comes out lighter than the title.
        hint->setStyleSheet(hint->styleSheet() + QStringLiteral(" color: #4B5563;"));
        inside->addWidget(hint);
        if (searched) {
            auto* clear = primaryButton(QStringLiteral("Clear Search"), card);
            connect(clear, &QPushButton::clicked, this, [this] {
                searching_ = false;
                search_->clear();
                search_->hide();
                query_.clear();
                render();
            });
            inside->addSpacing(8);
            inside->addWidget(clear, 0, Qt::AlignCenter);
        }
        col->addStretch();
        col->addWidget(card, 0, Qt::AlignHCenter);
        col->addStretch();
    }
    // Repeats the conditions of the chain above: the list shows exactly when none of the three
    // message bodies was built.
    const bool showList = !loading_ && !loadError_ && !shown.empty();
    // While a message is shown the model gets no rows, so it keeps no pointers into players_ when
    // a load is about to replace them.
    model_->setPlayers(showList ? std::move(shown) : std::vector<const Player*>{});
    // The predicate looks in selectedIds_ each time it is asked, so a later tick needs only a
    // repaint and no new list of ids.
    model_->setSelection(selecting_,
                         [this](const std::string& id) { return selectedIds_.count(id) > 0; });
    body_->setVisible(!showList);
    view_->setVisible(showList);
    // The body is new on each call and has to be added again; view_ was put into this layout once,
    // in the constructor.
    bodyLayout_->addWidget(body_);
}

// Takes both mouse clicks from the delegate and the Enter key from the view. A row outside the
// model's present range is dropped. While selecting, a click on the card itself ticks it instead
// of opening the player; the edit, export and delete parts act the same in both modes.
void PlayerManagementScreen::cardClicked(int row, CardPart part) {
    if (row < 0 || row >= model_->rowCount())
        return;
    // A copy: the action may reload the list under it.
    const Player player = model_->player(row);
    switch (part) {
        case CardPart::check:
            toggleSelected(player.id);
            break;
        case CardPart::card:
            if (selecting_)
                toggleSelected(player.id);
            else
                handlePlayerSelection(player);
            break;
        case CardPart::edit:
            editPlayerProfile(player);
            break;
        case CardPart::exportPlayer:
            handleExportPlayer(player);
            break;
        case CardPart::deletePlayer:
            deletePlayer(player);
            break;
        default:
            break;
    }
}

// The callback reloads the whole list instead of appending to players_, since growing that vector
// could move the players the model points at.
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

// Only starts the flow. Its later steps, such as the PIN check or opening the match selector, come
// back through the callbacks set in the constructor.
void PlayerManagementScreen::handlePlayerSelection(const Player& player) {
    flow_->select(player);
}

// Uses the same flow object as selecting a player, so deletePlayer() holds back during an edit
// too.
void PlayerManagementScreen::editPlayerProfile(const Player& player) {
    flow_->edit(player);
}

// Goes through the PIN check first, whatever pinRequired_ says, then asks for confirmation, then
// deletes. It does not start while the flow is running, so a player is not removed in the middle
// of being selected or edited.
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
                // Only index 1, Delete, goes on; Cancel or a dismissed dialog changes nothing.
                if (i != 1 || !self)
                    return;
                try {
                    // The database comes first: if it throws, the backup files are left untouched
                    // and the player still has them.
                    self->screens_.db->deletePlayer(player.id);
                    // Its backup would bring the deleted profile back at the next restore.
                    AutoBackupService::removePlayerFiles(player.id);
                } catch (const std::exception&) {
                    showMessage(self, "Failed to delete player", true);
                    return;
                }
                // By now the deletion is done and stands even if the screen is no longer shown;
                // only the message and the reload are skipped.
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
            // The page is both sender and context, so the connection ends with it. It pops with an
            // empty result, which the callback below ignores.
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

// Replaces the top page instead of pushing over it, so the replaced page does not stay underneath.
// That page may be this screen, which is why the factory captures copies and not this. The object
// name carries the id: player "7" gives "match_selector_7".
void PlayerManagementScreen::openMatchSelector(const Player& player) {
    PlayerScreens s = screens_;
    screens_.navigator->replaceTop([s, player] {
        auto* selector = new MatchSelectorScreen(s, player);
        selector->setObjectName(QStringLiteral("match_selector_") + qs(player.id));
        return selector;
    });
}

// ---- Player files -------------------------------------------------------------------------

void PlayerManagementScreen::setExporting(bool on) {
    // This flag, not the disabled button, is what stops a second export: both export handlers
    // return at once while it is set.
    exporting_ = on;
    if (addButton_) {
        addButton_->setEnabled(!on);
        AppFonts::setGlyph(addButton_, on ? MaterialIcons::kHourglassTop : kAddGlyph, 28);
    }
}

namespace {

// The export's jobs show their progress over the screen.
PlayerDataService::JobStarted showExportProgress(QPointer<PlayerManagementScreen> screen) {
    // The screen is tested when the job starts, not when this callback is made, because the screen
    // may have closed in between.
    return [screen](BackgroundJob* job) {
        if (screen)
            showJobProgress(screen, job, QStringLiteral("Exporting player data..."));
    };
}

}  // namespace

// Exports at once, or after a matching PIN when pinRequired_ is set; a PIN that fails or is
// cancelled ends the attempt without a message from here.
void PlayerManagementScreen::handleExportPlayer(const Player& player) {
    if (!isStillShown(this) || exporting_)
        return;
    QPointer<PlayerManagementScreen> self(this);
    // Holds its own copy of the player, as it may run long after this function has returned. It
    // checks the screen again because the PIN dialog may have been open for a while.
    auto run = [self, player] {
        if (!self || !isStillShown(self))
            return;
        self->setExporting(true);
        PlayerDataService files(*self->screens_.db, self->screens_.settings);
        files.exportPlayer(
            self, player,
            [self](QString result) {
                if (!self)
                    return;
                // Comes before the result is looked at, so a failed or cancelled export also
                // releases the buttons.
                self->setExporting(false);
                // One string carries both outcomes. "Error: disk full" or exactly "Export
                // cancelled" is shown as an error, and anything else is taken as the path of the
                // written file.
                if (result.startsWith(QStringLiteral("Error:")) ||
                    result == QStringLiteral("Export cancelled"))
                    showMessage(self, result.toStdString(), true);
                else
                    self->showExportSuccessDialog(result);
            },
            showExportProgress(self));
    };
    if (!pinRequired_)
        return run();
    pin_->verify(player, [run](bool ok) {
        if (ok)
            run();
    });
}

// Has three endings: an error is shown, saved paths are listed with commas between them, and a
// result with neither closes without a message.
void PlayerManagementScreen::share(const QString& path) {
    QPointer<PlayerManagementScreen> self(this);
    PlayerDataService files(*screens_.db, screens_.settings);
    files.sharePlayerFile(this, path, [self](const ShareResult& result) {
        if (!self)
            return;
        // The desktop has no share sheet: it saves a copy and says where.
        if (!result.error.isEmpty())
            showMessage(self, "Could not save a copy: " + result.error.toStdString(), true);
        else if (!result.savedPaths.isEmpty())
            showMessage(self, "Saved a copy to share: " + result.savedPaths.join(QStringLiteral(", ")).toStdString());
    });
}

void PlayerManagementScreen::showExportSuccessDialog(const QString& path) {
    if (!isStillShown(this))
        return;
    QPointer<PlayerManagementScreen> self(this);
    askChoice(this, QStringLiteral("Export Successful"),
              QStringLiteral("Player data exported successfully.\n\nFile: ") + path,
              {QStringLiteral("OK"), QStringLiteral("Share")}, true, [self, path](int i) {
                  // OK is index 0 and needs nothing more; Share is index 1 and passes on the same
                  // file that was just written.
                  if (i == 1 && self)
                      self->share(path);
              });
}

// Leaving the mode drops the ticks, so the next selection starts empty. The full render() is
// needed because that is where the model learns whether check boxes are in use.
void PlayerManagementScreen::setSelectionMode(bool on) {
    selecting_ = on;
    if (!on)
        selectedIds_.clear();
    exportSelected_->setVisible(on);
    selectAll_->setVisible(on);
    updateSelectAllButton();
    render();
}

void PlayerManagementScreen::toggleSelected(const std::string& playerId) {
    // erase() returns how many ids it removed. A 0 means the player was not ticked, so the id is
    // added; a 1 means the tick has just been taken off.
    if (!selectedIds_.erase(playerId))
        selectedIds_.insert(playerId);
    updateSelectAllButton();
    // The rows themselves stay the same, so the model is only told to show the ticks again and the
    // body is not rebuilt.
    model_->selectionChanged();
}

void PlayerManagementScreen::selectAllPlayers() {
    if (!selecting_)
        return;
    // Works on the whole of players_, not on shownRows(). With ten players and a search that shows
    // two, all ten are taken into account.
    selectedIds_ = player_selection::toggleAll(selectedIds_, players_);
    updateSelectAllButton();
    render();
}

void PlayerManagementScreen::updateSelectAllButton() {
    // The icon shows the state (all ticked or not); the tooltip says what a press does.
    const bool all = player_selection::allSelected(selectedIds_, players_);
    selectAll_->setText(QString(QChar(all ? MaterialIcons::kSelectAll : MaterialIcons::kDeselect)));
    selectAll_->setToolTip(player_selection::toggleAllTooltip(selectedIds_, players_));
}

// Collects the ticked players, has their PINs checked, exports those that pass, and shows exported
// and refused players in one results dialog.
void PlayerManagementScreen::handleBatchExport() {
    if (!isStillShown(this) || exporting_)
        return;
    if (selectedIds_.empty()) {
        showMessage(this, "No players selected", true);
        return;
    }
    // Going through players_ instead of the ids keeps the list's order and drops an id whose
    // player has gone since a reload. The copies stay valid while the PIN questions run.
    std::vector<Player> chosen;
    for (const Player& p : players_)
        if (selectedIds_.count(p.id))
            chosen.push_back(p);
    QPointer<PlayerManagementScreen> self(this);
    BatchExportPins::run(
        chosen, pinRequired_,
        [self](const Player& p, std::function<void(BatchExportPins::Answer)> answer) {
            // A closed screen still gives an answer, so the run is not left waiting for one.
            if (!self)
                return answer(BatchExportPins::Answer::cancelled);
            self->pin_->verify(p, [self, answer](bool ok) {
                if (ok)
                    return answer(BatchExportPins::Answer::matched);
                // verify() reports a wrong PIN and a cancelled dialog both as false;
                // lastCancelled() tells them apart. If the screen has gone, the answer is
                // cancelled.
                answer(self && !self->pin_->lastCancelled() ? BatchExportPins::Answer::wrong
                                                            : BatchExportPins::Answer::cancelled);
            });
        },
        [self](BatchExportPins::Outcome outcome) {
            if (!self || !isStillShown(self))
                return;
            // An error here concerns the whole run and ends it before anything is exported.
            if (outcome.error) {
                showMessage(self, outcome.error->toStdString(), true);
                return;
            }
            auto refused = outcome.refused;
            // Ends both paths below, whether an export ran or there was nothing to export, so the
            // refused players are reported either way.
            auto finish = [self, refused](PlayerDataService::BatchExport result) {
                if (!self)
                    return;
                self->setExporting(false);
                if (result.error) {
                    showMessage(self, result.error->toStdString(), true);
                    return;
                }
                // Refused players come after the exported ones: two results and one refusal give
                // three rows, with the refusal last.
                for (const auto& r : refused)
                    result.results.push_back(r);
                self->showBatchExportResultsDialog(result.results);
            };
            // With nobody left to export, an empty result goes straight to finish(), and the
            // dialog lists the refusals without a job being started.
            if (outcome.toExport.empty()) {
                finish(PlayerDataService::BatchExport{});
                return;
            }
            // Set only once real work begins, so a run that ends during the PIN questions has no
            // flag to reset.
            self->setExporting(true);
            PlayerDataService files(*self->screens_.db, self->screens_.settings);
            files.exportMultiplePlayers(self, outcome.toExport, finish, showExportProgress(self));
        });
}

namespace {

// A results dialog: one row per entry with a mark, a title and a coloured line.
struct ResultRow {
    QString title;
    QString subtitle;
    // Chooses the mark and the colour of the subtitle; showResultsDialog() does not work it out
    // from the text.
    bool ok = false;
    std::function<void()> share;  // a trailing share button when set
};

// Builds the rows in the order given. The share actions are copied into the button connections, so
// the caller's vector may go out of scope as soon as this returns.
void showResultsDialog(QWidget* host, const QString& title, const std::vector<ResultRow>& rows) {
    auto* panel = new QWidget;
    panel->setObjectName("resultsDialog");
    auto* col = new QVBoxLayout(panel);
    auto* heading = plainLabel(title, panel);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    col->addWidget(heading);
    for (const ResultRow& r : rows) {
        auto* rowWidget = new QWidget(panel);
        rowWidget->setObjectName("resultRow");
        rowWidget->setProperty("ok", r.ok);
        auto* row = new QHBoxLayout(rowWidget);
        // The icon face's check mark in green, or its error mark in red.
        auto* mark = glyphLabel(r.ok ? MaterialIcons::kCheckCircle : MaterialIcons::kError, 22,
                                r.ok ? kGreen : kRed, rowWidget);
        mark->setObjectName("resultMark");
        row->addWidget(mark, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->addWidget(plainLabel(r.title, rowWidget));
        auto* sub = plainLabel(r.subtitle, rowWidget);
        sub->setObjectName("resultText");
        sub->setWordWrap(true);
        sub->setStyleSheet(r.ok ? QStringLiteral("color: #059669;") : QStringLiteral("color: #DC2626;"));
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        if (r.share) {
            auto* share = new QPushButton(QStringLiteral("Share"), rowWidget);
            share->setObjectName("shareResult");
            // The panel is closed before the action runs, so a dialog or message from sharing does
            // not open on top of the results.
            QObject::connect(share, &QPushButton::clicked, share, [panel, action = r.share] {
                closePanelOf(panel);
                action();
            });
            row->addWidget(share);
        }
        col->addWidget(rowWidget);
    }
    auto* close = primaryButton(QStringLiteral("Close"), panel);
    close->setObjectName("closeResults");
    QObject::connect(close, &QPushButton::clicked, panel, [panel] { closePanelOf(panel); });
    col->addWidget(close, 0, Qt::AlignRight);
    openPanel(host, panel, true);
}

}  // namespace

// Each result pairs a player id with a text that is either a file path or a message starting with
// "Error". The name is looked up in players_, and an id no longer there is shown as "Unknown"
// instead of being left out.
void PlayerManagementScreen::showBatchExportResultsDialog(const PlayerDataService::ExportResults& results) {
    if (!isStillShown(this))
        return;
    QPointer<PlayerManagementScreen> self(this);
    std::vector<ResultRow> rows;
    for (const auto& [id, text] : results) {
        QString name = QStringLiteral("Unknown");
        for (const Player& p : players_)
            if (p.id == id) {
                name = qs(p.name);
                break;
            }
        ResultRow row;
        row.title = name;
        row.ok = !text.startsWith(QStringLiteral("Error"));
        // A path is not printed in the row; it is kept in the Share action below. An error text is
        // shown as it came.
        row.subtitle = row.ok ? QStringLiteral("Exported successfully") : text;
        if (row.ok)
            row.share = [self, path = text] {
                if (self)
                    self->share(path);
            };
        rows.push_back(row);
    }
    showResultsDialog(this, QStringLiteral("Export Results"), rows);
}

// Success is judged by the wording of the import's texts, so a new kind of failure must use one of
// the phrases tested here or its row turns green. A text containing "already exists", for example,
// gets the red mark. There is no Share button, as an import writes no file to pass on.
void PlayerManagementScreen::showBatchImportResultsDialog(const PlayerDataService::ImportResults& results) {
    if (!isStillShown(this))
        return;
    std::vector<ResultRow> rows;
    for (const auto& [name, text] : results) {
        ResultRow row;
        row.title = name;
        row.subtitle = text;
        // A partial import names the sessions it left out; it is not shown as a plain success.
        row.ok = !(text.startsWith(QStringLiteral("Error")) || text.startsWith(QStringLiteral("Invalid file type")) ||
                   text.contains(QStringLiteral("already exists")) || text.contains(QStringLiteral("could not be read")));
        rows.push_back(row);
    }
    showResultsDialog(this, QStringLiteral("Import Results"), rows);
}

// Opens the progress panel before the import starts and closes it on both ways out, the result
// callback and the exception handler. The list is reloaded after any import that gives no overall
// error, even when single entries failed.
void PlayerManagementScreen::handleBatchImport() {
    if (!isStillShown(this))
        return;
    // A QPointer, because the panel can be gone before the import ends; closeProgress() then does
    // nothing.
    QPointer<QWidget> progress(
        openProgressPanel(this, QStringLiteral("Importing..."), "importProgress"));
    QPointer<PlayerManagementScreen> self(this);
    auto closeProgress = [progress] {
        if (progress)
            closePanelOf(progress);
    };
    try {
        PlayerDataService files(*screens_.db, screens_.settings);
        files.importMultiplePlayers(this, [self, closeProgress](PlayerDataService::BatchImport result) {
            // The card closes once the import is done, whatever became of the screen.
            closeProgress();
            if (!self || !isStillShown(self))
                return;
            // This error stands for the whole import. Failures of single entries come in
            // result.results and appear as rows.
            if (result.error) {
                showMessage(self, result.error->toStdString(), true);
                return;
            }
            self->showBatchImportResultsDialog(result.results);
            // A zero delay puts the reload off until control is back in the event loop, after the
            // results dialog has been set up. With the screen as context, Qt drops the call if the
            // screen is destroyed first.
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->loadPlayers();
            });
        });
    } catch (const std::exception& e) {
        // If the import throws before it can call back, nothing else would take the progress panel
        // down.
        closeProgress();
        showMessage(this, std::string("Error importing players: ") + e.what(), true);
    }
}

}  // namespace korvex
