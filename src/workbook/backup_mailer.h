// The workbook mailed to the administrator: the fixed sender account of the settings, the user's
// name for the subject, and the workbook open at the moment of sending as the attachment.
#pragma once

#include "workbook/workbook_store.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace sorvik::workbook {

inline const QString BACKUP_MAIL_BODY = QStringLiteral("안녕하세요,\n\n작업 중인 파일을 첨부합니다.\n\n감사합니다.");

struct MailOutcome {
    bool ok = false;
    QString error;  // the failure's description when !ok
};

class BackupMailer {
public:
    BackupMailer(QString smtp_server, int smtp_port, QString auth_user, QString auth_password, QString sender_addr,
                 QStringList recipient_addrs, QString username, std::optional<QString> excel_file);

    QString smtp_server;
    int smtp_port = 587;
    QString auth_user;
    QString auth_password;
    QString sender_addr;
    QStringList recipient_addrs;
    QString username;
    std::optional<QString> excel_file;
    // An authority to trust instead of the system's; only tests set it.
    QString ca_file;

    // "Sorvik 사용자 '<username>'가 보낸 파일".
    QString subject() const;
    // Builds the message with `body_text`, sends it and logs "Email sent: ..." on the console.
    // The workbook is read once under the store's lock, so no save waits on the upload.
    MailOutcome send_backup_email(const QString& body_text, WorkbookStore& store = workbook_store()) const;

    // The attachment's name: the path's text after its last "/" (the whole path without one).
    static QString attachment_name(const QString& path);
    // The system's type for the name's extension; "application/octet-stream" for none or a
    // compressed file.
    static QString attachment_type(const QString& file_name);
};

}  // namespace sorvik::workbook
