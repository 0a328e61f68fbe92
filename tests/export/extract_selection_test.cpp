// The export selection window's logic: the rows a workbook offers and their order, the box
// map with its buttons and presets, the settings files, the passage-number box and the checks
// of "편집본 추출".
#include "export/extract_selection.h"
#include "support/deep_json.h"
#include "support/read_only_file.h"
#include "support/temp_home.h"
#include "support/workbook_files.h"
#include "workbook/workbook_store.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::booklet;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so tests that care
// whether a file exists ask QFileInfo::exists instead.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folder first, since opening a file for writing does not create folders. The
// function must return void because ASSERT_TRUE returns from it on failure. Such a failure ends
// this helper but not the calling test, which runs on to its next statement.
void write_bytes(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The last argument turns parse exceptions off: content that is not JSON comes back as a discarded
// value, and the comparisons in the test fail instead of the test being thrown out of.
ojson json_of(const QString& path) {
    const QByteArray data = file_bytes(path);
    return ojson::parse(data.constBegin(), data.constEnd(), nullptr, false);
}

// The keys come in the map's own order, not in that of the sheets. That is why expected lists
// below put "동형문제 2회" ahead of "빈칸추론_Normal" even where the workbook names them the other way
// round.
QStringList keys_ticked(const BoxStates& s) {
    QStringList out;
    for (const auto& [k, v] : s)
        if (v) out << k;
    return out;
}

// Fixture for the tests that go through settings files. Members are built in the order declared,
// so the temporary home exists before the file paths are worked out, and that order must be kept.
class ExtractFilesTest : public ::testing::Test {
protected:
    test::TempHome home;
    ExtractFiles files = ExtractFiles::in_app_data();
    // Handed by pointer to each ExtractSelection, which reads and changes it in place. As a
    // fixture member it outlives the selections, which are locals of the test bodies.
    ojson presets = ojson::object();
};

// ---- rows and their order

TEST(ExtractRows, GroupsLevelsAndWhatIsLeftOut) {
    // The sheets are given out of order on purpose. Type rows must come out in the default order,
    // while sets are sorted as text within their group: "동형문제 10회" precedes "동형문제 2회" because "1"
    // sorts before "2".
    const DynamicRows r = get_dynamic_rows_and_levels(
        {"대기열", "요지", "메모", "빈칸추론_Hard", "어휘1단계_Normal", "동형문제 2회", "빈칸추론_Normal",
         "실전모의고사 2회", "기출문제세트1", "동형문제", "음성파일_Normal", "동형문제 10회", "실전모의고사"});
    // DEFAULT_ROWS_ORDER decides the order; 메모 and 음성파일 are not in it.
    EXPECT_EQ(r.type_rows, (QStringList{"어휘1단계", "빈칸추론", "요지"}));
    EXPECT_EQ(r.levels.at("빈칸추론"), (QStringList{"Hard", "Normal"})) << "levels in workbook order";
    // A sheet name without a level suffix leaves no entry in the level map at all, so code must
    // look before it uses at(), which would throw for such a row.
    EXPECT_EQ(r.levels.count("요지"), 0u);
    EXPECT_EQ(r.same_form_rows, (QStringList{"동형문제", "동형문제 10회", "동형문제 2회"}));
    EXPECT_EQ(r.mock_rows, (QStringList{"실전모의고사", "실전모의고사 2회"}));
    EXPECT_EQ(r.past_rows, (QStringList{"기출문제세트1"}));

    // "요지" without level has no box; a set row has "선택"; Hard goes to the second column.
    EXPECT_TRUE(row_line("요지", r.levels).boxes.empty());
    // The boxes follow the order of the levels, but the column is chosen by the level's name. Hard
    // is first in the list here and still gets column 1, so a box's index must not be used as its
    // column.
    const RowLine blank = row_line("빈칸추론", r.levels);
    ASSERT_EQ(blank.boxes.size(), 2u);
    EXPECT_EQ(blank.boxes[0].key, "빈칸추론_Hard");
    EXPECT_EQ(blank.boxes[0].column, 1);
    EXPECT_EQ(blank.boxes[1].key, "빈칸추론_Normal");
    EXPECT_EQ(blank.boxes[1].column, 0);
    const RowLine set = row_line("동형문제 2회", r.levels);
    ASSERT_EQ(set.boxes.size(), 1u);
    EXPECT_EQ(set.boxes[0].label, "선택");
    // A set's key is the whole sheet name with no level added, while a type row's key joins name
    // and level with an underscore.
    EXPECT_EQ(set.boxes[0].key, "동형문제 2회");
}

TEST(ExtractRows, FrameColours) {
    // Sets are recognised with any of these numbers after the name, but "동반의어문제2" and "동반의어문제"
    // differ by one digit and have different colours, so a loose prefix match would colour the
    // second kind of name wrongly.
    const std::vector<std::pair<QString, QString>> cases = {
        {"커스텀", "#CBCBCB"},         {"동반의어문제2", "#CBCBCB"},      {"영영정의", "#CBCBCB"},
        {"실전모의고사 3회", "#9AB09F"}, {"기출문제세트12", "#A8C1AC"},     {"빈칸추론", "#B6C2B7"},
        {"동형문제 2회", "#B6C2B7"},     {"동반의어문제", "#B6C2B7"},
    };
    for (const auto& [name, colour] : cases) EXPECT_EQ(row_frame_colour(name), colour) << name.toStdString();
}

TEST(ExtractRows, OrderAtOpeningMergesTheSavedListGroupByGroup) {
    // The groups keep a fixed order: types, same-form sets, mock tests, past exams. A saved list
    // arranges rows inside their group. In the second case "실전모의고사 2회" is saved ahead of "동형문제 2회"
    // yet comes after both same-form rows. In the third, 요지 and 빈칸추론 lead as saved, and the
    // unsaved 어휘1단계 and 주제 follow in default order.
    const QStringList sheets = {"대기열", "빈칸추론_Normal", "주제_Normal", "요지_Normal", "어휘1단계_Hard",
                                "동형문제", "동형문제 2회", "실전모의고사 1회", "실전모의고사 2회"};
    struct Case {
        const char* what;
        QStringList saved;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"no saved order: the groups in their own order",
         {},
         {"어휘1단계", "빈칸추론", "주제", "요지", "동형문제", "동형문제 2회", "실전모의고사 1회", "실전모의고사 2회"}},
        {"a new 요지 after the saved type rows, before the first set row",
         {"주제", "빈칸추론", "어휘1단계", "실전모의고사 2회", "동형문제 2회", "동형문제", "실전모의고사 1회"},
         {"주제", "빈칸추론", "어휘1단계", "요지", "동형문제 2회", "동형문제", "실전모의고사 2회", "실전모의고사 1회"}},
        {"names the workbook lacks are dropped, duplicates count once",
         {"순서", "요지", "기출문제세트3", "요지", "실전모의고사 2회", "빈칸추론"},
         {"요지", "빈칸추론", "어휘1단계", "주제", "동형문제", "동형문제 2회", "실전모의고사 2회", "실전모의고사 1회"}},
    };
    const DynamicRows found = get_dynamic_rows_and_levels(sheets);
    for (const Case& c : cases) EXPECT_EQ(order_rows(found, c.saved), c.expected) << c.what;
}

