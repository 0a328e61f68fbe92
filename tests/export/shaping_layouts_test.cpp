// The layouts that their shaping function writes into the document, read back run by run.
#include "platform/docx.h"
#include "support/python_peer.h"
#include "shaping_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sorvik {
namespace {

namespace docx = platform::docx;
using test::make_row;
using test::ShapingHarness;

const docx::Rgb kBlack{0, 0, 0};
// 216 is D8 in hexadecimal, so this is the D8D8D8 that the reader script prints in the last test.
// Used for both text and shading, it makes letters vanish into their background.
const docx::Rgb kGrey{216, 216, 216};

// A run as the tests compare it: text and the formatting the run sets itself.
struct RunView {
    QString text;
    // The three flags are plain bools, so a run that leaves a format unset and one that switches
    // it off look the same here.
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // Empty when the run sets no colour itself, which differs from black set on purpose: the first
    // letter of a hidden word must carry kBlack.
    std::optional<docx::Rgb> color;
    std::optional<docx::Rgb> shading;
    // Compares every member, which lets whole vectors of runs be checked with one EXPECT_EQ.
    bool operator==(const RunView&) const = default;
};

// GoogleTest prints a RunView through this operator, so a mismatch shows as text with marks such
// as B, U or s=D8D8D8 instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const RunView& r) {
    os << '"' << r.text.toStdString() << '"' << (r.bold ? " B" : "") << (r.italic ? " I" : "")
       << (r.underline ? " U" : "");
    if (r.color) os << " c=" << r.color->hex().toStdString();
    if (r.shading) os << " s=" << r.shading->hex().toStdString();
    return os;
}

// Keeps the split into runs as it stands in the document. Two neighbouring runs with equal
// formatting are not merged, so the expected lists fix where the shaping function cuts the text
// too.
std::vector<RunView> runs_of(const docx::Paragraph& p) {
    std::vector<RunView> out;
    for (const docx::Run& r : p.runs())
        out.push_back(RunView{r.text(), r.bold().value_or(false), r.italic().value_or(false),
                              r.underline().value_or(false), r.color(), r.shading()});
    return out;
}

RunView plain(const QString& t) { return RunView{t, false, false, false, {}, {}}; }
RunView italic(const QString& t) { return RunView{t, false, true, false, {}, {}}; }
// Bold and underline together, the form expected for <...> in a passage and for 아닌 in the synonym
// quiz.
RunView strong(const QString& t) { return RunView{t, true, false, true, {}, {}}; }
// The shading is fixed to grey and the argument is the text colour: kGrey hides the text, kBlack
// shows it.
RunView shaded(const QString& t, docx::Rgb color) { return RunView{t, false, false, false, color, kGrey}; }
// A line break inside a paragraph reads back as a run of its own whose text is "\n", which is how
// it differs from the start of a new paragraph.
RunView line_break() { return plain(QStringLiteral("\n")); }

// Positions in inches, in the order in which the paragraph lists them, so the order of the stops
// is compared as well.
std::vector<double> tab_stops_in(const docx::Paragraph& p) {
    std::vector<double> out;
    for (const docx::TabStop& t : p.tab_stops()) out.push_back(t.position.to_inches());
    return out;
}

// Gives each test an empty document and a harness. shape() lets a function write into that
// document, and written() then reads the paragraphs back.
class ShapingLayout : public ::testing::Test {
protected:
    ShapingLayout() : doc(docx::Document::blank()) {
        // The style must be there before the first call of shape(): the layouts are expected in
        // it, and written() finds their paragraphs by its name.
        doc.add_paragraph_style(QStringLiteral("Normal_modified"), QStringLiteral("Normal"));
    }

    ShapingOutcome shape(const char* key, const ShapingInput& row, bool two_column = false) {
        // The context is made anew for each call and points at the document member, so the
        // paragraphs are in doc as soon as shape() returns.
        ShapingContext context = h.context(&doc, two_column);
        return shape_question(QString::fromUtf8(key), row, context);
    }

