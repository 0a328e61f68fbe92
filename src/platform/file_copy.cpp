#include "platform/file_copy.h"

#include <QtGlobal>

#include <cerrno>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace sorvik::platform {

bool copy_rest_of_file(QFile& in, QFile& out, QString* error) {
    const auto failed = [&](const QFile& file) {
        if (error) *error = file.errorString();
        return false;
    };
    if (!out.flush()) return failed(out);
#ifdef Q_OS_LINUX
    // File to file in the kernel (a workbook is in the page cache just after its save); where the
    // file systems do not allow it, the loop below copies what is left.
    if (in.handle() >= 0 && out.handle() >= 0) {
        loff_t in_at = in.pos(), out_at = out.pos();
        const qint64 in_start = in_at, out_start = out_at;
        for (;;) {
            const ssize_t n = ::copy_file_range(in.handle(), &in_at, out.handle(), &out_at, std::size_t(1) << 30, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
        }
        if (in_at > in_start && !in.seek(in_at)) return failed(in);
        if (out_at > out_start && !out.seek(out_at)) return failed(out);
    }
#endif
    char buf[1 << 16];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0) return failed(in);
        if (n == 0) return true;
        if (out.write(buf, n) != n) return failed(out);
    }
}

}  // namespace sorvik::platform
