#pragma once
// Files dropped on the window from a file manager. A movie or project dropped on the home screen
// opens in a new editor, as a picked one does; dropped on the editor it replaces the clip there,
// after asking when the clip has edits that were not saved. A file that is not a movie (or a
// project that cannot be read) gets the refusal a picked one gets; several files, or nothing that
// is a file here, get a clear answer. Other screens (and the progress overlay) take no drop. GUI
// thread only.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QMimeData;

namespace velora::ui {
class MainWindow;
}

namespace velora::app {

class HomeViewController;

// The local files a drop carries, in order.
QStringList droppedFiles(const QMimeData& data);

class DropOpener : public QObject {
    Q_OBJECT

  public:
    // Makes `window` take drops and opens them from its home screen (its root screen).
    explicit DropOpener(ui::MainWindow& window);

    // What the user last saw about a drop: the refusal, the answer to several files or the
    // question before replacing a clip. Deleted when closed.
    QMessageBox* message() const { return message_; }

    // What a drop of `files` does on the screen now on top.
    void open(const QStringList& files);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool acceptsDropsNow() const;
    HomeViewController* home() const;
    void say(const QString& title, const QString& text);
    // Leaves the editor (without animation) and opens `path` from the home screen.
    void replaceEditorClip(const QString& path);

    ui::MainWindow& window_;
    QPointer<QMessageBox> message_;
};

}  // namespace velora::app
