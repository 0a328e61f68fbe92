/*
 * Keeps a list of workbook paths in merge order and merges them into one output file. The member
 * excel_files is the real list and the widget a copy of it: each edit changes excel_files and then
 * refills the widget, so a row number in the widget is also an index into excel_files. Saving asks
 * for a path, puts it through the checks, stores it in output_path and only then starts the merge,
 * which reads both members.
 */
#include "workbook/ui/workbook_merger_window.h"

#include "shared/ui/dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik::workbook::ui {

ExcelMergerApp::ExcelMergerApp(GridServices& services, QWidget* parent)
    : ToolWindow(QStringLiteral("ExcelMergerApp"), QStringLiteral("Excel Merger Tool"), 640, 300, parent, Size::AtLeast),
      services_(services) {
    set_panel_margin(6);
    panel_layout()->setContentsMargins(6, 6, 6, 6);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    add_button = make_action_button(QStringLiteral("Add Excel Files"), 100, 30);
    clear_button = make_action_button(QStringLiteral("Clear"), 100, 30);
    up_button = make_action_button(QStringLiteral("Move Up"), 100, 30);
    down_button = make_action_button(QStringLiteral("Move Down"), 100, 30);
    for (QPushButton* b : {add_button, clear_button, up_button, down_button}) {
        // Four equally wide buttons across the panel.
        b->setMinimumWidth(0);
        // Lifting the size limits lets the equal stretch factors below share out the whole row.
        b->setMaximumWidth(QWIDGETSIZE_MAX);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(b, 1);
    }
    panel_layout()->addLayout(row);
    file_list = new QListWidget(panel());
    file_list->setSelectionMode(QAbstractItemView::SingleSelection);
    file_list->setMinimumSize(200, 200);
    file_list->setFont(pixel_font(12));
    file_list->setStyleSheet(QStringLiteral("QListWidget { background: white; color: black; border: 1px solid #b8c0bb; }"));
    panel_layout()->addWidget(file_list, 1);
    save_button = make_action_button(QStringLiteral("Save"), 120, 30);
    panel_layout()->addWidget(save_button, 0, Qt::AlignHCenter);

    connect(add_button, &QPushButton::clicked, this, [this] { add_files(); });
    connect(clear_button, &QPushButton::clicked, this, [this] { clear_files(); });
    connect(up_button, &QPushButton::clicked, this, [this] { move_up(); });
    connect(down_button, &QPushButton::clicked, this, [this] { move_down(); });
    connect(save_button, &QPushButton::clicked, this, [this] { select_output_and_merge(); });
}

void ExcelMergerApp::add_files() {
    const QStringList chosen = sorvik::ui::get_open_file_names(this, QStringLiteral("Select Excel Files"), QString(),
                                                               QStringLiteral("Excel files (*.xlsx);;All files (*.*)"));
    if (chosen.isEmpty()) return;
    // New choices go after the existing ones, and a file chosen again is listed again, since
    // nothing here removes duplicates.
    excel_files += chosen;
    update_file_list();
}

void ExcelMergerApp::clear_files() {
    excel_files.clear();
    update_file_list();
}

void ExcelMergerApp::move_up() { move_selected(-1); }
void ExcelMergerApp::move_down() { move_selected(1); }

void ExcelMergerApp::move_selected(int delta) {
    const QList<QListWidgetItem*> selected = file_list->selectedItems();
    if (selected.isEmpty()) return;
    // When move_entry() reports no move, the widget isn't refilled and the selection stays. After
    // a move it is cleared, so the user selects the entry again to move it further.
    if (!move_entry(excel_files, file_list->row(selected.front()), delta)) return;
    update_file_list();
}

void ExcelMergerApp::update_file_list() {
    file_list->clear();
    file_list->addItems(excel_files);
    file_list->clearSelection();
}

void ExcelMergerApp::select_output_and_merge() {
    QString out = sorvik::ui::get_save_file_name(this, QStringLiteral("Select Output File and Start Merging"), QString(),
                                                 QStringLiteral("Excel files (*.xlsx)"));
    if (out.isEmpty()) return;
    // The suffix comes before the checks, so that they judge the name that will really be written,
    // and not the one typed.
    out = with_xlsx_suffix(out);
    // The check gets the files to be merged and the workbook open in the main window, besides the
    // output path itself.
    if (const auto refusal = output_refusal(out, excel_files, services_.values().excel_file)) {
        show_message(*refusal);
        return;
    }
    if (QFileInfo::exists(out)) {
        if (!sorvik::ui::ask_yes_no(this, QStringLiteral("파일 존재"), QStringLiteral("이 파일이 이미 존재합니다. 덮어쓰시겠습니까?")))
            return;
        // Asked only about an existing file, and after the user has agreed to overwrite it; a new
        // name skips both questions.
        if (!file_writable(out)) {
            sorvik::ui::show_warning(this, QStringLiteral("파일 사용 중"),
                                     QStringLiteral("이 파일이 현재 다른 프로그램에서 열려 있습니다. 파일을 닫거나 다른 파일을 선택해주세요."));
            return;
        }
    }
    // Stored before the check for an empty list, so the chosen path is kept even when there is
    // nothing to merge yet.
    output_path = out;
    if (excel_files.isEmpty()) {
        sorvik::ui::show_warning(this, QStringLiteral("경고"), QStringLiteral("병합하기 전에 파일을 추가해주세요."));
        return;
    }
    start_merging();
}

// Relies on select_output_and_merge() for its conditions: excel_files isn't empty and output_path
// has passed the checks. It tests neither itself.
void ExcelMergerApp::start_merging() {
    // The merge runs here on the UI thread: the window waits for it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ToolMessage outcome = merge_excel_files(services_.store(), excel_files, output_path);
    // Override cursors stack, so each one set needs its own restore. It comes before the message,
    // which would otherwise appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    show_message(outcome);
}

}  // namespace sorvik::workbook::ui
