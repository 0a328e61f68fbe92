// The manual mock-test composer: its model (rows, presets, checks) called directly, and the
// window "실전모의고사 수동출제" driven through its widgets with QTest, its boxes answered by the
// dialog seam.
#include "options/manual_mocktest.h"
#include "options/ui/manual_mocktest_popup.h"

#include "shared/app_paths.h"
#include "shared/constants.h"
#include "shared/ui/dialogs.h"
#include "support/temp_home.h"
#include "support/widget_picks.h"
#include "support/workbook_files.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>

using namespace sorvik;
using namespace sorvik::options;
using ojson = nlohmann::ordered_json;

namespace {

// Both refusal texts are compared whole, by the model tests and by the window tests, so a change
// of wording in the composer has to be made here too.
const QString kNoPassages = QStringLiteral("지문이 없습니다. '+' 버튼을 클릭하여 지문을 1개 이상 추가하세요");
const QString kNoSample = QStringLiteral(
    "동형문제 샘플이 제작되지 않았습니다. '동형문제'를 선택한 문제의 '옵션'버튼을 클릭하여 동형으로 제작할 샘플을 입력해 주세요.");

// One box as the dialog responder saw it. line() joins title and text with " | ", the form
// RecordingUi stores as well, so model and window expectations read alike.
struct Recorded {
    ui::DialogKind kind;
    QString title, text;
    QString line() const { return title + " | " + text; }
};

// A model over `passages` with `count` rows and the keys the main window holds.
struct ModelHarness {
    // The lambda given to the model captures this and looks into `held` at each call. The harness
    // must therefore stay where it was built: a copy or move would leave the model asking the old
    // object. `held` is declared first, so it is ready before the model and outlives it.
    explicit ModelHarness(QStringList passages, int count = 0, std::set<QString> keys = {})
        : held(std::move(keys)),
          model(std::move(passages), 실모rows, 실모rows_with_hard_level, [this](const QString& k) { return held.count(k) > 0; }) {
        // The added rows take the passages in order; once `count` exceeds the list, the remaining
        // rows hold NO_PASSAGE.
        for (int i = 0; i < count; ++i) model.add_row();
    }
    std::set<QString> held;
    ManualMocktestModel model;
};

// Stores what the model would show or ask as "title | text", in order. Every question gets the
// same `answer` until the test changes it, so switch it before the call that asks.
class RecordingUi : public ComposerUi {
public:
    void show(const ComposerMessage& m) override { shown.push_back(m.title + " | " + m.text); }
    bool ask_yes_no(const QString& title, const QString& text) override {
        asked.push_back(title + " | " + text);
        return answer;
    }
    std::vector<QString> shown, asked;
    bool answer = true;
};

class ComposerModel : public ::testing::Test {
protected:
    test::TempHome home;
};

class ComposerWindow : public ::testing::Test {
protected:
    // The responder is installed process-wide and captures this fixture, which is why TearDown has
    // to take it out again.
    void SetUp() override {
        ui::set_dialog_responder([this](const ui::DialogCall& c) {
            boxes.push_back({c.kind, c.title, c.text});
            ui::DialogAnswer a;
            // Each box uses up one queued answer, message boxes included, so queue them in the
            // order the boxes appear. With an empty queue the box gets a default DialogAnswer.
            if (!answers.empty()) {
                a.choice = answers.front();
                answers.pop_front();
            }
            return a;
        });
        workbook_path = home.path() + "/수업/과제.xlsx";
        // Only the path is set here. The file does not exist until a test writes it, and the
        // refusal of 동형문제 rows depends on that.
        sample_path = app_data_file("last_copy_question.txt");
    }
    // The popup goes first, while the responder and the containers its callbacks write to are
    // still there. Clearing the responder afterwards drops the captured pointer to this fixture.
    void TearDown() override {
        popup.reset();
        ui::set_dialog_responder({});
    }

    // Column A of each row is the passage number, column B its text. Call it before open(), which
    // hands the workbook path to the popup.
    void make_queue(const std::vector<QStringList>& rows) {
        test::make_workbook(workbook_path, {{QStringLiteral("대기열"), rows}});
    }

