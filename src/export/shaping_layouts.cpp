// The layouts that their shaping function writes into the booklet itself: blank
// memorisation (question and answer form), connectives and the two synonym quizzes.
#include "export/document_styles.h"
#include "export/formatting_primitives.h"
#include "export/question_shaping.h"
#include "export/shaping_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace sorvik {

namespace docx = platform::docx;

namespace {

const docx::Rgb kBlack{0, 0, 0};
// The fill of a hidden word, and the colour of the letters that must not show on it.
const docx::Rgb kShade{0xD8, 0xD8, 0xD8};

// Run formats are built field by field: designated initialisers that leave members out
// trip -Wmissing-field-initializers.
docx::RunFormat italic_format() {
    docx::RunFormat f;
    f.italic = true;
    return f;
}

docx::RunFormat bold_underline_format() {
    docx::RunFormat f;
    f.bold = true;
    f.underline = true;
    return f;
}

docx::RunFormat shaded_format(docx::Rgb color) {
    docx::RunFormat f;
    f.color = color;
    f.shading = kShade;
    return f;
}

// Stops a layout with an exception where a null pointer would follow. shape_question passes no
// document for keys registered through plain, so a function that calls this has to be registered
// through writes in shaping_table.cpp.
docx::Document& document_of(ShapingContext& context) {
    if (!context.document) throw ShapingError(QStringLiteral("no document to write into"));
    return *context.document;
}

// The box of these layouts: one paragraph with a border on all four sides whose lines are
// line breaks inside it.
docx::Paragraph add_shaping_box(docx::Document& doc) {
    docx::Paragraph box = doc.add_paragraph(QString(), booklet::STYLE_NORMAL_MODIFIED);
    booklet::add_paragraph_border(box);
    box.set_indent_left(docx::Length::pt(5));
    box.set_indent_right(docx::Length::pt(5));
    box.set_space_before(docx::Length::pt(0));
    box.set_space_after(docx::Length::pt(0));
    return box;
}

void add_line_break(docx::Paragraph& paragraph) {
    paragraph.add_run().add_break(docx::BreakType::Line);
}

void add_plain(docx::Paragraph& paragraph, const QString& text) {
    if (!text.isEmpty()) paragraph.add_run(text);
}

// ---- blank memorisation

enum class BlankForm { Question, Answer };

// [word]: a blank, the first letter, the other letters and three blanks, all on the grey
// fill. In the question form only the first letter is black; the rest takes the fill's own
// colour, so it keeps its room but cannot be seen.
void add_hidden_word(docx::Paragraph& box, const QString& word, BlankForm form) {
    const docx::Rgb hidden = form == BlankForm::Question ? kShade : kBlack;
    box.add_run(QStringLiteral(" "), shaded_format(hidden));
    // An empty pair of brackets has no first letter to read, so it shows only the shaded blanks,
    // one before and three after.
    if (!word.isEmpty()) {
        // A character outside the basic plane takes two UTF-16 units, and a cut after the first
        // would break it in half. An ordinary letter takes one: "apple" gives "a" in black and
        // "pple" in the hidden colour.
        const qsizetype first = word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1;
        box.add_run(word.left(first), shaded_format(kBlack));
        if (word.size() > first) box.add_run(word.mid(first), shaded_format(hidden));
    }
    box.add_run(QStringLiteral("   "), shaded_format(hidden));
}

void write_blank_box(docx::Document& doc, const QString& text, BlankForm form) {
    // The first group is lazy, so "[a] or [b]" gives two blanks and not one long one. Matching
    // runs line by line, so a marker opened on one line and closed on the next stays plain text.
    static const QRegularExpression markers(QStringLiteral("\\[(.*?)\\]|\\{([^}]*)\\}"));
    docx::Paragraph box = add_shaping_box(doc);
    const QStringList lines = shaping::split_line_ends(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) add_line_break(box);
        const QString& line = lines[i];
        // Holds the end of the last marker, so the text between markers goes out plain. "I [am]
        // {so} ok" is written as "I ", the hidden word "am", " ", an italic "so" and " ok".
        qsizetype last = 0;
        QRegularExpressionMatchIterator it = markers.globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            add_plain(box, line.mid(last, m.capturedStart() - last));
            last = m.capturedEnd();
            // The start of a group that took no part is -1. Testing the start and not the text
            // keeps "[]" a hidden word, although its captured text is empty.
            if (m.capturedStart(1) >= 0)
                add_hidden_word(box, m.captured(1), form);
            else
                box.add_run(m.captured(2), italic_format());
        }
        add_plain(box, line.mid(last));
    }
}

void write_explanation_lines(docx::Document& doc, const QString& explanation) {
    // Also drops the single space that 빈칸암기_편집 puts in for a missing explanation, so neither form
    // adds a paragraph for it.
    if (explanation.trimmed().isEmpty()) return;
    for (const QString& line : shaping::split_line_ends(explanation))
        booklet::add_paragraph_with_formatting(doc, line, booklet::STYLE_NORMAL_MODIFIED);
}

// ---- connectives

// <x> and [x] bold and underlined, {x} italic; a marker with nothing inside leaves nothing.
void write_connective_line(docx::Paragraph& box, const QString& line) {
    static const QRegularExpression markers(
        QStringLiteral("<([^>]*)>|\\[([^\\]]*)\\]|\\{([^}]*)\\}"));
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = markers.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        add_plain(box, line.mid(last, m.capturedStart() - last));
        last = m.capturedEnd();
        if (m.capturedStart(3) >= 0) {
            if (!m.captured(3).isEmpty())
                box.add_run(m.captured(3), italic_format());
        } else {
            // "<>" is told from "[x]" by the start of group 1, not by its text. last has already
            // moved past the marker, so an empty one disappears together with its brackets.
            const QString inner = m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2);
            if (!inner.isEmpty())
                box.add_run(inner, bold_underline_format());
        }
    }
    add_plain(box, line.mid(last));
}

