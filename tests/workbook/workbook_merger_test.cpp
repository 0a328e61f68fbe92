// "Excel Merger Tool" through its buttons, list and file dialogs against real workbooks: the
// merge rules, the checks of the output file (by file identity), exactly one box per outcome,
// and the output read back by the store and by python3-openpyxl.
#include "tool_window_fixture.h"

#include "workbook/sheet_sorting.h"
#include "workbook/workbook_merger.h"
#include "platform/xlsx_test_util.h"
#include "workbook/ui/workbook_merger_window.h"

#include <QListWidget>
#include <QPushButton>

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;
using workbook::ui::ExcelMergerApp;

namespace {

class Merger : public ToolWindowTest {
protected:
    QPointer<ExcelMergerApp> open_merger() {
        QPointer<ExcelMergerApp> w = new ExcelMergerApp(*grid, nullptr);
        w->open_window();
        return w;
    }
    // "Add Excel Files" with these paths chosen in the dialog.
    void add(ExcelMergerApp* w, const QStringList& paths) {
        answers.push_back(paths);
        QTest::mouseClick(w->add_button, Qt::LeftButton);
    }
    // "Save" with this name chosen (none: Cancel).
    void save_as(ExcelMergerApp* w, const QString& name, bool overwrite = true) {
        save_name = name;
        yes = overwrite;
        QTest::mouseClick(w->save_button, Qt::LeftButton);
    }
    static QStringList listed(ExcelMergerApp* w) {
        QStringList out;
        for (int i = 0; i < w->file_list->count(); ++i) out << w->file_list->item(i)->text();
        return out;
    }
    void select_row(ExcelMergerApp* w, int row) {
        QListWidgetItem* item = w->file_list->item(row);
        ASSERT_TRUE(item);
        QTest::mouseClick(w->file_list->viewport(), Qt::LeftButton, {}, w->file_list->visualItemRect(item).center());
        ASSERT_TRUE(item->isSelected());
    }
    void SetUp() override {
        ToolWindowTest::SetUp();
        sorvik::ui::set_dialog_responder([this](const sorvik::ui::DialogCall& c) {
            dialogs.calls.push_back(c);
            sorvik::ui::DialogAnswer a;
            if (c.kind == sorvik::ui::DialogKind::OpenFiles && !answers.empty()) {
                a.paths = answers.front();
                answers.pop_front();
            }
            if (c.kind == sorvik::ui::DialogKind::SaveFile && !save_name.isEmpty()) a.paths = {save_name};
            if (c.kind == sorvik::ui::DialogKind::AskYesNo) a.choice = yes;
            return a;
        });
    }
    std::deque<QStringList> answers;
    QString save_name;
    bool yes = true;
};

TEST_F(Merger, ThreeInputsStackedPerNameInTheStandardOrder) {
    const QString a = file("a.xlsx"), b = file("b.xlsx"), c = file("c.xlsx");
    Rows thirty;
    for (int i = 1; i <= 10; ++i) thirty.push_back({QString::number(i), "A" + QString::number(i)});
    make_workbook(a, {{"대기열", thirty}, {"빈칸추론_Normal", {cells({"1", "P", "Q", "②", "E", "extra F"})}}});
    // 30 rows of which the last 20 are blank: the file holds formatted blank rows.
    ASSERT_TRUE(workbook_store()
                    .modify(a,
                            [](WorkbookEdit& e) -> platform::xlsx::Status {
                                auto content = e.read_sheet("대기열");
                                if (!content) return content.error();
                                for (int r = 11; r <= 30; ++r) content->at(r, 2).wrap = true;
                                return e.replace_sheet("대기열", std::move(content).value());
                            })
                    .ok());
    make_workbook(b, {{"빈칸추론_Normal", {cells({"2", "P2", "Q2"}), cells({"", ""}), cells({"3", "P3"})}},
                      {"대기열", {cells({"B1", "BP"})}}});
    put_numbers(b, "빈칸추론_Normal", {{1, 1, 2}});
    make_workbook(c, {{"요지_Normal", {cells({"9", "P9"})}}, {"내 시트", {cells({"x"})}}, {"대기열", {cells({"C1"})}}});

    auto w = open_merger();
    EXPECT_EQ(w->windowTitle(), "Excel Merger Tool");
    EXPECT_EQ(w->size(), QSize(640, 300));
    EXPECT_EQ(w->minimumSize(), QSize(640, 300));
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->file_list->selectionMode(), QAbstractItemView::SingleSelection);
    add(w, {c, a});
    add(w, {b});
    const auto* open_call = dialogs.last(sorvik::ui::DialogKind::OpenFiles);
    ASSERT_TRUE(open_call);
    EXPECT_EQ(open_call->title, "Select Excel Files");
    EXPECT_EQ(open_call->filter, "Excel files (*.xlsx);;All files (*.*)");
    EXPECT_EQ(listed(w), QStringList({c, a, b}));
    // c first to the end: a, b, c.
    select_row(w, 0);
    QTest::mouseClick(w->down_button, Qt::LeftButton);
    EXPECT_EQ(listed(w), QStringList({a, c, b}));
    EXPECT_TRUE(w->file_list->selectedItems().isEmpty());
    QTest::mouseClick(w->down_button, Qt::LeftButton);  // no selection: nothing
    EXPECT_EQ(listed(w), QStringList({a, c, b}));
    select_row(w, 2);
    QTest::mouseClick(w->up_button, Qt::LeftButton);
    EXPECT_EQ(listed(w), QStringList({a, b, c}));
    select_row(w, 0);
    QTest::mouseClick(w->up_button, Qt::LeftButton);  // the first up: nothing
    EXPECT_EQ(listed(w), QStringList({a, b, c}));
    select_row(w, 2);
    QTest::mouseClick(w->down_button, Qt::LeftButton);  // the last down: nothing
    EXPECT_EQ(listed(w), QStringList({a, b, c}));