    // Opens a composer with `count` rows. A second call in the same test destroys the previous
    // popup when the pointer is reassigned, but boxes, launches and started keep what they hold,
    // so clear them where a fresh list is expected.
    ManualMocktestPopup& open(long long count) {
        ManualMocktestContext ctx;
        ctx.excel_file = workbook_path;
        ctx.count = count;
        ctx.default_font = QApplication::font().family();
        ctx.실모rows = 실모rows;
        ctx.실모rows_with_hard_level = 실모rows_with_hard_level;
        ctx.문제rows_with_options = 문제rows_with_options;
        ctx.store = &workbook::workbook_store();
        // Looks into `manual` at the time of the call, so a test can insert a key after opening
        // and then ask the popup to refresh its status.
        ctx.has_manual_text = [this](const QString& key) { return manual.count(key) > 0; };
        ctx.저장된동형문제샘플 = sample_path;
        // Launches are only recorded; no option dialog opens during these tests.
        ctx.call_launcher = [this](const QString& launcher, const std::optional<MockTestArgs>& args) {
            launches.push_back({launcher, args});
        };
        ctx.process_excel_callback = [this](const QStringList& w, const QStringList& t, const std::map<int, QString>& s) {
            started.push_back({w, t, s});
        };
        popup = std::make_unique<ManualMocktestPopup>(std::move(ctx), nullptr);
        // Key clicks and focus checks need a window that is shown and active, so open() waits for
        // exposure before it returns.
        popup->show();
        popup->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(popup.get()));
        return *popup;
    }

    // The widgets of row `row` (from 1).
    template <class W>
    W* cell(int row, const char* name) {
        // Looks the widget up afresh each time, so pass the current row number: once row 2 of five
        // is deleted, passage(2) is the box of the former row 3. A pointer kept from before a
        // deletion may belong to another row or to none.
        return test::nth_visible<W>(popup.get(), QString::fromUtf8(name), row);
    }
    QComboBox* passage(int row) { return cell<QComboBox>(row, "passage"); }
    QComboBox* type(int row) { return cell<QComboBox>(row, "type"); }
    QComboBox* level(int row) { return cell<QComboBox>(row, "level"); }
    QLabel* status(int row) { return cell<QLabel>(row, "status"); }
    QPushButton* option(int row) { return cell<QPushButton>(row, "option"); }
    QPushButton* remove(int row) { return cell<QPushButton>(row, "remove"); }
    // findChild gives null for an unknown object name, so these names have to match the ones the
    // popup sets on its buttons.
    QPushButton* button(const char* name) { return popup->findChild<QPushButton*>(QString::fromUtf8(name)); }

    QStringList lines() const {
        QStringList out;
        for (const auto& b : boxes) out << b.line();
        return out;
    }

    // What the popup hands over on start: waiting and types run in parallel, one entry per row,
    // while samples is keyed by row number from 1.
    struct Start {
        QStringList waiting, types;
        std::map<int, QString> samples;
    };

    test::TempHome home;
    QString workbook_path, sample_path;
    std::vector<Recorded> boxes;
    std::deque<bool> answers;
    std::set<QString> manual;
    // The second part is empty for a launcher called without mock-test arguments, that is, for
    // types whose dialog covers the whole run.
    std::vector<std::pair<QString, std::optional<MockTestArgs>>> launches;
    std::vector<Start> started;
    // Declared last so that it is destroyed before the containers its callbacks refer to, even
    // without the reset in TearDown.
    std::unique_ptr<ManualMocktestPopup> popup;
};

}  // namespace

// ---- the model ----

TEST_F(ComposerModel, PassageListIsColumnATrimmedAsText) {
    const QString path = home.path() + "/a.xlsx";
    // Four cases in one sheet: " 12 " is trimmed, the row with an empty column A is dropped, the
    // prompt text is not taken for a passage, and "3" counts although its column B is empty. That
    // leaves 12 and 3.
    test::make_workbook(path, {{QStringLiteral("대기열"), {{" 12 ", "P"}, {"", "orphan"}, {"지문을 선택하세요", "x"}, {"3", ""}}}});
    EXPECT_EQ(read_passage_list(workbook::workbook_store(), path), (QStringList{"12", "3"}));
    // An empty path, a workbook without the 대기열 sheet and a missing file all give an empty list
    // instead of an error.
    EXPECT_TRUE(read_passage_list(workbook::workbook_store(), QString()).isEmpty());
    const QString other = home.path() + "/b.xlsx";
    test::make_workbook(other, {{QStringLiteral("Sheet1"), {{"1", "P"}}}});
    EXPECT_TRUE(read_passage_list(workbook::workbook_store(), other).isEmpty());
    EXPECT_TRUE(read_passage_list(workbook::workbook_store(), home.path() + "/missing.xlsx").isEmpty());
}

