#pragma once
// The curve view of the speed panel: the preset curves as a strip of thumbnails, the curve over
// the clip's duration to shape by hand, the length the clip will have, and discard, preview and
// apply. It only shapes the curve; the editor's curve tool previews and applies it. GUI thread
// only.

#include "operations/curves/CurvePresets.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace velora::editor::curve {

class CurveEditorView;

class CurveView : public QWidget {
    Q_OBJECT

  public:
    CurveView(double clipSeconds, QWidget* parent = nullptr);

    CurveEditorView* editor() const { return editor_; }
    // The curve's points in source seconds.
    std::vector<curves::CurvePoint> points() const;
    void choosePreset(const curves::CurvePreset& preset);
    // "2.0 s → 3.4 s": the clip's length now and under the curve.
    QString durationText() const;

  signals:
    // A preset chosen, or a change of the points by hand complete.
    void curveChanged();
    void discardRequested();
    void previewRequested();
    void applyRequested();

  private:
    QWidget* buildPresetStrip();
    QWidget* buildActions();
    void showDuration();

    double clipSeconds_;
    CurveEditorView* editor_ = nullptr;
    QLabel* duration_ = nullptr;
};

}  // namespace velora::editor::curve
