// The passage editor end to end through the real main window: "Editor", pasted text,
// '삭제 실행', '분류 실행', a cell edited, Mod-Return; the file's "대기열" read back by openpyxl.
#include "main_frame_support.h"

#include "shared/constants.h"
#include "support/passage_editor.h"
#include "support/python_peer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace sorvik::test {
namespace {

// Adds the two ends of the tested path to the main window fixture: text put into an editor opened
// by its button, and the saved workbook read in a separate Python process. Tests call build()
// before open_editor_with(), which uses frame and root.
class PassageEditorEndToEnd : public MainFrameFixture {
protected:
    // "대기열" as openpyxl reads it: each row's values, blanks as empty texts, trailing blanks cut.
    Rows waiting_sheet_by_openpyxl(const QString& path) {
        // str() makes a number and its text compare equal, so 2 and "2" both arrive as "2". The
        // JSON goes out as bytes, because print() would encode the Korean text in whatever
        // encoding the output stream has.
        const auto py = run_python(R"(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["대기열"]
rows = [["" if v is None else str(v) for v in r] for r in ws.iter_rows(values_only=True)]
sys.stdout.buffer.write(json.dumps(rows, ensure_ascii=False).encode())
)",
                                   {path});
        EXPECT_EQ(py.exit_code, 0) << py.err.constData();
        Rows out;
        for (const QJsonValue& r : QJsonDocument::fromJson(py.out).array()) {
            QStringList row;
            // openpyxl gives every row the width of the widest one, so the blanks are cut from the
            // end; a blank between two values stays.
            for (const QJsonValue& v : r.toArray()) row << v.toString();
            while (!row.isEmpty() && row.back().isEmpty()) row.removeLast();
            out.push_back(row);
        }
        return out;
    }
    // Aims at the indicator near the left edge, because a stretched box ignores clicks beyond its
    // label and the default click, at the widget's middle, could miss.
    static void tick(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(9, b->height() / 2)); }

    // "Editor" in the main window, then the text pasted into its text box; null when no editor opened.
    passages::ui::NewWindowApp* open_editor_with(const QString& text) {
        QTest::mouseClick(frame->editor_button, Qt::LeftButton);
        passages::ui::NewWindowApp* editor = find_passage_editor(root.get());
        // ASSERT cannot be used in a function that returns a value, so a missing editor comes back
        // as null and the tests stop on it.
        EXPECT_NE(editor, nullptr);
        if (!editor) return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
        QTest::mouseClick(editor->edit_box->viewport(), Qt::LeftButton);
        editor->edit_box->insertPlainText(text);
        return editor;
    }
};