// Model rows are indexed from 0, whereas row_idx and the sample keys count from 1. With two
// passages, the third row added is the first one without a passage.
TEST_F(ComposerModel, RowsLevelsAndOptionButtons) {
    ModelHarness h({"1", "2"}, 0);
    auto& m = h.model;
    m.add_row();
    EXPECT_EQ(m.row(0).passage, "1");
    EXPECT_EQ(m.row(0).type, 실모rows.first());
    EXPECT_EQ(m.row(0).level, "Normal");
    m.set_type(0, "빈칸추론");
    m.set_level(0, "Hard");
    m.add_row();
    m.add_row();
    // A new row copies the last type and level; past the list it has no passage.
    EXPECT_EQ(m.row(1).type, "빈칸추론");
    EXPECT_EQ(m.row(1).level, "Hard");
    EXPECT_EQ(m.row(2).passage, NO_PASSAGE);
    // A type without Hard: "Normal" alone; back to a Hard-capable type: "Normal", offered again.
    m.set_type(1, "주제");
    EXPECT_EQ(m.row(1).level, "Normal");
    EXPECT_FALSE(m.row(1).hard_offered);
    // Setting Hard on a type that does not offer it has no effect, so a row cannot end up with a
    // level its type lacks.
    m.set_level(1, "Hard");
    EXPECT_EQ(m.row(1).level, "Normal");
    m.set_type(1, "빈칸추론");
    EXPECT_TRUE(m.row(1).hard_offered);
    EXPECT_EQ(m.row(1).level, "Normal");

    // Runs through the complete type list on row 0, so a type added to 실모rows is checked here as
    // well: it needs an entry in `without` if it has no options, and one in `whole_run` if its
    // dialog takes no row.
    for (const QString& t : 실모rows) {
        m.set_type(0, t);
        const QStringList without = {"밑줄의미", "내용일치(한)", "무관한문장", "주제", "제목", "어법2단계"};
        const bool expected = !without.contains(t);
        EXPECT_EQ(m.option_enabled(0), expected) << t.toStdString();
        // launcher_for and option_enabled have to agree: no launcher comes back for a type whose
        // option button is off, and the rest of the checks is skipped.
        const auto call = m.launcher_for(0, nullptr);
        EXPECT_EQ(call.has_value(), expected);
        if (!call) continue;
        EXPECT_EQ(call->launcher, t + "_option");
        // 내용일치, 추론, 추론불가 and 요지 open their dialog for the whole run.
        const QStringList whole_run = {"내용일치", "추론", "추론불가", "요지"};
        EXPECT_EQ(call->args.has_value(), !whole_run.contains(t)) << t.toStdString();
        if (call->args) {
            EXPECT_EQ(call->args->수동출제할지문번호, "1");
            // Row index 0 is passed on as row number 1.
            EXPECT_EQ(call->args->row_idx, 1);
            EXPECT_TRUE(call->args->실모flag);
            EXPECT_FALSE(call->args->자동실모flag);
            EXPECT_EQ(call->args->is_manual_mocktest, t == "동형문제");
        }
    }
}

TEST_F(ComposerModel, StartChecksInOrder) {
    const QString sample = home.path() + "/sample.txt";
    // `setup` starts from a model without rows. An empty `refusal` means the start is expected to
    // go through.
    struct Case {
        const char* what;
        QStringList passages;
        std::function<void(ManualMocktestModel&)> setup;
        QString refusal;
    };
    const QStringList five = {"1", "2", "3", "4", "5"};
    const std::vector<Case> cases = {
        {"no rows", five, [](ManualMocktestModel&) {}, "경고 | " + kNoPassages},
        {"count 4, two passages", {"1", "2"},
         [](ManualMocktestModel& m) {
             // Rows 1 and 2 take the two passages and rows 3 and 4 get none, so the message lists
             // "3, 4".
             for (int i = 0; i < 4; ++i) m.add_row();
         },
         "경고 | 3, 4번 문제의 지문이 선택되지 않았습니다."},
        {"rows 2 and 5 alike", five,
         [](ManualMocktestModel& m) {
             // All five rows share the default type and "Normal", so only the passages tell them
             // apart. Giving row 5 passage 2 makes it equal to row 2.
             for (int i = 0; i < 5; ++i) m.add_row();
             for (int i = 0; i < 5; ++i) m.set_passage(i, QString::number(i + 1));
             m.set_passage(4, "2");
         },
         "경고 | 2번과 5번의 지문, 유형, 난이도가 동일합니다. 같은 지문에 같은 유형과 난이도로 중복 출제할 수 없습니다."},
        {"same passage, another level", five,
         [](ManualMocktestModel& m) {
             // Both rows end up with passage 1 and 빈칸추론, one at Normal and one at Hard. The level
             // is part of the comparison, so this is no duplicate.
             for (int i = 0; i < 2; ++i) m.add_row();
             m.set_type(0, "빈칸추론");
             m.set_type(1, "빈칸추론");
             m.set_passage(1, "1");
             m.set_level(1, "Hard");
         },
         QString()},
        {"a 동형문제 row with its own sample but no file", five,
         [](ManualMocktestModel& m) {
             m.add_row();
             m.set_type(0, "동형문제");
             // The row's own sample, under key 1, does not stand in for the sample file, which
             // this test never creates.
             m.copy_question_contents[1] = "[Passage]\nOwn";
         },
         "Info | " + kNoSample},
    };
    for (const Case& c : cases) {
        ModelHarness h(c.passages);
        c.setup(h.model);
        const auto s = h.model.check_start(sample);
        if (c.refusal.isEmpty()) {
            EXPECT_FALSE(s.refusal) << c.what;
            // These results belong to the single accepted case above; a second accepted case would
            // need expected values of its own.
            EXPECT_EQ(s.selected_waiting, (QStringList{"1", "1"}));
            EXPECT_EQ(s.selected_types, (QStringList{"빈칸추론_Normal", "빈칸추론_Hard"}));
        } else {
            // An ASSERT, because the next line dereferences the refusal. It ends the whole test,
            // so the cases after it do not run.
            ASSERT_TRUE(s.refusal) << c.what;
            EXPECT_EQ(s.refusal->title + " | " + s.refusal->text, c.refusal) << c.what;
        }
    }
}

