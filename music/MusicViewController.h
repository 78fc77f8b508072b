#pragma once
// The music catalogue screen: the tracks that come with Velora in two tabs, music and dialogue.
// Tapping a row plays the track and expands the row with an equaliser and a use button; the use
// button hands the row's title to `delegate` (addMusic) and closes the screen; the back button
// closes it without a choice. GUI thread only.
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

#include "music/AddMusic.h"
#include "music/AudioFilePlayer.h"
#include "music/Catalogue.h"
#include "music/FilledLabel.h"
#include "music/MusicRecord.h"
#include "music/ResourceBundle.h"
#include "music/TableView.h"
#include "ui/ToolButton.h"
#include "ui/ViewController.h"

namespace velora {

class tableViewCell;

// A track's length as the rows show it: "00:" and the whole seconds, rounded half away from zero,
// however long (7.2 s gives "00:7", 75 s "00:75"). Empty for a length that is not a number.
QString durationText(double seconds);

class MusicViewController : public ui::ViewController,
                            private TableViewDataSource,
                            private TableViewDelegate {
    Q_OBJECT

  public:
    // `bundle` holds the tracks the rows name.
    explicit MusicViewController(ResourceBundle bundle, QWidget* parent = nullptr);
    ~MusicViewController() override;

    // Views of the screen's own layout, made in viewDidLoad.
    QPointer<FilledLabel> musicLineLbl;  // underline of the music tab
    QPointer<FilledLabel> lineLbl;       // underline of the dialogue tab
    QPointer<ui::ToolButton> funnyDialoBtn;
    QPointer<ui::ToolButton> musicBtn;
    QPointer<TableView> tableView;
    bool isDialo = false;  // the dialogue list is shown
    // Who receives the chosen track; set by the presenter, which outlives the screen.
    addMusic* delegate = nullptr;
    std::unique_ptr<AudioFilePlayer> audioPlayer;
    bool isGIFShow = true;        // no row is expanded and playing
    int selectionIndex = -1;      // the row expanded and playing
    std::vector<music> musicArr;  // [0] the dialogue list, [1] the music list

    // Actions. The music tab and its action share a name in the layout, so the action carries
    // the suffix "Action".
    void backBtn(QWidget* sender);
    void musicBtnAction(QWidget* sender);
    void dialoBtn(QWidget* sender);
    void didTapEditButton(QWidget* sender);  // a row's use button; its tag is the row

    void fillCatalogue();
    void selectTab(QWidget* sender, ui::ToolButton* otherTab, const QColor& lineColor,
                   const QColor& musicLineColor, CatalogueList shown);
    void playPreview(const QString& title);
    void chooseTrack(int row);
    // The list of the tab on show.
    const music& shownList() const;

    // The table's data source and delegate.
    int numberOfRowsInSection(TableView& table, int section) override;
    TableCell* cellForRowAtIndexPath(TableView& table, int row) override;
    int heightForRowAtIndexPath(TableView& table, int row) override;
    void didSelectRowAtIndexPath(TableView& table, int row) override;
    void didDeselectRowAtIndexPath(TableView& table, int row) override;

  protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

  private:
    void buildLayout();
    // The expanded look (light grey, use button, caption and equaliser) or the collapsed one.
    static void showExpanded(tableViewCell& cell, bool expanded);
    void stopPreview();

    ResourceBundle bundle_;
};

}  // namespace velora