    dialogs.calls.clear();
    const QString out = file("합본");
    save_as(w, out);
    const auto* save_call = dialogs.last(sorvik::ui::DialogKind::SaveFile);
    ASSERT_TRUE(save_call);
    EXPECT_EQ(save_call->title, "Select Output File and Start Merging");
    EXPECT_EQ(save_call->filter, "Excel files (*.xlsx)");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Success") << boxes()[0].text.toStdString();
    EXPECT_EQ(boxes()[0].text, "파일이 성공적으로 통합되었습니다.");
    const QString merged = out + ".xlsx";
    EXPECT_EQ(sheet_names(merged), QStringList({"대기열", "빈칸추론_Normal", "요지_Normal", "내 시트"}));
    // 10 rows of a (its blank tail left out), then b's, then c's.
    QStringList queue = column_a(sheet_texts(merged, "대기열"));
    EXPECT_EQ(queue.size(), 12);
    EXPECT_EQ(queue.mid(9), QStringList({"10", "B1", "C1"}));
    // Every column, the blank row between rows kept, the number still a number.
    const Rows blanks = sheet_texts(merged, "빈칸추론_Normal");
    EXPECT_EQ(column_a(blanks), QStringList({"1", "2", "", "3"}));
    EXPECT_EQ(blanks[0].value(5), "extra F");
    EXPECT_EQ(cell_type(merged, "빈칸추론_Normal", 2, 1), platform::xlsx::CellType::Number);
    EXPECT_EQ(column_a(sheet_texts(merged, "요지_Normal")), QStringList({"9"}));
    const QJsonObject view = openpyxl_view(merged);
    EXPECT_EQ(json_texts(view["sheets"]), QStringList({"대기열", "빈칸추론_Normal", "요지_Normal", "내 시트"}));
    EXPECT_EQ(json_texts(view["빈칸추론_Normal"].toObject()["a"]), QStringList({"1", "2", "", "3"}));
    for (const char* s : {"대기열", "빈칸추론_Normal", "요지_Normal", "내 시트"}) {
        const QJsonArray widths = view[s].toObject()["widths"].toArray();
        const double want[5] = {10, 80, 80, 20, 60};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(widths[i].toDouble(), want[i]) << s;
    }
    // The window stays, its list unchanged; the inputs were only read.
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(listed(w), QStringList({a, b, c}));

