// Reading JSON from files and answers that the program does not control.
#pragma once

#include <QByteArray>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik::platform {

// How deeply arrays and objects may nest in any JSON the program reads. The program's own files
// and the services' answers nest a few levels; copying, comparing, writing and destroying a value
// recurse once per level, so a text of thousands of nested brackets would overflow the stack. A
// deeper text is refused like any text that is not JSON, before a value is built.
inline constexpr int MAX_JSON_DEPTH = 32;

// Whether arrays and objects nest deeper than `limit` in `text`; brackets inside strings do not
// count. Exact for valid JSON; for anything else only a hint, as the parse refuses it anyway.
bool json_nests_deeper_than(std::string_view text, int limit);

// `text` as JSON, or a discarded value (is_discarded()) when it is not JSON or nests deeper than
// MAX_JSON_DEPTH. Never throws; with `error` given, the reason is written there.
nlohmann::json parse_json(std::string_view text, std::string* error = nullptr);
nlohmann::json parse_json(const QByteArray& text, std::string* error = nullptr);
nlohmann::ordered_json parse_ordered_json(std::string_view text, std::string* error = nullptr);
nlohmann::ordered_json parse_ordered_json(const QByteArray& text, std::string* error = nullptr);

// A JSON number that is a whole number from `lo` to `hi` ("12" or "12.0"), as an int; nothing for
// any other value (a fraction, a number out of range, a text, null).
template <class Json>
std::optional<int> whole_number_in(const Json& v, int lo, int hi) {
    if (v.is_number_integer()) {  // signed or unsigned
        if (v.is_number_unsigned() && v.template get<std::uint64_t>() > static_cast<std::uint64_t>(hi < 0 ? 0 : hi))
            return std::nullopt;
        const auto n = v.template get<std::int64_t>();
        if (n >= lo && n <= hi) return static_cast<int>(n);
        return std::nullopt;
    }
    if (v.is_number_float()) {
        const double d = v.template get<double>();
        if (std::isfinite(d) && d == std::floor(d) && d >= lo && d <= hi) return static_cast<int>(d);
    }
    return std::nullopt;
}

}  // namespace sorvik::platform
