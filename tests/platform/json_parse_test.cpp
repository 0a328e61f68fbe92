// The one JSON parse of the program: nesting limited before a value is built, every other text
// as nlohmann reads it, and whole numbers taken only inside a range.
#include "platform/json_parse.h"
#include "support/deep_json.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sorvik::platform;
using sorvik::test::nested_arrays;

namespace {

// Three levels give {"k":{"k":{}}}: two openings, the innermost empty object, two closings. levels
// has to be at least 1, since with 0 the count of closing braces would wrap round to a huge size.
std::string nested_objects(int levels) {
    std::string s;
    for (int i = 0; i < levels - 1; ++i) s += "{\"k\":";
    s += "{}";
    s += std::string(static_cast<std::size_t>(levels - 1), '}');
    return s;
}

std::string repeated(const std::string& part, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += part;
    return s;
}

TEST(JsonParse, NestingUpToTheLimitIsReadDeeperIsRefused) {
    // Arrays and objects share one count, so a full-depth array inside an object is one level too
    // deep.
    const int max = MAX_JSON_DEPTH;
    // The rows with strings check that brackets count only outside quotes. An escaped quote keeps
    // the string open, so what follows is text. An escaped backslash before the quote does not:
    // the string ends there, and the arrays behind it add to the outer one to make max + 1.
    const struct {
        const char* name;
        std::string text;
        bool read;
    } cases[] = {
        {"arrays at the limit", nested_arrays(max), true},
        {"arrays one deeper", nested_arrays(max + 1), false},
        {"arrays 100,000 deep", nested_arrays(100000), false},
        {"objects at the limit", nested_objects(max), true},
        {"objects one deeper", nested_objects(max + 1), false},
        {"arrays at the limit inside an object", "{\"a\":" + nested_arrays(max) + "}", false},
        {"many siblings are not depth", "[" + repeated("[[]],", 20000) + "[]]", true},
        {"brackets inside a string", "[\"" + std::string(1000, '[') + "\"]", true},
        {"brackets after an escaped quote", "[\"\\\"" + std::string(1000, '{') + "\"]", true},
        {"brackets after a string ending in an escaped backslash", "[\"\\\\\"," + nested_arrays(max) + "]", false},
        {"a deep member after a shallow one", "{\"a\":[1,2],\"b\":" + nested_arrays(max + 1) + "}", false},
    };
    for (const auto& c : cases) {
        std::string why;
        const nlohmann::json j = parse_json(c.text, &why);
        const nlohmann::ordered_json o = parse_ordered_json(QByteArray::fromStdString(c.text));
        EXPECT_EQ(j.is_discarded(), !c.read) << c.name;
        EXPECT_EQ(o.is_discarded(), !c.read) << c.name;
        if (c.read) {
            // Accepted texts have to give the same value as nlohmann's own parser, so the depth
            // check changes nothing but the refusals.
            EXPECT_EQ(j, nlohmann::json::parse(c.text)) << c.name;
            EXPECT_TRUE(why.empty()) << c.name;
        } else {
            EXPECT_NE(why.find("nest deeper than"), std::string::npos) << c.name << ": " << why;
        }
    }
}

TEST(JsonParse, TextsThatAreNotJsonAreDiscardedWithAReason) {
    for (const char* text : {"", "not json", "{\"a\":", "[1,]", "{} x", "{\"a\" 1}", "\"open", "[\"\\u12\"]"}) {
        std::string why;
        EXPECT_TRUE(parse_json(std::string_view(text), &why).is_discarded()) << text;
        EXPECT_NE(why.find("parse error"), std::string::npos) << text << ": " << why;
        EXPECT_TRUE(parse_ordered_json(std::string_view(text)).is_discarded()) << text;
    }
    // What nlohmann reads stays as it reads it: a byte-order mark, key order in the ordered form.
    EXPECT_EQ(parse_json(std::string_view("\xEF\xBB\xBF{\"a\":1}")), nlohmann::json({{"a", 1}}));
    const auto o = parse_ordered_json(std::string_view(R"({"b":1,"a":[true,null,"텍스트"]})"));
    ASSERT_TRUE(o.is_object());
    // The plain json type sorts its keys and would begin with "a"; only the ordered one keeps the
    // order of the text.
    EXPECT_EQ(o.begin().key(), "b");
    EXPECT_EQ(o["a"][2], "텍스트");
}

TEST(JsonParse, WholeNumbersOnlyInsideTheRange) {
    // 4294967308 is 2^32 + 12 and would pass as 12 if it were cut to 32 bits before the range
    // check. 18446744073709551615 would turn into -1 in a signed 64-bit integer. 12.0 counts as
    // whole, but the string "12" is not converted.
    const struct {
        const char* text;
        std::optional<int> expected;
    } cases[] = {
        {"12", 12},       {"12.0", 12},     {"1", 1},          {"400", 400},      {"0", std::nullopt},
        {"401", std::nullopt},              {"-3", std::nullopt},                 {"12.5", std::nullopt},
        {"5e9", std::nullopt},              {"1e10", std::nullopt},               {"-1e300", std::nullopt},
        {"4294967308", std::nullopt},       {"18446744073709551615", std::nullopt},
        {"-9223372036854775808", std::nullopt},                                   {"\"12\"", std::nullopt},
        {"null", std::nullopt},             {"true", std::nullopt},               {"[12]", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto v = parse_json(std::string_view(c.text));
        ASSERT_FALSE(v.is_discarded()) << c.text;
        EXPECT_EQ(whole_number_in(v, 1, 400), c.expected) << c.text;
        EXPECT_EQ(whole_number_in(nlohmann::ordered_json(v), 1, 400), c.expected) << c.text;
    }
    // Ranges reaching below zero and to the ends of int.
    EXPECT_EQ(whole_number_in(nlohmann::json(-5), -10, 10), -5);
    // nlohmann stores this as unsigned. Compared in unsigned arithmetic, the lower bound -10 would
    // become a huge number and 0 would fall below it.
    EXPECT_EQ(whole_number_in(nlohmann::json(0u), -10, 10), 0);
    EXPECT_EQ(whole_number_in(nlohmann::json(2147483647u), 0, 2147483647), 2147483647);
    // The lowest int is written as a subtraction because 2147483648 by itself does not fit an int.
    EXPECT_EQ(whole_number_in(nlohmann::json(-2147483648.0), -2147483647 - 1, 0), -2147483647 - 1);
    // One past the largest int, and exact as a double, so the bound has to be checked before the
    // conversion: converting such a value to int is undefined.
    EXPECT_EQ(whole_number_in(nlohmann::json(2147483648.0), 0, 2147483647), std::nullopt);
    // NaN is neither below nor above any bound, so a check that only looks for values outside the
    // range would let it through.
    EXPECT_EQ(whole_number_in(nlohmann::json(std::nan("")), 0, 10), std::nullopt);
}

}  // namespace
