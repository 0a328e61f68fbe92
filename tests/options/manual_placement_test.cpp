// Manual placement and the same-form sample, called directly: the marker checks of the eight
// types, the keys, the 요약 text and its split back into the boxes, the passage of "대기열" and
// the passage numbers of the list; the sample's serialised form and its parse.
#include "options/manual_placement.h"
#include "options/same_form_sample.h"

#include "platform/xlsx.h"
#include "support/temp_home.h"
#include "support/workbook_files.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::options;

namespace {

struct MarkCase {
    const char* type;
    const char* text;
    const char* summary;
    bool passes;
};

const MarkCase kMarkCases[] = {
    // 어휘3단계: four "[" or one "<" (characters, so "[[" counts two).
    {"어휘3단계", "a [b] c [d] e [f] g [h]", "", true},
    {"어휘3단계", "a <b> c", "", true},
    {"어휘3단계", "a <b> c [d] e [f]", "", true},
    {"어휘3단계", "a <b> <c> [d] [e]", "", false},
    {"어휘3단계", "[[a]] and [[b]]", "", true},
    {"어휘3단계", "[[a]]", "", false},
    {"어휘3단계", "", "", false},
    // 순서: three or four "//", counted without overlap.
    {"순서", "a // b // c // d", "", true},
    {"순서", "a // b // c // d // e", "", true},
    {"순서", "a // b // c", "", false},
    {"순서", "a // b // c // d // e // f", "", false},
    {"순서", "a /// b // c // d", "", true},    // "///" is one
    {"순서", "a //// b", "", false},            // "////" is two
    {"순서", "a //// b // c", "", true},        // two and one
    {"순서", "a //// b //// c //", "", false},  // five
    // The double-bracket types need both markers, in any number and order.
    {"빈칸추론", "a [[b]] c", "", true},
    {"빈칸추론", "a ]] b [[", "", true},
    {"빈칸추론", "a [[b c", "", false},
    {"빈칸추론", "", "", false},
    {"함축의미", "a [[b]] c", "", true},
    {"함축의미", "a b c", "", false},
    {"삽입", "x [[A sentence.]] y", "", true},
    {"삽입", "x [A sentence.] y", "", false},
    // 요약: the summary holds "[[" and "]]" exactly twice each; the passage is not checked.
    {"요약", "Passage.", "It [[a]] the [[b]].", true},
    {"요약", "Passage.", "It [[a]] the b.", false},
    {"요약", "Passage.", "[[a]] [[b]] [[c]]", false},
    {"요약", "Passage.", "", false},
    {"요약", "Passage.", "이곳에 요약문을 입력하고, 빈칸으로 출제할 단어 2개를 [[  ]]로 표시하세요.", false},
    // 영작1 and 영작2 take any text, an empty one too.
    {"영작1", "", "", true},
    {"영작2", "no marks", "", true},
};

TEST(ManualPlacementChecks, EachTypeAsItsTableSays) {
    for (const MarkCase& c : kMarkCases) {
        const auto warning = check_marks(QString::fromUtf8(c.type), QString::fromUtf8(c.text), QString::fromUtf8(c.summary));
        EXPECT_EQ(!warning.has_value(), c.passes) << c.type << " | " << c.text << " | " << c.summary;
        if (warning) {
            EXPECT_EQ(*warning, placement_kind(QString::fromUtf8(c.type))->warning);
        }
    }
}

TEST(ManualPlacementChecks, CountsAreWithoutOverlapAndTheWarningsAsWritten) {
    EXPECT_EQ(count_non_overlapping("///", "//"), 1);
    EXPECT_EQ(count_non_overlapping("////", "//"), 2);
    EXPECT_EQ(count_non_overlapping("[[[", "[["), 1);
    EXPECT_EQ(count_non_overlapping("", "//"), 0);

    EXPECT_EQ(placement_types(), (QStringList{"어휘3단계", "함축의미", "빈칸추론", "순서", "삽입", "요약", "영작1", "영작2"}));
    EXPECT_EQ(placement_kind("어휘3단계")->warning,
              "정답(반의어)으로 출제할 단어 1개에 <   >, 오답(동의어)으로 출제할 단어 4개에 [   ]를 표시하세요. (반의어만 "
              "표시해도 됩니다) 출제시 난이도는 Normal를 선택하세요.");
    EXPECT_EQ(placement_kind("빈칸추론")->instruction, QStringList{"빈칸으로 출제할 부분을 [[   ]]로 표시하세요. (대괄호 2개씩)"});
    EXPECT_EQ(placement_kind("빈칸추론")->warning, "빈칸으로 출제할 부분을 [[  ]]로 표시하세요.");
    EXPECT_EQ(placement_kind("삽입")->warning, placement_kind("삽입")->instruction.front());
    EXPECT_EQ(placement_kind("영작2")->instruction.back(), "(영작2는 어형변화, 단어추가 가능 유형입니다.)");
    EXPECT_FALSE(placement_kind("추론"));
    EXPECT_FALSE(check_marks("추론", "").has_value());
}

TEST(ManualPlacementKeys, ListAndMockTestModes) {
    EXPECT_EQ(placement_key(MODE_일반, "12", "빈칸추론", "Hard"), "12 // 빈칸추론");
    EXPECT_EQ(placement_key(MODE_실모, "12", "빈칸추론", "Hard"), "12 // 빈칸추론_Hard");
    EXPECT_EQ(summary_saved_text("P.", "S [[a]] [[b]]."), "P.\n\nS [[a]] [[b]].");
}

struct SplitCase {
    const char* name;
    const char* stored;
    const char* waiting;
    const char* passage;
    const char* summary;
};

const SplitCase kSplitCases[] = {
    {"plain", "One.\nTwo.\n\nIt [[a]] the [[b]].", "One.\nTwo.", "One.\nTwo.", "It [[a]] the [[b]]."},
    // The passage's own blank lines stay in the passage part.
    {"passage with blank lines", "One.\n\nTwo.\n\nIt [[a]] the [[b]].", "  One.\n\nTwo.\n", "One.\n\nTwo.",
     "It [[a]] the [[b]]."},
    // A summary of two lines comes back whole, both lines.
    {"two-line summary", "One.\n\nFirst line\nthen [[a]] and [[b]].", "One.", "One.", "First line\nthen [[a]] and [[b]]."},
    // "대기열" changed meanwhile: the split is at the last blank line above the first "[["-line.
    {"queue changed", "Old one.\n\nOld two.\n\nLead\nIt [[a]] the [[b]].", "New.", "Old one.\n\nOld two.",
     "Lead\nIt [[a]] the [[b]]."},
    {"no blank line", "One.\nIt [[a]] the [[b]].", "", "One.", "It [[a]] the [[b]]."},
};

TEST(ManualPlacementSummary, AReopenedMarkComesBackWholeAndSavesTheSameText) {
    for (const SplitCase& c : kSplitCases) {
        const auto parts = split_summary_text(QString::fromUtf8(c.stored), QString::fromUtf8(c.waiting));
        ASSERT_TRUE(parts) << c.name;
        EXPECT_EQ(parts->passage, QString::fromUtf8(c.passage)) << c.name;
        EXPECT_EQ(parts->summary, QString::fromUtf8(c.summary)) << c.name;
        // "확인" straight after the reopening stores what was stored.
        if (QString::fromUtf8(c.waiting).trimmed() == parts->passage) {
            EXPECT_EQ(summary_saved_text(parts->passage, parts->summary), QString::fromUtf8(c.stored)) << c.name;
        }
    }
    // Not a marked summary: no split (the text goes whole into the passage box).
    EXPECT_FALSE(split_summary_text("Only a passage.", "Only a passage."));
    EXPECT_FALSE(split_summary_text("P.\n\nS [[a]].", "P."));
}

TEST(ManualPlacementPassage, FoundAsTheRunFindsIt) {
    test::TempHome home;
    const QString path = home.path() + "/수업.xlsx";
    test::make_workbook(path, {{"대기열", {{"11", "Eleven."}, {"12 ", "Twelve."}, {"13", ""}}}, {"빈칸추론_Normal", {}}});
    // A number cell in column A.
    ASSERT_TRUE(workbook::workbook_store()
                    .modify(path,
                            [](workbook::WorkbookEdit& e) -> platform::xlsx::Status {
                                auto sheet = e.read_sheet("대기열");
                                if (!sheet) return sheet.error();
                                sheet->at(4, 1) = platform::xlsx::Cell::make_number(14);
                                sheet->at(4, 2) = platform::xlsx::Cell::make_text("Fourteen.");
                                return e.replace_sheet("대기열", std::move(*sheet));
                            })
                    .ok());
    auto& store = workbook::workbook_store();
    EXPECT_EQ(load_waiting_passage(store, path, "11"), "Eleven.");
    EXPECT_EQ(load_waiting_passage(store, path, "12"), "Twelve.");  // "12 " in the sheet
    EXPECT_EQ(load_waiting_passage(store, path, "14"), "Fourteen.");
    EXPECT_EQ(load_waiting_passage(store, path, "13"), "");
    EXPECT_EQ(load_waiting_passage(store, path, "99"), "");
    EXPECT_EQ(load_waiting_passage(store, path, ""), "");
    EXPECT_EQ(load_waiting_passage(store, "", "11"), "");
    EXPECT_EQ(load_waiting_passage(store, home.path() + "/없음.xlsx", "11"), "");

    const QString no_queue = home.path() + "/other.xlsx";
    test::make_workbook(no_queue, {{"빈칸추론_Normal", {{"11", "Eleven."}}}});
    EXPECT_EQ(load_waiting_passage(store, no_queue, "11"), "");

    EXPECT_EQ(selection_passage_ids("12 \n\n 13\n12\n"), (QStringList{"12", "13", "12"}));
    EXPECT_TRUE(selection_passage_ids("").isEmpty());
}

// ---- the sample ----

struct ParseCase {
    const char* name;
    const char* text;
    bool from_file;
    SameFormSample expected;
};

TEST(SameFormSampleText, SerialisedAndParsedAsTheSampleFileHoldsIt) {
    // Written: trimmed values, LF, no final line break, the "for" default of an empty 해설.
    EXPECT_EQ(serialise_sample({"  P line 1\nP line 2 ", "Q?\n① a", " ② ", ""}),
              "[Passage]\nP line 1\nP line 2\n[Question]\nQ?\n① a\n[Answer]\n②\n[Explanation]\n"
              "(Write your own explanation for the answer(s))");
    EXPECT_EQ(parse_sample(serialise_sample({"P", "Q", "A", ""}), true),
              (SameFormSample{"P", "Q", "A", "(Write your own explanation for the answer(s))"}));

    const ParseCase cases[] = {
        {"file with empty explanation", "[Passage]\nP\n[Question]\nQ\n[Answer]\nA\n[Explanation]\n", true,
         {"P", "Q", "A", "(Write your own explanation on the answer(s))"}},
        {"row sample keeps it empty", "[Passage]\nP\n[Question]\nQ\n[Answer]\nA\n[Explanation]", false, {"P", "Q", "A", ""}},
        {"text above the first marker dropped", "lost line\n\n[Passage]\nP\n[Question]\nQ\n[Answer]\nA\n[Explanation]\nE",
         true, {"P", "Q", "A", "E"}},
        {"text on the marker line", "[Passage] first [Passage]line\nsecond\n[Question]Q\n[Answer]\nA\n[Explanation]\nE", true,
         {"first line\nsecond", "Q", "A", "E"}},
        {"a box line starting with a marker splits", "[Passage]\nP\n[Question]\nQ\n[Answer] in the stem\n[Answer]\nA\n"
         "[Explanation]\nE", true, {"P", "Q", "in the stem\n\nA", "E"}},
        {"CRLF", "[Passage]\r\nP\r\n[Question]\r\nQ\r\n[Answer]\r\nA\r\n[Explanation]\r\nE\r\n", true, {"P", "Q", "A", "E"}},
        {"no markers", "just text", true, {"", "", "", "(Write your own explanation on the answer(s))"}},
    };
    for (const ParseCase& c : cases) EXPECT_EQ(parse_sample(QString::fromUtf8(c.text), c.from_file), c.expected) << c.name;

    // A question box whose line begins with "[Answer]" is split there when read back.
    const auto text = sample_from_boxes({"P", "Stem\n[Answer] is below", "A", "E"});
    ASSERT_TRUE(text);
    EXPECT_EQ(parse_sample(*text, true), (SameFormSample{"P", "Stem", "is below\n\nA", "E"}));

    EXPECT_FALSE(sample_from_boxes({" ", "Q", "A", "E"}));
    EXPECT_FALSE(sample_from_boxes({"P", "", "A", "E"}));
    EXPECT_FALSE(sample_from_boxes({"P", "Q", "\n", "E"}));
    EXPECT_TRUE(sample_from_boxes({"P", "Q", "A", ""}));
}

TEST(SameFormSampleText, PresetsHoldTheTrimmedBoxes) {
    const auto p = sample_preset({" 지문 ", "문제\n", "정답", " "});
    EXPECT_EQ(p.dump(), R"({"지문":"지문","문제":"문제","정답":"정답","해설":""})");
    EXPECT_EQ(sample_of_preset(p), (SameFormSample{"지문", "문제", "정답", ""}));
    EXPECT_EQ(sample_of_preset(nlohmann::ordered_json::parse(R"({"지문": "P"})")), (SameFormSample{"P", "", "", ""}));
}

}  // namespace
