// A whole booklet from the fixture workbook (several types in both levels, two columns, the
// default cover), read back by python3-docx and rendered by LibreOffice and pdftoppm: the
// sections, columns, styles and chapters as a reader of the .docx sees them, and pages as a
// person sees them. A few pages are kept as PNG files in build/screens.
#include "booklet_support.h"
#include "support/libreoffice.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace sorvik::test::booklet_support;

namespace {

// Bare type names in the order the booklet is expected to follow; the numbered headings checked
// below run in this order, with Normal before Hard inside a type. Adding, dropping or moving an
// entry changes those numbers and the section indices the tests use.
const QStringList kOrder = {"빈칸추론", "순서", "어휘1단계", "동반의어", "빈칸암기", "내용일치(한)", "영작1",
                            "요약", "함축의미", "연결어", "무관한문장", "동형문제"};
// The keys set to true in the export state: a type plus its level, except 동형문제, which has no
// level. The 16 keys give the 16 question sections, so the section count, the column list and the
// expected headings must change together with this list.
const QStringList kTicked = {"빈칸추론_Normal", "빈칸추론_Hard", "순서_Normal", "어휘1단계_Normal", "어휘1단계_Hard",
                             "동반의어_Normal", "빈칸암기_Normal", "빈칸암기_Hard", "내용일치(한)_Normal",
                             "내용일치(한)_Hard", "영작1_Normal", "요약_Normal", "함축의미_Normal", "연결어_Normal",
                             "무관한문장_Hard", "동형문제"};

// What python3-docx reads from the booklet, as JSON.
const char* kReadBack = R"PY(
import json, sys
from docx import Document
from docx.oxml.ns import qn
d = Document(sys.argv[1])
sections = []
for s in d.sections:
    cols = s._sectPr.find(qn('w:cols'))
    num = int(cols.get(qn('w:num'), '1')) if cols is not None else 1
    sep = cols is not None and cols.get(qn('w:sep')) in ('1', 'true', 'on')
    sections.append({'start': str(s.start_type), 'columns': num, 'separator': sep,
                     'width_cm': round(s.page_width.cm, 2), 'top_cm': round(s.top_margin.cm, 2),
                     'left_cm': round(s.left_margin.cm, 2)})
paragraphs = [{'style': p.style.name, 'text': p.text} for p in d.paragraphs]
styles = {}
for name in ('Heading 1', 'Heading_ans', 'Heading_num', 'Normal_modified', 'Normal_exp', 'Normal_right'):
    st = d.styles[name]
    styles[name] = {'size': st.font.size.pt if st.font.size else None, 'bold': st.font.bold,
                    'font': st.font.name,
                    'color': str(st.font.color.rgb) if st.font.color and st.font.color.type else None}
tables = [[[c.text for c in r.cells] for r in t.rows] for t in d.tables]
# Each table's grid width against the text width of the section it lies in (twips).
body = d.element.body
fits = []
for t in d.tables:
    sect = None
    for sib in t._tbl.itersiblings():
        if sib.tag == qn('w:p'):
            found = sib.find(qn('w:pPr') + '/' + qn('w:sectPr'))
            if found is not None:
                sect = found
                break
    if sect is None:
        sect = body.find(qn('w:sectPr'))
    page = int(sect.find(qn('w:pgSz')).get(qn('w:w')))
    mar = sect.find(qn('w:pgMar'))
    text = page - int(mar.get(qn('w:left'))) - int(mar.get(qn('w:right')))
    grid = sum(int(g.get(qn('w:w'))) for g in t._tbl.tblGrid.findall(qn('w:gridCol')))
    fits.append({'grid': grid, 'text': text, 'first': t.rows[0].cells[0].text})
print(json.dumps({'sections': sections, 'paragraphs': paragraphs, 'styles': styles, 'tables': tables,
                  'fits': fits}, ensure_ascii=False))
)PY";

