// The Make Questions dialog's three tabs: the type lists of "문제출제" and "자료제작" with their
// select-all buttons, and "실전모의" with its passage count, total, per-type counts, hard boxes,
// the sum and the random choice. Each tab's left column and bottom bar come from the files
// beside this one.
#include "generation/make_questions_opening.h"
#include "generation/mocktest_tab_logic.h"
#include "generation/ui/make_questions_dialog_impl.h"
#include "shared/constants.h"
#include "shared/ui/dialogs.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvik::generation {

using namespace make_questions_look;

namespace {

// The columns of each tab's list and head row: tag, levels or count and hard box, option button.
constexpr std::array QUESTION_COLUMNS{TAG_WIDTH, LEVEL_WIDTH, LEVEL_WIDTH, OPTION_WIDTH};
// One level column fewer than the question tab, so the option buttons of this list sit in column
// 2, not 3.
constexpr std::array MATERIAL_COLUMNS{TAG_WIDTH, LEVEL_WIDTH, OPTION_WIDTH};
// The count entries are 40 wide in a 56 column and left-aligned, which leaves 16 free before the
// hard boxes.
constexpr std::array MOCK_COLUMNS{TAG_WIDTH, 56, 52, OPTION_WIDTH};

// Each column at least its width; the column after them takes the rest.
template <std::size_t N>
void set_columns(QGridLayout* grid, const std::array<int, N>& widths) {
    // With four widths, columns 0 to 3 get their minimum and the empty column 4 takes the stretch.
    // A head grid and a list grid given the same array line up this way, though they are separate
    // layouts. A minimum is no limit: a cell widget wider than its column pushes the later columns
    // to the right in that grid alone.
    for (std::size_t c = 0; c < N; ++c) grid->setColumnMinimumWidth(static_cast<int>(c), widths[c]);
    grid->setColumnStretch(static_cast<int>(N), 1);
}

// Linear search through a list of key and value pairs. The first match wins, and a missing key
// gives -1, which callers must test before using the result as an index.
template <class List>
int index_of(const List& list, const QString& key) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].first == key) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Left column first, then the head row above the scrolling list. The rows follow the order of
// 문제rows, and the grid row number r is counted by hand because some cells of a row stay empty.
QWidget* MakeQuestionsDialog::Impl::question_tab() {
    QFrame* body = frame(QStringLiteral("body0"), C_BODY);
    QHBoxLayout* h = body_row(body);
    h->addWidget(left_column(0, dark_label(QStringLiteral("출제할 지문번호:")), st.지문번호입력창in문제제작, 150, 150));

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    right->addLayout(question_head());

    auto* content = new QWidget;
    QGridLayout* grid = type_grid(content);
    int r = 0;
    for (const QString& type : 문제rows) {
        grid->addWidget(type_tag(type, C_QUESTION_TAG), r, 0, Qt::AlignLeft);
        // This type has a single tick box without a caption, and its state key is the bare type
        // name. The other types use the name plus "_Normal" and, where a hard level exists,
        // "_Hard". A key written differently here would no longer match the one in the state.
        if (type == QStringLiteral("동형문제")) {
            grid->addWidget(tick_box(type, QString()), r, 1);
        } else {
            grid->addWidget(tick_box(type + QStringLiteral("_Normal"), QStringLiteral("Normal")), r, 1);
            if (문제rows_with_hard_level.contains(type))
                grid->addWidget(tick_box(type + QStringLiteral("_Hard"), QStringLiteral("Hard")), r, 2);
        }
        if (문제rows_with_options.contains(type)) grid->addWidget(option_button(type, 0, false), r, 3);
        ++r;
    }
    set_columns(grid, QUESTION_COLUMNS);
    // After the loop r is the row below the last type. Giving it the stretch keeps the rows packed
    // at the top when the list is taller than its content.
    grid->setRowStretch(r, 1);
    right->addWidget(scrolling(content, 350), 1);
    h->addLayout(right, 1);
    return page(0, body);
}

