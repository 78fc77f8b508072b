#pragma once
// The screen Velora starts on: the app's title picture and one action, "Open a video…", which
// picks a movie from the Videos folder and opens it in the editor. Stands where the home screen
// will be. GUI thread only.

#include "ui/ViewController.h"

#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

namespace velora::ui {
class ScreenRegistry;
}

namespace velora::app {

class StartViewController : public ui::ViewController {
    Q_OBJECT

  public:
    // Asks the user for a video; an empty string when they cancel.
    using VideoChooser = std::function<QString(QWidget* parent)>;

    // `chooseVideo` empty: a file dialog on the Videos folder, movie types only.
    explicit StartViewController(const ui::ScreenRegistry& screens, VideoChooser chooseVideo = {});

    // "Open a video…": choose, then open the editor on the choice, or say why it cannot be.
    void openVideoClick(QWidget* sender);

    QPointer<QPushButton> openBtn;
    QPointer<QLabel> messageLbl;  // why the chosen file could not be opened

  protected:
    void viewDidLoad() override;
    void paintEvent(QPaintEvent* event) override;

  private:
    const ui::ScreenRegistry& screens_;
    VideoChooser chooseVideo_;
};

// The file dialog of the start screen: the user's Videos folder, movie files only.
QString chooseVideoInDialog(QWidget* parent);

}  // namespace velora::app
