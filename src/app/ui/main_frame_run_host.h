// What the run engine sees of the main window: the widgets a run drives (progress bar, STOP,
// boxes), the grid services, the dialog's memory and the selections of the run. Worker threads
// reach the widgets only through post_to_ui, which queues the call onto the frame's thread and
// drops it once the frame has let go of this adapter.
#pragma once

#include "generation/run_host.h"

#include <QString>

class QWidget;

#include <functional>
#include <memory>
#include <mutex>

namespace sorvik {
class MainFrame;
}

namespace sorvik::app {

class MainFrameRunHost : public generation::RunHost {
public:
    explicit MainFrameRunHost(MainFrame& frame);
    ~MainFrameRunHost() override;
    MainFrameRunHost(const MainFrameRunHost&) = delete;
    MainFrameRunHost& operator=(const MainFrameRunHost&) = delete;

    // The frame is going away: calls posted from now on, and calls still queued, do nothing.
    void detach();
    // UI thread: takes the user name and model id that worker threads read.
    void sync_values();

    void post_to_ui(std::function<void()> fn) override;
    workbook::GridServices& grid() override;
    QString username() const override;
    QString selected_ai() const override;

    generation::RunSelections run_selections() override;
    void start_progress() override;
    void stop_progress() override;
    void set_stop_enabled(bool enabled) override;
    void show_info(const QString& title, const QString& text) override;
    void show_error(const QString& title, const QString& text) override;
    void save_dialog_state() override;
    void close_make_questions_dialog() override;
    void clear_manual_edited_texts() override;
    std::shared_ptr<platform::SpeechClient> openai_client() const override;
    void set_openai_client(std::shared_ptr<platform::SpeechClient> client) override;
    void custom_file_exists_dialog(const QString& final_file_name,
                                   std::function<void(const generation::ExistingFileAnswer&)> answer) override;

private:
    // Boxes of a run stand over the Make Questions dialog only while it is still on screen: once
    // the run has started it is closing, and a box over it would go with it.
    QWidget* box_parent() const;

    MainFrame& frame_;
    mutable std::mutex mutex_;
    // Shared with every queued call, so one that runs after detach() sees it.
    std::shared_ptr<bool> attached_ = std::make_shared<bool>(true);
    QString username_;
    QString selected_ai_;
};

}  // namespace sorvik::app
