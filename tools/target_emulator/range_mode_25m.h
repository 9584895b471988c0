#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "core/json.h"

namespace korvex::emulator {

// The 25 m range as the target runs it: START_SERIES and START_SIGHTING give a red period
// with its countdown, then the green (firing) time, then COMPLETE, which comes early once the
// series' five shots are fired; STOP ends the running series with STOPPED. The state reports go
// out every second with the countdown; a time scale shortens the second for tests. Shots
// ("range25 shot X Y") are fired only while green.
//
// Off until switched on; while off, the 25 m commands are only recorded like any other.
class RangeMode25m : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, red, green };
    static constexpr int kShotsPerSeries = 5;

    explicit RangeMode25m(QObject* parent = nullptr);

    void setSender(std::function<void(const QByteArray&)> send) { send_ = std::move(send); }
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    // Length of one range second, as a share of a real one (1.0 real time; 0.01 for tests).
    bool setTimeScale(double scale);
    double timeScale() const { return scale_; }

    // Takes a 25 m command (START_SERIES, START_SIGHTING, STOP, EVENT, STAGE_CHANGE,
    // COURSE_CHANGE, LOAD); false for every other command, and for all while off.
    bool handle(const Json& command);
    // Fires a shot at the current green period; the reason when there is none.
    std::optional<QString> fireShot(double x, double y);

    Phase phase() const { return phase_; }
    int countdown() const { return countdown_; }
    int series() const { return series_; }
    int shots() const { return shots_; }
    bool isSighting() const { return sighting_; }
    QString eventCode() const { return event_; }
    QString stageText() const { return stage_; }
    QString statusLine() const;

    // One range second (the timer calls it; tests may too).
    void tick();

private:
    void start(int greenSeconds, bool sighting, std::optional<int> series);
    void report(const char* state);
    void finish(const char* state);

    std::function<void(const QByteArray&)> send_;
    QTimer timer_;
    bool enabled_ = false;
    double scale_ = 1.0;
    Phase phase_ = Phase::idle;
    int countdown_ = 0;
    int green_ = 0;
    int series_ = 0;
    int shots_ = 0;
    bool sighting_ = false;
    double greenElapsed_ = 0;
    QString event_ = QStringLiteral("STANDARD_25M");
    QString stage_;
};

}  // namespace korvex::emulator
