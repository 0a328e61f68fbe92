// The export handover of the main window: its three checks, the save dialog, the layout that
// each export uses ("옵션 적용" ticked or not), what it remembers and when it closes the export
// window.
#include "main_frame_support.h"

#include "export/converter.h"
#include "export/extract_selection.h"
#include "export/ui/nothing_to_export_window.h"
#include "platform/docx.h"
#include "shared/ui/tooltips.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <map>

using namespace sorvik;
using sorvik::test::MainFrameFixture;
namespace docx = sorvik::platform::docx;
using json = nlohmann::ordered_json;

namespace {

// The marker opens the first line, so "QUESTION-ONE" gives "QUESTION-ONE text.", followed by the
// question and three choices on lines of their own.
QString blank_question(const QString& marker) {
    return marker + QStringLiteral(" text.\nWhich of the following fits?\n① a\n② b\n③ c");
}

// Replaces any earlier content, as WriteOnly truncates the file. It returns void because
// ASSERT_TRUE can be used only in such functions.
void write_file(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened reads as empty, so callers that must tell a missing file from an
// empty one check QFile::exists as well.
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file under a folder with a hash of its content.
std::map<QString, QByteArray> snapshot(const QString& folder) {
    // Keyed by full path, so two snapshots are equal only if no file was added, removed or changed
    // between them. Folders are not recorded.
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        out[p] = QCryptographicHash::hash(read_file(p), QCryptographicHash::Sha256);
    }
    return out;
}

QString styled_text(const docx::Document& doc, const QString& style) {
    for (const docx::Paragraph& p : doc.paragraphs())
        if (p.style_name() == style) return p.text();
    return QStringLiteral("<none>");
}

}  // namespace

// The tests call save_document_as directly with a plain widget as the export window. What the real
// window would supply comes from the members choice and passage_box, which a test may change after
// open_ready.
class ExportHandover : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        set_base_path_for_tests(QStringLiteral(SORVIK_SOURCE_DIR));
    }
    void TearDown() override {
        // The window is a child of the frame, so it is deleted while the frame still exists. If an
        // export has already destroyed it, the QPointer is null and delete does nothing.
        delete window.data();
        MainFrameFixture::TearDown();
        set_base_path_for_tests({});
    }

    // A workbook with one 빈칸추론 question for passage 1, reopened at start; the export
    // window's choice ticks its box; a user is logged in and an export window is open.
    void open_ready() {
        workbook = home.path() + "/수업/과제.xlsx";
        test::make_workbook(workbook, {{QStringLiteral("대기열"), {{"1", "First passage."}}},
                                       {QStringLiteral("빈칸추론_Normal"),
                                        {{"1", "First passage.", blank_question("QUESTION-ONE"), "②", "해설"}}}});
        // build() learns of the workbook only from this record, so it must be written first. The
        // asserts below confirm that the file was reopened with 대기열 selected.
        ASSERT_TRUE(workbook::write_last_saved_file(workbook));
        build();
        ASSERT_EQ(runtime().excel_file, workbook);
        ASSERT_EQ(frame->sheet_selector().current(), QStringLiteral("대기열"));
        runtime().is_logged_in = true;
        // Reads passage_box at the time of the call, so a test can set another passage after
        // open_ready and still affect the export.
        frame->global_text_input_to_extract = [this] { return passage_box; };
        window = new QWidget(frame);
        // A widget with a parent is embedded in it unless it has the Window flag. Changing the
        // flag hides a widget, so show() comes afterwards.
        window->setWindowFlag(Qt::Window);
        window->show();
        frame->extract_popup = window.data();
    }

    QString output(const QString& name = QStringLiteral("booklet.docx")) const { return home.path() + "/out/" + name; }

    // One export to `path` (the save dialog answers it; an empty path cancels).
    void export_to(const QString& path) {
        QDir().mkpath(home.path() + "/out");
        // Emptied so that the tests count only the dialogs of this export.
        dialogs.clear();
        if (!path.isEmpty()) next_paths = {path};
        frame->save_document_as(window.data(), choice);
        // An export that stops at a check never takes the path. Clearing it here keeps it from
        // answering a dialog of a later export.
        next_paths.clear();
    }

    std::vector<ui::DialogCall> of_kind(ui::DialogKind kind) const {
        std::vector<ui::DialogCall> out;
        for (const ui::DialogCall& c : dialogs)
            if (c.kind == kind) out.push_back(c);
        return out;
    }

    QStringList recent_folder_lines() const {
        // The first line is the folder and the second the file name. A missing file gives a list
        // with one empty string.
        return QString::fromUtf8(read_file(app_data_file("recent_folder.txt"))).split('\n');
    }

    // What the export window writes just before the handover.
    void write_record_from_fields() { frame->save_추출옵션_for_save_document_as(frame->export_settings_record()); }

    // Parsing throws if the record is missing or empty, so call this only after a record has been
    // written.
    json last_state() const {
        return json::parse(read_file(app_data_file("export_options_presets_last_state.json")).toStdString());
    }

    // Every value differs from the defaults that the tests expect, such as 나눔고딕 at 12 and 8
    // points, so a document shows which of the two layouts was used.
    void set_user_layout() {
        frame->selected_font_for_title = QStringLiteral("맑은 고딕");
        frame->selected_font_for_text = QStringLiteral("바탕");
        frame->size_heading = 14;
        frame->size_text = 9.5;
        frame->color_heading = QStringLiteral("#112233");
        frame->text_school_grade = QStringLiteral("2026 서울고 2학년");
    }

    QString workbook;
    QString passage_box = QStringLiteral("1");
    // The sheet name with its level is mapped to its tick, followed by the list of question types
    // without the level.
    booklet::ExportChoice choice{{{QStringLiteral("빈칸추론_Normal"), true}}, {QStringLiteral("빈칸추론")}};
    QPointer<QWidget> window;
};