    // The same file twice: each of its sheets twice over. The existing output is replaced after Yes.
    QTest::mouseClick(w->clear_button, Qt::LeftButton);
    EXPECT_TRUE(listed(w).isEmpty());
    add(w, {b, b});
    dialogs.calls.clear();
    save_as(w, merged);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Success");
    EXPECT_EQ(dialogs.count(sorvik::ui::DialogKind::AskYesNo), 1);
    EXPECT_EQ(dialogs.last(sorvik::ui::DialogKind::AskYesNo)->title, "파일 존재");
    EXPECT_EQ(column_a(sheet_texts(merged, "빈칸추론_Normal")), QStringList({"2", "", "3", "2", "", "3"}));
    EXPECT_EQ(sheet_names(merged), QStringList({"대기열", "빈칸추론_Normal"}));
    w->close();
    settle();
}

TEST_F(Merger, OutputChecksInOrderAndOneBoxPerOutcome) {
    const QString a = file("과제.xlsx");  // the fixture's workbook, open in the grid
    const QString b = file("둘째.xlsx");
    make_workbook(b, {{"대기열", {cells({"1"})}}});
    auto w = open_merger();
    // An empty list still asks for a name first, then warns.
    save_as(w, file("빈 목록.xlsx"));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].kind, sorvik::ui::DialogKind::Warning);
    EXPECT_EQ(boxes()[0].title, "경고");
    EXPECT_EQ(boxes()[0].text, "병합하기 전에 파일을 추가해주세요.");
    EXPECT_FALSE(QFileInfo::exists(file("빈 목록.xlsx")));
    dialogs.calls.clear();
    // Cancel: nothing.
    add(w, {b});
    save_as(w, QString());
    EXPECT_TRUE(boxes().empty());

    // An input as output, also spelt in NFD or another letter case; the open workbook likewise.
    const QByteArray b_before = bytes_of(b), a_before = bytes_of(a);
    for (const QString& name : {b, b.normalized(QString::NormalizationForm_D), file("둘째.XLSX"), file("둘째")}) {
        dialogs.calls.clear();
        save_as(w, name);
        ASSERT_EQ(boxes().size(), 1u) << name.toStdString();
        EXPECT_EQ(boxes()[0].title, "경고");
        EXPECT_EQ(boxes()[0].text, "입력 파일과 동일한 이름으로 병합 파일을 저장할 수 없습니다. 다른 이름을 선택해주세요.");
        EXPECT_EQ(dialogs.count(sorvik::ui::DialogKind::AskYesNo), 0);
    }
    for (const QString& name : {a, a.normalized(QString::NormalizationForm_D)}) {
        dialogs.calls.clear();
        save_as(w, name);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].title, "경고");
        EXPECT_EQ(boxes()[0].text, "현재 작업중인 파일에는 병합 파일을 저장할 수 없습니다. 다른 이름을 선택해주세요.");
    }
    EXPECT_EQ(listed(w), QStringList({b}));
    EXPECT_EQ(bytes_of(b), b_before);
    EXPECT_EQ(bytes_of(a), a_before);

    // An existing file: "No" keeps it; one that cannot be written is "파일 사용 중".
    const QString other = file("다른.xlsx");
    make_workbook(other, {{"대기열", {cells({"keep"})}}});
    const QByteArray other_before = bytes_of(other);
    dialogs.calls.clear();
    save_as(w, other, false);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(bytes_of(other), other_before);
    QFile::setPermissions(other, QFileDevice::ReadOwner);
    if (!file_writable(other)) {
        save_as(w, other, true);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].title, "파일 사용 중");
        EXPECT_EQ(boxes()[0].text, "이 파일이 현재 다른 프로그램에서 열려 있습니다. 파일을 닫거나 다른 파일을 선택해주세요.");
        EXPECT_EQ(bytes_of(other), other_before);
    }
    QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A first input that is not a workbook: only the "Failed to read" box, and no file.
    const QString broken = not_a_workbook("깨진.xlsx");
    QTest::mouseClick(w->clear_button, Qt::LeftButton);
    add(w, {broken, b});
    dialogs.calls.clear();
    save_as(w, file("새 합본.xlsx"));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Error");
    EXPECT_TRUE(boxes()[0].text.startsWith("Failed to read " + broken + ": ")) << boxes()[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file("새 합본.xlsx")));

    // A failure while writing the output leaves a file it was to replace as it was, and no
    // temporary file beside it.
    QTest::mouseClick(w->clear_button, Qt::LeftButton);
    add(w, {b});
    fail_saves();
    dialogs.calls.clear();
    save_as(w, other, true);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Error");
    EXPECT_TRUE(boxes()[0].text.startsWith("Failed to process the output workbook: ")) << boxes()[0].text.toStdString();
    EXPECT_EQ(bytes_of(other), other_before);
    const QStringList left = QDir(home.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& n : left) EXPECT_FALSE(n.endsWith(".tmp")) << n.toStdString();
    QTest::keyClick(w.data(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(w.isNull());
}

TEST_F(Merger, NamesDifferingInLetterCaseBecomeOneSheet) {
    const QString a = file("a.xlsx"), b = file("b.xlsx");
    make_workbook(a, {{"대기열", {cells({"1"})}}, {"Words", {cells({"a"})}}});
    make_workbook(b, {{"대기열", {cells({"2"})}}, {"WORDS", {cells({"b"})}}});
    const ToolMessage m = merge_excel_files(workbook_store(), {a, b}, file("out.xlsx"));
    EXPECT_EQ(m.title, "Success") << m.text.toStdString();
    EXPECT_EQ(sheet_names(file("out.xlsx")), QStringList({"대기열", "Words"}));
    EXPECT_EQ(column_a(sheet_texts(file("out.xlsx"), "Words")), QStringList({"a", "b"}));
}

// The output is built a few sheets at a time: inputs with different sheets in different orders,
// more sheets than are read at once, give each output sheet the rows of every input in list
// order; an input whose later sheet cannot be read fails the merge naming that sheet, and no
// output is written.
TEST_F(Merger, ManySheetsInDifferentSetsAndOrders) {
    const QString a = file("a.xlsx"), b = file("b.xlsx"), c = file("c.xlsx");
    const QStringList types = {"대기열", "어휘1단계_Normal", "빈칸추론_Normal", "빈칸추론_Hard", "요지_Normal",
                               "제목_Normal", "순서_Normal", "삽입_Normal", "주제_Normal", "커스텀 시트"};
    // a: every sheet; b: every other one, backwards; c: a few, in another order.
    auto sheets_of = [](const QString& input, const QStringList& names) {
        std::vector<std::pair<QString, std::vector<QStringList>>> out;
        for (const QString& n : names)
            out.push_back({n, {QStringList{input + " " + n + " 1", "P"}, QStringList{}, QStringList{input + " " + n + " 3"}}});
        return out;
    };
    QStringList b_names;
    for (qsizetype i = types.size() - 1; i >= 0; i -= 2) b_names << types[i];
    const QStringList c_names = {"주제_Normal", "대기열", "빈칸추론_Hard"};
    make_workbook(a, sheets_of("a", types));
    make_workbook(b, sheets_of("b", b_names));
    make_workbook(c, sheets_of("c", c_names));
    const QString out = file("합본.xlsx");
    const ToolMessage m = merge_excel_files(workbook_store(), {a, b, c}, out);
    ASSERT_EQ(m.title, "Success") << m.text.toStdString();
    EXPECT_EQ(sheet_names(out), sorted_by_sheet_order(types));
    for (const QString& n : types) {
        QStringList want;
        for (const auto& [input, names] : {std::pair{QString("a"), types}, std::pair{QString("b"), b_names},
                                          std::pair{QString("c"), c_names}})
            if (names.contains(n)) want << input + " " + n + " 1" << "" << input + " " + n + " 3";
        EXPECT_EQ(column_a(sheet_texts(out, n)), want) << n.toStdString();
    }

    // b's first sheet, the last of the output's order, does not parse.
    ASSERT_EQ(sorted_by_sheet_order(types).back(), b_names.front());
    sorvik::test::xlsx::Parts broken;
    for (auto& [name, data] : sorvik::test::xlsx::read_zip(b))
        broken.push_back({name, name == "xl/worksheets/sheet1.xml" ? std::string("<worksheet><sheetData><row") : data});
    sorvik::test::xlsx::write_zip(b, broken);
    const QString second = file("둘째 합본.xlsx");
    const ToolMessage failed = merge_excel_files(workbook_store(), {a, b}, second);
    EXPECT_EQ(failed.title, "Error");
    EXPECT_TRUE(failed.text.startsWith("Failed to read sheet " + b_names.front() + " from " + b + ": "))
        << failed.text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(second));
}

}  // namespace
