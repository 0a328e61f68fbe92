// A development server on 127.0.0.1 with short time-outs and a log collector, for the tests
// of the application-server client and the run engine.
#pragma once

#include "devserver/account_endpoints.h"
#include "devserver/dev_server.h"
#include "devserver/generation_endpoints.h"
#include "devserver/speech_endpoints.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "shared/settings.h"
#include "shared/timeouts.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <memory>

namespace sorvik::test {

class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = std::make_unique<TempHome>();
        saved_timeouts = timeouts();
        saved_settings = settings();
        timeouts().connect_ms = 1000;
        timeouts().generation_read_ms = 1000;
        timeouts().retry_backoff_ms = 100;
        ASSERT_NE(server.start(), 0);
        // The client and the engine under test, not the items: the server's fixed answers,
        // whatever the toy passages (a test of the default road switches back).
        gen().set_answers(dev::GenerationEndpoints::Answers::Fixtures);
        Settings s = settings();
        s.base_url = QString::fromStdString(server.base_url());
        s.speech_url = s.base_url;
        s.voice_sample_url = s.base_url + QStringLiteral("/voices");
        s.speech_token_key = QString::fromStdString(server.speech().signing_key());
        set_settings(s);
        runtime().reset();
        runtime().user_token = QString::fromStdString(server.accounts().token);
        log = std::make_shared<MemoryLogHandler>();
        app_logger().add_handler(log);
    }
    void TearDown() override {
        app_logger().remove_handler(log);
        server.stop();
        runtime().reset();
        timeouts() = saved_timeouts;
        set_settings(saved_settings);
        home.reset();
    }

    dev::GenerationEndpoints& gen() { return server.generation(); }

    // Log messages at ERROR or above, in order.
    QStringList errors() const {
        QStringList out;
        for (const auto& r : log->records())
            if (r.level >= LogLevel::Error) out << r.message;
        return out;
    }

    std::unique_ptr<TempHome> home;
    dev::DevServer server;
    std::shared_ptr<MemoryLogHandler> log;
    Timeouts saved_timeouts;
    Settings saved_settings;
};

}  // namespace sorvik::test
