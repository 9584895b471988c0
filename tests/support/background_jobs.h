#pragma once

namespace korvex::test {

// Runs the event loop until every background job (report builds, exports, their writes) has told
// its outcome; false when one still runs after timeoutMs.
bool waitForBackgroundJobs(int timeoutMs = 30000);

}  // namespace korvex::test
