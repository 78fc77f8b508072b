#pragma once
// The editor screen: one editing session on one clip. Shows the current clip in the preview, the
// tool bar, the sliding tool panels, and hands the current clip to the result screen on save.
// Every tool reads `currentURL` and, when applied, replaces it with its own output. GUI thread
// only; media work runs elsewhere and comes back through ui::runOnMain.

#include "editing/Edit.h"
#include "editor/EditorServices.h"
#include "editor/Preview.h"
#include "editor/ToolSelection.h"
#include "media/Asset.h"
#include "media/MediaError.h"
#include "media/Time.h"
#include "music/AddMusic.h"
#include "ui/ViewController.h"

#include <QCache>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QFileDialog;
class QLabel;
class QPushButton;
class QScrollArea;
class RangeSlider;

namespace velora {
class RunningOperation;
}

namespace velora::editing {
class EditingSession;
class RenderCache;
class SessionRecovery;
}  // namespace velora::editing

namespace velora::ui {
class BottomConstraint;
class ToolButton;
}  // namespace velora::ui

namespace velora::editor {

class BackgroundRender;
class FrameStripView;
class LeaveGuard;
class Toast;

// An applied edit's kind as the undo and redo buttons' tooltips name it ("Undo Trim").
const char* editName(editing::EditKind kind);

class VideoEditController : public ui::ViewController, public addMusic {
    Q_OBJECT

  public:
    explicit VideoEditController(EditorServices services, QWidget* parent = nullptr);
    ~VideoEditController() override;

    // The session's fields. Views are weak references to widgets of the editor's own layout,
    // made in viewDidLoad; the rest belongs to the editor.
    QPointer<QWidget> musicToolView;  // the music tool's two choices (tags 100 and 101)
    QPointer<QWidget> containerView;  // the preview's area
    QPointer<QWidget> bottomView;     // the tool bar: five tool buttons and their captions
    QPointer<QWidget> playerView;     // hosts the preview
    QPointer<QPushButton> saveBtn;
    QPointer<ui::ToolButton> speedBtn;
    QPointer<ui::ToolButton> filterBtn;
    QPointer<ui::ToolButton> reverseBtn;
    QPointer<ui::ToolButton> trimBtn;
    QPointer<ui::ToolButton> musicBtn;
    QPointer<ui::ToolButton> undoBtn;  // in the top bar, beside back
    QPointer<ui::ToolButton> redoBtn;
    QPointer<QWidget> speedView;
    QPointer<ui::BottomConstraint> speedViewBottomConstraint;
    QScrollArea* speedScrollView;           // the speed panel's button strip, made with the editor
    int speedScrollViewCount = 0;           // index of the last speed button laid out
    std::shared_ptr<PreviewPlayer> player;  // the preview's player
    std::unique_ptr<PreviewViewController> vcPlayer;  // shows `player` inside `playerView`
    QUrl selectedUrl;  // the clip handed over; set before the view loads
    // The edits of a project the editor opens with (presentProject), applied to `selectedUrl`
    // as the view loads; set before it loads.
    std::optional<editing::EditList> projectEdits;
    // Whether `projectEdits` were recovered after a crash rather than read from a saved project:
    // such edits were never saved, so leaving asks.
    bool projectEditsRecovered = false;
    QUrl currentURL;  // the current clip: every tool's input, what save hands on
    // The latest speed render of this session: the render of a list ending in a speed or curve,
    // made the current clip once it is made in the background after apply (a tap only previews
    // the list with it, rendering nothing).
    QUrl speedURL;
    bool isFilterApplied = false;
    QStringList speedArr{QStringLiteral("0.25"), QStringLiteral("0.50"), QStringLiteral("0.75"),
                         QStringLiteral("1.0"),  QStringLiteral("1.25"), QStringLiteral("1.50"),
                         QStringLiteral("1.75"), QStringLiteral("2.0")};
    QUrl mutableVideoURL;           // the music operation's picture-only intermediate
    QScrollArea* filterScrollView;  // the filter panel's strip, made with the editor
    QPointer<QWidget> filterView;
    QPointer<ui::BottomConstraint> filterViewBottomConstraint;
    QString strSelectedEffect;  // the filter chosen in the filter panel
    QPointer<QWidget> trimView;
    QPointer<QWidget> videoPlayerView;
    QPointer<QWidget> frameContainerView;
    QPointer<FrameStripView> imageFrameView;
    bool isPlaying = true;  // trim preview tap toggle: true means the next tap plays
    bool isSliderEnd = true;
    // The music library picker: the music tool makes a new one each time it opens it.
    QPointer<QFileDialog> mediaPicker;
    std::shared_ptr<PreviewPlayer> playerTrim;  // the trim panel's own player
    QPointer<QWidget> playerLayerItem;          // shows `playerTrim` inside `videoPlayerView`
    std::shared_ptr<const media::Asset> asset;  // opened on `currentURL`
    QPointer<QLabel> startTimeLbl;
    QPointer<QLabel> stopTimeLbl;
    std::optional<media::Time> thumbTime;
    std::optional<int> thumbtimeSeconds;
    double videoPlaybackPosition = 0;
    std::unique_ptr<QCache<int, QImage>> cache;  // trim thumbnails
    QPointer<RangeSlider> rangSlider;
    QString startTimestr;
    QString endTimestr;