// One export serves the whole suite, because the harness and the result flag are static. The tests
// only read the finished booklet, so they can run in any order; a test that altered the harness or
// the file would affect the others.
class Booklet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        h_ = new ConverterHarness;
        // run() reads the workbook at the harness's own path in its temporary directory, so the
        // fixture is copied there and the original stays untouched.
        QFile::copy(QStringLiteral(SORVIK_TEST_DATA_DIR "/export/data/booklet_workbook.xlsx"), h_->workbook_path());
        h_->settings.applyoption_var = "1";
        h_->settings.two_column = true;
        h_->settings.text_school_grade = "2025 소르빅고 2학년 1학기";
        h_->settings.text_exam_type = "기말고사 내신대비";
        h_->settings.text_week = "3주차 숙제";
        // The converter asks for this text through a callback. One number per line selects
        // passages 1, 2 and 3; the third is the one expected to be reported for 빈칸추론_Normal.
        h_->box = "1\n2\n3";
        ExportState state;
        for (const QString& key : kTicked) state[key] = true;
        saved_ = h_->run(state, kOrder);
    }
    // Deleting the harness also removes its temporary directory with the booklet, PDF and page
    // images; only the pictures copied to build/screens outlive the suite.
    static void TearDownTestSuite() {
        delete h_;
        h_ = nullptr;
    }
    // A fatal failure here keeps the test body from running, so a failed export shows the
    // converter's log instead of a string of errors about an unreadable booklet.
    void SetUp() override {
        ASSERT_TRUE(saved_) << h_->all_messages().join("\n").toStdString();
    }

    // Runs the Python script afresh on each call and parses what it prints. A function that
    // returns a value cannot use ASSERT, so a script failure is recorded and the caller goes on
    // with an empty object if the output is not JSON; callers therefore assert on size or
    // emptiness first.
    static QJsonObject read_back() {
        bool ok = false;
        QString error;
        const QString out = sorvik::test::run_system_python(kReadBack, {h_->output_path()}, &ok, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        return QJsonDocument::fromJson(out.toUtf8()).object();
    }

    static inline ConverterHarness* h_ = nullptr;
    static inline bool saved_ = false;
};

TEST_F(Booklet, PythonDocxSeesSectionsColumnsAndChapters) {
    const QJsonObject doc = read_back();
    // The indices used below follow from the total of 21: 0 is the cover, 1 to 16 the questions,
    // 17 to 19 the answer chapter and 20 the quick answers.
    const QJsonArray sections = doc["sections"].toArray();
    // Cover, then 16 question sections, the answer chapter (one column, then two for the
    // blank memorisation answers, then one again) and the quick answers.
    ASSERT_EQ(sections.size(), 1 + 16 + 3 + 1);
    EXPECT_EQ(sections[0].toObject()["columns"].toInt(), 1) << "the cover";
    const QStringList expected_columns_of_questions = {"2", "2", "2", "2", "2", "1", "2", "2", "2", "2", "2", "2", "2", "2", "2", "2"};
    QStringList columns;
    for (int i = 1; i <= 16; ++i) {
        const QJsonObject s = sections[i].toObject();
        columns << QString::number(s["columns"].toInt());
        // The line between columns must be present exactly when there are two columns, so the
        // single-column word list has to be without it.
        EXPECT_EQ(s["separator"].toBool(), s["columns"].toInt() == 2) << i;
        // The script rounds to two decimals, which absorbs Word's whole-twip storage: 1.9 cm is
        // kept as 1077 twips, about 1.8997 cm, and comes back as 1.9.
        EXPECT_DOUBLE_EQ(s["left_cm"].toDouble(), 1.9) << i;
        EXPECT_DOUBLE_EQ(s["top_cm"].toDouble(), 1.5) << i;
        EXPECT_DOUBLE_EQ(s["width_cm"].toDouble(), 21.0) << i;
    }
    EXPECT_EQ(columns, expected_columns_of_questions) << "동반의어 alone in one column";
    const QJsonObject answers = sections[17].toObject();
    EXPECT_EQ(answers["start"].toString(), "ODD_PAGE (4)");
    EXPECT_EQ(answers["columns"].toInt(), 1);
    EXPECT_EQ(sections[18].toObject()["columns"].toInt(), 2) << "빈칸암기 answers";
    EXPECT_EQ(sections[19].toObject()["columns"].toInt(), 1);
    EXPECT_EQ(sections[20].toObject()["start"].toString(), "ODD_PAGE (4)");
    EXPECT_EQ(sections[20].toObject()["columns"].toInt(), 1);

    QStringList headings, answer_headings, cover;
    // Paragraphs are sorted by style in document order. python-docx lists only body paragraphs
    // here, so text inside table cells never reaches these lists.
    for (const QJsonValue& v : doc["paragraphs"].toArray()) {
        const QJsonObject p = v.toObject();
        const QString style = p["style"].toString();
        if (style == "Heading 1") headings << p["text"].toString();
        if (style == "Heading_ans") answer_headings << p["text"].toString();
        if (style == "School" || style == "Examtype" || style == "Week") cover << p["text"].toString();
    }
    EXPECT_EQ(cover, (QStringList{"2025 소르빅고 2학년 1학기", "기말고사 내신대비", "3주차 숙제"}));
    EXPECT_EQ(headings,
              (QStringList{"1. 빈칸추론_Normal", "2. 빈칸추론_Hard", "3. 순서_Normal", "4. 어휘1단계_Normal",
                           "5. 어휘1단계_Hard", "6. 동반의어_Normal", "7. 빈칸암기_Normal", "8. 빈칸암기_Hard",
                           "9. 내용일치(한)_Normal", "10. 내용일치(한)_Hard", "11. 영작1_Normal", "12. 요약_Normal",
                           "13. 함축의미_Normal", "14. 연결어_Normal", "15. 무관한문장_Hard", "16. 동형문제",
                           "정답 및 해설", "빠른 정답 찾기"}));
    // The word list gets no answer section; every other section one in each chapter.
    QStringList expected_answers;
    // Section numbers start at 1 and the list at 0, so section 1 gives "1. 빈칸추론_Normal_정답". Number
    // 6 is 동반의어_Normal; skipping it leaves 15 titles, and the numbers after it are not closed up.
    for (int i = 1; i <= 16; ++i)
        if (i != 6) expected_answers << headings[i - 1] + "_정답";
    // The list is doubled because the full answers and the quick answers each repeat the same 15
    // titles in the same order, 30 in all.
    EXPECT_EQ(answer_headings, expected_answers + expected_answers);

    const QJsonObject styles = doc["styles"].toObject();
    EXPECT_EQ(styles["Heading 1"].toObject()["size"].toDouble(), 12);
    EXPECT_EQ(styles["Heading 1"].toObject()["color"].toString(), "335581");
    EXPECT_EQ(styles["Heading_num"].toObject()["color"].toString(), "4B76B0");
    EXPECT_EQ(styles["Normal_modified"].toObject()["size"].toDouble(), 8);
    EXPECT_EQ(styles["Normal_exp"].toObject()["size"].toDouble(), 7);
    EXPECT_EQ(styles["Normal_right"].toObject()["size"].toDouble(), 7);
    EXPECT_EQ(styles["Normal_exp"].toObject()["font"].toString(), "나눔고딕");

    // Passage 3 of 빈칸추론_Normal failed: two answers there; the answer table of 빈칸추론_Normal
    // has a header and two rows with their explanations.
    bool found = false;
    for (const QJsonValue& t : doc["tables"].toArray()) {
        const QJsonArray rows = t.toArray();
        if (rows[0].toArray()[2].toString() != "해설" || rows.size() < 2) continue;
        // The table is recognised by its first explanation, since position in the document says
        // nothing about the type. The three rows are then the header and passages 1 and 2.
        if (rows[1].toArray()[2].toString() == "도시는 지난 세기에 빠르게 성장했다.") {
            found = true;
            EXPECT_EQ(rows.size(), 3);
            EXPECT_EQ(rows[2].toArray()[1].toString(), "②");
        }
    }
    EXPECT_TRUE(found) << "the 빈칸추론_Normal answer table, braces rendered as italics";
    EXPECT_TRUE(h_->all_messages().last().startsWith("추출하지 않은 지문: "));
    EXPECT_TRUE(h_->all_messages().last().contains("빈칸추론_Normal 3"));
}

