#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/enums.h"
#include "core/json.h"
#include "match/match_flow.h"
#include "match/stages_25m.h"
#include "platform/haptics.h"

namespace korvex {

class MatchSession;

// The 25 m pistol events, whose series the target itself times: the flow tells the target the
// event and mode, starts sighting and match series with the current stage's timing, follows the
// target's state reports, turns its 25 m shot messages into shots for the session's intake,
// gives the range cues, totals series and stages, walks the match through its stages and ends
// it. It runs beside the match clock and never starts, pauses or ends it.
//
// The session's series follow the flow's: series n is the session's series at index n - 1. The
// series step of the intake never ends a 25 m match; the flow (or the clock) does.
class Range25Flow : public QObject, public MatchFlow {
    Q_OBJECT
public:
    static constexpr int kEventCommandDelayMs = 2000;
    static constexpr int kShotsPerSeries = 5;
    // A whole number on the wire beyond this is refused, so nothing downstream overflows.
    static constexpr long long kMaxWireNumber = 1'000'000;

    // The flow of the session's player, when the player's current event is a 25 m event; none
    // otherwise. The training games and competitions keep their own series rule.
    static std::unique_ptr<Range25Flow> createIfNeeded(MatchSession& session);

    Range25Flow(MatchSession& session, EventType event);
    ~Range25Flow() override;

    void setHaptics(Haptics* haptics) { haptics_ = haptics ? haptics : &noHaptics_; }
    // Where commands go instead of the link (tests); an empty function restores the link.
    void setCommandSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

    // --- State --------------------------------------------------------------------------------
    EventType event() const { return event_; }
    MatchMode25mStandard mode25m() const { return layout_.mode; }
    const Stages25mLayout& layout() const { return layout_; }
    CompetitionPhase25m phase25m() const { return phase25m_; }
    int countdown25m() const { return countdown25m_; }
    int series25m() const { return series25m_; }
    int shots25m() const { return shots25m_; }
    bool isSighting25m() const { return isSighting25m_; }
    StageType25m stage25m() const { return stage25m_; }
    bool use25mFreePractice() const { return use25mFreePractice_; }
    bool use25mCustomSeries() const { return use25mCustomSeries_; }
    int customGreenTime25m() const { return customGreenTime25m_; }
    int customShotsPerSeries25m() const { return customShotsPerSeries25m_; }
    bool isFinals() const { return layout_.finals; }
    // True when a series of the session holds a match shot.
    bool hasStartedMatch25m() const;
    bool isEventCommandPending() const { return eventTimer_.isActive(); }
    // A series or sighting START went to the range and no report has come since: the range is
    // taken to time that series already.
    bool isStartUnanswered() const { return startUnanswered_; }

    // --- Stage rules over the current state ------------------------------------------------------
    SeriesRange getSeriesRangeForStage(StageType25m stage) const;
    StageType25m getStageFor25mSeries(int series) const;
    bool isLastSeriesInStage(int series) const;
    int getTotalSeriesFor25mMatch() const;
    // Decimal total of the match shots of the current series (series n is index n - 1).
    double calculate25mSeriesScore() const;
    // Decimal total of the match shots of the current stage's series.
    double calculate25mStageScore() const;

    // --- The shooter's controls ---------------------------------------------------------------
    // Open the start dialog (startDialogRequested).
    void start25mSeries();
    void start25mSighting();
    // The start dialog's START, after it applied its choices.
    void doStart25mSeries();
    void doStart25mSighting();
    void stop25m();
    // The start dialog's timing choice: free practice, custom timing or an ISSF stage.
    enum class Timing { timed, free, custom };
    void applyTiming(Timing timing, StageType25m stage, int customSeconds, int customShots);

    // --- Link ---------------------------------------------------------------------------------
    void sendEventCommandIfNeeded() override;
    void onEventCommandTimer();
    void handle25mMessage(const std::string& text) override;

    // --- The intake's questions ---------------------------------------------------------------
    Sighting sighting() const override;
    int shotsPerSeries(int seriesIndex) const override;
    void seriesComplete() override;
    void reset() override;
    void resume(const Session& session) override;
    void matchCompleted() override;
    bool holdsWholeMatch() const override;
    void dispose() override;
    std::optional<long long> matchShotTotal() const override;
    bool keepsClockAtZero() const override { return layout_.finals; }

signals:
    void changed();
    void startDialogRequested(bool isSighting);
    void stageTransitionRequested(korvex::StageType25m finished, korvex::StageType25m next,
                                  double stageScore);
    // The match is complete: the start and stage dialogs go, unanswered.
    void matchEnded();

private:
    void handle25mStateMessage(const Json& message);
    void handle25mShotMessage(const Json& message);
    void on25mPhaseChange(CompetitionPhase25m phase);
    void on25mSeriesComplete();
    // False when the command could not go out (no link).
    bool send25mCommand(const std::string& text);
    // The session's next shot goes to series n (index n - 1), the list grown as needed.
    void moveSessionToSeries(int series);
    void syncShotsRemaining();
    void resetState();
    // The match is complete (its last series, its clock, a resume): the range is told nothing
    // more and nothing more is asked of the shooter.
    bool matchOver() const;
    double seriesTotal(int series) const;
    void log(const std::string& line, bool error = false) const;

    MatchSession& session_;
    EventType event_;
    Stages25mLayout layout_;
    DesktopHaptics noHaptics_;
    Haptics* haptics_ = &noHaptics_;

    CompetitionPhase25m phase25m_ = CompetitionPhase25m::idle;
    int countdown25m_ = 0;
    int series25m_ = 1;
    int shots25m_ = 0;
    bool isSighting25m_ = false;
    StageType25m stage25m_ = StageType25m::precision150s;
    bool use25mFreePractice_ = false;
    bool use25mCustomSeries_ = false;
    int customGreenTime25m_ = 60;
    int customShotsPerSeries25m_ = 5;
    // The running series was started as a sighting series.
    bool startedAsSighting_ = false;
    bool startUnanswered_ = false;
    bool disposed_ = false;

    QTimer eventTimer_;
    std::optional<EventType> eventCommandEvent_;
    std::function<void(const std::string&)> sink_;
};

// Text forms for the message log and the debug console.
std::string_view modeLabel25m(MatchMode25mStandard mode);  // "30-Shot Match"
CompetitionPhase25m phaseFromStateText(std::string_view upperText);

}  // namespace korvex
