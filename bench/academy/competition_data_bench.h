#pragma once

// What the competition-data benches share: the synthetic data set written by
// scripts/make_competition_data.py at a chosen scale, and the bare baseline they are measured
// against (each file read whole and parsed by nlohmann::json, nothing more). A target that
// includes this defines KORVEX_SOURCE_DIR and KORVEX_PYTHON3.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace korvex::bench {

// Writes the data set, `scale` times the usual counts, into `out` (the "competitions" folder
// itself); `only` limits it to that one file. False, with the generator's complaint on stderr,
// when it failed.
inline bool generateCompetitionData(const QString& out, int scale, const QString& only = {}) {
    QStringList args = {QStringLiteral(KORVEX_SOURCE_DIR "/scripts/make_competition_data.py"),
                        "--out", out, "--scale", QString::number(scale)};
    if (!only.isEmpty())
        args << "--only" << only;
    QProcess p;
    p.start(QStringLiteral(KORVEX_PYTHON3), args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "generator failed: %s\n", p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Reads each of `files` from `dir`/competitions and parses it; the milliseconds it took, the
// bytes read in `bytes`.
inline double bareReadAndParse(const QString& dir, const QStringList& files,
                               qint64* bytes = nullptr) {
    qint64 total = 0;
    QElapsedTimer t;
    t.start();
    for (const QString& f : files) {
        QFile file(dir + "/competitions/" + f);
        if (!file.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "cannot read %s\n", qPrintable(f));
        const QByteArray text = file.readAll();
        total += text.size();
        const auto json = nlohmann::json::parse(text.constData(), text.constData() + text.size());
        if (json.empty())
            std::fprintf(stderr, "empty %s\n", qPrintable(f));
    }
    if (bytes)
        *bytes = total;
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

}  // namespace korvex::bench