// No table runs past the text: the word list and the answer tables, wider than the text at
// their own widths, are narrowed to it.
TEST_F(Booklet, EveryTableFitsTheTextWidthOfItsSection) {
    const QJsonArray fits = read_back()["fits"].toArray();
    // Without this check an empty list would let the loop below pass without comparing anything.
    ASSERT_FALSE(fits.isEmpty());
    int full_width = 0;
    for (const QJsonValue& v : fits) {
        const QJsonObject f = v.toObject();
        EXPECT_LE(f["grid"].toInt(), f["text"].toInt()) << f["first"].toString().toStdString();
        // Widths are in twips, and 20 twips make one point, so a table counts as full width when
        // it falls short by less than a point: for a text width of 9752, a grid of 9733 to 9752.
        if (f["grid"].toInt() > f["text"].toInt() - 20) ++full_width;
    }
    EXPECT_GT(full_width, 0) << "the wide tables take the whole text width";
}

TEST_F(Booklet, LibreOfficeRendersThePages) {
    SORVIK_NEED_LIBREOFFICE();
    const QString out_dir = h_->path("pdf");
    QDir().mkpath(out_dir);
    // The PDF keeps the blank pages that odd-page starts insert, as a printed booklet has them.
    const auto conversion = sorvik::test::convert_with_libreoffice(
        h_->output_path(), out_dir,
        QStringLiteral(R"(pdf:writer_pdf_Export:{"IsSkipEmptyPages":{"type":"boolean","value":"false"}})"));
    ASSERT_TRUE(conversion.ok) << conversion.error.toStdString();
    QString error;
    const QString text = sorvik::test::pdf_text(conversion.output_path, &error);
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();

    // Form feeds separate the pages, and a text that ends in one leaves an empty last piece. Only
    // that piece is dropped; blank pages in between must stay, or the indices would no longer
    // match the page images.
    QStringList pages = text.split(QChar('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    // Gives the zero-based index of the first page holding the marker, or -1. Answer titles
    // contain the question headings, so the search start matters when a later page is wanted.
    auto page_of = [&](const QString& marker, int from = 0) {
        for (int i = from; i < pages.size(); ++i)
            if (pages[i].contains(marker)) return i;
        return -1;
    };
    const int cover = page_of("소르빅고");
    const int first_questions = page_of("1. 빈칸추론_Normal");
    int answer_title = -1;  // the chapter's title page (the cover names the chapter too)
    // The whole page must equal the title, because the cover and the "'정답 및 해설' 참조" references
    // contain the same words.
    for (int i = 0; i < pages.size() && answer_title < 0; ++i)
        if (pages[i].trimmed() == "정답 및 해설") answer_title = i;
    const int quick = page_of("빠른 정답 찾기");
    EXPECT_EQ(cover, 0);
    EXPECT_EQ(first_questions, 1) << "no blank page after the cover";
    ASSERT_GT(answer_title, first_questions);
    ASSERT_GT(quick, answer_title);
    // Indices start at 0, so an even index is an odd page number: index 20 is page 21.
    EXPECT_EQ(answer_title % 2, 0) << "the answer chapter starts on an odd page";
    EXPECT_EQ(quick % 2, 0) << "the quick answers start on an odd page";
    EXPECT_FALSE(pages[first_questions].contains("ㅇㅇ고사")) << "placeholders are replaced";

    // The only blank pages are those that an odd-page start inserts.
    for (int i = 0; i < pages.size(); ++i) {
        // Blank means no extracted text. With the title at index 20, only index 19 may be blank on
        // its account.
        if (!pages[i].trimmed().isEmpty()) continue;
        EXPECT_TRUE(i + 1 == answer_title || i + 1 == quick) << "blank page " << i + 1;
    }
    // Markers are rendered, not printed.
    EXPECT_FALSE(text.contains("[[")) << "double brackets";
    EXPECT_TRUE(QString(pages[cover]).remove(' ').contains("3주차숙제"));
    EXPECT_TRUE(text.contains("'정답 및 해설' 참조"));

    // Pages as a person sees them.
    const QString screens = QStringLiteral(SORVIK_SOURCE_DIR "/build/screens");
    QDir().mkpath(screens);
    const QString prefix = h_->path("page");
    QProcess pdftoppm;
    pdftoppm.start("pdftoppm", {"-r", "70", "-png", conversion.output_path, prefix});
    ASSERT_TRUE(pdftoppm.waitForFinished(120000));
    ASSERT_EQ(pdftoppm.exitCode(), 0) << pdftoppm.readAllStandardError().toStdString();
    // pdftoppm pads page numbers with zeros to equal width, so sorting by name gives page order
    // and rendered[i] is the picture of pages[i]. The size check below guards that pairing.
    const QStringList rendered = QDir(h_->dir.path()).entryList({"page-*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(rendered.size(), pages.size());
    const std::vector<std::pair<int, QString>> keep = {{cover, "booklet_cover.png"},
                                                       {first_questions, "booklet_questions.png"},
                                                       {page_of("6. 동반의어_Normal"), "booklet_wordlist.png"},
                                                       {page_of("7. 빈칸암기_Normal"), "booklet_blanks.png"},
                                                       {answer_title + 1, "booklet_answers.png"},
                                                       {page_of("빈칸암기_Normal_정답", answer_title), "booklet_answers_blanks.png"},
                                                       {quick, "booklet_quick.png"}};
    for (const auto& [page, name] : keep) {
        ASSERT_GE(page, 0) << name.toStdString();
        // QFile::copy refuses to overwrite, so a picture left by an earlier run has to go first.
        QFile::remove(screens + "/" + name);
        EXPECT_TRUE(QFile::copy(h_->dir.filePath(rendered[page]), screens + "/" + name)) << name.toStdString();
    }
    // The word-list page: its table's right border lies inside the right margin (1.9 cm), not
    // at the paper's edge.
    const QImage wordlist(h_->dir.filePath(rendered[page_of("6. 동반의어_Normal")]));
    ASSERT_FALSE(wordlist.isNull());
    int rightmost = -1;
    // Each row is scanned from the right edge only as far as the best column found so far, so
    // rightmost ends as the largest x with a dark pixel on the page.
    for (int y = 0; y < wordlist.height(); ++y)
        for (int x = wordlist.width() - 1; x > rightmost; --x)
            if (qGray(wordlist.pixel(x, y)) < 220) {  // thin borders render light at 70 dpi
                rightmost = x;
                break;
            }
    // 1.9 cm at 70 dpi is about 52.4 pixels. Half of it is allowed as tolerance: on a page 579
    // pixels wide the last dark pixel may be at 552 at most, while the text ends near 527.
    const double margin_px = 1.9 / 2.54 * 70;
    EXPECT_LT(rightmost, wordlist.width() - margin_px / 2) << "the table's right edge is on the paper";
}

}  // namespace