TEST(ExtractRows, ResetOrderSortsSetsByTheirFirstNumber) {
    const DynamicRows found = get_dynamic_rows_and_levels(
        {"대기열", "동형문제", "동형문제 2회", "동형문제 10회", "요지_Normal", "빈칸추론_Hard", "실전모의고사 3회",
         "실전모의고사 1회", "기출문제세트", "기출문제세트007", "기출문제세트12"});
    // The order before the reset is the textual one, 10 before 2. The reset compares the numbers,
    // giving 2, 10, and then the name without a number. Leading zeros do not count: 007 sorts as
    // 7, ahead of 12.
    EXPECT_EQ(found.same_form_rows, (QStringList{"동형문제", "동형문제 10회", "동형문제 2회"}));
    EXPECT_EQ(reset_order_rows(found),
              (QStringList{"빈칸추론", "요지", "동형문제 2회", "동형문제 10회", "동형문제", "실전모의고사 1회",
                           "실전모의고사 3회", "기출문제세트007", "기출문제세트12", "기출문제세트"}));
    // The first run of digits is taken, so the 2 in brackets is ignored. The result is text, not
    // an integer, which lets it hold a number of any length, and a name without digits gives no
    // value.
    EXPECT_EQ(extract_number("실전모의고사 12회 (2)"), QString("12"));
    EXPECT_FALSE(extract_number("동형문제").has_value());
    // A number far beyond any integer type still sorts by value.
    EXPECT_EQ(reset_order_rows(get_dynamic_rows_and_levels({"동형문제 99999999999999999999회", "동형문제 3회"})),
              (QStringList{"동형문제 3회", "동형문제 99999999999999999999회"}));
}

