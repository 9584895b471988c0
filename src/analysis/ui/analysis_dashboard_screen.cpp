/*
 * Shows a player's match analysis: it loads the sessions for the chosen time and match filters and
 * swaps in a page for the loading, error, empty or loaded state. First show, filter changes, F5,
 * Retry and pulling down go through loadData, which queues performLoad under a generation number
 * so that a superseded request does nothing. The loader fills data_, and the section bodies are
 * built from it through callbacks, mostly as chart views that share ownership of their painters.
 * Session reviews leave through a callback in services_, and reports through the PDF service, with
 * errors shown as a message.
 */
#include "analysis/ui/analysis_dashboard_screen.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "analysis/analysis_service.h"
#include "analysis/chart_painters.h"
#include "analysis/pdf/analysis_pdf_service.h"
#include "analysis/target_painters.h"
#include "analysis/ui/dashboard_widgets.h"
#include "analysis/ui/pull_to_refresh.h"
#include "analysis/ui/session_list.h"
#include "core/format.h"
#include "database/database_helper.h"
#include "database/stored_player.h"
#include "faces/heatmap_target_painter.h"
#include "faces/target_faces.h"
#include "review/stored_review.h"
#include "core/theme/readable_colour.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "ui/app_typography.h"
#include "ui/draggable_sheet.h"
#include "ui/material_icons.h"
#include "ui/navigator.h"
#include "ui/responsive.h"
#include "ui/round_photo.h"
#include "ui/transient_message.h"

namespace korvex {

namespace {

// The bar across the top: white over a pale line. (The dashboard's backgrounds are painted, not
// styled: a style sheet here would put every widget of the page under the slower style-sheet
// style.)
class AppBarStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The line is filled over the bottom pixel row of the white, so the order of the two fills
    // matters.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.fillRect(QRect(0, height() - 1, width(), 1), QColor(0xFFE5E7EB));
    }
};

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

std::vector<QString> qs(const std::vector<std::string>& v) {
    std::vector<QString> out;
    out.reserve(v.size());
    for (const auto& s : v)
        out.push_back(q(s));
    return out;
}

