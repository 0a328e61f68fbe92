// What both set importers stand on: the main window's grid services, the boxes they show, the
// workbook open when the window opened (none for an empty path) and one kept-alive client.
#pragma once

#include "bank/bank_client.h"
#include "bank/bank_prompts.h"
#include "workbook/grid_services.h"

#include <QString>
#include <optional>
#include <utility>

namespace sorvik::bank {

class BankImporter {
public:
    const std::optional<QString>& excel_file() const { return excel_file_; }
    BankClient& client() { return client_; }

protected:
    BankImporter(workbook::GridServices& main_frame, BankPrompts& prompts, std::optional<QString> excel_file,
                 QString base_url, std::optional<QString> user_token)
        : main_frame_(main_frame),
          prompts_(prompts),
          excel_file_(excel_file && !excel_file->isEmpty() ? std::move(excel_file) : std::nullopt),
          client_(std::move(base_url), std::move(user_token)) {}

    workbook::GridServices& main_frame_;
    BankPrompts& prompts_;
    std::optional<QString> excel_file_;
    BankClient client_;
};

}  // namespace sorvik::bank
