// Inline pictures (sniffed, sized from their pixels, never clashing with a template's ids)
// and sections (page size, margins, columns with a separator, new-page and odd-page starts).
#include "platform/docx.h"
#include "platform/docx_test_util.h"
#include "support/python_peer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace sorvik::platform::docx;
using DocxRun = sorvik::platform::docx::Run;
namespace du = sorvik::test::docx_util;

namespace {

// Most significant byte first, as PNG stores its numbers: 40 becomes 00 00 00 28, since the shift
// runs 24, 16, 8, 0.
QByteArray be32(quint32 v) {
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i) b[i] = char((v >> (24 - 8 * i)) & 0xFF);
    return b;
}

// Bitwise CRC-32 in its reflected form, as PNG chunks carry it: the register starts at all ones
// and is inverted at the end.
quint32 crc32_of(const QByteArray& d) {
    quint32 c = 0xFFFFFFFFu;
    for (char ch : d) {
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which
        // would disturb the upper 24 bits of the register.
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// The length field counts the data alone, while the CRC covers type and data together. An empty
// chunk such as IEND therefore takes 12 bytes, which the truncation case further down relies on.
QByteArray chunk(const char* type, const QByteArray& data) {
    const QByteArray td = QByteArray(type) + data;
    return be32(quint32(data.size())) + td + be32(crc32_of(td));
}

// A 40 x 10 PNG (the image data need not decode for the sniffer; chunks and CRCs must hold).
QByteArray png(quint32 w, quint32 h) {
    // The explicit lengths here and in the other builders matter: the literals hold zero bytes,
    // and a QByteArray made without a length would stop at the first one.
    QByteArray ihdr = be32(w) + be32(h) + QByteArray("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
           chunk("IEND", {});
}

// Segment lengths count their own two bytes but not the marker. The frame header's 0x11 is 17: two
// for the length, one for precision, four for the size and ten for the components. Changing a
// literal means recounting its segment.
QByteArray jpeg(int w, int h) {
    QByteArray j("\xFF\xD8", 2);
    j += QByteArray("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    QByteArray sof("\xFF\xC0\x00\x11\x08", 5);
    // JPEG puts height before width, high byte first: 300 x 200 is written 00 C8 01 2C.
    sof += char(h >> 8), sof += char(h & 0xFF), sof += char(w >> 8), sof += char(w & 0xFF);
    sof += QByteArray("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    j += sof;
    j += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    j += QByteArray("\x12\x34\x56", 3);
    j += QByteArray("\xFF\xD9", 2);
    return j;
}

QByteArray gif(int w, int h) {
    QByteArray g("GIF89a");
    // GIF puts width before height, low byte first: 10 x 20 is written 0A 00 14 00. The frame
    // further down declares 1 x 1, so a reader that took its size from there would give a square
    // picture.
    g += char(w & 0xFF), g += char(w >> 8), g += char(h & 0xFF), g += char(h >> 8);
    g += QByteArray("\x00\x00\x00", 3);
    g += QByteArray("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B", 16);
    return g;
}

}  // namespace

TEST(DocxPictures, PngJpegGifAreSniffedAndSizedFromTheirPixels) {
    Document doc = Document::blank();
    doc.add_paragraph().add_run().add_picture(png(40, 10), Length::inches(3));
    doc.add_paragraph().add_run().add_picture(jpeg(300, 200), Length::inches(3));
    doc.add_paragraph().add_run().add_picture(gif(10, 20), Length::inches(1));
    const QByteArray bytes = doc.to_bytes();
    const QStringList names = doc.part_names();
    EXPECT_TRUE(names.contains("word/media/image1.png"));
    EXPECT_TRUE(names.contains("word/media/image2.jpeg")) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains("word/media/image3.gif"));

    const QString out = du::python_docx(bytes, R"(
for s in doc.inline_shapes:
    print(s.width, s.height)
print(sorted(set(r.target_part.content_type for r in doc.part.rels.values() if r.reltype.endswith('/image'))))
print(sorted(int(x) for x in doc.element.body.xpath('.//wp:docPr/@id')))
)");
    // Sizes are in EMU, 914400 to the inch. The width is the one asked for and the height follows
    // the pixel ratio: 3 inches is 2743200, so 40 x 10 gives 685800 and 300 x 200 gives 1828800.
    EXPECT_EQ(out, "2743200 685800\n2743200 1828800\n914400 1828800\n['image/gif', 'image/jpeg', 'image/png']\n[1, 2, 3]\n");
}

TEST(DocxPictures, BytesThatDoNotDecodeAreRefusedAndLeaveNoTrace) {
    const QByteArray good = png(4, 4);
    QByteArray bad_crc = good;
    // A 4 x 4 PNG from the builder is 65 bytes long, so this is byte 45, inside the IDAT data (41
    // to 48). The stored CRC stays as it was and no longer matches.
    bad_crc[good.size() - 20] = char(bad_crc[good.size() - 20] ^ 0x55);
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"html error page", "<html><body>404 Not Found</body></html>"},
        {"truncated png", good.left(good.size() - 12)},
        {"png with a damaged chunk", bad_crc},
        {"jpeg without its end", jpeg(10, 10).chopped(2)},
        {"gif of zero width", gif(0, 5)},
    };
    Document doc = Document::blank();
    Paragraph p = doc.add_paragraph();
    for (const Case& c : cases) {
        DocxRun r = p.add_run();
        EXPECT_THROW(r.add_picture(c.bytes, Length::inches(3)), DocxError) << c.what;
    }
    // The picture itself is valid here, so the refusal can only come from the width.
    EXPECT_THROW(p.add_run().add_picture(good, Length{}), DocxError) << "zero width";
    // The runs added above stay in the paragraph; what a refused picture must not leave behind is
    // a media part or a drawing element.
    EXPECT_EQ(doc.part_names().filter("media").size(), 0);
    EXPECT_FALSE(QString::fromUtf8(du::part(doc.to_bytes(), "word/document.xml")).contains("w:drawing"));
}

TEST(DocxSections, NewSectionsCarryOnLayoutAndStartAsAsked) {
    Document doc = Document::blank();
    Section first = doc.first_section();
    first.set_page_size(Length::cm(21), Length::cm(29.7));
    first.set_margins(Length::cm(1.5), Length::cm(1.6), Length::cm(1.9), Length::cm(1.9));
    doc.add_paragraph("one column");
    Section two = doc.add_section(SectionStart::NewPage);
    // Columns are set before the next section is added, because a new section takes over the
    // layout its predecessor has at that moment.
    two.set_columns(2, true);
    doc.add_paragraph("two columns");
    Section odd = doc.add_section(SectionStart::OddPage);
    EXPECT_EQ(odd.column_count(), 2) << "columns carry on";
    EXPECT_TRUE(odd.column_separator());
    odd.set_columns(1, false);
    doc.add_paragraph("answers");

    ASSERT_EQ(doc.sections().size(), 3u);
    EXPECT_EQ(doc.sections()[0].column_count(), 1);
    const PageMargins m = odd.margins();
    // Twips are 1440 to the inch, so 1.5 cm is 850.39 and reads back as 850, and 1.9 cm as 1077.
    // The header distance of 720, half an inch, is none of the lengths passed in.
    EXPECT_EQ(m.top.to_twips(), 850);
    EXPECT_EQ(m.left.to_twips(), 1077);
    EXPECT_EQ(m.header.to_twips(), 720);
    EXPECT_EQ(odd.page_width()->to_twips(), 11906);
    EXPECT_EQ(odd.start_type(), SectionStart::OddPage);

    const QString xml = QString::fromUtf8(du::part(doc.to_bytes(), "word/document.xml"));
    // Each lookahead starts at the same place and stays within the tag, so the three attributes
    // may come in whatever order the writer chose.
    const QRegularExpression two_cols(R"(<w:cols (?=[^>]*w:num="2")(?=[^>]*w:sep="1")(?=[^>]*w:space="720")[^>]*/>)");
    EXPECT_TRUE(two_cols.match(xml).hasMatch()) << xml.toStdString();
    EXPECT_TRUE(xml.contains(R"(w:gutter="0")"));

    const QString out = du::python_docx(doc.to_bytes(), R"(
for s in doc.sections:
    print(s.start_type, round(s.top_margin.cm, 2), round(s.left_margin.cm, 2), s._sectPr.xpath('string(w:cols/@w:num)'))
)");
    // The first line ends in a space because XPath's string() gives an empty string for a missing
    // w:num. The last section was set back to one column and does carry an explicit 1.
    EXPECT_EQ(out, "NEW_PAGE (2) 1.5 1.9 \nNEW_PAGE (2) 1.5 1.9 2\nODD_PAGE (4) 1.5 1.9 1\n");
}

// A page made elsewhere on other paper (python-docx's own Letter page, set landscape and given
// the paper code Word writes) takes the size it is given, and its orientation and paper code
// follow the size, as python-docx and the XML read them.
TEST(DocxSections, APageSizeSetsItsOrientationAndDropsTheOldPapersCode) {
    QTemporaryDir dir;
    const QString path = dir.filePath("letter landscape.docx");
    const sorvik::test::PeerResult made = sorvik::test::run_python(QStringLiteral(R"(
import sys, docx
from docx.enum.section import WD_ORIENT
from docx.oxml.ns import qn
d = docx.Document()
s = d.sections[0]
s.orientation = WD_ORIENT.LANDSCAPE
s.page_width, s.page_height = s.page_height, s.page_width
s._sectPr.find(qn('w:pgSz')).set(qn('w:code'), '1')
d.add_paragraph('cover')
d.save(sys.argv[1])
)"),
                                                                   {path});
    // Stops the test here, as the cases below need the file this script saves.
    ASSERT_EQ(made.exit_code, 0) << made.err.toStdString();
    struct Case {
        const char* what;
        Length width, height;
        const char* read;  // orientation, width and height in twips as python-docx reads them
    };
    // Orientation compares whole twips, and only a greater width is landscape, so the square page
    // at 11339 each way is portrait. The closing None means that w:code is gone from w:pgSz.
    const Case cases[] = {
        {"A4 portrait", Length::cm(21), Length::cm(29.7), "PORTRAIT (0) 11906 16838 None\n"},
        {"A4 landscape", Length::cm(29.7), Length::cm(21), "LANDSCAPE (1) 16838 11906 None\n"},
        {"a square page", Length::cm(20), Length::cm(20), "PORTRAIT (0) 11339 11339 None\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reopened for each case, so that each starts from the landscape page with its paper code
        // and not from the previous case's result.
        Document doc = Document::open(path);
        Section s = doc.last_section();
        EXPECT_TRUE(s.landscape()) << "python-docx's landscape Letter page";
        EXPECT_EQ(s.page_width()->to_twips(), 15840);
        s.set_page_size(c.width, c.height);
        EXPECT_EQ(s.landscape(), c.width.to_twips() > c.height.to_twips());
        const QString out = du::python_docx(doc.to_bytes(), R"(
from docx.oxml.ns import qn
s = doc.sections[-1]
print(s.orientation, s.page_width.twips, s.page_height.twips, s._sectPr.find(qn('w:pgSz')).get(qn('w:code')))
)");
        EXPECT_EQ(out, c.read);
    }
}

TEST(DocxSections, HeaderReferencesAreInheritedNotCopied) {
    Document doc = Document::open(QStringLiteral(SORVIK_TEST_DATA_DIR "/export/data/word_template.docx"));
    doc.add_section(SectionStart::NewPage);
    doc.add_paragraph("after the cover");
    const QString xml = QString::fromUtf8(du::part(doc.to_bytes(), "word/document.xml"));
    // A section without a header reference of its own shows the previous section's header, so a
    // second reference here would mean the new section no longer follows the cover.
    EXPECT_EQ(xml.count("w:headerReference"), 1) << "the cover section keeps its header; the next inherits it";
    const QString out = du::python_docx(doc.to_bytes(), R"(
print(len(doc.sections), doc.sections[1].header.is_linked_to_previous, doc.sections[1].header.paragraphs[0].text)
)");
    EXPECT_EQ(out, "2 True 머리글 HEADER-TEXT\n");
}
