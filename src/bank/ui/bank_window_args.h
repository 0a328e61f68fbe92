// What every question-bank window is built with: the main window (as the parent of the window
// and as the grid services: the grid, its row map, the workbook calls), the UI font, the
// workbook path at opening, the server's address, the login's token and the main window's
// way of giving its button tips back.
#pragma once

#include "workbook/grid_services.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace sorvik::bank {

struct BankWindowArgs {
    QWidget* parent = nullptr;
    workbook::GridServices* main_frame = nullptr;
    QString default_font = QStringLiteral("Arial");
    std::optional<QString> excel_file;
    QString base_url;
    std::optional<QString> user_token;
    std::function<void()> rebind_all_menubutton_tooltips;
};

}  // namespace sorvik::bank
