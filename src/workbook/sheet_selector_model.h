// The sheet selector as plain data: the workbook's sheet names in order and the current value,
// which names the sheet that the grid shows and that every grid save writes into. Setting the
// value from code never reloads the grid; only the user's choice does (WorkbookGrid::on_sheet_select).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace sorvik::workbook {

class SheetSelectorModel {
public:
    const QStringList& values() const { return values_; }
    const QString& current() const { return current_; }

    void set_values(const QStringList& values);
    void set_current(const QString& value);

    // Called after the list or the value changed, so the widget can follow.
    void set_on_changed(std::function<void()> fn) { on_changed_ = std::move(fn); }

private:
    void changed() {
        if (on_changed_) on_changed_();
    }

    QStringList values_;
    QString current_;
    std::function<void()> on_changed_;
};

}  // namespace sorvik::workbook