// ---- the window's state over its files

TEST_F(ExtractFilesTest, FirstOpeningSavesTheOrderAndMovesStayInside) {
    ExtractSelection s(files, {"대기열", "빈칸추론_Normal", "요지_Normal", "실전모의고사 1회"}, &presets);
    // With no saved order, open() settles the rows from the sheets and writes them at once.
    // redraw() comes after it, before the test ticks boxes.
    s.open();
    EXPECT_EQ(load_last_rows_order(files.rows_order), (QStringList{"빈칸추론", "요지", "실전모의고사 1회"}));
    s.redraw();
    s.set_state("요지_Normal", true);

    // A move that would leave the list is refused with false. A valid one swaps the row with its
    // neighbour: moving index 2 up turns 빈칸추론, 요지, 실전모의고사 1회 into 빈칸추론, 실전모의고사 1회, 요지.
    EXPECT_FALSE(s.move_row(0, -1)) << "▲ on the first row";
    EXPECT_FALSE(s.move_row(2, +1)) << "▼ on the last row";
    EXPECT_TRUE(s.move_row(2, -1));
    EXPECT_EQ(s.rows(), (QStringList{"빈칸추론", "실전모의고사 1회", "요지"}));
    EXPECT_EQ(load_last_rows_order(files.rows_order), s.rows());
    EXPECT_TRUE(EXPORT_QUESTIONS_load_last_state(files.last_checkbox_state).at("요지_Normal")) << "saved before the move";
    EXPECT_TRUE(s.state("요지_Normal")) << "kept through the redraw";

    // The next opening keeps the order within each group, and the groups in their order.
    ASSERT_TRUE(s.move_row(0, +1));
    EXPECT_EQ(s.rows(), (QStringList{"실전모의고사 1회", "빈칸추론", "요지"}));
    // While the window is open, rows may cross group borders: this leaves 실전모의고사 1회, 요지, 빈칸추론.
    // Reopening regroups them, so the type rows come first again, but 요지 stays ahead of 빈칸추론
    // because that order lies within one group.
    ASSERT_TRUE(s.move_row(1, +1));
    ExtractSelection again(files, {"대기열", "빈칸추론_Normal", "요지_Normal", "실전모의고사 1회"}, &presets);
    again.open();
    again.redraw();
    EXPECT_EQ(again.rows(), (QStringList{"요지", "빈칸추론", "실전모의고사 1회"}));
    // The second selection shares no box state with the first, so this tick can only have come
    // from the file that the moves saved.
    EXPECT_TRUE(again.state("요지_Normal"));
    EXPECT_FALSE(again.state("빈칸추론_Normal"));
}

TEST_F(ExtractFilesTest, ResetOrderSavesAndRedraws) {
    // The saved list has the sets ahead of 요지. Opening puts the type row first and keeps the saved
    // textual order of the sets, so the later reset has something to change.
    save_last_rows_order(files.rows_order, {"동형문제", "동형문제 10회", "동형문제 2회", "요지"});
    ExtractSelection s(files, {"대기열", "동형문제", "동형문제 2회", "동형문제 10회", "요지"}, &presets);
    s.open();
    s.redraw();
    EXPECT_EQ(s.rows(), (QStringList{"요지", "동형문제", "동형문제 10회", "동형문제 2회"}));
    s.set_state("동형문제 2회", true);
    s.reset_order();
    EXPECT_EQ(s.rows(), (QStringList{"요지", "동형문제 2회", "동형문제 10회", "동형문제"}));
    EXPECT_EQ(load_last_rows_order(files.rows_order), s.rows());
    // The reset stores the ticks as well as the row order, and the drawn lines checked next must
    // follow the new order too.
    EXPECT_EQ(keys_ticked(EXPORT_QUESTIONS_load_last_state(files.last_checkbox_state)), QStringList{"동형문제 2회"});
    ASSERT_EQ(s.lines().size(), 4u);
    EXPECT_EQ(s.lines()[1].name, "동형문제 2회");
}

