// The root window.
#pragma once

#include <QWidget>

namespace sorvik {

class MainApp : public QWidget {
    Q_OBJECT
public:
    explicit MainApp(QWidget* parent = nullptr);
};

}  // namespace sorvik
