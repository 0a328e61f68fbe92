// The export window over the main window for the two kinds of set: a booklet of a mock-test
// set and a past-exam set, its chart picture fetched from the development server, read back by
// python3-docx and rendered by LibreOffice; and an export that matches nothing, which opens the
// nothing-to-export window and leaves the export window open.
#include "main_frame_support.h"
#include "support/event_pump.h"

#include "devserver/dev_server.h"
#include "devserver/image_endpoints.h"
#include "export/set_workbook.h"
#include "export/ui/extract_window.h"
#include "export/ui/nothing_to_export_window.h"
#include "shared/settings.h"
#include "support/libreoffice.h"
#include "support/python_peer.h"

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace sorvik::test {
namespace {

using booklet::ui::ExtractWindow;
using booklet::ui::NothingToExportWindow;

// What python3-docx reads from the booklet, as JSON.
const char* kReadBack = R"PY(
import json, sys
from docx import Document
d = Document(sys.argv[1])
paragraphs = [{'style': p.style.name, 'text': p.text} for p in d.paragraphs]
tables = []
for t in d.tables:
    widths = [round(c.width.inches, 2) if c.width is not None else None for c in t.columns]
    tables.append({'rows': [[c.text for c in r.cells] for r in t.rows], 'widths': widths})
pictures = [round(s.width.inches, 2) for s in d.inline_shapes]
print(json.dumps({'paragraphs': paragraphs, 'tables': tables, 'pictures': pictures}, ensure_ascii=False))
)PY";

// Exports from the export window over a real main window and checks what comes out. SetUp() points
// the settings at a development server, from which the chart picture is fetched. open_window()
// writes a workbook, loads it into the main frame and opens the export window; a test then ticks
// sheets, queues the output path and clicks the submit button. The export has run by the time the
// click returns, so files and windows can be checked at once, but windows closed by it go only
// when their deferred deletion is delivered.
class SetBooklet : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        // Follows the main fixture's set-up, so that nothing done there replaces this path.
        set_base_path_for_tests(QStringLiteral(SORVIK_SOURCE_DIR));
        // Saved before the assertion on the server: GoogleTest runs TearDown() even when SetUp()
        // fails there, and it puts these settings back.
        saved_settings = settings();
        ASSERT_NE(server.start(), 0);
        // Starts from the settings in force and changes the server address only.
        Settings s = settings();
        s.base_url = QString::fromStdString(server.base_url());
        set_settings(s);
    }
    void TearDown() override {
        // The main fixture is taken down while the server is still up, so that nothing it ends is
        // left waiting for a stopped one.
        MainFrameFixture::TearDown();
        server.stop();
        set_settings(saved_settings);
        set_base_path_for_tests({});
    }

    // Returns null when no export window opened, so callers assert on the result. The checks
    // inside are EXPECTs because an ASSERT returns without a value, which a function with a result
    // cannot do.
    ExtractWindow* open_window(const std::vector<std::pair<QString, std::vector<QStringList>>>& sheets) {
        path = home.path() + "/수업/모의고사.xlsx";
        make_workbook(path, sheets);
        build();
        EXPECT_TRUE(frame->load_file(path));
        // Set before the window is asked for, so it opens as for a user who is logged in.
        runtime().is_logged_in = true;
        frame->open_extract_checkbox();
        auto* w = dynamic_cast<ExtractWindow*>(frame->extract_popup.data());
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        return w;
    }

    // Screenshots only under Xvfb with SORVIK_SCREENS_DIR set.
    QString screens_dir() const {
        const QString dir = qEnvironmentVariable("SORVIK_SCREENS_DIR");
        if (dir.isEmpty() || QGuiApplication::platformName() != "xcb") return {};
        QDir().mkpath(dir);
        return dir;
    }
    // Copies the part of the screen under the window, its title bar included, so whatever lies
    // over the window is in the picture as well.
    static void grab(QWidget* w, const QString& file) {
        ASSERT_TRUE(settle_windows());
        const QRect g = w->frameGeometry();
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height());
        EXPECT_TRUE(shot.save(file)) << file.toStdString();
    }

    dev::DevServer server;
    Settings saved_settings;
    QString path;
};