TEST_F(ComposerModel, DeletedRowsTakeTheirSamplesAlongAndBulkTools) {
    // The held key has the form "passage // type_level", so it matches a row only while passage,
    // type and level all agree.
    ModelHarness h({"1", "2", "3", "4", "5"}, 5, {"3 // 빈칸추론_Normal"});
    auto& m = h.model;
    m.copy_question_contents = {{2, "sample of row 2"}, {3, "sample of row 3"}, {5, "sample of row 5"}};
    // Index 1 is row 2. Its sample goes with it, and the later ones move down by one: key 3
    // becomes 2 and key 5 becomes 4.
    m.delete_row(1);
    EXPECT_EQ(m.row_count(), 4);
    EXPECT_EQ(m.row(1).passage, "3");
    EXPECT_EQ(m.copy_question_contents, (std::map<int, QString>{{2, "sample of row 3"}, {4, "sample of row 5"}}));

    // "수동" follows the key: "난이도 전부 Hard" changes the key, and the mark no longer applies.
    for (int i = 0; i < 4; ++i) m.set_type(i, "빈칸추론");
    // Row index 1 now holds passage 3 with 빈칸추론 at Normal, exactly the held key.
    EXPECT_TRUE(m.row(1).manual);
    // Row 0 gets a type without Hard, to show that all_hard leaves such a row at Normal.
    m.set_type(0, "주제");
    m.all_hard();
    EXPECT_FALSE(m.row(1).manual);
    EXPECT_EQ(m.row(1).level, "Hard");
    EXPECT_EQ(m.row(0).level, "Normal");

    // The bulk tools return a message only when they cannot act, so an empty result means success.
    EXPECT_FALSE(m.apply_first_type_to_all());
    for (const auto& r : m.rows()) EXPECT_EQ(r.type, "주제");

    // Two generators with the same seed must give the same types, so the draw may depend on
    // nothing but the generator passed in.
    std::mt19937 a(5), b(5);
    EXPECT_FALSE(m.random_types(a));
    // `auto` makes a copy, so the second draw cannot change the rows it is compared with.
    const auto first = m.rows();
    EXPECT_FALSE(m.random_types(b));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.row(i).type, first[static_cast<size_t>(i)].type);

    ModelHarness empty({}, 0);
    EXPECT_EQ(empty.model.apply_first_type_to_all()->text, "추가된 문제가 없습니다.");
    // This model has passages but neither types nor rows, and the message is about the types: the
    // empty list is reported before anything is drawn.
    ManualMocktestModel no_types({"1"}, {}, {}, {});
    EXPECT_EQ(no_types.random_types(a)->text, "실모 문제유형 목록이 비어있습니다.");
}