    // Actions. A tool button and its action share a name in the layout, so the tool buttons'
    // actions carry the suffix "Action".
    void speedBtnAction(QWidget* sender);
    void speedButtonTapped(ui::ToolButton* sender);
    void spdCancel(QWidget* sender);    // discard the speed panel
    void speedCancel(QWidget* sender);  // apply the speed panel
    void filterBtnAction(QWidget* sender);
    void reverseBtnAction(QWidget* sender);
    void trimBtnAction(QWidget* sender);
    void rangSliderValueChanged(RangeSlider* sender);
    void trimViewCancel(QWidget* sender);
    void trimViewDone(QWidget* sender);
    void musicBtnAction(QWidget* sender);  // the music tool (tag 4) and its choices (100, 101)
    void save(QWidget* sender);
    // Leaves the editor; with edits not saved yet, only after asking (LeaveGuard).
    void backBtn(QWidget* sender);
    // Whether the current clip holds edits that no Save has handed over yet.
    bool hasUnsavedEdits() const;
    // Takes back the last applied edit (makes the last undone one again): the clip before it
    // becomes current, shown paused at its start, and is what save hands over. Nothing happens
    // while it is not offered (canUndo, canRedo).
    void undoEdit();
    void redoEdit();
    // Offered when there is such an edit, no panel is open (its un-applied result would
    // otherwise be silently dropped or kept on show over the wrong clip) and no operation runs.
    bool canUndo() const;
    bool canRedo() const;
    // The session: the original clip, the applied edits, the pending one and undo (the editor's
    // model; the current clip is its list rendered from the original).
    const editing::EditingSession& session() const { return *session_; }
    // Writes the session's list as a project file at `path` (Save project); false, with the
    // reason shown, when it cannot.
    bool saveProjectTo(const QString& path);
    // Save project (Ctrl+Shift+S and the top bar's button): asks where, in a file dialog.
    void saveProjectAction();
    // The dialog of a Save project on show, if any.
    QPointer<QFileDialog> projectDialog;
    void tapOnvideoPlayerViewWithTap(QWidget* tapped);

    // Steps shared by the tools.
    // Marks `chosen` as the tool in use, closes any other open panel without applying it and
    // applies the tool's row of the tool-selection table.
    void selectTool(ui::ToolButton* chosen, int senderTag);
    enum class AddPreviewView { no, yes };
    enum class StartPlayback { no, yes };

