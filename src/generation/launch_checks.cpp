/*
 * Validates what the user entered before a run and packs the selections into JSON. submit_checks
 * drives it: passage numbers first, then the question group, the mock test and the material group,
 * and build_collected_data last, once every check has passed. Questions and messages go through
 * LaunchUi, and a result may be used only when its ok is true. A check ends the launch either by
 * an early return or, inside check_mock_test, by throwing Stop after the message was shown.
 * check_treeview_for_empty_cells is separate and looks at grid rows only.
 */
#include "generation/launch_checks.h"

#include "generation/mocktest_tab_logic.h"

#include <QDir>
#include <QRegularExpression>
#include <map>

namespace sorvik::generation {

// Stops at the first bad row. A row shorter than two columns reads as empty cells, and a row with
// both cells blank is skipped but still counted, so the numbers match the grid. Example: ("1",
// text), ("", ""), ("1", text) reports rows 1 and 3. Numbers are compared trimmed, so "1" and " 1
// " are duplicates.
std::optional<QString> check_treeview_for_empty_cells(const std::vector<QStringList>& rows) {
    std::map<QString, int> first_row;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const QString a = rows[i].value(0).trimmed();
        const QString b = rows[i].value(1).trimmed();
        if (a.isEmpty() && b.isEmpty()) continue;
        if (a.isEmpty() || b.isEmpty())
            return QStringLiteral("오류: %1행\n 반드시 '지문번호'와 '지문' 모두가 입력되어 있어야 합니다.").arg(row);
        const auto it = first_row.find(a);
        if (it != first_row.end())
            return QStringLiteral("오류: %1, %2행 (지문번호: %3)\n지문번호가 동일한 지문이 있습니다. 지문번호는 모두 달라야 합니다.")
                .arg(it->second)
                .arg(row)
                .arg(a);
        first_row.emplace(a, row);
    }
    return std::nullopt;
}

// Only the outer ends are trimmed; spaces and blank lines between entries stay. "12\n\n13\n" gives
// "12", "", "13". An empty box gives a list with one empty string, not an empty list, unlike
// entered_titles.
QStringList split_passage_box(const QString& value) {
    QString v = value;
    if (v.endsWith(QLatin1Char('\n'))) v.chop(1);
    return v.trimmed().split(QLatin1Char('\n'));
}

QStringList entered_titles(const QString& value) {
    QStringList out;
    for (const QString& line : value.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) out << line;
    return out;
}

// The 50 characters are counted before trimming, so the preview can be shorter, and it can run on
// into the next section when the first one is brief. A sample without the marker gives an empty
// string.
QString copy_question_preview(const QString& sample, const QString& section) {
    const int at = sample.indexOf(section);
    if (at < 0) return QString();
    return sample.mid(at + section.size(), 50).trimmed();
}

// The total and the counts per type are stored as the text the user typed, not as numbers; the
// mock-test checkboxes go in as they are held.
ojson build_collected_data(const MakeQuestionsState& state) {
    auto list = [](const QStringList& l) {
        ojson a = ojson::array();
        for (const QString& s : l) a.push_back(s.toStdString());
        return a;
    };
    ojson d = ojson::object();
    d["지문번호모음_문제출제"] = list(split_passage_box(state.지문번호입력창in문제제작.value()));
    d["지문번호모음_자료제작"] = list(split_passage_box(state.지문번호입력창in자료제작.value()));
    d["entered_titles"] = list(entered_titles(state.지문번호입력창.value()));
    d["총문항수"] = state.총문항수_var.toStdString();
    ojson counts = ojson::object();
    for (const auto& [k, v] : state.실모entry_vars) counts[k.toStdString()] = v.toStdString();
    d["실모entry_vars"] = counts;
    ojson boxes = ojson::object();
    for (const auto& [k, v] : state.실모checkbox_vars) boxes[k.toStdString()] = v;
    d["실모checkbox_vars"] = boxes;
    return d;
}

namespace {

// Thrown once the user has already been told why the launch ends; submit_checks catches it apart
// from other exceptions so that no second message box appears.
struct Stop {};

// Text that is not a whole number becomes an exception worded like Python's int() error, which
// submit_checks shows in its general error box.
long long whole_number_or_throw(const QString& text) {
    if (auto v = read_whole_number(text)) return *v;
    throw std::runtime_error(QStringLiteral("invalid literal for int() with base 10: '%1'").arg(text).toStdString());
}

// Compares the typed total with n, the non-blank passage lines, and s, the sum of the counts per
// type. Getting through means total equals s and does not exceed n. With total 20, n 18 stops at
// the first comparison; n 25 and s 22 stops as too many, s 15 as too few.
void check_mock_test(const MakeQuestionsState& state, LaunchUi& ui) {
    const QString err = QStringLiteral("오류");
    const long long n = entered_titles(state.지문번호입력창.value()).size();
    const long long s = calculate_total_entries(state.실모entry_vars);
    const QString total_text = state.총문항수_var;
    if (total_text.trimmed().isEmpty()) {
        ui.show_error(err, QStringLiteral("<실전모의>에서 출제할 '총 문항 수'를 입력하세요."));
        throw Stop{};
    }
    const long long total = whole_number_or_throw(total_text);
    if (total > n) {
        ui.show_error(err, QStringLiteral("<실전모의>에서 출제할 지문 수가 부족합니다. \n총 %1개의 문제를 만들려고 시도하였으나 "
                                          "입력된 지문 수는 %2개 뿐입니다.")
                               .arg(total)
                               .arg(n));
        throw Stop{};
    }
    if (total < s) {
        ui.show_error(err, QStringLiteral("<실전모의>에서 '입력된 문제 수 합계'가 너무 많습니다. \n총 %1개의 문제를 만들려고 "
                                          "시도하였으나 '입력된 문제 수 합계'가 %2개 입니다.")
                               .arg(total)
                               .arg(s));
        throw Stop{};
    }
    if (total > s) {
        ui.show_error(err, QStringLiteral("<실전모의>에서 '입력된 문제 수 합계'가 부족합니다. \n총 %1개의 문제를 만들려고 "
                                          "시도하였으나 '입력된 문제 수 합계'가 %2개 입니다.")
                               .arg(total)
                               .arg(s));
        throw Stop{};
    }
    // A same-form question in the mock test needs the saved sample; without it the mock test
    // would break off in the middle of the run.
    for (const auto& [type, count] : state.실모entry_vars)
        if (type == QStringLiteral("동형문제") && read_whole_number(count).value_or(0) > 0 && !ui.load_last_copy_question())
            throw Stop{};
}

}  // namespace

