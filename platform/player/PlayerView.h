#pragma once
// Shows a Player's pictures, upright and letter-boxed (the whole picture fits, centred, the
// rest in the background colour), with the standard playback controls: a bar over the bottom
// edge, which steps aside after a few seconds of playing untouched and comes back at the next
// move or press, and a large play button in the middle while paused. Presses outside the
// controls go on to the parent widget. GUI thread only.
#include <QColor>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <memory>

class Player;
class PlaybackControls;

class PlayerView : public QWidget {
    Q_OBJECT

  public:
    explicit PlayerView(QWidget* parent = nullptr);
    ~PlayerView() override;

    // The view keeps the player alive while it shows it; nullptr shows only the background.
    void setPlayer(std::shared_ptr<Player> player);
    const std::shared_ptr<Player>& player() const { return player_; }

    // Black until set; a transparent colour lets the parent show through the bands.
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);

    bool showsPlaybackControls() const { return showsPlaybackControls_; }
    void setShowsPlaybackControls(bool shows);
    PlaybackControls* playbackControls() const { return controls_; }
    QToolButton* centrePlayButton() const { return centrePlayButton_; }

    // Where the picture is drawn: the presentation size fitted into the view, centred.
    QRect pictureRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void layoutControls();
    void updateFitSize();
    // Shows or hides the controls for the player's state; `touched` brings the bar back.
    void updateControls(bool touched);

    std::shared_ptr<Player> player_;
    QColor backgroundColor_ = Qt::black;
    bool showsPlaybackControls_ = true;
    PlaybackControls* controls_;
    QToolButton* centrePlayButton_;
    QTimer barHideTimer_;
};