TEST_F(ExportHandover, ChecksComeFirstInTheirOrder) {
    open_ready();
    struct Case {
        const char* text;
        std::function<void()> setup;
    };
    // As the failures add up, the messages give the order of the checks: in the third round the
    // user is logged out, no sheet is selected and no file is loaded, yet only the file is
    // reported. So the file is checked before the sheet, and the sheet before the login.
    const Case cases[] = {
        {"User is not logged in", [] { runtime().is_logged_in = false; }},
        {"No sheet selected", [this] { frame->sheet_selector().set_current(QString()); }},
        {"Excel file is not loaded", [] { runtime().excel_file.reset(); }},
    };
    for (const Case& c : cases) {  // each case keeps the failures of the cases before it
        SCOPED_TRACE(c.text);
        c.setup();
        export_to(output());
        // ASSERT stops the test here when the list is empty, as dialogs[0] is read next.
        ASSERT_EQ(dialogs.size(), 1u) << "no save dialog";
        EXPECT_EQ(dialogs[0].kind, ui::DialogKind::Error);
        EXPECT_EQ(dialogs[0].title, "Error");
        EXPECT_EQ(dialogs[0].text, c.text);
    }
    EXPECT_FALSE(QFile::exists(output()));
    EXPECT_FALSE(QFile::exists(app_data_file("recent_folder.txt")));
    EXPECT_TRUE(window && window->isVisible());
}

TEST_F(ExportHandover, CancelledSaveDialogChangesNoFile) {
    open_ready();
    const QString folder = home.path() + "/지난 교재";
    QDir().mkpath(folder);
    // Folder and name on two lines; the save dialog must start at the two joined, "지난 교재/3월
    // 교재.docx".
    write_file(app_data_file("recent_folder.txt"), (folder + "\n3월 교재.docx").toUtf8());
    frame->applyoption_var = "1";
    // With the options ticked, a record that was read would set the heading size to 20. The 12
    // expected below shows that a cancel comes before the reading.
    write_file(app_data_file("export_options_presets_last_state.json"), R"({"size_heading": 20})");
    // Taken after the files above are written, so that only changes made by the export can show
    // up.
    const auto before = snapshot(home.path());

    export_to(QString());
    const auto saves = of_kind(ui::DialogKind::SaveFile);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].dir, folder + "/3월 교재.docx");
    EXPECT_EQ(saves[0].filter, "Word Documents (*.docx)");
    EXPECT_EQ(dialogs.size(), 1u) << "no message after a cancel";
    // export_to creates the folder "out", but a snapshot lists files only, so an empty folder
    // makes no difference.
    EXPECT_EQ(snapshot(home.path()), before);
    EXPECT_EQ(frame->size_heading, 12) << "the record is read only after a file was chosen";
    EXPECT_TRUE(window && window->isVisible());
}