    // The session's state, decided in one place (SessionState.cpp): which panel is open, which
    // clip is current, what the preview shows and whether save is offered. At every moment the
    // preview shows the current clip, or, while the speed or filter panel is open, the list with
    // that panel's pending edit, played live and marked as not applied; save hands over the
    // current clip.
    enum class PreviewContent { currentClip, pendingEdit };
    Panel openPanel() const { return openPanel_; }
    PreviewContent previewContent() const { return previewContent_; }
    // Makes `clip`, the render of the session's list as it now stands, the current clip and
    // opens `asset` on it. The preview is the caller's to show.
    void setCurrentClip(const QUrl& clip);
    // The preview rebuilt on the current clip, paused or playing.
    void showCurrentClip(StartPlayback start);
    // The preview shows an un-applied result of the open panel (a player already set up).
    void showUnappliedResult(PreviewContent content);
    // The preview plays the session's list with its pending edit from the original, marked as
    // not applied yet, without rendering anything. False, with the reason in `error` and the
    // preview as it was, when that list cannot be played.
    bool showPendingEdit(StartPlayback start, QString* error);
    // `edit` becomes the session's pending edit and the preview plays the list with it
    // (showPendingEdit). When the edit is refused or cannot be played, the pending edit and the
    // preview stay as they were, and false comes back with the reason.
    bool tryPendingEdit(const editing::Edit& edit, StartPlayback start, QString* reason);
    // Records the panel now open; save shows exactly when isSaveOffered says.
    void setOpenPanel(Panel panel);
    // Closes the open panel, if any, without applying it; the preview returns to the current
    // clip when it showed the panel's result.
    void closePanelWithoutApplying();
    // Pauses whatever the preview shows and the trim preview: for whatever covers or leaves
    // the editor.
    void pauseEveryPlayer();
    // The speed panel's pending edit is gone and no speed button marked, so no later apply can
    // adopt it: closing the panel without applying it (✕, Escape, another tool).
    void dropPendingSpeed();
    // A new player on `clip` in `vcPlayer`, sized to `playerView`, letter-boxed on white.
    void refreshPreview(const QUrl& clip, AddPreviewView addView, StartPlayback start);
    // `shown` made the preview's player, in `vcPlayer`, as refreshPreview does.
    void showPlayer(std::shared_ptr<PreviewPlayer> shown, AddPreviewView addView,
                    StartPlayback start);

    // The one step every tool's apply takes (SessionRender.cpp): `edit` is applied to the session
    // at once (undo takes it back at once), the preview shows the applied list as `preview` says,
    // and the list renders from the original into the tool's working file in the background
    // (a kept render of it is taken instead). When that render ends it becomes the current clip;
    // a failure says why in a toast and keeps the edit (Save tries again). False, with the
    // reason in `refusal` (shown in a toast when there is none), when the timeline cannot take
    // the edit: nothing changes then.
    enum class AppliedPreview {
        play,   // the preview rebuilt on the applied list, playing
        pause,  // the same, paused at its start
        leave,  // the player on show already plays this list: it goes on
    };
    bool applyInBackground(const editing::Edit& edit, AppliedPreview preview = AppliedPreview::play,
                           QString* refusal = nullptr);
    // The render of the session's list as it stands, started in the background (or a kept one
    // taken: true then, and it is the current clip).
    bool renderListInBackground();
    // Whether the current clip is the render of the session's list as it stands.
    bool isCurrentClipOfList() const;
    // Runs `then` once the current clip is the render of the list: at once, or after waiting for
    // the background render under the overlay with `status`, its progress and Cancel (which only
    // stops the waiting: the render goes on). A failure of the render says why and drops `then`.
    void whenListRendered(const QString& status, std::function<void()> then);
    // The render of the applied list that runs behind the screen.
    BackgroundRender& backgroundRender() const { return *backgroundRender_; }
    // Stops the background render; `stopped` runs once its thread has ended and removed what it
    // had begun (at once when none runs).
    void stopRendering(std::function<void()> stopped);
    // A new player on what `list` makes of the original, shown as refreshPreview shows a clip's;
    // false (nothing changed) when the list cannot be played live.
    bool refreshListPreview(const editing::EditList& list, AddPreviewView addView,
                            StartPlayback start);

