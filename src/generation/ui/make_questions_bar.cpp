// The Make Questions dialog's bottom bar, one per tab: saving, applying and deleting a preset
// (tabs "문제출제" and "자료제작" share one store, "실전모의" has its own), the "함께 출제" group
// boxes, "수동출제", "취소" and "출제 시작"; and what goes back to the opener: the run, the
// option windows, the manual mock test, and the memory a cancel writes.
#include "generation/make_questions_opening.h"
#include "generation/ui/make_questions_dialog_impl.h"
#include "shared/logging.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace sorvik::generation {

using namespace make_questions_look;

namespace {

// Indexed by group in the order of the tabs, which group_flag and the disabling of a tab's own box
// in last_row also rely on.
const QString GROUP_NAMES[3] = {QStringLiteral("문제"), QStringLiteral("자료"), QStringLiteral("실모")};

}  // namespace

// The body takes the stretch, so extra height goes to it and the bar keeps its natural size.
QWidget* MakeQuestionsDialog::Impl::page(int tab, QFrame* body) {
    auto* p = new QWidget;
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(body, 1);
    v->addWidget(bar(tab));
    return p;
}

QLabel* MakeQuestionsDialog::Impl::bar_label(const QString& text) {
    auto* l = new QLabel(text);
    l->setFont(font(10, true));
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(C_CREAM));
    return l;
}

QWidget* MakeQuestionsDialog::Impl::bar(int tab) {
    QFrame* f = frame(QStringLiteral("bar%1").arg(tab), C_DARK);
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(10, 8, 10, 8);
    v->setSpacing(6);
    v->addLayout(preset_rows(tab));
    v->addLayout(last_row(tab));
    return f;
}

// The bar's two preset rows: a name and "저장", the stored presets and "삭제".
QGridLayout* MakeQuestionsDialog::Impl::preset_rows(int tab) {
    const QString cream_button = filled(C_CREAM, "#1E1E1E", 4, "2px 8px");
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    auto* name = new QLineEdit;
    name->setObjectName(QStringLiteral("preset_name:%1").arg(tab));
    name->setPlaceholderText(QStringLiteral("저장할 이름 입력"));
    name->setFont(font(10));
    name->setFixedWidth(180);
    name->setStyleSheet(QStringLiteral("QLineEdit { background: white; border-radius: 3px; padding: 1px 4px; }"));
    preset_names[tab] = name;
    QPushButton* save = button(QStringLiteral("저장"), QStringLiteral("preset_save:%1").arg(tab), cream_button, 10);
    // The dialog is the receiver here and in the other connections of the bar, so its destructor
    // can cut them all before the Impl they call into is gone.
    QObject::connect(save, &QPushButton::clicked, q, [this, tab] { save_preset(tab); });
    grid->addWidget(bar_label(tab == 2 ? QStringLiteral("실모 선택조합 저장:") : QStringLiteral("문제+자료 선택조합 저장:")), 0, 0);
    grid->addWidget(name, 0, 1);
    grid->addWidget(save, 0, 2, Qt::AlignLeft);

    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("preset_combo:%1").arg(tab));
    combo->setEditable(false);
    combo->setPlaceholderText(PRESET_PLACEHOLDER);
    combo->setFont(font(10));
    combo->setFixedWidth(180);
    combo->setStyleSheet(QStringLiteral("QComboBox { background: white; color: #1E1E1E; border-radius: 3px; padding: 1px 4px; }"));
    preset_combos[tab] = combo;
    // Tabs 0 and 1 are filled from the same store, so a change made on one has to be shown in the
    // combo of the other; save_preset and delete_preset do that.
    fill_combo(combo, tab == 2 ? mock_presets : presets);
    // The activated signal comes only from the user's pick, even of the entry already shown. A
    // preset can therefore be applied again after ticks were changed, and setting the index in
    // code applies nothing.
    QObject::connect(combo, &QComboBox::activated, q, [this, tab](int i) {
        apply_preset(tab, preset_combos[tab]->itemText(i));
    });
    QPushButton* del = button(QStringLiteral("삭제"), QStringLiteral("preset_delete:%1").arg(tab), cream_button, 10);
    QObject::connect(del, &QPushButton::clicked, q, [this, tab] { delete_preset(tab); });
    grid->addWidget(bar_label(tab == 2 ? QStringLiteral("실모 조합 불러오기:") : QStringLiteral("문제+자료 조합 불러오기:")), 1, 0);
    grid->addWidget(combo, 1, 1);
    grid->addWidget(del, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(3, 1);
    return grid;
}

