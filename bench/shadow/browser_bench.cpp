// The Vovivi Rurad opponent browser over one level of 2,000 opponents (and 4,000, to see the
// growth): opening (sort, lower-cased texts, first filter and the first painted frame) and one
// search keystroke (the key into the field, the filter pass and the repainted list), each set
// beside a bare pass over the same list in the same run: every entry's name and nation
// lower-cased and tested against the query, nothing else. For the opening, a bare list view over
// the same names, built and painted the same way, is shown as well.
//
// What is judged: the list never holds more than the favourites, one page of others and its
// headings (only the rows in view are painted), the frame shows painted rows, and a keystroke at
// 4,000 opponents costs at most 3x that at 2,000 (one linear pass, nothing that grows faster).
//
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/shadow/shadow_browser_bench
// KORVEX_BENCH_SMOKE=1: a small level, one repetition, no figures judged.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "shadow/ui/shadow_match_browser_sheet.h"
#include "support/bench_smoke.h"
#include "ui/draggable_sheet.h"

using namespace korvex;

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::shared_ptr<const std::vector<CompetitorResult>> level(int n) {
    static const char* const kNations[] = {"GER", "NOR", "KOR", "CHN", "USA", "IND", "FRA",
                                           "ITA", "AUS", "EGY", "BRA", "XYZ", "SRB", "HUN"};
    static const char* const kFirst[] = {"Anna", "Jonas", "Min-ji", "Wei", "Laura", "Arjun",
                                         "Élodie", "Marco", "Chloe", "Omar", "Lucas", "Zsófia"};
    static const char* const kLast[] = {"Berger", "Holm", "Kim", "Zhang", "Smith", "Patel",
                                        "Dupont", "Rossi", "Taylor", "Hassan", "Silva", "Kovács"};
    std::mt19937 random(42);
    auto list = std::make_shared<std::vector<CompetitorResult>>();
    list->reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        CompetitorResult r;
        r.rank = i + 1;
        r.name = std::string(kFirst[random() % 12]) + " " + kLast[random() % 12] + " " +
                 std::to_string(i);
        r.nation = kNations[random() % 14];
        r.totalNumeric = 540.0 + (random() % 900) / 10.0;
        r.total = std::to_string(static_cast<int>(r.totalNumeric)) + "-18x";
        r.competition = "World Cup";
        r.date = "2024-05-01";
        r.series = {95, 96, 97, 95, 96, 97};
        for (int s = 0; s < 60; ++s)
            r.shots.push_back(CompetitionShot{10.1, false, 0.001, 0.001});
        list->push_back(std::move(r));
    }
    return list;
}

// The bare pass of one keystroke: lower-case name and nation, test the query.
std::size_t barePass(const std::vector<CompetitorResult>& list, const QString& query) {
    std::size_t hits = 0;
    for (const CompetitorResult& r : list) {
        const QString name = QString::fromStdString(r.name).toLower();
        const QString nation = QString::fromStdString(r.nation).toLower();
        hits += name.contains(query) || nation.contains(query);
    }
    return hits;
}

