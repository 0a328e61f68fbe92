// What the shaping tests share: a logger whose lines can be read back, a seeded random
// source and a context over them.
#pragma once

#include "export/shaping_table.h"
#include "shared/logging.h"

#include <QStringList>
#include <memory>
#include <random>

namespace sorvik::test {

class ShapingHarness {
public:
    explicit ShapingHarness(unsigned seed = 20240301)
        : random(seed), log(std::make_shared<MemoryLogHandler>()) {
        logger.add_handler(log);
    }

    ShapingContext context(platform::docx::Document* document = nullptr, bool two_column = false) {
        return ShapingContext{logger, random, document, two_column};
    }

    // Messages logged at one level.
    QStringList messages(LogLevel level) const {
        QStringList out;
        for (const LogRecord& r : log->records())
            if (r.level == level) out << r.message;
        return out;
    }

    Logger logger{QStringLiteral("shaping-test"), LogLevel::Debug, nullptr};
    std::mt19937 random;
    std::shared_ptr<MemoryLogHandler> log;
};

inline ShapingInput make_row(const QString& result, const QString& answer = QStringLiteral("③"),
                             const QString& explanation = QStringLiteral("해설"),
                             const QString& passage = QStringLiteral("원문 지문")) {
    return ShapingInput{QStringLiteral("7"), passage, result, answer, explanation};
}

}  // namespace sorvik::test
