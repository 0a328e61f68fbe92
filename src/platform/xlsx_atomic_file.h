// The new file of a save: a temporary file beside the target (held so that a later open does not
// take it for what a killed save left), flushed to disk, then renamed over the target, and the
// folder flushed. Until commit() the target is untouched, and a file never committed is removed.
// What goes into the file is the save's (xlsx_save.cpp).
#pragma once

#include "platform/xlsx.h"
#include "platform/temp_files.h"

#include <QString>
#include <QTemporaryFile>
#include <memory>

namespace sorvik::platform::xlsx::detail {

class AtomicFile {
public:
    Status open(const QString& target);

    QFileDevice& device() { return *tmp_; }
    qint64 size() const { return tmp_->size(); }

    // Flushes, fsyncs and renames the file over the target (options.before_replace may stop it
    // first). options.while_syncing reads the flushed file beside the fsync and has returned
    // before the rename.
    Status commit(const SaveOptions& options);

private:
    QString target_;
    TemporaryHold hold_;  // declared before tmp_: let go only once the file is removed or renamed
    std::unique_ptr<QTemporaryFile> tmp_;
};

}  // namespace sorvik::platform::xlsx::detail
