/*
 * Holds completion handlers until the operation finishes, then runs each one once with the
 * operation itself; a handler added after that runs at once, inside onFinished.
 */
#include <exception>
#include <string>
#include <utility>

#include "database/debug_print.h"
#include "database/store_types.h"

namespace korvex {

void PendingOperation::onFinished(Callback callback) {
    if (!callback) return;
    if (finished_) {
        run(callback);
    } else {
        callbacks_.push_back(std::move(callback));
    }
}

void PendingOperation::finish(std::optional<DatabaseException> error) {
    if (finished_) return;
    // Set before any handler runs, so one that calls onFinished from inside its own call is run
    // directly instead of being added to callbacks_.
    finished_ = true;
    error_ = std::move(error);
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (const auto& callback : callbacks) run(callback);
}

void PendingOperation::run(const Callback& callback) const {
    // Callbacks run from timers: nothing they throw may leave the event loop's handler.
    try {
        callback(*this);
    } catch (const std::exception& e) {
        database::debugPrint(std::string("Error in a database completion handler: ") + e.what());
    } catch (...) {
        database::debugPrint("Error in a database completion handler");
    }
}

}  // namespace korvex
