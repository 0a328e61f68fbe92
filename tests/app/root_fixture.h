// A fresh HOME with a key and cipher, the development server on 127.0.0.1 standing in for the
// application server and the web site, short time-outs, and the message boxes answered and
// recorded. `make_root()` builds the root window with the browser and the process end
// replaced, so a test sees what would have been opened or ended.
#pragma once

#include "app/ui/login_window.h"
#include "app/ui/main_app.h"
#include "app/ui/main_frame.h"
#include "devserver/account_endpoints.h"
#include "devserver/dev_server.h"
#include "devserver/generation_endpoints.h"
#include "shared/app_data.h"
#include "shared/app_paths.h"
#include "shared/runtime.h"
#include "shared/settings.h"
#include "shared/timeouts.h"
#include "shared/ui/dialogs.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace sorvik::test {

class RootFixture : public ::testing::Test {
protected:
    void SetUp() override {
        home = std::make_unique<TempHome>();
        set_base_path_for_tests(QString::fromUtf8(SORVIK_BUILD_DIR));
        ASSERT_TRUE(ensure_app_data_dirs());
        QString error;
        auto key = load_or_create_key(&error);
        ASSERT_TRUE(key) << error.toStdString();
        set_cipher_suite(*key);
        runtime().reset();
        ASSERT_NE(server.start(), 0);
        // The windows under test, not the items: the server's fixed answers, whatever the toy passages.
        server.generation().set_answers(dev::GenerationEndpoints::Answers::Fixtures);
        Settings s;
        s.base_url = QString::fromStdString(server.base_url());
        s.website_url = QString::fromStdString(server.base_url());
        s.support_email = QStringLiteral("help@sorvik.test");
        old_settings = settings();
        set_settings(s);
        old_timeouts = timeouts();
        timeouts().connect_ms = 1000;
        timeouts().read_ms = 1000;
        ui::set_dialog_responder([this](const ui::DialogCall& call) {
            dialogs.push_back(call);
            return ui::DialogAnswer{};
        });
    }

    void TearDown() override {
        // Windows first: a login under way is cut off before the server goes.
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        server.stop();
        ui::set_dialog_responder({});
        timeouts() = old_timeouts;
        set_settings(old_settings);
        runtime().reset();
        set_base_path_for_tests({});
        home.reset();
    }

    // The root window, built but not started.
    MainApp& make_root() {
        root.reset();
        root = std::make_unique<MainApp>();
        root->end_process = [this] { ++ended; };
        root->open_url = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        return *root;
    }

    // The root window, started (version check, dialogs, frames).
    MainApp& start_root() {
        MainApp& r = make_root();
        r.start();
        QCoreApplication::processEvents();
        return r;
    }

    // Runs the event loop until `done` holds (false after `ms` milliseconds, a deadline that only
    // a fault reaches).
    static bool wait_for(const std::function<bool()>& done, int ms = 60000) { return QTest::qWaitFor(done, ms); }

    // Starts the root window and waits for its login frame's automatic-login slot to pass.
    LoginWindowApp& login_frame() { return *root->login_frame; }
    QWidget* current_frame() const { return root->container->currentWidget(); }

    // Waits for the login exchange under way to be acted on.
    bool wait_for_exchange(int ms = 60000) {
        return wait_for([this] { return !root->login_frame->exchange_running(); }, ms);
    }

    std::vector<ui::DialogCall> calls(ui::DialogKind kind) const {
        std::vector<ui::DialogCall> out;
        for (const auto& c : dialogs)
            if (c.kind == kind) out.push_back(c);
        return out;
    }

    std::unique_ptr<TempHome> home;
    dev::DevServer server;
    dev::AccountEndpoints& accounts() { return server.accounts(); }
    Settings old_settings;
    Timeouts old_timeouts;
    std::vector<ui::DialogCall> dialogs;
    std::unique_ptr<MainApp> root;
    int ended = 0;
    std::vector<QUrl> opened;
};

}  // namespace sorvik::test