    // Checks the frame around a passage: the same border on all four sides, equal indents and no
    // space before or after.
    void expect_shaping_box(const docx::Paragraph& p) {
        EXPECT_EQ(p.style_name(), QStringLiteral("Normal_modified"));
        for (const char* side : {"top", "left", "bottom", "right"}) {
            const std::optional<docx::Border> b = p.border(QString::fromLatin1(side));
            // An ASSERT in a helper leaves only the helper, so the calling test goes on. It guards
            // the reads through b below.
            ASSERT_TRUE(b.has_value()) << side;
            EXPECT_EQ(b->style, QStringLiteral("single"));
            EXPECT_EQ(b->size, 10);
            EXPECT_EQ(b->space, 6);
            EXPECT_EQ(b->color, QStringLiteral("000000"));
        }
        EXPECT_EQ(p.indent_left(), docx::Length::pt(5));
        EXPECT_EQ(p.indent_right(), docx::Length::pt(5));
        EXPECT_EQ(p.space_before(), docx::Length::pt(0));
        EXPECT_EQ(p.space_after(), docx::Length::pt(0));
    }

    // The paragraphs this test wrote (the blank document brings none of its own text).
    std::vector<docx::Paragraph> written() const {
        std::vector<docx::Paragraph> out;
        // A paragraph in another style is skipped silently, so the size checks in the tests count
        // only paragraphs in this style.
        for (const docx::Paragraph& p : doc.paragraphs())
            if (p.style_name() == QStringLiteral("Normal_modified")) out.push_back(p);
        return out;
    }

    ShapingHarness h;
    docx::Document doc;
};

// The answer "old" is replaced by the question text, from which the answer form can later be
// written, and the explanation of two blanks comes back as one.
TEST_F(ShapingLayout, BlankMemorisationHidesAllButTheFirstLetter) {
    const QString text = QStringLiteral("The [cat] sat {very} still.\n[a] and []");
    const ShapingOutcome out = shape("빈칸암기_편집", make_row(text, QStringLiteral("old"), QStringLiteral("  ")));
    ASSERT_EQ(out.status, ShapingOutcome::Status::Shaped);
    EXPECT_EQ(out.question, (ShapedQuestion{QStringLiteral("7"), QStringLiteral("원문 지문"), QString(),
                                            text, text, QStringLiteral(" ")}));

    const auto paragraphs = written();
    ASSERT_EQ(paragraphs.size(), 1u);  // nothing under the box for a blank explanation
    expect_shaping_box(paragraphs[0]);
    // A bracketed word turns into four grey-shaded runs: a blank, the first letter in black, the
    // rest in grey on grey, and three blanks. "[a]" has no rest and gives three runs; "[]" has no
    // letter at all and gives just the two blank ones. The line break stays inside the box, so the
    // text remains one paragraph.
    const std::vector<RunView> expected = {
        plain("The "), shaded(" ", kGrey), shaded("c", kBlack), shaded("at", kGrey), shaded("   ", kGrey),
        plain(" sat "), italic("very"), plain(" still."), line_break(),
        shaded(" ", kGrey), shaded("a", kBlack), shaded("   ", kGrey),
        plain(" and "), shaded(" ", kGrey), shaded("   ", kGrey)};
    EXPECT_EQ(runs_of(paragraphs[0]), expected);
}

// The answer form cuts the word into the same runs as the hidden form but colours them all black.
// The explanation goes into the document, and its member comes back empty together with the
// passage and the body.
TEST_F(ShapingLayout, BlankMemorisationAnswerFormShowsTheWholeWord) {
    const ShapingInput row{QStringLiteral("7"), QStringLiteral("The [cat]."), QStringLiteral("The [cat]."),
                           QStringLiteral("The [cat]."), QStringLiteral("A {pet}.\nSecond line")};
    const ShapingOutcome out = shape("빈칸암기_정답_편집", row);
    ASSERT_EQ(out.status, ShapingOutcome::Status::Shaped);
    EXPECT_EQ(out.question, (ShapedQuestion{QStringLiteral("7"), QString(), QString(), QString(),
                                            QStringLiteral("The [cat]."), QString()}));

    const auto paragraphs = written();
    // The explanation gets one paragraph per line, unlike the box, which keeps its lines in one
    // paragraph.
    ASSERT_EQ(paragraphs.size(), 4u);  // box, two explanation lines, one empty paragraph
    expect_shaping_box(paragraphs[0]);
    const std::vector<RunView> box = {plain("The "), shaded(" ", kBlack), shaded("c", kBlack),
                                      shaded("at", kBlack), shaded("   ", kBlack), plain(".")};
    EXPECT_EQ(runs_of(paragraphs[0]), box);
    EXPECT_EQ(runs_of(paragraphs[1]), (std::vector<RunView>{plain("A "), italic("pet"), plain(".")}));
    EXPECT_EQ(paragraphs[2].text(), QStringLiteral("Second line"));
    EXPECT_EQ(paragraphs[3].text(), QString());
    EXPECT_FALSE(paragraphs[1].border(QStringLiteral("top")).has_value());
}

