/*
 * Holds the importers' message texts and the step that saves the grid to a new file. The step
 * shows the notice, asks for a path, creates the workbook, writes the grid into its waiting sheet
 * and then has the main frame open that file. A cancelled dialog or a failed creation ends it
 * before the grid is written.
 */
#include "bank/new_workbook_step.h"

#include "bank/exam_year_workbook.h"
#include "shared/file_failure_texts.h"
#include "workbook/file_util.h"
#include "workbook/workbook_grid.h"
#include "workbook/workbook_store.h"

#include <QFileInfo>

namespace sorvik::bank {

const NewWorkbookTexts& passage_loader_new_workbook_texts() {
    static const NewWorkbookTexts t{
        QStringLiteral("현재 사용중인 파일이 없습니다. 문제를 불러오기 전에 파일을 먼저 저장해야 합니다."),
        QStringLiteral("파일이 저장되지 않았습니다. 현재 파일을 먼저 저장해야 합니다.")};
    return t;
}

const NewWorkbookTexts& set_builder_new_workbook_texts() {
    static const NewWorkbookTexts t{
        QStringLiteral("현재 사용중인 파일이 없습니다. 문제를 불러오기 전에 파일을 먼저 저장해야 합니다. '확인'을 누르면 "
                       "파일을 저장합니다."),
        QStringLiteral("파일이 저장되지 않았습니다. 현재 파일을 먼저 저장해야 합니다. '확인'을 누르면 파일을 저장합니다.")};
    return t;
}

const NewWorkbookTexts& variant_importer_new_workbook_texts() {
    static const NewWorkbookTexts t{
        QStringLiteral("현재 사용중인 파일이 없습니다. 문제를 불러오기 전에 파일을 먼저 저장해야 합니다. 'OK'를 클릭하면 "
                       "파일을 저장합니다."),
        QStringLiteral("파일이 저장되지 않았습니다. 현재 파일을 먼저 저장해야 합니다. 'OK'를 클릭하면 파일을 저장합니다.")};
    return t;
}

std::optional<QString> save_grid_as_new_workbook_first(workbook::GridServices& main_frame, BankPrompts& prompts,
                                                       const QString& info_text, const QString& error_text) {
    prompts.show_info(QStringLiteral("Info"), info_text);
    QString path = prompts.ask_save_file_name(QString(), workbook::EXCEL_FILE_FILTER);
    if (path.isEmpty()) {
        main_frame.log().info(QStringLiteral("저장이 취소되었습니다.\n"));
        prompts.show_error(QStringLiteral("오류"), error_text);
        return std::nullopt;
    }
    // A name without an ending gets one: "set" becomes "set.xlsx", while "set.xlsm" stays as
    // typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xlsx");
    // The file and its sheet must exist before the grid is saved into them, so a failure here
    // returns at once.
    if (auto st = main_frame.store().create(path, BANK_WAITING_SHEET); !st) {
        const QString why = failure_text(st.error(), FailureAt::Create);
        main_frame.log().error(QStringLiteral("새 파일을 만들지 못했습니다: %1\n(파일 경로: %2)").arg(why, path));
        prompts.show_error(QStringLiteral("오류"), QStringLiteral("새 파일을 만들지 못했습니다.\n") + why);
        return std::nullopt;
    }
    main_frame.save_treeview_to_excel(path, BANK_WAITING_SHEET);

    // The composed form of the name, when the file answers to it (it does wherever the file
    // system folds the two forms; elsewhere the name stays as it was written).
    const QString composed = workbook::nfc(path);
    // The name is changed only when both forms reach the same file; otherwise the later load would
    // look for a file that is not there. The label, the recent files, the load and the caller all
    // get the path settled here.
    if (composed != path && workbook::same_file(path, composed)) path = composed;
    main_frame.log().info(QStringLiteral("★[알림] 저장 성공\n(파일 경로: ") + path +
                          QStringLiteral(")\n삭제/덮어쓰기 주의!\n★Make Questions를 클릭하여 출제를 시작하세요.\n"));
    main_frame.set_filepath_label(QStringLiteral("현재 파일 경로: ") + path);
    main_frame.add_to_recent_files(path);
    main_frame.load_file_from_server(path);
    return path;
}

}  // namespace sorvik::bank