// The head row of "문제출제": untick all, tick every Normal, tick every Hard, over their columns.
QGridLayout* MakeQuestionsDialog::Impl::question_head() {
    // A grid of its own above the scroll area, so the buttons stay in view while the list scrolls.
    // Margins and spacing are zero because only the column widths may decide where a button
    // stands.
    auto* head = new QGridLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setHorizontalSpacing(0);
    QPushButton* none = small_button(QStringLiteral("전체해제"), QStringLiteral("untoggle"));
    QPushButton* all_normal = small_button(QStringLiteral("전체선택"), QStringLiteral("toggle:Normal"));
    QPushButton* all_hard = small_button(QStringLiteral("전체선택"), QStringLiteral("toggle:Hard"));
    none->setFixedWidth(TAG_WIDTH - 30);
    all_normal->setFixedWidth(LEVEL_WIDTH - 8);
    all_hard->setFixedWidth(LEVEL_WIDTH - 8);
    // The three buttons work alike: they change the state, then have the dialog refresh its ticks
    // from it. Keep that order, or the refresh would run on the old ticks.
    QObject::connect(none, &QPushButton::clicked, q, [this] {
        st.untoggle_all_checkboxes();
        q->refresh_ticks();
    });
    QObject::connect(all_normal, &QPushButton::clicked, q, [this] {
        st.toggle_all_checkboxes(QStringLiteral("Normal"));
        q->refresh_ticks();
    });
    QObject::connect(all_hard, &QPushButton::clicked, q, [this] {
        st.toggle_all_checkboxes(QStringLiteral("Hard"));
        q->refresh_ticks();
    });
    head->addWidget(none, 0, 0, Qt::AlignLeft);
    head->addWidget(all_normal, 0, 1, Qt::AlignLeft);
    head->addWidget(all_hard, 0, 2, Qt::AlignLeft);
    // Must be the same widths as the list below, so that each button stays over the column it
    // ticks.
    set_columns(head, QUESTION_COLUMNS);
    return head;
}

QWidget* MakeQuestionsDialog::Impl::material_tab() {
    QFrame* body = frame(QStringLiteral("body1"), C_BODY);
    QHBoxLayout* h = body_row(body);
    h->addWidget(left_column(1, dark_label(QStringLiteral("출제할 지문번호:")), st.지문번호입력창in자료제작, 150, 250));

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    auto* head = new QHBoxLayout;
    // This head is a plain row and not a grid, so a left margin of one tag width puts the button
    // over the Normal column.
    head->setContentsMargins(TAG_WIDTH, 0, 0, 0);
    QPushButton* all = small_button(QStringLiteral("전체선택"), QStringLiteral("toggle:자료"));
    all->setFixedWidth(LEVEL_WIDTH - 8);
    QObject::connect(all, &QPushButton::clicked, q, [this] {
        st.toggle_all_checkboxes자료();
        q->refresh_ticks();
    });
    head->addWidget(all);
    head->addStretch(1);
    right->addLayout(head);

    auto* content = new QWidget;
    QGridLayout* grid = type_grid(content);
    int r = 0;
    for (const QString& type : 자료rows) {
        grid->addWidget(type_tag(type, C_MATERIAL_TAG), r, 0, Qt::AlignLeft);
        grid->addWidget(tick_box(type + QStringLiteral("_Normal"), QStringLiteral("Normal")), r, 1);
        // The types with options are named here directly, while the other two tabs ask
        // 문제rows_with_options. A further material type with options has to be added to this
        // condition.
        if (type == QStringLiteral("커스텀") || type == QStringLiteral("음성파일"))
            grid->addWidget(option_button(type, 1, false), r, 2);
        ++r;
    }
    set_columns(grid, MATERIAL_COLUMNS);
    grid->setRowStretch(r, 1);
    right->addWidget(scrolling(content, 200), 1);
    h->addLayout(right, 1);
    return page(1, body);
}

QWidget* MakeQuestionsDialog::Impl::mock_tab() {
    QFrame* body = frame(QStringLiteral("body2"), C_BODY);
    QHBoxLayout* h = body_row(body);
    // mock_totals() is an argument, so it runs before the body of left_column. The passage count
    // field therefore exists before the passage box is built, whose edits update it.
    h->addWidget(left_column(2, mock_totals(), st.지문번호입력창, 200, 150));

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    right->addLayout(mock_heads());
    right->addWidget(mock_list(), 1);

    auto* sum_row = new QHBoxLayout;
    sum_row->addWidget(dark_label(QStringLiteral("선택한 문제 수 합계:"), 10));
    // Made after the list. The count entries get their first text before their signals are
    // connected, so nothing has asked for a sum up to here.
    sum_display = readonly_number(QStringLiteral("sum"), 44);
    sum_row->addWidget(sum_display);
    sum_row->addStretch(1);
    right->addLayout(sum_row);
    right->addLayout(mock_buttons());
    h->addLayout(right, 1);

    // The total once more as remembered, and the sum once.
    {
        // While the Sync is alive, total_written returns at once, so writing the remembered total
        // neither changes the state nor runs the cap check.
        Sync s(*this);
        total_entry->setText(st.총문항수_var);
    }
    // Fills the sum field for the first time; it needs sum_display, set above, and the counts
    // already in the state.
    update_sum();
    return page(2, body);
}