TEST_F(ComposerModel, PresetsFileSaveOverwriteApplyAndDelete) {
    QDir().mkpath(app_data_dir());
    const QString path = app_data_file(MANUAL_MOCKTEST_PRESETS_FILE);
    RecordingUi ui;
    ManualMocktestPresets presets(path, ui);
    EXPECT_TRUE(presets.names().isEmpty());

    ModelHarness two({"1", "2"}, 2);
    two.model.set_type(0, "빈칸추론");
    two.model.set_level(0, "Hard");
    two.model.set_type(1, "순서");
    EXPECT_FALSE(presets.save("  ", two.model.preset_of_rows(), ui));
    // The name is trimmed before use: two blanks count as no name, and " 둘 " is stored as "둘".
    EXPECT_TRUE(presets.save(" 둘 ", two.model.preset_of_rows(), ui));
    EXPECT_TRUE(presets.save("A", ojson{{"types", {"주제"}}, {"hardness", {"Normal"}}}, ui));
    // The name exists already, so save asks first. On a "no" it returns false and the stored entry
    // stays, as the file contents below confirm.
    ui.answer = false;
    EXPECT_FALSE(presets.save("둘", ojson{{"types", ojson::array()}, {"hardness", ojson::array()}}, ui));
    // The complete list of boxes: loading with no preset file showed nothing, and neither did the
    // declined overwrite.
    EXPECT_EQ(ui.shown, (std::vector<QString>{"Warning | 프리셋 이름을 입력해주세요.", "Success | 프리셋 '둘'이(가) 저장되었습니다.",
                                             "Success | 프리셋 'A'이(가) 저장되었습니다."}));
    EXPECT_EQ(ui.asked, (std::vector<QString>{"Overwrite | 프리셋 '둘'을(를) 덮어쓰시겠습니까?"}));

    // Indent 4, Korean as it is, names in the order they were first saved.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Compared as text, so indent and key order count. ordered_json keeps insertion order; a
    // sorting json type would put "A" before "둘" and "hardness" before "types".
    EXPECT_EQ(text.toStdString(), ojson({{"둘", {{"types", {"빈칸추론", "순서"}}, {"hardness", {"Hard", "Normal"}}}},
                                         {"A", {{"types", {"주제"}}, {"hardness", {"Normal"}}}}})
                                      .dump(4));
    RecordingUi again;
    // A second object on the same path has to read the names back from disk.
    EXPECT_EQ(ManualMocktestPresets(path, again).names(), (QStringList{"둘", "A"}));

    // A two-entry preset on four rows: rows 3 and 4 get the first type at "Normal".
    ModelHarness four({"1", "2", "3", "4"}, 4);
    // The rows start at 추론 and Hard, so that the fallback to the first type at Normal shows up as
    // a change.
    for (int i = 0; i < 4; ++i) {
        four.model.set_type(i, "추론");
        four.model.set_level(i, "Hard");
    }
    four.model.apply_preset(*presets.find("둘"));
    EXPECT_EQ(four.model.row(0).type, "빈칸추론");
    EXPECT_EQ(four.model.row(0).level, "Hard");
    EXPECT_EQ(four.model.row(1).type, "순서");
    for (int i : {2, 3}) {
        EXPECT_EQ(four.model.row(i).type, 실모rows.first());
        EXPECT_EQ(four.model.row(i).level, "Normal");
        EXPECT_EQ(four.model.row(i).passage, QString::number(i + 1));  // passages untouched
    }

    ui.shown.clear();
    ui.asked.clear();
    ui.answer = true;
    EXPECT_FALSE(presets.remove(QString(), ui));
    EXPECT_FALSE(presets.remove(PRESET_PROMPT, ui));  // no saved name: nothing asked
    EXPECT_TRUE(presets.remove("둘", ui));
    EXPECT_EQ(presets.names(), QStringList{"A"});
    // One warning for the empty name and none for the prompt text; only the real name led to a
    // question and a deletion.
    EXPECT_EQ(ui.shown, (std::vector<QString>{"Warning | 삭제할 프리셋을 선택해주세요.", "Deleted | 프리셋 '둘'이(가) 삭제되었습니다."}));
    EXPECT_EQ(ui.asked, (std::vector<QString>{"Confirm Delete | 프리셋 '둘'을(를) 삭제하시겠습니까?"}));

    // A file that is no JSON: the error box and no presets.
    QFile broken(path);
    // WriteOnly truncates, so the saved presets are gone. The close below flushes the text before
    // the file is read again.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{not json");
    broken.close();
    RecordingUi bad;
    EXPECT_TRUE(ManualMocktestPresets(path, bad).names().isEmpty());
    EXPECT_EQ(bad.shown, std::vector<QString>{"Error | 프리셋 파일을 불러오는 중 오류가 발생했습니다."});
}

// ---- the window ----

