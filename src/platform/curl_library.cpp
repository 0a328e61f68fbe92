/*
 * Loads libcurl at run time and hands out its functions as a table of pointers. The first call to
 * curl_functions() or curl_api() does the loading, the lookups and the global initialisation;
 * later calls read the stored outcome. The two differ only in how they report failure: a null
 * pointer with a reason, or an exception.
 */
#include "platform/curl_library.h"

#include <QLibrary>
#include <mutex>
#include <stdexcept>

namespace sorvik::platform {

namespace {

// ok turns true only as the last step, so a partly filled table is never handed out. why points at
// string literals and needs no freeing.
struct Loaded {
    CurlFunctions functions{};
    bool ok = false;
    const char* why = nullptr;
};

// F is deduced from the field passed in, so the cast takes that field's own pointer type.
template <typename F>
bool resolve(QLibrary& library, const char* name, F& out) {
    out = reinterpret_cast<F>(library.resolve(name));
    return out != nullptr;
}

const Loaded& loaded() {
    static Loaded result;
    static std::once_flag once;
    // Kept loaded until the process ends (handles of it may live until then), and held here so
    // that it stays reachable.
    static QLibrary* library = nullptr;
    // Threads that arrive during the load wait for it. An early return below still counts as done,
    // so a failure is kept and not tried again in this process.
    std::call_once(once, [] {
        library = new QLibrary;
        bool found = false;
        for (const char* name : {"curl", "libcurl"}) {
            // The versioned name first (libcurl.so.4): a system without the development files lacks the plain one.
            library->setFileNameAndVersion(QString::fromLatin1(name), 4);
            if ((found = library->load())) break;
            library->setFileName(QString::fromLatin1(name));
            if ((found = library->load())) break;
        }
        if (!found) {
            result.why = "libcurl cannot be loaded";
            return;
        }
        CurlFunctions& f = result.functions;
        // The chain stops at the first missing name, leaving the later pointers null.
        const bool all = resolve(*library, "curl_easy_init", f.easy_init) &&
                         resolve(*library, "curl_easy_cleanup", f.easy_cleanup) &&
                         resolve(*library, "curl_easy_reset", f.easy_reset) &&
                         resolve(*library, "curl_easy_setopt", f.easy_setopt) &&
                         resolve(*library, "curl_easy_getinfo", f.easy_getinfo) &&
                         resolve(*library, "curl_easy_perform", f.easy_perform) &&
                         resolve(*library, "curl_easy_strerror", f.easy_strerror) &&
                         resolve(*library, "curl_slist_append", f.slist_append) &&
                         resolve(*library, "curl_slist_free_all", f.slist_free_all) &&
                         resolve(*library, "curl_url", f.url) && resolve(*library, "curl_url_set", f.url_set) &&
                         resolve(*library, "curl_url_get", f.url_get) &&
                         resolve(*library, "curl_url_cleanup", f.url_cleanup) && resolve(*library, "curl_free", f.free);
        using GlobalInit = decltype(&::curl_global_init);
        GlobalInit global_init = nullptr;
        if (!all || !resolve(*library, "curl_global_init", global_init)) {
            result.why = "libcurl lacks a function this program uses";
            return;
        }
        // Runs before the table is given out, so no caller can create a handle ahead of the global
        // initialisation.
        if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            result.why = "libcurl could not be initialised";
            return;
        }
        result.ok = true;
    });
    return result;
}

}  // namespace

const CurlFunctions* curl_functions(const char** why) {
    const Loaded& l = loaded();
    if (!l.ok && why) *why = l.why;
    return l.ok ? &l.functions : nullptr;
}

// For callers that cannot go on without libcurl. The reason is set whenever the table is null,
// since each failing return in loaded() stores one.
const CurlFunctions& curl_api() {
    const char* why = nullptr;
    const CurlFunctions* f = curl_functions(&why);
    if (!f) throw std::runtime_error(why);
    return *f;
}

}  // namespace sorvik::platform