TEST_F(ExtractFilesTest, SelectButtons) {
    // Written before open(), so the selection finds ticks from an earlier session. 빈칸추론_Hard and
    // 주제_Normal are missing from the file and must start unticked.
    EXPORT_QUESTIONS_save_last_checkbox_state(files.last_checkbox_state,
                                              {{"빈칸추론_Normal", true}, {"동형문제 2회", true}, {"기출문제세트1", false}});
    ExtractSelection s(files, {"대기열", "빈칸추론_Normal", "빈칸추론_Hard", "주제_Normal", "동형문제 2회", "기출문제세트1"},
                       &presets);
    s.open();
    s.redraw();
    EXPECT_EQ(keys_ticked(s.states()), (QStringList{"동형문제 2회", "빈칸추론_Normal"})) << "boxes start from the file";

    // One Normal box unticked: "N 전체" ticks them all; again unticks them all; sets untouched.
    s.toggle_all_checkboxes("Normal");
    EXPECT_EQ(keys_ticked(s.states()), (QStringList{"동형문제 2회", "빈칸추론_Normal", "주제_Normal"}));
    s.toggle_all_checkboxes("Normal");
    EXPECT_EQ(keys_ticked(s.states()), QStringList{"동형문제 2회"});
    // A level button ticks every box of its level if at least one is unticked, and clears them if
    // all are ticked. No Hard box is ticked here, so the single one becomes ticked and the Normal
    // ones stay clear.
    s.toggle_all_checkboxes("Hard");
    EXPECT_EQ(keys_ticked(s.states()), (QStringList{"동형문제 2회", "빈칸추론_Hard"}));

    s.select_all();
    // Three level boxes and two sets make five: unlike the level buttons, this one reaches the
    // sets. With all five ticked, the next call clears them.
    EXPECT_EQ(keys_ticked(s.states()).size(), 5);
    s.select_all();
    EXPECT_TRUE(keys_ticked(s.states()).isEmpty());
}

TEST_F(ExtractFilesTest, BoxPresets) {
    ExtractSelection s(files, {"대기열", "빈칸추론_Normal", "빈칸추론_Hard", "요지_Normal"}, &presets);
    s.open();
    s.redraw();
    EXPECT_FALSE(s.save_preset("")) << "an empty name does nothing";
    EXPECT_FALSE(QFileInfo::exists(files.box_presets));

    s.set_state("빈칸추론_Hard", true);
    ASSERT_TRUE(s.save_preset("하드만"));
    s.set_state("요지_Normal", true);
    ASSERT_TRUE(s.save_preset("둘"));
    s.set_state("요지_Normal", false);
    // Saving under an existing name overwrites the value but not the position, since the JSON
    // object keeps insertion order. 하드만 was stored first and therefore stays ahead of 둘.
    ASSERT_TRUE(s.save_preset("하드만"));  // replaced without asking, keeps its place
    EXPECT_EQ(s.box_preset_names(), (QStringList{"하드만", "둘"}));
    EXPECT_EQ(EXPORT_QUESTIONS_load_presets_from_file(files.box_presets), presets);
    EXPECT_NE(file_bytes(files.box_presets).indexOf("하드만"), -1) << "non-ASCII written as it is";

    // A preset sets only the boxes the map has; the others keep their state.
    presets["남의 것"] = {{"요지_Normal", true}, {"순서_Normal", true}, {"빈칸추론_Hard", false}};
    s.set_state("빈칸추론_Normal", true);
    // The preset was put straight into the shared object and not into the file, so the choice is
    // read from memory. It ticks 요지_Normal, clears 빈칸추론_Hard and skips 순서_Normal, which this
    // workbook lacks. 빈칸추론_Normal is not named in it and stays ticked.
    ASSERT_TRUE(s.load_preset("남의 것"));
    EXPECT_EQ(keys_ticked(s.states()), (QStringList{"빈칸추론_Normal", "요지_Normal"}));
    EXPECT_EQ(EXPORT_QUESTIONS_load_last_state(files.last_checkbox_state), s.states()) << "saved after the choice";

    ASSERT_TRUE(s.delete_preset("둘"));
    EXPECT_FALSE(s.delete_preset("없는 이름"));
    // Deleting writes the whole shared object, so 남의 것, until now held in memory, reaches the file
    // as well: three presets less one leaves two.
    EXPECT_EQ(EXPORT_QUESTIONS_load_presets_from_file(files.box_presets).size(), 2u) << "하드만 and 남의 것";
}