TEST_F(ComposerWindow, LayoutRowsAndTheirWidgets) {
    make_queue({{"1", "P1"}, {"2", "P2"}, {"3", "P3"}});
    ManualMocktestPopup& p = open(3);
    EXPECT_EQ(p.windowTitle(), "실전모의고사 수동출제");
    EXPECT_EQ(p.minimumSize(), QSize(690, 500));
    EXPECT_EQ(p.row_count(), 3);
    EXPECT_EQ(passage(1)->currentText(), "1");
    EXPECT_EQ(passage(3)->currentText(), "3");
    EXPECT_EQ(type(1)->currentText(), 실모rows.first());
    EXPECT_FALSE(level(1)->isEnabled());  // 어휘3단계 has no Hard
    EXPECT_EQ(status(1)->text(), "자동");

    // A type with Hard: level offered; "+" copies the last row's type and level.
    test::choose_with_keys(type(3), "빈칸추론");
    EXPECT_TRUE(level(3)->isEnabled());
    test::choose_with_keys(level(3), "Hard");
    QTest::mouseClick(button("add_row"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(p.row_count(), 4);
    EXPECT_EQ(type(4)->currentText(), "빈칸추론");
    EXPECT_EQ(level(4)->currentText(), "Hard");
    // The fourth row finds no passage left. That state is index -1 with NO_PASSAGE as the
    // placeholder, not an entry of the list.
    EXPECT_EQ(passage(4)->currentIndex(), -1);
    EXPECT_EQ(passage(4)->placeholderText(), NO_PASSAGE);
    // A type without Hard: "Normal" alone, disabled.
    test::choose_with_keys(type(4), "제목");
    EXPECT_EQ(level(4)->currentText(), "Normal");
    EXPECT_FALSE(level(4)->isEnabled());
    EXPECT_FALSE(option(4)->isEnabled());
    EXPECT_EQ(p.row_type(4), "제목");

    // "옵션" reads the row when pressed and hands the mock-test arguments to the launcher.
    test::choose_with_keys(type(2), "함축의미");
    // Row 2 began with passage 2. The launch must report "3", which shows that the row is read at
    // the press and not when the button was made.
    test::choose_with_keys(passage(2), "3");
    QTest::mouseClick(option(2), Qt::LeftButton);
    test::choose_with_keys(type(1), "요지");
    QTest::mouseClick(option(1), Qt::LeftButton);
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].first, "함축의미_option");
    ASSERT_TRUE(launches[0].second);
    EXPECT_EQ(launches[0].second->수동출제할지문번호, "3");
    EXPECT_EQ(launches[0].second->row_idx, 2);
    EXPECT_EQ(launches[0].second->난이도, "Normal");
    EXPECT_EQ(launches[0].second->manual_mocktest_popup, &p);
    EXPECT_EQ(launches[1].first, "요지_option");
    // 요지 opens its dialog for the whole run, so its launcher gets no row arguments.
    EXPECT_FALSE(launches[1].second);
}