LaunchResult submit_checks(const MakeQuestionsState& state, const QString& custom_prompt, LaunchUi& ui,
                           const QString& last_state_file) {
    LaunchResult r;
    try {
        // 1. The passage numbers of each group that will run.
        const bool 문제_empty = state.지문번호입력창in문제제작.value().trimmed().isEmpty();
        const bool 자료_empty = state.지문번호입력창in자료제작.value().trimmed().isEmpty();
        // The mock-test box is not looked at here; its passages are counted in check_mock_test.
        if ((state.문제checked_var && 문제_empty) || (state.자료checked_var && 자료_empty)) {
            ui.show_warning(QStringLiteral("Warning"),
                            QStringLiteral("문제를 출제하려면 메인 화면에서 '지문번호'와 '지문'을 먼저 입력해야 합니다."));
            return r;
        }
        // 2.
        const bool custom = state.tick(QStringLiteral("커스텀_Normal"));
        // Custom prompt and audio ticks count only when the material group is on, same-form and
        // grammar ticks only when the question group is on.
        const bool tts = state.tick(QStringLiteral("음성파일_Normal"));
        const bool same_form = state.tick(QStringLiteral("동형문제"));
        const bool grammar = state.tick(QStringLiteral("어법1단계_Normal")) || state.tick(QStringLiteral("어법2단계_Normal")) ||
                             state.tick(QStringLiteral("어법2단계_Hard"));
        r.existing_prompt = custom_prompt;
        // 3.
        if (state.문제checked_var) {
            if (grammar) ui.show_info(QStringLiteral("Info"), QStringLiteral("어법문제는 반드시 결과물을 검토하세요."));
            if (same_form) {
                const auto sample = ui.load_last_copy_question();
                if (!sample) return r;
                const QString text =
                    QStringLiteral("현재 입력된 동형문제 샘플:\n\n[Passage]\n%1...\n\n[Question]\n%2...\n\n위 샘플을 바탕으로 "
                                   "동형문제를 출제하시겠습니까?")
                        .arg(copy_question_preview(*sample, QStringLiteral("[Passage]")),
                             copy_question_preview(*sample, QStringLiteral("[Question]")));
                const Answer a = ui.ask_yes_no_cancel(QStringLiteral("확인"), text);
                // Only Yes goes on. No opens the sample's window and still ends this launch, so
                // the user has to start again after editing.
                if (a == Answer::No) ui.동형문제_option();
                if (a != Answer::Yes) return r;
            }
        }
        // 4.
        if (state.실모checked_var) check_mock_test(state, ui);
        // 5.
        if (state.자료checked_var) {
            if (custom) {
                if (custom_prompt.isEmpty()) {
                    // The answers work the other way round from the question below: No goes on
                    // with an empty prompt, Yes opens the prompt window and ends the launch,
                    // Cancel just ends it.
                    const Answer a = ui.ask_yes_no_cancel(QStringLiteral("오류"),
                                                          QStringLiteral("커스텀 프롬프트가 없습니다. 지금 작성하시겠습니까?"));
                    if (a == Answer::Yes) ui.update_prompt();
                    if (a != Answer::No) return r;
                } else {
                    // Splitting on any whitespace keeps line breaks and repeated spaces out of the
                    // preview, which shows at most ten words.
                    const QStringList words = custom_prompt.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
                    const QString preview = words.mid(0, 10).join(QLatin1Char(' '));
                    const Answer a = ui.ask_yes_no_cancel(
                        QStringLiteral("확인"), QStringLiteral("현재 프롬프트 내용: %1...\n이 프롬프트로 출제하시겠습니까?").arg(preview));
                    if (a == Answer::No) ui.update_prompt();
                    if (a != Answer::Yes) return r;
                }
            }
            if (tts) {
                ui.show_info(QStringLiteral("폴더 선택"), QStringLiteral("음성파일을 저장할 폴더를 선택하세요."));
                const auto folder = ui.select_directory(get_last_tts_folder(last_state_file));
                if (!folder || folder->isEmpty()) {
                    ui.show_error(QStringLiteral("오류"), QStringLiteral("음성파일을 저장할 폴더가 선택되지 않았습니다."));
                    return r;
                }
                // The choice is remembered before the folder is created, so the next chooser
                // starts there.
                set_last_tts_folder(last_state_file, *folder);
                QDir().mkpath(*folder);
                r.tts_file_path = *folder;
            }
        }
        // 6.
        r.collected_data = build_collected_data(state);
        r.ok = true;
        return r;
    } catch (const Stop&) {
        // A fresh result drops whatever was filled in so far, such as existing_prompt; the early
        // returns above keep it, but with ok still false.
        return LaunchResult{};
    } catch (const std::exception& e) {
        ui.show_error(QStringLiteral("Error"), QStringLiteral("An error occurred: %1").arg(QString::fromStdString(e.what())));
        return LaunchResult{};
    }
}

}  // namespace sorvik::generation
