/*
 * Loads the tour's figures on a pool thread and records in the player's stored row what the player
 * has seen or dismissed. A request for figures is answered at once when they are kept; otherwise
 * its callback is queued, the first request starts the reading, and the watcher's handler keeps
 * the result and runs the queue. The worker calls only the static loader, so the members need no
 * lock as long as callers stay on this object's thread. Both record methods go through one save
 * routine, which applies the same change to the caller's copy and to the stored row.
 */
#include "academy/academy_tour_service.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <memory>
#include <stdexcept>

#include "academy/competition_data_service.h"
#include "core/logging/app_logger.h"
#include "database/database_helper.h"

namespace korvex {

namespace {

constexpr const char* kTag = "AcademyTour";
AcademyTourService* g_instance = nullptr;

}  // namespace

AcademyTourService::AcademyTourService(DatabaseHelper* database, QObject* parent)
    : QObject(parent), database_(database) {}

AcademyTourService::~AcademyTourService() {
    // Only the registered object clears the pointer, so destroying another instance leaves the
    // registration in place.
    if (g_instance == this)
        g_instance = nullptr;
}

AcademyTourService& AcademyTourService::instance() {
    if (g_instance)
        return *g_instance;
    // Built on the first call that finds nothing registered. Registering an instance later takes
    // precedence over it, and registering null brings it back.
    static AcademyTourService fallback;
    return fallback;
}

void AcademyTourService::setInstance(AcademyTourService* service) {
    g_instance = service;
}

AcademyStats AcademyTourService::loadStats() {
    try {
        return academy_tour::computeStats();
    } catch (const std::exception& e) {
        AppLogger::log(std::string("AcademyTourService.fetchLiveStats failed: ") + e.what(), kTag,
                       LogLevel::debug);
        return AcademyStats::fallback();
    }
}

void AcademyTourService::fetchLiveStats(std::function<void(const AcademyStats&)> done) {
    if (stats_) {
        if (done)
            done(*stats_);
        return;
    }
    if (done)
        waiting_.push_back(std::move(done));
    // A second caller while the files are being read waits for the same reading.
    if (loading_)
        return;
    // Set before the work is queued and cleared in the finished handler, so at most one reading
    // runs at a time.
    loading_ = true;
    // QPromise can only be moved, while the pool takes a copyable callable, so the promise is held
    // through a shared pointer. The worker captures that pointer and not this object, which may
    // therefore be destroyed while the files are still being read.
    auto promise = std::make_shared<QPromise<AcademyStats>>();
    auto* watcher = new QFutureWatcher<AcademyStats>(this);
    // Connected before setFuture, so the finished signal cannot be missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // A future can finish without holding a result, and asking it for one would then be
        // invalid.
        AcademyStats result = watcher->future().resultCount() > 0 ? watcher->future().result()
                                                                  : AcademyStats::fallback();
        result.isSample = isSampleData();
        watcher->deleteLater();
        loading_ = false;
        stats_ = result;
        // The queue is emptied before any callback runs. A callback that asks for the figures
        // again finds them kept and is answered directly, without changing the list being looped
        // over.
        auto waiting = std::move(waiting_);
        waiting_.clear();
        for (auto& f : waiting)
            f(result);
    });
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise] {
        promise->addResult(loadStats());
        promise->finish();
    });
}

bool AcademyTourService::isSampleData() const {
    return sampleMark_ ? sampleMark_() : CompetitionDataService::instance().isSampleData();
}

Player AcademyTourService::markModeSeen(const Player& player, const std::string& key) {
    const AcademyTourPreferences& tour = player.trainingPreferences.academyTour;
    // A key with no stored flag counts as not seen.
    if (tour.modeDetailsSeen.get(key).value_or(false))
        return player;
    return save(
        player, tour,
        [key](AcademyTourPreferences t) {
            ModeFlags seen = t.modeDetailsSeen;
            seen.set(key, true);
            return t.copyWith({.modeDetailsSeen = seen});
        },
        "markModeSeen");
}

Player AcademyTourService::markDismissed(const Player& player) {
    return save(
        player, player.trainingPreferences.academyTour,
        [](AcademyTourPreferences t) { return t.copyWith({.tourDismissed = true}); },
        "markDismissed");
}

Player AcademyTourService::save(
    const Player& player, const AcademyTourPreferences& tour,
    const std::function<AcademyTourPreferences(AcademyTourPreferences)>& change,
    const char* operation) {
    // The change is applied to the caller's copy first, so a failed save still returns a player
    // that shows it. On success the stored version replaces it: if the row already has mode A seen
    // and the caller's copy does not, marking B returns both A and B.
    AcademyTourPreferences result = change(tour);
    try {
        if (!database_)
            throw std::runtime_error("no database");
        // The caller's copy may be older than the row (a match played since): only the tour's
        // entry of the stored preferences changes, on top of what is stored.
        const std::optional<Player> stored = database_->getPlayerById(player.id);
        if (!stored)
            throw std::runtime_error("No player found with ID: " + player.id);
        const AcademyTourPreferences storedTour = change(stored->trainingPreferences.academyTour);
        const TrainingPreferences prefs =
            stored->trainingPreferences.copyWith({.academyTour = storedTour});
        // Zero changed rows means the player was not there to update, which is handled like any
        // other failed save: logged, not thrown to the caller.
        if (database_->updatePlayerTrainingPreferences(player.id, prefs.toJson()) == 0)
            throw std::runtime_error("No player found with ID: " + player.id);
        result = storedTour;
    } catch (const std::exception& e) {
        AppLogger::log(
            std::string("AcademyTourService.") + operation + ": update failed: " + e.what(), kTag,
            LogLevel::debug);
    }
    return player.copyWith(
        {.trainingPreferences = player.trainingPreferences.copyWith({.academyTour = result})});
}

}  // namespace korvex
