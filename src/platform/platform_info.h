#pragma once

namespace korvex {

// "windows", "macos" or "linux": the platform's name as the start-up trace records it.
const char* platformName();

}  // namespace korvex
