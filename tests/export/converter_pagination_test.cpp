// How the question sections break into pages and lines: a section title, a passage number and
// the lines between them and the passage box keep with the box's first lines, and justified
// lines that end in a line break keep their spacing whatever the cover template's settings.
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

// Every passage number, and every line between it and the passage box, keeps with the next
// paragraph, and so does every choice line but a question's last (the choices stand in one
// column); the box and the rest do not, so a long question may still break inside.
TEST(Pagination, TitleNumberLeadLinesAndChoicesKeepTogether) {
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
    // The choices of 밑줄의미 and 빈칸추론 but their last, and the head of 요약's choice table.
    const QStringList choices_kept = {"① ⓐ: x", "① a", "② b", "          (A)\t\t       (B)"};
    bool before_box = false;
    int kept = 0;
    for (const docx::Paragraph& p : doc.paragraphs()) {
        if (p.text() == "정답 및 해설") break;
        const QString style = p.style_name();
        if (style == "Heading 1" || style == "Heading_num") before_box = true;
        if (style == "Normal_modified_box") before_box = false;
        if (p.ends_section()) continue;  // the break between two sections
        const bool keeps = before_box || choices_kept.contains(p.text());
        kept += keeps ? 1 : 0;
        EXPECT_EQ(p.keep_with_next().value_or(false), keeps) << style.toStdString() << "|" << p.text().toStdString();
    }
    // Four titles and numbers, the lead lines of 밑줄의미, 영작1 and 요약, and the choices.
    EXPECT_EQ(kept, 4 * 2 + 3 + 4);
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
