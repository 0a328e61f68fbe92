// What a booklet needs of a document made elsewhere: paragraph styles copied from another
// document onto this one's style names and ids, a style replaced in place, and a section ended
// at the body's last paragraph instead of a paragraph added for it.
#include "platform/docx.h"
#include "platform/docx_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace sorvik::platform::docx;
namespace du = sorvik::test::docx_util;

namespace {

// A cover as LibreOffice saves it (no "Heading 1" or "Heading 2", no default paragraph style
// marked), changed by a python-docx script that gets `doc` and `qn`.
Document office_cover_edited(const QString& script) {
    // The directory and the file in it are deleted when this function returns, so the Document
    // handed back has to work without them.
    QTemporaryDir dir;
    const QString path = dir.filePath("a.docx");
    bool ok = false;
    QString error;
    // `script` lands at the top level of the Python program, between opening the cover (argv[1])
    // and saving it to `path` (argv[2]), so its lines must start at column zero. An empty script
    // only saves the cover again through python-docx.
    sorvik::test::run_system_python(QStringLiteral("import sys, docx\nfrom docx.oxml.ns import qn\n"
                                                   "doc = docx.Document(sys.argv[1])\n") +
                                        script + QStringLiteral("\ndoc.save(sys.argv[2])\n"),
                                    {QStringLiteral(SORVIK_TEST_DATA_DIR "/export/data/office_cover.docx"), path}, &ok,
                                    &error);
    // An ASSERT_ macro returns without a value and would not compile in a function that returns a
    // Document, so after a failed script the code still goes on to open `path`.
    EXPECT_TRUE(ok) << error.toStdString();
    return Document::open(path);
}

// Its "Normal" under the id "a" (as Word in Korean writes it), with "Heading" based on it.
Document office_cover_with_id_a() {
    // The id stands in three places: on the style itself, in the w:basedOn of other styles and in
    // the w:pStyle of paragraphs. All three change together, or the references would point to an
    // id that no longer exists.
    return office_cover_edited(R"(
for s in doc.styles.element.findall(qn('w:style')):
    if s.get(qn('w:styleId')) == 'Normal':
        s.set(qn('w:styleId'), 'a')
    based = s.find(qn('w:basedOn'))
    if based is not None and based.get(qn('w:val')) == 'Normal':
        based.set(qn('w:val'), 'a')
for p in doc.element.body.iter(qn('w:pStyle')):
    if p.get(qn('w:val')) == 'Normal':
        p.set(qn('w:val'), 'a')
)");
}

}  // namespace

TEST(DocxStyleCopy, AStyleOfAnotherDocumentComesWithAllItSetsOnThisDocumentsNames) {
    Document doc = office_cover_with_id_a();
    // The rest depends on both conditions: the name has to be free for the copy, and "Normal"
    // needs an id unlike its name, so that a base found by name can be told from an id carried
    // over as it was.
    ASSERT_FALSE(doc.find_style("Heading 1"));
    ASSERT_EQ(doc.find_style("Normal").style_id(), "a");
    const Document blank = Document::blank();

    Style h1 = doc.add_style_copy(blank.find_style("Heading 1"));
    EXPECT_EQ(h1.name(), "Heading 1");
    EXPECT_EQ(h1.style_id(), "Heading1");
    EXPECT_EQ(h1.based_on(), "Normal") << "based on this document's Normal, whatever its id";
    EXPECT_EQ(h1.size(), 16.0);
    EXPECT_EQ(doc.find_style("heading 1").style_id(), "Heading1") << "found under Word's built-in spelling too";
    EXPECT_THROW(doc.add_style_copy(blank.find_style("Heading 1")), DocxError) << "the name is taken now";

    // A copy whose id is taken gets another; one whose base this document lacks has none.
    doc.add_paragraph_style("Heading2");  // another name, the id Word would give "heading 2"
    // "Only There" exists in `other` alone, so the copy of "Orphan" has nothing here to be based
    // on and must come without a base instead of naming a missing one.
    Document other = Document::blank();
    other.add_paragraph_style("Only There");
    Style orphan = other.add_paragraph_style("Orphan", "Only There");
    Style h2 = doc.add_style_copy(blank.find_style("Heading 2"));
    // Names and ids clash separately: the style added above is named "Heading2" without a space,
    // so the name "Heading 2" is still free, but its id is taken and the copy's gets a 1 at its
    // end.
    EXPECT_EQ(h2.style_id(), "Heading21");
    EXPECT_EQ(doc.add_style_copy(orphan).based_on(), "");
    EXPECT_THROW(doc.add_style_copy(blank.find_style("Normal")), DocxError) << "built-in names ignore case";

    doc.add_paragraph("title", "Heading 1");
    pugi::xml_document holder;
    EXPECT_EQ(du::order_violations(du::xml(holder, du::part(doc.to_bytes(), "word/styles.xml"))), QStringList());
    // python-docx reads the saved file independently of this library. Both the base and the w:next
    // link must come out as "a", this document's id for "Normal", and the two keep settings show
    // that paragraph properties were copied too.
    const QString out = du::python_docx(doc.to_bytes(), R"(
h = doc.styles['Heading 1']
pf = h.paragraph_format
print(h.base_style.style_id, h.base_style.name, pf.keep_with_next, pf.keep_together)
print(h.element.find('{http://schemas.openxmlformats.org/wordprocessingml/2006/main}next').get('{http://schemas.openxmlformats.org/wordprocessingml/2006/main}val'))
print(doc.paragraphs[-1].style.name)
)");
    EXPECT_EQ(out, "a Normal True True\na\nHeading 1\n");
}