bool paintedRows(QListView* view) {
    if (!view || !view->isVisible() || view->model()->rowCount() == 0)
        return false;
    const QImage image = view->viewport()->grab().toImage();
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

void closeSheet(DraggableSheet* sheet) {
    sheet->closeSheet();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void type(QLineEdit* field, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
}

struct Figures {
    double bare = 0, bareList = 0, open = 0, keystroke = 0, lists = 0, pass = 0;
    int rowsInModel = 0;
};

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    const bool smoke = bench::smoke();
    const std::vector<int> sizes = smoke ? std::vector<int>{200} : std::vector<int>{2000, 4000};
    const int reps = smoke ? 1 : 21;

    QWidget window;
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    auto* host = new QWidget(&window);
    layout->addWidget(host);
    window.show();
    QCoreApplication::processEvents();

    bool ok = true;
    std::vector<Figures> all;
    for (int n : sizes) {
        const auto opponents = level(n);
        auto favourites = std::make_shared<std::set<std::string>>(std::set<std::string>{
            (*opponents)[1].name, (*opponents)[10].name, (*opponents)[100 % n].name});
        std::vector<double> bare, bareList, open, key, lists, pass;
        Figures f;
        for (int rep = 0; rep < reps; ++rep) {
            QElapsedTimer t;
            // The bare pass, for the query the keystroke below makes.
            t.start();
            volatile std::size_t hits = barePass(*opponents, QStringLiteral("e"));
            (void)hits;
            bare.push_back(t.nsecsElapsed() / 1e6);

            // The browser's lists alone: the sort, the lower-cased texts and the first filter.
            t.restart();
            {
                ShadowMatchBrowser lone(opponents, favourites);
                lists.push_back(t.nsecsElapsed() / 1e6);
                t.restart();
                lone.setQuery("e");
                volatile int rows = lone.itemCount();
                (void)rows;
                pass.push_back(t.nsecsElapsed() / 1e6);
            }

            // A bare list view of the same names, built and painted.
            t.restart();
            {
                QStringList names;
                names.reserve(n);
                for (const auto& r : *opponents)
                    names << QString::fromStdString(r.name);
                auto* view = new QListView(host);
                view->setModel(new QStringListModel(names, view));
                view->setUniformItemSizes(true);
                view->resize(host->size());
                view->show();
                (void)window.grab();
                bareList.push_back(t.nsecsElapsed() / 1e6);
                delete view;
            }

            // Opening: the sheet with its sort, texts, filter, model and first frame.
            t.restart();
            DraggableSheet* sheet = OpponentBrowserSheet::open(
                host, opponents, favourites, [](const std::string&, bool) { return true; },
                [](std::optional<CompetitorResult>) {});
            QCoreApplication::processEvents();
            (void)window.grab();
            open.push_back(t.nsecsElapsed() / 1e6);
            auto* browser = qobject_cast<OpponentBrowserSheet*>(sheet->content());
            QListView* list = browser->list();
            f.rowsInModel = list->model()->rowCount();
            if (f.rowsInModel > static_cast<int>(favourites->size()) + 100 + 3) {
                std::fprintf(stderr, "the list holds %d rows\n", f.rowsInModel);
                ok = false;
            }
            if (!paintedRows(list)) {
                std::fprintf(stderr, "the browser painted no rows\n");
                ok = false;
            }

            // One keystroke: "e" into the empty field, filtered and the list repainted.
            QLineEdit* field = browser->searchField();
            field->setFocus();
            t.restart();
            type(field, Qt::Key_E, QStringLiteral("e"));
            list->viewport()->repaint();
            key.push_back(t.nsecsElapsed() / 1e6);
            if (browser->browser().query() != "e") {
                std::fprintf(stderr, "the keystroke did not reach the filter\n");
                ok = false;
            }
            closeSheet(sheet);
        }
        f.bare = median(bare);
        f.bareList = median(bareList);
        f.open = median(open);
        f.keystroke = median(key);
        f.lists = median(lists);
        f.pass = median(pass);
        all.push_back(f);
        std::printf("%d opponents (median of %d):\n", n, reps);
        std::printf("  bare pass (lower-case name and nation, test the query): %8.3f ms\n", f.bare);
        std::printf("  keystroke (filter pass, model, repainted list):        %8.3f ms  (%.2fx the bare pass)\n",
                    f.keystroke, f.keystroke / f.bare);
        std::printf("  of which the browser's filter pass:                    %8.3f ms  (%.2fx the bare pass)\n",
                    f.pass, f.pass / f.bare);
        std::printf("  bare list view of the names, built and painted:        %8.3f ms\n", f.bareList);
        std::printf("  opening (sort, texts, filter, first frame):            %8.3f ms  (%.2fx the bare pass, %.2fx the bare list)\n",
                    f.open, f.open / f.bare, f.open / f.bareList);
        std::printf("  of which the browser's lists (sort, texts, filter):    %8.3f ms\n", f.lists);
        std::printf("  rows in the list model: %d\n", f.rowsInModel);
    }
    if (!smoke && all.size() == 2) {
        const double growth = all[1].keystroke / all[0].keystroke;
        std::printf("keystroke growth from %d to %d opponents: %.2fx\n", sizes[0], sizes[1],
                    growth);
        if (growth > 3.0) {
            std::fprintf(stderr, "a keystroke grows faster than the list\n");
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