TEST_F(PassageEditorEndToEnd, PastedExamTextBecomesRowsOfTheWaitingSheet) {
    const QString path = reopenable_workbook();
    build();
    ASSERT_EQ(runtime().excel_file, path);
    // An earlier edit of "대기열" in the main grid: the first passage deleted.
    frame->treeview_widget->select_ids({frame->treeview().rows()[0].id});
    frame->delete_row();
    ASSERT_EQ(frame->treeview().rows()[0].values.value(0), "2");

    passages::ui::NewWindowApp* editor = open_editor_with(
        "18번\n다음 글의 요지로 가장 적절한 것은?\nTeachers  plan lessons carefully.\nThey review every  answer.\n\n"
        "19번\n윗글의 제목으로 가장 적절한 것은?\nStudents read the passage twice.\n");
    ASSERT_NE(editor, nullptr);
    editor->tabs->setCurrentIndex(1);
    tick(editor->check01);
    tick(editor->check02);
    tick(editor->check08);
    QTest::mouseClick(editor->delete_button, Qt::LeftButton);
    // The number lines stay. The question lines, the blank line and the doubled spaces are gone:
    // "Teachers  plan" becomes "Teachers plan".
    EXPECT_EQ(editor->edit_box->toPlainText(),
              "18번\nTeachers plan lessons carefully.\nThey review every answer.\n19번\nStudents read the passage twice.\n");

    editor->tabs->setCurrentIndex(0);
    QTest::mouseClick(editor->split_button, Qt::LeftButton);
    ASSERT_EQ(editor->preview.row_count(), 2);

    // The second passage number edited in its popup.
    editor->tree_view->select_ids({editor->preview.rows()[1].id});
    // Row 1, column 0 is the second passage's number; visualRect() is in viewport coordinates, so
    // the double click goes to the viewport.
    const QRect cell = editor->tree_view->visualRect(editor->tree_view->table()->index(1, 0));
    QTest::mouseDClick(editor->tree_view->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(editor->popup);
    auto* text = editor->popup->findChild<QPlainTextEdit*>("cell_text");
    text->selectAll();
    QTest::keyClicks(text, "19-1");
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(editor->preview.rows()[1].values[0], "19-1");

    // Drops the messages of earlier saves, so that indexOf() below finds the one for this
    // delivery.
    logs->clear();
    QTest::keyClick(editor->tree_view, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // processEvents() outside an event loop leaves deferred deletions queued, so they are sent
    // here; otherwise the closed editor could still be found. The editor pointer must not be used
    // after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(find_passage_editor(root.get()), nullptr);
    for (const auto& t : frame->menubutton_tooltips) EXPECT_TRUE(t->is_bound());

    // The rows left after the deletion come first and the delivered ones follow. A passage's
    // number line becomes the first column and its text the second, line break included.
    const Rows want = {{"2", "Second passage."},
                       {"3", "Third passage."},
                       {"18번", "Teachers plan lessons carefully.\nThey review every answer."},
                       {"19-1", "Students read the passage twice."}};
    EXPECT_EQ(waiting_sheet_by_openpyxl(path), want);
    const QStringList m = logs->messages();
    const qsizetype i = m.indexOf("★[알림] 저장 성공");
    // indexOf() gives -1 when the message is missing; the next check keeps i + 4 inside the list.
    ASSERT_GE(i, 0);
    ASSERT_LT(i + 4, m.size());
    EXPECT_EQ(m[i + 1], QStringLiteral("(파일 경로: %1)").arg(path));
    EXPECT_EQ(m[i + 2], "삭제/덮어쓰기 주의!");
    EXPECT_EQ(m[i + 3], "★Make Questions를 클릭하여 출제를 시작하세요.");
    EXPECT_EQ(m[i + 4], "");
    EXPECT_EQ(frame->filepath_label(), QStringLiteral("현재 파일 경로: %1").arg(path));
    EXPECT_EQ(frame->treeview().rows()[3].values.value(0), "19-1");

    // The main grid's undo does not take the delivered rows back.
    frame->undo();
    // The same rows again, starting at 2: the undo does not restore the deleted first passage
    // either.
    EXPECT_EQ(waiting_sheet_by_openpyxl(path), want);
    EXPECT_EQ(frame->treeview().rows()[3].values.value(0), "19-1");
}

// Three pasted exam questions: '정답 채우기', '편집 실행', '분류 실행', '저장'; the filled passages
// stand in the file's "대기열".
TEST_F(PassageEditorEndToEnd, AnswerFillingThenTheSplitterThenTheWaitingSheet) {
    const QString path = reopenable_workbook();
    build();
    passages::ui::NewWindowApp* editor = open_editor_with(
        "[문제] 31\n다음 빈칸에 들어갈 말로 가장 적절한 것은?\nA good night of ___ helps memory.\n① sleep\n② food\n정답 1\n"
        "[문제] 32\n글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳은?\nBut the rain came.\n"
        "We set out early. ( ① ) The road was dry. ( ② ) We got wet.\n정답 2\n"
        "[문제] 33\n주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오.\nBirds build nests.\n"
        "(A) Then they lay eggs.\n(B) First they find twigs.\n(C) The chicks hatch.\n정답 ②\n");
    ASSERT_NE(editor, nullptr);
    editor->tabs->setCurrentIndex(1);
    tick(editor->편집기_radio_var->button(3));
    QTest::mouseClick(editor->edit_button, Qt::LeftButton);
    // In 31, answer 1 puts "sleep" in the blank. In 32, answer 2 puts the given sentence at ②,
    // after "The road was dry." In 33, answer ② stands for the order B, A, C.
    EXPECT_EQ(editor->edit_box->toPlainText(),
              "문제 31\nA good night of sleep helps memory.\n문제 32\nWe set out early. The road was dry. But the rain came. "
              "We got wet.\n문제 33\nBirds build nests. First they find twigs. Then they lay eggs. The chicks hatch.");

    editor->tabs->setCurrentIndex(0);
    QTest::mouseClick(editor->split_button, Qt::LeftButton);
    ASSERT_EQ(editor->preview.row_count(), 3);
    QTest::mouseClick(editor->save_button, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(find_passage_editor(root.get()), nullptr);
    const Rows rows = waiting_sheet_by_openpyxl(path);
    // Keeps rows.end() - 3 valid; only the last three rows are compared, so what the workbook held
    // before does not matter.
    ASSERT_GE(rows.size(), 3u);
    const Rows last(rows.end() - 3, rows.end());
    EXPECT_EQ(last, (Rows{{"문제 31", "A good night of sleep helps memory."},
                          {"문제 32", "We set out early. The road was dry. But the rain came. We got wet."},
                          {"문제 33", "Birds build nests. First they find twigs. Then they lay eggs. The chicks hatch."}}));
}

}  // namespace
}  // namespace sorvik::test
