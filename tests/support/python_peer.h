// Runs the system Python (with Debian's reference packages) as a peer in tests.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace sorvik::test {

struct PeerResult {
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `/usr/bin/python3 -c script args...` with `input` on its standard input.
PeerResult run_python(const QString& script, const QStringList& args = {}, const QByteArray& input = {},
                      int timeout_ms = 60000);

// The JSON text `json` as Python writes it back: json.loads, then json.dumps(..., ensure_ascii=False,
// indent=4) in UTF-8 (key order kept). Empty when Python could not parse it.
QByteArray python_json_dumps(const QByteArray& json);

// A JSON array of texts that a peer printed, as a list.
inline QStringList json_texts(const QJsonValue& v) {
    QStringList out;
    for (const auto& x : v.toArray()) out << x.toString();
    return out;
}

}  // namespace sorvik::test
