// The program's start as a teacher meets it: run_program() - the steps, the root window, the event
// loop - in a child process of its own, as the ordinary user, in a home folder of that user's,
// against the development server of the test on 127.0.0.1. The child sees each box the start
// shows and, once the login window is drawn and no box stands over it, what that window holds;
// then it closes the program as the teacher would (the window's close button). With a picture
// folder, every box is the real one, and each box and the login window are saved as pictures.
#pragma once

#include "devserver/dev_server.h"
#include "support/ordinary_user.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <vector>

namespace sorvik::test {

struct StartBox {
    QString kind;  // "info", "warning", "error"
    QString title;
    QString text;
};

struct StartSeen {
    bool ran = false;  // the child came to the end of the start
    QString lines;     // everything it reported, for a failure's message
    int status = -1;   // run_program's value
    std::vector<StartBox> boxes;
    bool login_window = false;  // the login frame was the one shown when the window was drawn
    QString login_name, password;
    bool remember = false;
    QStringList pictures;  // the pictures saved, in the picture folder
};

// The ordinary user's folder of one test: the home folder of the program's starts and its
// settings file, which points at `server`.
class StartFolder {
public:
    explicit StartFolder(const dev::DevServer& server);
    bool made() const { return made_; }
    QString path() const { return folder_.path(); }
    QString home() const;
    QString data_dir() const;  // the program's folder in the home folder
    QString settings_path() const;
    // The settings of a working start: every key, the service addresses the server's.
    nlohmann::json good_settings() const;
    bool write_settings(const QByteArray& content) const;

    // Everything in the folder handed to the ordinary user (file modes kept), after the test made
    // files there as another user.
    bool hand_over() const;

    // One start. `base_path`: the folder of the program's own files (empty: the build's);
    // `picture_prefix`: with a picture folder (screens_dir()), the start's pictures are saved
    // under names beginning with it.
    StartSeen start(const QString& base_path = {}, const QString& picture_prefix = {}) const;

private:
    const dev::DevServer& server_;
    OrdinaryUserFolder folder_;
    bool made_ = false;
};

}  // namespace sorvik::test
