// The start-up version check: the application server's "/check_version" answer and the rule
// that decides from it whether this version may run, runs after a warning, or is refused.
#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace sorvik::app {

// The decision, in the numbers the root window acts on.
enum class VersionDecision { Outdated = 0, Warned = 1, MayRun = 2 };

// A version number: dotted parts of decimal digits ("2", "2.4", "2.10.1"). Nothing for
// anything else (empty, a letter, a sign, an empty part, white space).
std::optional<std::vector<QString>> parse_version(const QString& text);

// Compares two parsed versions part by part as numbers ("2.10" is later than "2.9"); a
// missing part counts as 0, so "2.4" equals "2.4.0". Negative, zero or positive.
int compare_versions(const std::vector<QString>& a, const std::vector<QString>& b);

// The fields of a version answer. A text field that is absent, null or not a text is none.
struct VersionAnswer {
    std::optional<QString> latest_version;
    std::optional<QString> min_allowed_version;
    std::optional<QString> warning_version;
    QStringList allowed_temp_versions;  // only the texts of the list; empty when absent
    QString warning_message;            // "" when absent
    QString notice_message;             // "" when absent
};

// Reads the fields of an answer body. Anything but a JSON object carries no field.
VersionAnswer read_version_answer(const nlohmann::json& body);

// The rule: a version listed in "allowed_temp_versions" may run whatever the rest says;
// otherwise an answer without "latest_version" or "min_allowed_version", or one in which the
// program's version, "latest_version", "min_allowed_version" or "warning_version" is not a
// version number, is outdated; below "min_allowed_version" is outdated; at or below
// "warning_version" is warned; anything else may run.
VersionDecision decide_version(const VersionAnswer& answer, const QString& current_version);

// One "/check_version" exchange. `reached` is false when the request failed (no connection,
// time-out, a status other than 200); then nothing else is filled.
struct VersionCheck {
    bool reached = false;
    QString failure;  // what went wrong, for the diagnostic output
    VersionAnswer answer;
    VersionDecision decision = VersionDecision::Outdated;
};

// GET base_url + "/check_version" without headers, with the program's time-outs, and the
// decision for `current_version`. A 200 answer whose body is not a JSON object carries no
// version field and so counts as outdated.
VersionCheck check_version(const QString& base_url, const QString& current_version);

// The program's version as the check compares it: currentappver without its "v".
QString current_version();

}  // namespace sorvik::app