    // A render of `list` still on disk as it was made, if there is one.
    std::optional<QUrl> keptRender(const editing::EditList& list) const;
    // The working file the Parts name for a list ending in an edit of `kind` (the source for no
    // edit): SpeedVideo.m4v, a new EffectVideo<uuid>.m4v, output/1.mp4, newVideo.mp4.
    std::string workingFileFor(const editing::EditList& list) const;
    // Takes every view out of `playerView` (the preview's view is kept by `vcPlayer`).
    void removePlayerViewSubviews();
    // A short message over the screen (failures, a refused clip).
    void showToast(const QString& message);
    Toast* toast() const { return toast_; }

    // The music tool (MusicTool.cpp).
    // The music library picker's choice: the first of `items`, file paths.
    void mediaPickerDidPickMediaItems(QFileDialog* picker, const QStringList& items);
    // The catalogue's choice: a track title (addMusic).
    void addMusicTrack(const QString& name) override;
    // Applies the music of `musicURL` under the clip (applyInBackground: played at once, its
    // render following); a refusal says why and leaves the list as it was.
    void startMusicOperation(const QUrl& musicURL);
    // The filter panel (FilterPanel.cpp).
    void setUpFilterPanel();
    void FilterButtonTapped(ui::ToolButton* sender);  // a strip button: choose and preview
    void filterDone(QWidget* sender);
    // Marks strip button `index` as the chosen filter.
    void markChosenFilter(int index);
    // Filter `index` of the strip becomes the pending edit and the preview plays the list with
    // it, paused; false, with the reason shown, when it cannot (the choice before stays).
    bool previewFilter(int index);
    // The filter panel's pending edit is gone (closing it without done).
    void dropPendingFilter();
    // The end of done: the chosen filter applied (its render follows in the background).
    void installFilteredClip();
    // The end of a refused done: the message shown, the clip as it was, the panel closed.
    void filterRenderFailed(const std::optional<std::string>& message);

    // The speed panel.
    void buildSpeedPanel();
    // A speed panel's choice (a factor's or a curve's): `edit` becomes the pending edit and the
    // preview plays the list with it at once. When the edit is refused or cannot be played, the
    // pending edit and the preview stay as they were and the reason is shown; false then.
    bool previewPendingSpeed(const editing::Edit& edit);
    // The preview on the list with `edit` as the pending speed, playing; false, with the reason,
    // when it is refused or cannot be played (previewPendingSpeed's step).
    bool showSpeedResult(const editing::Edit& edit, QString* reason);
    // Whether the Smooth switch is on.
    bool isSmoothChosen() const;
    // The Smooth switch moved: the pending speed or curve, if any, is tried again with it.
    void smoothToggled(bool on);
    // Before a speed apply renders into the speed working file: when that file is the current
    // clip (an applied speed's render), it moves to the set-aside name and stays the kept render
    // of its list, for undo. False, with the reason, when it cannot be moved.
    bool keepCurrentSpeedRender(std::string* error);
    // A speed that could not be tried or applied: the message shown.
    void speedRenderFailed(const std::optional<std::string>& message);

    // The trim panel.
    // Six thumbnails across `imageFrameView`, at 1 + k × (S / 6) seconds, exact to the frame.
    void buildFrameStrip();
    // A new slider (tag 1000) over the strip, replacing the one of an earlier opening.
    void makeTrimSlider();
    // The trim preview on the picture at `seconds` exactly; paused there when it is the end, S.
    void seekTrimPreview(double seconds);
    // Applies the range as the list's trim (its render, the trim working file, follows in the
    // background) and closes the panel; or says why not and keeps the panel open.
    void trimCurrentClip(float startSeconds, float endSeconds);
    // The panel closed on the applied trim, the preview paused at its start.
    void installTrimmedClip();
    // The end of a refused trim: the reason shown, trim panel and clip as before.
    void trimFailed(const QString& reason);