TEST_F(SetBooklet, ExportedFromTheWindowWithTheChartPicture) {
    ExtractWindow* w = open_window(set_workbook::sheets());
    ASSERT_NE(w, nullptr);
    root->move(0, 0);
    w->move(240, 40);
    for (const QString& key : {set_workbook::kMockSheet, set_workbook::kPastSheet}) {
        // Looked up with count() first, as operator[] would add an empty entry for a missing sheet
        // and the next line would use a null box.
        ASSERT_TRUE(w->boxes.count(key)) << key.toStdString();
        w->boxes[key]->setChecked(true);
    }
    if (const QString dir = screens_dir(); !dir.isEmpty()) grab(w, QDir(dir).filePath("set_export_window.png"));
    const QString out = home.path() + "/모의고사 편집본.docx";
    // Has to be there before the click, which runs the export through to the written file.
    next_paths = {out};
    QTest::mouseClick(w->submit_button, Qt::LeftButton);
    // A deferred deletion waits for the event loop, which does not run here; delivering it by hand
    // lets the pointer to the closed window turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(QFileInfo::exists(out)) << logs->messages().join("\n").toStdString();
    EXPECT_EQ(frame->extract_popup.data(), nullptr) << "the export window closes after a saved booklet";
    const auto requests = server.images().requests();
    // One request for the one chart: fetching it again for another part of the booklet would fail
    // here.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/get_image/24-03-1-25.png");

    bool ok = false;
    QString error;
    const QJsonObject doc =
        QJsonDocument::fromJson(run_system_python(kReadBack, {out}, &ok, &error).toUtf8()).object();
    ASSERT_TRUE(ok) << error.toStdString();
    QStringList headings, question_lines, labels;
    // python3-docx lists only the paragraphs outside tables here, so the answers and explanations
    // do not mix with the questions; the tables are read separately below.
    for (const QJsonValue& v : doc["paragraphs"].toArray()) {
        const QJsonObject p = v.toObject();
        const QString style = p["style"].toString(), text = p["text"].toString();
        if (style == "Heading 1") headings << text;
        if (style == "Normal_left") question_lines << text;
        // The tilde picks out the labels of passages shared by several questions, such as "[1~2]",
        // from other texts that begin with a bracket.
        if (style == "Normal_modified" && text.startsWith("[") && text.contains("~")) labels << text;
    }
    // Either set may come first in the booklet. `mock` is the place of the mock-test set, and the
    // expected headings and numbers follow from it: with 2, the headings are "1. 기출문제세트1" and "2.
    // 실전모의고사 1회", and the past-exam questions 1 to 5 come before the mock questions 1 to 3.
    const int mock = headings.indexOf("1. 실전모의고사 1회") >= 0 ? 1 : 2;
    EXPECT_EQ(headings, (QStringList{QString("%1. %2").arg(1).arg(mock == 1 ? "실전모의고사 1회" : "기출문제세트1"),
                                     QString("%1. %2").arg(2).arg(mock == 2 ? "실전모의고사 1회" : "기출문제세트1"),
                                     "정답 및 해설", "빠른 정답 찾기"}));
    QStringList numbers;
    // Keeps what stands before the first space: "3. 다음 도표의 ..." gives "3.". Numbering starts again
    // at 1 in each set.
    for (const QString& line : question_lines) numbers << line.section(' ', 0, 0);
    const QStringList mock_numbers = {"1.", "2.", "3."};
    const QStringList past_numbers = {"1.", "2.", "3.", "4.", "5."};
    EXPECT_EQ(numbers, mock == 1 ? mock_numbers + past_numbers : past_numbers + mock_numbers);
    EXPECT_TRUE(question_lines.contains("3. 다음 글의 내용과 일치하는 것을 2개 고르시오."));
    EXPECT_TRUE(question_lines.contains("1. 윗글의 제목으로 가장 적절한 것은?"));
    EXPECT_TRUE(question_lines.contains("3. 다음 도표의 내용과 일치하지 않는 것은?"));
    EXPECT_EQ(labels, QStringList{"[1~2] 다음 글을 읽고, 물음에 답하시오."});

    // The answer tables of the two sets: headers, numbers, answers and the layouts' widths.
    QJsonObject mock_table, past_table;
    for (const QJsonValue& t : doc["tables"].toArray()) {
        const QJsonArray rows = t.toObject()["rows"].toArray();
        if (rows.size() < 2 || rows[0].toArray()[2].toString() != "해설") continue;
        // The number cell of the first row under the header tells the two tables apart, whichever
        // comes first.
        if (rows[1].toArray()[0].toString() == "1. 12") mock_table = t.toObject();
        if (rows[1].toArray()[0].toString() == "1") past_table = t.toObject();
    }
    ASSERT_FALSE(mock_table.isEmpty());
    ASSERT_FALSE(past_table.isEmpty());
    EXPECT_EQ(mock_table["rows"].toArray()[0].toArray().toVariantList(), (QVariantList{"번호", "정답", "해설"}));
    // The header and three questions; the past-exam table below has the header and five.
    EXPECT_EQ(mock_table["rows"].toArray().size(), 4);
    EXPECT_EQ(mock_table["rows"].toArray()[3].toArray()[0].toString(), "3. 14");
    EXPECT_EQ(mock_table["rows"].toArray()[3].toArray()[1].toString(), "②③");
    // The layouts' widths, wider than the text (21 cm less two 1.9 cm margins) together, narrowed
    // to it in proportion; then the narrow columns as wide as their header needs (bold, a point
    // above the 7 pt key, 1 pt margins) and the answer column as two circled answers need (5 pt
    // margins), the explanation column giving up what they gain.
    const auto expect_fitted = [](const QJsonArray& got, const std::vector<double>& given) {
        ASSERT_EQ(got.size(), static_cast<qsizetype>(given.size()));
        // Page width less both margins, in inches: 17.2 / 2.54 is about 6.77.
        const double text = (21.0 - 2 * 1.9) / 2.54;
        double total = 0, got_total = 0;
        for (double g : given) total += g;
        for (std::size_t i = 0; i < given.size(); ++i) {
            const double width = got[static_cast<qsizetype>(i)].toDouble();
            got_total += width;
            if (i == 2) continue;  // the explanation column pays
            // In points, 72 to the inch. The number column needs 2 * 8 + 2 = 18, or 0.25 inch; the
            // answer column needs the larger of 2 * 7 + 10 = 24 and 18, or about 0.33 inch.
            const double needed = std::max(i == 0 ? 2 * 8 + 2 : 2 * 7 + 10, 2 * 8 + 2) / 72.0;
            // For 1.0, 0.3 and 5.7, together 7.0, the first two shrink to about 0.97 and 0.29. The
            // first is above its need and stays; the second is raised to 0.33, and the explanation
            // column falls from about 5.51 to 5.47.
            const double fitted = given[i] * text / total;
            // The script rounds widths to hundredths, so one may read up to 0.005 too small; the
            // lower bound leaves room for that.
            EXPECT_GE(width, std::max(fitted, needed) - 0.011) << i;
            EXPECT_LE(width, std::max(fitted, needed) + 0.1) << i;
        }
        EXPECT_NEAR(got_total, text, 0.011) << "as wide as the text";
    };
    expect_fitted(mock_table["widths"].toArray(), {1.0, 0.3, 5.7});
    // The composition's answer sentence heads its explanation, not the narrow answer column.
    EXPECT_EQ(mock_table["rows"].toArray()[1].toArray()[1].toString(), "");
    EXPECT_EQ(mock_table["rows"].toArray()[1].toArray()[2].toString(),
              "[정답] great achievements come from a single moment of inspiration\ncome from은 '~에서 나오다'라는 뜻이다.");
    EXPECT_EQ(past_table["rows"].toArray().size(), 6);
    EXPECT_EQ(past_table["rows"].toArray()[2].toArray()[1].toString(), "⑤");
    EXPECT_TRUE(past_table["rows"].toArray()[3].toArray()[2].toString().endsWith("[출처] 고1 24년 03월 25번"));
    expect_fitted(past_table["widths"].toArray(), {0.3, 0.3, 6.7});
    // Comparing the whole list also shows that there is no second picture.
    EXPECT_EQ(doc["pictures"].toArray().toVariantList(), QVariantList{3.0}) << "the chart, 3 inches wide";

    // Pages as a person sees them.
    SORVIK_NEED_LIBREOFFICE();
    const QString pdf_dir = home.path() + "/pdf";
    QDir().mkpath(pdf_dir);
    const Conversion pdf = convert_with_libreoffice(out, pdf_dir);
    ASSERT_TRUE(pdf.ok) << pdf.error.toStdString();
    const QString text = pdf_text(pdf.output_path);
    EXPECT_TRUE(text.contains("다음 도표의 내용과 일치하지 않는 것은?"));
    QString why;
    ASSERT_TRUE(keep_pages_as_pictures(pdf.output_path, QStringLiteral("set_booklet"), 70, &why)) << why.toStdString();
    EXPECT_GE(QDir(QStringLiteral(SORVIK_SOURCE_DIR "/build/screens")).entryList({"set_booklet-*.png"}).size(), 4);
}