TEST_F(ExtractFilesTest, RowOrderPresetsKeepTicksAndComeFromOtherWorkbooks) {
    ExtractSelection s(files, {"대기열", "빈칸추론_Normal", "요지_Normal", "동형문제 2회"}, &presets);
    s.open();
    s.redraw();
    ASSERT_TRUE(s.move_row(1, -1));
    ASSERT_TRUE(s.save_row_order_preset("내 순서"));
    EXPECT_EQ(s.row_order_preset_names(), QStringList{"내 순서"});

    // Saved with another workbook: rows this one lacks come without boxes (a set with "선택"),
    // rows the preset lacks are not shown.
    ojson file = load_row_order_presets_from_file(files.row_order_presets);
    // Added to the file behind the open window's back. Choosing it still works, so row order
    // presets are read from the file at that moment, unlike the box presets, which live in the
    // shared object.
    file["다른 파일"] = ojson::array({"순서", "요지", "실전모의고사 4회"});
    write_bytes(files.row_order_presets, QByteArray::fromStdString(file.dump()));

    s.set_state("요지_Normal", true);  // ticked, then a preset chosen: the tick stays
    ASSERT_TRUE(s.load_row_order_preset("다른 파일"));
    // A chosen preset is taken exactly as it stands, without the grouping and merging done at
    // opening. The saved order becomes the same list, including rows this workbook has no sheet
    // for.
    EXPECT_EQ(s.rows(), (QStringList{"순서", "요지", "실전모의고사 4회"}));
    ASSERT_EQ(s.lines().size(), 3u);
    EXPECT_TRUE(s.lines()[0].boxes.empty());
    ASSERT_EQ(s.lines()[1].boxes.size(), 1u);
    EXPECT_TRUE(s.state("요지_Normal"));
    ASSERT_EQ(s.lines()[2].boxes.size(), 1u);
    EXPECT_EQ(s.lines()[2].boxes[0].label, "선택");
    EXPECT_EQ(load_last_rows_order(files.rows_order), s.rows());
    EXPECT_TRUE(s.states().count("빈칸추론_Normal")) << "an undrawn box stays in the map";

    ASSERT_TRUE(s.load_row_order_preset("내 순서"));
    EXPECT_EQ(s.rows(), (QStringList{"요지", "빈칸추론", "동형문제 2회"}));
    EXPECT_FALSE(s.load_row_order_preset("없음"));
    ASSERT_TRUE(s.delete_row_order_preset("다른 파일"));
    EXPECT_EQ(load_row_order_presets_from_file(files.row_order_presets).size(), 1u);
}

TEST_F(ExtractFilesTest, SettingsFilesReadMissingAndBrokenAsEmpty) {
    // Not JSON, and JSON nested far deeper than any of these files (a damaged or hostile file).
    const QByteArray broken[] = {"{ not json", test::object_with_nested("내 순서"),
                                 QByteArray::fromStdString(test::nested_arrays(100000))};
    for (const QByteArray& content : broken) {
        // The label is cut to 20 bytes because one of the contents is an array nested 100000 deep,
        // which would flood a failure message.
        SCOPED_TRACE(content.left(20).toStdString());
        for (const QString& path : QStringList{files.rows_order, files.row_order_presets, files.last_checkbox_state,
                                               files.box_presets, files.remember, files.applyoption})
            write_bytes(path, content);
        EXPECT_TRUE(load_last_rows_order(files.rows_order).isEmpty());
        EXPECT_TRUE(load_row_order_presets_from_file(files.row_order_presets).empty());
        EXPECT_TRUE(EXPORT_QUESTIONS_load_last_state(files.last_checkbox_state).empty());
        EXPECT_TRUE(EXPORT_QUESTIONS_load_presets_from_file(files.box_presets).empty());
        EXPECT_FALSE(load_extract_window_remember_state(files.remember));
        EXPECT_EQ(load_applyoption_state(files.applyoption), "0");
        // text_input is not among the files filled with broken content and nothing here writes it,
        // so this covers a missing file rather than a damaged one.
        EXPECT_EQ(load_text_input(files.text_input), "");

        // A broken saved order counts as none: the first opening saves the groups' order.
        ExtractSelection s(files, {"대기열", "요지_Normal"}, &presets);
        // This replaces the broken order file with a valid one, which is why the loop must write
        // the broken content to all the files again at the start of each pass.
        s.open();
        EXPECT_EQ(load_last_rows_order(files.rows_order), QStringList{"요지"});
    }
}

