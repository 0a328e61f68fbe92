// The manual mock-test composer's model: its rows (passage, type, level, status), the passage
// list of "대기열", the per-row same-form samples, the bulk tools, the presets file
// "manual_mocktest_presets.json" and the checks of "출제시작". The window in ui/ is a thin layer
// over it; nothing here includes a widget header.
#pragma once

#include "options/preset_file.h"
#include "workbook/workbook_store.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace sorvik::options {

class ManualMocktestPopup;

inline const QString NO_PASSAGE = QStringLiteral("지문을 선택하세요");
inline const QString MANUAL_MOCKTEST_PRESETS_FILE = QStringLiteral("manual_mocktest_presets.json");
inline const QString PRESET_PROMPT = QStringLiteral("불러올 프리셋 선택");
inline const QString STATUS_MANUAL = QStringLiteral("수동");
inline const QString STATUS_AUTO = QStringLiteral("자동");

// The composer's own list of the 13 types with an "옵션" button (its launchers' types).
const QStringList& manual_mocktest_option_types();

// The mock-test arguments that a row's "옵션" hands to the launcher of its type, read when it
// is pressed: the launchers of the per-type options and the sample editor open for this row.
struct MockTestArgs {
    bool 자동실모flag = false;
    bool 실모flag = true;
    QString 수동출제할지문번호;  // the row's passage
    int row_idx = 0;            // the row's number, from 1
    QString 난이도;              // the row's level
    ManualMocktestPopup* manual_mocktest_popup = nullptr;
    bool is_manual_mocktest = false;  // true for 동형문제_option
};

// What a row's "옵션" calls: the launcher by name, with the mock-test arguments or with none.
struct LauncherCall {
    QString launcher;
    std::optional<MockTestArgs> args;
};

struct ComposerRow {
    QString passage = NO_PASSAGE;
    QString type;
    QString level = QStringLiteral("Normal");
    bool hard_offered = false;  // the level drop-down offers "Hard" (and is enabled)
    bool manual = false;        // status "수동" (red), else "자동"
    // The TypedRowKey: passage, " // ", type, "_", level.
    QString key() const;
};

// Column A of "대기열" of the workbook at `excel_file`, read under the store's lock: every
// non-empty cell from row 1 down as text, trimmed, except "지문을 선택하세요". No path, no
// "대기열" or any failure gives an empty list.
QStringList read_passage_list(workbook::WorkbookStore& store, const QString& excel_file);

class ManualMocktestModel {
public:
    // `is_manual` tells whether the main window holds a hand-marked passage under a key.
    ManualMocktestModel(QStringList passage_list, QStringList 실모rows, QStringList 실모rows_with_hard_level,
                        std::function<bool(const QString& key)> is_manual);

    const QStringList& passage_list() const { return passage_list_; }
    const QStringList& types() const { return 실모rows_; }
    const std::vector<ComposerRow>& rows() const { return rows_; }
    int row_count() const { return static_cast<int>(rows_.size()); }
    const ComposerRow& row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }

    // Row number (from 1) → same-form sample; a sample follows its row when rows are renumbered.
    std::map<int, QString> copy_question_contents;

    // "+": a row after the last, preset with the next passage of the list, the last row's type
    // and level. Returns its index.
    int add_row();
    // "-": the row goes; later rows move up and their samples with them.
    void delete_row(int index);
    void set_passage(int index, const QString& passage);
    // The type change: a Hard-capable type keeps its level, any other is "Normal" alone.
    void set_type(int index, const QString& type);
    void set_level(int index, const QString& level);

    // "수동" when the row's current key is held, else "자동".
    void refresh_status(int index);
    void refresh_all_statuses();
    // The status of one row from a given key.
    void set_status_from_key(int index, const QString& key);

    bool option_enabled(int index) const;
    // The launcher of the row's type and its arguments, read now; none for a type without one.
    std::optional<LauncherCall> launcher_for(int index, ManualMocktestPopup* popup) const;

    // Bulk tools; a refusal gives its message and changes nothing.
    std::optional<ComposerMessage> random_types(std::mt19937& rng);
    std::optional<ComposerMessage> apply_first_type_to_all();
    void all_hard();

    // A preset ({"types": [...], "hardness": [...]}) applied to the existing rows.
    void apply_preset(const nlohmann::ordered_json& preset);
    // The rows' types and levels as a preset.
    nlohmann::ordered_json preset_of_rows() const;

    // "출제시작": the first check that fails gives its message; otherwise the callback's lists.
    struct Start {
        std::optional<ComposerMessage> refusal;
        QStringList selected_waiting;
        QStringList selected_types;
    };
    // `sample_file` is the main window's 저장된동형문제샘플.
    Start check_start(const QString& sample_file) const;

private:
    QStringList 실모rows_;
    QStringList hard_types_;
    QStringList passage_list_;
    std::function<bool(const QString&)> is_manual_;
    std::vector<ComposerRow> rows_;
};

// The presets file of the composer, rewritten whole at every change.
using ManualMocktestPresets = PresetFile;

}  // namespace sorvik::options
