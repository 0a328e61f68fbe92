/*
 * Builds a small dialog whose three menus choose one past exam and passes the choice to a
 * PassageLoader. The constructor creates the loader, builds the menus with placeholders, connects
 * them and only then asks for the years, which in turn asks for the months. The menus hold the
 * only state between steps: both the month request and the load read the texts shown at that
 * moment.
 */
#include "bank/ui/load_questions_popup.h"

#include "bank/ui/bank_style.h"
#include "bank/ui/importer_parts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace sorvik::bank {

LoadQuestionsPopup::LoadQuestionsPopup(BankWindowArgs args)
    : QDialog(args.parent), args_(std::move(args)), prompts_(this) {
    if (args_.default_font.isEmpty()) args_.default_font = QStringLiteral("Arial");
    // The prompts passed here live in prompts_, which is declared before loader_, so the loader is
    // destroyed first.
    loader_ = std::make_unique<PassageLoader>(*args_.main_frame, prompts_, args_.excel_file, args_.base_url,
                                              args_.user_token);
    set_up_bank_window(this, QStringLiteral("LoadQuestionsPopup"), QStringLiteral("모의고사 지문 불러오기"),
                       QSize(300, 200));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(14, 14, 14, 14);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    auto add_row = [&](int row, const QString& text) {
        auto* label = new QLabel(text);
        label->setFont(bank_font(args_.default_font, 13, true));
        label->setStyleSheet(QStringLiteral("QLabel { color: black; }"));
        label->setFixedWidth(100);
        label->setWordWrap(true);
        auto* menu = make_bank_combo(args_.default_font, 13);
        menu->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid->addWidget(label, row, 0);
        grid->addWidget(menu, row, 1);
        return menu;
    };
    grade_menu = add_row(0, QStringLiteral("학년"));
    grade_menu->setObjectName(QStringLiteral("grade_menu"));
    year_menu = add_row(1, QStringLiteral("연도 (시행년도)"));
    year_menu->setObjectName(QStringLiteral("year_menu"));
    month_menu = add_row(2, QStringLiteral("월 (시행월)"));
    month_menu->setObjectName(QStringLiteral("month_menu"));
    fill_menu(grade_menu, GRADE_LABELS);
    fill_menu(year_menu, {LOADING_TEXT});
    fill_menu(month_menu, {LOADING_TEXT});

    load_button = make_bank_button(QStringLiteral("대기열로 불러오기"), args_.default_font, 13);
    load_button->setObjectName(QStringLiteral("load_button"));
    load_button->setMinimumHeight(32);
    grid->addWidget(load_button, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    QObject::connect(load_button, &QPushButton::clicked, this, [this] { load(); });
    // Qt reports the main Return key and the keypad Enter as different keys, so each needs its own
    // sequence.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* s = new QShortcut(keys, this);
        QObject::connect(s, &QShortcut::activated, this, [this] { load(); });
    }

    // currentIndexChanged also reports changes made by code, so the menus are connected after
    // their placeholders are in. The month menu stays unconnected because nothing depends on it,
    // and refilling it starts no further request.
    QObject::connect(grade_menu, &QComboBox::currentIndexChanged, this, [this] { fill_months(); });
    QObject::connect(year_menu, &QComboBox::currentIndexChanged, this, [this] { fill_months(); });
    fill_years();
}

LoadQuestionsPopup::~LoadQuestionsPopup() = default;

void LoadQuestionsPopup::fill_years() {
    const std::optional<QStringList> years = loader_->year_menu();
    if (!years) return;  // the menus keep "Loading..."
    fill_menu(year_menu, *years);
    // Called directly, so the months are requested even if the refill raised no index change.
    fill_months();
}

void LoadQuestionsPopup::fill_months() {
    // The placeholder is not a year, so a change of grade asks for no months until a year list has
    // arrived.
    if (year_menu->currentText() == LOADING_TEXT) return;
    fill_menu(month_menu, loader_->month_menu(year_menu->currentText(), grade_menu->currentText()));
}

void LoadQuestionsPopup::load() {
    // A load that returns false leaves the window open with its choices intact, ready for another
    // try.
    if (loader_->load(year_menu->currentText(), grade_menu->currentText(), month_menu->currentText())) close();
}

void LoadQuestionsPopup::keyPressEvent(QKeyEvent* event) {
    // The keypad Enter carries KeypadModifier, which is masked out so that it counts as a plain
    // key. With Ctrl held, mods is not empty and the key is left to the shortcuts.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        load();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace sorvik::bank
