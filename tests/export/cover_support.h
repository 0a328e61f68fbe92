// A program folder of its own for the cover tests: assets/bookcovers and
// assets/bookcovers_default copied from the shipped covers, a HOME for the app-data files, and
// a search path that holds only the converter a test puts there (none by default), so no test
// starts the real LibreOffice unless it asks for it.
#pragma once

#include "shared/app_paths.h"
#include "support/temp_home.h"
#include "support/workbook_files.h"  // file_bytes

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace sorvik::test {

inline const QString kShippedCovers = QStringLiteral(SORVIK_SOURCE_DIR "/assets/bookcovers_default");

inline void copy_folder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files)) QFile::copy(f.absoluteFilePath(), QDir(to).filePath(f.fileName()));
}

inline void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// A one-page PDF of the given size in points, for converters that "write" it.
inline void write_pdf(const QString& path, QSizeF points) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(points, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    p.fillRect(QRect(0, 0, writer.width() / 2, writer.height() / 2), Qt::black);
}

class CoverFolders {
public:
    CoverFolders() : old_path_(qgetenv("PATH")) {
        QDir().mkpath(root_.path() + "/assets");
        copy_folder(kShippedCovers, covers());
        copy_folder(kShippedCovers, defaults());
        QDir().mkpath(bin());
        qputenv("PATH", bin().toUtf8());
        set_base_path_for_tests(root_.path());
    }
    ~CoverFolders() {
        qputenv("PATH", old_path_);
        set_base_path_for_tests(QString());
    }
    CoverFolders(const CoverFolders&) = delete;
    CoverFolders& operator=(const CoverFolders&) = delete;

    QString root() const { return root_.path(); }
    QString covers() const { return root_.path() + "/assets/bookcovers"; }
    QString defaults() const { return root_.path() + "/assets/bookcovers_default"; }
    QString bin() const { return root_.path() + "/bin"; }
    QString cover(const QString& name) const { return covers() + "/" + name; }
    QString home() const { return home_.path(); }

    // A converter named soffice on the search path that runs this shell script body.
    void install_converter(const QString& body) {
        const QString path = bin() + "/soffice";
        write_bytes(path, ("#!/bin/sh\nPATH=/usr/bin:/bin\n" + body + "\n").toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The real LibreOffice back on the search path.
    void use_system_path() { qputenv("PATH", old_path_); }

    // A cover that is a copy of the shipped default cover under another name, without PNG.
    QString add_cover(const QString& name) {
        const QString path = cover(name);
        QFile::copy(kShippedCovers + "/default_bookcover01.docx", path);
        return path;
    }

private:
    TempHome home_;
    QTemporaryDir root_;
    QByteArray old_path_;
};

}  // namespace sorvik::test