// The bar's last row: the group boxes of "함께 출제", then "수동출제" (tab "실전모의" only),
// "취소" and "출제 시작".
QHBoxLayout* MakeQuestionsDialog::Impl::last_row(int tab) {
    auto* last = new QHBoxLayout;
    last->setSpacing(6);
    last->addWidget(bar_label(QStringLiteral("함께 출제:")));
    for (int g = 0; g < 3; ++g) {
        auto* c = new TickBox(GROUP_NAMES[g]);
        c->setObjectName(QStringLiteral("group:%1:%2").arg(tab).arg(g));
        c->setFont(font(10, true));
        c->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(C_CREAM));
        // A tab's own group cannot be changed from that tab; its box only displays the flag.
        c->setEnabled(g != tab);
        // The clicked signal is not emitted by setChecked, so only the user's click writes the
        // flag. show_groups then brings the boxes of the other tabs into line.
        QObject::connect(c, &QCheckBox::clicked, q, [this, g](bool on) {
            group_flag(g) = on;
            show_groups();
        });
        group_boxes[tab][g] = c;
        last->addWidget(c);
    }
    last->addStretch(1);
    const QString big_button = filled(C_CREAM, "#1E1E1E", 5, "4px 12px");
    if (tab == 2) {
        QPushButton* manual = button(QStringLiteral("수동출제"), QStringLiteral("manual"),
                                     filled(C_MANUAL, "#1E1E1E", 5, "4px 12px"), 13);
        QObject::connect(manual, &QPushButton::clicked, q, [this] { manual_mocktest(); });
        last->addWidget(manual);
    }
    QPushButton* cancel = button(QStringLiteral("취소"), QStringLiteral("cancel:%1").arg(tab), big_button, 13);
    QPushButton* start = button(QStringLiteral("출제 시작"), QStringLiteral("submit:%1").arg(tab), big_button, 13);
    // Cancel goes through the dialog, which saves the memory before closing, while the start
    // button only calls the opener and leaves the window open.
    QObject::connect(cancel, &QPushButton::clicked, q, [this] { q->cancel_select(); });
    QObject::connect(start, &QPushButton::clicked, q, [this] { submit(); });
    last->addWidget(cancel);
    last->addWidget(start);
    return last;
}

// Returns a reference so that the click handler can write through it. Any index other than 0 or 1
// lands on the third flag, so callers must stay within 0 to 2.
bool& MakeQuestionsDialog::Impl::group_flag(int g) {
    return g == 0 ? st.문제checked_var : g == 1 ? st.자료checked_var : st.실모checked_var;
}

// Copies the three flags into the boxes of all tabs: ticking group 1 on tab 0 also ticks it on
// tabs 1 and 2. Boxes not yet built are null and passed over. The dialog calls this too, after a
// tab change has gone through the state.
void MakeQuestionsDialog::Impl::show_groups() {
    for (auto& tab : group_boxes)
        for (int g = 0; g < 3; ++g)
            if (tab[g]) {
                QSignalBlocker b(tab[g]);
                tab[g]->setChecked(group_flag(g));
            }
}

void MakeQuestionsDialog::Impl::fill_combo(QComboBox* combo, const ojson& store) {
    QSignalBlocker b(combo);
    combo->clear();
    // The namespace is needed: inside Impl the plain name means the array of name fields.
    combo->addItems(generation::preset_names(store));
    // With no entry selected the placeholder shows, and delete_preset has nothing to delete until
    // a name is picked.
    combo->setCurrentIndex(-1);
}

void MakeQuestionsDialog::Impl::show_in_combo(QComboBox* combo, const QString& name) {
    QSignalBlocker b(combo);
    // findText gives -1 for a name that is not in the list, which clears the selection.
    combo->setCurrentIndex(combo->findText(name));
}

// A failed write is only logged. The store in memory keeps the change, and the callers go on to
// refresh their combos from it.
void MakeQuestionsDialog::Impl::write_store(const ojson& store, const QString& path) {
    if (!write_json_file(path, store))
        app_logger().error(QStringLiteral("선택조합 파일을 저장하지 못했습니다: ") + path);
}