TEST_F(ExtractFilesTest, RememberFileKeepsOtherKeysAndIndentsByFour) {
    write_bytes(files.remember, R"({"window": "큰 창", "extract_remember": false})");
    ASSERT_TRUE(save_extract_window_remember_state(files.remember, true));
    EXPECT_TRUE(load_extract_window_remember_state(files.remember));
    const ojson j = json_of(files.remember);
    EXPECT_EQ(j["window"], "큰 창");
    EXPECT_EQ(j["extract_remember"], true);
    EXPECT_TRUE(file_bytes(files.remember).contains("\n    \"window\": \"큰 창\""));

    ASSERT_TRUE(save_applyoption_state(files.applyoption, "1"));
    EXPECT_EQ(json_of(files.applyoption), ojson({{"applyoption", "1"}}));
    EXPECT_EQ(load_applyoption_state(files.applyoption), "1");
}

// ---- the passage-number box

TEST(ExtractPassageBox, PlaceholderCountsAsEmpty) {
    EXPECT_TRUE(passage_box_is_empty(PASSAGE_BOX_PLACEHOLDER));
    EXPECT_TRUE(passage_box_is_empty("  \n\t"));
    EXPECT_FALSE(passage_box_is_empty("3"));
    // A line break after the placeholder does not turn it into user text. Real input is stored
    // unchanged, with its line breaks.
    EXPECT_EQ(passage_text_to_store(PASSAGE_BOX_PLACEHOLDER + "\n"), "");
    EXPECT_EQ(passage_text_to_store("1\n2"), "1\n2");
}

TEST(ExtractPassageBox, FetchAppendsAndNeverReplaces) {
    const QStringList column = {"1", "", "  ", "2-1", "3"};
    // The placeholder is dropped rather than kept as a first line, and blank cells are skipped.
    // The result ends in a line break, so the next fetch starts on a line of its own.
    const QString once = append_waiting_numbers(PASSAGE_BOX_PLACEHOLDER, column);
    EXPECT_EQ(once, "1\n2-1\n3\n");
    EXPECT_EQ(append_waiting_numbers(once, column), "1\n2-1\n3\n1\n2-1\n3\n") << "pressed twice: every number twice";
    // Text already in the box is tidied on the way: lines are trimmed and empty ones removed, so "
    // 7" and "8  " become 7 and 8 before 9 is added. With nothing to add and nothing there, no
    // stray line break appears.
    EXPECT_EQ(append_waiting_numbers("\n 7\n\n\n8  \n\n", {"9"}), "7\n8\n9\n");
    EXPECT_EQ(append_waiting_numbers("", {}), "");
}

