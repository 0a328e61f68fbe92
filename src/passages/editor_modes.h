// The passage editor's editor modes as plain functions over the text of the edit box: one
// sentence per line, lines merged into paragraphs, find and replace, the word-order scramble,
// two lists interleaved, word lists split into term and meaning. Answer filling, the third
// mode, lives in answer_filling.h. The window reads its controls into the inputs, calls
// run_editor_mode and writes the result back as one edit of the box.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <random>

namespace sorvik::platform {
class NlpPipeline;
}

namespace sorvik::passages {

// The mode numbers of the radio buttons.
enum EditorMode {
    NoMode = 0,
    SplitSentences = 1,   // "문장 쪼개기"
    MergeLines = 2,       // "문장 합치기"
    FillAnswers = 3,      // "정답 채우기"
    FindReplace = 4,      // "찾아 바꾸기"
    Scramble = 5,         // "스크램블"
    Interleave = 6,       // "한영교차"
    SplitMeanings = 7,    // "단어 뜻 분리"
};

inline const QString INTERLEAVE_MISMATCH =
    QStringLiteral("Error: The number of Korean and English sentences does not match.");

// The guide that mode 6 writes when the text lacks its two parts.
QString interleave_guide();

// Protected periods: a listed abbreviation (exact case) with its period and the white space
// after it becomes the abbreviation, "•" and one blank; so does the last period of «U.S.».
QString protect_abbreviations(const QString& text);

// The lines of the trigger box, trimmed, empty ones left out.
QStringList trigger_lines(const QString& triggers_text);

QString split_sentences(const QString& text);                               // mode 1
QString merge_lines(const QString& text, const QString& triggers_text);     // mode 2

// Mode 4. Nothing when the find text is empty or occurs nowhere (the window shows its box).
enum class FindReplaceOutcome { Replaced, EmptyFind, NotFound };
struct FindReplaceResult {
    FindReplaceOutcome outcome = FindReplaceOutcome::NotFound;
    QString text;
};
FindReplaceResult find_and_replace(const QString& text, const QString& find, const QString& replace);

// Mode 5: each line's tokens (a bracketed group is one) shuffled with `rng` and joined by
// " / ". The line's first token loses its capital unless the pipeline tags the line's first
// word as a proper noun, or it is "I", a contraction of it or a word in capitals.
QString scramble(const QString& text, const platform::NlpPipeline& nlp, std::mt19937& rng);

QString interleave(const QString& text);        // mode 6: the new text, guide or mismatch included
QString split_meanings(const QString& text);    // mode 7

// What "편집 실행" does with the box.
struct ModeMessage {
    enum Kind { Error, Warning, Info } kind = Error;
    QString title;
    QString text;
};
struct ModeResult {
    std::optional<QString> text;          // the new box text; nothing leaves the box as it is
    std::optional<ModeMessage> message;   // the box to show
};

struct ModeInputs {
    int mode = NoMode;
    QString text;            // the edit box
    QString triggers_text;   // `제목인식`
    QString find_text;       // mode 4 boxes
    QString replace_text;
};

// The refusals of `pre_execute_edit` (no mode; an empty box or its placeholder), else the
// mode. Mode 3 is not run here (answer filling takes the deleter's settings too).
ModeResult run_editor_mode(const ModeInputs& in, const platform::NlpPipeline& nlp, std::mt19937& rng);

// Whether `pre_execute_edit` refuses, and with which box.
std::optional<ModeMessage> refuse_edit(int mode, const QString& text);

}  // namespace sorvik::passages