TEST(DocxStyleCopy, TheCopyNeverTakesTheDefaultFromThisDocumentsOwn) {
    // The default paragraph style here is called "Standard"; a copied "Normal" stays a plain one.
    Document doc = office_cover_edited(R"(
normal = doc.styles['Normal']
normal.element.set(qn('w:default'), '1')
normal.name = 'Standard'
)");
    ASSERT_EQ(doc.default_paragraph_style().name(), "Standard");
    const Document blank = Document::blank();
    // The script renamed the style but left its id, so the name "Normal" is free and the copy does
    // not throw, while the id "Normal" is taken.
    doc.add_style_copy(blank.find_style("Normal"));
    EXPECT_EQ(doc.default_paragraph_style().name(), "Standard");
    // Lists the paragraph styles marked as default; a copy that brought its mark along would show
    // up as a second name. Other style types are left out because each type can have a default of
    // its own.
    const QString out = du::python_docx(doc.to_bytes(), R"(
from docx.oxml.ns import qn
from docx.enum.style import WD_STYLE_TYPE
print([s.name for s in doc.styles if s.element.get(qn('w:default')) in ('1', 'true') and s.type == WD_STYLE_TYPE.PARAGRAPH])
print(doc.styles['Normal'].style_id)
)");
    EXPECT_EQ(out, "['Standard']\nNormal1\n") << "the copy gets an id of its own beside the renamed style's";
    Document none = office_cover_edited("");
    none.add_style_copy(blank.find_style("Heading 1"));
    EXPECT_FALSE(none.default_paragraph_style()) << "a heading never becomes the default";
}

TEST(DocxStyleCopy, AResetStyleKeepsItsNameAndIdAndNothingElse) {
    Document doc = Document::blank();
    Style old = doc.add_paragraph_style("Normal_modified", "Heading 1");
    old.set_font("Arial");
    old.set_size(30);
    old.set_bold(true);
    old.set_alignment(Alignment::Center);
    doc.add_paragraph("kept", "Normal_modified");

    old.reset("Normal");
    // Looked up again by name instead of read through `old`, which shows that the style stored in
    // the document was changed and can still be found.
    Style s = doc.find_style("Normal_modified");
    EXPECT_EQ(s.style_id(), "Normal_modified");
    EXPECT_EQ(s.based_on(), "Normal");
    EXPECT_FALSE(s.font());
    EXPECT_FALSE(s.size());
    EXPECT_FALSE(s.bold());
    EXPECT_FALSE(s.alignment());
    EXPECT_EQ(doc.paragraphs().back().style_name(), "Normal_modified") << "paragraphs keep naming it";
    EXPECT_THROW(s.reset("No such style"), DocxError);
    s.reset();
    EXPECT_EQ(s.based_on(), "");
    // A property written into the emptied style must still land at its schema place, which the
    // order check below covers.
    s.set_size(8);
    pugi::xml_document holder;
    EXPECT_EQ(du::order_violations(du::xml(holder, du::part(doc.to_bytes(), "word/styles.xml"))), QStringList());
    EXPECT_EQ(du::python_docx(doc.to_bytes(), "print(doc.styles['Normal_modified'].font.size.pt)\n"), "8.0\n");
}