TEST_F(SetBooklet, AnExportMatchingNothingOpensTheNothingToExportWindow) {
    ExtractWindow* w = open_window({{"대기열", {{"1", "First passage."}}},
                                    {"빈칸추론_Normal", {{"1", "First passage.", "Q\nWhich of the x?\n① a", "①", "해설"}}}});
    ASSERT_NE(w, nullptr);
    root->move(0, 0);
    w->move(240, 40);
    w->text_input->setFocus();
    // The workbook holds passage 1 only, so 9 is a well-formed number that matches nothing.
    w->text_input->setPlainText("9");
    w->boxes["빈칸추론_Normal"]->setChecked(true);
    const QString out = home.path() + "/없음.docx";
    next_paths = {out};
    QTest::mouseClick(w->submit_button, Qt::LeftButton);  // returns: the run does not wait for the window

    // Looked for without running the event loop: the window must exist as soon as the click
    // returns. It is a child of the export window, which therefore has to stay open under it.
    auto* nothing = w->findChild<NothingToExportWindow*>();
    ASSERT_NE(nothing, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(nothing));
    EXPECT_EQ(nothing->windowTitle(), "오류");
    EXPECT_EQ(nothing->size(), QSize(500, 150));
    EXPECT_EQ(nothing->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(nothing->text_label->text(),
              "-추출할 지문이 없습니다.\n'추출할 지문번호 입력'창에 지문번호가 올바르게 입력되어 있는지 확인하세요!");
    EXPECT_EQ(nothing->ok_button->text(), "OK");
    EXPECT_EQ(nothing->ok_button->size(), QSize(70, 30));
    // The offscreen platform has no window manager to make a window active, so there this is not
    // required.
    EXPECT_TRUE(nothing->isActiveWindow() || QGuiApplication::platformName() == "offscreen");
    EXPECT_FALSE(QFileInfo::exists(out)) << "nothing is written";
    EXPECT_EQ(frame->extract_popup.data(), w) << "the export window stays open";
    EXPECT_TRUE(w->isVisible());
    // The message has a window of its own, so an Error among the recorded dialogs would mean that
    // the empty export was also reported as a failure.
    for (const ui::DialogCall& d : dialogs) EXPECT_NE(d.kind, ui::DialogKind::Error) << d.text.toStdString();

    if (const QString dir = screens_dir(); !dir.isEmpty()) grab(nothing, QDir(dir).filePath("nothing_to_export.png"));

    // Taken before the click, because `nothing` may not be used once the window is deleted.
    QPointer<NothingToExportWindow> gone(nothing);
    QTest::mouseClick(nothing->ok_button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull()) << "OK closes the window";
    EXPECT_TRUE(w->isVisible());
}

}  // namespace
}  // namespace sorvik::test
