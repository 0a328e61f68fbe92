// The development server's question bank on 127.0.0.1 with short time-outs, and the bank's
// workbooks as rows.
#pragma once

#include "bank/bank_client.h"
#include "bank/exam_year_workbook.h"
#include "devserver/bank_endpoints.h"
#include "devserver/dev_server.h"
#include "shared/timeouts.h"

#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

namespace sorvik::test {

namespace xlsx = platform::xlsx;

inline QByteArray xlsx_file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A workbook with one sheet of text rows, as bytes.
inline QByteArray bank_workbook(const QString& sheet, const std::vector<QStringList>& rows) {
    xlsx::SheetContent c;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int k = 0; k < rows[r].size(); ++k)
            if (!rows[r][k].isEmpty()) c.at(static_cast<int>(r) + 1, k + 1) = xlsx::Cell::make_text(rows[r][k]);
    return QByteArray::fromStdString(dev::BankEndpoints::workbook_bytes({{sheet, c}}));
}

// The server, with time-outs that a healthy answer meets however loaded the machine; a test
// that makes the server stall shortens them for the stall. Both undone at the end.
class LocalBank {
public:
    static constexpr int kAnswerMs = 30000;
    static constexpr int kStallMs = 3000;

    LocalBank() : saved_timeouts(timeouts()) {
        timeouts().connect_ms = 10000;
        answers_in_time();
        started = server.start() != 0;
    }
    // A stalled answer ends after `ms`; the answers around it must come within that too.
    static void stalls_end_after(int ms = kStallMs) { timeouts().read_ms = timeouts().download_read_ms = ms; }
    static void answers_in_time() { timeouts().read_ms = timeouts().download_read_ms = kAnswerMs; }
    ~LocalBank() {
        server.stop();
        timeouts() = saved_timeouts;
    }
    QString base_url() const { return QString::fromStdString(server.base_url()); }
    dev::BankEndpoints& bank() { return server.bank(); }

    Timeouts saved_timeouts;
    // With the rows that only the importers' tests need (repeated ids, odd ids, odd months).
    dev::DevServer server{dev::DevServerOptions{.bank_test_rows = true}};
    bool started = false;
};

class BankServer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(local.started); }

    QString base_url() const { return local.base_url(); }
    dev::BankEndpoints& bank() { return local.bank(); }

    LocalBank local;
    dev::DevServer& server = local.server;
};

}  // namespace sorvik::test
