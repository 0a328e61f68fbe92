// The checks between the user and a run: the grid's "대기열" rows before the Make Questions
// dialog opens, and "출제 시작" group by group, with the questions it asks the user, and the
// selections it hands to the run (collected_data). Everything here works on plain values; the
// questions and boxes go through LaunchUi, which the window layer implements.
#pragma once

#include "generation/make_questions_state.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace sorvik::generation {

// The first row that breaks the rules of "대기열" (numbered from 1) gives its message; none when
// every row has both a passage number and a passage, and no number repeats.
std::optional<QString> check_treeview_for_empty_cells(const std::vector<QStringList>& rows);

enum class Answer { Yes, No, Cancel };

class LaunchUi {
public:
    virtual ~LaunchUi() = default;
    virtual void show_info(const QString& title, const QString& text) = 0;
    virtual void show_warning(const QString& title, const QString& text) = 0;
    virtual void show_error(const QString& title, const QString& text) = 0;
    virtual Answer ask_yes_no_cancel(const QString& title, const QString& text) = 0;
    // The folder chooser; none when cancelled.
    virtual std::optional<QString> select_directory(const std::optional<QString>& start) = 0;
    // The saved same-form sample (its own boxes when it cannot be loaded).
    virtual std::optional<QString> load_last_copy_question() = 0;
    // The windows reached from the checks.
    virtual void 동형문제_option() = 0;
    virtual void update_prompt() = 0;
};

// Lines of a box as the run takes them: without the final line break, stripped, split.
QStringList split_passage_box(const QString& value);
// Non-blank lines of the mock-test box, each as typed.
QStringList entered_titles(const QString& value);
// The same-form sample's preview: 50 characters after the first "[Passage]" and "[Question]".
QString copy_question_preview(const QString& sample, const QString& section);

struct LaunchResult {
    bool ok = false;
    ojson collected_data = ojson::object();
    std::optional<QString> tts_file_path;
    QString existing_prompt;
};

// "출제 시작" up to the collection of the selections: every check with its message, in order.
// `last_state_file` gives and keeps the last audio folder.
LaunchResult submit_checks(const MakeQuestionsState& state, const QString& custom_prompt, LaunchUi& ui,
                           const QString& last_state_file);

ojson build_collected_data(const MakeQuestionsState& state);

}  // namespace sorvik::generation