// One item with four options and one with five, because only the four-option line depends on the
// column setting. The passage holds all three marks: [ ], < > and { }.
const QString kConnectives = QStringLiteral(
    "He was tired. [However], he went on.\nIt <rained> {a lot}.\n"
    "(1) 빈칸 (A)에 들어갈 말은?\n① However\n② Thus\n③ Besides\n④ Instead\n"
    "(2) 빈칸 (B)에 들어갈 말은?\n① a\n② b\n③ c\n④ d\n⑤ e\n");

TEST_F(ShapingLayout, ConnectivesInTwoColumnsSplitFourOptionsIntoTwoLines) {
    const ShapingOutcome out = shape("연결어_편집", make_row(kConnectives, QStringLiteral("①")), true);
    ASSERT_EQ(out.status, ShapingOutcome::Status::Shaped);
    // The returned passage keeps its marks; only the paragraph written into the document has them
    // resolved.
    EXPECT_EQ(out.question.passage, QStringLiteral("He was tired. [However], he went on.\nIt <rained> {a lot}."));
    EXPECT_TRUE(out.question.question_part.startsWith(QStringLiteral("(1) 빈칸 (A)")));
    EXPECT_EQ(out.question.answer_part, QStringLiteral("①"));

    const auto p = written();
    // Box, first question, two option lines, an empty paragraph, second question and one option
    // line make seven.
    ASSERT_EQ(p.size(), 7u);
    expect_shaping_box(p[0]);
    // The bracketed connective becomes six underscores inside the surrounding plain run, so the
    // answer does not show and no run of its own is made for it.
    EXPECT_EQ(runs_of(p[0]), (std::vector<RunView>{plain("He was tired. ______, he went on."), line_break(),
                                                   plain("It "), strong("rained"), plain(" "),
                                                   italic("a lot"), plain(".")}));
    EXPECT_EQ(p[1].text(), QStringLiteral("(1) 빈칸 (A)에 들어갈 말은?"));
    EXPECT_EQ(p[2].text(), QStringLiteral("① However\t② Thus"));
    // A line has one stop fewer than options: two options need one stop, and the five options of
    // the second item need four.
    EXPECT_EQ(tab_stops_in(p[2]), std::vector<double>{1.5});
    EXPECT_EQ(p[3].text(), QStringLiteral("③ Besides\t④ Instead"));
    EXPECT_EQ(tab_stops_in(p[3]), std::vector<double>{1.5});
    // The two halves of the options stand in one column.
    EXPECT_EQ(p[2].keep_with_next(), true);
    // Written as "not true" because an unset value and an explicit false are both fine; only a tie
    // to the following paragraph would be wrong.
    EXPECT_NE(p[3].keep_with_next(), true);
    EXPECT_EQ(p[4].text(), QString());  // between the items
    EXPECT_EQ(p[5].text(), QStringLiteral("(2) 빈칸 (B)에 들어갈 말은?"));
    EXPECT_EQ(p[6].text(), QStringLiteral("① a\t② b\t③ c\t④ d\t⑤ e"));
    EXPECT_EQ(tab_stops_in(p[6]), (std::vector<double>{1.5, 3.0, 4.5, 6.0}));
}

TEST_F(ShapingLayout, ConnectivesInOneColumnKeepFourOptionsOnOneLine) {
    const ShapingOutcome out = shape("연결어_편집", make_row(kConnectives, QStringLiteral("①")), false);
    ASSERT_EQ(out.status, ShapingOutcome::Status::Shaped);
    const auto p = written();
    // One paragraph fewer than in two columns, as the four options share a line.
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[2].text(), QStringLiteral("① However\t② Thus\t③ Besides\t④ Instead"));
    EXPECT_EQ(tab_stops_in(p[2]), (std::vector<double>{1.5, 3.0, 4.5}));
}