TEST(ExtractPassageBox, FetchReadsTheSavedWaitingSheet) {
    test::TempHome home;
    auto& store = workbook::workbook_store();
    const QString path = home.path() + "/과제.xlsx";
    // make_workbook can fail with a fatal assertion, which would return from that helper alone.
    // The wrapper stops this test too. The second row has an empty first cell, which must not
    // produce a line.
    ASSERT_NO_FATAL_FAILURE(test::make_workbook(path, {{"대기열", {{"A-1", "p"}, {"", "p"}}}, {"요지_Normal", {{"x"}}}}));
    // A passage number stored as a number comes out in its text form.
    ASSERT_TRUE(store.modify(path, [](workbook::WorkbookEdit& e) -> platform::xlsx::Status {
                         auto c = e.read_sheet("대기열");
                         // Returning the error makes modify() report failure, which the .ok()
                         // check after the lambda turns into a stop of the test.
                         if (!c) return c.error();
                         c->at(3, 1) = platform::xlsx::Cell::make_number(12);
                         c->at(4, 1) = platform::xlsx::Cell::make_number(2.5);
                         return e.replace_sheet("대기열", std::move(c.value()));
                     })
                    .ok());
    // Taken after the edit above, so the later comparison covers the reading alone.
    const QByteArray before = file_bytes(path);

    const WaitingColumn col = read_waiting_column(store, path);
    ASSERT_EQ(col.status, WaitingColumn::Ok);
    EXPECT_EQ(append_waiting_numbers("", col.values), "A-1\n12\n2.5\n");
    EXPECT_EQ(file_bytes(path), before) << "read-only";

    // Three failures must stay apart by status: no workbook given, a valid workbook without the
    // waiting sheet, and a file that exists but cannot be read as a workbook.
    EXPECT_EQ(read_waiting_column(store, std::nullopt).status, WaitingColumn::NoWorkbook);
    const QString other = home.path() + "/없음.xlsx";
    ASSERT_NO_FATAL_FAILURE(test::make_workbook(other, {{"Sheet1", {{"1"}}}}));
    EXPECT_EQ(read_waiting_column(store, other).status, WaitingColumn::NoWaitingSheet);
    write_bytes(home.path() + "/깨짐.xlsx", "not a zip");
    const WaitingColumn broken = read_waiting_column(store, home.path() + "/깨짐.xlsx");
    EXPECT_EQ(broken.status, WaitingColumn::ReadFailed);
    // The window's box shows it: in Korean, what to do, then the layer's text.
    EXPECT_EQ(broken.error, QStringLiteral("이 파일은 엑셀 파일(.xlsx)이 아닙니다. 파일이 다른 종류의 파일로 바뀌었거나 손상되었습니다. "
                                           "파일을 다시 열거나, 상단 메뉴의 '설정' → '백업 파일 보기'에서 백업된 파일을 열어 "
                                           "주세요.\n(The file is not a zip archive)"));
}

TEST(ExtractSheets, EmptyMeansNoCellWithAValue) {
    platform::xlsx::SheetContent c;
    EXPECT_TRUE(is_sheet_empty(c));
    c.at(5, 3) = platform::xlsx::Cell::make_text("");  // a formatted cell without a value
    EXPECT_TRUE(is_sheet_empty(c));
    // A stored zero is a value, so emptiness must not be decided by whether the number is zero.
    // Empty text, by contrast, does not count.
    c.at(7, 2) = platform::xlsx::Cell::make_number(0);
    EXPECT_FALSE(is_sheet_empty(c));
}

// ---- "편집본 추출"

TEST_F(ExtractFilesTest, ExportChecksAndWhatTheyStore) {
    ExtractSelection s(files, {"대기열", "빈칸추론_Normal", "동형문제 2회", "실전모의고사 1회", "기출문제세트1"}, &presets);
    s.open();
    s.redraw();

    // No passage numbers and nothing ticked: the first check; the text is not stored yet.
    EXPECT_EQ(s.check_and_store_for_export(PASSAGE_BOX_PLACEHOLDER, "1"), NO_PASSAGES_TEXT);
    EXPECT_EQ(load_applyoption_state(files.applyoption), "1") << "written first";
    EXPECT_FALSE(QFileInfo::exists(files.text_input));

    // A ticked same-form set still needs passage numbers; a mock-test or past-exam set alone passes.
    s.set_state("동형문제 2회", true);
    // A box holding nothing but spaces is treated like the placeholder, so the tick on the
    // same-form set does not get past the first check.
    EXPECT_EQ(s.check_and_store_for_export("  ", "0"), NO_PASSAGES_TEXT);
    s.set_state("동형문제 2회", false);
    for (const QString& set : QStringList{"실전모의고사 1회", "기출문제세트1"}) {
        s.set_state(set, true);
        EXPECT_EQ(s.check_and_store_for_export(PASSAGE_BOX_PLACEHOLDER, "0"), std::nullopt) << set.toStdString();
        EXPECT_EQ(load_text_input(files.text_input), "") << "the placeholder is stored as nothing";
        // Unticked again so that the second set is tried alone, and so that nothing is ticked when
        // the no-box check below is reached.
        s.set_state(set, false);
    }

    // Passage numbers but no box: the second check, with the text already stored.
    EXPECT_EQ(s.check_and_store_for_export("1\n2", "0"), NO_BOX_TICKED_TEXT);
    EXPECT_EQ(load_text_input(files.text_input), "1\n2");

    s.set_state("빈칸추론_Normal", true);
    EXPECT_EQ(s.check_and_store_for_export("1\n2", "0"), std::nullopt);
    const ExportChoice handed = s.store_before_handover();
    EXPECT_EQ(EXPORT_QUESTIONS_load_last_state(files.last_checkbox_state), s.states());
    EXPECT_EQ(load_last_rows_order(files.rows_order), s.rows());
    EXPECT_EQ(handed, (ExportChoice{s.states(), s.rows()}));
}

