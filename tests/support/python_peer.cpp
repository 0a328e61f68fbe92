/*
 * Starts the system Python as a child process, feeds it the input and collects its exit code and
 * both output streams once it has ended; the JSON round trip is one such script. A child that does
 * not start, overruns its time or crashes leaves the exit code at -1.
 */
#include "support/python_peer.h"

#include <QProcess>

namespace sorvik::test {

PeerResult run_python(const QString& script, const QStringList& args, const QByteArray& input, int timeout_ms) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    PeerResult r;
    if (!p.waitForStarted(10000)) return r;
    p.write(input);
    // Gives the script its end of file once the input is written: a script that reads all of
    // stdin, as the JSON one does, would otherwise wait until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeout_ms)) {
        // The second wait lets the killed process end before p is destroyed; the result keeps its
        // -1 and empty outputs, whatever was printed so far.
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QByteArray python_json_dumps(const QByteArray& json) {
    const PeerResult r = run_python(QStringLiteral(
                                        "import json, sys\n"
                                        "data = json.loads(sys.stdin.buffer.read().decode('utf-8'))\n"
                                        "sys.stdout.buffer.write(json.dumps(data, ensure_ascii=False, indent=4).encode('utf-8'))\n"),
                                    {}, json);
    return r.exit_code == 0 ? r.out : QByteArray();
}

}  // namespace sorvik::test