// Here a line break in the text starts a new paragraph, and tabs already in the text are kept. 아닌
// is emphasised wherever it occurs, even at the end of an option.
TEST_F(ShapingLayout, SynonymQuizEmphasisesNotOnTabStops) {
    const QString text = QStringLiteral("1. 동의어가 아닌 것은?\t① a\t② b\n③ c 아닌");
    for (const char* key : {"동반의어문제1_편집", "동반의어문제2_편집"}) {
        docx::Document fresh = docx::Document::blank();
        fresh.add_paragraph_style(QStringLiteral("Normal_modified"), QStringLiteral("Normal"));
        // Swapping in a new document for each key keeps the paragraphs of the first key out of the
        // count for the second. The style has to be added to the new document too, since the
        // fixture only prepared the first.
        std::swap(doc, fresh);
        const ShapingOutcome out = shape(key, make_row(text));
        ASSERT_EQ(out.status, ShapingOutcome::Status::Shaped) << key;
        EXPECT_EQ(out.question.question_part, text);
        const auto p = written();
        ASSERT_EQ(p.size(), 2u) << key;
        EXPECT_EQ(runs_of(p[0]), (std::vector<RunView>{plain("1. 동의어가 "), strong("아닌"),
                                                       plain(" 것은?\t① a\t② b")}));
        EXPECT_EQ(runs_of(p[1]), (std::vector<RunView>{plain("③ c "), strong("아닌")}));
        for (const auto& para : p)
            EXPECT_EQ(tab_stops_in(para), (std::vector<double>{1.5, 3.0, 4.5, 6.0}));
    }
}

// Reads the saved file with python-docx, so an error that the project's own writer and reader
// share would still show up.
TEST_F(ShapingLayout, HiddenWordsReadBackInAReferenceReader) {
    ASSERT_EQ(shape("빈칸암기_편집", make_row(QStringLiteral("A [cat] {sat}."), QStringLiteral("③"), QString())).status,
              ShapingOutcome::Status::Shaped);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blank.docx"));
    // The file must be written before the script starts, because the script opens it by path.
    doc.save(path);
    // Prints one line per run: text, colour, shading and italic. The text is printed with %r,
    // whose quotes make runs of blanks visible and countable.
    const QString script = QStringLiteral(R"(
import sys, docx
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
for p in d.paragraphs:
    if p.style.name != 'Normal_modified':
        continue
    for r in p.runs:
        shd = r._element.rPr.find(qn('w:shd')) if r._element.rPr is not None else None
        color = r.font.color.rgb if r.font.color is not None and r.font.color.type is not None else None
        print('%r|%s|%s|%s' % (r.text, color, shd.get(qn('w:fill')) if shd is not None else '', r.italic))
)");
    const test::PeerResult peer = test::run_python(script, {path});
    // Without a clean exit the output means nothing, so the test stops and shows what the script
    // wrote to its error stream.
    ASSERT_EQ(peer.exit_code, 0) << peer.err.toStdString();
    // Trimming removes the line end after the last run, which would otherwise add an empty entry
    // to the list.
    const QStringList lines = QString::fromUtf8(peer.out).trimmed().split(QLatin1Char('\n'));
    // An unset colour or italic prints as None and missing shading as nothing, hence "None||None"
    // for plain text. The word cat gives the four lines with D8D8D8 shading, and only its first
    // letter has the colour 000000.
    const QStringList expected = {
        QStringLiteral("'A '|None||None"),         QStringLiteral("' '|D8D8D8|D8D8D8|None"),
        QStringLiteral("'c'|000000|D8D8D8|None"),  QStringLiteral("'at'|D8D8D8|D8D8D8|None"),
        QStringLiteral("'   '|D8D8D8|D8D8D8|None"), QStringLiteral("' '|None||None"),
        QStringLiteral("'sat'|None||True"),
        QStringLiteral("'.'|None||None")};
    EXPECT_EQ(lines, expected) << lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace sorvik
