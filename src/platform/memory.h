// Process memory figures and handing free heap memory back to the operating system.
#pragma once

namespace sorvik::platform {

// Resident set size of this process in MiB (bytes / 1048576). Throws std::runtime_error
// when the figure cannot be read.
double resident_memory_mib();

// Whether this C runtime has a heap-trim call (malloc_trim on glibc).
bool heap_trim_available();
// Asks the C runtime to return its free heap memory, keeping no spare (margin 0).
// Returns false when the runtime has no such call (nothing happens then).
bool heap_trim();

// Makes the C runtime hand freed memory back to the operating system sooner than it would on its
// own: blocks above 4 MiB come straight from the system and go back once freed, and the free top
// of a heap goes back once it is above 1 MiB (glibc otherwise lets both limits grow with the
// largest block it has seen freed). A sheet's text and XML stay below the first: reading and
// writing several sheets at once on several threads then costs the sheets in hand, not each
// thread's largest moment, without mapping and faulting in every sheet-sized block afresh. Called
// once at start; false where the runtime has no such setting.
bool return_large_blocks();

// Windows: trims the working set of this process (SetProcessWorkingSetSize(-1, -1)).
// Returns false elsewhere, where there is nothing to do.
bool trim_working_set();

}  // namespace sorvik::platform
