#pragma once
// The speed panel's "Curve" entry and what it opens: the curve view over the lower part of the
// editor, whose curve (a preset chosen, points shaped) becomes the session's pending edit and plays
// in the preview at once, then is applied or discarded as a speed factor is. GUI thread only.

#include "editing/Edit.h"
#include "editor/curve/CurveView.h"
#include "operations/curves/SpeedCurve.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QTimer;

namespace velora::editor {
class VideoEditController;
}

namespace velora::editor::curve {

// The curve entry's tag among the speed strip's buttons (the factors are 0 to 7).
inline constexpr int kCurveEntryTag = 8;

// Adds the "Curve" entry to the speed strip at `x`; tapping it opens the curve view.
void addCurveEntry(VideoEditController& editor, QWidget* strip, int x);

// One opening of the curve view: owns the view, previews its curve, follows the preview.
class CurveTool : public QObject {
    Q_OBJECT

  public:
    explicit CurveTool(VideoEditController& editor);
    ~CurveTool() override;

    CurveView* view() const { return view_; }
    // Whether its view is on show (not yet closed by apply or discard).
    bool isOpen() const;
    // What the view's three actions do; preview also follows every change of the curve.
    void preview();
    void apply();
    void discard();

  private:
    // The curve the view shows, as the session's edit.
    editing::Edit shownEdit() const;
    void close();
    void followPlayhead();
    void place();
    bool eventFilter(QObject* watched, QEvent* event) override;

    VideoEditController& editor_;
    QPointer<CurveView> view_;
    QTimer* playheadTimer_ = nullptr;
    // The curve last tried in the preview (the session's pending edit while it is on show).
    std::shared_ptr<const curves::SpeedCurve> previewedCurve_;
};

}  // namespace velora::editor::curve
