// The dispatch table over realistic server texts and the edge cases of each parser: every
// row gives the sheet_type, the text (a fixture of the development server or an inline
// text) and the cells C, D and E that the row must receive.
#include "generation/parsers_support.h"
#include "generation/result_parsers.h"
#include "shared/logging.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace sorvik;
using namespace sorvik::generation;
using sorvik::test::matches_pattern;

namespace {

// The passage that the fixtures were made for (어휘종합 marks it into C).
const char* const kPassage =
    "Cities are often several degrees warmer than the countryside around them, a phenomenon "
    "known as the urban heat island. Asphalt and concrete absorb sunlight during the day and "
    "release it slowly at night, so streets rarely cool down. Trees offer a simple way to "
    "mitigate the effect. Their leaves shade the ground, and the water they release through "
    "their leaves cools the surrounding air. A study in Phoenix found that neighborhoods with "
    "dense tree cover were up to four degrees cooler on summer afternoons. However, planting "
    "trees is not enough on its own. Young trees need years of care before their canopies grow "
    "wide, and many die because no one waters them during their first dry summers. Cities that "
    "want cooler streets therefore need to plan not just for planting but for maintenance.";

// Marks a row whose text the parser must refuse. The test compares the content of `c` with this
// string before it looks at any cell, and then checks only the refusal, so D and E of such a row
// are not compared and are written as kUnset.
const char* const kCannotCut = "<cannot cut>";
// Differs from "": a null pattern demands that the cell has no value, while "" demands a cell that
// was written and matches the empty pattern. The Error rows show both: 어휘1단계_Normal expects D and
// E unset, 어법2단계_Hard expects them written as "". It fits D and E only, because `c` is passed to
// strcmp and must not be null.
const char* const kUnset = nullptr;  // the cell is not written

// One case of the table. The rows fill the fields by position and leave out the tail, so `box` and
// `passage` take their defaults unless given. A new field belongs at the end with a default value:
// one put among the first six, which all have the same pointer type, would shift the meaning of
// the later strings while the existing rows could still compile.
struct Row {
    // Passed whole to the dispatcher, where it decides how the text is cut. "Some text\nAnswer: ②"
    // under 실전모의고사 1회 stays in C as it is, while the 요지_Normal rows expect the question in C and
    // the numeral in D.
    const char* sheet_type;
    // Written without ".txt", the form in which the coverage test compares it with the files on
    // disk. When it is set, it wins over `text`.
    const char* fixture;  // file name under devserver/fixtures/results, or nullptr
    // Must be set when `fixture` is null, because the trace message builds a std::string from it
    // and that needs a valid pointer. The rows with a fixture pass nullptr here.
    const char* text;     // inline text when there is no fixture
    // Must not be null in any row. The patterns write ⟨…⟩ where they leave out a stretch of a long
    // cell, so a row can pin the start, the end and the telling places without repeating the whole
    // text.
    const char* c;        // pattern, or kCannotCut
    // The answer cell where the sheet type has one. Null and "" ask for different things: "Answer:
    // none" in an 어법2단계_Normal row expects D written but empty, while the 어휘1단계 rows expect D left
    // alone.
    const char* d;
    // Independent of D: the row with "Answer: none" expects an empty D and still "go > went" here.
    const char* e;
    // 영작1: the word box, one entry per line, its words separated by single blanks;
    // then `c` is the pattern of C up to the box.
    std::vector<const char*> box = {};
    // Needed where the outcome depends on the passage itself. In the 어휘종합 row about "release" the
    // word occurs twice, and the quoted "The water they release cools" selects the second one, so
    // C has "(1)[release]" there and the first "release" stays plain. A row that sets this without
    // a word box must write {} for `box` first, since the fields are positional.
    const char* passage = nullptr;  // default kPassage
};

const char* const k영작1Instruction =
    "다음의 밑줄 친 부분을 영작하고자 한다. [보기]에 주어진 단어를 올바르게 배열하시오. (어형변화 불가, 단어추가 불가)\n";

// The table is built on the first call and lives until the program ends, so both tests walk the
// same rows and may keep references to them. The rows hold pointers to string literals, which live
// as long; a pointer into a temporary string would dangle after the table is built. Rows are
// grouped by sheet type, and several for one type pin separate edge cases, such as a missing blank
// after "Answer:" or a second "Answer:" label.
const std::vector<Row>& dispatch_rows() {
    static const std::vector<Row> rows = {
        // 1: vocabulary pairs stay as the server wrote them.
        {"어휘1단계_Normal", "어휘1단계_Normal", nullptr,
         "Cities are often several degrees ❮ ■ warmer / □ cooler ❯ than⟨…⟩but for maintenance.", kUnset, kUnset},
        {"어휘1단계_Hard", "어휘1단계_Hard", nullptr,
         "Cities are often several degrees ❮ ■ warmer / □ cooler ❯⟨…⟩for ❮ ■ maintenance / □ neglect ❯.", kUnset, kUnset},
        {"어휘2단계_Normal", "어휘2단계_Normal", nullptr,
         "Cities are often⟨…⟩(1)❮ ■ take in / □ give off ❯⟨…⟩maintenance.\nOriginal Words:\n(1) absorb (2) mitigate (3) dense",
         kUnset, kUnset},
        {"어휘2단계_Hard", "어휘2단계_Hard", nullptr,
         "Cities are often⟨…⟩(7)❮ ■ upkeep / □ abandonment ❯.\nOriginal Words:\n(1) phenomenon⟨…⟩(7) maintenance",
         kUnset, kUnset},
        // 2: the five broken pairs are settled, every other pair stays.
        {"어법1단계_Normal", "어법1단계_Normal", nullptr,
         "Cities ❮ are / is ❯ often⟨…⟩Trees offer a simple way to mitigate the effect.⟨…⟩leaves ❮ cools / cool ❯ the "
         "surrounding air.⟨…⟩found ❮ that / what ❯ neighborhoods⟨…⟩therefore need to plan not just for planting but for "
         "maintenance.",
         kUnset, kUnset},
        {"어법1단계_Normal", nullptr,
         "❮ To / For ❯ me, it was ❮ to the / to be the ❯ end ❮ to an / aning ❯ era ❮ to / for ❯ ❮ in / on ❯ time.",
         "To me, it was to the end to an era to ❮ in / on ❯ time.", kUnset, kUnset},
        // 3: grammar items; Normal takes the bracket after the answer numeral, Hard one line per item.
        {"어법2단계_Normal", "어법2단계_Normal", nullptr,
         "Cities are often⟨…⟩⑤[were] up to four degrees cooler on summer afternoons.\n밑줄 친 부분 중 어법상 틀린 것을 "
         "고르시오.",
         "④", "cool > cools"},
        {"어법2단계_Hard", "어법2단계_Hard", nullptr,
         "Cities are often several degrees warmer⟨…⟩ summers.\n밑줄 친 부분 중 어법상 틀린 것을 모두 고르시오.",
         "②,⑤,⑥,⑩", "② releasing > release\n⑤ what > that\n⑥ cool > cools\n⑩ water > waters"},
        {"어법2단계_Normal", nullptr, "He ①[go] home and ②[eat].\nAnswer:②\nOriginal form: ate", "He ①[go] home and ②[eat].",
         "②", "eat > ate"},
        {"어법2단계_Normal", nullptr, "He ①[go] home.\nAnswer: none\nOriginal form: went", "He ①[go] home.", "",
         "go > went"},
        {"어법2단계_Hard", nullptr, "A ①[b] c ②[d].\nAnswer: ① , ②", "A ①[b] c ②[d].", "①,②", ""},
        {"어법2단계_Normal", nullptr, "A ①[b] c.\nOriginal form: x", kCannotCut, kUnset, kUnset},
        {"어법2단계_Hard", nullptr, "A ①[b] c.\nAnswer: ①\nOriginal form:\n①went", kCannotCut, kUnset, kUnset},
        // 4: vocabulary choice.
        {"어휘3단계_Normal", "어휘3단계_Normal", nullptr,
         "Cities are often several degrees warmer⟨…⟩ summers.\n밑줄 친 부분 중 문맥상 적절하지 않은 것을 고르시오.",
         "⑤", "⑤\nExplanation:\n⑤ warmer → cooler: 나무가⟨…⟩ 흡수하다 / mitigate 완화하다 / shade 그늘을 드리우다"},
        {"어휘3단계_Hard", "어휘3단계_Hard", nullptr,
         "Cities are often several degrees⟨…⟩\n밑줄 친 부분 중 문맥상 적절하지 않은 것을 모두 고르시오.",
         "③⑥⑨", "③ ⑥ ⑨\nExplanation:\n③ retain → release:⟨…⟩ / canopy (나무의) 수관 / maintenance 유지 관리"},
        {"어휘3단계_Normal", nullptr, "Step 1: Q ①<a> ⑦<b>\nAnswer: ② ⑦\nExplanation: because", "Q ①<a> ⑦<b>", "②⑦",
         "② ⑦\nExplanation:\nbecause"},
        {"어휘3단계_Normal", nullptr, "Q ①<a> ⑫<b>\nStep 2: check\nAnswer: ⑫", "Q ①<a> ⑫<b>", "⑫", "⑫"},
        {"어휘3단계_Normal", nullptr, "just a question", "just a question", "", ""},
        // 5: content match, also 내용일치(한).
        {"내용일치(한)_Normal", "내용일치(한)_Normal", nullptr,
         "(1) 도시는 주변 시골 지역보다 기온이 높은 경우가 많다. ❮ T / F ❯\n(2)⟨…⟩(5) 글쓴이는 나무를 심는 것만으로 충분하다고 주장한다. "
         "❮ T / F ❯",
         "(1) T\n(2) F\n(3) T\n(4) F\n(5) F",
         "(1) 첫 문장에서⟨…⟩했으므로 False.\n\n[해석]\n도시는⟨…⟩제공한다.\n\n[어휘]\nphenomenon 현상 / absorb 흡수하다 / mitigate 완화하다 / "
         "canopy (나무의) 수관"},
        {"내용일치(한)_Hard", "내용일치(한)_Hard", nullptr,
         "(1) 도시 열섬 현상은 도시가 주변 시골보다 따뜻해지는 현상을⟨…⟩ 심은 뒤 첫 건조한 여름에 물을 받지 못해 죽는다. ❮ T / F ❯",
         "(1) T\n(2) T\n(3) T\n(4) F\n(5) T", "(1) 첫 문장에서 이를 도시 열섬 현상이라고 부른다고 했으므로⟨…⟩ 주변의 / dense 빽빽한 / maintenance 유지 관리"},
        {"내용일치_Normal", "내용일치_Normal", nullptr,
         "(1) Cities tend to be warmer than the⟨…⟩ is as important as planting. ❮ T / F ❯",
         "(1) T\n(2) F\n(3) T\n(4) F\n(5) T", "(1) The first sentence says cities are⟨…⟩ 시골 / release 방출하다 / maintenance 유지 관리"},
        {"내용일치_Hard", "내용일치_Hard", nullptr,
         "(1) The urban heat island describes⟨…⟩ the problem of hot streets. ❮ T / F ❯",
         "(1) F\n(2) T\n(3) T\n(4) F\n(5) F", "(1) The phenomenon describes cities⟨…⟩ 점차 / contribute 기여하다 / canopy (나무의) 수관"},
        {"내용일치_Normal", nullptr,
         "Questions:\n(1) a\n(2) b\n(3) c\nAnswers:\n (1) yes, True.\n(2) it is true.\n(3) True\nnot an item\n[해석] (4) True.",
         "(1) a\n(2) b\n(3) c", "(1) T\n(2) F\n(3) F", "(1) yes, True.⟨…⟩not an item\n\n[해석] (4) True."},
        {"내용일치_Normal", nullptr, "Questions:\n(1) a\n(1) True.", kCannotCut, kUnset, kUnset},
        {"내용일치(한)_Normal", nullptr, "(1) a\nAnswers:\n(1) True.", kCannotCut, kUnset, kUnset},
        // 6, 8, 15: question, loose numeral, explanation.
        {"밑줄의미_Normal", "밑줄의미_Normal", nullptr,
         "Cities are often⟨…⟩Which of the following interpretations of ⓐ-ⓔ is NOT correct?⟨…⟩⑤ ⓔ: 나무가 주변 공기를 "
         "더 따뜻하게 만든다.",
         "⑤", "ⓔ는 나무가⟨…⟩옳지 않다. \n[해석] 나뭇잎은⟨…⟩식힌다."},
        {"무관한문장_Normal", "무관한문장_Normal", nullptr,
         "Cities are often several degrees warmer⟨…⟩ afternoons.\n윗글에서 전체 흐름과 관계 없는 문장은?",
         "④", "나무가 도시의 열을 식히는 효과에 관한 글이므로, 공원의 주말 행사를⟨…⟩\n\n[어휘] host 개최하다 / cover (나무 등이) 덮은 면적"},
        {"무관한문장_Hard", "무관한문장_Hard", nullptr,
         "Cities are often several degrees warmer⟨…⟩ dry summers.\n윗글에서 전체 흐름과 관계 없는 문장은?",
         "④", "도시 나무의 냉각 효과와 관리의 필요성을 다루는 글이므로, 목재로서의⟨…⟩ species 종 / timber 목재 / canopy (나무의) 수관"},
        {"요지_Normal", "요지_Normal", nullptr,
         "윗글의 요지로 가장 적절한 것은?\n① 도시의 열섬 현상은 어떤⟨…⟩ 것이 경제적이다.\n⑤ 여름철에는 도시의 나무에 물을 줄 필요가 없다.",
         "③", "나무가 그늘과 수분으로 도시의 열을 식히지만 심는 것만으로는 부족하며,⟨…⟩ 한다.\n\n[어휘] maintenance 유지 관리 / plan 계획하다"},
        {"밑줄의미_Normal", nullptr, "Q\nAnswer:②\nExplanation: e [해석] f", "Q", "②", "e \n[해석] f"},
        {"무관한문장_Normal", nullptr, "Q\nAnswer:  ②\nExplanation: e", "Q", "②", "e"},
        {"요지_Normal", nullptr, "Q\nAnswer:\n③\nExplanation: e", "Q", "③", "e"},
        {"밑줄의미_Normal", nullptr, "Q1\nAnswer: ①\nQ2\nAnswer: ③\nExplanation: e", "Q1", "①", "e"},
        {"요지_Normal", nullptr, "a question without labels ", "a question without labels", "", ""},
        {"밑줄의미_Normal", nullptr, "Q\nExplanation: before\nAnswer: ②", "Q\nExplanation: before", "②", ""},
        // 7, 10, 12, 13, 14, 18: question before the last "Answer:", option analysis.
        {"함축의미_Normal", "함축의미_Normal", nullptr, "Cities are often⟨…⟩[[a simple way to mitigate the effect]]⟨…⟩⑤ a reason to move out of the city", "③",
         "① a costly plan to rebuild city roads: 오답.⟨…⟩도시를 떠나는 것과 무관하다.\n\n[해석] 도시는⟨…⟩제공한다.\n\n[어휘] mitigate "
         "완화하다 / surrounding 주변의"},
        {"함축의미_Normal", nullptr, "Q\nAnswer:②\n1. Option Analysis: x", "Q", "②", "x"},
        {"함축의미_Normal", nullptr, "Q\nAnswer:  ②\n1. Option Analysis: x", "Q", "②", "x"},
        {"함축의미_Normal", nullptr, "Q\nAnswer:  ①\n1. Option Analysis: x", "Q", "①", "x"},
        {"함축의미_Normal", nullptr, "Q1\nAnswer: ①\nQ2\nAnswer: ③\n1. Option Analysis: x", "Q1\nAnswer: ①\nQ2", "①", "x"},
        {"함축의미_Normal", nullptr, "no labels at all", "", "", ""},
        {"추론_Normal", "추론_Normal", nullptr,
         "Which of the following can be inferred⟨…⟩ more useful in winter than in summer.",
         "④", "① Rural areas absorb more sunlight than⟨…⟩ 필요하다.\n\n[어휘] rural 시골의 / canopy (나무의) 수관"},
        {"추론_Hard", "추론_Hard", nullptr,
         "Which of the following can be inferred⟨…⟩ with very dry summers, such as Phoenix.",
         "②", "① The cooling effect of trees depends⟨…⟩ 포장하다 / cast (그림자를) 드리우다 / solely 오로지"},
        {"추론불가_Normal", "추론불가_Normal", nullptr,
         "Which of the following CANNOT be⟨…⟩ the air more effectively than trees do.",
         "⑤", "① Building materials affect how warm a⟨…⟩ 밤에 천천히 방출한다.\n\n[어휘] effectively 효과적으로"},
        {"추론불가_Hard", "추론불가_Hard", nullptr,
         "Which of the following CANNOT be⟨…⟩ are to benefit fully from their trees.",
         "③", "① The surface a street is paved with⟨…⟩ 필요하다.\n\n[어휘] surface 표면 / benefit 이익을 얻다"},
        {"주제_Normal", "주제_Normal", nullptr,
         "What is the most appropriate topic of⟨…⟩\n⑤ how sunlight affects plant growth",
         "②", "① the history of urban road⟨…⟩ 않다.\n\n[어휘] construction 건설 / prefer 선호하다"},
        {"제목_Normal", "제목_Normal", nullptr,
         "What is the most appropriate title of⟨…⟩ Cooler Streets Need More Than New Trees",
         "⑤", "① Why Cities Should Stop Planting⟨…⟩ 계획해야 한다.\n\n[어휘] climate 기후 / shade 그늘"},
        {"요약_Normal", "요약_Normal", nullptr,
         "윗글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에⟨…⟩ measure - selling\n⑤ increase - ignoring",
         "①", "① reduce - caring for: 정답. 나무는 도시의 열을⟨…⟩ 그렇다.\n\n[어휘] mitigate 완화하다 / care for 돌보다"},
        {"추론_Hard", nullptr, "Q\nAnswer: ②④\n1. Option Analysis: x", "Q", "②④", "x"},
        {"추론_Hard", nullptr, "Q\nAnswer: ② ④\n1. Option Analysis: x", "Q", "②", "x"},
        {"추론불가_Hard", nullptr, "Q\nAnswer:②④\n1. Option Analysis: x", "Q", "②④", "x"},
        {"주제_Normal", nullptr, "Q\nAnswer: ② ④\n1. Option Analysis: x", "Q", "②", "x"},
        {"제목_Normal", nullptr, "Q\nAnswer: ②④\n1. Option Analysis: x", "Q", "②④", "x"},
        {"요약_Normal", nullptr, "Q\nAnswer:  ③\n1. Option Analysis: x [어휘] y", "Q", "③", "x \n[어휘] y"},
        {"추론_Normal", nullptr, "Q1\nAnswer: ①\nQ2\nAnswer: ③\n1. Option Analysis: x", "Q1\nAnswer: ①\nQ2", "①", "x"},
        // 11: order, with a numeral or a sequence of parts.
        {"순서_Normal", "순서_Normal", nullptr, "Cities are often⟨…⟩⑤ (C) - (B) - (A)", "④",
         "④ (C) - (A) - (B): 정답.⟨…⟩\n[해석] 도시는⟨…⟩\n[어휘] mitigate 완화하다"},
        {"순서_Hard", "순서_Hard", nullptr, "Cities⟨…⟩However, planting trees is not enough on its own.",
         "(C) - (A) - (D) - (B)", "(C) 열섬 현상의 원인을 설명한다.⟨…⟩\n[어휘] maintenance 유지 관리"},
        {"순서_Normal", nullptr, "Q\nAnswer: (B) - (A) - (C)\n1. Option Analysis: x", "Q", "(B) - (A) - (C)", "x"},
        {"순서_Normal", nullptr, "Q\nAnswer: (B)-(A)-(C)\n1. Option Analysis: x", "Q", "", "x"},
        {"순서_Normal", nullptr, "Q\nAnswer:②\n1. Option Analysis: x", "Q", "②", "x"},
        {"순서_Hard", nullptr, "Q\nAnswer: (b) - (a) - (2) - (1)", "Q", "(b) - (a) - (2) - (1)", ""},
        {"순서_Normal", nullptr, "Q1\nAnswer: ①\nQ2\nAnswer: ③\n1. Option Analysis: x", "Q1\nAnswer: ①\nQ2", "①", "x"},
        {"순서_Normal", nullptr, "이 지문은 문장 수가 적어 문제 미출제", "문제 미출제 (문장 수 부족)", "", ""},
        // 12: insertion.
        {"삽입_Normal", "삽입_Normal", nullptr,
         "❮However, planting trees is not enough on its own.❯\nCities⟨…⟩but for maintenance.",
         "④", "④: 정답.⟨…⟩\n[해석] 그러나 나무를 심는 것만으로는 충분하지 않다."},
        {"삽입_Normal", nullptr, "Q\nAnswer:②\n1. Option Analysis: x [해석] y", "Q", "②", "x [해석] y"},
        {"삽입_Normal", nullptr, "Q1\nAnswer: ①\nQ2\nAnswer: ③\n1. Option Analysis: x", "Q1\nAnswer: ①\nQ2", "①", "x"},
        // 9: blank inference, tested before 추론.
        {"빈칸추론_Normal", "빈칸추론_Normal", nullptr,
         "Cities are often several degrees warmer⟨…⟩\n④ faster growth\n⑤ public events",
         "②", "Original expression: maintenance\n①⟨…⟩ canopy (나무의) 수관 / maintenance 유지 관리"},
        {"빈칸추론_Hard", "빈칸추론_Hard", nullptr,
         "Cities are often several degrees warmer⟨…⟩ temperatures more often in winter",
         "②", "Original expression: plan not just for⟨…⟩\n\n[어휘] commitment 헌신, 약속 / district 지역"},
        {"빈칸추론_Normal", nullptr, "Q\nAnswer:②\n1. Option Analysis: x", "Q", "②", "\nx"},
        {"빈칸추론_Normal", nullptr, "Q1\nAnswer: ①\nQ2\nAnswer: ③\nnote: Original expression: <y>\n1. Option Analysis: x",
         "Q1", "①", "\nx"},
        {"빈칸추론_Hard", nullptr, "Q ____\n① a\n② b", kCannotCut, kUnset, kUnset},
        // 16: connectives.
        {"연결어_Normal", "연결어_Normal", nullptr,
         "Cities are often several degrees warmer⟨…⟩\n② otherwise\n③ meanwhile\n④ therefore",
         "(1) ② However\n(2) ④ therefore", "(1) 앞에서 나무의 냉각 효과를 보여 준 뒤 그것만으로는 충분하지⟨…⟩ 시원한 거리를 원하는 도시는 심는 것뿐 아니라 관리까지 계획해야 한다."},
        {"연결어_Hard", "연결어_Hard", nullptr,
         "Cities are often several degrees warmer⟨…⟩\n② rather\n③ in contrast\n④ besides",
         "(1) ② Nevertheless\n(2) ① consequently", "(1) 나무의 냉각 효과와 그 한계가 대조되므로 However와 같은⟨…⟩ 시원한 거리를 원하는 도시는 심는 것뿐 아니라 관리까지 계획해야 한다."},
        {"연결어_Normal", nullptr, "연결어 없음", "연결어 없음", "", ""},
        {"연결어_Normal", nullptr, "Q1\nAnswer: A\nQ2\nAnswer: B\nExplanation: e", "Q1\nAnswer: A\nQ2", "A\nQ2\nAnswer: B", "e"},
        {"연결어_Normal", nullptr, "Q\nAnswer: However", "Q", "", ""},
        {"연결어_Normal", nullptr, "Q\nAnswer:Explanation: e1\nExplanation: e2", "Q", "Explanation: e1",
         "e1\nExplanation: e2"},
        // 17, 18: "요약문" is tested before "요약".
        {"요약문_Normal", "요약문_Normal", nullptr,
         "[영어 주제]\nthe role of trees, and of their⟨…⟩ 도시가 심은 뒤에도 오랫동안 어린 나무를 돌볼 때에만 그렇다.\n",
         kUnset, kUnset},
        // 19
        {"빈칸암기_Normal", "빈칸암기_Normal", nullptr,
         "Cities are often several degrees⟨…⟩ for planting but for [maintenance].\n",
         kUnset, kUnset},
        {"빈칸암기_Hard", "빈칸암기_Hard", nullptr,
         "Cities are [often] several degrees⟨…⟩ for planting but for [maintenance].\n",
         kUnset, kUnset},
        // 20: composition with a word box.
        {"영작1_Normal", "영작1_Normal", nullptr,
         "다음의 밑줄 친 부분을 영작하고자 한다. [보기]에 주어진 단어를 올바르게 배열하시오. (어형변화 불가, 단어추가 불가)\nCities are "
         "often⟨…⟩cool down. [[나무는 그 효과를 완화하는 간단한 방법을 제공한다.]] Their leaves shade the ground, and the water they release "
         "through their leaves cools the surrounding air.",
         "해설참조", "Trees offer a simple way to mitigate the effect.", {"trees offer a simple way to mitigate the effect"}},
        {"영작1_Hard", "영작1_Hard", nullptr,
         "다음의 밑줄 친 부분을 영작하고자 한다.⟨…⟩\nCities are often⟨…⟩mitigate the effect. [[피닉스의 한 연구는 나무가 빽빽한 동네가 여름 "
         "오후에 최대 4도 더 시원하다는 것을 발견했다.]] However, planting trees is not enough on its own.",
         "해설참조",
         "A study in Phoenix found that neighborhoods with dense tree cover were up to four degrees cooler on summer "
         "afternoons.",
         {"a study in Phoenix found that neighborhoods with dense tree cover were up to four degrees cooler on summer "
          "afternoons"}},
        {"영작1_Normal", nullptr, "He said [[it works.]].\n해석: 그것은 작동한다.", "다음의⟨…⟩\nHe said [[그것은 작동한다]].", "해설참조",
         "it works.", {"it works"}},
        {"영작1_Hard", nullptr, "[[I'm sure the UN will act.]]\n해석: 나는 확신한다.", "다음의⟨…⟩\n[[나는 확신한다.]]", "해설참조",
         "I'm sure the UN will act.", {"I'm sure the UN will act"}},
        {"영작1_Normal", nullptr, "[[DNA, however, carries information.]]\n해석: 정보", "다음의⟨…⟩\n[[정보]]", "해설참조",
         "DNA, however, carries information.", {"DNA however carries information"}},
        {"영작1_Normal", nullptr, "[[TV shows can teach children.]]\n해석: 방송", "다음의⟨…⟩\n[[방송]]", "해설참조",
         "TV shows can teach children.", {"TV shows can teach children"}},
        {"영작1_Normal", nullptr, "[[US exports fell sharply.]]\n해석: 수출", "다음의⟨…⟩\n[[수출]]", "해설참조",
         "US exports fell sharply.", {"US exports fell sharply"}},
        {"영작1_Normal", nullptr, "[[A tree can cool a street.]]\n해석: 나무", "다음의⟨…⟩\n[[나무]]", "해설참조",
         "A tree can cool a street.", {"a tree can cool a street"}},
        {"영작1_Normal", nullptr, "[[I'd rather walk.]]\n해석: 걷겠다", "다음의⟨…⟩\n[[걷겠다]]", "해설참조", "I'd rather walk.",
         {"I'd rather walk"}},
        {"영작1_Normal", nullptr, "[[I’ll be there.]]\n해석: 가겠다", "다음의⟨…⟩\n[[가겠다]]", "해설참조", "I’ll be there.",
         {"I’ll be there"}},
        {"영작1_Normal", nullptr, "[[Phoenix is a hot city.]]\n해석: 피닉스", "다음의⟨…⟩\n[[피닉스]]", "해설참조",
         "Phoenix is a hot city.", {"Phoenix is a hot city"}},
        {"영작1_Normal", nullptr, "No span here.", "다음의⟨…⟩\nNo span here.", "해설참조", "", {""}},
        // 21: composition whose word box the server wrote.
        {"영작2_Normal", "영작2_Normal", nullptr,
         "[보기]에 주어진 단어를 활용하여 밑줄 친 부분을 5단어로 영작하시오. (어형변화 가능, 단어추가 가능)\nCities are often⟨…⟩[[나무의 잎은 땅에 "
         "그늘을 드리운다]], and the water they release through their leaves cools the surrounding air.\n[보기] leaf / shade / ground",
         "해설참조", "Their leaves shade the ground"},
        {"영작2_Hard", "영작2_Hard", nullptr,
         "[보기]에 주어진 단어를 활용하여 밑줄 친 부분을 11단어로 영작하시오. (어형변화 가능, 단어추가 가능)\nCities⟨…⟩[[어린 나무는 수관이 "
         "넓어지기 전까지 여러 해의 관리가 필요하다.]] Cities that want⟨…⟩\n[보기] young / year / care / canopy / grow / wide",
         "해설참조", "Young trees need years of care before their canopies grow wide."},
        {"영작2_Normal", nullptr, "Shade [[trees cool the air]].\n\n\n[보기] tree / cool\n해석: 나무는 공기를 식힌다.",
         "[보기]에 주어진 단어를 활용하여 밑줄 친 부분을 4단어로 영작하시오. (어형변화 가능, 단어추가 가능)\nShade [[나무는 공기를 "
         "식힌다]].\n[보기] tree / cool",
         "해설참조", "trees cool the air"},
        // 22: same-form questions.
        {"동형문제", "동형문제", nullptr,
         "Cities are often several degrees warmer⟨…⟩\n⑤ lose it as soon as clouds appear",
         "②", "빈칸 뒤에 '그래서 거리가 좀처럼 식지 않는다'는 결과가 이어지므로,⟨…⟩ 흡수하다 / release 방출하다 / mitigate 완화하다"},
        {"동형문제", nullptr, "Error", "Error", "", ""},
        {"동형문제", nullptr, "[Passage]\np\n[Answer]\na\n[Question]\nq\n[Explanation]\ne", kCannotCut, kUnset, kUnset},
        // 23: vocabulary review, marking the passage.
        {"어휘종합_Normal", "어휘종합_Normal", nullptr,
         "Cities are often several degrees warmer⟨…⟩ and leaves ④ fruit on the branches",
         "(1) ②\n(2) ①\n(3) ②\n(4) ③", "(1) ②\n(2) ①\n(3) ②\n(4) ③\nExplanations:⟨…⟩\n(4) canopy는 나뭇가지와 잎이 이루는 나무의 윗부분을 가리킨다."},
        {"어휘종합_Normal", nullptr,
         "(1) 다음 중 \"subside\"의 의미로 알맞은 것은? \"the winds subside\"\n① a ② b\n"
         "(5) 밑줄 친 \"abate\"의 의미로 가장 적절한 것은? \"the storm slowly began to abate\"\n① c ② d\n"
         "(6) 밑줄 친 \"locate\"와 의미가 가까운 것은? \"Hoping to locate survivors quickly.\"\n① e ② f\n"
         "Answers:\n(1) ②\n(5) ① (6) ⑤\n(6) ③",
         "The storm began to (2)[abate] by noon. Rescue teams then moved in, hoping to (3)[locate] survivors quickly!\n(1) "
         "다음 중⟨…⟩① e ② f",
         "(1) ②\n(5) ①\n(6) ③", "(1) ②\n(5) ① (6) ⑤\n(6) ③", {},
         "The storm began to abate by noon. Rescue teams then moved in, hoping to locate survivors quickly!"},
        {"어휘종합_Normal", nullptr, "(1) 빈칸 \"\" 에 들어갈 말은? \"\"\nAnswers:\n(1) ①", "Short text.\n(1) 빈칸 \"\" 에 들어갈 말은? \"\"",
         "(1) ①", "(1) ①", {}, "Short text."},
        {"어휘종합_Normal", nullptr, "(1) 밑줄 친 \"release\"의 의미는? \"The water they release cools\"\nAnswers:\n(1) ③",
         "Trees release water. The water they (1)[release] cools the air.\n(1) 밑줄 친⟨…⟩cools\"", "(1) ③", "(1) ③", {},
         "Trees release water. The water they release cools the air."},
        {"어휘종합_Normal", nullptr, "Error", "Error", "", ""},
        {"어휘종합_Normal", nullptr, "(1) \"x\" only questions", "Cities are often⟨…⟩but for maintenance.\n", "", ""},
        // 24: content review; the passage is not used.
        {"내용종합_Normal", "내용종합_Normal", nullptr,
         "(1) 윗글의 내용과 일치하는 것은?\n① Cities are⟨…⟩ cool cities and why they need care",
         "(1) ③\n(2) ①\n(3) ④", "(1) ③\n(2) ①\n(3) ④\nExplanations:\n(1) 잎을⟨…⟩\n(3) 나무의 냉각 효과와 심은 뒤의 관리가 함께 필요하다는 글이다."},
        {"내용종합_Normal", nullptr, "(1) q\nAnswers:\n(1) ①\nAnswers:\n(1) ②", "(1) q\nAnswers:\n(1) ①", "(1) ①\n(1) ②",
         "(1) ①\nAnswers:\n(1) ②"},
        // 25-28: word tables stay; their quizzes are cut at "Answers:" and "Explanations:".
        {"동반의어_Normal", "동반의어_Normal", nullptr,
         "| English Word | Korean Translation | Synonyms | Antonyms |\n|---|---|---|---|\n| absorb |⟨…⟩| neglect, disregard, "
         "abandonment |",
         kUnset, kUnset},
        {"동반의어문제1_Normal", nullptr,
         "(1) 다음 단어의 동의어를 고르시오: mitigate\n① worsen\t② aggravate\t③ ease\t④ intensify\t\n(2) 다음 단어의 동의어를 고르시오: "
         "dense\n① sparse\t② thick\t③ thin\t④ scattered\t\nAnswers:\n(1) ③\n(2) ②\nExplanations:\n(1) 완화하다\n(2) 빽빽한",
         "(1) 다음 단어의 동의어를 고르시오: mitigate\n① worsen\t② aggravate\t③ ease\t④ intensify\t\n(2) 다음 단어의 동의어를 고르시오: "
         "dense\n① sparse\t② thick\t③ thin\t④ scattered",
         "(1) ③\n(2) ②", "(1) 완화하다\n(2) 빽빽한"},
        {"동반의어문제2_Normal", nullptr,
         "(1) 다음 단어의 동의어가 아닌 것을 고르시오: absorb\n① soak up\t② emit\t③ take in\t④ draw in\t\nAnswers:\n(1) "
         "②\nExplanations:\n(1) 흡수하다",
         "(1) 다음 단어의 동의어가 아닌 것을 고르시오: absorb\n① soak up\t② emit\t③ take in\t④ draw in", "(1) ②", "(1) 흡수하다"},
        {"동반의어문제1_Normal", nullptr, "\nAnswers:\n\nExplanations:\n", "", "", ""},
        {"동반의어문제2_Normal", nullptr, "(1) q\nExplanations:\n(1) x", kCannotCut, kUnset, kUnset},
        {"영영정의_Normal", "영영정의_Normal", nullptr,
         "| English Word | Korean Translation | English Definition |\n|---|---|---|\n⟨…⟩| maintenance | 유지 관리 | the work "
         "needed to keep something in good condition |",
         kUnset, kUnset},
        {"영영정의문제_Normal", nullptr,
         "[보기] dense / absorb\n아래 주어진 정의에 해당하는 단어를 위 [보기]에서 골라 쓰시오.\n(1) to take in a liquid, heat or light\n(2) "
         "closely packed together\n\nAnswers:\n(1) absorb\n(2) dense\n\nExplanations:\n(1) 흡수하다\n(2) 빽빽한\n",
         "[보기] dense / absorb\n아래 주어진 정의에 해당하는 단어를 위 [보기]에서 골라 쓰시오.\n(1) to take in a liquid, heat or "
         "light\n(2) closely packed together",
         "(1) absorb\n(2) dense", "(1) 흡수하다\n(2) 빽빽한"},
        {"영영정의문제_Normal", nullptr, "(1) d\nAnswers:\n(1) w", kCannotCut, kUnset, kUnset},
        // 29: custom prompt.
        {"커스텀_Normal", "커스텀_Normal", nullptr, "다음 글을 읽고 물음에 답하시오.\nCities⟨…⟩우리말로 쓰시오.", "어린 나무는⟨…⟩많기 때문이다.",
         "However 뒤의 문장에서⟨…⟩결론짓는다."},
        {"커스텀_Normal", nullptr, "  Write three questions.\n1. a\n2. b  ", "Write three questions.\n1. a\n2. b", "", ""},
        {"커스텀_Normal", nullptr, "Q1\nAnswer: A\nQ2\nAnswer: B\nExplanation: e", "Q1", "A\nQ2\nAnswer: B", "e"},
        {"커스텀_Normal", nullptr, "Q\nAnswer: A", "Q", "", ""},
        // 30: anything else stays as it is.
        {"실전모의고사 1회", nullptr, "Some text\nAnswer: ②", "Some text\nAnswer: ②", kUnset, kUnset},
        // "Error" is C "Error"; one-value types leave D and E as they are.
        {"어휘1단계_Normal", nullptr, "Error", "Error", kUnset, kUnset},
        {"빈칸암기_Hard", nullptr, "Error", "Error", kUnset, kUnset},
        {"어법1단계_Normal", nullptr, "Error", "Error", kUnset, kUnset},
        {"어법2단계_Hard", nullptr, "Error", "Error", "", ""},
        {"어휘3단계_Hard", nullptr, "Error", "Error", "", ""},
        {"내용일치_Normal", nullptr, "Error", "Error", "", ""},
        {"빈칸추론_Normal", nullptr, "Error", "Error", "", ""},
        {"밑줄의미_Normal", nullptr, "Error", "Error", "", ""},
        {"추론_Normal", nullptr, "Error", "Error", "", ""},
        {"삽입_Normal", nullptr, "Error", "Error", "", ""},
        {"연결어_Hard", nullptr, "Error", "Error", "", ""},
        {"영작1_Normal", nullptr, "Error", "Error", "", ""},
        {"영작2_Hard", nullptr, "Error", "Error", "", ""},
        {"내용종합_Normal", nullptr, "Error", "Error", "", ""},
        {"동반의어문제1_Normal", nullptr, "Error", "Error", "", ""},
        {"커스텀_Normal", nullptr, "Error", "Error", "", ""},
        // A refusal that reaches a parser is an ordinary text.
        {"주제_Normal", nullptr, "Error - openAI 정책위반", "", "", ""},
    };
    return rows;
}

// Gives the raw server text of a row, before line breaks are collapsed. Exactly one source is
// expected to be set; the caller does the further preparation, so fixtures and inline texts take
// the same path to the parser.
QString text_of(const Row& row) {
    // The literals hold Korean text and circled numerals, so they are decoded explicitly as UTF-8;
    // a Latin-1 conversion would turn each such character into several wrong ones.
    return row.fixture ? sorvik::test::result_fixture(QString::fromUtf8(row.fixture)) : QString::fromUtf8(row.text);
}

// Checks one cell against one pattern. There are three ways to fail: a value where none is
// allowed, no value where one is expected, and a value that does not match. `name` is only the
// column letter for the message; the row itself is named by the trace that the test sets up around
// the call.
void expect_cell(const char* name, const std::optional<QString>& actual, const char* pattern) {
    if (!pattern) {
        // The optional is dereferenced only in the failure message. GoogleTest evaluates the
        // streamed part only when the expectation fails, and here that means a value is present.
        EXPECT_FALSE(actual.has_value()) << name << " should not be written, got: " << actual->toStdString();
        // Without this return a cell that is rightly unset would go on to the next assertion and
        // fail there.
        return;
    }
    // A fatal assertion leaves only this function, not the test that called it. So a D that was
    // not written is reported and E and C of the same row are still checked. It also guards the
    // dereference below. The macro needs a void return type, which is why this helper returns
    // nothing.
    ASSERT_TRUE(actual.has_value()) << name << " was not written";
    // Prints the complete cell next to the pattern, because a failed match alone does not tell
    // which part of a long text differs.
    EXPECT_TRUE(matches_pattern(*actual, QString::fromUtf8(pattern)))
        << name << " is:\n" << actual->toStdString() << "\nexpected:\n" << pattern;
}

// Turns a word box line into a form that can be compared without regard to order. "works / it"
// split at " / " and "it works" split at a blank both give "it", "works". Repeated words and
// letter case still count: the box of "A tree can cool a street." must hold "a" twice, both in
// lower case.
QStringList sorted_words(const QString& line, const QString& separator) {
    // An empty line has no words and gives an empty list, where split() would return a list with
    // one empty string. Otherwise empty parts are kept, so a doubled separator in the real box
    // shows up as an extra entry and fails the comparison, and so does a separator without its
    // blanks, since two words then stay joined.
    QStringList words = line.isEmpty() ? QStringList() : line.split(separator);
    words.sort();
    return words;
}

// Holds what the dispatcher needs besides the row: the language pipeline and a logger. GoogleTest
// creates a new object of this class for each test, so the logger and its handler are not shared
// between tests.
class DispatchTable : public ::testing::Test {
protected:
    // Runs before each test of this class. A fatal failure here makes GoogleTest skip the test
    // body, so without the pipeline the coverage test does not run either, although it does not
    // use the pipeline itself.
    void SetUp() override {
        QString error;
        nlp_ = sorvik::test::english_pipeline(&error);
        // Lets the test body dereference `nlp_` without a check of its own. The text in `error` is
        // read only when the assertion fails.
        ASSERT_NE(nlp_, nullptr) << "the English pipeline did not load: " << error.toStdString();
        // Gives the logger a destination in memory. The logger is a member and already constructed
        // at this point, so the handler can be attached directly.
        handler_ = std::make_shared<MemoryLogHandler>();
        log_.add_handler(handler_);
    }
    // Borrowed: the fixture keeps a plain pointer and does not delete it. It is null until SetUp
    // has run.
    const platform::NlpPipeline* nlp_ = nullptr;
    // Not const, since SetUp adds a handler to it and the test hands it to the dispatcher.
    Logger log_{QStringLiteral("parsers-test"), LogLevel::Info, nullptr};
    std::shared_ptr<MemoryLogHandler> handler_;
};

}  // namespace