docx::Paragraph add_options_paragraph(docx::Document& doc, const QStringList& options) {
    // One tab separates neighbours, so n options need n - 1 stops: three options get stops at 1.5
    // and 3.0 inches, and a single option gets none.
    docx::Paragraph p =
        doc.add_paragraph(options.join(QLatin1Char('\t')), booklet::STYLE_NORMAL_MODIFIED);
    for (qsizetype k = 1; k < options.size(); ++k)
        p.add_tab_stop(docx::Length::inches(1.5 * static_cast<double>(k)));
    return p;
}

void write_connective_items(docx::Document& doc, const QString& questions, bool two_column) {
    // The lookahead leaves the "(" with the item it opens: "(1) a\n(2) b" gives "(1) a" and "(2)
    // b". In a text with "\r\n" the "\r" stays at the end of the item before, and trimming removes
    // it.
    static const QRegularExpression item_start(QStringLiteral("\\n(?=\\()"));
    QStringList items;
    for (const QString& item : questions.trimmed().split(item_start)) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty()) items << trimmed;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Empty items were left out above, and split_line_ends returns at least one line, so
        // first() has one to give.
        const QStringList lines = shaping::split_line_ends(items[i]);
        doc.add_paragraph(lines.first(), booklet::STYLE_NORMAL_MODIFIED);
        QStringList options;
        for (qsizetype k = 1; k < lines.size(); ++k) {
            const QString option = lines[k].trimmed();
            if (!option.isEmpty()) options << option;
        }
        // Exactly four options are split two and two; three or five stay in one paragraph even in
        // two columns.
        if (two_column && options.size() == 4) {
            // The two halves of the options stand in one column.
            add_options_paragraph(doc, options.mid(0, 2)).set_keep_with_next(true);
            add_options_paragraph(doc, options.mid(2, 2));
        } else if (!options.isEmpty()) {
            add_options_paragraph(doc, options);
        }
        if (i + 1 < items.size()) doc.add_paragraph(QString(), booklet::STYLE_NORMAL_MODIFIED);
    }
}

}  // namespace

ShapeResult 빈칸암기_편집(const ShapingInput& row, ShapingContext& context) {
    docx::Document& doc = document_of(context);
    const QString explanation =
        row.explanation_part.trimmed().isEmpty() ? QStringLiteral(" ") : row.explanation_part;
    write_blank_box(doc, row.result, BlankForm::Question);
    write_explanation_lines(doc, explanation);
    // The raw result goes back twice, as the body and as the answer, with its markers still in it;
    // only the box in the document has them resolved.
    return ShapedQuestion{row.title, row.passage, QString(), row.result, row.result, explanation};
}

ShapeResult 빈칸암기_정답_편집(const ShapingInput& row, ShapingContext& context) {
    docx::Document& doc = document_of(context);
    write_blank_box(doc, row.result, BlankForm::Answer);
    write_explanation_lines(doc, row.explanation_part);
    doc.add_paragraph(QString(), booklet::STYLE_NORMAL_MODIFIED);
    return ShapedQuestion{row.title, QString(), QString(), QString(), row.result, QString()};
}

ShapeResult 연결어_편집(const ShapingInput& row, ShapingContext& context) {
    docx::Document& doc = document_of(context);
    // The questions begin at "(1) " and keep it, and the passage is what stands before. Without
    // that marker the whole result counts as questions, the returned passage is empty and the box
    // is written with no text.
    const shaping::Cut cut = shaping::cut_at(row.result, QStringLiteral("(1) "));
    const QString passage = cut.found ? cut.before.trimmed() : QString();
    const QString questions = cut.found ? cut.from : row.result;

    // Every blank of the passage shows as a line of underscores.
    static const QRegularExpression blank(QStringLiteral("\\[.*?\\]"));
    // The replacement works on a copy, because the returned question needs the passage with its
    // brackets. "She [however] left" shows as "She ______ left", whatever the length of the word.
    const QString underscored = QString(passage).replace(blank, QStringLiteral("______"));
    docx::Paragraph box = add_shaping_box(doc);
    const QStringList lines = shaping::split_line_ends(underscored);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) add_line_break(box);
        write_connective_line(box, lines[i]);
    }
    write_connective_items(doc, questions, context.two_column);
    return ShapedQuestion{row.title, passage, QString(), questions, row.answer_part,
                          row.explanation_part};
}

ShapeResult 동반의어문제_편집(const ShapingInput& row, ShapingContext& context) {
    docx::Document& doc = document_of(context);
    static const QString not_word = QStringLiteral("아닌");
    for (const QString& line : shaping::split_line_ends(row.result)) {
        docx::Paragraph p = doc.add_paragraph(QString(), booklet::STYLE_NORMAL_MODIFIED);
        // split drops the word itself, so the loop writes it back between the pieces: one
        // occurrence gives two pieces, none gives the line whole. A line that starts with the word
        // has an empty first piece, which add_plain leaves out.
        const QStringList pieces = line.split(not_word);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0) p.add_run(not_word, bold_underline_format());
            add_plain(p, pieces[i]);
        }
        for (const double stop : {1.5, 3.0, 4.5, 6.0}) p.add_tab_stop(docx::Length::inches(stop));
        if (booklet::is_choice_line(line)) p.set_alignment(docx::Alignment::Left);  // as every choice line
    }
    return ShapedQuestion{row.title, row.passage, QString(), row.result, row.answer_part,
                          row.explanation_part};
}

}  // namespace sorvik