// Plain text format keeps player names and error messages with angle brackets from being read as
// markup. A px of 0 keeps the label's own size, for callers that set a whole font afterwards. The
// colour goes through the palette, which keeps the label free of a style sheet.
QLabel* plain(const QString& text, QWidget* parent, int px, QColor color, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    if (px > 0)
        f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// The icon is one character of the icon font, so px is a font size and the text colour is the
// icon's colour.
QLabel* glyph(char16_t g, int px, QColor color, QWidget* parent) {
    auto* l = new QLabel(QString(QChar(g)), parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(AppFonts::icons(px));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// The text of the exception being handled.
QString describeCurrentException() {
    // Call this from inside a catch block only: a bare throw with no exception being handled ends
    // the program through std::terminate.
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QColor rgba(unsigned c) {
    return QColor::fromRgba(c);
}

// `color` as ink on a light accent tint over the white card: a green or amber accent reads too
// faint on its own tint, the caption grey on most tints, so the nearest darker shade that does.
QColor inkOnTint(unsigned color, const QColor& tint) {
    // The translucent tint is first laid over opaque white, because the ink has to be readable on
    // the colour that is seen, not on the tint's own value.
    return readableShade(rgba(color), QColor::fromRgba(drawnOver(tint.rgba(), 0xFFFFFFFF)));
}

// The pieces the sections share.
struct Parts {
    // Taken once when a section is built, so the texts and boxes of one section are sized from the
    // same measurements.
    ResponsiveUtils r;

    QLabel* subTitle(const QString& text, QWidget* parent) const {
        auto* l = plain(text, parent, wholePixels(r.smallTextSize()), rgba(kDashboardGrey), true);
        l->setObjectName("subSectionTitle");
        return l;
    }
    QLabel* noData(const QString& text, QWidget* parent) const {
        auto* l = plain(text, parent, wholePixels(r.bodySize()), rgba(kDashboardGrey));
        l->setObjectName("noDataMessage");
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        l->setContentsMargins(0, 16, 0, 16);
        return l;
    }
    QWidget* statBox(const StatBoxContent& c, QWidget* parent) const {
        auto* box = new QFrame(parent);
        box->setObjectName("statBox");
        box->setAttribute(Qt::WA_StyledBackground);
        // An alpha of 26 out of 255 leaves about a tenth of the accent. The name is written with
        // its alpha first, the form in which style sheets read eight digits, and the selector by
        // object name keeps the rule off the labels inside.
        QColor tint = rgba(c.color);
        tint.setAlpha(26);
        box->setStyleSheet(QStringLiteral("#statBox { background: %1; border-radius: 8px; }")
                               .arg(tint.name(QColor::HexArgb)));
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(6, 8, 6, 8);
        col->setSpacing(2);
        const QColor ink = inkOnTint(c.color, tint);
        auto* icon = glyph(dashboardGlyph(c.icon), wholePixels(r.smallIconSize()), ink, box);
        icon->setAlignment(Qt::AlignCenter);
        col->addWidget(icon);
        // Size 0 because the display font set below replaces the label's font as a whole, which is
        // also why bold is set again on it.
        auto* value = plain(q(c.value), box, 0, ink, true);
        value->setObjectName("statValue");
        QFont vf = AppFonts::display(wholePixels(r.subtitleSize()));
        vf.setBold(true);
        value->setFont(vf);
        value->setAlignment(Qt::AlignCenter);
        col->addWidget(value);
        // The caption grey reads on white but not on every tint (a grey or blue one darkens
        // the box enough), so the caption takes the nearest darker grey that does.
        auto* label = plain(q(c.label), box, wholePixels(r.captionSize()),
                            inkOnTint(kDashboardGrey, tint));
        label->setObjectName("statLabel");
        label->setAlignment(Qt::AlignCenter);
        col->addWidget(label);
        return box;
    }
    // The first of the pair goes under Practice and the second under Comp., so callers must keep
    // that order.
    QWidget* comparisonColumn(const QString& title, const std::pair<std::string, std::string>& v,
                              QWidget* parent) const {
        auto* box = new QFrame(parent);
        box->setObjectName("comparisonColumn");
        box->setAttribute(Qt::WA_StyledBackground);
        box->setStyleSheet(QStringLiteral(
            "#comparisonColumn { border: 1px solid #E5E7EB; border-radius: 8px; }"));
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(8, 8, 8, 8);
        auto* t = plain(title, box, wholePixels(r.smallTextSize()), rgba(kDashboardDark), true);
        t->setAlignment(Qt::AlignCenter);
        col->addWidget(t);
        auto* row = new QHBoxLayout;
        // Adds a caption with its value below to the shared row. The stretch of 1 gives both
        // halves the same claim to the width.
        const auto side = [&](const QString& caption, const std::string& value, unsigned color) {
            auto* c = new QVBoxLayout;
            auto* cap = plain(caption, box, wholePixels(r.captionSize()), rgba(kDashboardGrey));
            cap->setAlignment(Qt::AlignCenter);
            c->addWidget(cap);
            // On the white card: steel blue is a shade too light for text of this size.
            auto* val = plain(q(value), box, wholePixels(r.bodySize()),
                              readableShade(rgba(color), Qt::white), true);
            val->setAlignment(Qt::AlignCenter);
            c->addWidget(val);
            row->addLayout(c, 1);
        };
        side(QStringLiteral("Practice"), v.first, kDashboardSteelBlue);
        side(QStringLiteral("Comp."), v.second, 0xFF4B5563);
        col->addLayout(row);
        return box;
    }
};

// Sets both out parameters, so callers may pass uninitialised pointers. The host has no parent
// yet; whoever receives the finished body has to take it over.
QWidget* column(QWidget*& host, QVBoxLayout*& layout) {
    host = new QWidget;
    layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    return host;
}

}  // namespace

AnalysisDashboardScreen::AnalysisDashboardScreen(Services services, Player player,
                                                 MatchTypeFilter initialMatchType,
                                                 QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      player_(std::move(player)),
      matchType_(initialMatchType) {
    setObjectName("analysisDashboard");
    // The dashboard draws in its own light colours and the application's font, whatever the theme
    // of the page that holds it: everything in it takes the application's palette and font, not
    // the page's.
    QPalette own = QApplication::palette();
    // With every bit of the resolve mask set, no palette role counts as inherited, so a parent's
    // palette cannot replace any of them. The font gets the same treatment below.
    own.setResolveMask(~QPalette::ResolveMask(0));
    setPalette(own);
    QFont font = QApplication::font();
    font.setResolveMask(QFont::AllPropertiesResolved);
    setFont(font);
    // A loader passed in takes precedence, and the database serves to make the default one. The
    // lambda holds a bare pointer, so the database must outlive the loads of this screen, and its
    // own copy of the player's identifier. With neither a loader nor a database, performLoad ends
    // on the error page.
    if (!services_.load && services_.db) {
        DatabaseHelper* db = services_.db;
        const std::string id = player_.id;
        services_.load = [db, id](const DashboardQuery& query, bool useDecimal,
                                  DashboardData& data) {
            const AnalysisService service(*db);
            return loadDashboard(service, id, query, useDecimal, data);
        };
    }
    const ResponsiveUtils r = responsiveUtilsFor(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new AppBarStrip(this);
    bar->setObjectName("analysisAppBar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 12, 6);
    row->setSpacing(10);
    auto* back = new QToolButton(bar);
    back->setObjectName("backButton");
    back->setToolTip(QStringLiteral("Back"));
    back->setAutoRaise(true);
    AppFonts::setGlyph(back, MaterialIcons::kArrowBack, 24);
    // The callback is looked up at the click and may be empty, in which case the button does
    // nothing.
    connect(back, &QToolButton::clicked, this, [this] {
        if (services_.back)
            services_.back();
    });
    row->addWidget(back);
    auto* photo = new RoundPhoto(40, bar);
    photo->setObjectName("playerPhoto");
    photo->setPhoto(player_.photoPath, player_.isMale);
    row->addWidget(photo);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Match Analysis"), bar);
    title->setObjectName("screenTitle");
    title->setTextFormat(Qt::PlainText);
    const TextStyle ts =
        AppTypography::getTitleStyle(wholePixels(r.titleSize()), rgba(kDashboardDark));
    title->setFont(ts.font());
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, ts.color);
    title->setPalette(tp);
    titles->addWidget(title);
    // The size is passed as 0 because the display font is set right after.
    auto* subtitle = plain(q(dashboardSubtitle(player_.name, player_.currentEventType())), bar, 0,
                           rgba(kDashboardGrey));
    subtitle->setObjectName("screenSubtitle");
    subtitle->setFont(AppFonts::display(wholePixels(r.bodySize())));
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    export_ = new QToolButton(bar);
    export_->setObjectName("exportReportButton");
    export_->setToolTip(QStringLiteral("Export PDF Report"));
    export_->setAutoRaise(true);
    AppFonts::setGlyph(export_, MaterialIcons::kPictureAsPdf, 24);
    connect(export_, &QToolButton::clicked, this, [this] { exportReport(); });
    row->addWidget(export_);
    outer->addWidget(bar);

    // The bar stays in place while the pages change. They are swapped inside this host, which
    // takes all the height the bar leaves.
    bodyHost_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(bodyHost_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(bodyHost_, 1);

    // This context makes F5 work while the focus is on the page or on a widget inside it, and not
    // from elsewhere in the window.
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { loadData(); });

    // The loading page stands in until the first show starts a load. The export button has to
    // exist by now, since its visibility is set next.
    showBody(buildLoading());
    updateExportAction();
}

bool AnalysisDashboardScreen::useDecimalScoring() const {
    // The namespace has to be spelled out: an unqualified call would find this member function,
    // which has the same name, and not the free function.
    return korvex::useDecimalScoring(player_.currentEventType(), matchType_);
}

bool AnalysisDashboardScreen::useDecimalScoringForSession(const Session& session) const {
    return sessionUsesDecimals(session, player_);
}

// The first load waits until the page is shown. started_ keeps a page that is hidden and shown
// again from loading a second time, so its filters, open sections and scroll position survive.
void AnalysisDashboardScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    loadData();
}

void AnalysisDashboardScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor(0xFFF3F4F6));
}

void AnalysisDashboardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The search goes through all levels, so charts deep inside the sections are reached as well.
    for (auto* chart : findChildren<ChartView*>())
        chart->applySize();
}

// Only prepares the load: the page and the export button change at once, and the work follows in
// performLoad. Filters must be stored before the queued call runs, since they are read there.
void AnalysisDashboardScreen::loadData() {
    loading_ = true;
    error_.reset();
    showBody(buildLoading());
    updateExportAction();
    // Each request takes the next number. Three quick filter changes queue three calls, and the
    // first two find that the number has moved on and return without loading.
    const int generation = ++generation_;
    QPointer<AnalysisDashboardScreen> self(this);
    // Queued because the load runs on this thread and blocks it: control returns to the event loop
    // first, which gives the loading page a chance to be painted. It also lets the chip or button
    // that asked for the load finish its own click.
    QMetaObject::invokeMethod(
        this,
        [self, generation] {
            if (self)
                self->performLoad(generation);
        },
        Qt::QueuedConnection);
}

void AnalysisDashboardScreen::performLoad(int generation) {
    // A newer load asked for since replaces this one.
    if (generation != generation_ || !isStillShown(this))
        return;
    // The number of empty sessions the loader cleaned up; it stays 0 unless the load succeeds.
    int cleaned = 0;
    try {
        // Thrown inside the try block so that a screen without a loader ends on the same error
        // page as a failed load.
        if (!services_.load)
            throw std::runtime_error("no database");
        // A custom range is passed as its two ends, and without one both are empty. data_ is
        // filled in place, so the pages built below read the new figures directly.
        cleaned = services_.load(
            DashboardQuery{timeFilter_, range_ ? std::optional(range_->first) : std::nullopt,
                           range_ ? std::optional(range_->second) : std::nullopt, matchType_},
            useDecimalScoring(), data_);
    } catch (...) {
        const QString reason = describeCurrentException();
        qDebug().noquote() << "Analysis load error: " + reason;
        // The loader had data_ in its hands and may have changed it before it threw, so the cached
        // newest-first list is dropped on failure as on success, and before either path can
        // return.
        newest_.reset();
        if (!isStillShown(this))
            return;
        loading_ = false;
        error_ = reason;
        showBody(buildError());
        updateExportAction();
        // Emitted last, when the page and the export button already match the outcome, so a
        // listener can inspect both. A superseded load emits nothing; the one that replaced it
        // reports for itself.
        emit loadFinished();
        return;
    }
    newest_.reset();
    cleanedUp_ = cleaned;
    if (!isStillShown(this))
        return;
    loading_ = false;
    // A load that worked but found no sessions gets its own page, without the filter bars and
    // sections of the loaded one.
    showBody(data_.sessions.empty() ? buildEmpty() : buildLoaded());
    updateExportAction();
    if (cleaned > 0)
        showTransientMessage(this, QStringLiteral("Cleaned up %1 empty sessions").arg(cleaned));
    emit loadFinished();
}

void AnalysisDashboardScreen::showBody(QWidget* body) {
    if (body_) {
        // The old body may be the sender of what led here (a chip, Retry): it goes after.
        body_->hide();
        // Taken out of the parent at once, so that resizeEvent no longer finds the old charts, and
        // destroyed only when control is back in the event loop. Without a parent it would show as
        // a window of its own if it were still visible, which is why it is hidden first.
        bodyLayout_->removeWidget(body_);
        body_->setParent(nullptr);
        body_->deleteLater();
    }
    body_ = body;
    bodyLayout_->addWidget(body);
    body->show();
}

void AnalysisDashboardScreen::updateExportAction() {
    // The same conditions that exportReport checks. This has to be called after every change of
    // loading_ or data_, as nothing else keeps the button in step.
    export_->setVisible(!loading_ && !data_.sessions.empty() && data_.summary.has_value());
}

QWidget* AnalysisDashboardScreen::buildLoading() {
    // Made inside the screen, so that its sizes come from the screen's window.
    auto* page = new QWidget(bodyHost_);
    page->setObjectName("loadingBody");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new BusyIndicator(page), 0, Qt::AlignCenter);
    return page;
}

