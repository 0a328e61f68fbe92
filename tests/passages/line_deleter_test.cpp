/*
 * Runs execute_delete over a table of rule settings, inputs and exact expected texts, then checks
 * the marker lists, the refusal messages and the reading of the threshold on their own. Each table
 * row starts from fresh default options and its function switches on the rules it needs, so no
 * setting leaks into the next row. Rows that join two rules also show how both act on one line.
 */
#include "passages/line_deleter.h"

#include <gtest/gtest.h>

#include <functional>

namespace sorvik::passages {
namespace {

struct Case {
    const char* name;
    QString text;
    std::function<void(DeleteOptions&)> set;
    QString want;
};

// Kinds count from 1 but the array from 0, so kind 2 ticks kinds[1]. The fill clears earlier
// ticks, which is why rows that want a second kind tick it after this call.
void only_kind(DeleteOptions& o, int kind, MarkerMethod method) {
    o.markers = true;
    o.kinds.fill(false);
    o.kinds[kind - 1] = true;
    o.marker_method = method;
}

TEST(LineDeleter, Table) {
    const std::vector<Case> cases = {
        {"five spaces give three: one pass", "a     b", [](DeleteOptions& o) { o.double_spaces = true; }, "a   b"},
        {"empty lines go, a line of blanks stays", "a\n\n\n\t\nb\n\nc", [](DeleteOptions& o) { o.empty_lines = true; },
         "a\n\t\nb\nc"},
        {"an exception line survives the stem rule; with a leading blank it does not",
         "다음 글의 요지\n 다음 글의 요지\nkept",
         [](DeleteOptions& o) {
             o.stems = true;
             // The entry is trimmed to "다음 글" and the blank lines give no entry; an empty prefix
             // would match both stem lines and keep them. The exception is compared with the line
             // as typed, while the stem rule looks past leading blanks.
             o.exceptions = " 다음 글 \n\n";
         },
         "다음 글의 요지\nkept"},
        {"Korean choice 0: starts with", "Hello 안녕\n  안녕 Hello\nㄱ ㄴ x", [](DeleteOptions& o) { o.korean = true; },
         "Hello 안녕\nㄱ ㄴ x"},
        {"Korean choice 1: contains", "Hello 안녕\n  안녕 Hello\nㄱ ㄴ x",
         [](DeleteOptions& o) {
             o.korean = true;
             o.korean_choice = KoreanChoice::Contains;
         },
         "ㄱ ㄴ x"},
        {"English, upper case only", "hello\n  Hello\nÉcole\n１２", 
         [](DeleteOptions& o) {
             o.english = true;
             // With small letters off, "hello" stays; "  Hello" goes because leading blanks are
             // skipped, and É does not count as an English capital.
             o.lower_case = false;
         },
         "hello\nÉcole\n１２"},
        {"markers method 0, kind 2: the line is emptied in place", "③ people\nkept ③",
         [](DeleteOptions& o) { only_kind(o, 2, MarkerMethod::WholeLine); }, "\nkept ③"},
        {"markers method 1, kind 2", "① apple ② pear", [](DeleteOptions& o) { only_kind(o, 2, MarkerMethod::MarkersOnly); },
         " apple pear"},
        {"markers method 0, kind 8", "(B) The results\nThe (B) results",
         [](DeleteOptions& o) { only_kind(o, 8, MarkerMethod::WholeLine); }, "\nThe (B) results"},
        {"markers method 1, kind 9", "see ⒝ below\n( c ) and (c) too",
         [](DeleteOptions& o) { only_kind(o, 9, MarkerMethod::MarkersOnly); }, "see below\n and too"},
        {"markers collapse blanks on every line", "no  markers   here\n  ㉠ x",
         [](DeleteOptions& o) { only_kind(o, 10, MarkerMethod::WholeLine); }, "no markers here\n"},
        {"kinds 4 and 1 together: a bracketed number goes whole", "(12) x 3 ( 4 ) ⑸",
         [](DeleteOptions& o) {
             only_kind(o, 4, MarkerMethod::MarkersOnly);
             // Ticked after only_kind, which clears the array. If kind 1 took the digits first,
             // "(12)" would leave an empty pair of brackets behind.
             o.kinds[0] = true;
         },
         " x "},
        {"kinds 12 and 13", "(ㄱ) a ( 나 ) b ㈀ ㈎ (ㅏ)",
         [](DeleteOptions& o) {
             only_kind(o, 12, MarkerMethod::MarkersOnly);
             o.kinds[12] = true;
         },
         " a b (ㅏ)"},
        {"markers with no kind ticked remove nothing", "① a  b",
         [](DeleteOptions& o) {
             o.markers = true;
             // The double blank still shrinks to one, because that step belongs to the marker rule
             // as a whole and not to a ticked kind.
             o.kinds.fill(false);
         },
         "① a b"},
        {"strings: start, case ignored; leading blanks keep the line", "source: web\n  Source\nkeep",
         [](DeleteOptions& o) {
             o.strings = true;
             o.strings_text = "Source";
         },
         "  Source\nkeep"},
        {"strings: trimmed first, the indented line goes too", "source: web\n  Source\nkeep",
         [](DeleteOptions& o) {
             o.strings = true;
             o.trim_lines = true;
             o.strings_text = "Source";
         },
         "keep"},
        {"strings: contain", "a [출처] b\nkeep",
         [](DeleteOptions& o) {
             o.strings = true;
             o.string_start = false;
             o.string_contain = true;
             o.strings_text = "[출처]";
         },
         "keep"},
        {"strings: none given remove nothing", "a\nb", [](DeleteOptions& o) { o.strings = true; }, "a\nb"},
        {"word count 3, fewer than", "Chapter one\nChapter one begins",
         [](DeleteOptions& o) {
             o.word_count = true;
             o.threshold = 3;
         },
         "Chapter one begins"},
        {"word count 3, at least", "Chapter one\nChapter one begins",
         [](DeleteOptions& o) {
             o.word_count = true;
             o.threshold = 3;
             // The threshold itself counts as reached: 3 words go and 2 stay, the opposite of the
             // row above.
             o.count_method = CountMethod::AtLeast;
         },
         "Chapter one"},
        {"word count with the start values: 10, fewer than", "one two three\n" + QString("w ").repeated(10).trimmed(),
         [](DeleteOptions& o) { o.word_count = true; }, QString("w ").repeated(10).trimmed()},
        {"word count without a threshold removes nothing", "a",
         [](DeleteOptions& o) {
             o.word_count = true;
             o.threshold.reset();
         },
         "a"},
        {"a numbered stem is no stem, even after the digit rule", "1. 다음 글의 요지",
         [](DeleteOptions& o) {
             o.stems = true;
             // Taking the 1 away leaves a line that begins with a full stop, so the stem rule
             // misses it whichever of the two rules runs first.
             only_kind(o, 1, MarkerMethod::MarkersOnly);
         },
         ". 다음 글의 요지"},
        {"stems by phrase and by prefix after blanks", "Jane에 관한 내용과 일치하지 않는 것은?\n   윗글의 제목\nkeep",
         [](DeleteOptions& o) { o.stems = true; }, "keep"},
        {"rewritten also when nothing changed", "same", [](DeleteOptions& o) { o.trim_lines = true; }, "same"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteOptions o;
        if (c.set) c.set(o);
        EXPECT_EQ(execute_delete(c.text, o), c.want);
    }
}

TEST(LineDeleter, MarkerKindsAndRefusals) {
    // The sizes of the 13 kinds: single characters and bracketed texts, tight and spaced.
    const std::vector<int> sizes = {10, 40, 20, 60, 40, 26, 26, 52, 78, 14, 14, 42, 42};
    for (int k = 1; k <= MARKER_KINDS; ++k) EXPECT_EQ(markers_of_kind(k).size(), sizes[k - 1]) << k;
    EXPECT_TRUE(markers_of_kind(2).contains("㊵"));
    EXPECT_TRUE(markers_of_kind(5).contains("( ⑳ )"));
    // Kind 5 ends at 20: twenty numbers, each tight and spaced, make its size of 40.
    EXPECT_FALSE(markers_of_kind(5).contains("(㉑)"));
    EXPECT_TRUE(markers_of_kind(13).contains("㈛"));

    // Default options have no rule on, so even a real text is refused.
    DeleteOptions none;
    EXPECT_EQ(delete_refusal("text", none), NO_RULE_MESSAGE);
    DeleteOptions one;
    one.double_spaces = true;
    // "Write here." counts as no text once the blanks around it are off.
    EXPECT_EQ(delete_refusal("  Write here. \n", one), NO_TEXT_MESSAGE);
    EXPECT_EQ(delete_refusal(" \n ", one), NO_TEXT_MESSAGE);
    EXPECT_EQ(delete_refusal("text", one), std::nullopt);

    EXPECT_EQ(read_threshold(" +7 "), 7);
    EXPECT_EQ(read_threshold("-2"), -2);
    // A fraction is not rounded; it gives no threshold, the state in which the word count rule
    // removes nothing.
    EXPECT_EQ(read_threshold("7.5"), std::nullopt);
    EXPECT_EQ(read_threshold(""), std::nullopt);
}

}  // namespace
}  // namespace sorvik::passages