// Above the mock test's passage box: the passage count and the total to make.
QWidget* MakeQuestionsDialog::Impl::mock_totals() {
    auto* head = new QWidget;
    auto* hg = new QGridLayout(head);
    hg->setContentsMargins(0, 0, 0, 0);
    hg->setHorizontalSpacing(4);
    passage_count = readonly_number(QStringLiteral("passage_count"), 44);
    // The total's cap is attached from the start, but the passage count is still empty, so the
    // remembered total never warns at opening.
    total_entry = number_entry(QStringLiteral("total"), 44);
    // Set before the connect on the next line, so the remembered text does not pass through
    // total_written.
    total_entry->setText(st.총문항수_var);
    QObject::connect(total_entry, &QLineEdit::textChanged, q, [this](const QString& t) { total_written(t); });
    hg->addWidget(dark_label(QStringLiteral("입력된 총 지문 수:"), 10), 0, 0);
    hg->addWidget(passage_count, 0, 1);
    hg->addWidget(dark_label(QStringLiteral("지문"), 10, false), 0, 2);
    hg->addWidget(dark_label(QStringLiteral("출제할 총 문제 수:"), 10), 1, 0);
    hg->addWidget(total_entry, 1, 1);
    hg->addWidget(dark_label(QStringLiteral("문제"), 10, false), 1, 2);
    hg->setColumnStretch(3, 1);
    return head;
}

