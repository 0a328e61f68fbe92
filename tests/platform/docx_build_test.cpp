// The short ways the document model writes by, each against the plain way it stands for: the
// schema place of a name against a search through its order, run text against the filter, the
// split at tabs and line ends and Qt's UTF-8, cells' borders and margins copied from the cell
// before against the edges and sides written one by one, and all column widths at once against
// one column at a time.
#include "platform/docx.h"
#include "platform/docx_internal.h"
#include "platform/docx_test_util.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace sorvik::platform::docx;
namespace dd = sorvik::platform::docx::detail;
namespace du = sorvik::test::docx_util;

namespace {

const std::vector<std::pair<const char*, const dd::Order*>>& all_orders() {
    static const std::vector<std::pair<const char*, const dd::Order*>> orders = {
        {"pPr", &dd::kPPrOrder},         {"rPr", &dd::kRPrOrder},           {"pBdr", &dd::kPBdrOrder},
        {"tblPr", &dd::kTblPrOrder},     {"tblBorders", &dd::kTblBordersOrder}, {"tcPr", &dd::kTcPrOrder},
        {"tcBorders", &dd::kTcBordersOrder}, {"tcMar", &dd::kTcMarOrder},   {"sectPr", &dd::kSectPrOrder},
        {"style", &dd::kStyleOrder},     {"run", &dd::kRunOrder},           {"settings", &dd::kSettingsOrder},
        {"compat", &dd::kCompatOrder}};
    return orders;
}

// The first place of the name in the order, found by comparing it with each entry.
int searched_place(const dd::Order& order, const std::string& name) {
    int i = 0;
    for (const char* n : order) {
        if (name == n) return i;
        ++i;
    }
    return -1;
}

std::vector<std::string> child_names(pugi::xml_node parent) {
    std::vector<std::string> out;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) out.push_back(c.name());
    return out;
}

std::string printed(pugi::xml_node node) {
    struct : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    } w;
    node.print(w, "", pugi::format_raw);
    return w.out;
}

}  // namespace

TEST(DocxOrders, EveryNameHasItsPlaceAndNoOtherNameHasOne) {
    for (const auto& [what, order] : all_orders()) {
        SCOPED_TRACE(what);
        ASSERT_GT(order->size(), 0u);
        for (const char* entry : *order) {
            const std::string name = entry;  // another copy of the text: found by content
            EXPECT_EQ(order->index(name.c_str()), searched_place(*order, name)) << name;
            // Names next to it: shorter, longer, another case or prefix, another last letter.
            std::string upper = name;
            upper[upper.size() - 1] = static_cast<char>(upper.back() ^ 0x20);
            for (const std::string& near : {name.substr(0, name.size() - 1), name + "x", name + name, upper,
                                            "x" + name.substr(1), name.substr(name.find(':') + 1)})
                EXPECT_EQ(order->index(near.c_str()), searched_place(*order, near)) << near;
        }
        for (const char* other : {"", "w:", ":", "w:w:", "w:zzz", "w:pPr w:rPr"})
            EXPECT_EQ(order->index(other), searched_place(*order, other)) << other;
    }
}

// Each order's names written into an empty element in three orders of writing, by each of the
// three ways an element is put at its place (made by name, parsed from text, copied from one
// made before): they stand in the order's sequence, and asking for one again finds it.
TEST(DocxOrders, ChildrenTakeTheirSchemaPlaceWhateverTheOrderOfWriting) {
    using Writer = std::function<pugi::xml_node(pugi::xml_node, const char*, const dd::Order&)>;
    const std::vector<std::pair<const char*, Writer>> writers = {
        {"by name", [](pugi::xml_node p, const char* n, const dd::Order& o) { return dd::ensure_child(p, n, o); }},
        {"parsed",
         [](pugi::xml_node p, const char* n, const dd::Order& o) {
             return dd::insert_parsed(p, n, o, std::string("<") + n + " w:val=\"1\"/>");
         }},
        {"copied",
         [](pugi::xml_node p, const char* n, const dd::Order& o) {
             // The model lies in another element of the same document.
             pugi::xml_node models = p.root().first_child().child("models");
             if (!models) models = p.root().first_child().append_child("models");
             pugi::xml_node model = models.child(n);
             if (!model) model = dd::insert_parsed(models, n, o, std::string("<") + n + " w:val=\"1\"/>");
             return dd::insert_parsed(p, n, o, std::string(), model);
         }},
    };
    for (const auto& [what, order] : all_orders()) {
        std::vector<std::string> sequence;  // the names once each, in the order's sequence
        for (const char* n : *order)
            if (std::find(sequence.begin(), sequence.end(), n) == sequence.end()) sequence.push_back(n);
        std::vector<std::string> reversed(sequence.rbegin(), sequence.rend());
        std::vector<std::string> shuffled = sequence;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
        for (const auto& [how, write] : writers) {
            for (const auto& [written, names] : {std::pair{"forward", &sequence}, std::pair{"reversed", &reversed},
                                                 std::pair{"shuffled", &shuffled}}) {
                SCOPED_TRACE(std::string(what) + ", " + how + ", " + written);
                pugi::xml_document doc;
                pugi::xml_node parent = doc.append_child("root").append_child("parent");
                for (const std::string& n : *names) write(parent, n.c_str(), *order);
                EXPECT_EQ(child_names(parent), sequence);
                for (const std::string& n : sequence) {
                    pugi::xml_node again = dd::ensure_child(parent, n.c_str(), *order);
                    EXPECT_EQ(again.name(), n);
                }
                EXPECT_EQ(child_names(parent), sequence) << "asked again, nothing added";
            }
        }
    }
}

