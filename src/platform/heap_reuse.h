#pragma once

namespace korvex {

// Lets the C library keep the memory the program frees for its next use, instead of handing the
// top of the heap back to the system at every large release. Reading a long history builds and
// drops tens of megabytes of records; with glibc's defaults each drop gave that memory back and
// the next read faulted every page in again (about half of the read's time). The thresholds are
// those glibc itself moves to after releasing its largest mapped block, so the peak is unchanged:
// at most 64 MiB of freed heap stays with the program. Call once, before the program allocates
// much. Does nothing where the C library has no such setting.
void keepFreedMemoryForReuse();

}  // namespace korvex