TEST(DocxSections, ASectionEndsAtTheLastParagraphItselfAndItsFinalPageBreakGoes) {
    struct Case {
        const char* name;
        std::function<void(Document&)> body;
        bool drop_break;
        int added_blocks;      // paragraphs the call adds
        bool last_holds_break; // afterwards, in the paragraph that closes the first section
    };
    const std::vector<Case> cases = {
        {"text then a page break", [](Document& d) {
             d.add_paragraph("A");
             Paragraph p = d.add_paragraph("B");
             p.add_run().add_break(BreakType::Page);
         }, true, 0, false},
        {"the break kept when asked", [](Document& d) {
             d.add_paragraph("B").add_run().add_break(BreakType::Page);
         }, false, 0, true},
        {"a break with text after it stays", [](Document& d) {
             // The break is not the last content here, so it stays although `drop_break` is true.
             Paragraph p = d.add_paragraph("B");
             p.add_run().add_break(BreakType::Page);
             p.add_run("C");
         }, true, 0, true},
        {"a table last gets a paragraph of its own", [](Document& d) {
             // A section's end is stored in a paragraph's properties, which a table cannot hold,
             // so one paragraph is added: two blocks become three.
             d.add_paragraph("A");
             d.add_table(1, 1);
         }, true, 1, false},
        {"an empty body gets one", [](Document&) {}, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = Document::blank();
        doc.first_section().set_margins(Length::cm(2), Length::cm(2), Length::cm(3), Length::cm(3));
        c.body(doc);
        const int blocks = doc.body_block_count();
        Section next = doc.end_section_at_last_block(SectionStart::NewPage, c.drop_break);
        EXPECT_EQ(doc.body_block_count(), blocks + c.added_blocks);
        ASSERT_EQ(doc.sections().size(), 2u);
        EXPECT_EQ(next.start_type(), SectionStart::NewPage);
        EXPECT_EQ(doc.last_section().start_type(), SectionStart::NewPage);
        EXPECT_EQ(doc.sections()[0].margins().left.to_twips(), Length::cm(3).to_twips()) << "the closed section keeps its layout";
        EXPECT_EQ(next.margins().left.to_twips(), Length::cm(3).to_twips()) << "and the new one carries it on";
        const Paragraph closing = doc.paragraphs().back();
        EXPECT_TRUE(closing.ends_section());
        EXPECT_EQ(closing.holds_page_break(), c.last_holds_break);

        // Once the last block closes a section, a second call changes nothing.
        next.set_start_type(SectionStart::Continuous);
        doc.end_section_at_last_block(SectionStart::NewPage, true);
        EXPECT_EQ(doc.sections().size(), 2u);
        EXPECT_EQ(doc.last_section().start_type(), SectionStart::Continuous);

        pugi::xml_document holder;
        EXPECT_EQ(du::order_violations(du::xml(holder, du::part(doc.to_bytes(), "word/document.xml"))), QStringList());
    }
}

TEST(DocxSections, AClosingParagraphKeepsTheHeaderAndTheNextSectionInheritsIt) {
    Document doc = Document::open(QStringLiteral(SORVIK_TEST_DATA_DIR "/export/data/word_template.docx"));
    doc.add_paragraph("last line of the cover");
    doc.end_section_at_last_block(SectionStart::NewPage, true);
    doc.add_paragraph("after the cover");
    const QString xml = QString::fromUtf8(du::part(doc.to_bytes(), "word/document.xml"));
    // One reference in all: the closed section keeps it, and the next section has none, which in
    // WordprocessingML means that it takes over the previous section's header.
    EXPECT_EQ(xml.count("w:headerReference"), 1);
    const QString out = du::python_docx(doc.to_bytes(), R"(
print(len(doc.sections), doc.sections[1].header.is_linked_to_previous, doc.sections[1].start_type)
print([p.text for p in doc.paragraphs if p._p.pPr is not None and p._p.pPr.sectPr is not None][-1])
)");
    // "NEW_PAGE (2)" is how python-docx prints the start type; the 2 in it is not a count of
    // sections.
    EXPECT_EQ(out, "2 True NEW_PAGE (2)\nlast line of the cover\n");
}