// Elements the order does not name: written first, a named element goes after them, but before
// them when the order has one place only (a run's rPr before its text); one not named itself
// goes before the first the order names, and is found again.
TEST(DocxOrders, ElementsTheOrderDoesNotName) {
    pugi::xml_document doc;
    pugi::xml_node run = doc.append_child("w:r");
    run.append_child("w:t");
    dd::ensure_child(run, "w:rPr", dd::kRunOrder);
    EXPECT_EQ(child_names(run), (std::vector<std::string>{"w:rPr", "w:t"}));

    pugi::xml_node pPr = doc.append_child("w:pPr");
    pPr.append_child("w:foreign");
    dd::ensure_child(pPr, "w:jc", dd::kPPrOrder);
    dd::ensure_child(pPr, "w:pStyle", dd::kPPrOrder);
    EXPECT_EQ(child_names(pPr), (std::vector<std::string>{"w:foreign", "w:pStyle", "w:jc"}));
    dd::ensure_child(pPr, "w:other", dd::kPPrOrder);
    dd::ensure_child(pPr, "w:other", dd::kPPrOrder);
    dd::ensure_child(pPr, "w:foreign", dd::kPPrOrder);
    EXPECT_EQ(child_names(pPr), (std::vector<std::string>{"w:foreign", "w:other", "w:pStyle", "w:jc"}));
}

