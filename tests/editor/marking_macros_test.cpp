// The marking keys F1 to F5 as plain functions: one table row per worked example, every message
// of both failure tables, the arrow keys after a macro, and the cases where a literal reading
// would corrupt the boxes (a second numeral, a half-done F4).
//
// In the question texts "‸" marks the cursor and "«…»" a selection (anchor at «, cursor at »).
#include "editor/marking_macros.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace sorvik::editor {
namespace {

// The literals are UTF-8 while QString holds UTF-16, so positions in these tests count UTF-16
// units, not bytes or visible characters. The 😀 in one pair row takes two units, and a cursor
// behind it must be counted that way too.
QString U(const char* s) { return QString::fromUtf8(s); }

// Marker characters that do not occur in the passages themselves. The pair marks ❮ and ❯ look
// similar to the selection markers but are different characters, so searching for a selection does
// not hit them.
const QChar CURSOR(0x2038);      // ‸
const QChar SEL_START(0x00AB);   // «
const QChar SEL_END(0x00BB);     // »

// Names the function under test rather than a physical key. Shift+F2 has its own entry because it
// calls a different function from plain F2.
enum class Key { F1, F2, ShiftF2, F3, F4, F5 };

// Turns a marked passage into the state a key sees. The sheet name fills both type and
// sheet_shown; the mock-test menus stay at their defaults, so a test that needs them sets them on
// the returned value.
MacroInput input(const QString& type, const QString& marked, const QString& answer = {},
                 const QString& explanation = {}, const QString& clipboard_a = {}) {
    MacroInput in;
    in.type = type;
    in.sheet_shown = type;
    in.answer = answer;
    in.explanation = explanation;
    in.state.clipboard_A = clipboard_a;
    QString q = marked;
    // « must go before » is looked up, so that both indices refer to the text without markers. In
    // "a «very big dog» here" the anchor is 2; once « is gone, » stands at 14, which is the
    // cursor. A passage with « needs its » as well, since the second lookup is not checked.
    const int s = q.indexOf(SEL_START);
    if (s >= 0) {
        q.remove(s, 1);
        const int e = q.indexOf(SEL_END);
        q.remove(e, 1);
        in.anchor = s;
        in.cursor = e;
    } else {
        // One ‸ is taken out, the first; a second would stay in the passage as text. Without a
        // marker the cursor and the anchor both start at 0.
        const int c = q.indexOf(CURSOR);
        if (c >= 0) q.remove(c, 1);
        in.cursor = in.anchor = c < 0 ? 0 : c;
    }
    in.question = q;
    return in;
}

// Plain F2 goes through the general key handler, the same entry the arrow keys use further down,
// while the other keys call their macro directly. The input is const, so what a key changes comes
// back in the result and a test has to carry it over by hand.
MacroResult press(Key key, const MacroInput& in) {
    switch (key) {
    case Key::F1: return F1_process_and_select_word(in);
    case Key::F2: return general_key_handler(in, PlainKey::F2);
    case Key::ShiftF2: return F2_어휘2단계동의어변경(in);
    case Key::F3: return F3_replace_phrase(in);
    case Key::F4: return F4_어법2단계(in);
    case Key::F5: return F5_어법2단계(in);
    }
    // Reached only by a value outside the enum, since each enumerator returns inside the switch.
    return {};
}

// The question after the key with its cursor and selection marked.
QString marked_question(const MacroInput& in, const MacroResult& r) {
    // The result's fields are optional, and an absent one means the key left that value alone, so
    // the input's value stands in. This lets one expected text serve both for a key that rewrote
    // the box and for one that did nothing.
    QString q = r.question.value_or(in.question);
    const int c = r.cursor.value_or(in.cursor);
    const int a = r.anchor.value_or(in.anchor);
    if (a == c) return q.insert(c, CURSOR);
    // The higher position is filled first, because inserting at the lower one would shift it. For
    // 2 and 14, » goes in at 14 and then « at 2. The direction is lost here: a selection made
    // backwards prints the same as one made forwards.
    q.insert(std::max(a, c), SEL_END);
    return q.insert(std::min(a, c), SEL_START);
}

// Joins title and text into one string such as "Info: …", so a row states both at once. The order
// of the messages is kept and counts in the comparison.
QStringList message_texts(const MacroResult& r) {
    QStringList out;
    for (const MacroMessage& m : r.messages) out << m.title + U(": ") + m.text;
    return out;
}

// One worked example. The want_ fields hold the full text of the boxes after the key, also where
// nothing changes, so a refused key is written by repeating its input. A row that leaves out
// want_messages still checks something: that the key gave no message.
struct Case {
    const char* name;
    Key key;
    const char* type;
    const char* question;
    const char* answer;
    const char* explanation;
    // The phrase an earlier F1 would have stored from the passage. F2 compares the bracket with it
    // to tell a changed choice from an unchanged one; left empty, a choice sheet's F2 answers that
    // F1 has to come first.
    const char* clipboard_a;
    const char* want_question;
    const char* want_answer;
    const char* want_explanation;
    std::vector<const char*> want_messages = {};
};

// Uses EXPECT throughout, so one run shows each box that differs and the rows after a failing one
// still run. SCOPED_TRACE puts the row's name on the failure, as the line number is the same for
// all rows.
void run(const Case& c) {
    SCOPED_TRACE(c.name);
    const MacroInput in = input(U(c.type), U(c.question), U(c.answer), U(c.explanation), U(c.clipboard_a));
    const MacroResult r = press(c.key, in);
    EXPECT_EQ(marked_question(in, r), U(c.want_question));
    EXPECT_EQ(r.answer.value_or(in.answer), U(c.want_answer));
    EXPECT_EQ(r.explanation.value_or(in.explanation), U(c.want_explanation));
    QStringList want;
    for (const char* m : c.want_messages) want << U(m);
    EXPECT_EQ(message_texts(r), want);
}

// The macros pick their mode from the text of the sheet name, so these strings are part of the
// test and not mere labels. The ending matters as well: with a single answer, the explanation
// reads "② goes > go" on the Hard grammar sheet and "goes > go" on the Normal one.
const char* V1 = "어휘1단계_Normal";
const char* V2 = "어휘2단계_Normal";
const char* V3 = "어휘3단계_Hard";
const char* G1 = "어법1단계_Normal";
const char* GH = "어법2단계_Hard";
const char* GN = "어법2단계_Normal";

// F1 takes the word at the cursor and F2 that word with the next one, so "ru‸n out of time" gives
// "run out". The right-hand copy is left selected, ready to be typed over. On the numbered sheet
// the list under "Original Words:" follows the pairs: "quick" put before (1) becomes (1), and
// "happy" moves to (2) in the passage and in the list.
TEST(MarkingMacros, PairMarks) {
    const Case cases[] = {
        {"F1 in well-known", Key::F1, V1, "It is a well-kn‸own fact.", "", "", "",
         "It is a ❮ ■ well-known / □ «well-known» ❯ fact.", "", ""},
        {"F1 in a quoted word", Key::F1, V1, "He said \"hap‸py\" twice.", "", "", "",
         "He said \"❮ ■ happy / □ «happy» ❯\" twice.", "", ""},
        {"F1 on three selected words", Key::F1, V1, "a «very big dog» here", "", "", "",
         "a ❮ ■ very big dog / □ «very big dog» ❯ here", "", ""},
        {"F1 grammar pair", Key::F1, G1, "They g‸o home.", "", "", "", "They ❮ go / «go» ❯ home.", "", ""},
        {"F2 on run out of time", Key::F2, G1, "We ru‸n out of time.", "", "", "",
         "We ❮ run out / «run out» ❯ of time.", "", ""},
        {"F2 with a line break between the words", Key::F2, G1, "We ru‸n\nout of time.", "", "", "",
         "We ❮ run\nout / «run out» ❯ of time.", "", ""},
        {"F2 with no word after the cursor", Key::F2, V1, "End. ‸", "", "", "", "End. ❮ ■  / □‸  ❯", "", ""},
        {"F1 numbered pair without a tail", Key::F1, V2, "I am hap‸py today.", "", "", "",
         "I am (1)❮ ■ happy / □ «happy» ❯ today.\nOriginal Words:\n(1) happy", "", ""},
        {"F1 numbered pair before the first", Key::F1, V2,
         "A qui‸ck fox. I am (1)❮ ■ happy / □ happy ❯ today.\nOriginal Words:\n(1) happy", "", "", "",
         "A (1)❮ ■ quick / □ «quick» ❯ fox. I am (2)❮ ■ happy / □ happy ❯ today.\nOriginal Words:\n(1) quick (2) happy",
         "", ""},
        {"F2 numbered pair after the first, a blank line after the tail shrinks", Key::F2, V2,
         "(1)❮ ■ glad / □ sad ❯ we ru‸n out.\nOriginal Words:\n(1) happy\n\nmemo", "", "", "",
         "(1)❮ ■ glad / □ sad ❯ we (2)❮ ■ run out / □ «run out» ❯.\nOriginal Words:\n(1) happy (2) run out\nmemo", "",
         ""},
        {"a character outside the basic plane before the mark", Key::F1, V1, "😀 hap‸py", "", "", "",
         "😀 ❮ ■ happy / □ «happy» ❯", "", ""},
        {"F1 without a mode writes nothing", Key::F1, "빈칸추론_Normal", "a wo‸rd", "", "", "", "a wo‸rd", "", ""},
    };
    for (const Case& c : cases) run(c);
}

// A new choice takes a free number if there is a gap: between ① and ③ it becomes ②. Without a gap
// it takes the next number and the later ones move up in all three boxes. With ①, [is], ② and
// "are" stored, the bracket becomes ②, the old ② becomes ③, the answer becomes ②③ and "② is > are"
// is added. With "is" stored, the bracket counts as unchanged, so numbers still shift but no
// answer is added.
TEST(MarkingMacros, ChoiceNumbering) {
    const Case cases[] = {
        {"F1 puts the word in brackets", Key::F1, GH, "He wa‸s here.", "", "", "", "He [«was»] here.", "", ""},
        {"between ① and ②, unchanged", Key::F2, GH, "He ①[was] ok, it [i‸s] fine, ②[were] 설명 ②.", "②",
         "② were > are", "is", "He ①[was] ok, it ②[‸is] fine, ③[were] 설명 ③.", "③", "③ were > are"},
        {"between ① and ②, changed", Key::F2, GH, "He ①[was] ok, it [i‸s] fine, ②[were].", "②",
         "② were > are", "are", "He ①[was] ok, it ②[‸is] fine, ③[were].", "②③", "② is > are\n③ were > are"},
        {"before ①", Key::F2, GH, "It [i‸s] ①[was].", "①", "", "is", "It ①[‸is] ②[was].", "②", ""},
        {"between ① and ③", Key::F2, GH, "①[a] [i‸s] ③[b]", "", "", "is", "①[a] ②[‸is] ③[b]", "", ""},
        {"after ③", Key::F2, GH, "①[a] ③[b] [i‸s]", "", "", "is", "①[a] ③[b] ②[‸is]", "", ""},
        {"㊵ stays when raised", Key::F2, GH, "①[a] [i‸s] ②[b] ㊵", "", "", "is", "①[a] ②[‸is] ③[b] ㊵", "", ""},
        {"answer ④② with ③", Key::F2, GH, "①[a] ②[b] [i‸s] ④[c]", "④②", "", "are", "①[a] ②[b] ③[‸is] ④[c]",
         "②③④", "③ is > are"},
        {"answer ②, ④ with ③", Key::F2, GH, "①[a] ②[b] [i‸s] ④[c]", "②, ④", "", "are",
         "①[a] ②[b] ③[‸is] ④[c]", "②③④, ", "③ is > are"},
        {"the unnumbered Normal line gets its numeral", Key::F2, GN, "①[a] ②[b] ③[goes] ④[c] [tak‸en]", "③",
         "goes > go", "took", "①[a] ②[b] ③[goes] ④[c] ⑤[ta‸ken]", "③⑤", "③ goes > go\n⑤ taken > took"},
        {"vocabulary answer choice", Key::F2, V3, "①[rise] Prices [decr‸ease].", "", "", "increase",
         "①[rise] Prices ②<dec‸rease>.", "②",
         "② decrease → increase\nExplanation:\n② 문맥상 decrease를 increase로 바꾸어야 한다.\nOriginal Words:"},
        {"vocabulary synonym", Key::ShiftF2, V3, "①[x] [ri‸se]", "", "", "increase", "①[x] ②[r‸ise]", "",
         "Explanation:\nOriginal Words:\n② rise = increase"},
        {"vocabulary unchanged", Key::F2, V3, "①[x] [ri‸se]", "", "", "rise", "①[x] ②[r‸ise]", "",
         "Explanation:\nOriginal Words:\n② 원문 단어 그대로"},
        {"vocabulary box without Original Words", Key::F2, V3, "①<a> [ri‸se]", "①",
         "① a → b\nExplanation:\n① 문맥상 a를 b로 바꾸어야 한다.", "rise", "①<a> ②[r‸ise]", "①",
         "① a → b\nExplanation:\n① 문맥상 a를 b로 바꾸어야 한다.\nOriginal Words:\n② 원문 단어 그대로"},
        {"vocabulary box without Explanation", Key::F2, V3, "①[c] [ri‸se]", "", "① c = d\nOriginal Words:\n① c = d",
         "rise", "①[c] ②[r‸ise]", "", "① c = d\nExplanation:\nOriginal Words:\n① c = d\n② 원문 단어 그대로"},
        {"a bracket that has its numeral keeps it", Key::F2, GH, "①[a] ②[go‸ne] ③[b]", "②", "② went > goes",
         "goes", "①[a] ②[go‸ne] ③[b]", "②", "② gone > goes"},
        {"a vocabulary bracket that has its numeral keeps it", Key::ShiftF2, V3, "①[a] ②[ri‸se] ③[b]", "",
         "Explanation:\nOriginal Words:\n② 원문 단어 그대로", "increase", "①[a] ②[ri‸se] ③[b]", "",
         "Explanation:\nOriginal Words:\n② rise = increase"},
        {"a mock-test row by its type menu", Key::F2, "실전모의고사 1회", "①[a] [i‸s]", "", "", "are",
         "①[a] ②[‸is]", "②", "② is > are"},
    };
    // A mock-test sheet name says nothing of the question type, and Case has no column for the two
    // menus. Such a row therefore builds its input here, fills the menus in and compares the boxes
    // itself instead of going through run().
    for (Case c : cases) {
        if (QString::fromUtf8(c.type).contains(U("실전모의고사"))) {
            SCOPED_TRACE(c.name);
            MacroInput in = input(U(c.type), U(c.question), U(c.answer), U(c.explanation), U(c.clipboard_a));
            in.mock_type = U("어법2단계");
            in.mock_level = U("Hard");
            const MacroResult r = press(c.key, in);
            EXPECT_EQ(marked_question(in, r), U(c.want_question));
            EXPECT_EQ(r.answer.value_or(in.answer), U(c.want_answer));
            EXPECT_EQ(r.explanation.value_or(in.explanation), U(c.want_explanation));
            continue;
        }
        run(c);
    }
}

// F3 undoes a mark and closes the gap in the numbering. A plain pair gives back its left side, a
// numbered pair the word in the list ("happy", not the "glad" in the pair), an answer choice the
// right side of its explanation line, and a grammar distractor its own bracket text. Higher
// numbers then drop by one in the boxes, so ④ becomes ③ even where no ③ stood before.
TEST(MarkingMacros, Removal) {
    // The word table's header and rule line, shared by the rows below. The texts built from it are
    // named std::string locals because Case keeps bare pointers: a c_str() of a temporary would
    // dangle before the loop reads it.
    const char* table = "| English Word | Korean Translation | Synonyms | Antonyms |\n|---|---|---|---|\n";
    const std::string header_cursor = std::string("|‸ English Word | Korean Translation | Synonyms | Antonyms |\n|---|---|---|---|\n| big | 큰 | large | small |");
    // Cuts the table right before its rule line, keeping the header and its line break, and writes
    // that line again with the cursor inside it. The search finds the rule line because the header
    // has no "|---".
    const std::string rule_cursor = std::string(table).substr(0, std::string(table).find("|---")) + "|-‸--|---|---|---|\n| big | 큰 | large | small |";
    const std::string word_cursor = std::string(table) + "| b‸ig | 큰 | large | small |\n| red | 빨간 | | |";
    const std::string word_after = std::string(table) + "‸| red | 빨간 | | |";
    const Case cases[] = {
        {"vocabulary pair", Key::F3, V1, "I am ❮ ■ happy / □ s‸ad ❯ now.", "", "", "", "I am happy‸ now.", "", ""},
        {"grammar pair", Key::F3, G1, "go ❮ t‸o / for ❯ it", "", "", "", "go to‸ it", "", ""},
        {"right after a pair", Key::F3, G1, "❮ to / for ❯‸ x", "", "", "", "❮ to / for ❯‸ x", "", ""},
        {"between two pairs", Key::F3, G1, "❮ a / b ❯ ‸ ❮ c / d ❯", "", "", "", "❮ a / b ❯ ‸ ❮ c / d ❯", "", ""},
        {"a pair without the square", Key::F3, V1, "❮ a‸ / b ❯", "", "", "", "❮ a‸ / b ❯", "", ""},
        {"numbered pair", Key::F3, V2,
         "(1)❮ ■ glad / □ s‸ad ❯ and (2)❮ ■ big / □ small ❯\nOriginal Words:\n(1) happy (2) large", "", "", "",
         "h‸appy and (1)❮ ■ big / □ small ❯\nOriginal Words:\n(1) large", "", ""},
        {"numbered pair without a list", Key::F3, V2, "(1)❮ ■ glad / □ s‸ad ❯", "", "", "", "(1)❮ ■ glad / □ s‸ad ❯",
         "", ""},
        {"grammar choice, Hard", Key::F3, GH, "He ②[go‸es] and ④[was].", "②④", "② goes > go\n④ was > were", "",
         "He go a‸nd ③[was].", "③", "③ was > were"},
        {"grammar choice, Normal, one answer", Key::F3, GN, "It ①[go‸es].", "①", "goes > go", "", "It go.‸", "", ""},
        {"grammar choice, Normal, other answers remain", Key::F3, GN, "②[go‸es] ③[was]", "②③",
         "② goes > go\n③ was > were", "", "go ②‸[was]", "②", "② was > were"},
        {"grammar distractor", Key::F3, GH, "①[we‸nt] ②[is]", "②", "② is > are", "", "went‸ ①[is]", "①",
         "① is > are"},
        {"more than 20 choices", Key::F3, GH, "③[a‸b] ㉑[x] ②[y]", "㉑", "㉑ x > z", "", "ab ‸⑳[x] ②[y]", "⑳",
         "⑳ x > z"},
        {"vocabulary answer choice with a continuation line", Key::F3, V3, "Prices ③<decr‸ease> and ④[x].", "③",
         "③ decrease → increase\nExplanation:\n③ 문맥상 decrease를 increase로 바꾸어야 한다.\n(증가해야 함)\n④ 문맥상 y\n"
         "Original Words:\n④ x = y",
         "", "Prices inc‸rease and ③[x].", "", "Explanation:\n③ 문맥상 y\nOriginal Words:\n③ x = y"},
        {"a numeral line after a dropped line is kept", Key::F3, V3, "①<a‸b> ⑫<c>", "①⑫",
         "① ab → cd\n⑫ c → d\nExplanation:\n① 문맥상 ab를 cd로\n⑫ 문맥상 c를 d로\nOriginal Words:", "",
         "‸cd ⑪<c>", "⑪", "⑪ c → d\nExplanation:\n⑪ 문맥상 c를 d로\nOriginal Words:"},
        {"an answer choice without an arrow line", Key::F3, V3, "①<a‸b>", "①", "Explanation:", "", "①<a‸b>", "①",
         "Explanation:"},
        {"synonym distractor", Key::F3, V3, "②[ri‸se] ③[z]", "", "Explanation:\nOriginal Words:\n② rise = increase\n③ z = w",
         "", "incre‸ase ②[z]", "", "Explanation:\nOriginal Words:\n② z = w"},
        {"unchanged distractor", Key::F3, V3, "②[sa‸me]", "", "Original Words:\n② 원문 단어 그대로", "", "s‸ame", "",
         "Original Words:"},
        {"distractor without any line", Key::F3, V3, "②[sa‸me]", "", "", "", "s‸ame", "", ""},
        {"grammar choice, no choice at the cursor", Key::F3, GH, "no ‸choice", "", "", "", "no ‸choice", "", "",
         {"Info: Cursor is not inside a bracket with a circled number."}},
        {"word table header", Key::F3, "동반의어_Normal", header_cursor.c_str(), "", "", "", header_cursor.c_str(), "",
         "", {"Warning: 헤더는 삭제할 수 없습니다"}},
        {"word table rule line", Key::F3, "동반의어_Normal", rule_cursor.c_str(), "", "", "", rule_cursor.c_str(), "", "",
         {"Warning: 헤더는 삭제할 수 없습니다"}},
        {"word table word line", Key::F3, "동반의어_Normal", word_cursor.c_str(), "", "", "", word_after.c_str(), "", ""},
        {"word table, cursor at the very start", Key::F3, "동반의어_Normal", "‸| big | 큰 | | |\n| red | 빨간 | | |", "", "",
         "", "‸| red | 빨간 | | |", "", ""},
    };
    // The expected cursors follow two rules. In a grammar choice the position number stays, cut
    // off at the end of the text: in "It ①[go‸es]." it is 7, and "It go." ends at 6. In a
    // vocabulary choice it moves by the change in length: ②[rise] has 7 units and "increase" 8, so
    // 4 becomes 5.
    for (const Case& c : cases) run(c);
}

// F4 and F5 work in opposite directions. F4 writes the correct form into the bracket and takes the
// choice out of the answer and explanation, while its number stays. F5 leaves the bracket alone
// and copies its text to the left of ">", so [gone] turns "② goes > go" into "② gone > go". The
// refused rows repeat all three boxes, because a key that gives an error must not have changed one
// of them already. Text made of spaces counts as empty.
TEST(MarkingMacros, GrammarChoiceRepairs) {
    const Case cases[] = {
        {"F4 Hard", Key::F4, GH, "②[go‸es] ③[x]", "②", "② goes > go", "", "②[go‸] ③[x]", "", ""},
        {"F4 with the cursor at the very start", Key::F4, GH, "‸②[goes]\nx", "②", "② goes > go", "", "‸②[go]\nx", "",
         ""},
        {"F4 Normal", Key::F4, GN, "①[go‸es] ②[x]", "①", "goes > go", "", "①[go‸] ②[x]", "", ""},
        {"F4 Normal with other answers keeps their lines", Key::F4, GN, "②[goes] ③[w‸as]", "②③",
         "② goes > go\n③ was > were", "", "②[goes] ③[w‸ere]", "②", "② goes > go"},
        {"F4 distractor", Key::F4, GH, "②[go‸es]", "", "", "", "②[go‸es]", "", "",
         {"Error: ②는 정답 선지가 아니므로 원래 형태로 되돌릴 수 없습니다."}},
        {"F4 without a correct form changes nothing", Key::F4, GH, "②[go‸es]", "②", "③ x > y", "", "②[go‸es]", "②",
         "③ x > y", {"Error: ②는 정답 선지가 아니므로 원래 형태로 되돌릴 수 없습니다."}},
        {"F4 on another sheet changes nothing", Key::F4, V3, "②[go‸es]", "②", "② goes > go", "", "②[go‸es]", "②",
         "② goes > go", {"Error: ②는 정답 선지가 아니므로 원래 형태로 되돌릴 수 없습니다."}},
        {"F4 outside a choice", Key::F4, GH, "no ‸choice", "", "", "", "no ‸choice", "", "",
         {"Info: Cursor is not inside a bracket with a circled number."}},
        {"F5 Hard", Key::F5, GH, "②[go‸ne]", "②", "② goes > go\n③ x > y", "", "②[go‸ne]", "②",
         "② gone > go\n③ x > y"},
        {"F5 Normal", Key::F5, GN, "①[go‸ne]", "①", "goes > go", "", "①[go‸ne]", "①", "gone > go"},
        {"F5 Normal two lines", Key::F5, GN, "①[go‸ne]", "①", "goes > go\nmore", "", "①[go‸ne]", "①",
         "goes > go\nmore", {"Error: 수정 형식이 올바르지 않습니다."}},
        {"F5 Normal without >", Key::F5, GN, "①[go‸ne]", "①", "goes go", "", "①[go‸ne]", "①", "goes go",
         {"Error: 수정 형식이 올바르지 않습니다."}},
        {"F5 Normal empty", Key::F5, GN, "①[go‸ne]", "①", "  ", "", "①[go‸ne]", "①", "  ",
         {"Error: 수정할 내용이 없습니다."}},
        {"F5 no [", Key::F5, GH, "go‸ne]", "", "", "", "go‸ne]", "", "", {"Info: 커서 위치에 '[' 가 없습니다."}},
        {"F5 no ]", Key::F5, GH, "①[go‸ne", "", "", "", "①[go‸ne", "", "", {"Info: 커서 위치에 ']' 가 없습니다."}},
        {"F5 empty bracket", Key::F5, GH, "①[ ‸ ]", "①", "", "", "①[ ‸ ]", "①", "",
         {"Warning: 선택된 어구가 비어 있습니다."}},
        {"F5 no numeral", Key::F5, GH, "[go‸ne]", "", "", "", "[go‸ne]", "", "",
         {"Info: Cursor is not inside a bracket with a circled number."}},
        {"F5 distractor", Key::F5, GH, "②[go‸ne]", "③", "", "", "②[go‸ne]", "③", "",
         {"Error: ②는 정답 선지가 아니므로 해설지를 수정할 수 없습니다."}},
        {"F5 other sheet", Key::F5, V3, "②[go‸ne]", "②", "② goes > go", "", "②[go‸ne]", "②", "② goes > go",
         {"Error: 해당 조건에 맞는 sheet_name이 아닙니다."}},
    };
    for (const Case& c : cases) run(c);
}

// The sheet name here holds neither type nor level, so both must come from the menus. The level
// decides the shape of the explanation: with one answer, Hard expects "② goes > go" and Normal
// "goes > go".
TEST(MarkingMacros, F4AndF5FollowTheMockTestMenus) {
    for (const char* level : {"Hard", "Normal"}) {
        SCOPED_TRACE(level);
        const bool hard = QString::fromUtf8(level) == U("Hard");
        MacroInput in = input(U("실전모의고사 2회"), U("②[go‸es] ③[x]"), U("②"), U(hard ? "② goes > go" : "goes > go"));
        in.mock_type = U("어법2단계");
        in.mock_level = U(level);
        const MacroResult f4 = F4_어법2단계(in);
        EXPECT_EQ(marked_question(in, f4), U("②[go‸] ③[x]"));
        EXPECT_EQ(f4.explanation.value_or(in.explanation), U(""));
        in.explanation = U(hard ? "② goes > go" : "goes > go");
        // The bracket still reads "goes", because F4 returned its changes and left the input as it
        // was. F5 therefore writes the left side that is already there, and the empty message list
        // is what shows that the menus were accepted.
        const MacroResult f5 = F5_어법2단계(in);
        EXPECT_EQ(f5.explanation.value_or(in.explanation), U(hard ? "② goes > go" : "goes > go"));
        EXPECT_TRUE(f5.messages.empty());
    }
    // Another type in the menu: neither level rule applies.
    MacroInput in = input(U("실전모의고사 2회"), U("②[go‸es]"), U("②"), U("② goes > go"));
    // Same bracket, answer and explanation as the Hard round above, which F5 accepted. Changing
    // the type in the menu alone is enough to make it refuse.
    in.mock_type = U("어휘3단계");
    in.mock_level = U("Hard");
    EXPECT_EQ(message_texts(F5_어법2단계(in)), QStringList{U("Error: 해당 조건에 맞는 sheet_name이 아닙니다.")});
}

// The failures of F1 and F2 on a choice sheet, which leave the boxes and the cursor as they were.
// The rows past the F1 reminder have a stored phrase; without one, F2 would stop at that reminder
// before reaching the failure they are about.
TEST(MarkingMacros, ChoiceMessages) {
    QString all;
    for (int i = 1; i <= 40; ++i) all += int_to_circled_num(i) + U("[a] ");
    // Builds ①[a] to ㊵[a] followed by a bracket without a number, so there is neither a gap nor a
    // higher numeral to give it. F2 then reports two errors, in that order. The string is a named
    // local because the row points into it.
    const std::string all_used = (all + U("[i‸s]")).toStdString();
    const Case cases[] = {
        {"F1 without a word", Key::F1, GH, "a ‸ b", "", "", "", "a ‸ b", "", "",
         {"Warning: 먼저 특정 어구를 선택하거나, 특정 단어에 커서를 위치시키세요."}},
        {"F2 before any F1", Key::F2, GH, "[i‸s]", "", "", "", "[i‸s]", "", "",
         {"Info: 특정 어구를 선택한 뒤 F1을 먼저 누르세요."}},
        {"F2 without [", Key::F2, GH, "i‸s]", "", "", "is", "i‸s]", "", "", {"Info: 커서 위치에 '[' 가 없습니다."}},
        {"F2 without ]", Key::F2, GH, "[i‸s", "", "", "is", "[i‸s", "", "", {"Info: 커서 위치에 ']' 가 없습니다."}},
        {"F2 with all 40 used", Key::F2, GH, all_used.c_str(), "", "", "is", all_used.c_str(), "", "",
         {"Error: 모든 circled numbers가 사용되었습니다.", "Error: 더 이상 사용할 수 있는 번호가 없습니다."}},
    };
    for (const Case& c : cases) run(c);
}

// The passage phrase outlives the key; the synonym choice lasts one press; F1 records it.
TEST(MarkingMacros, MacroStateAcrossKeys) {
    MacroInput in = input(U(V3), U("He ri‸se"));
    MacroResult r = F1_process_and_select_word(in);
    EXPECT_EQ(r.state.clipboard_A, U("rise"));
    EXPECT_TRUE(r.state.macro);

    // Shift+F2 on an unchanged bracket, then plain F2 on a changed one: an answer choice.
    in = input(U(V3), U("[ri‸se] [decr‸ease]"), {}, {}, U("rise"));
    // input() strips just the first ‸, so the passage is set again below without the second one.
    // Position 3 lies inside [rise], which equals the stored phrase.
    in.cursor = in.anchor = 3;
    in.question = U("[rise] [decrease]");
    r = F2_어휘2단계동의어변경(in);
    // The flag has to be down again after the press. If it stayed up, the plain F2 below would
    // treat its changed bracket as a synonym, keeping [ ] and adding no answer, instead of making
    // it an answer choice with < >.
    EXPECT_FALSE(r.state.어휘2단계동의어변경flag);
    EXPECT_EQ(r.state.clipboard_B, U("rise"));
    EXPECT_EQ(*r.explanation, U("Explanation:\nOriginal Words:\n① 원문 단어 그대로"));
    MacroInput next = in;
    next.question = *r.question;
    next.explanation = *r.explanation;
    next.state = r.state;
    // Puts the cursor inside the second bracket. It is searched for in the new text, since the ①
    // written by the first press moved it one place to the right.
    next.cursor = next.anchor = next.question.indexOf(U("decrease")) + 2;
    // "decrease" differs from the stored "rise", so this choice counts as changed: it gets ② with
    // angle brackets and goes into the answer box.
    r = general_key_handler(next, PlainKey::F2);
    EXPECT_EQ(*r.question, U("①[rise] ②<decrease>"));
    EXPECT_EQ(*r.answer, U("②"));
    EXPECT_EQ(r.state.clipboard_A, U("rise"));  // never cleared
}

// While the macro state is up and a selection exists, Left and Right put the cursor at the start
// or the end of the selection, and the handler reports the key as consumed. That press also ends
// the state.
TEST(MarkingMacros, ArrowKeysAfterAMacro) {
    MacroInput in = input(U(V1), U("It is a well-kn‸own fact."));
    const MacroResult f1 = F1_process_and_select_word(in);
    MacroInput after = in;
    after.question = *f1.question;
    after.cursor = *f1.cursor;
    after.anchor = *f1.anchor;
    after.state = f1.state;

    const MacroResult left = general_key_handler(after, PlainKey::Left);
    EXPECT_TRUE(left.consumed);
    EXPECT_FALSE(left.state.macro);
    EXPECT_EQ(marked_question(after, left), U("It is a ❮ ■ well-known / □ ‸well-known ❯ fact."));
    // Starts from the same input as Left did, not from Left's result, so the selection and the
    // macro state are both still there.
    const MacroResult right = general_key_handler(after, PlainKey::Right);
    EXPECT_TRUE(right.consumed);
    EXPECT_EQ(marked_question(after, right), U("It is a ❮ ■ well-known / □ well-known‸ ❯ fact."));

    // Another key ends the state and does its own work.
    const MacroResult other = general_key_handler(after, PlainKey::Other);
    EXPECT_FALSE(other.consumed);
    EXPECT_FALSE(other.state.macro);
    // Without a selection the arrows move as usual and the state stays.
    after.anchor = after.cursor;
    // The state is still up in this input; just the selection is gone. That separates the two
    // conditions: without a selection the arrow is not consumed, and the state is left for a later
    // key.
    const MacroResult plain = general_key_handler(after, PlainKey::Left);
    EXPECT_FALSE(plain.consumed);
    EXPECT_TRUE(plain.state.macro);
}

TEST(MarkingMacros, WordCharactersAndNumerals) {
    struct W {
        const char* text;
        bool word;
    };
    // Letters of different scripts, digits and the underscore count as word characters. Circled
    // numerals and the raised ² do not, although Unicode classes them as numbers, so a word scan
    // stops at a choice's numeral.
    for (const W& w : {W{"a", true}, W{"한", true}, W{"7", true}, W{"_", true}, W{"①", false}, W{"㊵", false},
                       W{"-", false}, W{"'", false}, W{"²", false}, W{"𝐀", true}, W{"😀", false}}) {
        const QString t = U(w.text);
        EXPECT_EQ(is_word_char(t, 0), w.word) << w.text;
        // Two units mean a surrogate pair. Both halves must give the same answer, or a scan that
        // reaches the character from the right would cut it in two.
        if (t.size() == 2) {
            EXPECT_EQ(is_word_char(t, 1), w.word) << w.text;
        }
    }
    // Unicode keeps these numerals in three separate ranges: 1 to 20, 21 to 35 and 36 to 50. One
    // offset cannot convert them, so the values here and in the next checks come from each range.
    // Zero means the character is not such a numeral.
    EXPECT_EQ(circled_num_to_int(U("①")[0]), 1);
    EXPECT_EQ(circled_num_to_int(U("㉑")[0]), 21);
    EXPECT_EQ(circled_num_to_int(U("㊵")[0]), 40);
    EXPECT_EQ(circled_num_to_int(U("a")[0]), 0);
    EXPECT_EQ(int_to_circled_num(36), U("㊱"));
    // The macros number up to 40, so 41 gives an empty string even though Unicode has a character
    // for it.
    EXPECT_EQ(int_to_circled_num(41), QString());
    // Numerals from the given one upward move by the step, also across the range border from ⑳ to
    // ㉑. ㊵ has no successor and stays, so together with the raised ㊴ it appears twice.
    EXPECT_EQ(renumber_circled_numbers(U("①②⑳㊴㊵"), 2, +1), U("①③㉑㊵㊵"));
    EXPECT_EQ(renumber_circled_numbers(U("①③㉑"), 2, -1), U("①②⑳"));
    // After choice 2 is removed, a numeral in the passage drops by one only right before [ or <.
    // The ③ standing alone is plain text and stays.
    EXPECT_EQ(renumber_in_main_text(U("③ ③[a] ④<b>"), 2), U("③ ②[a] ③<b>"));
    // In the explanation the place decides instead: the ③ that opens the line changes, the one
    // further along does not.
    EXPECT_EQ(renumber_explanations(U("③ x ③\n④ y"), 2), U("② x ③\n③ y"));
    // For numbered pairs the number counts only right before ❮, so the last (3) stays.
    EXPECT_EQ(renumber_patterns(U("(1)❮ a ❯ (3)❮ b ❯ (3)"), 2), U("(1)❮ a ❯ (2)❮ b ❯ (3)"));
    // The modes, F3's order differing from F1's.
    EXPECT_EQ(f1_f2_mode(U("어휘2단계_Normal"), U("어법2단계"), {}), MacroMode::NumberedVocabularyPair);
    // The sheet name and the mock-test type disagree on purpose, which makes the order of the
    // checks visible: F1 and F2 settle on the numbered pair, F3 on the grammar choice.
    EXPECT_EQ(f3_mode(U("어휘2단계_Normal"), U("어법2단계"), {}), MacroMode::GrammarChoice);
    EXPECT_EQ(f3_mode(U("동반의어_Normal"), {}, {}), MacroMode::WordTable);
    // The word table has a mode for F3 only. F1 and F2 get None there, the mode in which they
    // write nothing.
    EXPECT_EQ(f1_f2_mode(U("동반의어_Normal"), {}, {}), MacroMode::None);
}

}  // namespace
}  // namespace sorvik::editor
