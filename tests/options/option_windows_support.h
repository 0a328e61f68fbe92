// The main window as the option windows see it: the two saves store under their keys, the
// windows it is asked to open are recorded. And the composer's context over a workbook.
#pragma once

#include "options/question_options.h"
#include "options/ui/manual_mocktest_popup.h"
#include "shared/constants.h"
#include "options/ui/question_options_dialog.h"

#include <functional>
#include <map>
#include <vector>

namespace sorvik::test {

class RecordingFrame : public options::OptionsMainFrame {
public:
    std::map<QString, QString>& edited_texts() override { return texts; }
    void save_manual_placement_text일반(int, const QString& id, const QString& type, const QString&,
                                      const QString& text) override {
        texts[options::manual_text_key(id, type)] = text;
    }
    void save_manual_placement_text실모(int, const QString& id, const QString& type, const QString& level,
                                      const QString& text) override {
        texts[options::manual_text_key_실모(id, type, level)] = text;
    }
    void open_manual_question_selection(const options::ManualSelectionArgs& a) override { selections.push_back(a); }
    void open_manual_placement(const options::ManualPlacementArgs& a) override { placements.push_back(a); }

    std::map<QString, QString> texts;
    std::vector<options::ManualSelectionArgs> selections;
    std::vector<options::ManualPlacementArgs> placements;
};

// A composer of `count` rows over the workbook at `excel_file`, asking `held` for its marks.
inline options::ManualMocktestContext composer_context(const QString& excel_file, int count,
                                                       std::function<bool(const QString&)> held) {
    options::ManualMocktestContext ctx;
    ctx.excel_file = excel_file;
    ctx.count = count;
    ctx.default_font = QStringLiteral("Arial");
    ctx.실모rows = 실모rows;
    ctx.실모rows_with_hard_level = 실모rows_with_hard_level;
    ctx.store = &workbook::workbook_store();
    ctx.has_manual_text = std::move(held);
    return ctx;
}

}  // namespace sorvik::test