namespace {

// A run's children as the plain way writes them: the text through xml_safe_text, cut at tabs
// and line ends ("\r\n" one end), each piece encoded by Qt, spaces kept where a piece begins or
// ends with one.
std::string plain_run_content(const QString& raw) {
    const QString text = xml_safe_text(raw);
    std::string out;
    auto piece = [&](qsizetype from, qsizetype to) {
        if (from == to) return;
        const bool keep = text.at(from).isSpace() || text.at(to - 1).isSpace();
        out += keep ? "<w:t xml:space=\"preserve\">" : "<w:t>";
        const QByteArray bytes = text.mid(from, to - from).toUtf8();
        for (const char c : bytes) {
            if (c == '&') out += "&amp;";
            else if (c == '<') out += "&lt;";
            else if (c == '>') out += "&gt;";
            else out += c;
        }
        out += "</w:t>";
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\t' && c != u'\n' && c != u'\r') continue;
        piece(start, i);
        out += c == u'\t' ? "<w:tab/>" : "<w:br/>";
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    piece(start, text.size());
    return out;
}

}  // namespace

TEST(DocxRuns, TextWrittenInOnePassAsFilteredSplitAndEncoded) {
    const QString pair = QStringLiteral("\U0001F600");
    const QChar high(0xD83D), low(0xDE00);
    const std::vector<std::pair<const char*, QString>> cases = {
        {"empty", QString()},
        {"ascii", QStringLiteral("Cities are warmer. <b> & \"x\"")},
        {"ascii ending in each unit of a block",
         QStringLiteral("abc\u007Fdefg\u0001hijk\tlmnopq\u0080rstuvw\u00FFxyz01234\u0100 \u001F ~ ")},
        {"two-byte and three-byte letters", QStringLiteral("é Ω ж \u07FF\u0800 한국어 \uFFFD\uFFFC")},
        {"a pair", QStringLiteral("a") + pair + "b" + pair},
        {"lone halves", QString(high) + "a" + QString(low) + "b" + QString(high)},
        {"a pair cut by a dropped unit", QString(high) + QChar(0x01) + QString(low) + "x"},
        {"dropped units", QStringLiteral("a\u0001b\u000B\u000C\u001Fc") + QChar(0xFFFE) + QChar(0xFFFF) + "d"},
        {"tabs and line ends", QStringLiteral("a\tb\nc\rd\r\ne\n\rf\r\r\ng\t\t\n")},
        {"a line end split by dropped units", QStringLiteral("a\r\u0001\u0002\nb\r") + QChar(0xFFFE) + "\nc"},
        {"a line end then a lone half", QStringLiteral("a\r") + QString(high) + "\nb"},
        {"pieces of dropped units only", QStringLiteral("a\n\u0001\u0002\nb\t\u0003\t")},
        {"spaces at the ends", QStringLiteral(" a\tb \n\u0001 c\u0001\n\u3000d\u00A0\n\u2003")},
        {"pair at a piece's ends", pair + "\n" + pair + " " + pair},
    };
    Document doc = Document::blank();
    Paragraph p = doc.add_paragraph();
    // Long texts first (one past what the thread's buffer keeps, one within it): what they leave
    // in a buffer must not show in the shorter ones after them.
    const QString longest = QString(9000, QChar(0xD55C)) + "\n" + QString(20000, QLatin1Char('y'));
    const QString long_one = QString(3000, QChar(0xD55C)) + "\n" + QString(5000, QLatin1Char('x'));
    p.add_run(longest);
    p.add_run(long_one);
    for (const auto& [what, text] : cases) p.add_run(text);

    pugi::xml_document holder;
    pugi::xml_node body = du::xml(holder, du::part(doc.to_bytes(), "word/document.xml")).child("w:body");
    pugi::xml_node r = body.child("w:p").child("w:r");
    auto content = [](pugi::xml_node run) {
        std::string out;
        for (pugi::xml_node c = run.first_child(); c; c = c.next_sibling()) out += printed(c);
        return out;
    };
    EXPECT_EQ(content(r), plain_run_content(longest));
    r = r.next_sibling("w:r");
    EXPECT_EQ(content(r), plain_run_content(long_one));
    for (const auto& [what, text] : cases) {
        r = r.next_sibling("w:r");
        ASSERT_TRUE(r) << what;
        EXPECT_EQ(content(r), plain_run_content(text)) << what;
    }
}

namespace {

// The cell's properties as written, row by row of a one-column table.
std::vector<std::string> cell_properties(const Document& doc) {
    pugi::xml_document holder;
    pugi::xml_node root = du::xml(holder, du::part(doc.to_bytes(), "word/document.xml"));
    std::vector<std::string> out;
    for (pugi::xml_node tr = root.child("w:body").child("w:tbl").child("w:tr"); tr; tr = tr.next_sibling("w:tr"))
        out.push_back(printed(tr.child("w:tc").child("w:tcPr")));
    return out;
}

}  // namespace

// Borders and margins written whole are copied from those of the cell before: each case is done
// once so, and once the plain way (borders edge by edge; margins over ones written before, never
// the same twice, so nothing is copied), and every cell must come out the same.
TEST(DocxTables, CellBordersAndMarginsCopiedOnlyAsWritten) {
    const Border thin{"single", 8, 0, "auto"};
    const Border thick{"double", 12, 2, "FF0000"};
    auto edges = [](Cell c, const Border& b) {
        for (const char* e : {"top", "left", "bottom", "right"}) c.set_border(e, b);
    };
    int fresh = 1000;
    auto margins = [&fresh](Cell c, int t, int b, int l, int r) {
        ++fresh;
        c.set_margins(fresh, fresh, fresh, fresh);
        c.set_margins(t, b, l, r);
    };
    using Steps = std::function<void(Table)>;
    const std::vector<std::tuple<const char*, Steps, Steps>> cases = {
        {"one after another",
         [&](Table t) {
             for (int r = 0; r < 3; ++r) {
                 t.cell(r, 0).set_box_border(thin);
                 t.cell(r, 0).set_margins(100, 100, 60, 60);
             }
         },
         [&](Table t) {
             for (int r = 0; r < 3; ++r) {
                 edges(t.cell(r, 0), thin);
                 margins(t.cell(r, 0), 100, 100, 60, 60);
             }
         }},
        {"a border changed after it was written",
         [&](Table t) {
             t.cell(0, 0).set_box_border(thin);
             t.cell(0, 0).set_border("top", thick);
             t.cell(1, 0).set_box_border(thin);
         },
         [&](Table t) {
             edges(t.cell(0, 0), thin);
             t.cell(0, 0).set_border("top", thick);
             edges(t.cell(1, 0), thin);
         }},
        {"a copy changed after it was made",
         [&](Table t) {
             t.cell(0, 0).set_box_border(thin);
             t.cell(1, 0).set_box_border(thin);
             t.cell(1, 0).set_border("left", thick);
             t.cell(2, 0).set_box_border(thin);
         },
         [&](Table t) {
             edges(t.cell(0, 0), thin);
             edges(t.cell(1, 0), thin);
             t.cell(1, 0).set_border("left", thick);
             edges(t.cell(2, 0), thin);
         }},
        {"two borders in turn",
         [&](Table t) {
             for (int r = 0; r < 3; ++r) t.cell(r, 0).set_box_border(r == 1 ? thick : thin);
         },
         [&](Table t) {
             for (int r = 0; r < 3; ++r) edges(t.cell(r, 0), r == 1 ? thick : thin);
         }},
        {"margins changed after they were written",
         [&](Table t) {
             t.cell(0, 0).set_margins(1, 2, 3, 4);
             t.cell(0, 0).set_margins(5, 6, 7, 8);
             t.cell(1, 0).set_margins(1, 2, 3, 4);
         },
         [&](Table t) {
             margins(t.cell(0, 0), 5, 6, 7, 8);
             margins(t.cell(1, 0), 1, 2, 3, 4);
         }},
        {"margins of a copy changed after it was made",
         [&](Table t) {
             t.cell(0, 0).set_margins(1, 2, 3, 4);
             t.cell(1, 0).set_margins(1, 2, 3, 4);
             t.cell(1, 0).set_margins(9, 9, 9, 9);
             t.cell(2, 0).set_margins(1, 2, 3, 4);
         },
         [&](Table t) {
             margins(t.cell(0, 0), 1, 2, 3, 4);
             margins(t.cell(1, 0), 9, 9, 9, 9);
             margins(t.cell(2, 0), 1, 2, 3, 4);
         }},
        {"after a cleared cell lost a paragraph (a removal counted)",
         [&](Table t) {
             t.cell(0, 0).set_box_border(thin);
             t.cell(0, 0).add_paragraph("second");
             t.cell(0, 0).clear();
             t.cell(1, 0).set_box_border(thin);
         },
         [&](Table t) {
             edges(t.cell(0, 0), thin);
             t.cell(0, 0).add_paragraph("second");
             t.cell(0, 0).clear();
             edges(t.cell(1, 0), thin);
         }},
    };
    for (const auto& [what, copied, plain] : cases) {
        SCOPED_TRACE(what);
        Document a = Document::blank();
        Document b = Document::blank();
        copied(a.add_table(3, 1));
        plain(b.add_table(3, 1));
        EXPECT_EQ(cell_properties(a), cell_properties(b));
    }
}

TEST(DocxTables, ColumnWidthsAtOnceAsOneByOne) {
    Document a = Document::blank();
    Document b = Document::blank();
    Table ta = a.add_table(4, 3);
    Table tb = b.add_table(4, 3);
    const std::vector<Length> widths = {Length::inches(1), Length::twips(1234), Length::cm(2.5)};
    ta.set_column_widths(widths);
    for (int c = 0; c < 3; ++c) tb.set_column_width(c, widths[static_cast<std::size_t>(c)]);
    EXPECT_EQ(du::part(a.to_bytes(), "word/document.xml"), du::part(b.to_bytes(), "word/document.xml"));

    ta.set_column_widths({Length::inches(2)});
    tb.set_column_width(0, Length::inches(2));
    EXPECT_EQ(du::part(a.to_bytes(), "word/document.xml"), du::part(b.to_bytes(), "word/document.xml"));

    const QByteArray before = du::part(a.to_bytes(), "word/document.xml");
    EXPECT_THROW(ta.set_column_widths({Length::inches(1), Length::inches(1), Length::inches(1), Length::inches(1)}),
                 DocxError);
    EXPECT_EQ(du::part(a.to_bytes(), "word/document.xml"), before) << "nothing changed";
}