// Runs the whole table as one test. For each row it prepares the text, calls the dispatcher once
// and then follows one of three paths: a refusal, plain cells, or a C that ends in a word box.
// EXPECT failures let the remaining rows run, while an ASSERT directly in this body ends the test,
// so the rows after that one are not checked. In that case fix the reported row first and run
// again.
TEST_F(DispatchTable, EveryRowGivesItsCells) {
    // The fixed seed makes the random draws repeat from run to run. The generator is declared
    // outside the loop and is not reseeded for each row, so a row must not rely on a particular
    // draw: inserting another row before it may change what it gets. The word box is therefore
    // compared without its order.
    std::mt19937 rng(7);
    for (const Row& row : dispatch_rows()) {
        const QString sheet_type = QString::fromUtf8(row.sheet_type);
        // Names the row in each failure reported during this pass of the loop, including those
        // from expect_cell, whose own line numbers would be the same for all rows. An inline text
        // is shortened to 60 bytes, about twenty Hangul syllables at three bytes each; a shorter
        // one such as "Error" is shown whole.
        SCOPED_TRACE(std::string(row.sheet_type) + " / " +
                     (row.fixture ? std::string("fixture ") + row.fixture : std::string(row.text).substr(0, 60)));
        // The parsers get the text after this step, not as the fixture or the row spells it, so
        // the expected cells must be written for the collapsed form. The 영작2_Normal row with three
        // line breaks before "[보기]" expects a single one at that place in C.
        const QString text = collapse_double_line_breaks(text_of(row));
        // Every row gets a passage, also the types that do not use it, so the call below is the
        // same for all of them.
        const QString passage = QString::fromUtf8(row.passage ? row.passage : kPassage);
        // Apart from the text, the sheet type and the passage, the arguments are the same for all
        // rows; differences between rows therefore come from these three and from the state of the
        // generator.
        const ParsedCells cells = process_result_based_on_sheet_type(text, sheet_type, passage, QStringLiteral("12"),
                                                                     false, *nlp_, rng, log_);
        // Compares the content and not the pointer, so it does not matter whether the row uses the
        // constant or spells the string out. This test has to come first: the marker is not a
        // pattern and would fail as one.
        if (std::strcmp(row.c, kCannotCut) == 0) {
            EXPECT_TRUE(cells.cannot_cut());
            // A refusal must say why; the flag alone is not enough to pass.
            EXPECT_FALSE(cells.reason.isEmpty());
            // No cell may be filled when the text cannot be cut. For "Questions:\n(1) a\n(1)
            // True.", which has no "Answers:" label, even the part that could be read as a
            // question must not end up in C.
            EXPECT_EQ(cells.value_count(), 0);
            // Skips the cell checks, which would dereference or match values that a refused text
            // does not have.
            continue;
        }
        // The rows that reach this point expect cells, so a refusal is an error, and its reason
        // goes into the message. Being fatal, it stops the test at this row.
        ASSERT_FALSE(cells.cannot_cut()) << cells.reason.toStdString();
        // D and E are checked before C because they are treated alike in rows with and without a
        // word box; the two branches for C below leave the pass at different places.
        expect_cell("D", cells.d, row.d);
        expect_cell("E", cells.e, row.e);
        // An empty list means that C is one pattern from start to end. That is not the same as
        // {""}, used for "No span here.", which expects a word box to be present with one line and
        // no words in it.
        if (row.box.empty()) {
            expect_cell("C", cells.c, row.c);
            continue;
        }
        // Needed here because this branch does not go through expect_cell and dereferences C
        // several times below.
        ASSERT_TRUE(cells.c.has_value());
        // Begins with the line break and ends with the blank, so neither is left over: the text
        // before the box has no trailing line break and the first word has no leading blank. It
        // also does not match the "[보기]에" inside the instruction, where a syllable follows the
        // bracket directly.
        const QString marker = QStringLiteral("\n[보기] ");
        // Searches from the end because the box closes the cell. An earlier line with the same
        // start would stay in the part that is matched against the pattern.
        const qsizetype at = cells.c->lastIndexOf(marker);
        // lastIndexOf gives -1 when there is no box, and the offsets computed from it below would
        // then cut at the wrong places.
        ASSERT_GE(at, 0) << "no word box in C:\n" << cells.c->toStdString();
        // The pattern covers C only up to the line break before the box, so a row with a box must
        // not end its `c` in "\n" or in the box itself.
        EXPECT_TRUE(matches_pattern(cells.c->left(at), QString::fromUtf8(row.c)))
            << "C before the word box is:\n" << cells.c->left(at).toStdString();
        // Each line of the box stands for one entry of `row.box`. For {"it works"} the rest of C
        // may be "works / it", which gives one line. A trailing line break would give a second,
        // empty line and fail the count below.
        const QStringList lines = cells.c->mid(at + marker.size()).split(QLatin1Char('\n'));
        // Must be fatal, since the loop reads `lines.at(i)` for each expected entry and would go
        // past the end if C had fewer lines. The cast brings the unsigned size of the vector to
        // Qt's signed size type, so the comparison does not mix signs.
        ASSERT_EQ(lines.size(), static_cast<qsizetype>(row.box.size())) << cells.c->toStdString();
        for (size_t i = 0; i < row.box.size(); ++i) {
            EXPECT_EQ(sorted_words(lines.at(i), QStringLiteral(" / ")),
                      sorted_words(QString::fromUtf8(row.box[i]), QStringLiteral(" ")))
                << "word box line " << i + 1 << ": " << lines.at(i).toStdString();
        }
    }
}