    // The reverse tool: applies the list played backwards (its render, newVideo.mp4, follows in
    // the background) and plays it in the preview.
    void reverseCurrentClip();
    // The end of a refused reversal: the reason shown, the preview back on the unchanged list.
    void reverseFailed(const QString& reason);

    const EditorServices& services() const { return services_; }

  protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildLayout();
    QWidget* buildTopBar();
    QWidget* buildToolBar();
    QWidget* buildMusicToolView();
    void buildSpeedView();
    void openMusicLibrary();
    void openMusicCatalogue();
    // Applies `music` (a sound file, or a catalogue track by its title) under the overlay.
    void startMusicEdit(const editing::MusicEdit& music);
    // The end of a failed music edit: overlay gone, the reason shown, the clip as it was.
    void musicFailed(const QString& reason);
    void buildTrimView();
    void animatePanels(std::optional<double> speedConstant, std::optional<double> filterConstant);
    void setSpeedSelection(int tag);

    void buildUnappliedMark();
    void placeUnappliedMark();

    // Every change of the current clip goes through here: a new edit, an undo or redo, the load.
    void makeCurrent(const QUrl& clip);
    // The session on the handed-over clip (with a project's edits, rendered under the overlay),
    // its autosave and its undo; false when the clip cannot be opened.
    void startSession();
    // Makes `session` the editor's, with its autosave; false when there is none.
    bool adoptSession(std::unique_ptr<editing::EditingSession> session);
    // The project's list, applied as the session opened, rendered in the background.
    void applyProjectEdits();
    // The buttons' state and tooltips as canUndo / canRedo say.
    void updateUndoRedo();
    // Shows the list an undo or redo came to at once: its kept render, or the list live while
    // it renders again in the background (the render of the list left behind stops). A missing
    // original (nothing to make the list from) steps back with `stepBack` and says so.
    void showListFromHistory(bool (editing::EditingSession::*stepBack)(), editing::EditKind kind);
    // Records that `path` now holds the render of `list` (a render, or a move of one).
    void rememberRender(const editing::EditList& list, const std::string& path);
    void addSaveProjectButton();

    EditorServices services_;
    Toast* toast_ = nullptr;
    Panel openPanel_ = Panel::none;
    PreviewContent previewContent_ = PreviewContent::currentClip;
    // Over the preview while it shows a result that is not applied yet.
    QPointer<QLabel> unappliedMark_;
    // Shows `playerTrim` as `playerLayerItem`; a new one with every opening of the trim panel.
    std::unique_ptr<PreviewViewController> trimPlayerController_;
    std::unique_ptr<editing::EditingSession> session_;
    // Renders made in this session, for undo and redo; their files, kept from the sweep of
    // working files nothing reaches.
    std::unique_ptr<editing::RenderCache> renders_;
    std::set<std::string> sessionRenders_;
    // Renders the applied list behind the screen; goes before the cache it reads.
    std::unique_ptr<BackgroundRender> backgroundRender_;
    // What waits for the background render (Save, the trim panel's opening), if anything.
    std::function<void()> afterRender_;
    // The ends of the background render's renders (SessionRender.cpp).
    void listRendered(const editing::EditList& list, const std::string& path);
    void listRenderFailed(const editing::EditList& list, const QString& reason);
    // Hands the current clip to the result screen (the end of save).
    void handOverCurrentClip();
    // Opens the trim panel on the current clip (trimBtnAction, once it is the list's render).
    void openTrimPanel(int senderTag);
    // The autosave of the list, removed when the editor goes.
    std::unique_ptr<editing::SessionRecovery> recovery_;
    LeaveGuard* leaveGuard_ = nullptr;
};

}  // namespace velora::editor