QWidget* AnalysisDashboardScreen::buildError() {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    // Made inside the screen, so that its sizes come from the screen's window.
    auto* page = new QWidget(bodyHost_);
    page->setObjectName("errorBody");
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto* icon = glyph(MaterialIcons::kError, 56, rgba(kDashboardRed), page);
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* title = plain(QStringLiteral("Failed to load analysis"), page,
                        wholePixels(r.subtitleSize()), rgba(kDashboardDark), true);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    // The message is that of the caught exception and can be of any length, hence the word wrap.
    auto* text = plain(error_ ? *error_ : QStringLiteral("Unknown error"), page,
                       wholePixels(r.bodySize()), rgba(kDashboardGrey));
    text->setObjectName("errorText");
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* retry = new QPushButton(QStringLiteral("Retry"), page);
    retry->setObjectName("retryButton");
    retry->setIcon(AppFonts::glyphIcon(MaterialIcons::kRefresh, 18, Qt::white));
    retry->setStyleSheet(QStringLiteral("QPushButton { background: #374151; color: white; border:"
                                        " none; border-radius: 6px; padding: 8px 18px; }"));
    // loadData replaces this very page while the button's click is still being handled; showBody
    // allows for that by deleting the old page later.
    connect(retry, &QPushButton::clicked, this, [this] { loadData(); });
    layout->addWidget(retry, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return page;
}

QWidget* AnalysisDashboardScreen::buildEmpty() {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    // Made inside the screen, so that its sizes come from the screen's window.
    auto* page = new QWidget(bodyHost_);
    page->setObjectName("emptyBody");
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto* icon = glyph(MaterialIcons::kAnalytics, 64, rgba(kDashboardGrey), page);
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* title = plain(QStringLiteral("No sessions found"), page, wholePixels(r.subtitleSize()),
                        rgba(kDashboardDark), true);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* text = plain(QStringLiteral("Complete some matches to see analysis"), page,
                       wholePixels(r.bodySize()), rgba(kDashboardGrey));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch(1);
    return page;
}

// Builds the whole page anew from data_ after each load, filter bars included, so these are given
// the current filter values to show. The match type decides which sections appear.
QWidget* AnalysisDashboardScreen::buildLoaded() {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    auto* scroll = new QScrollArea(bodyHost_);
    scroll->setObjectName("dashboardScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName("dashboardColumn");
    // Into its place before it is filled: handing a filled column to the scroll area moves every
    // widget in it under the dashboard's style sheet again, a third of the page's build.
    scroll->setWidget(content);
    auto* col = new QVBoxLayout(content);
    const int pad = wholePixels(r.mediumPadding());
    col->setContentsMargins(pad, pad, pad, pad);
    col->setSpacing(wholePixels(r.smallPadding()) + 4);

    col->addWidget(new TimeFilterBar(
        timeFilter_, range_, services_.rangePicker, [this](TimeFilter f) { timeFilterChosen(f); },
        [this](std::pair<DateTime, DateTime> range) { customRangePicked(range); }, content));
    col->addWidget(
        new MatchTypeFilterBar(matchType_, [this](MatchTypeFilter f) { matchTypeChosen(f); },
                               content));
    // Null when there is no summary; the row is then left out and takes no space.
    if (QWidget* cards = buildSummaryCards(content))
        col->addWidget(cards);
    for (const SectionContent& s :
         dashboardSections(matchType_, static_cast<int>(data_.sessions.size()))) {
        // Copied out because s ends with its turn of the loop, while the lambda is kept and called
        // when the section wants its body. The body is then built from data_ as it stands at that
        // moment.
        const DashboardSection which = s.section;
        auto* section = new CollapsibleSection(
            q(s.title), dashboardGlyph(s.icon), [this, which] { return buildSectionBody(which); },
            s.initiallyExpanded, content);
        // Marks the section with its enum value, which section() searches for.
        section->setProperty("dashboardSection", static_cast<int>(which));
        col->addWidget(section);
    }
    col->addStretch(1);
    pull_ = new PullToRefresh(scroll, [this] { loadData(); });
    return scroll;
}

// Searches below the current page only, so the sections of a replaced page that still awaits
// deletion are not returned.
std::vector<CollapsibleSection*> AnalysisDashboardScreen::sections() const {
    std::vector<CollapsibleSection*> out;
    if (!body_)
        return out;
    for (auto* s : body_->findChildren<CollapsibleSection*>())
        out.push_back(s);
    return out;
}

// Null when the current page is the loading, error or empty one, or when the match type has no
// such section.
CollapsibleSection* AnalysisDashboardScreen::section(DashboardSection which) const {
    for (auto* s : sections())
        if (s->property("dashboardSection").toInt() == static_cast<int>(which))
            return s;
    return nullptr;
}

QWidget* AnalysisDashboardScreen::buildSummaryCards(QWidget* parent) {
    if (!data_.summary)
        return nullptr;
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const auto cards =
        summaryCards(*data_.summary, static_cast<int>(data_.sessions.size()), useDecimalScoring());
    auto* strip = new QWidget(parent);
    strip->setObjectName("summaryCards");
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const auto& c : cards)
        row->addWidget(new SummaryCard(c, strip), 1);
    // From 600 on the strip is returned as it is, and the equal stretches share the width among
    // the cards.
    if (r.shortestSide() >= 600)
        return strip;
    // A narrow window: the cards keep their width and scroll sideways.
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName("summaryCardsScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(strip);
    // With the vertical bar switched off, a height below the strip's size hint would cut the
    // cards, so it is fixed at the hint plus 16.
    scroll->setFixedHeight(strip->sizeHint().height() + 16);
    return scroll;
}

// Called through the section's callback. There is no default branch, so a compiler that warns
// about unhandled enumerators points here when a section is added.
QWidget* AnalysisDashboardScreen::buildSectionBody(DashboardSection section) {
    switch (section) {
        case DashboardSection::sessionOverview:
            return buildSessionList();
        case DashboardSection::scoreTrends:
            return buildScoreTrends();
        case DashboardSection::shotPlacement:
            return buildShotPlacement();
        case DashboardSection::timing:
            return buildTiming();
        case DashboardSection::fatigue:
            return buildFatigue();
        case DashboardSection::practiceVsCompetition:
            return buildPracticeVsCompetition();
        case DashboardSection::compareSessions:
            return buildComparison();
    }
    return nullptr;
}

// Built at the first request after a load and then shared, so the inline list and the full sheet
// use one vector. A model that still holds it keeps its rows when performLoad drops newest_; the
// next request then makes a new vector.
std::shared_ptr<const std::vector<SessionDataPoint>>
AnalysisDashboardScreen::newestFirstSessions() {
    if (!newest_)
        newest_ = std::make_shared<const std::vector<SessionDataPoint>>(newestFirstRows(data_.sessions));
    return newest_;
}

QWidget* AnalysisDashboardScreen::buildSessionList() {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    QWidget* host;
    QVBoxLayout* col;
    column(host, col);
    const int count = static_cast<int>(data_.sessions.size());
    // The model gets all the rows together with a limit on how many to show; the sheet with all
    // sessions passes the full count there instead.
    auto* list = new SessionListView(new SessionListModel(newestFirstSessions(),
                                                          inlineSessionRows(count),
                                                          useDecimalScoring()),
                                     true, host);
    connect(list, &SessionListView::sessionTapped, this,
            [this](const SessionDataPoint& s) { openSessionReview(s.sessionId); });
    col->addWidget(list);
    // Up to the limit the inline list is the whole list, and a button to show all would lead to
    // nothing more.
    if (count > kSessionListInlineLimit) {
        auto* more = new QPushButton(q(showAllText(count)), host);
        more->setObjectName("showAllButton");
        more->setFlat(true);
        QFont f = more->font();
        f.setPixelSize(wholePixels(r.bodySize()));
        more->setFont(f);
        more->setCursor(Qt::PointingHandCursor);
        connect(more, &QPushButton::clicked, this, [this] { showAllSessions(); });
        col->addWidget(more, 0, Qt::AlignHCenter);
    }
    return host;
}

// The sheet's list uses the same shared rows as the inline one, so opening it sorts nothing again.
void AnalysisDashboardScreen::showAllSessions() {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    auto* content = new QWidget;
    content->setObjectName("allSessionsSheet");
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(12, 8, 12, 8);
    col->addWidget(plain(QStringLiteral("All Sessions (%1)").arg(data_.sessions.size()), content,
                         wholePixels(r.subtitleSize()), rgba(kDashboardDark), true));
    auto* list = new SessionListView(
        new SessionListModel(newestFirstSessions(), static_cast<int>(data_.sessions.size()),
                             useDecimalScoring()),
        false, content);
    col->addWidget(list, 1);
    DraggableSheet* sheet = DraggableSheet::open(this, content, {0.7, 0.3, 0.9});
    sheet->attachList(list);
    QPointer<AnalysisDashboardScreen> self(this);
    // The content widget is the context, so the connection ends with it. The page is reached
    // through a guarded pointer.
    connect(list, &SessionListView::sessionTapped, content,
            [self, sheet](const SessionDataPoint& s) {
                // Copied before the sheet closes, because closing may destroy the list and the
                // session that s refers to. The page is tested after that, and the review is
                // opened last.
                const std::string id = s.sessionId;
                sheet->closeSheet();
                if (self)
                    self->openSessionReview(id);
            });
}

QWidget* AnalysisDashboardScreen::buildScoreTrends() {
    const Parts parts{responsiveUtilsFor(this)};
    QWidget* host;
    QVBoxLayout* col;
    column(host, col);
    // One call yields the scores, labels, moving average and best index together, so that they
    // refer to the same points. Without scores a message takes the place of both charts, the ring
    // distribution included.
    const ScoreTimeline t = scoreTimeline(data_.sessions, useDecimalScoring());
    if (t.scores.empty()) {
        col->addWidget(parts.noData(QStringLiteral("No match sessions to analyze"), host));
        return host;
    }
    const double font = parts.r.captionSize();
    // The paint lambda holds the painter through a shared pointer, so it lives as long as the view
    // that calls it, past the end of this function. The other chart builders work in the same way.
    auto trend = std::make_shared<ScoreTrendPainter>(t.scores, qs(t.labels), t.completed,
                                                     t.movingAverage, t.bestIndex, font);
    col->addWidget(parts.subTitle(QStringLiteral("Score Timeline"), host));
    col->addWidget(new ChartView([trend](QPainter& p, const QSizeF& s) { trend->paint(p, s); },
                                 {0.25, 160, 360}, host));
    // The heading and its chart are left out together when there are no rings or their total is 0.
    if (data_.rings && data_.rings->total > 0) {
        auto rings = std::make_shared<RingDistributionPainter>(
            data_.rings->counts, data_.rings->innerTens, data_.rings->total, font);
        col->addWidget(parts.subTitle(QStringLiteral("Ring Distribution"), host));
        col->addWidget(new ChartView([rings](QPainter& p, const QSizeF& s) { rings->paint(p, s); },
                                     {0.3, 200, 400}, host));
    }
    return host;
}

QWidget* AnalysisDashboardScreen::buildShotPlacement() {
    const Parts parts{responsiveUtilsFor(this)};
    QWidget* host;
    QVBoxLayout* col;
    column(host, col);
    // Held in a shared vector because the heat map is built from it later, at the first paint,
    // when this function has long returned.
    auto positions = std::make_shared<const std::vector<std::pair<double, double>>>(
        scoredShotPositions(data_.sessions));
    if (positions->empty()) {
        col->addWidget(parts.noData(QStringLiteral("No shot data to analyze"), host));
        return host;
    }
    const EventType event = player_.currentEventType();
    const ChartView::Size square{0.55, 180, 360, true};
    // The face is made once per view; the heat map's neighbour counts once, on first paint.
    std::shared_ptr<TargetFacePainter> face = TargetPainterFactory::createPainter(event, {}, 1.0);
    col->addWidget(parts.subTitle(
        QStringLiteral("Shot Heatmap (%1 shots)").arg(positions->size()), host));
    // A lambda that held the unique_ptr itself could not be copied. Through the outer shared
    // pointer all copies of it see one slot, which the first paint fills and later paints reuse.
    auto heat = std::make_shared<std::unique_ptr<HeatmapTargetPainter>>();
    col->addWidget(new ChartView(
                       [face, heat, positions, event](QPainter& p, const QSizeF& s) {
                           // The face goes first, since the heat map is an overlay and would be
                           // covered by it.
                           face->paint(p, s);
                           if (!*heat)
                               *heat = std::make_unique<HeatmapTargetPainter>(*positions, event,
                                                                              1.0);
                           (*heat)->paint(p, s);
                       },
                       square, host),
                   0, Qt::AlignHCenter);
    // A single shot has no spread. Two shots 10 mm apart have an enclosing circle of radius 5, and
    // the text below shows its diameter, 10.0mm.
    if (positions->size() > 1) {
        try {
            // Computed before a widget is made, so a failure here drops just the spread block; the
            // group size trend and the clock radar still follow.
            const SpreadCircleData circle =
                SpreadCirclePainter::computeMEC(*positions, rgba(kDashboardGreen));
            auto spread = std::make_shared<SpreadCirclePainter>(
                std::vector<SpreadCircleData>{circle}, event, 1.0);
            // Heading, chart and text are gathered in a block of their own, which joins the column
            // as the last step once everything in it has been built.
            auto* block = new QWidget(host);
            auto* b = new QVBoxLayout(block);
            b->setContentsMargins(0, 0, 0, 0);
            b->addWidget(parts.subTitle(QStringLiteral("Shot Spread"), block));
            b->addWidget(new ChartView(
                             [face, spread](QPainter& p, const QSizeF& s) {
                                 face->paint(p, s);
                                 spread->paint(p, s);
                             },
                             square, block),
                         0, Qt::AlignHCenter);
            auto* text = plain(QStringLiteral("Spread: %1mm")
                                   .arg(q(format::fixed(2 * circle.radius, 1))),
                               block, wholePixels(parts.r.bodySize()), rgba(kDashboardDark), true);
            text->setObjectName("spreadText");
            text->setAlignment(Qt::AlignCenter);
            b->addWidget(text);
            col->addWidget(block);
        } catch (const std::exception& e) {
            qDebug().noquote() << "Shot spread computation error: " + QString::fromUtf8(e.what());
        }
    }
    const auto trend = groupSizeTrend(data_.sessions);
    // A trend needs at least two sessions with a group size; with fewer, neither the heading nor
    // the chart appears.
    if (trend.first.size() > 1) {
        auto painter = std::make_shared<GroupSizeTrendPainter>(trend.first, qs(trend.second),
                                                               parts.r.captionSize());
        col->addWidget(parts.subTitle(QStringLiteral("Group Size Trend"), host));
        col->addWidget(new ChartView([painter](QPainter& p,
                                               const QSizeF& s) { painter->paint(p, s); },
                                     {0.22, 140, 320}, host));
    }
    // The total is checked here as well because the radar draws nothing for a total of 0, which
    // would leave a heading over an empty square.
    if (data_.clock && data_.clock->total > 0) {
        auto radar = std::make_shared<ClockRadarPainter>(data_.clock->counts, data_.clock->total,
                                                         parts.r.captionSize());
        col->addWidget(parts.subTitle(QStringLiteral("Clock Position Distribution"), host));
        col->addWidget(
            new ChartView([radar](QPainter& p, const QSizeF& s) { radar->paint(p, s); }, square,
                          host),
            0, Qt::AlignHCenter);
    }
    return host;
}

QWidget* AnalysisDashboardScreen::buildTiming() {
    const Parts parts{responsiveUtilsFor(this)};
    QWidget* host;
    QVBoxLayout* col;
    column(host, col);
    const TimingSeries t = timingSeries(data_.sessions);
    // The averages decide for both charts: without them the scatter plot is left out too.
    if (t.averages.empty()) {
        col->addWidget(parts.noData(QStringLiteral("No timing data available"), host));
        return host;
    }
    const double font = parts.r.captionSize();
    auto bars = std::make_shared<TimingChartPainter>(t.averages, t.deviations, qs(t.labels), font);
    col->addWidget(parts.subTitle(QStringLiteral("Shot Interval per Session"), host));
    col->addWidget(new ChartView([bars](QPainter& p, const QSizeF& s) { bars->paint(p, s); },
                                 {0.25, 160, 360}, host));
    // Comes from the same series as the bars, so both charts speak of the same sessions.
    auto scatter = std::make_shared<ScatterPlotPainter>(t.scatter, font);
    col->addWidget(parts.subTitle(QStringLiteral("Shot Interval vs Score"), host));
    col->addWidget(new ChartView([scatter](QPainter& p, const QSizeF& s) { scatter->paint(p, s); },
                                 {0.25, 160, 360}, host));
    return host;
}

QWidget* AnalysisDashboardScreen::buildFatigue() {
    const Parts parts{responsiveUtilsFor(this)};
    QWidget* host;
    QVBoxLayout* col;
    column(host, col);
    // The optional is tested before it is read. No completed match and a result without series
    // averages lead to the same message.
    if (!data_.fatigue || data_.fatigue->seriesAverages.empty()) {
        col->addWidget(
            parts.noData(QStringLiteral("Need completed matches for fatigue analysis"), host));
        return host;
    }
    // A reference into data_, which the next load may overwrite; it must not be captured by a
    // paint lambda that outlives this function.
    const FatigueAnalysis& f = *data_.fatigue;
    auto chart = std::make_shared<FatigueChartPainter>(f.seriesAverages, f.bestPosition,
                                                       f.lowestPosition, parts.r.captionSize());
    col->addWidget(parts.subTitle(QStringLiteral("Average Score by Series Position"), host));
    col->addWidget(new ChartView([chart](QPainter& p, const QSizeF& s) { chart->paint(p, s); },
                                 {0.25, 160, 360}, host));
    col->addWidget(parts.subTitle(QStringLiteral("First Half vs Second Half"), host));
    auto* boxes = new QHBoxLayout;
    for (const auto& b : fatigueBoxes(f))
        boxes->addWidget(parts.statBox(b, host), 1);
    col->addLayout(boxes);
    if (data_.notable) {
        col->addWidget(parts.subTitle(QStringLiteral("Notable Series"), host));
        const bool decimal = useDecimalScoring();
        // Captures by reference, so it may be called only within this block, as it is below. The
        // icon and title take a darkened accent to read on their own tint, while the description
        // keeps the dark text colour.
        const auto tile = [&](const NotableSeries& n, const QString& title, char16_t icon,
                              unsigned color) {
            auto* box = new QFrame(host);
            box->setObjectName("notableSeriesTile");
            box->setAttribute(Qt::WA_StyledBackground);
            QColor tint = rgba(color);
            tint.setAlpha(26);
            box->setStyleSheet(
                QStringLiteral("#notableSeriesTile { background: %1; border-radius: 8px; }")
                    .arg(tint.name(QColor::HexArgb)));
            auto* row = new QHBoxLayout(box);
            const QColor ink = inkOnTint(color, tint);
            row->addWidget(glyph(icon, wholePixels(parts.r.iconSize()), ink, box), 0,
                           Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->addWidget(plain(title, box, wholePixels(parts.r.bodySize()), ink, true));
            auto* line = plain(q(scoreText(n.score, decimal) + "  -  " + n.description()), box,
                               wholePixels(parts.r.smallTextSize()), rgba(kDashboardDark));
            line->setObjectName("notableSeriesText");
            line->setWordWrap(true);
            texts->addWidget(line);
            // The note sets apart a series shot in practice, as best and lowest may come from
            // either kind of session.
            if (n.isPractice) {
                auto* note = plain(QStringLiteral("From practice mode"), box,
                                   wholePixels(parts.r.captionSize()),
                                   inkOnTint(kDashboardGrey, tint));
                QFont nf = note->font();
                nf.setItalic(true);
                note->setFont(nf);
                texts->addWidget(note);
            }
            row->addLayout(texts, 1);
            col->addWidget(box);
        };
        // The best and the lowest series are separate optionals, so either tile can appear without
        // the other.
        if (data_.notable->first)
            tile(*data_.notable->first, QStringLiteral("Best Series"), MaterialIcons::kEmojiEvents,
                 kDashboardGreen);
        if (data_.notable->second)
            tile(*data_.notable->second, QStringLiteral("Lowest Series"),
                 MaterialIcons::kTrendingDown, kDashboardRed);
    }
    return host;
}

QWidget* AnalysisDashboardScreen::buildPracticeVsCompetition() {
    const Parts parts{responsiveUtilsFor(this)};
    QWidget* host;
    QVBoxLayout* col;
    column(host, col);
    const PracticeComparison c = practiceComparison(data_.sessions);
    // Everything below sets practice against competition, so when one side is missing the message
    // replaces the whole section.
    if (!c.comparable) {
        col->addWidget(parts.noData(
            QStringLiteral("Need both practice and competition data to compare"), host));
        return host;
    }
    col->addWidget(parts.subTitle(QStringLiteral("Avg Score per Shot"), host));
    auto* boxes = new QHBoxLayout;
    for (const auto& b : c.perShot)
        boxes->addWidget(parts.statBox(b, host), 1);
    col->addLayout(boxes);
    // Whether the advice is shown is decided in practiceComparison together with the figures; here
    // it is only laid out.
    if (c.showHint) {
        auto* hint = new QFrame(host);
        hint->setObjectName("competitionHint");
        hint->setAttribute(Qt::WA_StyledBackground);
        hint->setStyleSheet(QStringLiteral(
            "#competitionHint { background: #1AFF9800; border: 1px solid #50FF9800;"
            " border-radius: 8px; }"));
        auto* row = new QHBoxLayout(hint);
        row->addWidget(glyph(MaterialIcons::kPsychology, wholePixels(parts.r.iconSize()),
                             rgba(kDashboardOrange), hint));
        auto* text = plain(
            QStringLiteral("Performance drops in competition  -  consider mental game training"),
            hint, wholePixels(parts.r.smallTextSize()), rgba(0xFFE65100));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        col->addWidget(hint);
    }
    col->addWidget(parts.subTitle(QStringLiteral("Group Size & Timing"), host));
    // Both columns get a stretch of 1, so they take equal shares of the width.
    auto* columns = new QHBoxLayout;
    columns->addWidget(parts.comparisonColumn(QStringLiteral("Group Size"), c.groupSize, host), 1);
    columns->addWidget(parts.comparisonColumn(QStringLiteral("Shot Interval"), c.interval, host),
                       1);
    col->addLayout(columns);
    return host;
}

QWidget* AnalysisDashboardScreen::buildComparison() {
    // The comparison view comes from a factory in services_. Without one, or when it returns null,
    // an empty widget is returned, so the section gets a body in either case.
    if (!services_.makeComparison)
        return new QWidget;
    QPointer<AnalysisDashboardScreen> self(this);
    // The view gets the sessions of the current load and hands the chosen ones back through the
    // callback. It may call after the page has gone, so the page is tested first.
    QWidget* view = services_.makeComparison(
        data_.sessions, player_.currentEventType(), useDecimalScoring(),
        [self](std::vector<SessionDataPoint> chosen) {
            if (self)
                self->exportComparison(std::move(chosen));
        });
    return view ? view : new QWidget;
}

// The filter is stored before the load is queued. For a custom range the bar has already delivered
// its two ends through customRangePicked, so one load covers both changes.
void AnalysisDashboardScreen::timeFilterChosen(TimeFilter filter) {
    timeFilter_ = filter;
    loadData();
}

void AnalysisDashboardScreen::customRangePicked(std::pair<DateTime, DateTime> range) {
    // Stored only: the bar reports the filter next, and that loads.
    range_ = range;
}

void AnalysisDashboardScreen::matchTypeChosen(MatchTypeFilter filter) {
    // The match type does more than narrow the query: it also has a say in decimal scoring and in
    // which sections are built.
    matchType_ = filter;
    loadData();
}

void AnalysisDashboardScreen::openSessionReview(const std::string& sessionId) {
    // openStoredSession uses services_.db without a test of its own, so this check has to come
    // first.
    if (!services_.db)
        return;
    // Reading the session, the player or the save record may throw. This runs from a tap in a
    // list, where an exception must not travel up into the event loop.
    try {
        openStoredSession(sessionId);
    } catch (...) {
        // A session that cannot be read opens nothing.
        qDebug().noquote() << "Analysis: cannot open session: " + describeCurrentException();
    }
}

void AnalysisDashboardScreen::openStoredSession(const std::string& sessionId) {
    // Empty when nothing is stored under this identifier, for example after the session was
    // deleted while the list was on screen.
    const std::optional<Session> session = services_.db->getSessionById(sessionId);
    if (!session || !isStillShown(this))
        return;
    // The session is reviewed under its own event (sessionEventFor), with the player as stored
    // now: the player's current event counts only where it is shot on the session's face.
    const Player player = storedOrHeld(services_.db, player_);
    // Asked again after the player has been read, so that a page left in the meantime goes no
    // further.
    if (!isStillShown(this))
        return;
    // Opened as the resume list opens it, its save record (simulated shots, notes) included.
    const ReviewRequest request = loadStoredSessionReview(services_.db, *session, player,
                                                          StoredReviewOpener::analysisHistory);
    // The finished request goes to whoever owns the navigation; without that callback nothing
    // opens.
    if (services_.openReview)
        services_.openReview(request);
}

void AnalysisDashboardScreen::exportReport() {
    // Checked here as well as for the button's visibility, because the summary is dereferenced
    // below and must be there however this method is reached.
    if (loading_ || data_.sessions.empty() || !data_.summary)
        return;
    // The worker may fail after the page has been closed. The guarded pointer turns null when the
    // page is destroyed, and the message is then dropped.
    QPointer<AnalysisDashboardScreen> self(this);
    const auto onError = [self](const QString& error) {
        if (self && isStillShown(self))
            showTransientMessage(self, QStringLiteral("Error generating PDF: ") + error, true);
    };
    // The inputs are put together on this thread, before the worker has them. An exception on the
    // way is caught here and shown with the same message as a later error from the worker.
    try {
        // Built on a worker from its own copy of the figures, under the report's progress.
        AnalysisPdfService::shareFullReport(
            AnalysisPdfService::inputsFromDashboard(player_, data_.sessions, *data_.summary,
                                                    data_.rings, data_.clock, data_.fatigue,
                                                    data_.notable, useDecimalScoring()),
            onError, this);
    } catch (...) {
        onError(describeCurrentException());
    }
}

// Takes the sessions picked in the comparison view, not all those loaded. Their scores are written
// with the page's current scoring, as in the full report.
void AnalysisDashboardScreen::exportComparison(std::vector<SessionDataPoint> chosen) {
    QPointer<AnalysisDashboardScreen> self(this);
    const auto onError = [self](const QString& error) {
        if (self && isStillShown(self))
            showTransientMessage(self, QStringLiteral("Error generating PDF: ") + error, true);
    };
    // An unset club, coach or photo stays unset and does not become an empty string, so the report
    // can tell the two apart.
    const auto text = [](const std::optional<std::string>& s) -> std::optional<QString> {
        return s ? std::optional<QString>(QString::fromStdString(*s)) : std::nullopt;
    };
    const EventType event = player_.currentEventType();
    // As in exportReport, an exception thrown before the report is under way takes the same route
    // as an error reported later.
    try {
        AnalysisPdfService::shareComparisonReport(
            text(player_.club), text(player_.coachName),
            QString::fromStdString(std::string(shortName(event))), event, text(player_.photoPath),
            QString::fromStdString(player_.name), chosen, useDecimalScoring(), onError, this);
    } catch (...) {
        onError(describeCurrentException());
    }
}

}  // namespace korvex
