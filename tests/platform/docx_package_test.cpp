// The package: a Word-made template passes through (untouched parts keep their stored
// bytes), reading is guarded, saving is atomic.
#include "platform/docx.h"
#include "platform/docx_test_util.h"
#include "support/deep_docx.h"

#include <gtest/gtest.h>
#include <tuple>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace sorvik::platform::docx;
using DocxRun = sorvik::platform::docx::Run;
namespace du = sorvik::test::docx_util;
using du::make_zip;

namespace {

QString template_path() { return QStringLiteral(SORVIK_TEST_DATA_DIR "/export/data/word_template.docx"); }

// EXPECT and not ASSERT, because a fatal GoogleTest assertion can only be used in a function that
// returns void.
QByteArray template_bytes() {
    QFile f(template_path());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// These three constants are the smallest package the tests read: the content types, the
// relationship that leads to the main part, and a body with the single paragraph "hi". The cases
// below change or leave out one of them at a time.
const char* kTypes =
    R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
const char* kRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
const char* kDoc =
    R"(<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:r><w:t>hi</w:t></w:r></w:p></w:body></w:document>)";

// Patches the uncompressed-size fields of the first entry (local header at 0 and its
// central directory record) to a small value, so the stored size lies about the content.
QByteArray with_lying_size(QByteArray zip, quint32 told) {
    // ZIP numbers are little-endian: 100 is written as the bytes 64 00 00 00 in hex.
    auto put32 = [&](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i) zip[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(22, told);  // local file header: uncompressed size
    // The first central record belongs to the first entry, so the part whose size is to lie has to
    // be put first in the package. Both copies of the size are patched, so the two headers agree
    // with each other and only the content contradicts them.
    const qsizetype cd = zip.indexOf(QByteArray("PK\x01\x02", 4));
    put32(cd + 24, told);
    return zip;
}

}  // namespace

TEST(DocxTemplate, UntouchedPartsKeepTheirStoredBytesAndStylesLoseThemeFonts) {
    const QByteArray original = template_bytes();
    Document doc = Document::open(template_path());
    for (const char* name : {"Normal", "Heading 1", "Heading 2"}) {
        Style s = doc.find_style(QString::fromLatin1(name));
        ASSERT_TRUE(s) << name;
        // Without theme attributes in the fixture, the later check that they are gone would pass
        // without proving anything.
        EXPECT_TRUE(s.uses_theme_attributes()) << name << ": the fixture must carry theme fonts";
        s.set_font("나눔고딕");
        s.set_color(Rgb{0x33, 0x55, 0x81});
        s.set_space_before(Length::pt(0));
    }
    // The id differs from the one in a blank document ("Heading1"), so styles have to be looked up
    // by name and paragraphs must refer to the id found.
    EXPECT_EQ(doc.find_style("Heading 1").style_id(), "1") << "Word's Korean template ids";
    EXPECT_EQ(doc.default_paragraph_style().name(), "Normal");
    doc.add_paragraph("appended", "Heading 2");
    // The picture is the template's own image, so the test needs no further file. The same content
    // is then added as a new media part.
    QByteArray png;
    for (auto& [n, e] : du::entries(original))
        if (n == "word/media/image1.png") png = e.data;
    doc.add_paragraph().add_run().add_picture(png, Length::inches(3));

    const QByteArray saved = doc.to_bytes();
    const auto before = du::entries(original);
    const auto after = du::entries(saved);
    // The parts that the edits touch: the new picture needs a relationship and markup in the body,
    // and the three styles changed. For the rest, even the compressed bytes have to be the same.
    const QStringList rewritten = {"[Content_Types].xml", "word/document.xml", "word/styles.xml",
                                   "word/_rels/document.xml.rels"};
    // The map is for lookup by name. The list stays in use below because a map would lose the
    // order of the package.
    std::map<QString, du::StoredEntry> after_by_name(after.begin(), after.end());
    for (const auto& [name, e] : before) {
        ASSERT_TRUE(after_by_name.count(name)) << name.toStdString();
        if (rewritten.contains(name)) continue;
        const du::StoredEntry& a = after_by_name[name];
        // The raw bytes are compared besides the data, so unpacking and packing a part again would
        // fail here even with equal content.
        EXPECT_EQ(a.raw, e.raw) << name.toStdString() << ": stored bytes changed";
        EXPECT_EQ(a.method, e.method) << name.toStdString();
        EXPECT_EQ(a.data, e.data) << name.toStdString();
    }
    EXPECT_EQ(after.size(), before.size() + 1) << "one new media part";
    EXPECT_EQ(after.front().first, "[Content_Types].xml") << "package order kept";

    // Unknown markup survives the rewrite of document.xml.
    const QString xml = QString::fromUtf8(after_by_name["word/document.xml"].data);
    // mc:Ignorable names namespace prefixes, so the attribute is useful only if their markup is
    // kept with it. The paragraph id and the preserved text show that the unknown content survives
    // as well.
    EXPECT_TRUE(xml.contains("mc:Ignorable=\"w14 w15 wp14\""));
    EXPECT_TRUE(xml.contains("w14:paraId=\"10000002\""));
    EXPECT_TRUE(xml.contains("<w:t xml:space=\"preserve\">2025 학교이름 ㅇ학년 ㅇ학기</w:t>"));

    Document back = Document::from_bytes(saved);
    for (const char* name : {"Normal", "Heading 1", "Heading 2"}) {
        Style s = back.find_style(QString::fromLatin1(name));
        // A theme font attribute takes precedence over a plain font name in the same element, so
        // set_font() has to remove it or Word would go on showing the theme's font.
        EXPECT_FALSE(s.uses_theme_attributes()) << name;
        EXPECT_EQ(s.font(), "나눔고딕");
        // One set_font() call covers the East Asian font too, which Word uses for Hangul.
        EXPECT_EQ(s.east_asia_font(), "나눔고딕");
    }
    EXPECT_EQ(back.find_style("Heading 1").space_before()->to_twips(), 0);
    const QString styles = QString::fromUtf8(after_by_name["word/styles.xml"].data);
    EXPECT_FALSE(styles.contains("beforeAutospacing")) << "automatic spacing would win over 0 pt";
    EXPECT_TRUE(styles.contains("<w:latentStyles")) << "unknown parts of styles.xml stay";

    // The drawing ids are collected from the body only, so the header's picture, which has id 5,
    // does not appear in the list.
    const QString out = du::python_docx(saved, R"(
print([p.style.name for p in doc.paragraphs][1:4])
print(doc.styles['Heading 1'].font.name, len(doc.inline_shapes), doc.sections[0].header.paragraphs[0].text)
ids = sorted(int(x) for x in doc.element.body.xpath('.//wp:docPr/@id'))
print(ids, sorted(r.rId for r in doc.part.rels.values() if r.reltype.endswith('/image')))
)");
    // The template's body picture has id 1 and the header's has 5, so the new one gets 6. Two
    // inline shapes and two image relationships are the old picture and the added one.
    EXPECT_EQ(out, "['School', 'Examtype', 'Week']\n나눔고딕 2 머리글 HEADER-TEXT\n[1, 6] ['rId6', 'rId7']\n") << "ids clear of the header's picture (5)";
}

TEST(DocxTemplate, ReadBackAndTrimmingOfTheCoverEnd) {
    Document doc = Document::open(template_path());
    auto ps = doc.paragraphs();
    // Later lines index up to ps[4], so a wrong count has to stop the test here.
    ASSERT_EQ(ps.size(), 7u);
    EXPECT_EQ(ps[1].style_name(), "School");
    EXPECT_EQ(ps[2].text(), "ㅇㅇ고사 내신대비");
    EXPECT_TRUE(ps[4].holds_page_break());
    // Of seven paragraphs, 6 and 5 are blank and go. The walk stops at 4, which holds the page
    // break.
    EXPECT_EQ(doc.remove_trailing_blank_paragraphs(true), 2);
    EXPECT_TRUE(doc.last_paragraph().holds_page_break());
    // ps was taken before the trimming. Its handles to paragraphs that stayed are still good.
    ps[1].set_text("2025 한국학교 1학년 1학기");
    EXPECT_EQ(ps[1].style_name(), "School") << "set_text keeps the paragraph's style";
    // The new text stands in a single run, whatever runs the paragraph had before.
    EXPECT_EQ(ps[1].runs().size(), 1u);
}

TEST(DocxTemplate, SaveIsAtomicAndReplacesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("booklet.docx");
    Document doc = Document::open(template_path());
    doc.add_paragraph("first save");
    doc.save(path);
    // Saving a document opened from that very file over itself.
    Document again = Document::open(path);
    // The source and the target are the same file here, so replacing it must not spoil parts that
    // are still to be copied from it.
    again.add_paragraph("second save");
    again.save(path);
    // The whole listing is compared, so a leftover under another name fails the check too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"booklet.docx"}) << "no temporary file left";
    const Document reopened = Document::open(path);
    EXPECT_EQ(reopened.paragraphs().back().text(), "second save");
    // A missing folder is reported as an error and not created.
    EXPECT_THROW(doc.save(dir.filePath("missing/folder/x.docx")), DocxError);
}

TEST(DocxGuards, HostilePackagesAreRefused) {
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // mid(21) cuts off the XML declaration of kDoc, which is 21 characters long, because the new
    // text brings its own and the DOCTYPE has to stand after it.
    const QByteArray dtd_doc = QByteArray(R"(<?xml version="1.0"?><!DOCTYPE w:document [<!ENTITY x "xxxxxxxx">]>)") +
                               QByteArray(kDoc).mid(21);
    // Each case breaks one thing. The first starts with a real local header signature, so looking
    // at the leading bytes is not enough to refuse it.
    std::vector<Case> cases = {
        {"not a zip", QByteArray("PK\x03\x04 garbage garbage garbage")},
        {"no content types", make_zip({{"_rels/.rels", kRels}, {"word/document.xml", kDoc}})},
        {"no main part", make_zip({{"[Content_Types].xml", kTypes}, {"_rels/.rels", kRels}})},
        {"a DTD with an entity", make_zip({{"[Content_Types].xml", kTypes}, {"_rels/.rels", kRels}, {"word/document.xml", dtd_doc}})},
        {"broken XML", make_zip({{"[Content_Types].xml", kTypes}, {"_rels/.rels", kRels}, {"word/document.xml", "<w:document"}})},
        {"main part target outside the package",
         make_zip({{"[Content_Types].xml", kTypes},
                   {"_rels/.rels", QByteArray(kRels).replace("Target=\"word/document.xml\"", "Target=\"../../etc/passwd\"")},
                   {"word/document.xml", kDoc}})},
    };
    for (const Case& c : cases) EXPECT_THROW(Document::from_bytes(c.bytes), DocxError) << c.what;

    // Sizes: declared, and inflated beyond what the entry headers claim (whatever the limit).
    const QByteArray big(300 * 1024, 'a');
    // The big entry holds 307200 bytes. It is over the entry limit of 102400 in the first check,
    // and it alone exceeds the package limit of 204800 in the second.
    const QByteArray pkg = make_zip({{"[Content_Types].xml", kTypes}, {"_rels/.rels", kRels}, {"word/document.xml", kDoc},
                                     {"word/media/big.bin", big}});
    ReadLimits small;
    small.entry_bytes = 100 * 1024;
    EXPECT_THROW(Document::from_bytes(pkg, small), DocxError) << "declared entry size over the limit";
    ReadLimits total;
    total.package_bytes = 200 * 1024;
    EXPECT_THROW(Document::from_bytes(pkg, total), DocxError) << "declared package size over the limit";
    // The same bytes are read under the default limits, so the two refusals above come from the
    // limits and not from the package.
    EXPECT_NO_THROW(Document::from_bytes(pkg));

    const QString padded = QString(kDoc).replace("hi", QString(200 * 1024, 'x'));
    // word/document.xml stands first because with_lying_size() patches the first entry. It then
    // claims 100 bytes but inflates to more than 204800.
    const QByteArray lying = with_lying_size(
        make_zip({{"word/document.xml", padded.toUtf8()}, {"[Content_Types].xml", kTypes}, {"_rels/.rels", kRels}}), 100);
    try {
        Document::from_bytes(lying);
        ADD_FAILURE() << "an entry that inflates beyond the limit was read";
    } catch (const DocxError& e) {
        // The message is checked, not just the exception type, so that a refusal for some other
        // reason, such as broken XML, does not count.
        EXPECT_TRUE(e.message().contains("document.xml inflates beyond")) << e.message().toStdString();
    }
}

// A part nested far deeper than word processors write is refused as the package is read, in
// whichever part it stands, before anything walks it (a paragraph's text, its page breaks, the
// removal of blank paragraphs recurse per level). A part at the limit is read and walked.
TEST(DocxGuards, PartsNestedDeeperThanTheLimitAreRefused) {
    using sorvik::test::deep_block;
    using sorvik::test::DeepKind;
    // The block goes in front of the "hi" paragraph, so a document that is read has two
    // paragraphs, the deep one first.
    auto document_with = [](const std::string& block) {
        return QByteArray(kDoc).replace("<w:body>", QByteArray("<w:body>") + QByteArray::fromStdString(block));
    };
    auto package = [](const QByteArray& doc, const QByteArray& styles = {}) {
        std::vector<std::pair<QString, QByteArray>> parts = {{"[Content_Types].xml", kTypes}, {"_rels/.rels", kRels},
                                                             {"word/document.xml", doc}};
        // Styles are found through a relationship of the main part, so the part and its
        // relationship are added together.
        if (!styles.isEmpty()) {
            parts.push_back({"word/_rels/document.xml.rels",
                             R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                             R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)"});
            parts.push_back({"word/styles.xml", styles});
        }
        return make_zip(parts);
    };
    // Replacing every x in a string of 100000 repeats the tag that often: the opening tags first,
    // then as many closing ones, so the XML is well formed and depth is the only reason to refuse
    // it.
    const QByteArray deep_styles =
        QByteArray(R"(<?xml version="1.0"?><w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)") +
        QByteArray(100000, 'x').replace('x', "<w:style>") + QByteArray(100000, 'x').replace('x', "</w:style>") +
        "</w:styles>";
    struct Case {
        std::string what;
        QByteArray bytes;
        const char* part;
    };
    std::vector<Case> cases;
    // Three kinds of nesting, since each leads through different elements. The styles case after
    // them shows that the limit is not just for the main part.
    for (DeepKind kind : {DeepKind::Hyperlinks, DeepKind::ContentControls, DeepKind::Tables})
        cases.push_back({std::string("100,000 nested ") + sorvik::test::deep_kind_name(kind),
                         package(document_with(deep_block(kind, 100000))), "word/document.xml"});
    cases.push_back({"100,000 nested styles", package(kDoc, deep_styles), "word/styles.xml"});
    // w:document, w:body, w:p, the hyperlinks, w:r, w:t: the hyperlinks and five levels.
    cases.push_back({"one level past the limit", package(document_with(deep_block(DeepKind::Hyperlinks, MAX_XML_DEPTH - 4))),
                     "word/document.xml"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Document doc = Document::from_bytes(c.bytes);
            // Had it been read: what the cover's opening asks of its paragraphs.
            for (const Paragraph& p : doc.paragraphs()) (void)(p.text().size() + p.holds_page_break());
            doc.remove_trailing_blank_paragraphs(true);
            // Reached only if the package was accepted and walked without a DocxNestingError.
            ADD_FAILURE() << "read";
        } catch (const DocxNestingError& e) {
            // The message names the part, which tells the document case from the styles case.
            EXPECT_EQ(e.message(), QStringLiteral("%1 nests elements deeper than %2 levels").arg(c.part).arg(MAX_XML_DEPTH));
        }
    }

    // At the limit: read, walked, trimmed, written and read again.
    Document doc = Document::from_bytes(package(document_with(deep_block(DeepKind::Hyperlinks, MAX_XML_DEPTH - 5))));
    ASSERT_EQ(doc.paragraphs().size(), 2u);
    EXPECT_EQ(doc.paragraphs()[0].text(), "deep");
    EXPECT_FALSE(doc.paragraphs()[0].holds_page_break());
    // Writing must not add a level, or the saved document could no longer be opened.
    EXPECT_EQ(Document::from_bytes(doc.to_bytes()).paragraphs()[0].text(), "deep");
}

TEST(DocxGuards, EntryNamesNeverBecomePaths) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("a/b");
    // One name climbs two folders and the other is absolute, the two usual ways for an entry name
    // to leave a target folder.
    const QByteArray pkg = make_zip({{"[Content_Types].xml", kTypes}, {"_rels/.rels", kRels}, {"word/document.xml", kDoc},
                                     {"../../escaped.txt", "x"}, {"/absolute.txt", "y"}});
    Document doc = Document::from_bytes(pkg);
    doc.add_paragraph("more");
    // Saved two folders down, so "../../escaped.txt", if taken as a path from there, would land in
    // the temporary folder itself and be seen by the check below.
    doc.save(dir.filePath("a/b/out.docx"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("escaped.txt")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a/escaped.txt")));
    EXPECT_FALSE(QFileInfo::exists("/absolute.txt"));
    const QStringList names = Document::open(dir.filePath("a/b/out.docx")).part_names();
    EXPECT_TRUE(names.contains("../../escaped.txt")) << "kept as a part, by name only";
}

TEST(DocxGuards, PackageWithoutStylesGetsAStylesPart) {
    const QByteArray pkg = make_zip({{"[Content_Types].xml", kTypes}, {"_rels/.rels", kRels}, {"word/document.xml", kDoc}});
    Document doc = Document::from_bytes(pkg);
    // With no styles part the lookup gives an empty style and does not throw.
    EXPECT_FALSE(doc.find_style("Normal"));
    // Adding the first style has to create the part, its relationship and its content type, or
    // python-docx would not find the style by name below.
    Style s = doc.add_paragraph_style("Normal_exp");
    s.set_font("나눔고딕");
    doc.add_paragraph("styled", "Normal_exp");
    // Paragraph 0 is the "hi" of the package and 1 the added one, so the old content is checked
    // along with the new style.
    const QString out = du::python_docx(doc.to_bytes(), "print(doc.paragraphs[1].style.name, doc.paragraphs[0].text)\n");
    EXPECT_EQ(out, "Normal_exp hi\n");
}

// A compatibility option goes into the settings part whatever the package brings: Word's own
// settings (kept, the new element at its schema place before the later versions' extensions),
// an option switched off, or no settings part at all (one is created that Word and
// python-docx find).
TEST(DocxSettings, CompatibilityOptionIsSetWhateverTheSettingsHold) {
    // The option is present but switched off with w:val="0", a compatSetting follows it, and an
    // element of a later namespace closes the settings.
    const QByteArray settings_off =
        R"(<?xml version="1.0"?><w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
        R"( xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml"><w:defaultTabStop w:val="720"/>)"
        R"(<w:compat><w:doNotExpandShiftReturn w:val="0"/><w:compatSetting w:name="compatibilityMode" w:uri="u" w:val="15"/></w:compat>)"
        R"(<w15:chartTrackingRefBased/></w:settings>)";
    const QByteArray types_with_settings = QByteArray(kTypes).replace(
        "</Types>", R"(<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/></Types>)");
    const QByteArray settings_rels =
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/></Relationships>)";
    struct Case {
        const char* what;
        Document doc;
        // The list is compared whole, so it also shows that nothing is doubled and that a created
        // element stands in its place.
        QStringList kept;  // elements of the settings that stay, in this order
    };
    std::vector<Case> cases;
    cases.push_back({"blank document", Document::blank(), {"w:defaultTabStop", "w:characterSpacingControl", "w:compat"}});
    cases.push_back({"Word's template", Document::open(template_path()),
                     {"w:zoom", "w:bordersDoNotSurroundHeader", "w:defaultTabStop", "w:displayHorizontalDrawingGridEvery",
                      "w:characterSpacingControl", "w:compat", "w:rsids", "w14:docId"}});
    cases.push_back({"option switched off",
                     Document::from_bytes(make_zip({{"[Content_Types].xml", types_with_settings}, {"_rels/.rels", kRels},
                                                    {"word/document.xml", kDoc}, {"word/_rels/document.xml.rels", settings_rels},
                                                    {"word/settings.xml", settings_off}})),
                     {"w:defaultTabStop", "w:compat", "w15:chartTrackingRefBased"}});
    cases.push_back({"no settings part",
                     Document::from_bytes(make_zip({{"[Content_Types].xml", kTypes}, {"_rels/.rels", kRels}, {"word/document.xml", kDoc}})),
                     {"w:defaultTabStop", "w:characterSpacingControl", "w:compat"}});

    // The reference is not const because setting the option changes the document held in the case.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.doc.set_compatibility_option("doNotExpandShiftReturn");
        const QByteArray saved = c.doc.to_bytes();
        // Read from the saved bytes and not from the open document, so the option has to have
        // reached the file.
        EXPECT_EQ(Document::from_bytes(saved).compatibility_option("doNotExpandShiftReturn"), true);

        pugi::xml_document holder;
        const pugi::xml_node settings = du::xml(holder, du::part(saved, "word/settings.xml"));
        QStringList children;
        for (pugi::xml_node n : settings.children()) children << QString::fromUtf8(n.name());
        EXPECT_EQ(children, c.kept);
        const pugi::xml_node compat = settings.child("w:compat");
        QStringList compat_children;
        for (pugi::xml_node n : compat.children()) compat_children << QString::fromUtf8(n.name());
        // The schema wants the single options before the compatSetting elements, so a missing
        // option may not simply be appended.
        EXPECT_EQ(compat_children, (QStringList{"w:doNotExpandShiftReturn", "w:compatSetting"}));
        // An on/off element without w:val means on, so the "0" of the switched-off case has to be
        // gone.
        EXPECT_FALSE(compat.child("w:doNotExpandShiftReturn").attribute("w:val")) << "on";

        // python-docx reaches the part through the relationship and its content type.
        EXPECT_EQ(du::python_docx(saved, "print(len(doc.settings.element.xpath('w:compat/w:doNotExpandShiftReturn')))\n"),
                  "1\n");
    }

    // Reading the option of a package without settings creates nothing; an unknown name is refused.
    Document bare = Document::from_bytes(make_zip({{"[Content_Types].xml", kTypes}, {"_rels/.rels", kRels}, {"word/document.xml", kDoc}}));
    // nullopt says that the option is not stated, which is different from false.
    EXPECT_EQ(bare.compatibility_option("doNotExpandShiftReturn"), std::nullopt);
    EXPECT_FALSE(bare.part_names().contains("word/settings.xml"));
    EXPECT_THROW(bare.set_compatibility_option("noSuchOption"), DocxError);
}

// has_style_named() compares with the name as displayed, exactly, unlike find_style(), which finds
// "heading 1" in a blank document. Both spellings are tried here and only "Heading 1" is found.
TEST(DocxTemplate, AStyleIsFoundByTheNameItsParagraphsShow) {
    Document blank = Document::blank();
    Document cover = Document::open(template_path());
    for (const auto& [doc, name, found] : {std::tuple{&blank, "Heading 1", true},  // Word's "heading 1", displayed
                                           std::tuple{&blank, "heading 1", false},
                                           std::tuple{&blank, "School", false},
                                           std::tuple{&cover, "School", true},
                                           std::tuple{&cover, "Examtype", true},
                                           std::tuple{&cover, "Week", true}})
        EXPECT_EQ(doc->has_style_named(QString::fromUtf8(name)), found) << name;
    blank.add_paragraph_style("School");
    EXPECT_TRUE(blank.has_style_named("School"));
    // The rule that ties the two methods together: what style_name() returns for a paragraph must
    // be found by has_style_named() in the same document.
    for (const Paragraph& p : cover.paragraphs()) EXPECT_TRUE(cover.has_style_named(p.style_name())) << p.style_name().toStdString();
}
