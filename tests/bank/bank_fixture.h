// The development server's question bank on 127.0.0.1 with short time-outs, and the bank's
// workbooks as rows.
#pragma once

#include "bank/bank_client.h"
#include "bank/exam_year_workbook.h"
#include "devserver/bank_endpoints.h"
#include "devserver/dev_server.h"
#include "shared/timeouts.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace sorvik::test {

namespace xlsx = platform::xlsx;

class BankServer : public ::testing::Test {
protected:
    void SetUp() override {
        saved_timeouts = timeouts();
        timeouts().connect_ms = 1000;
        timeouts().read_ms = 1000;
        timeouts().download_read_ms = 1000;
        ASSERT_NE(server.start(), 0);
    }
    void TearDown() override {
        server.stop();
        timeouts() = saved_timeouts;
    }

    QString base_url() const { return QString::fromStdString(server.base_url()); }
    dev::BankEndpoints& bank() { return server.bank(); }

    // A workbook with one sheet of text rows (a number where the text is a number and `numbers`).
    static QByteArray workbook(const QString& sheet, const std::vector<QStringList>& rows) {
        xlsx::SheetContent c;
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int k = 0; k < rows[r].size(); ++k)
                if (!rows[r][k].isEmpty()) c.at(static_cast<int>(r) + 1, k + 1) = xlsx::Cell::make_text(rows[r][k]);
        return QByteArray::fromStdString(dev::BankEndpoints::workbook_bytes({{sheet, c}}));
    }

    dev::DevServer server;
    Timeouts saved_timeouts;
};

}  // namespace sorvik::test
