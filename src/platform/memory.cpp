#include "platform/memory.h"

#include <QtGlobal>

#include <cstdio>
#include <stdexcept>
#include <string>

#if defined(Q_OS_WIN)
#include <windows.h>
#include <psapi.h>
#elif defined(Q_OS_MACOS)
#include <mach/mach.h>
#else
#include <unistd.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sorvik::platform {

double resident_memory_mib() {
#if defined(Q_OS_WIN)
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        throw std::runtime_error("cannot read the process memory counters");
    return static_cast<double>(counters.WorkingSetSize) / 1048576.0;
#elif defined(Q_OS_MACOS)
    mach_task_basic_info info{};
    mach_msg_type_number_t count = MACH_TASK_BASIC_INFO_COUNT;
    if (task_info(mach_task_self(), MACH_TASK_BASIC_INFO, reinterpret_cast<task_info_t>(&info), &count) !=
        KERN_SUCCESS)
        throw std::runtime_error("cannot read the task memory information");
    return static_cast<double>(info.resident_size) / 1048576.0;
#else
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) throw std::runtime_error("cannot open /proc/self/statm");
    unsigned long size = 0, resident = 0;
    const int n = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    if (n != 2) throw std::runtime_error("cannot read /proc/self/statm");
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0) throw std::runtime_error("cannot read the page size");
    return static_cast<double>(resident) * static_cast<double>(page) / 1048576.0;
#endif
}

bool heap_trim_available() {
#if defined(__GLIBC__)
    return true;
#else
    return false;
#endif
}

bool heap_trim() {
#if defined(__GLIBC__)
    malloc_trim(0);
    return true;
#else
    return false;
#endif
}

bool return_large_blocks() {
#if defined(__GLIBC__)
    // Either setting turns glibc's own rule off for both: it raises the mmap threshold to the
    // largest block freed so far (up to 32 MiB) and keeps twice that free at the heap's top, so
    // each worker thread's heap stays as large as the largest sheet it ever held. A threshold of
    // 128 KiB bounds that too, but every sheet-sized block (most are 0.1-2 MiB) is then mapped,
    // faulted in page by page and unmapped again: five times the page faults and twice the
    // processor time for changing every sheet, and the booklet export, which frees and grows
    // blocks of about 1 MiB again and again, pays the same way. With 4 MiB and a trim threshold
    // of 1 MiB, sheet-sized blocks are reused from the heap, the free top of a heap goes back
    // once it is above 1 MiB, and only the rare larger block is mapped and unmapped.
    const bool mapped = mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024) == 1;
    const bool trimmed = mallopt(M_TRIM_THRESHOLD, 1024 * 1024) == 1;
    return mapped && trimmed;
#else
    return false;
#endif
}

bool trim_working_set() {
#if defined(Q_OS_WIN)
    return SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1)) != 0;
#else
    return false;
#endif
}

}  // namespace sorvik::platform
