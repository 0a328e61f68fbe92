// The boxes that the plain code of the options asks for, shown through the dialog seam over a
// window.
#pragma once

#include "options/preset_file.h"
#include "shared/ui/dialogs.h"

#include <QWidget>

namespace sorvik::options {

class SeamBoxes : public ComposerUi {
public:
    explicit SeamBoxes(QWidget* parent) : parent_(parent) {}
    void show(const ComposerMessage& m) override {
        switch (m.kind) {
            case ComposerMessage::Kind::Info: ui::show_info(parent_, m.title, m.text); break;
            case ComposerMessage::Kind::Warning: ui::show_warning(parent_, m.title, m.text); break;
            case ComposerMessage::Kind::Error: ui::show_error(parent_, m.title, m.text); break;
        }
    }
    bool ask_yes_no(const QString& title, const QString& text) override { return ui::ask_yes_no(parent_, title, text); }

private:
    QWidget* parent_;
};

}  // namespace sorvik::options
