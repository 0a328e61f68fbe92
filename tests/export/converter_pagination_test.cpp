// How the question sections break into pages and lines: a section title, a passage number and
// the lines between them and the passage box keep with the box, a box that fits its column
// stands whole and keeps with its stem, and justified lines that end in a line break keep their
// spacing whatever the cover template's settings.
#include "booklet_support.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace sorvik::test::booklet_support;
namespace du = sorvik::test::docx_util;

namespace {

const QString kWordTemplate = QStringLiteral(SORVIK_TEST_DATA_DIR "/export/data/word_template.docx");

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The Word template without its settings part (and the relationship and content type that
// name it), as a cover made by another writer may come.
QByteArray template_without_settings() {
    std::vector<std::pair<QString, QByteArray>> parts;
    for (auto& [name, entry] : du::entries(file_bytes(kWordTemplate))) {
        if (name == "word/settings.xml") continue;
        QByteArray data = entry.data;
        if (name == "word/_rels/document.xml.rels" || name == "[Content_Types].xml") {
            static const QRegularExpression naming(QStringLiteral("<(Relationship|Override)[^>]*settings[^>]*/>"));
            data = QString::fromUtf8(data).remove(naming).toUtf8();
        }
        parts.emplace_back(name, data);
    }
    return du::make_zip(parts);
}

// What keeps with the next paragraph, through the question pages: every section title,
// passage number and line between it and the passage box; a box that fits in its column,
// every line of it, and its last line with what follows; the stem before the first choice and
// every choice line but a question's last (the choices stand in one column); the arrow of the
// summary and the head of its choice table; a composition's example and the blank line under
// it, with the answer line. Nothing else keeps: a question's last choice or answer line, the
// line before the answer chapter's title.
TEST(Pagination, TitleNumberLeadLinesBoxesStemsAndChoicesKeepTogether) {
    ConverterHarness h;
    make_workbook(h.workbook_path(),
                  {{"대기열", {{"1", "지문"}}},
                   {"밑줄의미_Normal",
                    {row("1", "The ⓐ text.\nWhich of the following interpretations of ⓐ-ⓔ is NOT correct?\n① ⓐ: x\n② ⓑ: y")}},
                   {"영작1_Normal", {row("1", "다음의 밑줄 친 우리말을 영작하시오. (5단어)\nOnly [[this]].\n[보기] a, b", "")}},
                   {"요약_Normal", {row("1", "Habits are (A)____.\n(A) - (B)\n① built - kept", "①", "해설", "PASSAGE")}},
                   {"빈칸추론_Normal", {row("1", blank_question("BLANK"))}}});
    h.box = "1";
    ExportState state;
    for (const char* sheet : {"밑줄의미_Normal", "영작1_Normal", "요약_Normal", "빈칸추론_Normal"}) state[sheet] = true;
    ASSERT_TRUE(h.run(state, {"밑줄의미", "영작1", "요약", "빈칸추론"})) << h.all_messages().join("\n").toStdString();

    const docx::Document doc = docx::Document::open(h.output_path());
    QStringList keeps;
    for (const docx::Paragraph& p : doc.paragraphs()) {
        if (p.text() == "정답 및 해설") break;
        if (p.ends_section()) continue;  // the blank line that closes a section
        keeps << (p.keep_with_next().value_or(false) ? "K " : "- ") + p.style_name() + "|" + p.text();
    }
    EXPECT_EQ(keeps, (QStringList{
                         "K Heading 1|1. 밑줄의미_Normal",
                         "K Heading_num|1",
                         "K Normal_modified|밑줄 친 ⓐ-ⓔ에 대한 설명으로 적절하지 않은 것을 고르시오.",
                         "K Normal_modified_box|The ⓐ text.",
                         "K Normal_modified|① ⓐ: x",
                         "- Normal_modified|② ⓑ: y",
                         "K Heading 1|2. 영작1_Normal",
                         "K Heading_num|1",
                         "K Normal_modified|다음의 밑줄 친 우리말을 영작하시오. (5단어)",
                         "K Normal_modified_box|Only this.",
                         "K Normal_modified|[보기] a, b",
                         "K Normal_modified|",
                         "- Normal_modified|→ " + QString(92, '_'),
                         "K Heading 1|3. 요약_Normal",
                         "K Heading_num|1",
                         "K Normal_modified|다음 글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?",
                         "K Normal_modified_box|PASSAGE",
                         "K Normal_modified|⇩",
                         "K Normal_modified_box|Habits are (A)____.",
                         "K Normal_modified|          (A)\t\t       (B)",
                         "- Normal_modified|① built\t...\t kept",
                         "K Heading 1|4. 빈칸추론_Normal",
                         "K Heading_num|1",
                         "K Normal_modified_box|BLANK text.",
                         "K Normal_modified|Which of the following fits?",
                         "K Normal_modified|① a",
                         "K Normal_modified|② b",
                         "- Normal_modified|③ c",
                         "- Normal|\n\n\n\n\n",
                     }));
}

// Word and LibreOffice spread a justified line that ends in a line break over the whole line,
// letter by letter; the booklet tells them not to, with or without a cover and whatever the
// cover's settings hold.
TEST(Pagination, JustifiedLinesEndingInABreakKeepTheirSpacing) {
    QTemporaryDir covers;
    const QString bare_cover = du::write_file(covers, "bare.docx", template_without_settings());
    struct Case {
        const char* what;
        QString cover;  // empty: no cover (a blank page)
        QStringList settings_kept;
    };
    const Case cases[] = {
        {"blank document", QString(), {"w:defaultTabStop", "w:compat"}},
        {"Word's template", kWordTemplate, {"w:zoom", "w:defaultTabStop", "w:compat", "w:rsids", "w14:docId"}},
        {"a cover without settings", bare_cover, {"w:compat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConverterHarness h;
        make_workbook(h.workbook_path(), {{"대기열", {{"1", "지문"}}}, {"빈칸추론_Normal", {row("1", blank_question())}}});
        h.box = "1";
        h.settings.applyoption_var = c.cover.isEmpty() ? "0" : "1";
        h.settings.book_cover_path = c.cover;
        ASSERT_TRUE(h.run({{"빈칸추론_Normal", true}}, {"빈칸추론"})) << h.all_messages().join("\n").toStdString();

        EXPECT_EQ(docx::Document::open(h.output_path()).compatibility_option("doNotExpandShiftReturn"), true);
        const QString settings = QString::fromUtf8(du::part(file_bytes(h.output_path()), "word/settings.xml"));
        for (const QString& element : c.settings_kept) EXPECT_TRUE(settings.contains("<" + element)) << element.toStdString();
    }
}

}  // namespace
