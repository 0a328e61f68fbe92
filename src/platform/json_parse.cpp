/*
 * Turns text into nlohmann JSON values without letting a parse error escape as an exception. A
 * linear scan counts bracket depth first, and only text within the limit reaches the parser. The
 * public overloads, plain and ordered, all end in one template.
 */
#include "platform/json_parse.h"

namespace sorvik::platform {

bool json_nests_deeper_than(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;  // the escaped character, a quote or a backslash among them
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With limit 2, "[[1]]" reaches depth 2 and passes, while "[[[" returns true at its
            // third bracket without reading on.
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

namespace {

template <class Json>
Json parse_as(std::string_view text, std::string* error) {
    if (json_nests_deeper_than(text, MAX_JSON_DEPTH)) {
        if (error) *error = "arrays and objects nest deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
        return Json(nlohmann::json::value_t::discarded);
    }
    // The non-throwing mode already yields a discarded value on bad text; the throwing form below
    // is needed only to obtain the message.
    if (!error) return Json::parse(text.begin(), text.end(), nullptr, false);
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        *error = e.what();
        return Json(nlohmann::json::value_t::discarded);
    }
}

// Borrows the bytes without copying, so the view must not outlive `bytes`.
std::string_view view_of(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

nlohmann::json parse_json(std::string_view text, std::string* error) { return parse_as<nlohmann::json>(text, error); }

nlohmann::json parse_json(const QByteArray& text, std::string* error) { return parse_json(view_of(text), error); }

nlohmann::ordered_json parse_ordered_json(std::string_view text, std::string* error) {
    return parse_as<nlohmann::ordered_json>(text, error);
}

nlohmann::ordered_json parse_ordered_json(const QByteArray& text, std::string* error) {
    return parse_ordered_json(view_of(text), error);
}

}  // namespace sorvik::platform