// The column heads of the mock test's list.
QGridLayout* MakeQuestionsDialog::Impl::mock_heads() {
    auto* heads = new QGridLayout;
    heads->setContentsMargins(0, 0, 0, 0);
    heads->setHorizontalSpacing(0);
    const QString head_names[] = {QStringLiteral("문제유형"), QStringLiteral("문제수"), QStringLiteral("고난도"), QString()};
    for (int c = 0; c < 4; ++c) {
        QLabel* l = dark_label(head_names[c], 10);
        // The first head is centred at the width type_tag gives its labels, TAG_WIDTH - 8, so it
        // stands in the middle over the tags. The others start at the left edge of their column,
        // like the entries and boxes below them.
        l->setAlignment(c == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        if (c == 0) l->setFixedWidth(TAG_WIDTH - 8);
        heads->addWidget(l, 0, c);
    }
    set_columns(heads, MOCK_COLUMNS);
    return heads;
}

// The mock test's type rows: the count entry, the hard box and the option button of each type.
QScrollArea* MakeQuestionsDialog::Impl::mock_list() {
    auto* content = new QWidget;
    QGridLayout* grid = type_grid(content);
    // Both vectors are indexed like the state's lists, not by grid row. A state entry without a
    // row in 실모rows keeps its null pointer, so whoever walks these vectors has to test for null.
    count_entries.assign(st.실모entry_vars.size(), nullptr);
    hard_boxes.assign(st.실모checkbox_vars.size(), nullptr);
    int r = 0;
    for (const QString& type : 실모rows) {
        grid->addWidget(type_tag(type, C_QUESTION_TAG), r, 0, Qt::AlignLeft);
        // A type with no count in the state gets no entry, and its cell stays empty.
        const int ci = index_of(st.실모entry_vars, type);
        if (ci >= 0) {
            QLineEdit* e = number_entry(QStringLiteral("count:") + type, 40);
            e->setText(st.실모entry_vars[ci].second);
            // The handler keeps the index and looks the pair up at each edit. That holds only as
            // long as 실모entry_vars keeps its order and length while the dialog is open.
            QObject::connect(e, &QLineEdit::textChanged, q, [this, ci](const QString& t) {
                if (syncing) return;
                st.실모entry_vars[ci].second = t;
                update_sum();
            });
            count_entries[ci] = e;
            grid->addWidget(e, r, 1, Qt::AlignLeft);
        }
        // The hard boxes are looked up under the type name plus "_Hard", separately from the
        // counts, so hi and ci can differ for the same row.
        const int hi = index_of(st.실모checkbox_vars, type + QStringLiteral("_Hard"));
        if (hi >= 0) {
            auto* c = new TickBox;
            c->setObjectName(QStringLiteral("hard:") + type + QStringLiteral("_Hard"));
            c->setChecked(st.실모checkbox_vars[hi].second);
            // toggled also fires when code sets the box, hence the test of syncing: only changes
            // made outside a Sync are written to the state.
            QObject::connect(c, &QCheckBox::toggled, q, [this, hi](bool on) {
                if (!syncing) st.실모checkbox_vars[hi].second = on;
            });
            hard_boxes[hi] = c;
            grid->addWidget(c, r, 2, Qt::AlignLeft);
        }
        // Tab 2 only makes the object name distinct; the true is what launch receives from this
        // tab, where the other two pass false.
        if (문제rows_with_options.contains(type)) grid->addWidget(option_button(type, 2, true), r, 3);
        ++r;
    }
    set_columns(grid, MOCK_COLUMNS);
    grid->setRowStretch(r, 1);
    return scrolling(content, 200);
}

// Under the mock test's list: the random choice of counts, its clearing, and every hard box.
QHBoxLayout* MakeQuestionsDialog::Impl::mock_buttons() {
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    QPushButton* random = small_button(QStringLiteral("유형 랜덤선택"), QStringLiteral("random"));
    QPushButton* clear = small_button(QStringLiteral("지우기"), QStringLiteral("random_clear"));
    QPushButton* all_hard = small_button(QStringLiteral("전체선택"), QStringLiteral("toggle:실모"));
    // The choice works on the counts in the state and takes the total from there too. If it
    // returns false, the error is shown and the entries are not rewritten; otherwise show_counts
    // brings the new counts into the entries.
    QObject::connect(random, &QPushButton::clicked, q, [this] {
        if (!random_select_function(st.실모entry_vars, st.총문항수_var, rng)) {
            ui::show_error(q, QStringLiteral("오류"), RANDOM_NO_TOTAL);
            return;
        }
        show_counts();
    });
    QObject::connect(clear, &QPushButton::clicked, q, [this] {
        random_select_clear(st.실모entry_vars);
        show_counts();
    });
    QObject::connect(all_hard, &QPushButton::clicked, q, [this] {
        st.toggle_all_checkboxes실모();
        q->refresh_ticks();
    });
    buttons->addWidget(random);
    buttons->addWidget(clear);
    buttons->addWidget(all_hard);
    buttons->addStretch(1);
    return buttons;
}

// Takes each edit of the total into the state, then checks it against the passage count as
// displayed. When the check returns a capped value, that value replaces the typed one in both the
// state and the entry after the warning, so the two agree again before the sum is judged.
void MakeQuestionsDialog::Impl::total_written(const QString& text) {
    if (syncing) return;
    st.총문항수_var = text;
    if (auto capped = validate_total_questions(text, passage_count->text())) {
        ui::show_warning(q, QStringLiteral("경고"), TOTAL_CAP_WARNING);
        st.총문항수_var = *capped;
        // Without this, setText would emit textChanged and enter total_written a second time from
        // within itself.
        Sync s(*this);
        total_entry->setText(*capped);
    }
    update_sum();
}

// Recomputes the sum from the state, not from the entries, so a handler must store its text before
// calling this. The total is passed along because it decides whether the sum counts as over.
void MakeQuestionsDialog::Impl::update_sum() {
    // The field exists only once mock_tab has made it; earlier calls do nothing.
    if (!sum_display) return;
    const SumDisplay d = refresh_total_number_of_problems(st.실모entry_vars, st.총문항수_var);
    sum_display->setText(QString::number(d.sum));
    sum_display->setProperty("over", d.over);
    sum_display->setFont(font(11, d.over));
    // The whole style is replaced each time. The second one equals what readonly_number sets, so a
    // sum that is no longer over gets its first look back.
    sum_display->setStyleSheet(
        d.over ? QStringLiteral("QLineEdit { color: red; background: yellow; border: none; border-radius: 3px; }")
               : QStringLiteral("QLineEdit { color: grey; background: %1; border: none; border-radius: 3px; }")
                     .arg(C_READONLY));
}

void MakeQuestionsDialog::Impl::update_passage_count() {
    if (!passage_count) return;
    // The qualifier is needed: inside this member the bare name would find the member itself and
    // hide the free function that does the counting.
    passage_count->setText(QString::number(generation::update_passage_count(st.지문번호입력창.value())));
}

// Brings the counts from the state into the entries. Under the Sync the entries' handlers stay
// quiet, so the sum is worked out once at the end and not once for each changed entry.
void MakeQuestionsDialog::Impl::show_counts() {
    {
        Sync s(*this);
        for (std::size_t i = 0; i < count_entries.size(); ++i)
            if (count_entries[i]) count_entries[i]->setText(st.실모entry_vars[i].second);
    }
    update_sum();
}

}  // namespace sorvik::generation