TEST_F(ExportHandover, SavedBookletClosesTheWindowAndNeverWritesTheWorkbook) {
    open_ready();
    // Done first so that the is_bound checks at the end depend on what the export does when it
    // closes the window.
    frame->hide_all_menubutton_tooltips();
    const QByteArray workbook_bytes = read_file(workbook);
    runtime().processing_flag = true;  // a generation run is under way: the export only reads

    export_to(output("booklet"));  // typed without extension
    EXPECT_TRUE(of_kind(ui::DialogKind::Error).empty()) << of_kind(ui::DialogKind::Error)[0].text.toStdString();
    ASSERT_TRUE(QFile::exists(output("booklet.docx")));
    // The completed name is remembered, "booklet.docx", not the "booklet" that was typed.
    EXPECT_EQ(recent_folder_lines(), (QStringList{home.path() + "/out", "booklet.docx"}));
    EXPECT_EQ(read_file(workbook), workbook_bytes);
    runtime().processing_flag = false;

    EXPECT_TRUE(frame->extract_popup.isNull());
    EXPECT_FALSE(window->isVisible());
    // Closing hides the window at once, but the object lives until its deferred delete is
    // delivered. No event loop is running here, so the test sends it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "the window is forgotten";
    for (const auto& tip : frame->menubutton_tooltips) EXPECT_TRUE(tip->is_bound());
}

TEST_F(ExportHandover, UntickedOptionsUseTheDefaultsOnceAndKeepTheUserValues) {
    open_ready();
    set_user_layout();
    frame->multicol_var = 0;
    frame->applyoption_var = "0";
    // The record holds the user's values although the box is not ticked, so the default layout of
    // the first document cannot have come from the record.
    write_record_from_fields();
    // The switch the start values set is written as the JSON value false.
    EXPECT_TRUE(last_state()["tagremoval_flag"].is_boolean()) << last_state()["tagremoval_flag"].dump();
    EXPECT_EQ(last_state()["tagremoval_flag"], false);

    export_to(output("first.docx"));
    ASSERT_TRUE(QFile::exists(output("first.docx")));
    {
        const docx::Document doc = docx::Document::open(output("first.docx"));
        EXPECT_EQ(doc.find_style("Heading 1").size(), 12.0);
        EXPECT_EQ(doc.find_style("Heading 1").font(), QStringLiteral("나눔고딕"));
        EXPECT_EQ(doc.find_style("Normal_modified").size(), 8.0);
    }
    // The defaults served that one export only: the fields still hold 14 points and 맑은 고딕, which
    // the second export needs.
    EXPECT_EQ(frame->size_heading, 14);
    EXPECT_EQ(frame->selected_font_for_title, QStringLiteral("맑은 고딕"));
    EXPECT_EQ(frame->text_school_grade, QStringLiteral("2026 서울고 2학년"));

    // The next opening of the export window: "옵션 적용" ticked, the record from the fields.
    window = new QWidget(frame);
    // The first export closed its window and cleared this pointer, so the new window has to be
    // registered before the next export.
    frame->extract_popup = window.data();
    frame->applyoption_var = "1";
    // Written before the export because a ticked box makes it take the layout from this record.
    // The two checks below show that the user's values got into it.
    write_record_from_fields();
    EXPECT_EQ(last_state()["size_heading"], 14);
    EXPECT_EQ(last_state()["school_grade"], "2026 서울고 2학년");

    export_to(output("second.docx"));
    ASSERT_TRUE(QFile::exists(output("second.docx")));
    const docx::Document doc = docx::Document::open(output("second.docx"));
    EXPECT_EQ(doc.find_style("Heading 1").size(), 14.0);
    EXPECT_EQ(doc.find_style("Heading 1").font(), QStringLiteral("맑은 고딕"));
    EXPECT_EQ(doc.find_style("Normal_modified").size(), 9.5);
    EXPECT_EQ(doc.find_style("Normal_modified").font(), QStringLiteral("바탕"));
    EXPECT_EQ(styled_text(doc, "School"), QStringLiteral("2026 서울고 2학년")) << "the default cover, user's text";
}

TEST_F(ExportHandover, UntickedWithTwoColumnsGivesDefaultFontsInTwoColumnsWithoutCover) {
    open_ready();
    set_user_layout();
    // The column count is the one user setting that survives an unticked box. The fonts and sizes
    // of set_user_layout give way to the defaults, 바탕 at 9.5 points to 나눔고딕 at 8.
    frame->multicol_var = 1;
    frame->applyoption_var = "0";

    export_to(output());
    ASSERT_TRUE(QFile::exists(output()));
    const docx::Document doc = docx::Document::open(output());
    EXPECT_EQ(doc.find_style("Normal_modified").font(), QStringLiteral("나눔고딕"));
    EXPECT_EQ(doc.find_style("Normal_modified").size(), 8.0);
    EXPECT_EQ(styled_text(doc, "School"), "<none>") << "no cover without 옵션 적용";
    const std::vector<docx::Section> sections = doc.sections();
    // Both sections are indexed below, so the test must stop if there are fewer than two.
    ASSERT_GE(sections.size(), 2u);
    EXPECT_EQ(sections[0].column_count(), 2) << "the question section";
    EXPECT_EQ(sections[1].column_count(), 1) << "the answer chapter";
    EXPECT_EQ(frame->multicol_var, 1);
}