void MakeQuestionsDialog::Impl::save_preset(int tab) {
    const QString name = preset_names[tab]->text();
    if (tab == 2) {
        // When the state refuses the save, neither the file nor the combo is touched.
        if (!st.save_preset실모(mock_presets, name)) return;
        write_store(mock_presets, mock_preset_file());
        fill_combo(preset_combos[2], mock_presets);
        show_in_combo(preset_combos[2], name);
        return;
    }
    if (!st.save_preset(presets, name)) return;
    write_store(presets, presets_file());
    // Filling clears the selection, so the saved name has to be selected afterwards, in both
    // combos.
    for (int t = 0; t < 2; ++t) {
        fill_combo(preset_combos[t], presets);
        show_in_combo(preset_combos[t], name);
    }
}

void MakeQuestionsDialog::Impl::apply_preset(int tab, const QString& name) {
    if (tab == 2) {
        if (!st.apply_preset실모(mock_presets, name)) return;
        // The state already holds the preset at this point; the ticks and counts are only redrawn
        // from it.
        q->refresh_ticks();
        show_counts();
        // The total goes in like typed text, through the cap.
        const QString total = st.총문항수_var;
        {
            // Sync keeps this clear from being written back into the state. Its scope ends before
            // setText, whose change has to count as input.
            Sync s(*this);
            // QLineEdit reports a change only when the text differs. Without the clear, a preset
            // total of 20 over a displayed 20 would go unnoticed.
            total_entry->clear();
        }
        total_entry->setText(total);
        // Setting an empty text on the cleared field changes nothing and sends no signal, so the
        // handler is called directly.
        if (total.isEmpty()) total_written(total);
        return;
    }
    if (!st.apply_preset(presets, name)) return;
    q->refresh_ticks();
    // 1 - tab is the other tab of the pair, 0 for 1 and 1 for 0. The combo the user picked from
    // already shows the name.
    show_in_combo(preset_combos[1 - tab], name);
}

// Removes the selected preset without asking back. Only the store, its file and the combos change;
// the ticks that the preset had set stay as they are.
void MakeQuestionsDialog::Impl::delete_preset(int tab) {
    QComboBox* combo = preset_combos[tab];
    const QString name = combo->currentIndex() >= 0 ? combo->currentText() : QString();
    if (name.isEmpty()) return;
    if (tab == 2) {
        if (!MakeQuestionsState::delete_preset(mock_presets, name)) return;
        write_store(mock_presets, mock_preset_file());
        fill_combo(combo, mock_presets);
        return;
    }
    if (!MakeQuestionsState::delete_preset(presets, name)) return;
    write_store(presets, presets_file());
    for (int t = 0; t < 2; ++t) fill_combo(preset_combos[t], presets);
}

void MakeQuestionsDialog::Impl::launch(const QString& launcher, bool 자동실모flag) {
    // Calls a copy, because the opener may close and destroy this dialog during the call, and ctx
    // with its function would go too. An unset function makes the button do nothing.
    const auto fn = ctx.launch;
    if (fn) fn(launcher, 자동실모flag);
}

// Shared by the start button of each tab and the Control+Return shortcut. Nothing is checked or
// closed here; that is left to the opener.
void MakeQuestionsDialog::Impl::submit() {
    const auto fn = ctx.submit;
    if (fn) fn();
}

// The opener checks the workbook first and closes this dialog, unsaved, only when the
// count window opens.
void MakeQuestionsDialog::Impl::manual_mocktest() {
    const auto fn = ctx.launch;
    if (fn) fn(MANUAL_MOCKTEST_LAUNCHER, false);
}

// What a cancel writes, in its order: the ticks, the mock-test state and the group flags, then
// the three passage-number texts.
void MakeQuestionsDialog::Impl::save_memory() {
    // A failure is logged and does not stop the closing, and the passage texts are still tried
    // after it. The callers test the closing flag first, so a cancel does not write a second time
    // from closeEvent.
    if (!save_ticks_mock_and_flags(st))
        app_logger().error(QStringLiteral("문제 유형 선택 상태를 저장하지 못했습니다."));
    if (!save_passage_texts(st)) app_logger().error(QStringLiteral("지문번호를 저장하지 못했습니다."));
}

}  // namespace sorvik::generation
