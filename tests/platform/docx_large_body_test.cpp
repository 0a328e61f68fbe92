// A large body is written in runs on several threads: the part must hold the same bytes as one
// plain save of the tree, with every element once and in body order.
#include "platform/docx.h"
#include "platform/docx_test_util.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

using namespace sorvik::platform::docx;
namespace du = sorvik::test::docx_util;

namespace {

struct Writer : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

TEST(DocxLargeBody, TheMainPartIsOneSaveOfTheTreeInBodyOrder) {
    // Below, at and well above the size from which the body is written on threads.
    for (const int count : {12, 1003, 7001}) {
        SCOPED_TRACE(count);
        Document doc = Document::blank();
        for (int i = 0; i < count; ++i) {
            if (i % 250 == 7) {
                // Now and then a table of many rows, which the threads share out row by row.
                const int rows = i % 1000 == 257 ? 300 : 1;
                Table t = doc.add_table(rows, 2);
                t.cell(0, 0).set_text(QStringLiteral("cell %1").arg(i));
                for (int r = 1; r < rows; ++r) t.cell(r, 1).set_text(QStringLiteral("row %1 & <%2>").arg(r).arg(i));
                continue;
            }
            // Text that the writer escapes, Korean and a character outside the BMP.
            Paragraph p = doc.add_paragraph(QStringLiteral("p%1 a<b & \"c\" 문단 \U0001F600").arg(i));
            if (i % 3 == 0) p.add_run(QStringLiteral(" more")).set_bold(true);
        }
        const QByteArray part = du::part(doc.to_bytes(), QStringLiteral("word/document.xml"));

        pugi::xml_document parsed;
        ASSERT_TRUE(parsed.load_buffer(part.constData(), static_cast<size_t>(part.size()),
                                       pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single));
        Writer again;
        parsed.save(again, "", pugi::format_raw, pugi::encoding_utf8);
        EXPECT_EQ(again.out, part.toStdString()) << "the joined runs are not the bytes of one save";

        pugi::xml_node body = parsed.child("w:document").child("w:body");
        int seen = 0;
        for (pugi::xml_node c = body.first_child(); c; c = c.next_sibling()) {
            if (std::string(c.name()) == "w:sectPr") {
                EXPECT_FALSE(c.next_sibling()) << "the section properties close the body";
                continue;
            }
            const std::string text = c.select_node(".//w:t").node().text().get();
            const std::string want = seen % 250 == 7 ? "cell " + std::to_string(seen) : "p" + std::to_string(seen) + " ";
            ASSERT_EQ(text.substr(0, want.size()), want) << "element " << seen;
            if (seen % 1000 == 257) {
                int row = 0;
                for (pugi::xml_node tr = c.child("w:tr"); tr; tr = tr.next_sibling("w:tr"), ++row) {
                    if (row > 0) {
                        ASSERT_EQ(std::string(tr.select_node(".//w:t").node().text().get()),
                                  "row " + std::to_string(row) + " & <" + std::to_string(seen) + ">");
                    }
                }
                EXPECT_EQ(row, 300);
            }
            ++seen;
        }
        EXPECT_EQ(seen, count);
    }
}
