// "Save the grid as a new workbook first": what every question-bank importer runs when no
// workbook is open. The importer's two texts: the notice before the save dialog, and the
// error after a cancelled one.
#pragma once

#include "bank/bank_prompts.h"
#include "workbook/grid_services.h"

#include <QString>
#include <optional>

namespace sorvik::bank {

struct NewWorkbookTexts {
    QString info;   // box "Info"
    QString error;  // box "오류" after Cancel
};

// The passage loader's, the past-exam set builder's and the variant-set importer's texts.
const NewWorkbookTexts& passage_loader_new_workbook_texts();
const NewWorkbookTexts& set_builder_new_workbook_texts();
const NewWorkbookTexts& variant_importer_new_workbook_texts();

// Asks for a file, writes a new workbook with the one sheet "대기열" there holding the grid as
// it stands, and opens it as the current workbook. The saved path, or nothing when the user
// cancelled or the file could not be made (then the grid and the workbook are as they were).
std::optional<QString> save_grid_as_new_workbook_first(workbook::GridServices& main_frame, BankPrompts& prompts,
                                                       const QString& info_text, const QString& error_text);

}  // namespace sorvik::bank
