// libcurl, loaded when the first request or mail needs it. The program's other work (an export,
// a workbook save) needs none of it, and libcurl brings some thirty libraries along (TLS,
// Kerberos, LDAP, IDN, SSH) that every process would otherwise map and relocate at its start.
#pragma once

#include <curl/curl.h>

namespace sorvik::platform {

struct CurlFunctions {
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_free) free;
};

// libcurl, loaded and initialised (curl_global_init) once, on the first call from any thread; it
// stays loaded until the process ends. Nothing when it cannot be loaded or initialised, with the
// reason in *why when given.
const CurlFunctions* curl_functions(const char** why = nullptr);
// The same where libcurl must be there: throws std::runtime_error with the reason when it is not.
const CurlFunctions& curl_api();

}  // namespace sorvik::platform