// The files of the ticks and the row order cannot be written (a full disk, a folder without
// write permission): the export gets what the window shows all the same, not what the files
// still hold, and every failed write is an error in the log.
TEST_F(ExtractFilesTest, TheHandoverIsWhatTheWindowShowsWhenItsFilesCannotBeWritten) {
    // Write permission does not stop root, so the locked files below would still be writable and
    // the test would prove nothing.
    SORVIK_AS_ORDINARY_USER();
    // The files hold the opposite of what the window will show later, in both ticks and order, so
    // a handover read back from them could not pass by chance.
    write_bytes(files.last_checkbox_state, R"({"빈칸추론_Normal": true, "주제_Normal": false})");
    write_bytes(files.rows_order, R"(["빈칸추론", "주제"])");
    auto log = std::make_shared<MemoryLogHandler>();
    Logger logger(QStringLiteral("extract-test"), LogLevel::Debug, nullptr);
    logger.add_handler(log);
    ExtractSelection s(files, {"대기열", "빈칸추론_Normal", "주제_Normal"}, &presets, logger);
    s.open();
    s.redraw();
    ASSERT_TRUE(s.state("빈칸추론_Normal"));
    // Read after open() and redraw(), so that anything those two write is already part of the
    // content compared at the end.
    const QByteArray states_before = file_bytes(files.last_checkbox_state);
    const QByteArray rows_before = file_bytes(files.rows_order);

    test::ReadOnlyFile locked_states(files.last_checkbox_state);
    test::ReadOnlyFile locked_rows(files.rows_order);
    // If locking failed, the saves would succeed and the checks below would blame the wrong thing,
    // so the test stops here instead.
    ASSERT_TRUE(locked_states.made() && locked_rows.made());
    s.set_state("빈칸추론_Normal", false);
    s.set_state("주제_Normal", true);
    ASSERT_TRUE(s.move_row(1, -1));
    const ExportChoice handed = s.store_before_handover();

    EXPECT_EQ(keys_ticked(handed.states), QStringList{"주제_Normal"});
    EXPECT_EQ(handed.rows, (QStringList{"주제", "빈칸추론"}));
    EXPECT_EQ(file_bytes(files.last_checkbox_state), states_before) << "the files could not change";
    EXPECT_EQ(file_bytes(files.rows_order), rows_before);
    QStringList errors;
    for (const LogRecord& r : log->records())
        if (r.level == LogLevel::Error) errors << r.message;
    const QString prefix = QStringLiteral("추출 창 설정 파일을 저장하지 못했습니다: ");
    // The reason in Korean on the next line, with the system's text after it.
    const QString words = QStringLiteral("\n프로그램의 데이터 폴더나 그 안의 파일에 쓸 권한이 없어 저장하지 못했습니다.");
    // Both the move and the handover may try to save, so the number of errors for one file is left
    // open and at least one is required. The path in the searched text ties each error to its own
    // file.
    EXPECT_TRUE(errors.filter(prefix + files.last_checkbox_state + words).size() >= 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.filter(prefix + files.rows_order + words).size() >= 1) << errors.join('\n').toStdString();
}

}  // namespace