TEST_F(ExportHandover, NoButtonClickedWithOptionsTakesTheDefaultCover) {
    open_ready();
    // Set to something other than the default, so that the comparison after the export proves the
    // path was replaced.
    frame->book_cover_path = QStringLiteral(SORVIK_SOURCE_DIR "/assets/bookcovers/no cover.docx");
    frame->applyoption_var = "1";
    // The record is deliberately partial: heading size 13 and the exam type come from it, while
    // the school line, which it lacks, is printed with its start value.
    write_file(app_data_file("export_options_presets_last_state.json"),
               R"({"last_clicked_button": "No button clicked", "size_heading": 13.0, "tagremoval_flag": false,
                   "exam_type": "기말고사"})");

    export_to(output());
    ASSERT_TRUE(QFile::exists(output())) << (dialogs.empty() ? std::string() : dialogs.back().text.toStdString());
    EXPECT_EQ(frame->book_cover_path, frame->book_cover_path_default);
    EXPECT_EQ(frame->multicol_var, 0) << "a record without two_column";
    EXPECT_EQ(frame->size_heading, 13);
    const docx::Document doc = docx::Document::open(output());
    EXPECT_EQ(styled_text(doc, "Examtype"), QStringLiteral("기말고사"));
    EXPECT_EQ(styled_text(doc, "School"), QStringLiteral("2025 한국학교 1학년 1학기"));
    EXPECT_EQ(doc.find_style("Heading 1").size(), 13.0);
}

TEST_F(ExportHandover, NothingToExportKeepsTheWindowButRemembersTheFile) {
    open_ready();
    // The workbook has passage 1 only, so the selection finds no question.
    passage_box = "99";
    export_to(output("empty.docx"));
    EXPECT_FALSE(QFile::exists(output("empty.docx")));
    EXPECT_TRUE(of_kind(ui::DialogKind::Error).empty()) << "the nothing-to-export window, not an error box";
    // Looked up among the children of the export window, since the message must belong to the
    // window that stays open.
    auto* nothing = window->findChild<booklet::ui::NothingToExportWindow*>();
    ASSERT_NE(nothing, nullptr);
    EXPECT_TRUE(nothing->isVisible());
    EXPECT_EQ(nothing->windowTitle(), booklet::NOTHING_TO_EXPORT_TITLE);
    EXPECT_EQ(nothing->text_label->text(), booklet::NOTHING_TO_EXPORT_TEXT);
    // Folder and name are remembered once a path is chosen, even though no document is written.
    EXPECT_EQ(recent_folder_lines(), (QStringList{home.path() + "/out", "empty.docx"}));
    EXPECT_TRUE(window && window->isVisible());
    EXPECT_EQ(frame->extract_popup.data(), window.data());
}

TEST_F(ExportHandover, AFailingRunIsReportedAsAnUnexpectedError) {
    open_ready();
    // A .docx file is a zip package, so this cover exists but cannot be opened as a document, and
    // the run fails after the save dialog was answered.
    write_file(home.path() + "/broken cover.docx", "not a zip");
    frame->applyoption_var = "1";
    // The last clicked button is recorded as the path of its cover; with the options ticked, the
    // export takes the broken file from here.
    write_file(app_data_file("export_options_presets_last_state.json"),
               QString(R"({"last_clicked_button": "%1"})").arg(home.path() + "/broken cover.docx").toUtf8());

    export_to(output());
    const auto errors = of_kind(ui::DialogKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Error");
    EXPECT_TRUE(errors[0].text.startsWith("An unexpected error occurred: ")) << errors[0].text.toStdString();
    // The text must go on after the fixed prefix, so that the user is told a cause.
    EXPECT_GT(errors[0].text.size(), QString("An unexpected error occurred: ").size());
    // The log carries the same text as the error box, after the name of the method.
    EXPECT_TRUE(logs->messages().contains("save_document_as error: " + errors[0].text));
    EXPECT_FALSE(QFile::exists(output()));
    EXPECT_TRUE(window && window->isVisible());
}