// Looks in one direction only, from the files on disk to the table: a new fixture without a row
// fails here. It compares names and parses nothing, so the content of the fixtures is checked by
// the test above alone.
TEST_F(DispatchTable, EveryFixtureIsCovered) {
    // Each text the development server can send appears in the table above.
    QStringList covered;
    // Rows with an inline text have no file to account for. A fixture used by several rows would
    // be listed more than once, which does no harm since the list is only searched.
    for (const Row& row : dispatch_rows())
        if (row.fixture) covered << QString::fromUtf8(row.fixture);
    // SORVIK_SOURCE_DIR has to be defined by the build as a string literal, because it is joined
    // with the rest of the path at compile time.
    const QDir dir(QStringLiteral(SORVIK_SOURCE_DIR "/devserver/fixtures/results"));
    // Returns bare file names from this folder only. Subfolders are not searched, and files with
    // another extension are ignored. If the folder does not exist, the list is empty and no error
    // is raised.
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files);
    // Guards against a check that passes because it has nothing to do: with a wrong path the list
    // is empty and the loop below would succeed without comparing anything. It is a lower bound,
    // so adding fixtures needs no change here, while removing files until fewer than 45 remain
    // does.
    EXPECT_GE(files.size(), 45);
    // chopped(4) takes off ".txt", so "동형문제.txt" is looked up as "동형문제". The filter above ensures
    // that each name has this ending. The check is not fatal, so one run reports every file that
    // has no row.
    for (const QString& file : files) EXPECT_TRUE(covered.contains(file.chopped(4))) << file.toStdString();
}
