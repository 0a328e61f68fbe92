/*
 * Checks the editor's rule functions on plain values, without a grid, a view or a workbook. Where
 * a rule has many cases, a table of inputs and expected results is run through it, and the text
 * streamed after an expectation names the row that failed. The tests share no state and can run in
 * any order. Only the two size tests touch files; each makes its own temporary home and then the
 * data directories before it loads or saves anything.
 */
#include "editor/editor_rules.h"
#include "shared/app_paths.h"
#include "support/temp_home.h"

#include <QFile>
#include <gtest/gtest.h>

namespace sorvik::editor {
namespace {

// Decodes as UTF-8, so that a character such as ②, several bytes long in the source, is compared
// as one character.
QString U(const char* s) { return QString::fromUtf8(s); }

// A key reads "id // type_level". A bare "12" falls back to 어휘3단계 and Normal, and the unknown
// level in "추론_Extreme" becomes Normal. A type without a choice of level gets Normal even where
// the key says Hard, as "12 // 어휘3단계_Hard" shows.
TEST(EditorRules, MockKeySplitAndLevelRule) {
    struct Case {
        const char* box0;
        const char* id;
        const char* type;
        const char* level;
        bool level_menu;
    };
    const Case cases[] = {
        {"12 // 빈칸추론_Hard", "12", "빈칸추론", "Hard", true},
        {"12 // 어휘3단계_Hard", "12", "어휘3단계", "Normal", false},
        {"12", "12", "어휘3단계", "Normal", false},
        {"12 // 동형문제", "12", "동형문제", "Normal", false},
        {"  7 // 내용일치(한)_Normal ", "7", "내용일치(한)", "Normal", true},
        {"3 // 추론_Extreme", "3", "추론", "Normal", true},
    };
    for (const Case& c : cases) {
        const MockKey k = split_mock_key(U(c.box0));
        EXPECT_EQ(k.passage_id, U(c.id)) << c.box0;
        EXPECT_EQ(k.type, U(c.type)) << c.box0;
        EXPECT_EQ(k.level, U(c.level)) << c.box0;
        EXPECT_EQ(k.level_menu_enabled, c.level_menu) << c.box0;
    }
    // The level passed in does not widen the choices: Hard is asked for here, yet 어휘3단계 still
    // offers Normal alone.
    EXPECT_EQ(level_rule(U("어휘3단계"), U("Hard")).choices, QStringList{U("Normal")});
    EXPECT_EQ(level_rule(U("영작1"), U("Hard")).choices, (QStringList{U("Normal"), U("Hard")}));
    EXPECT_EQ(join_mock_key(U("12"), U("빈칸추론"), U("Hard")), U("12 // 빈칸추론_Hard"));
}

// The expected flags stand in the field order of ServerButtons. A mock-test sheet is judged by its
// type part, not its own name: 제목 turns on all three, 순서 only the first. A question that is blank
// or "Error" leaves the second flag off and the third on.
TEST(EditorRules, ServerAndOptionButtons) {
    struct Case {
        const char* sheet;
        const char* type_part;
        const char* box2;
        ServerButtons expected;
    };
    const Case cases[] = {
        {"대기열", "", "q", {false, false, false}},
        {"추론불가_Normal", "", "q", {true, true, true}},     // "추론" is inside "추론불가"
        {"내용일치(한)_Hard", "", "q", {true, true, true}},
        {"빈칸추론_Normal", "", "Error", {true, false, true}},
        {"빈칸추론_Normal", "", "  ", {true, false, true}},
        {"어법2단계_Hard", "", "q", {true, false, false}},
        {"함축의미_Normal", "", "q", {true, true, false}},
        {"실전모의고사 2회", "제목", "q", {true, true, true}},
        {"실전모의고사 2회", "순서", "q", {true, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(server_button_rule(U(c.sheet), U(c.sheet), U(c.type_part), U(c.box2)), c.expected) << c.sheet << c.box2;

    struct OptionCase {
        const char* display;
        const char* type;
        const char* level;
        bool enabled;
        const char* launcher;
    };
    // A disabled button always goes with an empty launcher name in this table, so a new option
    // type needs both rules changed together. The launcher name can differ from the type: 내용일치(한)
    // loses its parentheses.
    const OptionCase options[] = {
        {"동형문제", "", "", true, "동형문제_option"},
        {"동형문제 2회", "", "", false, ""},
        {"빈칸추론_Hard", "", "", true, "빈칸추론_option_from검토창"},
        {"내용일치(한)_Normal", "", "", true, "내용일치한_option"},
        {"어휘1단계_Normal", "", "", false, ""},
        {"실전모의고사 1회", "요지", "Normal", true, "요지_option"},
        {"실전모의고사 1회", "순서", "Normal", false, ""},
    };
    for (const OptionCase& c : options) {
        // For a mock-test sheet the row's type comes from the menu values, for other sheets from
        // the displayed name. base_type then leaves out the level, so 빈칸추론_Hard finds the launcher
        // named after 빈칸추론.
        const QString t = row_type(U(c.display), U(c.type), U(c.level));
        EXPECT_EQ(option_button_enabled(t), c.enabled) << c.display << c.type;
        EXPECT_EQ(option_launcher(base_type(t)), U(c.launcher)) << c.display << c.type;
    }
}

// The index into `enabled` is the box number. The waiting sheet keeps box 1 but not box 2 or 5,
// 어휘1단계 keeps box 2 as well, and 빈칸추론_Hard keeps them all and has its server buttons worked out by
// the rule.
TEST(EditorRules, RowLoadStates) {
    const RowLoadStates waiting = row_load_rule(U("대기열"));
    EXPECT_TRUE(waiting.enabled[1]);
    EXPECT_FALSE(waiting.enabled[2]);
    EXPECT_FALSE(waiting.enabled[5]);
    EXPECT_TRUE(waiting.all_server_buttons_off);
    const RowLoadStates v1 = row_load_rule(U("어휘1단계_Normal"));
    EXPECT_TRUE(v1.enabled[2]);
    EXPECT_FALSE(v1.enabled[3]);
    EXPECT_FALSE(v1.enabled[5]);
    EXPECT_FALSE(v1.run_server_rule);
    const RowLoadStates other = row_load_rule(U("빈칸추론_Hard"));
    for (bool e : other.enabled) EXPECT_TRUE(e);
    EXPECT_TRUE(other.run_server_rule);
}

TEST(EditorRules, BracketSpans) {
    // 어법2단계 with the answer ②④: ②[was] red, ③[were] blue.
    const QString q = U("He ②[was] and ③[were] there.");
    const QString numbers = error_numbers(U("어법2단계_Hard"), U("어법2단계_Hard"), {}, U("②④"));
    EXPECT_EQ(numbers, U("②④"));
    // The character just before an opening bracket decides the colour: ② is among "②④", so [was]
    // is red, while ③ is not, so [were] stays blue.
    const auto spans = bracket_spans(q, numbers);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(q.mid(spans[0].start, spans[0].length), U("[was]"));
    EXPECT_TRUE(spans[0].red);
    EXPECT_EQ(q.mid(spans[1].start, spans[1].length), U("[were]"));
    EXPECT_FALSE(spans[1].red);

    // "② ④": the blank counts as an error number, so a span after a blank is red too.
    const auto blank = bracket_spans(U("a [b] c"), error_numbers(U("어법2단계_Normal"), {}, {}, U("② ④")));
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_TRUE(blank[0].red);

    // No error numbers outside 어법2단계; a mock-test sheet counts by its type menu.
    EXPECT_TRUE(error_numbers(U("빈칸추론_Normal"), {}, {}, U("②")).isEmpty());
    // Blanks around the answer are trimmed, giving "③"; only a blank between numbers, as in "② ④"
    // above, remains.
    EXPECT_EQ(error_numbers(U("실전모의고사 1회"), U("실전모의고사 1회"), U("어법2단계"), U(" ③ ")), U("③"));

    // Pair order, nesting and missing closings.
    const QString t = U("[[x]] <y> ❮z❯ [open");
    // Spans may overlap: both square ones start at the outer bracket, one ending at the first "]"
    // and the other at the second. The unclosed "[open" gives no span.
    const auto all = bracket_spans(t, {});
    QStringList texts;
    for (const Span& s : all) texts << t.mid(s.start, s.length);
    EXPECT_EQ(texts, (QStringList{U("[[x]"), U("[[x]]"), U("<y>"), U("❮z❯")}));
    // An opening at the very start is tested with its own first character.
    EXPECT_TRUE(bracket_spans(U("[a]"), U("[")).front().red);
}

TEST(EditorRules, NumberingCheck) {
    // 어휘3단계_Hard: only the part before "Explanation:" counts.
    const auto c = numbering_check(U("어휘3단계_Hard"), U("①③"), U("①은 ... ②는 ... ③은\nExplanation: ④"));
    ASSERT_TRUE(c);
    // ① and ③ occur on both sides, ② only in the explanation, and ④ is ignored because it follows
    // "Explanation:".
    EXPECT_TRUE(c->missing_in_explanation.isEmpty());
    EXPECT_EQ(c->missing_in_answer, QStringList{U("②")});
    // The flag selects the wording: false asks about saving, true about closing the window.
    EXPECT_EQ(numbering_message(*c, false),
              U("정답과 해설이 일치하지 않습니다. 그래도 이대로 저장하시겠습니까?\n\n정답에 없는 해설 번호: ②"));
    // Both directions at once: ① matches, ④ and ⑤ are missing from the explanation, and ③ is
    // missing from the answer.
    const auto both = numbering_check(U("어법2단계_Hard"), U("①④⑤"), U("①③"));
    EXPECT_EQ(numbering_message(*both, true),
              U("정답과 해설이 일치하지 않습니다. 그래도 이대로 창을 닫으시겠습니까?\n\n해설에 없는 정답 번호: ④, "
                "⑤\n정답에 없는 해설 번호: ③"));
    EXPECT_TRUE(numbering_check(U("어법2단계_Hard"), U("②"), U("② is wrong"))->ok());
    // An empty optional means the sheet is not checked at all, although ② and ③ differ here.
    // Callers must test for it before asking ok().
    EXPECT_FALSE(numbering_check(U("어법2단계_Normal"), U("②"), U("③")));
}

// For 어법2단계_Normal the number of answers decides: one gives S3, several give S4, none adds
// nothing. Whitespace is not counted, so "②\n" is still one answer. 어법2단계_Hard takes S4 even with
// a single answer, and 어휘3단계 takes S1 or S2 by level. On a mock-test sheet the `mock` type is used
// in place of the sheet name.
TEST(EditorRules, InstructionSentences) {
    struct Case {
        const char* box2;
        const char* box3;
        const char* display;
        const char* mock;
        QString expected;
    };
    const Case cases[] = {
        {"Q", "②", "어법2단계_Normal", "", U("Q") + S3},
        {"Q", "②④", "어법2단계_Normal", "", U("Q") + S4},
        {"Q", "② ④", "어법2단계_Normal", "", U("Q") + S4},
        {"Q", "②\n", "어법2단계_Normal", "", U("Q") + S3},
        {"Q", "", "어법2단계_Normal", "", U("Q")},
        {"", "②④", "어법2단계_Normal", "", S4},
        {"Q", "①", "어휘3단계_Normal", "", U("Q") + S1},
        {"Q", "①③", "어휘3단계_Hard", "", U("Q") + S2},
        {"Q", "①", "어법2단계_Hard", "", U("Q") + S4},
        {"Q", "①", "실전모의고사 1회", "어휘3단계_Normal", U("Q") + S1},
        {"Q", "①", "실전모의고사 1회", "어법2단계_Normal", U("Q") + S3},
        {"Q", "①", "빈칸추론_Normal", "", U("Q")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(with_instruction_sentences(U(c.box2), U(c.box3), U(c.display), U(c.mock)), c.expected)
            << c.box3 << " " << c.display;
    // Already present: S3 becomes S4 and back with the answer.
    EXPECT_EQ(with_instruction_sentences(U("Q") + S3, U("②④"), U("어법2단계_Normal"), {}), U("Q") + S4);
    // The old sentence is replaced, not followed by a second one.
    EXPECT_EQ(with_instruction_sentences(U("Q") + S4, U("②"), U("어법2단계_Normal"), {}), U("Q") + S3);
    // A sentence already in place is not added again, so repeated saves do not pile up copies.
    EXPECT_EQ(with_instruction_sentences(U("Q") + S1, U("①"), U("어휘3단계_Normal"), {}), U("Q") + S1);
}

TEST(EditorRules, RowValuesAndSnapshot) {
    const BoxTexts b{U(" 12 "), U(" p – q "), U("c\n"), U("d"), U("e"), U("memo")};
    // Values are trimmed, the en dash becomes a plain hyphen, and the sixth box, the memo, is left
    // out of the row.
    EXPECT_EQ(row_values(b, false, {}, {}), (QStringList{U("12"), U("p - q"), U("c"), U("d"), U("e")}));
    EXPECT_EQ(row_values(b, true, U("빈칸추론"), U("Hard")).front(), U("12 // 빈칸추론_Hard"));
    // The snapshot keeps the memo and the en dash, so it can reveal edits the row values would
    // hide. Boxes are joined with one blank and only the outer ends are trimmed: " 12 ", a blank
    // and " p" leave three blanks between 12 and p.
    EXPECT_EQ(content_snapshot(b), U("12   p – q  c\n d e memo"));
}

TEST(EditorRules, SizeFiles) {
    sorvik::test::TempHome home;
    ASSERT_TRUE(ensure_app_data_dirs());
    // Nothing has been saved in the fresh home yet, so these are the defaults.
    EXPECT_EQ(load_font_size(), 12);
    EXPECT_EQ(load_window_size(), QSize(1250, 680));
    ASSERT_TRUE(save_font_size(17));
    ASSERT_TRUE(save_window_size(1400, 900));
    EXPECT_EQ(load_font_size(), 17);
    EXPECT_EQ(load_window_size(), QSize(1400, 900));

    auto write = [](const QString& name, const QByteArray& bytes) {
        QFile f(app_data_file(name));
        // A failed assertion here leaves only the lambda; the test itself goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(WINDOW_SIZE_FILE, "{\"width\": 1300}");
    // Each side falls back separately: the stored width is kept and the missing height becomes
    // 680.
    EXPECT_EQ(load_window_size(), QSize(1300, 680));
    write(WINDOW_SIZE_FILE, "not json");
    // Valid JSON, but an array and not an object, so it counts as missing just like the broken
    // text above.
    write(FONT_SIZE_FILE, "[1, 2]");
    EXPECT_EQ(load_window_size(), QSize(1250, 680));
    EXPECT_EQ(load_font_size(), 12);
}

// A stored size that is not a whole number of the editor's range counts as missing: font sizes
// 1 to 400, window sides 1 to 16384 pixels.
TEST(EditorRules, SizesOutsideTheirRangeCountAsMissing) {
    sorvik::test::TempHome home;
    ASSERT_TRUE(ensure_app_data_dirs());
    auto write = [](const QString& name, const QByteArray& bytes) {
        QFile f(app_data_file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // `side` 0 means that the default window size is expected; 0 is free for this because it is
    // itself out of range. The two ranges differ, so 401 is refused as a font size but accepted as
    // a side.
    const struct {
        const char* value;
        int font;
        int side;
    } cases[] = {
        {"5e9", 12, 0},     {"1e10", 12, 0},     {"2147483647", 12, 0}, {"-2147483648", 12, 0},
        {"1e300", 12, 0},   {"-8", 12, 0},       {"0", 12, 0},          {"12.5", 12, 0},
        {"\"20\"", 12, 0}, {"null", 12, 0},     {"400", 400, 400},     {"401", 12, 401},
        {"16384", 12, 16384}, {"16385", 12, 0}, {"14.0", 14, 14},      {"1", 1, 1},
    };
    for (const auto& c : cases) {
        const QByteArray v(c.value);
        // The value is spliced in as raw JSON, so the quoted "20" arrives as a string and is
        // refused, while 14.0 arrives as a number without a fraction and loads as 14.
        write(FONT_SIZE_FILE, "{\"font_size\": " + v + "}");
        EXPECT_EQ(load_font_size(), c.font) << c.value;
        write(WINDOW_SIZE_FILE, "{\"width\": " + v + ", \"height\": " + v + "}");
        const int side = c.side;
        EXPECT_EQ(load_window_size(), QSize(side ? side : 1250, side ? side : 680)) << c.value;
    }
}

}  // namespace
}  // namespace sorvik::editor