TEST_F(ComposerWindow, TheWheelScrollsTheRowsAndTurnsOnlyTheDropDownWithTheFocus) {
    std::vector<QStringList> queue;
    // Thirty rows are more than the window can show, which gives the scroll bar the range asserted
    // below.
    for (int i = 1; i <= 30; ++i) queue.push_back({QString::number(i), QStringLiteral("P%1").arg(i)});
    make_queue(queue);
    ManualMocktestPopup& p = open(30);
    test::choose_with_keys(type(2), "빈칸추론");  // a type whose level drop-down is enabled
    button("add_row")->setFocus();                // no drop-down has the focus
    auto* scroll = popup->findChild<QScrollArea*>("rows_scroll");
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    // Over each drop-down of a row: the list scrolls and the row keeps what it holds.
    for (QComboBox* box : {passage(2), type(2), level(2)}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // The level box of a type without Hard is disabled, so row 2 was given 빈칸추론 first;
        // otherwise this would stop at the third box.
        ASSERT_TRUE(box->isEnabled());
        const int before = bar->value();
        const QString shown = box->currentText();
        test::turn_wheel(box, -1);
        EXPECT_GT(bar->value(), before);
        EXPECT_EQ(box->currentText(), shown);
        EXPECT_FALSE(box->hasFocus());
        // Back to the top, so that each box starts from the same position and the last check can
        // expect 0.
        bar->setValue(0);
    }
    EXPECT_EQ(p.row_type(2), "빈칸추론");
    EXPECT_EQ(passage(2)->currentText(), "2");
    EXPECT_EQ(level(2)->currentText(), "Normal");

    // A drop-down that has the focus turns with the wheel, and the list stays where it is.
    type(3)->setFocus();
    ASSERT_TRUE(type(3)->hasFocus());
    // Read before the wheel turns: one step down moves the focused box to the following item.
    const QString next = type(3)->itemText(type(3)->currentIndex() + 1);
    test::turn_wheel(type(3), -1);
    EXPECT_EQ(type(3)->currentText(), next);
    EXPECT_EQ(p.row_type(3), next);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(ComposerWindow, StartRefusalsAndTheHandOver) {
    make_queue({{"1", "P1"}, {"2", "P2"}});
    // Count 4 with two passages: one warning naming rows 3 and 4.
    open(4);
    QTest::mouseClick(button("start"), Qt::LeftButton);
    EXPECT_EQ(lines(), QStringList{"경고 | 3, 4번 문제의 지문이 선택되지 않았습니다."});
    EXPECT_EQ(boxes[0].kind, ui::DialogKind::Warning);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(started.empty());

    // Deleting rows 4 and 3 leaves two rows that can start; Control+Return starts.
    QTest::mouseClick(remove(4), Qt::LeftButton);
    QTest::mouseClick(remove(3), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(popup->row_count(), 2);
    test::choose_with_keys(type(2), "빈칸추론");
    test::choose_with_keys(level(2), "Hard");
    // Row 2 is 빈칸추론 and not 동형문제, yet its sample is still part of the hand-over.
    popup->copy_question_contents()[2] = "[Passage]\nS";
    QTest::keyClick(popup.get(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].waiting, (QStringList{"1", "2"}));
    EXPECT_EQ(started[0].types, (QStringList{QString(실모rows.first()) + "_Normal", "빈칸추론_Hard"}));
    EXPECT_EQ(started[0].samples, (std::map<int, QString>{{2, "[Passage]\nS"}}));
    // An accepted start closes the window, whereas the refusal above left it open for corrections.
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(ComposerWindow, NoRowsAndEscapeCancels) {
    make_queue({{"1", "P1"}});
    open(0);
    EXPECT_EQ(popup->row_count(), 0);
    // Control+Return goes through the same checks as the start button, and the refusal keeps the
    // window open for the Escape that follows.
    QTest::keyClick(popup.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(lines(), QStringList{"경고 | " + kNoPassages});
    QTest::keyClick(popup.get(), Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(started.empty());

    // A 동형문제 row without the sample file is refused even with a sample of its own.
    boxes.clear();
    open(1);
    test::choose_with_keys(type(1), "동형문제");
    popup->copy_question_contents()[1] = "[Passage]\nOwn";
    QTest::mouseClick(button("start"), Qt::LeftButton);
    EXPECT_EQ(lines(), QStringList{"Info | " + kNoSample});
    QFile f(sample_path);
    // QFile does not create missing folders, so the folder has to be there before the open. The
    // QFile above only holds the path so far.
    QDir().mkpath(app_data_dir());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Passage]\nSaved");
    f.close();
    // The same popup accepts the start now: the sample file is looked for at each press, not once
    // at opening.
    QTest::mouseClick(button("start"), Qt::LeftButton);
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(ComposerWindow, DeletingARowKeepsTheSamplesOfTheOthers) {
    make_queue({{"1", "P1"}, {"2", "P2"}, {"3", "P3"}, {"4", "P4"}, {"5", "P5"}});
    open(5);
    for (int r = 1; r <= 5; ++r) popup->copy_question_contents()[r] = QStringLiteral("sample %1").arg(r);
    // Samples 1, 3, 4 and 5 remain, under keys 1 to 4, so key 2 now gives "sample 3".
    QTest::mouseClick(remove(2), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(popup->row_count(), 4);
    EXPECT_EQ(passage(2)->currentText(), "3");
    EXPECT_EQ(popup->copy_question_contents()[2], "sample 3");
    EXPECT_EQ(popup->copy_question_contents().size(), 4u);
    QStringList numbers;
    // The row number labels have no object name, so they are picked out as visible, unnamed labels
    // lying directly in rows_area.
    for (QLabel* l : popup->findChildren<QLabel*>())
        if (l->isVisible() && l->objectName().isEmpty() && l->parentWidget()->objectName() == "rows_area") numbers << l->text();
    // findChildren promises no row order, hence the sort. It sorts as text, which fits single
    // digits only: "10" would come before "2".
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3", "4"}));
}

TEST_F(ComposerWindow, StatusFollowsTheKeyAndTheOtherWindowsRefreshIt) {
    make_queue({{"1", "P1"}, {"2", "P2"}, {"3", "P3"}});
    open(3);
    for (int r = 1; r <= 3; ++r) test::choose_with_keys(type(r), "빈칸추론");
    // A manual placement for row 3 is saved, and its window refreshes the composer.
    manual.insert("3 // 빈칸추론_Normal");
    // Without arguments it recomputes the status of all rows. The key inserted above matches row 3
    // alone.
    popup->update_current_status_label수동실모();
    EXPECT_EQ(status(3)->text(), "수동");
    EXPECT_EQ(status(1)->text(), "자동");
    EXPECT_NE(status(3)->styleSheet(), status(1)->styleSheet());
    // "난이도 전부 Hard": another key, "자동" again.
    QTest::mouseClick(button("all_hard"), Qt::LeftButton);
    EXPECT_EQ(level(3)->currentText(), "Hard");
    EXPECT_EQ(status(3)->text(), "자동");
    // One row from a given key.
    popup->update_current_status_label수동실모(1, "3 // 빈칸추론_Normal");
    EXPECT_EQ(status(1)->text(), "수동");

    // "1번 유형 전체 적용" and "유형 랜덤".
    test::choose_with_keys(type(1), "주제");
    QTest::mouseClick(button("first_type_to_all"), Qt::LeftButton);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(type(r)->currentText(), "주제");
    // Repeats the popup's draw with an equal seed: one uniform pick per row, from the top, over
    // the whole type list. An extra draw or another order in the popup breaks the match. Standard
    // libraries may map the same seed to different picks, so the expected types are computed here
    // instead of written out.
    popup->random_generator().seed(9);
    QTest::mouseClick(button("random_types"), Qt::LeftButton);
    std::mt19937 same(9);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(실모rows.size()) - 1);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(type(r)->currentText(), 실모rows[pick(same)]);
}

TEST_F(ComposerWindow, PresetsThroughTheBar) {
    make_queue({{"1", "P1"}, {"2", "P2"}, {"3", "P3"}, {"4", "P4"}});
    open(2);
    test::choose_with_keys(type(1), "빈칸추론");
    test::choose_with_keys(level(1), "Hard");
    test::choose_with_keys(type(2), "순서");
    auto* name = popup->findChild<QLineEdit*>("preset_name");
    auto* combo = popup->findChild<QComboBox*>("preset_combo");
    EXPECT_EQ(name->placeholderText(), "저장할 프리셋 이름");
    EXPECT_EQ(combo->count(), 0);
    // Typed as a Korean keyboard sends it: key events that carry the text.
    for (const QChar ch : QStringLiteral("둘"))
        QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::mouseClick(button("preset_save"), Qt::LeftButton);
    EXPECT_EQ(lines(), QStringList{"Success | 프리셋 '둘'이(가) 저장되었습니다."});
    // After a save the new preset is selected in the list and the name field is empty again.
    EXPECT_EQ(combo->currentText(), "둘");
    EXPECT_TRUE(name->text().isEmpty());

    // Another composer with four rows: the preset fills rows 1 and 2, rows 3 and 4 get the first type.
    popup.reset();
    boxes.clear();
    open(4);
    combo = popup->findChild<QComboBox*>("preset_combo");
    EXPECT_EQ(combo->placeholderText(), PRESET_PROMPT);
    EXPECT_EQ(combo->currentIndex(), -1);
    // All rows are set to 추론 first, so that the types the preset and the fallback bring in are
    // visible as changes.
    for (int r = 1; r <= 4; ++r) test::choose_with_keys(type(r), "추론");
    test::choose_with_keys(combo, "둘");
    EXPECT_EQ(type(1)->currentText(), "빈칸추론");
    EXPECT_EQ(level(1)->currentText(), "Hard");
    EXPECT_EQ(type(2)->currentText(), "순서");
    EXPECT_EQ(type(3)->currentText(), 실모rows.first());
    EXPECT_EQ(level(4)->currentText(), "Normal");
    EXPECT_EQ(passage(3)->currentText(), "3");

    // One answer, for the confirmation. The "Deleted" box after it finds the queue empty and gets
    // the default.
    answers = {true};
    QTest::mouseClick(button("preset_delete"), Qt::LeftButton);
    EXPECT_EQ(lines(), (QStringList{"Confirm Delete | 프리셋 '둘'을(를) 삭제하시겠습니까?", "Deleted | 프리셋 '둘'이(가) 삭제되었습니다."}));
    EXPECT_EQ(combo->count(), 0);
}
