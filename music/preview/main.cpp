// velora-music-preview [--screenshots DIR]: the music catalogue screen presented over a plain
// screen in Velora's window, with the real tracks, images and player, for looking at under Xvfb.
// With --screenshots it saves music.png, expanded.png and dialogue.png and quits.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "music/MusicViewController.h"
#include "music/tableViewCell.h"
#include "ui/Animation.h"
#include "ui/MainWindow.h"
#include "ui/Theme.h"

using namespace velora;

namespace {

// Stands where the editor will: presents the catalogue and shows what comes back.
class PresenterScreen : public ui::ViewController, public addMusic {
  public:
    void openCatalogue(bool animated) {
        auto* catalogue = new MusicViewController(ResourceBundle::mainBundle());
        // The delegate is set before presenting, so the catalogue has it by the time it is on
        // screen.
        catalogue->delegate = this;
        presentViewController(catalogue, animated);
    }
    void addMusicTrack(const QString& name) override {
        // chosen_ exists only after viewDidLoad(), so a track can be handed back only once this
        // view has loaded.
        chosen_->setText(QStringLiteral("Chosen: %1").arg(name));
    }

  protected:
    void viewDidLoad() override {
        auto* column = new QVBoxLayout(this);
        chosen_ = new QLabel(QStringLiteral("Click to open the catalogue"), this);
        chosen_->setAlignment(Qt::AlignCenter);
        column->addWidget(chosen_);
    }
    // A plain-text QLabel ignores mouse events, so a click on the caption reaches this handler
    // too.
    void mouseReleaseEvent(QMouseEvent*) override { openCatalogue(true); }

  private:
    QLabel* chosen_ = nullptr;
};

void saveShot(ui::MainWindow& window, const QDir& folder, const QString& name) {
    // Posted events are handled first, so that layout and repaints from the step before are in the
    // picture; handling one event can post others, hence several rounds.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
    window.grab().save(folder.filePath(name + QStringLiteral(".png")));
}

void tapRow(MusicViewController& catalogue, int row) {
    // Emits the cell's signal directly, without mouse events. The row must exist:
    // cellForRowAtIndexPath() gives nullptr otherwise.
    catalogue.tableView->cellForRowAtIndexPath(row)->tapped();
}

void takeScreenshots(ui::MainWindow& window, PresenterScreen& presenter, const QDir& folder) {
    // Without this a shot could catch a row or a screen halfway through its animation.
    ui::setAnimationsInstant(true);
    presenter.openCatalogue(false);
    // The catalogue must already be on top here; the reference cast throws std::bad_cast for
    // another kind of controller.
    auto& catalogue = dynamic_cast<MusicViewController&>(*window.topViewController());
    saveShot(window, folder, QStringLiteral("music"));
    tapRow(catalogue, 1);
    saveShot(window, folder, QStringLiteral("expanded"));
    catalogue.dialoBtn(catalogue.funnyDialoBtn);
    tapRow(catalogue, 2);
    saveShot(window, folder, QStringLiteral("dialogue"));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::theme::apply(app);
    ui::MainWindow window;
    auto* presenter = new PresenterScreen;
    window.setRootViewController(presenter);
    window.show();

    const QStringList arguments = app.arguments();
    const qsizetype flag = arguments.indexOf(QStringLiteral("--screenshots"));
    // A flag given last, with no folder after it, is ignored and the preview stays open.
    if (flag >= 0 && flag + 1 < arguments.size()) {
        // Runs from the event loop, after the window is shown; with the window as context the call
        // is dropped if the window is destroyed first.
        QTimer::singleShot(300, &window,
                           [&window, presenter, folder = QDir(arguments.at(flag + 1))] {
                               // Creates the folder itself with any missing parents, since saving
                               // an image does not create folders.
                               folder.mkpath(QStringLiteral("."));
                               takeScreenshots(window, *presenter, folder);
                               QApplication::quit();
                           });
    }
    return app.exec();
}
