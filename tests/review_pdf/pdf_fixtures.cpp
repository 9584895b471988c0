/*
 * Builds review requests with fixed scores and times, and reads finished PDFs back through the
 * poppler command-line tools. Shots are placed from their scores, gathered into series that carry
 * their own sums, and put into a request whose totals are added up from those series; the public
 * fixtures then change the fields their case needs. PdfProbe writes the bytes to a file in its own
 * temporary folder, and its queries run a tool on that file and parse what it prints. A tool that
 * cannot be started raises no error: it shows as empty text, no words, -1 pages or a null picture.
 */
#include "pdf_fixtures.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

namespace korvex::test {

namespace {

const DateTime kStart = DateTime::local(2025, 3, 5, 9, 7);

// A shot of a given decimal score, placed at the clock hour `hour` as far out as the score says.
Shot shotOf(double decimal, int hour, int secondsFromStart) {
    // Each tenth below 10.9 moves the shot 0.25 outwards: 10.4 lies at 1.25 and 8.6 at 5.75. The
    // lower bound keeps a score above 10.9 at the centre, where a negative radius would throw it
    // to the opposite side.
    const double radius = std::max(0.0, (10.9 - decimal) * 2.5);
    // Hour 3 gives 0 degrees, straight to the right; hour 12 gives -270, the same direction as 90,
    // which the negated y below turns into up.
    const double angle = (90.0 - hour * 30.0) * M_PI / 180.0;  // canvas up is -y
    const int whole = static_cast<int>(std::floor(decimal));
    return Shot{.x = radius * std::cos(angle),
                .y = -radius * std::sin(angle),
                .score = whole,
                .decimalScore = decimal,
                .isInnerTen = decimal >= 10.3,
                .timestamp = kStart.add(std::chrono::seconds(secondsFromStart))};
}

Series seriesOf(int index, std::vector<Shot> shots) {
    Series s{.id = "s" + std::to_string(index), .sessionId = "session", .index = index};
    for (const Shot& shot : shots) {
        s.totalScore += shot.score;
        s.decimalTotalScore += shot.decimalScore;
    }
    s.shots = std::move(shots);
    return s;
}

// Fills a request with air rifle defaults; callers for another event overwrite the event and
// target type afterwards. The nominal shot count is stored as given and is not checked against the
// series, so a practice session can say 999 and hold one shot.
ReviewRequest base(std::vector<Series> series, MatchMode mode, int nominal, bool decimal,
                   const std::string& matchType) {
    ReviewRequest r;
    r.sessionId = "session";
    r.series = std::move(series);
    r.targetType = TargetType::airRifle;
    r.useDecimalScoring = decimal;
    // The loop reads r.series because the parameter has already been moved from.
    for (const Series& s : r.series) {
        r.totalScore += s.totalScore;
        r.totalDecimalScore += s.decimalTotalScore;
    }
    r.startTime = kStart;
    r.player = Player{.id = "p1", .name = "First Last"};
    r.player->club = "Range Club";
    r.player->coachName = "Coach Name";
    r.matchType = matchType;
    r.elapsedTime = std::chrono::minutes(75);
    r.matchMode = mode;
    r.totalShots = nominal;
    r.prepDuration = std::chrono::seconds(900);
    r.sightingDuration = std::chrono::seconds(900);
    r.eventType = EventType::airRifle10m;
    return r;
}

// Deterministic scores between 8.6 and 10.9.
double scoreAt(int i) {
    // Eleven values do not divide evenly into series of 10, 5 or 2, so successive series start at
    // different points: shot 0 scores 10.4 and shot 10 scores 9.5.
    static const double cycle[] = {10.4, 9.8, 10.1, 10.7, 9.3, 10.0, 8.6, 10.9, 9.9, 10.3, 9.5};
    return cycle[i % 11];
}

// The shot number n runs on across the series, so scores, positions and times continue instead of
// starting over. With the default gap the shots fall at 0, 52, 104 and 135 seconds, which gives
// uneven intervals. Times keep rising only while the gap is above 14 seconds.
std::vector<Series> build(int seriesCount, int perSeries, int gapSeconds = 45) {
    std::vector<Series> all;
    int n = 0;
    for (int s = 0; s < seriesCount; ++s) {
        std::vector<Shot> shots;
        // Stepping five hours at a time visits all twelve clock positions before one repeats: 1,
        // 6, 11, 4 and so on.
        for (int i = 0; i < perSeries; ++i, ++n)
            shots.push_back(shotOf(scoreAt(n), 1 + (n * 5) % 12, n * gapSeconds + (n % 3) * 7));
        all.push_back(seriesOf(s, shots));
    }
    return all;
}

}  // namespace

ReviewRequest airRifleMatch60() {
    std::vector<Series> series = build(6, 10);
    // Negative offsets put the sighting shots before the session's start. They are added after the
    // series sums were made, so they count in no total.
    series[0].sightingShots = {shotOf(6.0, 9, -100), shotOf(7.5, 3, -60)};
    return base(series, MatchMode::match60, 60, true, "60 Shot Match");
}

ReviewRequest pistol25mMatch12() {
    ReviewRequest r = base(build(12, 5, 20), MatchMode::match60, 60, false, "60 Shot Match");
    r.eventType = EventType::sportsPistol25m;
    r.targetType = TargetType::airPistol;
    return r;
}

ReviewRequest threePositionsFinal() {
    std::vector<Series> series = build(2, 5);
    std::vector<Series> more = build(7, 2);
    for (std::size_t i = 0; i < more.size(); ++i) {
        // The second build numbers its series from 0 again, so they are shifted to follow the
        // first two. Ten shots and then fourteen make up the nominal 24.
        more[i].index = static_cast<int>(i) + 2;
        series.push_back(more[i]);
    }
    ReviewRequest r = base(series, MatchMode::finals, 24, true, "Finals");
    r.eventType = EventType::rifle3P50m;
    r.targetType = TargetType::smallbore;
    return r;
}

ReviewRequest oneShot() {
    return base({seriesOf(0, {shotOf(9.7, 2, 5)})}, MatchMode::practice, 999, true, "Practice");
}

// Score and position are the same for every shot, so the spread is zero; only the times differ. A
// count of 0 gives one series without shots, unlike emptySession, which has no series.
ReviewRequest equalScores(int shots) {
    std::vector<Shot> list;
    for (int i = 0; i < shots; ++i)
        list.push_back(shotOf(10.4, 3, i * 30));
    return base({seriesOf(0, list)}, MatchMode::practice, 999, true, "Practice");
}

ReviewRequest emptySession() {
    ReviewRequest r = base({}, MatchMode::match60, 60, true, "60 Shot Match");
    r.player.reset();
    r.eventType.reset();
    return r;
}

ReviewRequest manySeries(int series, int shotsPerSeries) {
    return base(build(series, shotsPerSeries, 20), MatchMode::practice, 999, true, "Practice");
}

ReviewRequest hostileNames() {
    ReviewRequest r = airRifleMatch60();
    r.player->name = "../..\\evil:name/<Jürgen 王> " + std::string(150, 'W');
    r.player->club = std::string(200, 'C');
    r.matchType = "a/b\\c:d*e?f \"g\" <h>|";
    return r;
}

// Returns standard output only. The exit code and error output are not looked at, and the wait
// ends after a minute, so callers must read a failure from missing text.
QString run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

PdfProbe::PdfProbe(const QByteArray& bytes) {
    // The path is set even if the file cannot be written; the tools then find nothing to read. The
    // file lasts as long as the probe, whose temporary folder is removed with it.
    path = dir.filePath(QStringLiteral("probe.pdf"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        file.close();
    }
}

int PdfProbe::pages() const {
    const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto match = re.match(run(QStringLiteral("pdfinfo"), {path}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString PdfProbe::pageSize() const {
    const QRegularExpression re(QStringLiteral("Page size:\\s+([^\\n]+)"));
    return re.match(run(QStringLiteral("pdfinfo"), {path})).captured(1).trimmed();
}

QString PdfProbe::text(int page) const {
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
}

QString PdfProbe::allText() const {
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

int PdfProbe::imageCount(int page) const {
    QStringList args{QStringLiteral("-list")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    args << path;
    const QStringList lines = run(QStringLiteral("pdfimages"), args).split(QLatin1Char('\n'));
    int count = 0;
    // The pattern wants two numbers and then the type "image", so the table's heading lines and
    // the rows for soft masks are not counted.
    for (const QString& line : lines)
        if (line.trimmed().contains(QRegularExpression(QStringLiteral("^\\d+\\s+\\d+\\s+image"))))
            ++count;
    return count;
}

std::vector<PdfProbe::Word> PdfProbe::words() const {
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    std::vector<Word> result;
    int page = 0;
    const QRegularExpression wordRe(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    // The page number comes from counting page tags, so lines must be read in order. Word text is
    // kept as the tool escaped it.
    for (const QString& line : html.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("<page "))) {
            ++page;
            continue;
        }
        const auto m = wordRe.match(line);
        if (m.hasMatch())
            result.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(),
                              m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5)});
    }
    return result;
}

QString PdfProbe::fonts() const {
    return run(QStringLiteral("pdffonts"), {path});
}

QImage PdfProbe::picture(int page) const {
    const QString stem = dir.filePath(QStringLiteral("page%1").arg(page));
    // With -singlefile the tool adds no page number to the name, so the picture is found at the
    // stem plus ".png".
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
         QString::number(page), QStringLiteral("-l"), QString::number(page),
         QStringLiteral("-singlefile"), path, stem});
    return QImage(stem + QStringLiteral(".png"));
}

}  // namespace korvex::test
