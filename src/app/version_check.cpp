/*
 * Asks the server which versions are supported and decides whether the given one may run.
 * check_version() makes the request, read_version_answer() turns the JSON into optional fields,
 * and decide_version() parses and compares them. Missing or malformed fields are carried as empty
 * values up to the decision, where they count as a refusal rather than an error.
 */
#include "app/version_check.h"

#include "app/login_client.h"
#include "platform/json_parse.h"
#include "shared/constants.h"

namespace sorvik::app {

std::optional<std::vector<QString>> parse_version(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    std::vector<QString> parts;
    // split() keeps empty parts, so "2..1", ".2" and "2." are all refused by the check below.
    for (const QString& part : text.split(QLatin1Char('.'))) {
        if (part.isEmpty()) return std::nullopt;
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        // Leading zeros carry no value: "2.09" is "2.9".
        QString digits = part;
        while (digits.size() > 1 && digits.front() == QLatin1Char('0')) digits.remove(0, 1);
        // The last digit always stays: "000" becomes "0", which compare_versions() needs to match
        // a missing part.
        parts.push_back(digits);
    }
    return parts;
}

// Both lists must come from parse_version(): a leading zero would make a part look longer and
// therefore larger. For "2.10" against "2.9" the first parts are equal, then "10" is longer than
// "9" and the result is 1.
int compare_versions(const std::vector<QString>& a, const std::vector<QString>& b) {
    const size_t n = std::max(a.size(), b.size());
    static const QString zero = QStringLiteral("0");
    for (size_t i = 0; i < n; ++i) {
        const QString& x = i < a.size() ? a[i] : zero;
        const QString& y = i < b.size() ? b[i] : zero;
        // Digits without leading zeros: the longer is the larger, else the text order decides,
        // so parts of any length compare without overflowing.
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        if (const int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
    }
    return 0;
}

namespace {

// The type is tested before get(), which would throw on a null or a number.
std::optional<QString> text_field(const nlohmann::json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

VersionAnswer read_version_answer(const nlohmann::json& body) {
    VersionAnswer a;
    if (!body.is_object()) return a;
    a.latest_version = text_field(body, "latest_version");
    a.min_allowed_version = text_field(body, "min_allowed_version");
    a.warning_version = text_field(body, "warning_version");
    if (auto it = body.find("allowed_temp_versions"); it != body.end() && it->is_array())
        for (const auto& v : *it)
            if (v.is_string()) a.allowed_temp_versions << QString::fromStdString(v.get<std::string>());
    a.warning_message = text_field(body, "warning_message").value_or(QString());
    a.notice_message = text_field(body, "notice_message").value_or(QString());
    return a;
}

VersionDecision decide_version(const VersionAnswer& answer, const QString& current) {
    // A listed version runs whatever the other fields say.
    if (answer.allowed_temp_versions.contains(current)) return VersionDecision::MayRun;
    // A field that is absent, null or not a version number refuses the version.
    const auto mine = parse_version(current);
    // value_or() turns an absent field into an empty text, which parse_version() refuses, so one
    // test covers both absent and malformed. The latest version must parse too, although it takes
    // no part in the comparisons.
    const auto latest = parse_version(answer.latest_version.value_or(QString()));
    const auto minimum = parse_version(answer.min_allowed_version.value_or(QString()));
    const auto warning = parse_version(answer.warning_version.value_or(QString()));
    if (!mine || !latest || !minimum || !warning) return VersionDecision::Outdated;
    if (compare_versions(*mine, *minimum) < 0) return VersionDecision::Outdated;
    // With a minimum of 2.3 and a warning version of 2.5, "2.2" is outdated, "2.3" and "2.5" are
    // warned, and "2.6" may run.
    if (compare_versions(*mine, *warning) <= 0) return VersionDecision::Warned;
    return VersionDecision::MayRun;
}

// On both failure paths `decision` keeps its default, Outdated, so a caller has to look at
// `reached` before trusting the decision.
VersionCheck check_version(const QString& base_url, const QString& current) {
    VersionCheck check;
    const auto result = get_plain(service_url(base_url, "/check_version"));
    if (!result.ok()) {
        check.failure = QString::fromStdString(result.error_message);
        return check;
    }
    if (result.response.status != 200) {
        check.failure = QStringLiteral("/check_version answered with status %1").arg(result.response.status);
        return check;
    }
    check.reached = true;
    check.answer = read_version_answer(platform::parse_json(result.response.body));
    check.decision = decide_version(check.answer, current);
    return check;
}

QString current_version() {
    QString v = currentappver;
    if (v.startsWith(QLatin1Char('v'))) v.remove(0, 1);
    return v;
}

}  // namespace sorvik::app
