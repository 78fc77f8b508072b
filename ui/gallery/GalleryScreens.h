#pragma once
// Two screens that show off the screen layer: a home screen and an editor-like screen with a tool
// bar and the speed panel. Demo only.

#include "ui/ViewController.h"

#include <QList>

class QLabel;

namespace velora::ui {
class BottomConstraint;
class ProgressOverlay;
class ToolButton;
}  // namespace velora::ui

namespace velora::gallery {

class EditorPreviewScreen : public ui::ViewController {
    Q_OBJECT

  public:
    explicit EditorPreviewScreen(ui::ProgressOverlay& overlay);

    void openSpeedPanel();
    void selectSpeed(int tag);

  protected:
    void viewDidLoad() override;

  private:
    QWidget* buildTopBar();
    QWidget* buildToolBar();
    void buildSpeedPanel();
    void selectTool(ui::ToolButton* tool);
    void closeSpeedPanel();

    ui::ProgressOverlay& overlay_;
    QList<ui::ToolButton*> tools_;
    QWidget* toolBar_ = nullptr;
    QWidget* speedView_ = nullptr;
    ui::BottomConstraint* speedViewBottomConstraint_ = nullptr;
    QList<ui::ToolButton*> speedButtons_;
    QWidget* saveButton_ = nullptr;
};

class HomePreviewScreen : public ui::ViewController {
    Q_OBJECT

  public:
    explicit HomePreviewScreen(ui::ProgressOverlay& overlay);

    void openEditor(bool animated);

  protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    ui::ProgressOverlay& overlay_;
    QLabel* background_ = nullptr;
};

}  // namespace velora::gallery
