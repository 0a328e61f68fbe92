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
    return mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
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
