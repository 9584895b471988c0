// Every bench gets a runtime folder of its own when none is set (see the class): made before
// main() builds its application, removed at the process's end.
#include "support/private_runtime_dir.h"

namespace {
const korvex::test::PrivateRuntimeDir runtimeDir;
}  // namespace
